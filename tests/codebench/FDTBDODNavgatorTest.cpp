#include "codebench/FDTBDODNavgator.h"
#include "codebench/FDTBDODViewFieldList.h"

#include "CodebenchTestSupport.h"

#include "foundation/nuvString.h"

#include <cmath>

namespace
{
class NavigatorTest : public TCodebenchTest
{
  protected:
    void TearDown() override
    {
        FWindow.Close();
        nuvSetOpenFileProc([](const TnuvOpenFileRequest&, QString&) { return false; });
        TCodebenchTest::TearDown();
    }

    TfrmDTBDODNavgator* Create()
    {
        FNavigator = nuvCreateForm<TfrmDTBDODNavgator>(FWindow.Widget());
        FNavigator->DisplayInContainer(FWindow.Widget());
        return FNavigator;
    }
    /// The standard list: Einfach (older), a file that has gone (newest), Mehrfach (newer).
    void WriteStandardList() const
    {
        WriteListFile({{DOD("Einfach.dod"), "2024-03-05T14:07:09.123"},
                       {DOD("Weg.dod"), "2024-03-07T08:00:00"},
                       {DOD("Mehrfach.dod"), "2024-03-06T08:00:00"}});
    }
    TnuvVirtualTreeview* Grid() const
    {
        return FNavigator->grdMain();
    }
    TDODNodeData* Data(TnuvVirtualNode* ANode) const
    {
        return FNavigator->RetieveNodeData(ANode);
    }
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
        const TDODNodeData* LData = Data(FNavigator->SelectedNode());
        return LData ? fs::path(LData->DOD->FFileName).filename().string() : std::string();
    }
    int FieldRows() const
    {
        return FNavigator->FrmViewFields()->grdMain()->RootNodeCount();
    }

    TTestWindow FWindow;
    TfrmDTBDODNavgator* FNavigator = nullptr;
};
} // namespace

TEST_F(NavigatorTest, StartShowsTheListNewestFirstAndLoadsTheFirst)
{
    WriteStandardList();
    Create();
    EXPECT_EQ(FNavigator->txtDODPath->text(), QString::fromStdString(DODFolder().string()));
    EXPECT_EQ(RootNames(), (std::vector<std::string>{"Mehrfach", "Einfach"})); // the missing file is dropped
    EXPECT_TRUE(GShownInformations.empty());
    EXPECT_EQ(FNavigator->lblRecordCountInfo->text(), QStringLiteral("Anz.: 2"));
    EXPECT_EQ(ShownFileName(), "Mehrfach.dod");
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
    FNavigator->SetPKValue(TVariant("0|")); // Einfach: loaded now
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
    EXPECT_EQ(Data(LMehrfach->Child(1))->GetNodeID(), "1|Orte");

    // A view node's key is found without regard to case and shows that view's fields.
    FNavigator->SetPKValue(TVariant("1|orte"));
    EXPECT_EQ(FNavigator->FrmViewFields()->DODView()->GetName(), "Orte");
    EXPECT_EQ(FieldRows(), 2);
    EXPECT_EQ(FNavigator->GetPKValue().AsString(), "1|Orte");
}

TEST_F(NavigatorTest, OpeningAListedFileSelectsItsNodeIgnoringCase)
{
    WriteStandardList();
    Create();
    std::string LUpper = DOD("Einfach.dod");
    for (char& C : LUpper)
        C = static_cast<char>(std::toupper(static_cast<unsigned char>(C)));
    FNavigator->OpenDOD(LUpper);
    EXPECT_EQ(FNavigator->DODList().Count(), 2);
    EXPECT_EQ(ShownFileName(), "Einfach.dod");
    EXPECT_EQ(FNavigator->GetPKValue().AsString(), "0|");
    EXPECT_EQ(FieldRows(), 2);
}

