/*
 * Drives the definition navigator through its actions, keys and mouse clicks inside a temporary
 * program folder. Each test first writes the recent-file list file under the roaming folder, then
 * calls Create, which reads that file and builds a tree of definitions, newest access first, with
 * view children. The shown definition's fields appear in the embedded field list. Dialogs are
 * replaced by the static hooks OpenFilesProc, ChooseFolderProc and ConfirmProc, and messages land
 * in GShownErrors and GShownInformations. Closing the window writes the list back, so the file
 * checks read it only after Close.
 */
#include "codebench/DTBDefinitionIndex.h"
#include "codebench/FDTBDODNavgator.h"
#include "codebench/FDTBDODViewFieldList.h"

#include "CodebenchTestSupport.h"

#include "foundation/nuvString.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QHelpEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QToolBar>
#include <QToolTip>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cmath>

using namespace nuv;

namespace
{
/// While alive, this thread is refused what file permissions refuse, also when the tests run as root (who
/// otherwise passes over them).
class TFilePermissionsHold
{
  public:
    // Reads the calling thread's capability sets into FSaved. It then clears the DAC override, DAC
    // read-search and file-owner bits from the effective set only, and applies the result. The
    // three bits all lie below 32, so only the first data word changes. They stay in the permitted
    // set, which lets the destructor raise them again.
    TFilePermissionsHold()
    {
        syscall(SYS_capget, &FHeader, FSaved);
        __user_cap_data_struct LReduced[2] = {FSaved[0], FSaved[1]};
        LReduced[0].effective &=
            ~(CAP_TO_MASK(CAP_DAC_OVERRIDE) | CAP_TO_MASK(CAP_DAC_READ_SEARCH) | CAP_TO_MASK(CAP_FOWNER));
        syscall(SYS_capset, &FHeader, LReduced);
    }
    // Puts back the saved sets. Because only effective bits were dropped, the thread may take them
    // back.
    ~TFilePermissionsHold() { syscall(SYS_capset, &FHeader, FSaved); }
    // Not copyable, so the saved state is restored exactly once, by the one object that took it.
    TFilePermissionsHold(const TFilePermissionsHold&) = delete;
    TFilePermissionsHold& operator=(const TFilePermissionsHold&) = delete;

  private:
    // Version 3 of the header, with pid 0, which names the calling thread rather than another
    // process.
    __user_cap_header_struct FHeader{_LINUX_CAPABILITY_VERSION_3, 0};
    // Two data words, because version 3 spreads the capability bits over two structs.
    __user_cap_data_struct FSaved[2]{};
};

// Each test gets the temporary folder from TCodebenchTest plus a 900 x 500 window to hold the
// navigator. FNavigator stays null until Create, and every helper below dereferences it.
class NavigatorTest : public TCodebenchTest
{
  protected:
    // Closes the window before the hooks are reset and before the base class drops the provider.
    // Closing writes the list file, whose path comes from the main connection's description, so
    // the provider must still be stored.
    void TearDown() override
    {
        FWindow.Close();
        // A hook that reports nothing chosen, so a later test that opens files without its own
        // hook finds no file name.
        TfrmDTBDODNavgator::OpenFilesProc = [](const TnuvOpenFileRequest&, QStringList&) { return false; };
        TfrmDTBDODNavgator::ChooseFolderProc = nullptr;
        TfrmDTBDODNavgator::ConfirmProc = nullptr;
        TCodebenchTest::TearDown();
    }

    // Parents the form to the test window and shows it inside. Tests that need two navigators
    // create the second one themselves and sometimes assign FNavigator directly.
    TfrmDTBDODNavgator* Create()
    {
        FNavigator = nuvCreateForm<TfrmDTBDODNavgator>(FWindow.Widget());
        FNavigator->DisplayInContainer(FWindow.Widget());
        return FNavigator;
    }
    /// The standard list: Einfach (older), a file that has gone (newest), Mehrfach (newer).
    void WriteStandardList() const
    {
        // The order in the file is not the order shown. Weg.dod has the newest date but does not
        // exist, so it is dropped, and the tree shows Mehrfach, then Einfach. In DODList, Einfach
        // stays at index 0, which is what the "0|" keys below pick.
        WriteListFile({{DOD("Einfach.dod"), "2024-03-05T14:07:09.123"},
                       {DOD("Weg.dod"), "2024-03-07T08:00:00"},
                       {DOD("Mehrfach.dod"), "2024-03-06T08:00:00"}});
    }
    TnuvVirtualTreeview* Grid() const { return FNavigator->grdMain(); }
    TDODNodeData* Data(TnuvVirtualNode* ANode) const { return FNavigator->RetieveNodeData(ANode); }
    // Walks every node in display order, children included, and keeps only the nodes with an empty
    // ViewName. Those are the definition nodes; view children carry a view name and are skipped.
    std::vector<std::string> RootNames() const
    {
        std::vector<std::string> LNames;
        for (TnuvVirtualNode* N = Grid()->GetFirst(); N; N = Grid()->GetNext(N))
            if (Data(N)->ViewName.empty())
                LNames.push_back(Data(N)->Name);
        return LNames;
    }
    std::string ShownFileName() const
    {
        // SelectedNode is the node whose definition is shown. It can be null, for example after
        // the shown entry is deleted, and then this returns an empty name.
        const TDODNodeData* LData = Data(FNavigator->SelectedNode());
        return LData ? fs::path(LData->DOD->FFileName).filename().string() : std::string();
    }
    // Steps AIndex times through the field grid. It gives nullptr when there are fewer rows, which
    // ClickRow then asserts against.
    TnuvVirtualNode* FieldRow(int AIndex) const
    {
        TnuvVirtualNode* LNode = FNavigator->FrmViewFields()->grdMain()->GetFirst();
        for (int I = 0; I < AIndex && LNode; ++I)
            LNode = FNavigator->FrmViewFields()->grdMain()->GetNext(LNode);
        return LNode;
    }
    int FieldRows() const { return FNavigator->FrmViewFields()->grdMain()->RootNodeCount(); }
    /// The first node (in display order) of that name and view.
    TnuvVirtualNode* NodeOf(const std::string& AName, const std::string& AViewName = {}) const
    {
        // An empty AViewName matches the definition's own node. With two definitions of one name,
        // the first in display order wins.
        for (TnuvVirtualNode* N = Grid()->GetFirst(); N; N = Grid()->GetNext(N))
            if (Data(N)->Name == AName && Data(N)->ViewName == AViewName)
                return N;
        return nullptr;
    }
    // Clicks the centre of the node's row in viewport coordinates. The ASSERT only returns from
    // this helper; the test itself goes on.
    static void ClickRow(TnuvVirtualTreeview* AGrid, TnuvVirtualNode* ANode)
    {
        ASSERT_NE(ANode, nullptr);
        QTest::mouseClick(AGrid->viewport(), Qt::LeftButton, {}, AGrid->visualRect(AGrid->IndexOf(ANode)).center());
    }
    void ClickToolButton(QAction* AAction) const
    {
        // Uses the toolbar button built for the action, so the click goes the way a user's would
        // instead of calling Execute.
        QWidget* LButton = FNavigator->tbMain->widgetForAction(AAction);
        ASSERT_NE(LButton, nullptr);
        QTest::mouseClick(LButton, Qt::LeftButton);
    }
    /// Einfach (one view, newest) and Mehrfach (three views): Down from the shown Einfach reaches Mehrfach.
    void WriteEinfachFirstList() const
    {
        // Einfach is newest and has no view children, so Down from the shown Einfach lands on
        // Mehrfach.
        WriteListFile({{DOD("Einfach.dod"), "2024-03-07T08:00:00"}, {DOD("Mehrfach.dod"), "2024-03-06T08:00:00"}});
    }
    /// The DateAccessed text of the list entry whose file name ends in AFile.
    static std::string DateAccessedIn(const std::string& AListText, const std::string& AFile)
    {
        // Looks for the attribute after the first occurrence of AFile; 14 is the length of the
        // text searched for, quote included. The date runs up to the next quote, so the attribute
        // must follow the file name within the same element.
        const std::size_t LAt = AListText.find("DateAccessed=\"", AListText.find(AFile)) + 14;
        return AListText.substr(LAt, AListText.find('"', LAt) - LAt);
    }
    /// Writes Kaputt.dod, which is no definition at all.
    void WriteBrokenDefinition() const
    {
        // An unclosed element, so loading this file fails.
        WriteFile(DODFolder() / "Kaputt.dod", "<DataObject MainViewName=\"Main\"><Views>");
    }

    /// Waits until the index has read every file it was asked for and the tree shows it.
    void WaitForIndex() const
    {
        // QTRY polls while it processes events, so the index's results can reach the tree during
        // the wait. It fails after 10 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(FNavigator->Index().Idle(), 10000);
        QTest::qWait(150); // results are handed on together, a little later
    }
    // A missing node yields a text instead of a null dereference, so a failed lookup shows up as a
    // plain value mismatch.
    std::string ReasonOf(TnuvVirtualNode* ANode) const { return ANode ? Data(ANode)->Reason : "(kein Knoten)"; }

