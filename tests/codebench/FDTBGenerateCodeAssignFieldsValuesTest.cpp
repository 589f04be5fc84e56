#include "codebench/FDTBGenerateCodeAssignFieldsValues.h"

#include "CodebenchTestSupport.h"

#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

using namespace nuv;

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

/// The dialog remembers its language in the user's settings: each test has a roaming folder of its own.
class GeneratorDialogTest : public TCodebenchTest
{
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

TEST_F(GeneratorDialogTest, GeneratesWhenShownAndAtEveryChange)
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
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(),
              std::string("  LdoDest->GetField(\"Kundennr\").SetValue(GetField(\"Kundennr\").GetValue());\n"
                          "  LdoDest->GetField(\"Name\").SetValue(GetField(\"Name\").GetValue());"));
}

TEST_F(GeneratorDialogTest, CtrlACopiesWhereverTheFocusIs)
{
    std::unique_ptr<TfrmDTBGenerateCodeAssignFieldsValues> LDialog(
        nuvCreateForm<TfrmDTBGenerateCodeAssignFieldsValues>(nullptr));
    LDialog->AddFieldName("Kundennr");
    LDialog->show();
    LDialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(LDialog.get()));
    const QString LCode = QStringLiteral("  LdoDest.Field['Kundennr'].Value := LdoSrc.Field['Kundennr'].Value;");
    for (QWidget* LWidget : std::initializer_list<QWidget*>{LDialog->txtDODestName, LDialog->txtDOSourceName,
                                                            LDialog->txtCode, LDialog->cboLanguage})
    {
        SCOPED_TRACE(LWidget->metaObject()->className());
        QGuiApplication::clipboard()->setText(QStringLiteral("vorher"));
        LWidget->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), LWidget);
        QTest::keyClick(LWidget, Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), LCode);
    }
    EXPECT_EQ(LDialog->txtDODestName->text(), QStringLiteral("LdoDest"));
}

TEST_F(GeneratorDialogTest, TheLanguageIsRemembered)
{
    {
        std::unique_ptr<TfrmDTBGenerateCodeAssignFieldsValues> LDialog(
            nuvCreateForm<TfrmDTBGenerateCodeAssignFieldsValues>(nullptr));
        LDialog->show();
        LDialog->cboLanguage->setCurrentIndex(1);
    }
    std::unique_ptr<TfrmDTBGenerateCodeAssignFieldsValues> LDialog(
        nuvCreateForm<TfrmDTBGenerateCodeAssignFieldsValues>(nullptr));
    EXPECT_EQ(LDialog->Language(), TDTBCodeLanguage::clCpp);
    LDialog->AddFieldName("Kundennr");
    LDialog->show();
    EXPECT_TRUE(LDialog->txtCode->toPlainText().startsWith(QStringLiteral("  LdoDest->GetField(")));
}