TEST_F(NavigatorTest, OpenThroughTheDialogAddsShowsAndSortsFirst)
{
    fs::copy_file(DODFolder() / "Einfach.dod", DODFolder() / "Neu.dod");
    WriteStandardList();
    Create();
    TnuvOpenFileRequest LAsked;
    nuvSetOpenFileProc([&](const TnuvOpenFileRequest& ARequest, QString& AFileName) {
        LAsked = ARequest;
        AFileName = QString::fromStdString(DOD("Neu.dod"));
        return true;
    });
    ASSERT_TRUE(FNavigator->actNew->Execute());
    EXPECT_EQ(LAsked.InitialDir, QString::fromStdString(DODFolder().string()));
    EXPECT_EQ(LAsked.Title, QStringLiteral("Data Object Definition öffnen"));
    EXPECT_EQ(LAsked.DefaultExt, QStringLiteral("dod"));
    EXPECT_EQ(LAsked.Filter, QStringLiteral("Data Object Definition Datei (*.dod)|*.dod|Alle Dateien (*.*)|*.*"));
    EXPECT_EQ(FNavigator->DODList().Count(), 3);
    EXPECT_EQ(ShownFileName(), "Neu.dod");
    EXPECT_EQ(FNavigator->GetPKValue().AsString(), "2|");
    FNavigator->ActionRefresh();
    EXPECT_EQ(RootNames().front(), "Neu");
    EXPECT_EQ(FNavigator->actNew->text(), QStringLiteral("&Öffnen"));
    EXPECT_EQ(FNavigator->actNew->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
}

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
    LText.replace(LText.find("Kundenname"), 10, "Firmenname");
    WriteFile(DODFolder() / "Einfach.dod", LText);
    FNavigator->SetPKValue(TVariant("0|"));
    EXPECT_EQ(LEinfach->GetView(0).GetField(1).GetCaption(), "Firmenname");
    EXPECT_NE(LEinfach->FSHA256Hash, LFirstHash);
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
    FNavigator->SetPKValue(TVariant("0|"));
    ASSERT_EQ(ShownFileName(), "Einfach.dod");
    for (TnuvVirtualNode* N = Grid()->GetFirst(); N; N = Grid()->GetNext(N))
        if (Data(N)->Name == "Mehrfach")
            Grid()->SetFocusedNode(N);
    FNavigator->ActionDelete();
    EXPECT_EQ(FNavigator->DODList().Count(), 1);
    EXPECT_EQ(FieldRows(), 2);
}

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
    const TDateTime LShown = nStrToDateTime(LText.substr(LAt, LText.find('"', LAt) - LAt));
    EXPECT_LT(std::abs(LShown - LBefore), 1.0 / 24 / 60);
    // Replaced in one step: nothing else lies in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(ListFile().parent_path()), fs::directory_iterator()), 1);
}

TEST_F(NavigatorTest, AnEntryWithoutUsableDateGetsTheTimeOfLoadingAndTheRestIsKept)
{
    fs::copy_file(DODFolder() / "Einfach.dod", DODFolder() / "Dritte.dod");
    WriteListFile({{DOD("Einfach.dod"), "kein Datum"},
                   {DOD("Mehrfach.dod"), nullptr},
                   {DOD("Dritte.dod"), "2024-02-28T08:00:00"}});
    const TDateTime LBefore = DTBNow();
    Create();
    ASSERT_EQ(FNavigator->DODList().Count(), 3);
    for (const char* LName : {"Einfach.dod", "Mehrfach.dod"})
        EXPECT_LT(std::abs(FNavigator->DODList().FindByFileName(DOD(LName))->FDateAccessed - LBefore), 1.0 / 24 / 60);
    EXPECT_EQ(RootNames().back(), "Dritte");
    FWindow.Close();
    EXPECT_NE(ReadFile(ListFile()).find("DateAccessed=\"2024-02-28T08:00:00\""), std::string::npos);
}

TEST_F(NavigatorTest, AnUnreadableListFileIsReportedAndKept)
{
    fs::create_directories(ListFile().parent_path());
    WriteFile(ListFile(), "<DODFileList><DODFile");
    Create();
    ASSERT_EQ(GShownErrors.size(), 1u);
    EXPECT_EQ(FNavigator->DODList().Count(), 0);
    FWindow.Close();
    EXPECT_EQ(ReadFile(ListFile()), "<DODFileList><DODFile");
}

TEST_F(NavigatorTest, WithoutConnectionDescriptionThereIsNoListFile)
{
    StoreProvider("  ");
    EXPECT_EQ(Create()->RetrieveDODListFileName(), "");
    FNavigator->OpenDOD(DOD("Einfach.dod"));
    FWindow.Close();
    EXPECT_FALSE(fs::exists(FRoot / "xdg" / "TARN"));

    StoreProvider(" a/b:c ");
    const std::unique_ptr<TfrmDTBDODNavgator> LOther(nuvCreateForm<TfrmDTBDODNavgator>(nullptr));
    EXPECT_EQ(LOther->RetrieveDODListFileName(), (FRoot / "xdg" / "TARN" / "abc" / "DODRecentFileList.xml").string());
}

TEST_F(NavigatorTest, EnterLoadsTheFocusedNodeArrowsDoNot)
{
    WriteStandardList();
    Create();
    FWindow.Show();
    Grid()->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    QTest::keyClick(Grid(), Qt::Key_Down);
    EXPECT_EQ(Data(Grid()->FocusedNode())->Name, "Einfach");
    EXPECT_EQ(ShownFileName(), "Mehrfach.dod");
    QTest::keyClick(Grid(), Qt::Key_Return);
    EXPECT_EQ(ShownFileName(), "Einfach.dod");
    EXPECT_EQ(FieldRows(), 2);
}