    // Width 900 and height 500, so the tree and field list have room for the clicks below.
    TTestWindow FWindow{900, 500};
    TfrmDTBDODNavgator* FNavigator = nullptr;
};
} // namespace

// At start the path box shows the definition folder, the missing file is left out without a
// message, and only the first shown definition is loaded.
TEST_F(NavigatorTest, StartShowsTheListNewestFirstAndLoadsTheFirst)
{
    WriteStandardList();
    Create();
    EXPECT_EQ(FNavigator->txtDODPath->text(), QString::fromStdString(DODFolder().string()));
    EXPECT_EQ(RootNames(), (std::vector<std::string>{"Mehrfach", "Einfach"})); // the missing file is dropped
    EXPECT_TRUE(GShownInformations.empty());
    EXPECT_EQ(FNavigator->lblRecordCountInfo->text(), QStringLiteral("Anz.: 2"));
    EXPECT_EQ(ShownFileName(), "Mehrfach.dod");
    // A loaded definition carries its SHA-256 hash in hex: 32 bytes make 64 characters. Einfach's
    // hash stays empty because it has not been read yet.
    EXPECT_EQ(FNavigator->DODList().FindByFileName(DOD("Mehrfach.dod"))->FSHA256Hash.size(), 64u);
    EXPECT_TRUE(FNavigator->DODList().FindByFileName(DOD("Einfach.dod"))->FSHA256Hash.empty()); // not loaded yet
    EXPECT_EQ(FieldRows(), 4);
    EXPECT_EQ(FNavigator->FrmViewFields()->DODView()->GetName(), "Main");
    EXPECT_TRUE(GShownErrors.empty());
}

TEST_F(NavigatorTest, ViewChildrenOnlyForDefinitionsWithSeveralViews)
{
    WriteStandardList();
    Create();
    // A key is the entry's position in DODList, a bar, then the view name, which is empty for the
    // main view. "0|" is Einfach because it is the first entry in the list file, although the tree
    // shows it second.
    FNavigator->SetPKValue(TVariant("0|")); // Einfach: loaded now
    // Rebuilds the tree now that Einfach is loaded. Einfach has only one view, so it gets no
    // children.
    FNavigator->ActionRefresh();
    TnuvVirtualNode* LEinfach = nullptr;
    TnuvVirtualNode* LMehrfach = nullptr;
    for (TnuvVirtualNode* N = Grid()->GetFirst(); N; N = Grid()->GetNext(N))
        if (Data(N)->ViewName.empty())
            (Data(N)->Name == "Einfach" ? LEinfach : LMehrfach) = N;
    ASSERT_TRUE(LEinfach && LMehrfach);
    EXPECT_EQ(LEinfach->ChildCount(), 0);
    ASSERT_EQ(LMehrfach->ChildCount(), 2); // three views, the main view is the definition's own node
    EXPECT_EQ(Data(LMehrfach->Child(0))->ViewName, "Liste");
    EXPECT_EQ(Data(LMehrfach->Child(1))->ViewName, "Orte");
    // Mehrfach is entry 1, so its Orte node has the key "1|Orte".
    EXPECT_EQ(Data(LMehrfach->Child(1))->GetNodeID(), "1|Orte");

    // A view node's key is found without regard to case and shows that view's fields.
    FNavigator->SetPKValue(TVariant("1|orte"));
    // "orte" in lower case selects the Orte view, and GetPKValue then returns the view's own
    // spelling.
    EXPECT_EQ(FNavigator->FrmViewFields()->DODView()->GetName(), "Orte");
    EXPECT_EQ(FieldRows(), 2);
    EXPECT_EQ(FNavigator->GetPKValue().AsString(), "1|Orte");
}

