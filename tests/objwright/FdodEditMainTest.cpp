// The main window: start-up, open, title, save, save as and the validation before every write.

#include "ObjwrightTestSupport.h"

#include "dodedit/DODLibDataObjectDefinition.h"
#include "objwright/FDODEditor.h"

#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>

using namespace objwrighttest;

namespace
{
std::vector<std::string> TabTexts(const TfrmDODEditor& AEditor)
{
    std::vector<std::string> LTexts;
    for (int I = 0; I < AEditor.pgcMain->count(); ++I)
        LTexts.push_back(AEditor.pgcMain->tabText(I).toStdString());
    return LTexts;
}

class MainWindowTest : public EditorFixture
{
  protected:
    /// A shown main window after its start-up timer has run.
    std::unique_ptr<TfrmDODEditMain> StartMain()
    {
        auto LMain = std::make_unique<TfrmDODEditMain>();
        LMain->show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !LMain->tiStartupDelay->isActive(); }, 5000));
        QApplication::processEvents();
        return LMain;
    }
};
} // namespace

TEST_F(MainWindowTest, CancelledOpenDialogAtStartGivesANewDefinitionWithOneViewMain)
{
    auto LMain = StartMain();
    ASSERT_EQ(FOpenRequests.size(), 1u);
    EXPECT_EQ(FOpenRequests[0].toStdString(),
              "DataObject Definitionsdatei (*.dod)|*.dod|XML Dateien (*.xml *.dod)|*.xml;*.dod|Alle Dateien (*)|*.*");
    TfrmDODEditor* LEditor = LMain->FrmEditor();
    EXPECT_TRUE(LEditor->FDODIsLoaded);
    EXPECT_EQ(TabTexts(*LEditor), (std::vector<std::string>{"Datenpersistenz", "View #1 Main"}));
    EXPECT_EQ(LEditor->txtMainViewName->text().toStdString(), "Main");
    EXPECT_EQ(LMain->windowTitle().toStdString(), "DOD Editor");
    EXPECT_EQ(LMain->mnuFile->title().toStdString(), "&Datei");
    EXPECT_EQ(LMain->mnuFile->actions().back(), LMain->actExit);
    EXPECT_EQ(LMain->actExit->text().toStdString(), "&Beenden");
    // The view commands are in a menu of the window as well.
    for (QAction* LAction : {LEditor->actNewView, LEditor->actEditView, LEditor->actDeleteView, LEditor->actViewTest})
        EXPECT_TRUE(LMain->mnuView->actions().contains(LAction)) << LAction->text().toStdString();
    EXPECT_TRUE(LMain->mnuView->actions().contains(LEditor->mnuOpenView->menuAction()));
}

TEST_F(MainWindowTest, OpenSetsTheTitleAndNumbersViewPagesOnAcrossLoads)
{
    FOpenAnswer = WriteFile("Artikel.dod", ArtikelDOD);
    auto LMain = StartMain();
    TfrmDODEditor* LEditor = LMain->FrmEditor();
    EXPECT_EQ(LMain->windowTitle().toStdString(), "DOD Editor [Artikel.dod]");
    EXPECT_EQ(TabTexts(*LEditor), (std::vector<std::string>{"Datenpersistenz", "View #1 Main", "View #2 Namen"}));
    EXPECT_EQ(LEditor->pgcMain->currentIndex(), 0);

    LMain->actDODOpen->Execute();
    EXPECT_EQ(TabTexts(*LEditor), (std::vector<std::string>{"Datenpersistenz", "View #3 Main", "View #4 Namen"}));

    // A file that cannot be read: the error is shown, the workspace holds no definition, the title stays plain.
    FOpenAnswer = WriteFile("Kaputt.dod", "<DataObject><Tables>");
    LMain->actDODOpen->trigger();
    ASSERT_EQ(GShownErrors.size(), 1u);
    EXPECT_FALSE(LEditor->FDODIsLoaded);
    EXPECT_EQ(LMain->windowTitle().toStdString(), "DOD Editor");
    EXPECT_EQ(TabTexts(*LEditor), (std::vector<std::string>{"Datenpersistenz"}));
}

TEST_F(MainWindowTest, SaveWritesBackToTheOpenedFileAndSaveAsMovesTheCurrentFile)
{
    const std::string LOpened = WriteFile("Artikel.dod", ArtikelDOD);
    FOpenAnswer = LOpened;
    auto LMain = StartMain();
    TDODLibDataObjectDefinition& LDOD = LMain->FrmEditor()->DODMain();
    LDOD.GetTables().GetItem(0).GetData().SetDescription("Geändert");

    LMain->actDODSave->Execute();
    EXPECT_TRUE(FSaveProposals.empty());
    EXPECT_NE(ReadFile(LOpened).find("Geändert"), std::string::npos);

    const std::string LOther = (FFolder / "Kopie.dod").string();
    FSaveAnswer = LOther;
    LMain->actDODSaveAs->Execute();
    LDOD.GetTables().GetItem(0).GetData().SetDescription("Zweimal");
    LMain->actDODSave->Execute();
    LMain->actDODSaveAs->Execute();
    ASSERT_EQ(FSaveProposals.size(), 2u);
    EXPECT_EQ(FSaveProposals[0], "Artikel.dod");
    EXPECT_EQ(FSaveProposals[1], LOther);
    EXPECT_NE(ReadFile(LOther).find("Zweimal"), std::string::npos);
    EXPECT_EQ(ReadFile(LOpened).find("Zweimal"), std::string::npos);
    EXPECT_TRUE(GShownErrors.empty());
}

TEST_F(MainWindowTest, AfterNewSaveAsksForAFileNameProposingNothing)
{
    FOpenAnswer = WriteFile("Artikel.dod", ArtikelDOD);
    auto LMain = StartMain();
    LMain->actDODNew->Execute();
    EXPECT_EQ(LMain->FrmEditor()->DODMain().GetViews().GetCount(), 1);
    LMain->actDODSave->Execute(); // cancelled: nothing written
    ASSERT_EQ(FSaveProposals.size(), 1u);
    EXPECT_EQ(FSaveProposals[0], "");
    EXPECT_EQ(ReadFile(FOpenAnswer), ArtikelDOD);
}

TEST_F(MainWindowTest, DefinitionThatFailsValidationIsNeverWritten)
{
    const std::string LOpened = WriteFile("Artikel.dod", ArtikelDOD);
    FOpenAnswer = LOpened;
    FSaveAnswer = (FFolder / "Neu.dod").string();
    auto LMain = StartMain();
    LMain->FrmEditor()->DODMain().GetViews().Delete(0); // the main view

    LMain->actDODSave->trigger();
    LMain->actDODSaveAs->trigger();
    ASSERT_EQ(GShownErrors.size(), 2u);
    for (const std::string& LMessage : GShownErrors)
        EXPECT_EQ(LMessage.rfind("Eine Exception der Klasse ", 0), 0u) << LMessage;
    EXPECT_TRUE(FSaveProposals.empty());
    EXPECT_EQ(ReadFile(LOpened), ArtikelDOD);
    EXPECT_FALSE(std::filesystem::exists(FSaveAnswer));
}
