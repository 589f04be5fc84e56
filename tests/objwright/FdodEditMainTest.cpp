// The main window: start-up, open, title, save, save as, the validation before every write, and the questions
// that keep unsaved changes and existing files from being lost.

#include "ObjwrightTestSupport.h"

#include "dodedit/DODLibDataObjectDefinition.h"
#include "objwright/FDODEditor.h"
#include "objwright/FDODPersistanceEdit.h"
#include "objwright/FDODTableFieldList.h"
#include "objwright/FDODTableList.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>

using namespace nuv;

using namespace objwrighttest;

namespace
{
// Collects the captions of the editor's pgcMain pages in order, so that a whole page list can be
// checked with one comparison.
std::vector<std::string> TabTexts(const TfrmDODEditor& AEditor)
{
    std::vector<std::string> LTexts;
    for (int I = 0; I < AEditor.pgcMain->count(); ++I)
        LTexts.push_back(AEditor.pgcMain->tabText(I).toStdString());
    return LTexts;
}

// Builds on EditorFixture with helpers that start the main window, change the definition the way
// the dialogs do, and let another process write over the open file.
class MainWindowTest : public EditorFixture
{
  protected:
    /// A shown main window after its start-up timer has run; AStartupFile as the program's argument.
    std::unique_ptr<TfrmDODEditMain> StartMain(const QString& AStartupFile = {})
    {
        // The test owns the window through this pointer, so the window is destroyed when the test
        // body returns.
        auto LMain = std::make_unique<TfrmDODEditMain>();
        // With an empty name no program argument is set, and the tests then expect one request to
        // the open dialog at start.
        if (!AStartupFile.isEmpty())
            LMain->SetStartupFile(AStartupFile);
        LMain->show();
        // The start-up work runs from tiStartupDelay after show, so the helper waits up to 5000 ms
        // for that timer to stop; a timeout is recorded as a failure, but the window is still
        // returned.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !LMain->tiStartupDelay->isActive(); }, 5000));
        // Delivers events that were posted during start-up, so the title and the pages are current
        // before the test looks at them.
        QApplication::processEvents();
        return LMain;
    }
    /// Changes the first table's description as the dialogs do: the change, then its notification.
    static void ChangeDescription(TfrmDODEditMain& AMain, const std::string& AText)
    {
        // GetItem(0) expects the definition to hold at least one table; both ArtikelDOD and the
        // extras file are used that way.
        TDODLibDataObjectDefinition& LDOD = AMain.FrmEditor()->DODMain();
        TDODLibEditTable& LTable = LDOD.GetTables().GetItem(0);
        LTable.GetData().SetDescription(AText);
        // The change is announced as a dosTable update carrying the table's ID; the tests then see
        // the ' *' mark in the title, as they do after a dialog's change.
        LDOD.NotifyObservers(TDODObserverSenderOfEvent::dosTable, TDODObserverTypeOfEvent::doeObjectUpdate,
                             LTable.GetID());
    }
    static std::string Description(TfrmDODEditMain& AMain)
    {
        return AMain.FrmEditor()->DODMain().GetTables().GetItem(0).GetData().GetDescription();
    }
    /// Another process writes ArtikelDOD with the first table's description ADescription over AFile: by
    /// copying into it, or (ARename) by renaming a new file over it as many editors save. Returns the text.
    std::string ChangeOutside(const std::string& AFile, const std::string& ADescription, bool ARename = false)
    {
        // Starts from the ArtikelDOD text so that only one attribute differs from the version the
        // editor loaded.
        std::string LText = ArtikelDOD;
        // 21 is the length of Description="Artikel": 11 letters, the two characters =" , the 7 of
        // Artikel and the closing quote. Only that value changes, and the text must contain it.
        LText.replace(LText.find("Description=\"Artikel\""), 21, "Description=\"" + ADescription + "\"");
        // The new text goes to a separate file first, so that the open file is then changed by one
        // outside process and not by the test writing into it.
        const std::string LNew = WriteFile("Neu-" + ADescription + ".tmp", LText);
        // cp writes the new bytes into the existing file, while mv puts another file in its place
        // under the same name; both must exit with 0.
        EXPECT_EQ(QProcess::execute(ARename ? QStringLiteral("mv") : QStringLiteral("cp"),
                                    {QString::fromStdString(LNew), QString::fromStdString(AFile)}),
                  0);
        // The written text is returned so that tests can compare the file on disk byte for byte.
        return LText;
    }
    /// The text of a message box that shows within AMs (closed then), or empty.
    static std::string QuestionWithin(int AMs)
    {
        // The lambda writes into LText by reference; qWait below keeps this frame alive until the
        // timer has fired.
        std::string LText;
        // The box is looked at once, when AMs have passed. A box that opens after that moment is
        // not seen and stays open.
        QTimer::singleShot(AMs, [&LText] {
            // activeModalWidget gives null when no modal window is up, and qobject_cast gives null
            // for other dialogs, so only message boxes are read.
            if (auto* LBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            {
                LText = LBox->text().toStdString();
                // The box is closed so that the code that opened it can return and the test can go
                // on.
                LBox->close();
            }
        });
        // The extra 100 ms lets the single shot run before the text is returned; for example, AMs
        // 800 waits 900 ms.
        QTest::qWait(AMs + 100);
        return LText;
    }
};
} // namespace

TEST_F(MainWindowTest, CancelledOpenDialogAtStartGivesANewDefinitionWithOneViewMain)
{
    auto LMain = StartMain();
    // With no argument, start-up asks the open dialog exactly once. The filter pairs each
    // description with its pattern, separated by '|'.
    ASSERT_EQ(FOpenRequests.size(), 1u);
    EXPECT_EQ(FOpenRequests[0].toStdString(),
              "DataObject Definitionsdatei (*.dod)|*.dod|XML Dateien (*.xml *.dod)|*.xml;*.dod|Alle Dateien (*)|*.*");
    TfrmDODEditor* LEditor = LMain->FrmEditor();
    // A cancelled dialog still leaves a loaded editor, holding a new definition with one view
    // named Main.
    EXPECT_TRUE(LEditor->FDODIsLoaded);
    EXPECT_EQ(TabTexts(*LEditor), (std::vector<std::string>{"Datenpersistenz", "View #1 Main"}));
    EXPECT_EQ(LEditor->txtMainViewName->text().toStdString(), "Main");
    // Without a file the title has no bracketed name and no ' *' mark.
    EXPECT_EQ(LMain->windowTitle().toStdString(), "DOD Editor");
    EXPECT_EQ(LMain->mnuFile->title().toStdString(), "&Datei");
    // Exit has to stay the last entry of the file menu.
    EXPECT_EQ(LMain->mnuFile->actions().back(), LMain->actExit);
    EXPECT_EQ(LMain->actExit->text().toStdString(), "&Beenden");
    // The view commands are in a menu of the window as well.
    for (QAction* LAction : {LEditor->actNewView, LEditor->actEditView, LEditor->actDeleteView, LEditor->actViewTest})
        EXPECT_TRUE(LMain->mnuView->actions().contains(LAction)) << LAction->text().toStdString();
    // The open-view submenu appears in mnuView through its menuAction, not as an action of its
    // own.
    EXPECT_TRUE(LMain->mnuView->actions().contains(LEditor->mnuOpenView->menuAction()));
}

TEST_F(MainWindowTest, OpenSetsTheTitleAndNumbersViewPagesOnAcrossLoads)
{
    FOpenAnswer = WriteFile("Artikel.dod", ArtikelDOD);
    auto LMain = StartMain();
    TfrmDODEditor* LEditor = LMain->FrmEditor();
    EXPECT_EQ(LMain->windowTitle().toStdString(), "DOD Editor [Artikel.dod]");
    // The persistence page comes first, and each view gets a page named "View #n" plus the view's
    // name.
    EXPECT_EQ(TabTexts(*LEditor), (std::vector<std::string>{"Datenpersistenz", "View #1 Main", "View #2 Namen"}));
    // After a load the persistence page is the current one.
    EXPECT_EQ(LEditor->pgcMain->currentIndex(), 0);

    // FOpenAnswer still names Artikel.dod, so the same file is loaded again.
    LMain->actDODOpen->Execute();
    // The view numbers go on from 3 rather than starting again at 1 for the new load.
    EXPECT_EQ(TabTexts(*LEditor), (std::vector<std::string>{"Datenpersistenz", "View #3 Main", "View #4 Namen"}));
}

TEST_F(MainWindowTest, FailedOpenKeepsTheDocumentItsPagesAndTitleAndNamesTheFile)
{
    FOpenAnswer = WriteFile("Artikel.dod", ArtikelDOD);
    auto LMain = StartMain();
    TfrmDODEditor* LEditor = LMain->FrmEditor();
    // The change makes the replace question appear for each open below, and it must survive each
    // failed open.
    ChangeDescription(*LMain, "Geändert");
    // The page list from before the failed opens, which each attempt must leave as it is.
    const std::vector<std::string> LTabs = TabTexts(*LEditor);
    struct TCase
    {
        const char* Name;
        const char* Text;
    };
    // The three ways to fail are broken XML, an empty file, and a definition with no views at all.
    for (const TCase& LCase : {TCase{"Kaputt.dod", "<DataObject><Tables>"}, TCase{"Leer.dod", ""},
                               TCase{"OhneViews.dod", "<DataObject><Tables/><Fields/></DataObject>"}})
    {
        SCOPED_TRACE(LCase.Name);
        // Cleared for each case, so that the single error counted below belongs to this attempt.
        GShownErrors.clear();
        FOpenAnswer = WriteFile(LCase.Name, LCase.Text);
        AnswerWithKey(Qt::Key_V); // the changes are discarded only when the other file is loaded
        LMain->actDODOpen->trigger();
        ASSERT_EQ(GShownErrors.size(), 1u);
        // The error message has to name the file that could not be read.
        EXPECT_NE(GShownErrors[0].find(LCase.Name), std::string::npos) << GShownErrors[0];
        EXPECT_TRUE(LEditor->FDODIsLoaded);
        EXPECT_EQ(TabTexts(*LEditor), LTabs);
        EXPECT_EQ(Description(*LMain), "Geändert");
        // The title still names Artikel.dod with its mark, so the current file did not switch to
        // the failed one.
        EXPECT_EQ(LMain->windowTitle().toStdString(), "DOD Editor [Artikel.dod] *");
        // The persistence page still lists the definition's tables and fields, and its dialogs find them.
        LEditor->ActivateForm(LEditor->FFrmPersistance);
        // Column 0 of the table grid holds the table names, and column 0 of the field grid holds
        // the field names of the selected table.
        EXPECT_EQ(ColumnTexts(LEditor->FFrmPersistance->FFrmTables->grdMain(), 0), (std::vector<std::string>{"A"}));
        EXPECT_EQ(ColumnTexts(LEditor->FFrmPersistance->FFrmTableFields->grdMain(), 0),
                  (std::vector<std::string>{"A_ID", "A_NAME", "A_BRUTTO"}));
    }
    // Ctrl+S still writes the file that is open.
    LMain->actDODSave->trigger();
    // The save after the failed opens wrote to Artikel.dod and not to any of the broken files.
    EXPECT_NE(ReadFile((FFolder / "Artikel.dod").string()).find("Geändert"), std::string::npos);
}

TEST_F(MainWindowTest, FileThatCannotBeOpenedAtStartGivesANewDefinition)
{
    FOpenAnswer = WriteFile("Kaputt.dod", "<DataObject>");
    auto LMain = StartMain();
    // One error for the broken file, and no further open dialog is expected.
    ASSERT_EQ(GShownErrors.size(), 1u);
    EXPECT_TRUE(LMain->FrmEditor()->FDODIsLoaded);
    // Two pages, persistence and View #1 Main, as for a cancelled start.
    EXPECT_EQ(TabTexts(*LMain->FrmEditor()).size(), 2u);
    EXPECT_EQ(LMain->windowTitle().toStdString(), "DOD Editor");
}

TEST_F(MainWindowTest, FileGivenAsArgumentIsOpenedAtStartInPlaceOfTheDialog)
{
    WriteFile("Artikel.dod", ArtikelDOD);
    // The current folder is saved so that it can be restored; later tests should not run inside
    // FFolder.
    const std::filesystem::path LFolder = std::filesystem::current_path();
    // A file manager may pass a name relative to the folder it starts the program in.
    std::filesystem::current_path(FFolder);
    // The relative name is resolved while FFolder is still the current folder.
    auto LMain = StartMain("Artikel.dod");
    std::filesystem::current_path(LFolder);
    // When an argument is given, no open dialog is shown.
    EXPECT_TRUE(FOpenRequests.empty());
    EXPECT_TRUE(GShownErrors.empty());
    EXPECT_EQ(LMain->windowTitle().toStdString(), "DOD Editor [Artikel.dod]");
    EXPECT_EQ(TabTexts(*LMain->FrmEditor()),
              (std::vector<std::string>{"Datenpersistenz", "View #1 Main", "View #2 Namen"}));
    // It is the current file: saving writes back to it, whatever the current folder is now.
    ChangeDescription(*LMain, "Geändert");
    LMain->actDODSave->Execute();
    EXPECT_NE(ReadFile((FFolder / "Artikel.dod").string()).find("Geändert"), std::string::npos);

    // The two failing arguments are a broken file and a file that is never written.
    for (const char* LName : {"Kaputt.dod", "Fehlt.dod"})
    {
        SCOPED_TRACE(LName);
        GShownErrors.clear();
        if (std::string(LName) == "Kaputt.dod")
            WriteFile(LName, "<DataObject>");
        // This time the path is absolute, so the current folder does not matter.
        auto LOther = StartMain(QString::fromStdString((FFolder / LName).string()));
        ASSERT_EQ(GShownErrors.size(), 1u);
        EXPECT_NE(GShownErrors[0].find(LName), std::string::npos) << GShownErrors[0];
        // A failed argument does not fall back to the open dialog either.
        EXPECT_TRUE(FOpenRequests.empty());
        EXPECT_TRUE(LOther->FrmEditor()->FDODIsLoaded);
        EXPECT_EQ(LOther->windowTitle().toStdString(), "DOD Editor");
    }
}

TEST_F(MainWindowTest, OfflineStartSaysWhyFirstThenOpensTheFileAndKeepsTheMarkInTheStatusBar)
{
    WriteFile("Artikel.dod", ArtikelDOD);
    std::vector<std::string> LInformation;
    // Records each information message so that its order and count can be checked.
    nuvSetShowInformationProc([&](const QString& AMessage) {
        // The note comes before the file is opened: nothing is loaded yet.
        LInformation.push_back(AMessage.toStdString());
    });
    auto LMain = std::make_unique<TfrmDODEditMain>();
    // The offline reason set here is expected both as the note shown at start and as the tooltip
    // of the status bar mark.
    LMain->SetOffline("Keine Datenbank: Main");
    LMain->SetStartupFile(QString::fromStdString((FFolder / "Artikel.dod").string()));
    LMain->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !LMain->tiStartupDelay->isActive(); }, 5000));
    // The hook is reset before LInformation goes out of scope, so that later messages do not write
    // into a destroyed vector.
    nuvSetShowInformationProc({});
    // Exactly one note, and it is the offline reason itself.
    EXPECT_EQ(LInformation, std::vector<std::string>{"Keine Datenbank: Main"});
    EXPECT_TRUE(GShownErrors.empty());
    EXPECT_EQ(LMain->windowTitle().toStdString(), "DOD Editor [Artikel.dod]");
    // The mark is found by its object name lblOffline among the status bar's children.
    auto* LMark = LMain->statusBar()->findChild<QLabel*>("lblOffline");
    ASSERT_NE(LMark, nullptr);
    EXPECT_EQ(LMark->text().toStdString(), "Offline: ohne Datenbank");
    EXPECT_EQ(LMark->toolTip().toStdString(), "Keine Datenbank: Main");
}