// Opening through the dialog appends the chosen file as a new entry, shows it, and gives it the
// current access time. After a refresh, that time puts it first.
TEST_F(NavigatorTest, OpenThroughTheDialogAddsShowsAndSortsFirst)
{
    fs::copy_file(DODFolder() / "Einfach.dod", DODFolder() / "Neu.dod");
    WriteStandardList();
    Create();
    TnuvOpenFileRequest LAsked;
    // Records the request the form builds and answers as if the user had chosen Neu.dod.
    TfrmDTBDODNavgator::OpenFilesProc = [&](const TnuvOpenFileRequest& ARequest, QStringList& AFileNames) {
        LAsked = ARequest;
        AFileNames = {QString::fromStdString(DOD("Neu.dod"))};
        return true;
    };
    ASSERT_TRUE(FNavigator->actNew->Execute());
    EXPECT_EQ(LAsked.InitialDir, QString::fromStdString(DODFolder().string()));
    EXPECT_EQ(LAsked.Title, QStringLiteral("Data Object Definition öffnen"));
    EXPECT_EQ(LAsked.DefaultExt, QStringLiteral("dod"));
    // The filter pairs a description with a pattern, separated by bars: one pair for definition
    // files, one for all files.
    EXPECT_EQ(LAsked.Filter, QStringLiteral("Data Object Definition Datei (*.dod)|*.dod|Alle Dateien (*.*)|*.*"));
    EXPECT_EQ(FNavigator->DODList().Count(), 3);
    EXPECT_EQ(ShownFileName(), "Neu.dod");
    // Two entries were there before, so the new one sits at index 2 and is shown with its main
    // view.
    EXPECT_EQ(FNavigator->GetPKValue().AsString(), "2|");
    FNavigator->ActionRefresh();
    EXPECT_EQ(RootNames().front(), "Neu");
    EXPECT_EQ(FNavigator->actNew->text(), QStringLiteral("&Öffnen"));
    EXPECT_EQ(FNavigator->actNew->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
}

// A definition is read again only when its file's hash has changed. Picking it again while the
// file is unchanged keeps the object in memory, edits included.
TEST_F(NavigatorTest, ReloadsOnlyAfterTheFileChanged)
{
    WriteStandardList();
    Create();
    TDODMitDateiname* LEinfach = FNavigator->DODList().FindByFileName(DOD("Einfach.dod"));
    FNavigator->SetPKValue(TVariant("0|"));
    const std::string LFirstHash = LEinfach->FSHA256Hash;
    // A mark in memory survives a selection as long as the file is unchanged.
    LEinfach->GetView(0).GetField(1).SetCaption("im Speicher");
    FNavigator->SetPKValue(TVariant("1|"));
    FNavigator->SetPKValue(TVariant("0|"));
    EXPECT_EQ(LEinfach->GetView(0).GetField(1).GetCaption(), "im Speicher");

    std::string LText = ReadFile(DODFolder() / "Einfach.dod");
    // Both words have 10 letters, so the replacement keeps the file's length and changes only its
    // content and hash.
    LText.replace(LText.find("Kundenname"), 10, "Firmenname");
    WriteFile(DODFolder() / "Einfach.dod", LText);
    // Now the hash differs, so picking the entry reads the file again and the new caption replaces
    // the one set in memory.
    FNavigator->SetPKValue(TVariant("0|"));
    EXPECT_EQ(LEinfach->GetView(0).GetField(1).GetCaption(), "Firmenname");
    EXPECT_NE(LEinfach->FSHA256Hash, LFirstHash);
    // Column 4 of the second field row shows that field's caption.
    EXPECT_EQ(
        FNavigator->FrmViewFields()
            ->grdMain()
            ->IndexOf(
                FNavigator->FrmViewFields()->grdMain()->GetNext(FNavigator->FrmViewFields()->grdMain()->GetFirst()), 4)
            .data()
            .toString(),
        QStringLiteral("Firmenname"));
}

TEST_F(NavigatorTest, AFileThatHasGoneIsReportedRemovedAndThePreviousNodeShownAgain)
{
    WriteStandardList();
    Create();
    ASSERT_EQ(ShownFileName(), "Mehrfach.dod");
    fs::remove(DODFolder() / "Einfach.dod");
    // Picking an entry whose file is gone gives one information message, not an error. The entry
    // is removed, and the previously shown Mehrfach comes back with its 4 fields.
    FNavigator->SetPKValue(TVariant("0|"));
    ASSERT_EQ(GShownInformations.size(), 1u);
    EXPECT_EQ(GShownInformations[0], "Die Definitionsdatei \"" + DOD("Einfach.dod") +
                                         "\" existiert nicht mehr und kann daher nicht angezeigt werden. Der "
                                         "zugehörige Eintrag im Navigator wird gelöscht.");
    EXPECT_EQ(FNavigator->DODList().Count(), 1);
    EXPECT_EQ(RootNames(), std::vector<std::string>{"Mehrfach"});
    EXPECT_EQ(ShownFileName(), "Mehrfach.dod");
    EXPECT_EQ(FieldRows(), 4);
    EXPECT_TRUE(GShownErrors.empty());
}

// Deleting the shown entry empties the field list and the selection but leaves the file on disk.
// Deleting an entry that is not shown leaves the field list as it was.
TEST_F(NavigatorTest, DeletingTheShownEntryEmptiesTheFieldList)
{
    WriteStandardList();
    Create();
    ASSERT_EQ(FieldRows(), 4);
    Grid()->SetFocusedNode(Grid()->GetFirst()); // Mehrfach, the one shown
    FNavigator->ActionDelete();
    EXPECT_EQ(FNavigator->DODList().Count(), 1);
    EXPECT_EQ(FNavigator->FrmViewFields()->DODView(), nullptr);
    EXPECT_EQ(FieldRows(), 0);
    EXPECT_EQ(FNavigator->SelectedNode(), nullptr);
    EXPECT_TRUE(fs::exists(DODFolder() / "Mehrfach.dod")); // the file itself stays

    // Deleting another entry leaves the field list alone.
    FNavigator->OpenDOD(DOD("Mehrfach.dod"));
    // After Mehrfach was removed and added back, Einfach is at index 0, so "0|" shows Einfach.
    FNavigator->SetPKValue(TVariant("0|"));
    ASSERT_EQ(ShownFileName(), "Einfach.dod");
    for (TnuvVirtualNode* N = Grid()->GetFirst(); N; N = Grid()->GetNext(N))
        if (Data(N)->Name == "Mehrfach")
            Grid()->SetFocusedNode(N);
    FNavigator->ActionDelete();
    EXPECT_EQ(FNavigator->DODList().Count(), 1);
    EXPECT_EQ(FieldRows(), 2);
}

// On close, the missing entry is left out, Mehrfach comes before Einfach, and the XML declaration
// starts the file.
TEST_F(NavigatorTest, TheListIsWrittenBackAtTheEnd)
{
    WriteStandardList();
    Create();
    const TDateTime LBefore = DTBNow();
    FWindow.Close();
    const std::string LText = ReadFile(ListFile());
    EXPECT_EQ(LText.find("Weg.dod"), std::string::npos);
    const std::string LEinfach =
        "<DODFile FileName=\"" + DOD("Einfach.dod") + "\" DateAccessed=\"2024-03-05T14:07:09.123\" />";
    EXPECT_NE(LText.find(LEinfach), std::string::npos) << LText;
    EXPECT_LT(LText.find("Mehrfach.dod"), LText.find("Einfach.dod")) << LText;
    EXPECT_EQ(LText.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u) << LText;

    // Mehrfach was shown: its access time is now.
    const std::size_t LAt = LText.find("DateAccessed=\"", LText.find("Mehrfach.dod")) + 14;
    // 14 skips the attribute's name, equals sign and opening quote; the date runs up to the next
    // quote.
    const TDateTime LShown = nStrToDateTime(LText.substr(LAt, LText.find('"', LAt) - LAt));
    // Times count in days, so 1.0 / 24 / 60 is one minute. The shown entry's access time must lie
    // within a minute of the moment before Close.
    EXPECT_LT(std::abs(LShown - LBefore), 1.0 / 24 / 60);
    // Replaced in one step: nothing else lies in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(ListFile().parent_path()), fs::directory_iterator()), 1);
}

// One name that the UTF-8 list cannot hold is reported once; the rest of the list is still saved
// whole.
TEST_F(NavigatorTest, ANameTheListFileCannotHoldIsLeftOutAndReportedTheRestIsSaved)
{
    const std::string LLatin1 = DOD("M\xE4rz.dod"); // a Latin-1 name: no UTF-8 text can hold it
    fs::copy_file(DODFolder() / "Einfach.dod", LLatin1);
    WriteStandardList();
    Create();
    FNavigator->OpenDOD(LLatin1);
    FWindow.Close();
    ASSERT_EQ(GShownErrors.size(), 1u);
    // The report shows the byte that cannot be decoded as U+FFFD, the replacement character.
    EXPECT_NE(GShownErrors[0].find("sie wurden nicht gespeichert:\n" + DOD("M\uFFFDrz.dod")), std::string::npos)
        << GShownErrors[0];
    TTestWindow LWindow;
    // A second navigator reads the saved file and finds the two ordinary entries.
    auto* LNext = nuvCreateForm<TfrmDTBDODNavgator>(LWindow.Widget());
    EXPECT_EQ(LNext->DODList().Count(), 2); // Mehrfach and Einfach, read back whole
    LWindow.Close();
}

TEST_F(NavigatorTest, AnEntryWithoutUsableDateGetsTheTimeOfLoadingAndTheRestIsKept)
{
    fs::copy_file(DODFolder() / "Einfach.dod", DODFolder() / "Dritte.dod");
    // One date that cannot be parsed and one missing attribute: both entries get the time of
    // loading and still appear.
    WriteListFile({{DOD("Einfach.dod"), "kein Datum"},
                   {DOD("Mehrfach.dod"), nullptr},
                   {DOD("Dritte.dod"), "2024-02-28T08:00:00"}});
    const TDateTime LBefore = DTBNow();
    Create();
    ASSERT_EQ(FNavigator->DODList().Count(), 3);
    for (const char* LName : {"Einfach.dod", "Mehrfach.dod"})
        EXPECT_LT(std::abs(FNavigator->DODList().FindByFileName(DOD(LName))->FDateAccessed - LBefore), 1.0 / 24 / 60);
    // With the only real date, which is older than the load time, Dritte sorts last.
    EXPECT_EQ(RootNames().back(), "Dritte");
    FWindow.Close();
    // A parsed date is written back in the same text it was read in.
    EXPECT_NE(ReadFile(ListFile()).find("DateAccessed=\"2024-02-28T08:00:00\""), std::string::npos);
}

TEST_F(NavigatorTest, AnUnreadableListFileIsSetAsideAndAFreshListIsSaved)
{
    fs::create_directories(ListFile().parent_path());
    WriteFile(ListFile(), "<DODFileList><DODFile");
    // A file already set aside with that suffix must stay, so the new one gets the next free
    // number.
    const fs::path LAside = ListFile().string() + ".unlesbar";
    WriteFile(LAside, "von früher"); // set aside by an earlier run: never overwritten
    Create();
    ASSERT_EQ(GShownErrors.size(), 1u);
    // Because the plain suffix is taken, the unreadable list moves to ".unlesbar.2", and the error
    // names that path.
    const fs::path LAsideNow = ListFile().string() + ".unlesbar.2";
    EXPECT_NE(GShownErrors[0].find("\"" + LAsideNow.string() + "\""), std::string::npos) << GShownErrors[0];
    EXPECT_EQ(FNavigator->DODList().Count(), 0);
    EXPECT_EQ(ReadFile(LAsideNow), "<DODFileList><DODFile");
    EXPECT_EQ(ReadFile(LAside), "von früher");
    FNavigator->OpenDOD(DOD("Einfach.dod"));
    FWindow.Close();
    EXPECT_NE(ReadFile(ListFile()).find("<DODFile FileName=\"" + DOD("Einfach.dod") + "\""), std::string::npos);
}

// TFilePermissionsHold makes the missing read right count even when the tests run as root. The
// error must then say that permission was refused, not that the file was not found.
TEST_F(NavigatorTest, AListFileWithoutReadPermissionIsReportedInGerman)
{
    WriteStandardList();
    const std::string LText = ReadFile(ListFile());
    fs::permissions(ListFile(), fs::perms::none);
    {
        TFilePermissionsHold LHold;
        Create();
    }
    ASSERT_EQ(GShownErrors.size(), 1u);
    EXPECT_NE(GShownErrors[0].find("\"" + ListFile().string() + "\" kann nicht gelesen werden: keine Berechtigung."),
              std::string::npos)
        << GShownErrors[0];
    EXPECT_EQ(GShownErrors[0].find("nicht gefunden"), std::string::npos) << GShownErrors[0];
    // Moving the file needs write rights on its folder, not read rights on the file, so the
    // unreadable list is still set aside with its content.
    EXPECT_EQ(ReadFile(ListFile().string() + ".unlesbar"), LText);
}

TEST_F(NavigatorTest, AListFileThatCannotBeSetAsideIsKeptAndTheReasonIsGerman)
{
    WriteStandardList();
    const std::string LText = ReadFile(ListFile());
    fs::permissions(ListFile(), fs::perms::none);
    // With a folder that can be read but not written, the list file cannot be moved aside.
    fs::permissions(ListFile().parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
    {
        TFilePermissionsHold LHold;
        Create();
        FWindow.Close();
    }
    // Gives write rights back so that the temporary folder can be removed after the test.
    fs::permissions(ListFile().parent_path(), fs::perms::owner_all);
    ASSERT_EQ(GShownErrors.size(), 1u);
    EXPECT_NE(GShownErrors[0].find("konnte nicht beiseitegelegt werden (keine Berechtigung)"), std::string::npos)
        << GShownErrors[0];
    // The reason is given in German, with no English system text in it.
    EXPECT_EQ(GShownErrors[0].find("Permission"), std::string::npos) << GShownErrors[0];
    EXPECT_EQ(ReadFile(ListFile()), LText);
}

TEST_F(NavigatorTest, WithoutConnectionDescriptionThereIsNoListFile)
{
    StoreProvider("  ");
    // A description of blanks gives no list file name, and closing writes no list file anywhere
    // under the roaming folder.
    EXPECT_EQ(Create()->RetrieveDODListFileName(), "");
    FNavigator->OpenDOD(DOD("Einfach.dod"));
    FWindow.Close();
    for (const auto& LFile : fs::recursive_directory_iterator(FRoot / "xdg"))
        EXPECT_NE(LFile.path().filename(), "DODRecentFileList.xml") << LFile.path();

    // Blanks at the ends are trimmed and '/' and ':' are dropped: " a/b:c " gives the folder
    // "abc".
    StoreProvider(" a/b:c ");
    // Created without a parent, so the unique_ptr destroys it at the end of the test.
    const std::unique_ptr<TfrmDTBDODNavgator> LOther(nuvCreateForm<TfrmDTBDODNavgator>(nullptr));
    EXPECT_EQ(LOther->RetrieveDODListFileName(), (FRoot / "xdg" / "TARN" / "abc" / "DODRecentFileList.xml").string());
}

// Arrow keys only move the focus; Enter or Return shows the focused node.
TEST_F(NavigatorTest, EnterLoadsTheFocusedNodeArrowsDoNot)
{
    WriteStandardList();
    Create();
    FWindow.Show();
    Grid()->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    QTest::keyClick(Grid(), Qt::Key_Down); // Mehrfach's views are its children from the start
    EXPECT_EQ(Data(Grid()->FocusedNode())->ViewName, "Liste");
    EXPECT_EQ(FNavigator->FrmViewFields()->DODView()->GetName(), "Main");
    QTest::keyClick(Grid(), Qt::Key_Return);
    EXPECT_EQ(FNavigator->FrmViewFields()->DODView()->GetName(), "Liste");
    EXPECT_EQ(FieldRows(), 1);
    // From Liste, one Down reaches Orte and the next reaches Einfach. Mehrfach stays shown until
    // Enter.
    QTest::keyClick(Grid(), Qt::Key_Down);
    QTest::keyClick(Grid(), Qt::Key_Down);
    EXPECT_EQ(Data(Grid()->FocusedNode())->Name, "Einfach");
    EXPECT_EQ(ShownFileName(), "Mehrfach.dod");
    QTest::keyClick(Grid(), Qt::Key_Enter);
    EXPECT_EQ(ShownFileName(), "Einfach.dod");
    EXPECT_EQ(FieldRows(), 2);
}

// The list has Einfach first, so clicking it shows Einfach, and Down then focuses Mehrfach.
TEST_F(NavigatorTest, DeletingAnotherEntryAndThenTheShownOneLeavesNoFieldOfAFreedDefinition)
{
    WriteEinfachFirstList();
    Create();
    FWindow.Show();
    ClickRow(Grid(), NodeOf("Einfach"));
    QTest::keyClick(Grid(), Qt::Key_Down);
    ASSERT_EQ(Data(Grid()->FocusedNode())->Name, "Mehrfach");
    ClickToolButton(FNavigator->actDelete); // Mehrfach goes; Einfach is still shown and stays marked
    EXPECT_EQ(RootNames(), std::vector<std::string>{"Einfach"});
    EXPECT_EQ(FieldRows(), 2);
    EXPECT_EQ(FNavigator->SelectedNode(), NodeOf("Einfach"));
    ClickToolButton(FNavigator->actDelete); // Einfach, the shown one, goes
    EXPECT_EQ(FNavigator->DODList().Count(), 0);
    EXPECT_EQ(FNavigator->ShownDOD(), nullptr);
    EXPECT_EQ(FNavigator->FrmViewFields()->DODView(), nullptr);
    EXPECT_EQ(FieldRows(), 0);
    // A click into the emptied field grid must find no row left over from the removed definition,
    // and no error may be shown.
    QTest::mouseClick(FNavigator->FrmViewFields()->grdMain()->viewport(), Qt::LeftButton, {}, QPoint(30, 8));
    FWindow.Close();
    // Both entries are gone, so the saved list has no file element.
    EXPECT_EQ(ReadFile(ListFile()).find("<DODFile "), std::string::npos);
    EXPECT_TRUE(GShownErrors.empty());
}

TEST_F(NavigatorTest, ReloadingTheShownDefinitionAfterTheTreeWasRebuiltShowsTheNewFields)
{
    WriteEinfachFirstList();
    Create();
    FWindow.Show();
    Grid()->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(Grid(), Qt::Key_Down);
    ClickToolButton(FNavigator->actDelete); // Mehrfach goes; the tree is rebuilt under the shown Einfach
    std::string LText = ReadFile(DODFolder() / "Einfach.dod");
    LText.replace(LText.find("Kundenname"), 10, "Firmenname");
    WriteFile(DODFolder() / "Einfach.dod", LText);
    // Clicking Einfach after the rebuild reads the changed file again. Both the caption column and
    // the field list's key follow the new content.
    ClickRow(Grid(), NodeOf("Einfach"));
    EXPECT_EQ(FieldRows(), 2);
    TnuvVirtualTreeview* LFields = FNavigator->FrmViewFields()->grdMain();
    EXPECT_EQ(LFields->IndexOf(FieldRow(1), 4).data().toString(), QStringLiteral("Firmenname"));
    ClickRow(LFields, FieldRow(1));
    // The field list's key for a row is the field's alias.
    EXPECT_EQ(FNavigator->FrmViewFields()->GetPKValue().AsString(), "KD_Name");
    EXPECT_TRUE(GShownErrors.empty());
}

TEST_F(NavigatorTest, OpeningWhileABrokenDefinitionHasTheFocusShowsTheOpenedFile)
{
    WriteBrokenDefinition();
    fs::copy_file(DODFolder() / "Mehrfach.dod", DODFolder() / "Neu.dod");
    WriteListFile({{DOD("Kaputt.dod"), "2024-03-05T14:07:09"}, {DOD("Einfach.dod"), "2024-03-06T08:00:00"}});
    Create();
    FWindow.Show();
    ASSERT_EQ(ShownFileName(), "Einfach.dod");
    Grid()->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(Grid(), Qt::Key_Down);
    ASSERT_EQ(Data(Grid()->FocusedNode())->Name, "Kaputt");
    // Focusing the broken entry loads nothing, so its access time must still be the same after
    // another file is opened.
    const TDateTime LBrokenAccessed = FNavigator->DODList().FindByFileName(DOD("Kaputt.dod"))->FDateAccessed;
    TfrmDTBDODNavgator::OpenFilesProc = [&](const TnuvOpenFileRequest&, QStringList& AFileNames) {
        AFileNames = {QString::fromStdString(DOD("Neu.dod"))};
        return true;
    };
    ClickToolButton(FNavigator->actNew);
    EXPECT_TRUE(GShownErrors.empty());
    EXPECT_EQ(ShownFileName(), "Neu.dod");
    EXPECT_EQ(FieldRows(), 4);
    // Opening another file does not count as a use of the focused broken entry.
    EXPECT_EQ(FNavigator->DODList().FindByFileName(DOD("Kaputt.dod"))->FDateAccessed, LBrokenAccessed);
}

TEST_F(NavigatorTest, AFailedLoadEmptiesTheFieldListWhoseTitleNamesWhatItShows)
{
    WriteBrokenDefinition();
    WriteListFile({{DOD("Mehrfach.dod"), "2024-03-06T08:00:00"}, {DOD("Kaputt.dod"), "2024-03-05T14:07:09"}});
    Create();
    FWindow.Show();
    QLabel* LTitle = FNavigator->FrmViewFields()->lblTitel;
    // The title names the definition, the view and the file's name; the tooltip gives the full
    // path.
    EXPECT_EQ(LTitle->text(), QStringLiteral("View Field Liste: Mehrfach, View Main (Mehrfach.dod)"));
    EXPECT_EQ(LTitle->toolTip().toStdString(), DOD("Mehrfach.dod"));
    Grid()->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    QTest::keyClick(Grid(), Qt::Key_Down);
    QTest::keyClick(Grid(), Qt::Key_Return);
    EXPECT_EQ(LTitle->text(), QStringLiteral("View Field Liste: Mehrfach, View Liste (Mehrfach.dod)"));

    // Kaputt is the oldest entry, so End focuses it.
    QTest::keyClick(Grid(), Qt::Key_End);
    ASSERT_EQ(Data(Grid()->FocusedNode())->Name, "Kaputt");
    QTest::keyClick(Grid(), Qt::Key_Return);
    EXPECT_EQ(GShownErrors.size(), 1u);
    EXPECT_EQ(FieldRows(), 0);
    EXPECT_EQ(FNavigator->FrmViewFields()->DODView(), nullptr);
    EXPECT_EQ(FNavigator->ShownDOD(), nullptr);
    // After the failed load, the title falls back to the bare caption because nothing is shown.
    EXPECT_EQ(LTitle->text(), QStringLiteral("View Field Liste"));
}

// Names are compared by case as the file system does: "einfach.dod" is another file and becomes a
// third entry.
TEST_F(NavigatorTest, FileNamesAreComparedAsTheFileSystemDoes)
{
    fs::copy_file(DODFolder() / "Mehrfach.dod", DODFolder() / "einfach.dod");
    WriteStandardList();
    Create();
    FWindow.Show();
    FNavigator->OpenDOD(DOD("einfach.dod")); // another file than Einfach.dod
    EXPECT_EQ(FNavigator->DODList().Count(), 3);
    EXPECT_EQ(ShownFileName(), "einfach.dod");
    EXPECT_EQ(FieldRows(), 4);

    // The same file by another path is the listed entry.
    FNavigator->OpenDOD((DODFolder() / ".." / "DOD" / "." / "Einfach.dod").string());
    // A path with ".." and "." that reaches the listed file selects that entry instead of adding
    // one.
    EXPECT_EQ(FNavigator->DODList().Count(), 3);
    EXPECT_EQ(ShownFileName(), "Einfach.dod");

    // "Löschen" removes the focused entry, not another one whose name differs in case only.
    ClickRow(Grid(), NodeOf("einfach"));
    // Of the two names that differ only in case, only the focused lower-case one goes.
    ClickToolButton(FNavigator->actDelete);
    EXPECT_EQ(FNavigator->DODList().Count(), 2);
    EXPECT_NE(FNavigator->DODList().FindByFileName(DOD("Einfach.dod")), nullptr);
    EXPECT_EQ(FNavigator->DODList().FindByFileName(DOD("einfach.dod")), nullptr);
}

TEST_F(NavigatorTest, NamesOfOneFileInTheListFileGiveOneEntryOfTheNewestUse)
{
    // A link to a file and a link to a folder give two more names for files already listed.
    fs::create_symlink(DODFolder() / "Einfach.dod", FRoot / "Verweis.dod");
    fs::create_directory_symlink(DODFolder(), FRoot / "Verweisordner");
    const std::string LDotted = (DODFolder() / "." / "Einfach.dod").string();
    const std::string LLinkedFolder = (FRoot / "Verweisordner" / "Mehrfach.dod").string();
    WriteListFile({{DOD("Einfach.dod"), "2024-03-05T08:00:00"},
                   {LDotted, "2024-03-08T08:00:00"},
                   {(FRoot / "Verweis.dod").string(), "2024-03-06T08:00:00"},
                   {LLinkedFolder, "2024-03-04T08:00:00"},
                   {DOD("Mehrfach.dod"), "2024-03-07T08:00:00"}});
    Create();
    // Five names reach only two files, so only two entries remain.
    ASSERT_EQ(FNavigator->DODList().Count(), 2);
    EXPECT_EQ(RootNames(), (std::vector<std::string>{"Einfach", "Mehrfach"}));
    // Each file keeps the name with its newest use. For Einfach that is the dotted path, whose
    // date is the newest of all, so Einfach is also first.
    EXPECT_EQ(FNavigator->DODList().Items(0).FFileName, LDotted);
    EXPECT_EQ(FNavigator->DODList().Items(1).FFileName, DOD("Mehrfach.dod"));
    FWindow.Close();
    const std::string LSaved = ReadFile(ListFile());
    // Neither link name nor Einfach's plain name is written back.
    EXPECT_EQ(LSaved.find("Verweis"), std::string::npos) << LSaved;
    EXPECT_EQ(LSaved.find("<DODFile FileName=\"" + DOD("Einfach.dod") + "\""), std::string::npos) << LSaved;
}

// The filter ignores case, counts only the definitions that match, and reads no unread file to do
// so.
TEST_F(NavigatorTest, TheFilterBoxNarrowsTheTreeAsOneTypesAndLoadsNothing)
{
    fs::copy_file(DODFolder() / "Einfach.dod", DODFolder() / "Lager.dod");
    WriteListFile({{DOD("Mehrfach.dod"), "2024-03-07T08:00:00"},
                   {DOD("Einfach.dod"), "2024-03-06T08:00:00"},
                   {DOD("Lager.dod"), "2024-03-05T08:00:00"}});
    Create();
    FWindow.Show();
    QLineEdit* LFilter = FNavigator->txtFilter;
    LFilter->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    // "FACH" matches Mehrfach and Einfach, and the focus moves to the first match.
    QTest::keyClicks(LFilter, "FACH");
    EXPECT_EQ(RootNames(), (std::vector<std::string>{"Mehrfach", "Einfach"}));
    EXPECT_EQ(FNavigator->lblRecordCountInfo->text(), QStringLiteral("Anz.: 2"));
    EXPECT_EQ(Data(Grid()->FocusedNode())->Name, "Mehrfach");

    // A view's name finds its definition.
    QTest::keyClick(LFilter, Qt::Key_A, Qt::ControlModifier);
    // Ctrl+A selected the old text, so these keys replace it.
    QTest::keyClicks(LFilter, "orte");
    EXPECT_EQ(RootNames(), std::vector<std::string>{"Mehrfach"});
    EXPECT_NE(NodeOf("Mehrfach", "Orte"), nullptr);
    // Lager's hash stays empty: filtering loads nothing, and the definition shown stays the same.
    EXPECT_TRUE(FNavigator->DODList().FindByFileName(DOD("Lager.dod"))->FSHA256Hash.empty());
    EXPECT_EQ(ShownFileName(), "Mehrfach.dod");

    // Escape clears the filter, and all three definitions return.
    QTest::keyClick(LFilter, Qt::Key_Escape);
    EXPECT_EQ(RootNames().size(), 3u);

    // Enter shows the first node found; Down moves to the tree.
    QTest::keyClicks(LFilter, "lag");
    EXPECT_EQ(RootNames(), std::vector<std::string>{"Lager"});
    // Return shows the first match and marks it as the selected node.
    QTest::keyClick(LFilter, Qt::Key_Return);
    EXPECT_EQ(ShownFileName(), "Lager.dod");
    EXPECT_EQ(FNavigator->SelectedNode(), NodeOf("Lager"));
    QTest::keyClick(LFilter, Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), Grid());

    // Opening a file the filter hides clears the filter.
    FNavigator->OpenDOD(DOD("Einfach.dod"));
    // Opening a file the filter hides clears the filter so the opened entry can be seen.
    EXPECT_TRUE(LFilter->text().isEmpty());
    EXPECT_EQ(ShownFileName(), "Einfach.dod");
    EXPECT_TRUE(GShownErrors.empty());
}

TEST_F(NavigatorTest, AnInvalidViewFieldIsReportedWithItsFileAndDeleteSaysItKeepsTheFile)
{
    std::string LText = ReadFile(DODFolder() / "Einfach.dod");
    // 23 is the length of the replaced attribute, quotes included. The new alias names no field,
    // so the view is invalid.
    LText.replace(LText.find("TblFieldAlias=\"KD_Name\""), 23, "TblFieldAlias=\"KD_Weg\"");
    WriteFile(DODFolder() / "Falsch.dod", LText);
    WriteListFile({{DOD("Falsch.dod"), "2024-03-06T08:00:00"}});
    Create();
    ASSERT_EQ(GShownErrors.size(), 1u);
    EXPECT_NE(GShownErrors[0].find("\"KD_Weg\""), std::string::npos) << GShownErrors[0];
    EXPECT_NE(GShownErrors[0].find("Definitionsdatei: \"" + DOD("Falsch.dod") + "\""), std::string::npos)
        << GShownErrors[0];
    // The delete action's tooltip states that the file itself stays unchanged.
    EXPECT_EQ(
        FNavigator->actDelete->toolTip(),
        QStringLiteral("Entfernt den ausgewählten Eintrag aus der Liste; die Definitionsdatei bleibt unverändert"));
}

TEST_F(NavigatorTest, AddingAFolderAddsEveryDefinitionBelowItOnce)
{
    const fs::path LProject = FRoot / "Projekt";
    fs::create_directories(LProject / "Sub");
    fs::create_directories(FRoot / "Leer");
    fs::copy_file(DODFolder() / "Einfach.dod", LProject / "Anton.dod");
    // The upper-case extension still counts, a subfolder is searched, and Notiz.txt is ignored.
    fs::copy_file(DODFolder() / "Mehrfach.dod", LProject / "Sub" / "Berta.DOD");
    WriteFile(LProject / "Notiz.txt", "keine Definition");
    WriteListFile({{DOD("Einfach.dod"), "2024-03-06T08:00:00"}});
    Create();
    FWindow.Show();
    fs::path LChosen = LProject;
    // Checks that the folder dialog starts in the definition folder, and answers with LChosen,
    // which the test changes later.
    TfrmDTBDODNavgator::ChooseFolderProc = [&](QWidget*, const QString& AInitialDir, QString& AFolder) {
        EXPECT_EQ(AInitialDir.toStdString(), DODFolder().string());
        AFolder = QString::fromStdString(LChosen.string());
        return true;
    };
    FNavigator->FrmViewFields()->grdMain()->setFocus(Qt::OtherFocusReason); // the key works anywhere
    QApplication::processEvents();
    // Ctrl+Shift+O works while the field list has the focus.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    // The added files come first, before the older Einfach, and the first of them is shown.
    EXPECT_EQ(RootNames(), (std::vector<std::string>{"Anton", "Berta", "Einfach"}));
    EXPECT_EQ(ShownFileName(), "Anton.dod");
    WaitForIndex();
    EXPECT_NE(NodeOf("Berta", "Orte"), nullptr);

    // Files already listed are not added twice, so the count stays 3.
    ClickToolButton(FNavigator->actAddFolder); // a second time adds nothing
    EXPECT_EQ(FNavigator->DODList().Count(), 3);

    // A folder with no definition gives one information message and adds nothing.
    LChosen = FRoot / "Leer";
    ClickToolButton(FNavigator->actAddFolder);
    ASSERT_EQ(GShownInformations.size(), 1u);
    EXPECT_EQ(GShownInformations[0],
              "Im Ordner \"" + LChosen.string() + "\" und seinen Unterordnern gibt es keine Definitionsdatei (*.dod).");
    EXPECT_EQ(FNavigator->DODList().Count(), 3);
    EXPECT_TRUE(GShownErrors.empty());
}

TEST_F(NavigatorTest, FilesGivenAtTheStartAreAddedInTheirOrderAndMissingOnesReported)
{
    WriteListFile({{DOD("Einfach.dod"), "2024-03-06T08:00:00"}});
    Create();
    const fs::path LWorkingDir = fs::current_path();
    // Relative names are resolved against the current folder. It is put back right after the call,
    // so later tests see the old one.
    fs::current_path(DODFolder()); // relative names are the current folder's
    // The missing file is reported, the others are added in the given order, and Einfach, already
    // listed, is not doubled.
    FNavigator->OpenDODFiles({"Mehrfach.dod", "Fehlt.dod", DOD("Einfach.dod")});
    fs::current_path(LWorkingDir);
    EXPECT_EQ(RootNames(), (std::vector<std::string>{"Mehrfach", "Einfach"}));
    EXPECT_EQ(ShownFileName(), "Mehrfach.dod");
    // The relative name is stored as an absolute path.
    EXPECT_EQ(FNavigator->DODList().Items(0).FFileName, DOD("Mehrfach.dod"));
    ASSERT_EQ(GShownErrors.size(), 1u);
    EXPECT_NE(GShownErrors[0].find("Diese Dateien gibt es nicht; sie wurden nicht hinzugefügt:\n" + DOD("Fehlt.dod")),
              std::string::npos)
        << GShownErrors[0];
}

TEST_F(NavigatorTest, TheSQLPageShowsTheSelectTextOfTheShownView)
{
    WriteListFile({{DOD("Mehrfach.dod"), "2024-03-06T08:00:00"}});
    Create();
    FWindow.Show();
    // Builds the expected text from a definition loaded on its own with the same view. Windows
    // line ends are turned into '\n' to match the page, which holds no '\r'.
    const auto LSelectOf = [this](const std::string& AView) {
        TnuvDataObjectDefinition LDefinition;
        LDefinition.InitDefinition("Mehrfach", DOD("Mehrfach.dod"));
        LDefinition.SelectActiveView(AView);
        return QString::fromStdString(LDefinition.GetSQLSelect()).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    };
    EXPECT_EQ(FNavigator->txtSQL->toPlainText(), LSelectOf("Main"));
    EXPECT_FALSE(FNavigator->txtSQL->toPlainText().contains(QLatin1Char('\r')));
    ClickRow(Grid(), NodeOf("Mehrfach", "Orte"));
    EXPECT_EQ(FNavigator->txtSQL->toPlainText(), LSelectOf("Orte"));
    EXPECT_NE(LSelectOf("Orte"), LSelectOf("Main"));
    ClickToolButton(FNavigator->actDelete); // nothing shown: no text
    EXPECT_TRUE(FNavigator->txtSQL->toPlainText().isEmpty());
}

TEST_F(NavigatorTest, AfterAStartTheFilterFindsViewsFieldsAndTablesOfFilesNotShownYet)
{
    WriteEinfachFirstList(); // Mehrfach is listed but not shown: only the index has read it
    Create();
    FWindow.Show();
    WaitForIndex();
    const TDODMitDateiname* LMehrfach = FNavigator->DODList().FindByFileName(DOD("Mehrfach.dod"));
    // Mehrfach is not loaded, yet the index gives its view nodes from the start.
    EXPECT_TRUE(LMehrfach->FSHA256Hash.empty());
    EXPECT_NE(NodeOf("Mehrfach", "Orte"), nullptr); // its views are there without a click
    EXPECT_NE(NodeOf("Mehrfach", "Liste"), nullptr);

    struct TCase
    {
        const char* Filter;
        std::vector<std::string> Roots;
        std::string DefinitionReason; // of the first root's node
        const char* View;             // a view node of the first root and its reason
        std::string ViewReason;
    };
    // Reason texts name what matched: a field, a table, the name or file of the definition, or
    // "View". A definition that matched only through a view has an empty reason of its own.
    const TCase Cases[] = {
        {"kd_ort", {"Mehrfach"}, "Feld KD_Ort", "Orte", "Feld KD_Ort"},
        {"auftrag", {"Mehrfach"}, "Tabelle Auftrag", "Liste", ""},
        {"liste", {"Mehrfach"}, "", "Liste", "View"},
        {"kunde", {"Einfach", "Mehrfach"}, "Tabelle Kunde", nullptr, ""},
        {"einfach", {"Einfach"}, "Name, Datei", nullptr, ""},
    };
    QLineEdit* LFilter = FNavigator->txtFilter;
    for (const TCase& LCase : Cases)
    {
        SCOPED_TRACE(LCase.Filter);
        LFilter->clear();
        QTest::keyClicks(LFilter, LCase.Filter);
        EXPECT_EQ(RootNames(), LCase.Roots);
        EXPECT_EQ(ReasonOf(NodeOf(LCase.Roots.front())), LCase.DefinitionReason);
        if (LCase.View)
        {
            EXPECT_EQ(ReasonOf(NodeOf(LCase.Roots.front(), LCase.View)), LCase.ViewReason);
        }
    }
    // Enter takes the first node that matched itself: here a view, whose definition only holds it.
    LFilter->clear();
    QTest::keyClicks(LFilter, "liste");
    // Return takes the first node that matched by itself, here the Liste view rather than its
    // definition.
    QTest::keyClick(LFilter, Qt::Key_Return);
    EXPECT_EQ(ShownFileName(), "Mehrfach.dod");
    EXPECT_EQ(FNavigator->SelectedNode(), NodeOf("Mehrfach", "Liste"));
    EXPECT_TRUE(GShownErrors.empty());
}

TEST_F(NavigatorTest, TheIndexFollowsAFileReplacedOnDisk)
{
    WriteEinfachFirstList();
    Create();
    FWindow.Show();
    WaitForIndex();
    ASSERT_EQ(NodeOf("Mehrfach", "Neu"), nullptr);
    // Saved the way editors save: a new file renamed over the old one.
    std::string LText = ReadFile(DODFolder() / "Mehrfach.dod");
    // 17 is the length of the view's opening text up to the name's closing quote. The view is
    // renamed to "Neu".
    LText.replace(LText.find("<View Name=\"Orte\""), 17, "<View Name=\"Neu\"");
    WriteFile(DODFolder() / "Mehrfach.neu", LText);
    // The file is replaced by a rename, the way editors save, so the index must follow the name
    // and not the old file.
    fs::rename(DODFolder() / "Mehrfach.neu", DODFolder() / "Mehrfach.dod");
    QTRY_VERIFY_WITH_TIMEOUT(NodeOf("Mehrfach", "Neu") != nullptr, 10000);
    EXPECT_EQ(NodeOf("Mehrfach", "Orte"), nullptr);
    EXPECT_EQ(ShownFileName(), "Einfach.dod"); // the shown definition and the focus stay
    // The index reads the file on its own; the entry is still not loaded.
    EXPECT_TRUE(FNavigator->DODList().FindByFileName(DOD("Mehrfach.dod"))->FSHA256Hash.empty());
}

TEST_F(NavigatorTest, EnterInTheFilterShowsTheFirstMatchAndMarksOnlyIt)
{
    WriteListFile({{DOD("Mehrfach.dod"), "2024-03-07T08:00:00"}, {DOD("Einfach.dod"), "2024-03-06T08:00:00"}});
    Create();
    FWindow.Show();
    Grid()->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    QTest::keyClick(Grid(), Qt::Key_End);
    ASSERT_EQ(Data(Grid()->FocusedNode())->Name, "Einfach");
    ASSERT_EQ(ShownFileName(), "Mehrfach.dod");

    QLineEdit* LFilter = FNavigator->txtFilter;
    LFilter->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    QTest::keyClicks(LFilter, "fach");
    ASSERT_EQ(RootNames(), (std::vector<std::string>{"Mehrfach", "Einfach"}));
    ASSERT_EQ(Data(Grid()->FocusedNode())->Name, "Einfach"); // narrowing kept the focus where it was
    // Return shows and focuses the first match even though the focus was on another node.
    QTest::keyClick(LFilter, Qt::Key_Return);
    EXPECT_EQ(ShownFileName(), "Mehrfach.dod");
    EXPECT_EQ(Grid()->FocusedNode(), Grid()->GetFirst());
    EXPECT_EQ(FNavigator->SelectedNode(), Grid()->GetFirst());
    std::vector<TnuvVirtualNode*> LMarked;
    for (TnuvVirtualNode* N = Grid()->GetFirst(); N; N = Grid()->GetNext(N))
        if (Grid()->Selected(N))
            LMarked.push_back(N);
    EXPECT_EQ(LMarked, std::vector<TnuvVirtualNode*>{Grid()->GetFirst()});
    // Only the first node is marked, and the keyboard focus stays in the filter box.
    EXPECT_EQ(QApplication::focusWidget(), LFilter);
}

TEST_F(NavigatorTest, TheFullPathIsTheTooltipOfADefinitionAndOfItsViews)
{
    fs::create_directories(DODFolder() / "Andere");
    fs::copy_file(DODFolder() / "Einfach.dod", DODFolder() / "Andere" / "Einfach.dod");
    WriteListFile({{DOD("Mehrfach.dod"), "2024-03-07T08:00:00"},
                   {DOD("Einfach.dod"), "2024-03-06T08:00:00"},
                   {DOD("Andere/Einfach.dod"), "2024-03-05T08:00:00"}});
    Create();
    FWindow.Show();
    // The nodes right after Orte are the two Einfach definitions, in date order. Only their
    // tooltips tell them apart.
    const std::pair<TnuvVirtualNode*, std::string> Cases[] = {
        {NodeOf("Mehrfach"), DOD("Mehrfach.dod")},
        {NodeOf("Mehrfach", "Orte"), DOD("Mehrfach.dod")},
        {Grid()->GetNext(NodeOf("Mehrfach", "Orte")), DOD("Einfach.dod")},
        {Grid()->GetNext(Grid()->GetNext(NodeOf("Mehrfach", "Orte"))), DOD("Andere/Einfach.dod")},
    };
    for (const auto& [LNode, LPath] : Cases)
    {
        SCOPED_TRACE(LPath);
        ASSERT_NE(LNode, nullptr);
        const QPoint LAt = Grid()->visualRect(Grid()->IndexOf(LNode)).center();
        // Sends a tooltip event at the row's centre, as the mouse would.
        QHelpEvent LEvent(QEvent::ToolTip, LAt, Grid()->viewport()->mapToGlobal(LAt));
        QApplication::sendEvent(Grid()->viewport(), &LEvent);
        EXPECT_EQ(QToolTip::text(), QString::fromStdString(LPath));
    }
    // Hides the tooltip so that it does not show up in later tests.
    QToolTip::hideText();
}

TEST_F(NavigatorTest, CtrlOAndF5WorkWhileTheFieldListOrTheFilterHasTheFocus)
{
    WriteStandardList();
    Create();
    FWindow.Show();
    int LOpened = 0;
    // Counts the dialogs and cancels each one, so that nothing is added.
    TfrmDTBDODNavgator::OpenFilesProc = [&](const TnuvOpenFileRequest&, QStringList&) {
        ++LOpened;
        return false;
    };
    int LDaysAhead = 0;
    for (QWidget* LFocus :
         std::initializer_list<QWidget*>{FNavigator->FrmViewFields()->grdMain(), FNavigator->txtFilter, Grid()})
    {
        SCOPED_TRACE(LFocus->metaObject()->className());
        LFocus->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), LFocus);
        const int LBefore = LOpened;
        QTest::keyClick(LFocus, Qt::Key_O, Qt::ControlModifier);
        EXPECT_EQ(LOpened, LBefore + 1);

        // F5 builds the tree again, in the order of the access times as they are now.
        const std::string LLast = RootNames().back();
        // Each round moves the last entry some whole days ahead of now, and more days each round.
        // The entry just moved is then newest, ahead of the one moved before.
        FNavigator->DODList().FindByFileName(DOD(LLast + ".dod"))->FDateAccessed = DTBNow() + ++LDaysAhead;
        QTest::keyClick(LFocus, Qt::Key_F5);
        EXPECT_EQ(RootNames().front(), LLast);
    }
    // The Delete key stays the list's own: in the filter box it deletes text, not an entry.
    FNavigator->txtFilter->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    // In the filter box, Delete removes text, so both entries stay.
    QTest::keyClick(FNavigator->txtFilter, Qt::Key_Delete);
    EXPECT_EQ(FNavigator->DODList().Count(), 2);
}

