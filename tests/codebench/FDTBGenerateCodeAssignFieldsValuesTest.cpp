/*
 * Checks the code generator for field assignments at two levels: the free functions
 * GenerateCodeLines and GenerateTemplateLines, which turn object names, field names and a language
 * into source lines, and the dialog that drives them. The dialog tests fill in field names, show
 * the dialog, and check that showing it and each later edit of a name, language or template
 * regenerates the text. They also check that Ctrl+A copies that text and that a new dialog
 * restores the last choices. One test writes every C++ template to a file and runs the build's
 * compiler over it.
 */
#include "codebench/FDTBGenerateCodeAssignFieldsValues.h"

#include "CodebenchTestSupport.h"

#include "dod/nuvDataObjectDefinition.h"

#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>

using namespace nuv;

namespace
{
// One row of the table in LinesPerLanguage. An empty Expected vector stands for no output lines at
// all.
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
    // With an empty destination or source name, that side loses its "X." or "X->" prefix and the
    // field is addressed on the object itself. An apostrophe stays as it is in these plain
    // assignment lines, but a double quote in C++ is escaped to \". Pascal templates, tested at
    // the end of the file, double the apostrophe instead.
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
        // Puts the case name into every failure message, so a failure inside the loop shows which
        // row broke.
        SCOPED_TRACE(C.Name);
        EXPECT_EQ(GenerateCodeLines(C.Dest, C.Source, C.Fields, C.Language), C.Expected);
    }
}

TEST_F(GeneratorDialogTest, GeneratesWhenShownAndAtEveryChange)
{
    // The dialog is owned by the unique_ptr and has no Qt parent, so it is destroyed when the test
    // ends.
    std::unique_ptr<TfrmDTBGenerateCodeAssignFieldsValues> LDialog(
        nuvCreateForm<TfrmDTBGenerateCodeAssignFieldsValues>(nullptr));
    EXPECT_EQ(LDialog->windowTitle(), QStringLiteral("Code für Feldzuweisung generieren"));
    // These are the defaults a fresh dialog shows. The test class gives each test an empty roaming
    // folder, so no remembered setting replaces them.
    EXPECT_EQ(LDialog->txtDODestName->text(), QStringLiteral("LdoDest"));
    EXPECT_EQ(LDialog->txtDOSourceName->text(), QStringLiteral("LdoSrc"));
    EXPECT_EQ(LDialog->cboLanguage->currentText(), QStringLiteral("Pascal"));
    LDialog->AddFieldName("Kundennr");
    LDialog->AddFieldName("Name");
    EXPECT_TRUE(LDialog->txtCode->toPlainText().isEmpty()); // setting the defaults does not generate

    // Showing the dialog is the first thing that generates code. The text has one line per field,
    // joined by "\n" with no newline after the last line.
    LDialog->show();
    EXPECT_EQ(LDialog->txtCode->toPlainText(),
              QStringLiteral("  LdoDest.Field['Kundennr'].Value := LdoSrc.Field['Kundennr'].Value;\n"
                             "  LdoDest.Field['Name'].Value := LdoSrc.Field['Name'].Value;"));

    // Clearing the source name regenerates straight away, and the right-hand side loses its
    // "LdoSrc." prefix.
    LDialog->txtDOSourceName->clear();
    EXPECT_TRUE(LDialog->txtCode->toPlainText().startsWith(
        QStringLiteral("  LdoDest.Field['Kundennr'].Value := Field['Kundennr'].Value;")));

    // Index 1 of the language box is C++: the output switches to the GetField/SetValue form. The
    // source is still empty, so GetField stands alone on the right.
    LDialog->cboLanguage->setCurrentIndex(1);
    EXPECT_TRUE(LDialog->txtCode->toPlainText().startsWith(
        QStringLiteral("  LdoDest->GetField(\"Kundennr\").SetValue(GetField(\"Kundennr\").GetValue());")));

    // The copy action puts the current C++ text on the clipboard. It is the same two lines with no
    // trailing newline.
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
        // The clipboard is reset before each widget, so a Ctrl+A that copies nothing leaves
        // "vorher" behind and fails the check.
        QGuiApplication::clipboard()->setText(QStringLiteral("vorher"));
        LWidget->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        // Focus is asserted before the key click so the key event reaches the widget being tested
        // and not some other one.
        ASSERT_EQ(QApplication::focusWidget(), LWidget);
        QTest::keyClick(LWidget, Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), LCode);
    }
    // The destination text is unchanged after Ctrl+A was pressed in it.
    EXPECT_EQ(LDialog->txtDODestName->text(), QStringLiteral("LdoDest"));
}