TEST_F(MainWindowTest, ClosingTheEditorEndsTheProgramThoughAnotherWindowIsOpen)
{
    auto LMain = StartMain();
    QWidget LViewTestWindow; // a window of its own, as the view test's
    LViewTestWindow.show();
    // With zero delay, the close runs inside the event loop that exec starts below.
    QTimer::singleShot(0, LMain.get(), [&] { LMain->close(); });
    // A guard: if the other window kept the program running, the loop ends after 10 s with 1, and
    // the test fails instead of hanging.
    QTimer::singleShot(10000, &LViewTestWindow, [] { QCoreApplication::exit(1); }); // a program left running
    // Return code 0 means the loop ended through the editor's close and not through the guard.
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(LMain->isVisible());
}

TEST_F(MainWindowTest, SaveWritesBackToTheOpenedFileAndSaveAsMovesTheCurrentFileAndTheTitle)
{
    const std::string LOpened = WriteFile("Artikel.dod", ArtikelDOD);
    FOpenAnswer = LOpened;
    auto LMain = StartMain();
    ChangeDescription(*LMain, "Geändert");
    EXPECT_EQ(LMain->windowTitle().toStdString(), "DOD Editor [Artikel.dod] *");

    // The shortcut is sent to the focused editor, as a user's Ctrl+S would be.
    FocusOn(LMain->FrmEditor());
    PressKey(Qt::Key_S, Qt::ControlModifier);
    // A file that already has a name is saved without a save dialog.
    EXPECT_TRUE(FSaveProposals.empty());
    EXPECT_NE(ReadFile(LOpened).find("Geändert"), std::string::npos);
    EXPECT_EQ(LMain->windowTitle().toStdString(), "DOD Editor [Artikel.dod]");

    // Save as proposes the current file itself, in its own folder.
    const std::string LOther = (FFolder / "Kopie.dod").string();
    // The save dialog is answered with Kopie.dod in the same folder.
    FSaveAnswer = LOther;
    LMain->actDODSaveAs->trigger();
    EXPECT_EQ(LMain->windowTitle().toStdString(), "DOD Editor [Kopie.dod]");
    ChangeDescription(*LMain, "Zweimal");
    EXPECT_EQ(LMain->windowTitle().toStdString(), "DOD Editor [Kopie.dod] *");
    // After Save As, Ctrl+S writes to Kopie.dod.
    PressKey(Qt::Key_S, Qt::ControlModifier);
    // An empty answer cancels the save dialog.
    FSaveAnswer.clear();
    LMain->actDODSaveAs->trigger(); // cancelled
    // Two proposals were made: first the opened file, then Kopie.dod, each being the current file
    // at that moment.
    ASSERT_EQ(FSaveProposals.size(), 2u);
    EXPECT_EQ(FSaveProposals[0], LOpened);
    EXPECT_EQ(FSaveProposals[1], LOther);
    EXPECT_NE(ReadFile(LOther).find("Zweimal"), std::string::npos);
    // After Save As the first file is no longer written to.
    EXPECT_EQ(ReadFile(LOpened).find("Zweimal"), std::string::npos);
    EXPECT_EQ(LMain->windowTitle().toStdString(), "DOD Editor [Kopie.dod]");

    // No question comes here, since the last change was saved.
    LMain->actDODNew->trigger();
    EXPECT_EQ(LMain->windowTitle().toStdString(), "DOD Editor");
    EXPECT_TRUE(GShownErrors.empty());
}

