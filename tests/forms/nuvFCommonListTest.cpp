/*
 * Tests the list form and the virtual treeview it is built on. The fixture embeds a test list with
 * three records and the test edit class in a shown test window. Its TearDown fails any test that
 * showed an error. The list tests cover grid defaults, actions and popup menu, the record count
 * label, how refresh keeps or moves the focus, texts read at paint time, and the keyboard and
 * mouse paths to the edit dialog. They also cover a veto on focus changes. The treeview tests use
 * a bare grid to check tree display, node data, check boxes, freeing order, German sorting,
 * copying of scattered cells and the selection summary.
 */
#include "FormsTestSupport.h"

#include <QClipboard>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QMenu>

#include <gtest/gtest.h>

using namespace nuv;

class ListTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        GShownErrors.clear();
        FList = FWindow.Embed<TTestList>();
        FList->FRecords = &FRecords;
        FList->FEditClass = &nuvFormClass<TTestEdit>();
        FWindow.Show();
    }
    // GoogleTest evaluates the streamed message only when the expectation fails, so front() is
    // reached only on a non-empty vector.
    void TearDown() override { EXPECT_TRUE(GShownErrors.empty()) << GShownErrors.front(); }
    // Walks the nodes in GetNext order and returns the first whose int data equals AKey. It
    // returns nullptr when no node matches, and also skips nodes whose data is of another type.
    TnuvVirtualNode* NodeOfKey(int AKey)
    {
        for (TnuvVirtualNode* N = FList->grdMain()->GetFirst(); N; N = FList->grdMain()->GetNext(N))
            if (const int* K = FList->grdMain()->GetNodeData<int>(N); K && *K == AKey)
                return N;
        return nullptr;
    }
    // The centre of the key's cell in viewport coordinates, used as the target of simulated mouse
    // clicks; the key must have a node.
    QPoint CellCenter(int AKey)
    {
        return FList->grdMain()->visualRect(FList->grdMain()->IndexOf(NodeOfKey(AKey))).center();
    }

    // Children is filled only in the tree-mode mask case.
    std::vector<TTestRecord> FRecords{{1, "Eins", {}}, {2, "Zwei", {}}, {3, "Drei", {}}};
    TTestWindow FWindow;
    TTestList* FList = nullptr;
};