// The first dialog lives in an inner scope and is destroyed at its end. The second dialog is then
// built from what the first one saved in this test's own settings folder.
TEST_F(GeneratorDialogTest, TheLanguageTheTemplateAndTheNamesAreRemembered)
{
    {
        std::unique_ptr<TfrmDTBGenerateCodeAssignFieldsValues> LDialog(
            nuvCreateForm<TfrmDTBGenerateCodeAssignFieldsValues>(nullptr));
        LDialog->show();
        LDialog->cboLanguage->setCurrentIndex(1);
        // The user types other names and picks the read loop.
        for (QLineEdit* LBox : {LDialog->txtDODestName, LDialog->txtDOSourceName})
        {
            LBox->setFocus(Qt::OtherFocusReason);
            // Selecting all first makes the typed text replace the default name instead of being
            // added to it.
            LBox->selectAll();
            QTest::keyClicks(LBox,
                             LBox == LDialog->txtDODestName ? QStringLiteral("LAuftrag") : QStringLiteral("LQuelle"));
        }
        LDialog->cboTemplate->setFocus(Qt::OtherFocusReason);
        // One step down from the first template selects the read loop, named "Lese-Schleife".
        QTest::keyClick(LDialog->cboTemplate, Qt::Key_Down);
        EXPECT_EQ(LDialog->cboTemplate->currentText(), QStringLiteral("Lese-Schleife"));
    }
    std::unique_ptr<TfrmDTBGenerateCodeAssignFieldsValues> LDialog(
        nuvCreateForm<TfrmDTBGenerateCodeAssignFieldsValues>(nullptr));
    // The restored choices can be read before the dialog is shown or given any field.
    EXPECT_EQ(LDialog->Language(), TDTBCodeLanguage::clCpp);
    EXPECT_EQ(LDialog->Template(), TDTBCodeTemplate::ctReadLoop);
    EXPECT_EQ(LDialog->txtDODestName->text(), QStringLiteral("LAuftrag"));
    EXPECT_EQ(LDialog->txtDOSourceName->text(), QStringLiteral("LQuelle"));
    EXPECT_FALSE(LDialog->txtDODestName->isEnabled()); // a loop reads one object only
    LDialog->AddFieldName("Kundennr");
    LDialog->show();
    // The read loop uses only the source name, LQuelle, and starts by refreshing it.
    EXPECT_TRUE(LDialog->txtCode->toPlainText().startsWith(QStringLiteral("  LQuelle->Refresh();\n")));
    // Going back to template 0 (assignment) puts the destination name, LAuftrag, at the start of
    // each line again.
    LDialog->cboTemplate->setCurrentIndex(0);
    EXPECT_TRUE(LDialog->txtCode->toPlainText().startsWith(QStringLiteral("  LAuftrag->GetField(")));
}