TEST_F(MainWindowTest, FileChangedByAnotherProgramIsOverwrittenOnlyAfterAsking)
{
    const std::string LOpened = WriteFile("Artikel.dod", ArtikelDOD);
    FOpenAnswer = LOpened;
    auto LMain = StartMain();
    ChangeDescription(*LMain, "Editor");
    // Another process changes the file while it is open: the editor asks at once whether to load it again,
    // saying that its unsaved changes would be lost; "Nein" keeps the editor's version.
    std::string LWatchQuestion;
    // The reload question is answered with N, and its text is captured.
    AnswerWithKey(Qt::Key_N, &LWatchQuestion);
    const std::string LOutside = ChangeOutside(LOpened, "Draussen");
    // The outside change is noticed asynchronously, so the test waits up to 5 s for the question.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !LWatchQuestion.empty(); }, 5000));
    EXPECT_EQ(LWatchQuestion, "Die Datei \"" + LOpened +
                                  "\" wurde von einem anderen Programm geändert. Soll sie neu geladen werden? Die "
                                  "ungespeicherten Änderungen im Editor gehen dabei verloren; mit \"Nein\" bleibt der "
                                  "Stand des Editors erhalten.");
    EXPECT_EQ(Description(*LMain), "Editor");
    // Declining the reload leaves the outside version on disk untouched.
    EXPECT_EQ(ReadFile(LOpened), LOutside);

    // After a message box the offscreen platform may leave no window active: the user's click comes first.
    const auto LPressCtrlS = [&LMain] {
        // The window is activated again before each key press, because a closed box may have left
        // no window active.
        LMain->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(LMain.get()));
        FocusOn(LMain->FrmEditor());
        PressKey(Qt::Key_S, Qt::ControlModifier);
    };
    std::string LQuestion;
    AnswerWithKey(Qt::Key_Return, &LQuestion); // "Nein" is the default
    LPressCtrlS();
    EXPECT_EQ(LQuestion, "Die Datei \"" + LOpened +
                             "\" wurde seit dem Öffnen von einem anderen Programm geändert. Soll sie mit dem Stand "
                             "des Editors überschrieben werden?");
    // Return selected the default "Nein": the file keeps the outside version and the title keeps
    // its mark.
    EXPECT_EQ(ReadFile(LOpened), LOutside);
    EXPECT_EQ(LMain->windowTitle().toStdString(), "DOD Editor [Artikel.dod] *");

    // J agrees to overwrite, so the editor's version is written and the mark goes away.
    AnswerWithKey(Qt::Key_J);
    LPressCtrlS();
    EXPECT_NE(ReadFile(LOpened).find("Description=\"Editor\""), std::string::npos);
    EXPECT_EQ(LMain->windowTitle().toStdString(), "DOD Editor [Artikel.dod]");

    // The editor's own writing is no outside change: neither the watch nor the next save asks.
    ChangeDescription(*LMain, "Nochmal");
    LPressCtrlS();
    // A wait of 1500 ms gives the watch time to react to the editor's own write; no question of
    // either kind may appear.
    EXPECT_EQ(QuestionWithin(1500), "");
    EXPECT_NE(ReadFile(LOpened).find("Description=\"Nochmal\""), std::string::npos);
    EXPECT_TRUE(GShownErrors.empty()) << GShownErrors[0];
}