TEST_F(NavigatorTest, TheDeleteKeyDeletesTheFocusedEntry)
{
    WriteEinfachFirstList();
    Create();
    FWindow.Show();
    Grid()->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    QTest::keyClick(Grid(), Qt::Key_Down);
    // Delete removes the focused Mehrfach, and the shown Einfach keeps its 2 fields.
    QTest::keyClick(Grid(), Qt::Key_Delete);
    EXPECT_EQ(RootNames(), std::vector<std::string>{"Einfach"});
    EXPECT_EQ(FieldRows(), 2);
    EXPECT_EQ(FNavigator->actDelete->text(), QStringLiteral("Löschen"));
}

// Two windows on one list: the one closed last keeps what the other added, drops what it removed itself,
// and the newer use of an entry wins.
TEST_F(NavigatorTest, TwoWindowsOnOneListKeepEachOthersEntries)
{
    WriteListFile({{DOD("Einfach.dod"), "2024-03-07T08:00:00"}, {DOD("Mehrfach.dod"), "2024-03-06T08:00:00"}});
    Create(); // window A shows Einfach
    // Window B reads the same list file as window A.
    TTestWindow LWindowB{900, 500};
    auto* LNavigatorB = nuvCreateForm<TfrmDTBDODNavgator>(LWindowB.Widget());
    LNavigatorB->DisplayInContainer(LWindowB.Widget());
    LWindowB.Show();

    // This use of Mehrfach is newer than the one B read at its start.
    FNavigator->OpenDOD(DOD("Mehrfach.dod")); // A: Mehrfach used after B started
    WriteFile(DODFolder() / "Notiz.dod", ReadFile(DODFolder() / "Einfach.dod"));
    QTest::qWait(20); // later by the clock's milliseconds
    FNavigator->OpenDOD(DOD("Notiz.dod")); // A: a new entry
    FWindow.Close();
    // The time A saved for Mehrfach, which must survive B's save.
    const TDateTime LMehrfachInA = nStrToDateTime(DateAccessedIn(ReadFile(ListFile()), "Mehrfach.dod"));

    // B removes Einfach with the Delete key (as a user does) and closes last.
    LNavigatorB->grdMain()->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    // Home focuses Einfach, the newest entry in B's list.
    QTest::keyClick(LNavigatorB->grdMain(), Qt::Key_Home);
    QTest::keyClick(LNavigatorB->grdMain(), Qt::Key_Delete);
    LWindowB.Close();

    const std::string LText = ReadFile(ListFile());
    EXPECT_NE(LText.find("Notiz.dod"), std::string::npos) << LText;
    EXPECT_EQ(LText.find("Einfach.dod"), std::string::npos) << LText;
    // B keeps A's newer time for Mehrfach, A's new Notiz entry, and its own removal of Einfach.
    EXPECT_EQ(nStrToDateTime(DateAccessedIn(LText, "Mehrfach.dod")), LMehrfachInA);
    EXPECT_LT(LText.find("Notiz.dod"), LText.find("Mehrfach.dod")) << LText; // newest first

    // A third window reads the merged list.
    TTestWindow LWindowC{900, 500};
    // A third navigator reads the merged file; FNavigator is pointed at it so RootNames can see
    // its tree.
    FNavigator = nuvCreateForm<TfrmDTBDODNavgator>(LWindowC.Widget());
    EXPECT_EQ(RootNames(), (std::vector<std::string>{"Notiz", "Mehrfach"}));
    EXPECT_TRUE(GShownErrors.empty()) << GShownErrors[0];
}