namespace
{
/// The fields of the view Orte of Mehrfach.dod (one of them a count), and one field of every other kind of
/// value, some with names a language would trip over.
std::vector<TDTBCodeField> FieldsOfEveryKind()
{
    // Reads the Orte view from the test data's Mehrfach.dod. Its fields keep the name, table
    // alias, data type and table data type the definition gives them.
    TnuvDataObjectDefinition LDefinition;
    LDefinition.InitDefinition("Mehrfach", std::string(NUV_TEST_DATA_DIR) + "/Mehrfach.dod");
    const TnuvDODefView& LView = *LDefinition.GetViewByName("Orte");
    std::vector<TDTBCodeField> LFields;
    for (int I = 0; I < LView.GetFieldCount(); ++I)
    {
        const TnuvDODefViewField& LField = LView.GetField(I);
        LFields.push_back(
            {LField.GetFieldName(), LField.GetTblFieldAlias(), LField.GetDataType(), LField.GetTblDataType()});
    }
    using enum TnuvDODefDataType;
    // Ten extra fields, one per remaining type. The space in "Preis netto" and the quotes in the
    // title test name mangling and escaping.
    const std::pair<const char*, TnuvDODefDataType> Others[] = {
        {"AU_Datum", dodtIntDate}, {"AU_Zeit", dodtIntTime},      {"Erfasst", dodtDateTime}, {"Tag", dodtDate},
        {"Uhrzeit", dodtTime},     {"Aktiv", dodtBoolean},        {"Gewicht", dodFloat},     {"Preis netto", dodtMoney},
        {"Notiz", dodtMemo},       {"Titel \"kurz\"", dodtString}};
    for (const auto& [LName, LType] : Others)
        LFields.push_back({LName, LName, LType == dodtIntDate || LType == dodtIntTime ? dodtDateTime : LType, LType});
    LFields.push_back({"Anzahl", "", dodtInteger, dodtInteger}); // a count over nothing: no table field
    return LFields;
}

/// The compiler this build uses, run on one file; its messages, empty when it compiled.
std::string CompileErrors(const fs::path& AFile)
{
    QProcess LCompiler;
    // Merged channels let readAll at the end return the compiler's stdout and stderr together.
    LCompiler.setProcessChannelMode(QProcess::MergedChannels);
    // -fsyntax-only checks without writing an object file. -Werror turns every warning into a
    // failure. The two -Wno-unused flags keep variables that generated code declares but never
    // reads from failing the check.
    LCompiler.start(QStringLiteral(NUV_CXX_COMPILER),
                    {QStringLiteral("-std=c++20"), QStringLiteral("-fsyntax-only"), QStringLiteral("-Wall"),
                     QStringLiteral("-Wextra"), QStringLiteral("-Werror"), QStringLiteral("-Wno-unused-variable"),
                     QStringLiteral("-Wno-unused-but-set-variable"), QStringLiteral("-I" NUV_LIBRARY_HEADERS),
                     QString::fromStdString(AFile.string())});
    // Waits up to 120000 ms, two minutes. On a timeout the message says the compiler did not
    // finish, so it can never be mistaken for success.
    if (!LCompiler.waitForFinished(120000))
        return "the compiler did not finish: " + LCompiler.errorString().toStdString();
    // Success needs both a normal exit and exit code 0. A crash or a nonzero code returns the
    // compiler output with the code appended.
    if (LCompiler.exitStatus() == QProcess::NormalExit && LCompiler.exitCode() == 0)
        return {};
    return LCompiler.readAll().toStdString() + "(exit " + std::to_string(LCompiler.exitCode()) + ")";
}

// Ends every line with "\n", the last one too: {"a", "b"} gives "a\nb\n", and an empty vector
// gives "".
std::string Joined(const std::vector<std::string>& ALines)
{
    std::string LText;
    for (const std::string& LLine : ALines)
        LText += LLine + "\n";
    return LText;
}
} // namespace

// The generated C++ must compile against the library headers with warnings as errors. It must also
// contain the expected class registration, view selection and typed reads.
TEST_F(GeneratorDialogTest, TheGeneratedCppCompilesAgainstTheLibrary)
{
    const std::vector<TDTBCodeField> LFields = FieldsOfEveryKind();
    // The context names the definition file Mehrfach.dod and the view Orte.
    const TDTBCodeContext LContext{DOD("Mehrfach.dod"), "Orte", "Main"};
    // Every template is generated for C++ over the same fields and context. Only the variable
    // names differ between calls.
    auto Lines = [&](TDTBCodeTemplate ATemplate, const std::string& ADest, const std::string& ASource) {
        return Joined(GenerateTemplateLines(ATemplate, TDTBCodeLanguage::clCpp, ADest, ASource, LFields, LContext));
    };
    // The class first (it brings the library's header), then each template in a function of its own, and
    // once in a member function, where the variable names are left empty.
    const std::string LSource =
        Lines(TDTBCodeTemplate::ctClassSkeleton, "", "") + "\nvoid ReadLoop(TMehrfach* LdoSrc)\n{\n" +
        Lines(TDTBCodeTemplate::ctReadLoop, "LdoDest", "LdoSrc") + "}\n\nvoid Filter(TMehrfach* LdoSrc)\n{\n" +
        Lines(TDTBCodeTemplate::ctFilter, "LdoDest", "LdoSrc") +
        "}\n\nvoid Assign(TMehrfach* LdoDest, TMehrfach* LdoSrc)\n{\n" +
        Lines(TDTBCodeTemplate::ctAssignment, "LdoDest", "LdoSrc") +
        "}\n\nstruct TMehrfachReader : TMehrfach\n{\n    void Read()\n    {\n" +
        Lines(TDTBCodeTemplate::ctReadLoop, "", "") + Lines(TDTBCodeTemplate::ctFilter, "", "") + "    }\n};\n";
    // FRoot is the test's own folder, so the file never collides with another test.
    const fs::path LFile = FRoot / "Generated.cpp";
    WriteFile(LFile, LSource);
    // The generated source is printed on failure, so a compiler message can be matched to the code
    // it refers to.
    EXPECT_EQ(CompileErrors(LFile), "") << LSource;
    // The generated text uses "\n" line ends only, never "\r".
    EXPECT_EQ(LSource.find('\r'), std::string::npos);
    // The class finds its definition by its name; the loop reads the view it was generated for.
    EXPECT_NE(LSource.find("Info(\"TMehrfach\", &nuv::TnuvDataObject::ClassInfo(), &Construct<TMehrfach>)"),
              std::string::npos);
    // When the context names a view, the read loop selects that view before the first refresh.
    EXPECT_NE(LSource.find("  LdoSrc->SelectActiveView(\"Orte\");\n  LdoSrc->Refresh();\n"), std::string::npos);
    // "Preis netto" becomes the variable LPreis_netto. A money field is read as an optional
    // TCurrency, which can hold a null value.
    EXPECT_NE(LSource.find("const std::optional<nuv::TCurrency> LPreis_netto = LRow.GetOptional<nuv::TCurrency>("
                           "\"Preis netto\");"),
              std::string::npos);
    EXPECT_EQ(LSource.find("FilterAdd(\"Anzahl\""), std::string::npos); // nothing to filter by
}