TEST_F(ListTest, FrameworkDefaultsActionsAndMenu)
{
    TnuvVirtualTreeview* G = FList->grdMain();
    EXPECT_EQ(G->EmptyListMessage, QStringLiteral("Keine Daten geladen"));
    EXPECT_EQ(G->HintMode, TnuvVirtualTreeview::hmTooltip);
    EXPECT_TRUE(G->ShowHint);
    EXPECT_EQ(G->LineStyle, TnuvVirtualTreeview::lsSolid);
    EXPECT_EQ(G->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_TRUE(G->PaintOptions() & TnuvVirtualTreeview::toShowHorzGridLines);
    EXPECT_TRUE(G->PaintOptions() & TnuvVirtualTreeview::toShowVertGridLines);
    EXPECT_FALSE(G->DisplayAsTree());
    EXPECT_TRUE(G->header()->isVisible());
    EXPECT_EQ(G->parentWidget(), FList->pnlMain);

    struct TActionCase
    {
        TnuvAction* Action;
        const char* Caption;
        const char* Hint;
        QKeySequence Shortcut;
    };
    const TActionCase Cases[] = {
        {FList->actRefresh, "&Aktualisieren", "Anzeige aktualisieren", QKeySequence(Qt::Key_F5)},
        {FList->actEdit, "Bearbeiten", "Öffnet den ausgewählten Datensatz in einem Bearbeitungsfenster",
         QKeySequence(Qt::CTRL | Qt::Key_E)},
        {FList->actNew, "Neu anlegen", "Öffnet das Bearbeitungsfenster um einen neuen Datensatz anzulegen",
         QKeySequence(Qt::CTRL | Qt::Key_N)},
        {FList->actDelete, "Löschen", "Den ausgewählten Datensatz löschen", QKeySequence()},
    };
    for (const auto& C : Cases)
    {
        SCOPED_TRACE(C.Caption);
        EXPECT_EQ(C.Action->text(), QString::fromUtf8(C.Caption));
        EXPECT_EQ(C.Action->toolTip(), QString::fromUtf8(C.Hint));
        EXPECT_EQ(C.Action->shortcut(), C.Shortcut);
    }
    const auto LItems = FList->mnuPopGridMain->actions();
    ASSERT_EQ(LItems.size(), 5);
    EXPECT_EQ(LItems[0], FList->actEdit);
    EXPECT_EQ(LItems[1], FList->actNew);
    EXPECT_EQ(LItems[2], FList->actDelete);
    EXPECT_TRUE(LItems[3]->isSeparator());
    EXPECT_EQ(LItems[4], FList->actRefresh);
    EXPECT_EQ(FList->lblRecordCountInfo->text(), QStringLiteral("Anzahl Datensätze: 0")) << "before any refresh";
    EXPECT_TRUE(FList->pnlFilter->isHidden());
    EXPECT_TRUE(FList->pnlTitle->isHidden());
}

TEST_F(ListTest, EmptyGridPaintsTheMessageAndCountsZero)
{
    FRecords.clear();
    FList->pnlTitle->show();
    FList->ActionRefresh();
    EXPECT_EQ(FList->lblRecordCountInfo->text(), QStringLiteral("Anzahl Datensätze: 0"));
    EXPECT_EQ(FList->grdMain()->FocusedNode(), nullptr);
    // Both columns stay, even when there is no data.
    EXPECT_EQ(FList->grdMain()->ColumnCount(), 2);

    // The grab with the message set must differ from the blank grab, which proves the empty-list
    // message is painted.
    const QImage LWithMessage = FList->grdMain()->viewport()->grab().toImage();
    FList->grdMain()->EmptyListMessage.clear();
    const QImage LWithout = FList->grdMain()->viewport()->grab().toImage();
    EXPECT_NE(LWithMessage, LWithout);
}

TEST_F(ListTest, RecordCountMask)
{
    struct TMaskCase
    {
        const char* Mask;
        bool AsTree;
        const char* Expected;
    };
    // Only the first exact, case-sensitive "$RecordCount" is replaced, and a mask without it is
    // shown as is. In tree mode each record has four children, so 15 nodes, yet the count is 3:
    // the records, not the nodes.
    const TMaskCase Cases[] = {
        {"Anzahl Datensätze: $RecordCount", false, "Anzahl Datensätze: 3"},
        {"Felder", false, "Felder"},
        {"$RecordCount / $RecordCount", false, "3 / $RecordCount"},
        {"Anz.: $recordcount", false, "Anz.: $recordcount"},
        {"Anz.: $RecordCount", true, "Anz.: 3"},
    };
    for (const auto& C : Cases)
    {
        SCOPED_TRACE(C.Mask);
        // The records are shared by all cases, so children are reset to match each case's display
        // mode.
        for (auto& R : FRecords)
            R.Children = C.AsTree ? std::vector<std::string>{"a", "b", "c", "d"} : std::vector<std::string>{};
        FList->grdMain()->SetDisplayAsTree(C.AsTree);
        FList->SetRecordCountMask(QString::fromUtf8(C.Mask));
        FList->ActionRefresh();
        EXPECT_EQ(FList->lblRecordCountInfo->text(), QString::fromUtf8(C.Expected));
    }
}

TEST_F(ListTest, RefreshKeepsOrMovesTheFocus)
{
    FList->ActionRefresh();
    EXPECT_EQ(FList->FocusedKey(), 1) << "first refresh focuses the first row";
    FList->SetPKValue(TVariant(3));
    EXPECT_EQ(FList->FocusedKey(), 3);
    EXPECT_TRUE(FList->grdMain()->Selected(NodeOfKey(3)));

    FList->ActionRefresh();
    EXPECT_EQ(FList->FocusedKey(), 3) << "the row still exists";

    // Removes key 3, the focused row, so the focus falls back to the first row.
    FRecords.erase(FRecords.begin() + 2);
    FList->ActionRefresh();
    EXPECT_EQ(FList->FocusedKey(), 1) << "the row is gone";

    FRecords.clear();
    FList->ActionRefresh();
    EXPECT_EQ(FList->grdMain()->FocusedNode(), nullptr);
}

TEST_F(ListTest, TextsAreAskedForAtPaintTime)
{
    FList->ActionRefresh();
    TnuvVirtualTreeview* G = FList->grdMain();
    const QModelIndex LIndex = G->IndexOf(NodeOfKey(2), 1);
    EXPECT_EQ(LIndex.data().toString(), QStringLiteral("Zwei"));
    // Changing the source after the refresh does not change the cell: it shows what the form
    // loaded, not FRecords itself.
    FRecords[1].Name = "nicht geladen";
    EXPECT_EQ(LIndex.data().toString(), QStringLiteral("Zwei")) << "the form's loaded data, read at the time";
    EXPECT_EQ(G->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Name"));

    // A 200-character name cannot fit in the cell, so CutOffCellText returns the full text; for a
    // name that fits it returns an empty string.
    FRecords[1].Name = std::string(200, 'x');
    FList->ActionRefresh();
    EXPECT_EQ(G->CutOffCellText(NodeOfKey(2), 1), QString(200, 'x'));
    EXPECT_EQ(G->CutOffCellText(NodeOfKey(1), 1), QString());
}

TEST_F(ListTest, EnterInTheFilterPanelRefreshes)
{
    // A filter editor is added at run time, which requires the filter panel to have a layout.
    auto* LFilter = new QLineEdit(FList->pnlFilter);
    FList->pnlFilter->layout()->addWidget(LFilter);
    FList->pnlFilter->show();
    FocusOn(LFilter);
    EXPECT_TRUE(FList->FilterPanelFocused());
    PressKey(Qt::Key_Return);
    EXPECT_EQ(FList->FRefreshCount, 1);

    FocusOn(FList->grdMain());
    EXPECT_FALSE(FList->FilterPanelFocused());
}

TEST_F(ListTest, EnterInTheGridOpensTheEditDialogEvenWithEditDisabled)
{
    FList->ActionRefresh();
    FList->SetPKValue(TVariant(2));
    // Disabling actEdit does not stop Return in the grid; only the double-click below goes through
    // the action.
    FList->actEdit->setEnabled(false);
    FocusOn(FList->grdMain());
    QString LTitle;
    WhenModal([&LTitle](QWidget* ADialog) {
        LTitle = ADialog->windowTitle();
        PressKey(Qt::Key_Escape);
    });
    PressKey(Qt::Key_Return);
    EXPECT_EQ(FList->FEditCount, 1);
    EXPECT_EQ(LTitle, QStringLiteral("Testsatz"));
    // Cancelling the dialog leaves the focus on key 2.
    EXPECT_EQ(FList->FocusedKey(), 2);

    // A double-click executes the action, which does nothing while it is disabled.
    QTest::mouseDClick(FList->grdMain()->viewport(), Qt::LeftButton, {}, CellCenter(3));
    EXPECT_EQ(FList->FEditCount, 1);
}

TEST_F(ListTest, DoubleClickAndCtrlNOpenTheDialog)
{
    FList->ActionRefresh();
    WhenModal([](QWidget*) { PressKey(Qt::Key_Escape); });
    QTest::mouseDClick(FList->grdMain()->viewport(), Qt::LeftButton, {}, CellCenter(3));
    EXPECT_EQ(FList->FEditCount, 1);

    FocusOn(FList->grdMain());
    WhenModal([](QWidget*) {
        auto* LEdit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(LEdit, nullptr);
        LEdit->setText(QStringLiteral("Vier"));
        PressKey(Qt::Key_Return);
    });
    // Ctrl+N opens a new record. The callback types "Vier" and saves, so the record is appended
    // with key 4.
    PressKey(Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(FList->FEditCount, 2);
    ASSERT_EQ(FRecords.size(), 4u);
    EXPECT_EQ(FRecords[3].Name, "Vier");
    EXPECT_EQ(FList->FocusedKey(), 4) << "the new record is focused";
}

TEST_F(ListTest, WithoutEditClassEditAndNewDoNothing)
{
    // Without an edit class, Ctrl+E, Ctrl+N, Return and a double-click all do nothing, and no
    // modal dialog appears.
    FList->FEditClass = nullptr;
    FList->ActionRefresh();
    FocusOn(FList->grdMain());
    PressKey(Qt::Key_E, Qt::ControlModifier);
    PressKey(Qt::Key_N, Qt::ControlModifier);
    PressKey(Qt::Key_Return);
    QTest::mouseDClick(FList->grdMain()->viewport(), Qt::LeftButton, {}, CellCenter(2));
    EXPECT_EQ(FList->FEditCount, 0);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(ListTest, LoadErrorLeavesActionEditBeforeTheRefresh)
{
    FList->ActionRefresh();
    QPointer<QWidget> LHost;
    // The hook gets the edit form before it loads. It forces the load to fail and keeps the host
    // window in a QPointer, which becomes null once the host is destroyed.
    FList->FPrepareEdit = [&LHost](TTestEdit& AEdit) {
        AEdit.FFailLoad = true;
        LHost = AEdit.window();
    };
    EXPECT_THROW(FList->ActionEdit(emEdit), EnuvException);
    // Still 1 from the setup refresh: the exception leaves ActionEdit before its own refresh.
    EXPECT_EQ(FList->FRefreshCount, 1);
    EXPECT_TRUE(LHost.isNull()) << "the host was destroyed";
    EXPECT_TRUE(FList->findChildren<TnuvFrmCommonEditHost*>().isEmpty());
}

TEST_F(ListTest, VetoKeepsTheFocusOnTheCurrentRow)
{
    FList->ActionRefresh();
    FocusOn(FList->grdMain());
    // While the veto is set, both the Down key and SetPKValue leave the focus and selection on key
    // 1.
    FList->FVeto = true;
    PressKey(Qt::Key_Down);
    EXPECT_EQ(FList->FocusedKey(), 1);
    FList->SetPKValue(TVariant(3));
    EXPECT_EQ(FList->FocusedKey(), 1);
    EXPECT_FALSE(FList->grdMain()->Selected(NodeOfKey(3)));
    FList->FVeto = false;
    PressKey(Qt::Key_Down);
    EXPECT_EQ(FList->FocusedKey(), 2);
}

TEST(VirtualTreeview, TreeDisplayNodesAndCheckBoxes)
{
    TnuvVirtualTreeview G;
    EXPECT_FALSE(G.DisplayAsTree());
    EXPECT_EQ(G.Indent(), 0);
    G.SetDisplayAsTree(true);
    EXPECT_TRUE(G.DisplayAsTree());
    // Indent is 0 in flat display and the default tree indent in tree display.
    EXPECT_EQ(G.Indent(), static_cast<int>(G.FDefaultTreeIndent));

    std::vector<std::string> LFreed;
    // Collects node data in the order the nodes are freed. The expected a1, a, b shows children
    // are freed before their parent.
    G.OnFreeNode = [&](TnuvVirtualNode* N) { LFreed.push_back(*G.GetNodeData<std::string>(N)); };
    TnuvVirtualNode* A = G.AddChild(nullptr);
    G.SetNodeData<std::string>(A, "a");
    G.SetNodeData<std::string>(G.AddChild(A), "a1");
    TnuvVirtualNode* B = G.AddChild(nullptr);
    G.SetNodeData<std::string>(B, "b");
    B->CheckType = TnuvCheckType::ctCheckBox;
    EXPECT_EQ(G.RootNodeCount(), 2);
    // GetNext walks depth first: A, then its child, then B.
    EXPECT_EQ(G.GetNext(G.GetFirst()), A->Child(0));
    EXPECT_EQ(G.GetNext(A->Child(0)), B);
    EXPECT_EQ(G.GetNext(B), nullptr);
    EXPECT_EQ(G.GetNodeData<int>(A), nullptr) << "node data of another type";

    bool LChecked = false;
    G.OnChecked = [&](TnuvVirtualNode* N) { LChecked = N == B; };
    // Only B has a check box, so setting the check state on B succeeds and fires OnChecked, while
    // the same call on A returns false.
    EXPECT_TRUE(G.model()->setData(G.IndexOf(B), Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(LChecked);
    EXPECT_EQ(B->CheckState, TnuvCheckState::csCheckedNormal);
    EXPECT_FALSE(G.model()->setData(G.IndexOf(A), Qt::Checked, Qt::CheckStateRole));

    G.Clear();
    EXPECT_EQ(LFreed, (std::vector<std::string>{"a1", "a", "b"}));
    EXPECT_EQ(G.GetFirst(), nullptr);
}

TEST(VirtualTreeview, SortsTextsInGermanOrder)
{
    TnuvVirtualTreeview G;
    G.AddColumn("Name", 100);
    G.OnGetText = [&](TnuvVirtualNode* N, int, std::string& AText) { AText = *G.GetNodeData<std::string>(N); };
    // The expected order compares umlauts with their base letter (Apfel before Äpfel) and ignores
    // case (ober before Österreicher). It compares digit runs as numbers (Ast9 before Ast10) and
    // puts ss before ß.
    for (const char* LWord : {"Zürcher", "Brückner", "Österreicher", "Bäcker", "ober", "Apfel", "Äpfel", "Strasse",
                              "Straße", "Ast10", "Ast9"})
        G.SetNodeData<std::string>(G.AddChild(nullptr), LWord);
    G.SortTree(0, Qt::AscendingOrder);
    std::vector<std::string> LSorted;
    for (TnuvVirtualNode* N = G.GetFirst(); N; N = G.GetNext(N))
        LSorted.push_back(*G.GetNodeData<std::string>(N));
    EXPECT_EQ(LSorted, (std::vector<std::string>{"Apfel", "Äpfel", "Ast9", "Ast10", "Bäcker", "Brückner", "ober",
                                                 "Österreicher", "Strasse", "Straße", "Zürcher"}));
}

TEST(VirtualTreeview, ScatteredCellsCopyAsTheirRectangleWithTheGapsEmpty)
{
    TnuvVirtualTreeview G;
    G.SetSelectionOptions(TnuvVirtualTreeview::toMultiSelect); // cells one by one
    for (const char* LCaption : {"A", "B", "C"})
        G.AddColumn(LCaption, 60);
    using TRow = std::vector<std::string>;
    // Each node holds a whole row, and the column picks its cell.
    G.OnGetText = [&](TnuvVirtualNode* N, int AColumn, std::string& AText) {
        AText = G.GetNodeData<TRow>(N)->at(static_cast<std::size_t>(AColumn));
    };
    for (const TRow& LRow : {TRow{"x", "1,5", "y"}, TRow{"z", "", "2"}, TRow{"w", "-3", "v"}})
        G.SetNodeData<TRow>(G.AddChild(nullptr), LRow);
    G.resize(300, 200);
    G.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&G));
    // Walks to the row by GetNext and clicks the centre of its cell with the given modifiers.
    const auto Click = [&G](int ARow, int AColumn, Qt::KeyboardModifiers AModifiers) {
        TnuvVirtualNode* N = G.GetFirst();
        for (int I = 0; I < ARow; ++I)
            N = G.GetNext(N);
        QTest::mouseClick(G.viewport(), Qt::LeftButton, AModifiers, G.visualRect(G.IndexOf(N, AColumn)).center());
    };
    Click(0, 0, {});
    Click(2, 2, Qt::ControlModifier);
    QTest::keyClick(&G, Qt::Key_C, Qt::ControlModifier);
    // Cells (0,0) and (2,2) copy as columns A and C and rows 0 and 2 only. The cells not selected
    // come out empty: "x" then empty, and empty then "v".
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "A\tC\nx\t\n\tv\n");
    // "x" and "v" are not numbers, so the count is 0.
    EXPECT_EQ(G.SelectionSummary().NumberCount, 0);

    Click(1, 1, Qt::ControlModifier); // empty: no number
    Click(2, 1, Qt::ControlModifier);
    Click(0, 1, Qt::ControlModifier);
    // Column B now adds "1,5", "" and "-3". With the comma decimal, 1,5 counts as 1.5, so two
    // numbers: sum 1.5 + -3 = -1.5, minimum -3, maximum 1.5. The empty cell adds no number but
    // still a selected row, so 3 rows.
    const TnuvSelectionSummary LSummary = G.SelectionSummary();
    EXPECT_EQ(LSummary.SelectedRowCount, 3);
    EXPECT_EQ(LSummary.NumberCount, 2);
    EXPECT_DOUBLE_EQ(LSummary.Sum, -1.5);
    EXPECT_DOUBLE_EQ(LSummary.Minimum, -3);
    EXPECT_DOUBLE_EQ(LSummary.Maximum, 1.5);
    QTest::keyClick(&G, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    // With column B selected in every row, all three columns and all three rows are copied; row 1
    // has only empty cells.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "A\tB\tC\nx\t1,5\t\n\t\t\n\t-3\tv\n");
}