TEST(ShortFolder, RelativeToTheDefinitionFolderElseTheHomeFolder)
{
    struct TCase
    {
        const char* File;
        const char* Expected;
    };
    // The folder is given relative to the definition folder, with "." for the folder itself and
    // the path normalised. Under the home folder it starts with "~". Elsewhere it stays absolute.
    // A folder whose name only begins like the definition folder does not count as inside it.
    const TCase Cases[] = {
        {"/home/anna/prog/Config/DOD/Kunde.dod", "."},
        {"/home/anna/prog/Config/DOD/Alt/2024/Kunde.dod", "Alt/2024"},
        {"/home/anna/prog/Config/DOD/./Alt/../Neu/Kunde.dod", "Neu"},
        {"/home/anna/prog/Config/DODAlt/Kunde.dod", "~/prog/Config/DODAlt"}, // a name that only begins alike
        {"/home/anna/Kunde.dod", "~"},
        {"/srv/projekte/Kunde.dod", "/srv/projekte"},
    };
    for (const TCase& C : Cases)
    {
        SCOPED_TRACE(C.File);
        EXPECT_EQ(DTBShortFolder(C.File, "/home/anna/prog/Config/DOD", "/home/anna"), C.Expected);
    }
    EXPECT_EQ(DTBShortFolder("/srv/Kunde.dod", "", ""), "/srv"); // no definition folder, no home
}