TEST(GenerateCode, PascalTemplates)
{
    using enum TnuvDODefDataType;
    // Two fields differ between data type and table type (dodtDate over dodtIntDate), and one name
    // contains an apostrophe.
    const std::vector<TDTBCodeField> LFields = {{"AU_Nr", "AU_Nr", dodtInteger, dodtInteger},
                                                {"AU_Datum", "AU_Datum", dodtDate, dodtIntDate},
                                                {"O'Brien", "O'Brien", dodtString, dodtString}};
    struct TCase
    {
        TDTBCodeTemplate Template;
        TDTBCodeContext Context;
        std::vector<std::string> Expected;
    };
    // In Pascal, "O'Brien" gives the variable LO_Brien and the literal 'O''Brien'. AU_Datum is
    // declared as TDateTime. A file name that is not a valid identifier, Auftrag-Alt, gives the
    // class TAuftrag_Alt and a comment explaining which file that class will look for.
    const TCase Cases[] = {
        {TDTBCodeTemplate::ctReadLoop,
         {"/x/Auftrag.dod", "Main", "Main"},
         {"var", "  LAU_Nr: Integer;", "  LAU_Datum: TDateTime;", "  LO_Brien: string;", "begin", "  LdoSrc.Refresh;",
          "  while not LdoSrc.EOF do", "  begin", "    LAU_Nr := LdoSrc.Field['AU_Nr'].Value;",
          "    LAU_Datum := LdoSrc.Field['AU_Datum'].Value;", "    LO_Brien := LdoSrc.Field['O''Brien'].Value;",
          "    LdoSrc.Next;", "  end;", "end;"}},
        {TDTBCodeTemplate::ctFilter,
         {"/x/Auftrag.dod", "Liste", "Main"},
         {"var", "  LAU_Nr: Integer;", "  LAU_Datum: TDateTime;", "  LO_Brien: string;", "begin",
          "  LdoSrc.FilterClear;", "  LdoSrc.FilterAdd('AU_Nr', LAU_Nr);", "  LdoSrc.FilterAdd('AU_Datum', LAU_Datum);",
          "  LdoSrc.FilterAdd('O''Brien', LO_Brien);", "  LdoSrc.Refresh;", "end;"}},
        {TDTBCodeTemplate::ctClassSkeleton,
         {"/x/Auftrag.dod", "Main", "Main"},
         {"uses", "  nuvDataObject;", "", "type",
          "  // Liest seine Definition aus \"Auftrag.dod\" im Definitionsordner.", "  TAuftrag = class(TnuvDataObject)",
          "  end;"}},
        {TDTBCodeTemplate::ctClassSkeleton,
         {"/x/Auftrag-Alt.dod", "Main", "Main"},
         {"uses", "  nuvDataObject;", "", "type",
          "  // \"Auftrag-Alt.dod\" ergibt keinen Klassennamen: diese Klasse sucht \"Auftrag_Alt.dod\"; die Datei "
          "umbenennen oder sie mit TnuvDataObjectManager::CreateInstanceFromFile laden.",
          "  TAuftrag_Alt = class(TnuvDataObject)", "  end;"}},
    };
    for (const TCase& C : Cases)
    {
        SCOPED_TRACE(C.Context.FileName + " " + C.Context.ViewName);
        EXPECT_EQ(
            GenerateTemplateLines(C.Template, TDTBCodeLanguage::clPascal, "LdoDest", "LdoSrc", LFields, C.Context),
            C.Expected);
    }
}