TEST_F(MainWindowTest, FileReplacedByAnotherProgramIsLoadedAgainOnYes)
{
    const std::string LOpened = WriteFile("Artikel.dod", ArtikelDOD);
    FOpenAnswer = LOpened;
    auto LMain = StartMain();
    std::string LQuestion;
    AnswerWithKey(Qt::Key_N, &LQuestion);
    // The editor has no changes here, so the question leaves out the sentence about losing them.
    ChangeOutside(LOpened, "Erstens");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !LQuestion.empty(); }, 5000));
    // Nothing was changed in the editor, so nothing is said about losing changes.
    EXPECT_EQ(LQuestion,
              "Die Datei \"" + LOpened + "\" wurde von einem anderen Programm geändert. Soll sie neu geladen werden?");
    EXPECT_EQ(Description(*LMain), "Artikel");
    // The same outside version is not asked about twice.
    EXPECT_EQ(QuestionWithin(800), "");

    // An editor that saves by renaming a new file over the old one: the watch holds for the new file.
    LQuestion.clear();
    AnswerWithKey(Qt::Key_J, &LQuestion);
    // This time the file is replaced by renaming a new file over it, and J loads it.
    const std::string LSecond = ChangeOutside(LOpened, "Zweitens", true);
    // The description reaching Zweitens shows that the reload has happened.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Description(*LMain) == "Zweitens"; }, 5000));
    EXPECT_FALSE(LQuestion.empty());
    // A reload leaves the document unmodified, so the title has no mark.
    EXPECT_EQ(LMain->windowTitle().toStdString(), "DOD Editor [Artikel.dod]");
    EXPECT_EQ(ReadFile(LOpened), LSecond);

    // A third change after the reload is asked about again.
    LQuestion.clear();
    AnswerWithKey(Qt::Key_J, &LQuestion);
    // A second rename checks that the watch now follows the file that replaced the old one.
    ChangeOutside(LOpened, "Drittens", true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Description(*LMain) == "Drittens"; }, 5000));
    EXPECT_TRUE(GShownErrors.empty()) << GShownErrors[0];
}

