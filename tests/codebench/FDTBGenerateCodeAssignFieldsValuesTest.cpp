#include "codebench/FDTBGenerateCodeAssignFieldsValues.h"

#include "CodebenchTestSupport.h"

#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace
{
struct TGenerateCase
{
    const char* Name;
    std::string Dest, Source;
    std::vector<std::string> Fields;
    TDTBCodeLanguage Language;
    std::vector<std::string> Expected;
};
} // namespace

TEST(GenerateCode, LinesPerLanguage)
{
    const TGenerateCase Cases[] = {
        {"defaults",
         "LdoDest",
         "LdoSrc",
         {"Kundennr", "Name"},
         TDTBCodeLanguage::clPascal,
         {"  LdoDest.Field['Kundennr'].Value := LdoSrc.Field['Kundennr'].Value;",
          "  LdoDest.Field['Name'].Value := LdoSrc.Field['Name'].Value;"}},
        {"empty destination",
         "",
         "LdoSrc",
         {"Kundennr"},
         TDTBCodeLanguage::clPascal,
         {"  Field['Kundennr'].Value := LdoSrc.Field['Kundennr'].Value;"}},
        {"empty source",
         "LdoDest",
         "",
         {"Kundennr"},
         TDTBCodeLanguage::clPascal,
         {"  LdoDest.Field['Kundennr'].Value := Field['Kundennr'].Value;"}},
        {"apostrophe unchanged",
         "A",
         "B",
         {"O'Brien"},
         TDTBCodeLanguage::clPascal,
         {"  A.Field['O'Brien'].Value := B.Field['O'Brien'].Value;"}},
        {"no fields", "LdoDest", "LdoSrc", {}, TDTBCodeLanguage::clPascal, {}},
        {"C++",
         "LdoDest",
         "LdoSrc",
         {"Kundennr", "O'Brien"},
         TDTBCodeLanguage::clCpp,
         {"  LdoDest->GetField(\"Kundennr\").SetValue(LdoSrc->GetField(\"Kundennr\").GetValue());",
          "  LdoDest->GetField(\"O'Brien\").SetValue(LdoSrc->GetField(\"O'Brien\").GetValue());"}},
        {"C++ on the object itself, quotes escaped",
         "",
         "LdoSrc",
         {"a\"b"},
         TDTBCodeLanguage::clCpp,
         {"  GetField(\"a\\\"b\").SetValue(LdoSrc->GetField(\"a\\\"b\").GetValue());"}},
    };
    for (const TGenerateCase& C : Cases)
    {
        SCOPED_TRACE(C.Name);
        EXPECT_EQ(GenerateCodeLines(C.Dest, C.Source, C.Fields, C.Language), C.Expected);
    }
}

TEST(GenerateCode, DialogGeneratesWhenShownAndAtEveryChange)
{
    std::unique_ptr<TfrmDTBGenerateCodeAssignFieldsValues> LDialog(
        nuvCreateForm<TfrmDTBGenerateCodeAssignFieldsValues>(nullptr));
    EXPECT_EQ(LDialog->windowTitle(), QStringLiteral("Code für Feldzuweisung generieren"));
    EXPECT_EQ(LDialog->txtDODestName->text(), QStringLiteral("LdoDest"));
    EXPECT_EQ(LDialog->txtDOSourceName->text(), QStringLiteral("LdoSrc"));
    EXPECT_EQ(LDialog->cboLanguage->currentText(), QStringLiteral("Pascal"));
    LDialog->AddFieldName("Kundennr");
    LDialog->AddFieldName("Name");
    EXPECT_TRUE(LDialog->txtCode->toPlainText().isEmpty()); // setting the defaults does not generate

    LDialog->show();
    EXPECT_EQ(LDialog->txtCode->toPlainText(),
              QStringLiteral("  LdoDest.Field['Kundennr'].Value := LdoSrc.Field['Kundennr'].Value;\n"
                             "  LdoDest.Field['Name'].Value := LdoSrc.Field['Name'].Value;"));

    LDialog->txtDOSourceName->clear();
    EXPECT_TRUE(LDialog->txtCode->toPlainText().startsWith(
        QStringLiteral("  LdoDest.Field['Kundennr'].Value := Field['Kundennr'].Value;")));

    LDialog->cboLanguage->setCurrentIndex(1);
    EXPECT_TRUE(LDialog->txtCode->toPlainText().startsWith(
        QStringLiteral("  LdoDest->GetField(\"Kundennr\").SetValue(GetField(\"Kundennr\").GetValue());")));

    ASSERT_TRUE(LDialog->actCopyCode->Execute());
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("  LdoDest->GetField(\"Kundennr\").SetValue(GetField(\"Kundennr\").GetValue());\r\n"
                             "  LdoDest->GetField(\"Name\").SetValue(GetField(\"Name\").GetValue());"));
}