TEST_F(NavigatorTest, SeveralFilesAtOnceFromTheOpenDialogInTheirFoldersColumn)
{
    fs::create_directories(DODFolder() / "Alt");
    fs::copy_file(DODFolder() / "Einfach.dod", DODFolder() / "Alt" / "Neu.dod");
    fs::copy_file(DODFolder() / "Mehrfach.dod", DODFolder() / "Zweit.dod");
    Create();
    FWindow.Show();
    // Three files at once; they are added in the dialog's order, and the first one is shown.
    TfrmDTBDODNavgator::OpenFilesProc = [&](const TnuvOpenFileRequest&, QStringList& AFileNames) {
        AFileNames = {QString::fromStdString(DOD("Alt/Neu.dod")), QString::fromStdString(DOD("Zweit.dod")),
                      QString::fromStdString(DOD("Einfach.dod"))};
        return true;
    };
    Grid()->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(Grid(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(RootNames(), (std::vector<std::string>{"Neu", "Zweit", "Einfach"}));
    EXPECT_EQ(ShownFileName(), "Neu.dod");
    WaitForIndex();
    // The column "Ordner": below the definition folder by its relative path; view nodes leave it empty.
    EXPECT_EQ(Grid()->Column(2).Text, QStringLiteral("Ordner"));
    // "Alt" is the path below the definition folder, and "." means the folder itself.
    EXPECT_EQ(Grid()->IndexOf(NodeOf("Neu"), 2).data().toString(), QStringLiteral("Alt"));
    EXPECT_EQ(Grid()->IndexOf(NodeOf("Zweit"), 2).data().toString(), QStringLiteral("."));
    ASSERT_NE(NodeOf("Zweit", "Orte"), nullptr);
    EXPECT_EQ(Grid()->IndexOf(NodeOf("Zweit", "Orte"), 2).data().toString(), QString());
}

// Removing missing files asks first, naming the count and the files. A refusal keeps everything; a
// yes removes them and saves the list at once.
TEST_F(NavigatorTest, RemoveMissingAsksNamingHowManyAndSavesTheListAtOnce)
{
    for (const char* LName : {"Weg1.dod", "Weg2.dod"})
        fs::copy_file(DODFolder() / "Einfach.dod", DODFolder() / LName);
    WriteListFile({{DOD("Weg1.dod"), "2024-03-08T08:00:00"},
                   {DOD("Einfach.dod"), "2024-03-07T08:00:00"},
                   {DOD("Weg2.dod"), "2024-03-06T08:00:00"}});
    Create();
    FWindow.Show();
    for (const char* LName : {"Weg1.dod", "Weg2.dod"})
        fs::remove(DODFolder() / LName);
    struct TAnswer
    {
        int Key;
        std::size_t EntriesAfter;
    };
    // Escape answers no and leaves all 3 entries; Return answers yes and leaves 1.
    for (const TAnswer& LAnswer : {TAnswer{Qt::Key_Escape, 3}, TAnswer{Qt::Key_Return, 1}})
    {
        SCOPED_TRACE(LAnswer.Key);
        QString LQuestion;
        // Records the question, and answers yes only for the Return round.
        TfrmDTBDODNavgator::ConfirmProc = [&](const QString& AQuestion) {
            LQuestion = AQuestion;
            return LAnswer.Key == Qt::Key_Return;
        };
        ASSERT_TRUE(FNavigator->actRemoveMissing->Execute());
        EXPECT_TRUE(
            LQuestion.startsWith(QStringLiteral("Die Definitionsdateien von 2 Einträgen gibt es nicht mehr:\n") +
                                 QString::fromStdString(DOD("Weg1.dod") + "\n" + DOD("Weg2.dod"))))
            << LQuestion.toStdString();
        EXPECT_EQ(static_cast<std::size_t>(FNavigator->DODList().Count()), LAnswer.EntriesAfter);
    }
    EXPECT_EQ(RootNames(), (std::vector<std::string>{"Einfach"}));
    // Written at once, by the list's own writer: the gone files are not in it, the others are.
    const std::string LList = ReadFile(ListFile());
    EXPECT_EQ(LList.find("Weg1.dod"), std::string::npos);
    EXPECT_EQ(LList.find("Weg2.dod"), std::string::npos);
    EXPECT_NE(LList.find("FileName=\"" + DOD("Einfach.dod") + "\""), std::string::npos);
    // Nothing left to remove: said so, no question.
    FNavigator->actRemoveMissing->Execute();
    // With no missing file left, only an information message is given, and no question is asked.
    EXPECT_EQ(GShownInformations, std::vector<std::string>{"Alle Definitionsdateien der Liste sind vorhanden."});
}

// The program is looked for first in the given folder, and used there only if it may be executed;
// otherwise it is looked for on PATH.
TEST(FindObjwright, BesideTheProgramElseOnTheSearchPath)
{
    QTemporaryDir LFolder;
    const QString LBin = LFolder.filePath(QStringLiteral("bin"));
    const QString LPath = LFolder.filePath(QStringLiteral("path"));
    QDir().mkpath(LBin);
    QDir().mkpath(LPath);
    auto Executable = [](const QString& AFile) {
        WriteFile(AFile.toStdString(), "#!/bin/sh\n");
        QFile::setPermissions(AFile, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    };
    const QByteArray LOldPath = qgetenv("PATH");
    qputenv("PATH", LPath.toUtf8());
    // Neither place has it, so the result is empty.
    EXPECT_EQ(DTBFindObjwright(LBin), QString());
    Executable(LPath + QStringLiteral("/Objwright"));
    EXPECT_EQ(DTBFindObjwright(LBin), LPath + QStringLiteral("/Objwright"));
    // Not executable, so the copy on PATH is still found.
    WriteFile((LBin + QStringLiteral("/Objwright")).toStdString(), "kein Programm"); // not executable
    EXPECT_EQ(DTBFindObjwright(LBin), LPath + QStringLiteral("/Objwright"));
    Executable(LBin + QStringLiteral("/Objwright"));
    EXPECT_EQ(DTBFindObjwright(LBin), LBin + QStringLiteral("/Objwright"));
    // PATH is put back; EXPECT failures do not return early, so this line is always reached.
    qputenv("PATH", LOldPath);
}

TEST_F(NavigatorTest, OpenInObjwrightStartsItWithTheFileAsOneArgumentOrSaysWhyNot)
{
    // A stand-in for Objwright on the search path writes down the arguments it was given.
    const fs::path LPath = FRoot / "path";
    fs::create_directories(LPath);
    const fs::path LArguments = FRoot / "arguments.txt";
    // A script writes each argument followed by '|' to a temporary file, then moves it into place,
    // so that the test only ever sees the whole file.
    WriteFile(LPath / "Objwright", "#!/bin/sh\nfor A in \"$@\"; do printf '%s|' \"$A\"; done > '" +
                                       LArguments.string() + ".tmp' && mv '" + LArguments.string() + ".tmp' '" +
                                       LArguments.string() + "'\n");
    fs::permissions(LPath / "Objwright", fs::perms::owner_all);
    // Quotes, $( ), ';' and spaces in the name must arrive as one unchanged argument, with no
    // shell reading them.
    const std::string LOdd = DOD("Auftrag 'alt' $(echo x); ls.dod");
    fs::copy_file(DODFolder() / "Mehrfach.dod", LOdd);
    WriteListFile({{LOdd, "2024-03-08T08:00:00"}});
    const QByteArray LOldPath = qgetenv("PATH");
    // Only the script's folder is on PATH, so the script is what gets started.
    qputenv("PATH", QByteArray::fromStdString(LPath.string()));
    Create();
    FWindow.Show();
    // From the grid's context menu, on the focused definition.
    EXPECT_TRUE(FNavigator->mnuPopGridMain->actions().contains(FNavigator->actOpenInObjwright));
    FNavigator->actOpenInObjwright->Execute();
    // The program runs on its own; polling waits up to 10 seconds for its file.
    QTRY_VERIFY_WITH_TIMEOUT(fs::exists(LArguments), 10000);
    EXPECT_EQ(ReadFile(LArguments), LOdd + "|");
    EXPECT_TRUE(GShownErrors.empty());

    // Neither beside the program nor on the search path.
    qputenv("PATH", QByteArray::fromStdString((FRoot / "leer").string()));
    // PATH now names a folder that does not exist, so the program cannot be found.
    FNavigator->actOpenInObjwright->Execute();
    qputenv("PATH", LOldPath);
    ASSERT_EQ(GShownErrors.size(), 1u);
    // The error names the program's own folder and PATH.
    EXPECT_EQ(GShownErrors[0], "Objwright kann nicht gestartet werden: das Programm gibt es weder im Ordner \"" +
                                   QCoreApplication::applicationDirPath().toStdString() +
                                   "\" noch im Suchpfad (PATH).");
}