TEST_F(MainWindowTest, FileDeletedOrRenamedAwayIsToldOnceAndSaveWritesItAgain)
{
    const std::string LOpened = WriteFile("Artikel.dod", ArtikelDOD);
    FOpenAnswer = LOpened;
    auto LMain = StartMain();
    ChangeDescription(*LMain, "Editor");
    // Earlier messages are dropped so that only the removal note is counted.
    GShownInformations.clear();
    // The open file is renamed away by another process.
    ASSERT_EQ(QProcess::execute(QStringLiteral("mv"), {QString::fromStdString(LOpened),
                                                       QString::fromStdString((FFolder / "Weg.dod").string())}),
              0);
    ASSERT_TRUE(QTest::qWaitFor([] { return !GShownInformations.empty(); }, 5000));
    EXPECT_EQ(GShownInformations[0], "Die Datei \"" + LOpened +
                                         "\" wurde von einem anderen Programm gelöscht oder umbenannt. Der Stand des "
                                         "Editors bleibt erhalten; Speichern legt die Datei neu an.");
    WriteFile("Anderes.dod", "x"); // another change in the folder tells nothing new
    // 600 ms gives the watch time to report the folder change, which must not add a second note.
    QTest::qWait(600);
    EXPECT_EQ(GShownInformations.size(), 1u);
    EXPECT_EQ(Description(*LMain), "Editor");

    // Saving creates the file again under its old name.
    LMain->actDODSave->trigger();
    EXPECT_NE(ReadFile(LOpened).find("Description=\"Editor\""), std::string::npos);
    // The file was gone, so there was nothing to ask about overwriting.
    EXPECT_EQ(QuestionWithin(800), "");
    EXPECT_EQ(GShownInformations.size(), 1u);
    EXPECT_TRUE(GShownErrors.empty()) << GShownErrors[0];
}

TEST_F(MainWindowTest, SaveKeepsCommentsUnknownElementsAndUnknownAttributesOfTheFile)
{
    // The sample definition named by NUV_EXTRAS_DOD, copied into the test folder.
    const std::string LOriginal = ReadFile(NUV_EXTRAS_DOD);
    const std::string LOpened = WriteFile("Kunde.dod", LOriginal);
    FOpenAnswer = LOpened;
    auto LMain = StartMain();
    // Saving an unchanged document has to give back the file byte for byte.
    LMain->actDODSave->trigger();
    EXPECT_EQ(ReadFile(LOpened), LOriginal);

    ChangeDescription(*LMain, "Stammkunden");
    LMain->actDODSave->trigger();
    std::string LEdited = LOriginal;
    // 14 is the length of Description="" (11 letters, =" and the closing quote); the first empty
    // Description is expected to be the first table's.
    LEdited.replace(LEdited.find("Description=\"\""), 14, "Description=\"Stammkunden\"");
    EXPECT_EQ(ReadFile(LOpened), LEdited);
    EXPECT_TRUE(GShownErrors.empty()) << GShownErrors[0];
}

TEST_F(MainWindowTest, SaveAsOntoAnExistingFileAsksAndReplacesItOnlyOnYes)
{
    FOpenAnswer = WriteFile("Artikel.dod", ArtikelDOD);
    auto LMain = StartMain();
    // An existing file with the content "alt" is chosen in the save dialog.
    FSaveAnswer = WriteFile("Vorhanden.dod", "alt");
    std::string LQuestion;
    AnswerWithKey(Qt::Key_Return, &LQuestion); // "Nein" is the default
    LMain->actDODSaveAs->trigger();
    // The question names the full chosen path.
    EXPECT_EQ(LQuestion, "Die Datei \"" + FSaveAnswer + "\" existiert bereits. Soll sie ersetzt werden?");
    EXPECT_EQ(ReadFile(FSaveAnswer), "alt");
    // Declining keeps the current file, so the title still names Artikel.dod.
    EXPECT_EQ(LMain->windowTitle().toStdString(), "DOD Editor [Artikel.dod]");
    // N and Escape decline as well, and each press needs its own AnswerWithKey.
    for (int LKey : {Qt::Key_N, Qt::Key_Escape})
    {
        AnswerWithKey(LKey);
        LMain->actDODSaveAs->trigger();
        EXPECT_EQ(ReadFile(FSaveAnswer), "alt");
    }

    AnswerWithKey(Qt::Key_J);
    LMain->actDODSaveAs->trigger();
    // J replaces the old content with the definition.
    EXPECT_NE(ReadFile(FSaveAnswer).find("<Table Name=\"ARTIKEL\""), std::string::npos);
    EXPECT_EQ(LMain->windowTitle().toStdString(), "DOD Editor [Vorhanden.dod]");
}

namespace
{
/// A document command that replaces or closes the document, and how a user answers its question.
struct TReplaceCase
{
    // The command that replaces or closes the document.
    const char* Command; // "close", "new", "open"
    // The key pressed on the question about unsaved changes.
    int Key;
    bool Saved;    // the changes were written to the open file
    bool Replaced; // the command went on
};

// Runs the same test body once for each TReplaceCase listed below.
class ReplaceQuestionTest : public MainWindowTest, public ::testing::WithParamInterface<TReplaceCase>
{
};
} // namespace

TEST_P(ReplaceQuestionTest, UnsavedChangesAreSavedDiscardedOrKeptAsAnswered)
{
    const TReplaceCase& LCase = GetParam();
    const std::string LOpened = WriteFile("Artikel.dod", ArtikelDOD);
    FOpenAnswer = LOpened;
    auto LMain = StartMain();
    ChangeDescription(*LMain, "Geändert");
    // The open dialog now answers with another file, so a replacing open loads Anderes.dod.
    FOpenAnswer = WriteFile("Anderes.dod", CustomerDOD);

    std::string LQuestion;
    AnswerWithKey(LCase.Key, &LQuestion);
    const std::string LCommand = LCase.Command;
    if (LCommand == "close")
        LMain->close();
    else if (LCommand == "new")
        LMain->actDODNew->trigger();
    else
        LMain->actDODOpen->trigger();

    // The question names only the file name, not the whole path.
    EXPECT_EQ(LQuestion, "Die Definition \"Artikel.dod\" wurde geändert. Sollen die Änderungen gespeichert werden?");
    // The file on disk differs from ArtikelDOD exactly when the answer saved.
    EXPECT_EQ(ReadFile(LOpened) != ArtikelDOD, LCase.Saved);
    EXPECT_TRUE(GShownErrors.empty());
    if (!LCase.Replaced)
    {
        EXPECT_TRUE(LMain->isVisible());
        EXPECT_EQ(Description(*LMain), "Geändert");
        EXPECT_EQ(LMain->windowTitle().toStdString(), "DOD Editor [Artikel.dod] *");
        return;
    }
    if (LCommand == "close")
        EXPECT_FALSE(LMain->isVisible());
    else if (LCommand == "new")
        EXPECT_EQ(LMain->windowTitle().toStdString(), "DOD Editor");
    else
        EXPECT_EQ(LMain->windowTitle().toStdString(), "DOD Editor [Anderes.dod]");
}

// Across these cases, Escape and A cancel, V discards and goes on, and Return and S save and go
// on.
INSTANTIATE_TEST_SUITE_P(
    Answers, ReplaceQuestionTest,
    ::testing::Values(TReplaceCase{"close", Qt::Key_Escape, false, false},
                      TReplaceCase{"close", Qt::Key_A, false, false}, TReplaceCase{"close", Qt::Key_V, false, true},
                      TReplaceCase{"close", Qt::Key_Return, true, true},
                      TReplaceCase{"new", Qt::Key_Escape, false, false}, TReplaceCase{"new", Qt::Key_V, false, true},
                      TReplaceCase{"new", Qt::Key_S, true, true}, TReplaceCase{"open", Qt::Key_A, false, false},
                      TReplaceCase{"open", Qt::Key_V, false, true}, TReplaceCase{"open", Qt::Key_Return, true, true}));

TEST_F(MainWindowTest, UnchangedDocumentIsReplacedAndClosedWithoutAQuestion)
{
    FOpenAnswer = WriteFile("Artikel.dod", ArtikelDOD);
    auto LMain = StartMain();
    LMain->actDODNew->trigger(); // a question would block here
    EXPECT_FALSE(LMain->FrmEditor()->IsModified());
    LMain->actDODOpen->trigger();
    // close returns true without a question, since the document is unchanged.
    EXPECT_TRUE(LMain->close());
}

TEST_F(MainWindowTest, ClosingWithSaveKeepsTheWindowOpenUntilTheFileIsWritten)
{
    auto LMain = StartMain(); // a new definition
    TDODLibDataObjectDefinition& LDOD = LMain->FrmEditor()->DODMain();
    // The change here is to the definition itself, announced as a dosDOD update with -1 in place
    // of an ID.
    LDOD.SetMainTablePKSequenceName("GEN_ARTIKEL");
    LDOD.NotifyObservers(TDODObserverSenderOfEvent::dosDOD, TDODObserverTypeOfEvent::doeObjectUpdate, -1);
    EXPECT_EQ(LMain->windowTitle().toStdString(), "DOD Editor *");

    std::string LQuestion;
    AnswerWithKey(Qt::Key_Return, &LQuestion);
    EXPECT_FALSE(LMain->close()); // the save dialog is cancelled
    // A new definition is called "die neue Definition" in place of a file name.
    EXPECT_EQ(LQuestion, "Die neue Definition wurde geändert. Sollen die Änderungen gespeichert werden?");
    ASSERT_EQ(FSaveProposals.size(), 1u);
    // Saving a new definition proposes an empty name.
    EXPECT_EQ(FSaveProposals[0], "");

    // This time the save dialog answers with a file, so the close can complete.
    FSaveAnswer = (FFolder / "Neu.dod").string();
    AnswerWithKey(Qt::Key_Return);
    EXPECT_TRUE(LMain->close());
    // The window closed only after the file held the change.
    EXPECT_NE(ReadFile(FSaveAnswer).find("GEN_ARTIKEL"), std::string::npos);
}

TEST_F(MainWindowTest, AfterNewSaveAsksForAFileNameProposingNothing)
{
    FOpenAnswer = WriteFile("Artikel.dod", ArtikelDOD);
    auto LMain = StartMain();
    // New leaves a definition with just the Main view.
    LMain->actDODNew->Execute();
    EXPECT_EQ(LMain->FrmEditor()->DODMain().GetViews().GetCount(), 1);
    // The save dialog is cancelled, so nothing is written.
    LMain->actDODSave->Execute(); // cancelled: nothing written
    ASSERT_EQ(FSaveProposals.size(), 1u);
    EXPECT_EQ(FSaveProposals[0], "");
    // The file that was open before New is untouched.
    EXPECT_EQ(ReadFile(FOpenAnswer), ArtikelDOD);
}

TEST_F(MainWindowTest, DefinitionThatFailsValidationIsNeverWritten)
{
    const std::string LOpened = WriteFile("Artikel.dod", ArtikelDOD);
    FOpenAnswer = LOpened;
    FSaveAnswer = (FFolder / "Neu.dod").string();
    auto LMain = StartMain();
    // Deleting the first view removes the main view, and validation must then refuse every write.
    LMain->FrmEditor()->DODMain().GetViews().Delete(0); // the main view

    LMain->actDODSave->trigger();
    LMain->actDODSaveAs->trigger();
    // One error each for Save and for Save As.
    ASSERT_EQ(GShownErrors.size(), 2u);
    for (const std::string& LMessage : GShownErrors)
        EXPECT_EQ(LMessage.rfind("Eine Exception der Klasse ", 0), 0u) << LMessage;
    // Validation runs before the save dialog, so Save As did not even ask for a name.
    EXPECT_TRUE(FSaveProposals.empty());
    EXPECT_EQ(ReadFile(LOpened), ArtikelDOD);
    // Neither command wrote the target file.
    EXPECT_FALSE(std::filesystem::exists(FSaveAnswer));
}
