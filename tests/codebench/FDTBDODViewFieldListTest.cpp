/*
 * Tests the field list form for data object views against two definitions: the Mehrfach.dod test
 * file and a small Rabatte definition that the second fixture writes into the DOD folder. Each
 * fixture builds the form inside a test window, hands it the active view and refreshes it, so the
 * grid holds one row per view field in definition order. Helpers read and set row marks by display
 * index as strings of '0' and '1'. The tests then check columns, cell texts, selection actions,
 * clipboard output, the code generator dialog caught through WhenModal, sorting and the status
 * line.
 */
#include "codebench/FDTBDODViewFieldList.h"
#include "codebench/FDTBGenerateCodeAssignFieldsValues.h"

#include "CodebenchTestSupport.h"

#include "dod/nuvDataObjectDefinition.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QToolButton>

using namespace nuv;

namespace
{
/// The field list over the main view of Mehrfach.dod: AU_Nr (alias A), KD_Name (K), AU_Datum (A), KD_Ort (K).
class ViewFieldListTest : public TCodebenchTest
{
  protected:
    // Order matters here: the base SetUp runs first, the view is chosen before the form gets it,
    // and ActionRefresh comes after SetDODView because the grid is filled on refresh, as the tests
    // that set a null view and refresh show.
    void SetUp() override
    {
        TCodebenchTest::SetUp();
        FDefinition.InitDefinition("Mehrfach", std::string(NUV_TEST_DATA_DIR) + "/Mehrfach.dod");
        FDefinition.SelectActiveView("Main");
        FList = nuvCreateForm<TfrmDTBDODViewFieldList>(FWindow.Widget());
        FList->DisplayInContainer(FWindow.Widget());
        FList->SetDODView(FDefinition.GetActiveView());
        FList->ActionRefresh();
        FWindow.Show();
    }
    void TearDown() override
    {
        FWindow.Close();
        TCodebenchTest::TearDown();
    }

    // Walks from the first node with GetNext AIndex times and stops early on a null node, so an
    // index past the last row gives nullptr; in this fixture Row(1) is KD_Name.
    TnuvVirtualNode* Row(int AIndex) const
    {
        TnuvVirtualNode* LNode = FList->grdMain()->GetFirst();
        for (int I = 0; I < AIndex && LNode; ++I)
            LNode = FList->grdMain()->GetNext(LNode);
        return LNode;
    }
    QString Cell(int ARow, int AColumn) const
    {
        // Reads the display text through the grid's model index for that node and column, so it
        // returns what the cell shows, not the field object.
        return FList->grdMain()->IndexOf(Row(ARow), AColumn).data().toString();
    }
    /// The marked rows as a string of 0/1, in display order.
    std::string Marks() const
    {
        // One character per row in GetFirst/GetNext order, for example "0100" when only KD_Name is
        // marked.
        std::string LMarks;
        for (TnuvVirtualNode* N = FList->grdMain()->GetFirst(); N; N = FList->grdMain()->GetNext(N))
            LMarks += FList->grdMain()->Selected(N) ? '1' : '0';
        return LMarks;
    }
    // Sets each listed row explicitly, unmarking where the character is not '1'; rows beyond the
    // string's length keep their current mark.
    void Mark(const std::string& AMarks)
    {
        for (std::size_t I = 0; I < AMarks.size(); ++I)
            FList->grdMain()->SetSelected(Row(static_cast<int>(I)), AMarks[I] == '1');
    }

    TnuvDataObjectDefinition FDefinition;
    TTestWindow FWindow{900, 500};
    TfrmDTBDODViewFieldList* FList = nullptr;
};
} // namespace

TEST_F(ViewFieldListTest, ColumnsAndCellTexts)
{
    const TnuvVirtualTreeview* LGrid = FList->grdMain();
    // Five columns: field name, view data type, table data type, SQL expression and caption.
    ASSERT_EQ(LGrid->ColumnCount(), 5);
    const std::pair<const char*, int> Columns[] = {{"Feldname", 200},
                                                   {"Datentyp", 100},
                                                   {"Datentyp (Tabelle)", 100},
                                                   {"SQL Ausdruck", 100},
                                                   {"Beschriftung", 200}};
    for (int I = 0; I < 5; ++I)
    {
        EXPECT_EQ(LGrid->Column(I).Text, QString::fromUtf8(Columns[I].first));
        // At least as wide as given, and wide enough for the caption ("Datentyp (Tabelle)" needs more).
        EXPECT_GE(LGrid->Column(I).Width, Columns[I].second);
        // The second check ties each width to the header's own size hint for that section, so a
        // long caption is never cut off even when the given minimum is smaller.
        EXPECT_GE(LGrid->Column(I).Width, LGrid->header()->sectionSizeHint(I));
    }
    EXPECT_EQ(LGrid->RootNodeCount(), 4);
    // The count label follows the number of root nodes, here the four view fields.
    EXPECT_EQ(FList->lblRecordCountInfo->text(), QStringLiteral("Felder: 4"));
    // AU_Datum: a Date view field over an IntDate table field, with its own caption.
    EXPECT_EQ(Cell(2, 0), QStringLiteral("AU_Datum"));
    EXPECT_EQ(Cell(2, 1), QStringLiteral("Date"));
    EXPECT_EQ(Cell(2, 2), QStringLiteral("IntDate"));
    EXPECT_EQ(Cell(2, 3), QStringLiteral("A.Datum"));
    EXPECT_EQ(Cell(2, 4), QStringLiteral("Auftragsdatum"));
    // The primary key value of the list is the field name of the focused row, so after the refresh
    // it is the first field.
    EXPECT_EQ(FList->GetPKValue().AsString(), "AU_Nr"); // a refresh focuses the first row

    // Clearing the view and refreshing must empty the grid and leave no key value, not keep the
    // old rows.
    FList->SetDODView(nullptr);
    FList->ActionRefresh();
    EXPECT_EQ(LGrid->RootNodeCount(), 0);
    EXPECT_FALSE(VarHasValue(FList->GetPKValue()));
}

TEST_F(ViewFieldListTest, SelectAllInvertClear)
{
    Mark("0100");
    // Invert flips every row: "0100" becomes "1011".
    FList->actSelectInvert->Execute();
    EXPECT_EQ(Marks(), "1011");
    FList->actSelectAll->Execute();
    EXPECT_EQ(Marks(), "1111");
    FList->actSelectClear->Execute();
    EXPECT_EQ(Marks(), "0000");
}

TEST_F(ViewFieldListTest, SelectByTableAliasReplacesOrWithShiftAdds)
{
    bool LShiftHeld = false;
    int LAsked = 0;
    // Replaces the key state query so the test decides whether Shift counts as held, and counts
    // how often the action asks.
    SetKeyStateFunction([&](int AKey) {
        ++LAsked;
        return AKey == VK_SHIFT && LShiftHeld;
    });
    // With KD_Name focused the alias is K, so the alias rows are KD_Name and KD_Ort, rows 1 and 3.
    FList->grdMain()->SetFocusedNode(Row(1)); // KD_Name, alias K

    Mark("1010");
    // Without Shift the alias rows replace the old marks: "1010" turns into "0101", and the key
    // state is asked exactly once.
    FList->actSelectAllTblAlias->Execute();
    EXPECT_EQ(Marks(), "0101");
    EXPECT_EQ(LAsked, 1);

    Mark("1000");
    LShiftHeld = true;
    // With Shift the alias rows are added to the existing marks: "1000" plus "0101" gives "1101".
    FList->actSelectAllTblAlias->Execute();
    EXPECT_EQ(Marks(), "1101");

    // With no focused row there is no alias to choose, so the marks stay as they were.
    FList->grdMain()->SetFocusedNode(nullptr);
    Mark("0010");
    FList->actSelectAllTblAlias->Execute();
    EXPECT_EQ(Marks(), "0010");
}

TEST_F(ViewFieldListTest, CopyingFieldNames)
{
    struct TCopyCase
    {
        const char* Marks;
        const char* Expected;
    };
    // A single field is copied without a newline, several each end with one, and an empty
    // selection copies all four fields.
    const TCopyCase Cases[] = {
        {"0100", "KD_Name"},
        {"1001", "AU_Nr\nKD_Ort\n"},
        {"0000", "AU_Nr\nKD_Name\nAU_Datum\nKD_Ort\n"}, // nothing marked: every field
    };
    for (const TCopyCase& C : Cases)
    {
        SCOPED_TRACE(C.Marks);
        // The clipboard is preset so a copy that silently did nothing cannot pass by leaving an
        // old expected value behind.
        QGuiApplication::clipboard()->setText(QStringLiteral("vorher"));
        Mark(C.Marks);
        ASSERT_TRUE(FList->actCopyFieldNames->Execute());
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8(C.Expected));
    }
}

TEST_F(ViewFieldListTest, CtrlCInTheGridCopies)
{
    // The grid needs real focus and a round of event processing before the key click, or Ctrl+C
    // would not reach its shortcut.
    FList->grdMain()->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    Mark("0011");
    QTest::keyClick(FList->grdMain(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("AU_Datum\nKD_Ort\n"));
}

TEST_F(ViewFieldListTest, GeneratorOpensWithTheMarkedNames)
{
    Mark("1100");
    QString LCode;
    // The callback takes the generated code from the generator dialog and closes whatever modal
    // window appears, so the test never blocks on it.
    WhenModal([&](QWidget* AModal) {
        if (auto* LDialog = qobject_cast<TfrmDTBGenerateCodeAssignFieldsValues*>(AModal))
            LCode = LDialog->txtCode->toPlainText();
        AModal->close();
    });
    // Ctrl+G in the grid opens it; the grid's context menu holds it too.
    FList->grdMain()->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    QTest::keyClick(FList->grdMain(), Qt::Key_G, Qt::ControlModifier);
    EXPECT_TRUE(FList->mnuPopGridMain->actions().contains(FList->actCodeGenerateFielsAssignment));
    // One assignment line per marked field in row order, joined by newlines with none after the
    // last.
    EXPECT_EQ(LCode, QStringLiteral("  LdoDest.Field['AU_Nr'].Value := LdoSrc.Field['AU_Nr'].Value;\n"
                                    "  LdoDest.Field['KD_Name'].Value := LdoSrc.Field['KD_Name'].Value;"));
    // No generator dialog remains as a child of the list once it has been closed.
    EXPECT_EQ(FList->findChildren<TfrmDTBGenerateCodeAssignFieldsValues*>().size(), 0); // destroyed after closing
}

TEST_F(ViewFieldListTest, TheContextMenuOpensTheGeneratorForTheClassOfTheDefinition)
{
    // The code context points the form at the definition file so the generator can offer templates
    // built from it.
    FList->SetCodeContext({std::string(NUV_TEST_DATA_DIR) + "/Mehrfach.dod", "Main", "Main"});
    Mark("1000");
    // The grid's menu holds the generator, with its key.
    EXPECT_TRUE(FList->mnuPopGridMain->actions().contains(FList->actCodeGenerateFielsAssignment));
    EXPECT_EQ(FList->actCodeGenerateFielsAssignment->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_G));
    QString LCode;
    WhenModal([&](QWidget* AModal) {
        if (auto* LDialog = qobject_cast<TfrmDTBGenerateCodeAssignFieldsValues*>(AModal))
        {
            // The last template: the data object class of the shown definition.
            LDialog->cboTemplate->setFocus(Qt::OtherFocusReason);
            // End in the template combo box selects the last entry, the class declaration for the
            // definition's data object.
            QTest::keyClick(LDialog->cboTemplate, Qt::Key_End);
            LCode = LDialog->txtCode->toPlainText();
        }
        AModal->close();
    });
    FList->grdMain()->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    QTest::keyClick(FList->grdMain(), Qt::Key_G, Qt::ControlModifier);
    // Polls until the callback has filled the code, since the dialog may open after the key click
    // has returned.
    QTRY_VERIFY(!LCode.isEmpty());
    EXPECT_TRUE(LCode.contains(QStringLiteral("  TMehrfach = class(TnuvDataObject)"))) << LCode.toStdString();
}

TEST_F(ViewFieldListTest, WithNothingMarkedTheGeneratorTakesEveryFieldAndCtrlACopiesItsCode)
{
    // Nothing marked means the generator takes every field: four lines, hence three newlines.
    Mark("0000");
    QGuiApplication::clipboard()->setText(QStringLiteral("vorher"));
    QString LCode;
    WhenModal([&](QWidget* AModal) {
        if (auto* LDialog = qobject_cast<TfrmDTBGenerateCodeAssignFieldsValues*>(AModal))
        {
            LCode = LDialog->txtCode->toPlainText();
            LDialog->txtCode->setFocus(Qt::OtherFocusReason);
            QApplication::processEvents();
            // Ctrl+A in the code field puts its whole text on the clipboard, checked below against
            // the text read from the field.
            QTest::keyClick(LDialog->txtCode, Qt::Key_A, Qt::ControlModifier);
        }
        AModal->close();
    });
    FList->actCodeGenerateFielsAssignment->Execute();
    EXPECT_EQ(LCode.count(QLatin1Char('\n')), 3) << LCode.toStdString();
    EXPECT_TRUE(LCode.endsWith(QStringLiteral("LdoSrc.Field['KD_Ort'].Value;")));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), LCode); // LF only, as Linux sources have it
    EXPECT_FALSE(QGuiApplication::clipboard()->text().contains(QLatin1Char('\r')));
}

TEST_F(ViewFieldListTest, AnEmptyListPutsNothingOnTheClipboardAndOpensNoGenerator)
{
    // An empty view gives an empty grid, so neither Ctrl+C nor the generator has fields to work
    // with.
    FList->SetDODView(nullptr);
    FList->ActionRefresh();
    QGuiApplication::clipboard()->setText(QStringLiteral("vorher"));
    FList->grdMain()->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    QTest::keyClick(FList->grdMain(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("vorher"));
    bool LOpened = false;
    WhenModal([&](QWidget* AModal) {
        LOpened = true;
        AModal->close();
    });
    FList->actCodeGenerateFielsAssignment->Execute();
    EXPECT_FALSE(LOpened);
    // The message appears twice because both the Ctrl+C copy and the generator action report the
    // empty view.
    EXPECT_EQ(GShownInformations, (std::vector<std::string>(2, "Die angezeigte View hat keine Felder.")));
}

TEST_F(ViewFieldListTest, ActionsAndDropDownMenu)
{
    // The refresh, edit, new and delete actions are both disabled and hidden in this form.
    for (TnuvAction* LAction : {FList->actRefresh, FList->actEdit, FList->actNew, FList->actDelete})
        EXPECT_FALSE(LAction->isEnabled() || LAction->isVisible());
    EXPECT_EQ(FList->actCopyFieldNames->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_C));
    EXPECT_EQ(FList->actSelectClear->toolTip(), QStringLiteral("Ausahl aufheben"));
    EXPECT_EQ(FList->actCodeGenerateFielsAssignment->toolTip(),
              QStringLiteral("Pascal- oder C++-Code für die Feldwertzuweisung generieren"));
    // The drop-down menu holds exactly two entries, copy first and the generator second.
    const QList<QAction*> LItems = FList->mnuPopSimpleCopy->actions();
    ASSERT_EQ(LItems.size(), 2);
    EXPECT_EQ(LItems[0], FList->actCopyFieldNames);
    EXPECT_EQ(LItems[1], FList->actCodeGenerateFielsAssignment);

    // The button handler pops up the menu; it is closed again so that it does not stay open for
    // later tests.
    FList->tbSimpleCopyClick();
    EXPECT_TRUE(FList->mnuPopSimpleCopy->isVisible());
    FList->mnuPopSimpleCopy->close();
}

namespace
{
/// Two views of one table: "Namen" with words as captions, "Stufen" with captions that read as numbers,
/// one of them empty and one a word.
inline constexpr const char* GridComfortDOD = R"(<?xml version="1.0" encoding="UTF-8"?>
<DataObject MainTableAlias="R" MainTablePKName="R_Nr" MainTablePKValueMode="CUSTM" MainTablePKSequenceName="" MainViewName="Namen">
  <Tables>
    <Table Name="Rabatt" Alias="R" FieldPrefix="R" JoinType="" JoinCondition="" Description=""/>
  </Tables>
  <Fields>
    <Field FieldAlias="R_Nr" TblAlias="R" Name="Nr" Caption="" Expression="" DataType="Int" Width="0" DisplayOption=""/>
    <Field FieldAlias="R_A" TblAlias="R" Name="A" Caption="" Expression="" DataType="String" Width="10" DisplayOption=""/>
    <Field FieldAlias="R_B" TblAlias="R" Name="B" Caption="" Expression="" DataType="String" Width="10" DisplayOption=""/>
    <Field FieldAlias="R_C" TblAlias="R" Name="C" Caption="" Expression="" DataType="String" Width="10" DisplayOption=""/>
    <Field FieldAlias="R_D" TblAlias="R" Name="D" Caption="" Expression="" DataType="String" Width="10" DisplayOption=""/>
  </Fields>
  <Views>
    <View Name="Namen" Description="" ViewPKName="R_Nr">
      <Fields>
        <Field TblFieldAlias="R_Nr" Aggregat="" DataType="Int" ColumnWidth="0" VisibleInList="true" Caption="Zürcher"/>
        <Field TblFieldAlias="R_A" Aggregat="" DataType="String" ColumnWidth="0" VisibleInList="true" Caption="Bäcker"/>
        <Field TblFieldAlias="R_B" Aggregat="" DataType="String" ColumnWidth="0" VisibleInList="true" Caption="Österreicher"/>
        <Field TblFieldAlias="R_C" Aggregat="" DataType="String" ColumnWidth="0" VisibleInList="true" Caption="Brückner"/>
        <Field TblFieldAlias="R_D" Aggregat="" DataType="String" ColumnWidth="0" VisibleInList="true" Caption="ober"/>
      </Fields>
    </View>
    <View Name="Stufen" Description="" ViewPKName="R_Nr">
      <Fields>
        <Field TblFieldAlias="R_Nr" Aggregat="" DataType="Int" ColumnWidth="0" VisibleInList="true" Caption="2,5"/>
        <Field TblFieldAlias="R_A" Aggregat="" DataType="String" ColumnWidth="0" VisibleInList="true" Caption=""/>
        <Field TblFieldAlias="R_B" Aggregat="" DataType="String" ColumnWidth="0" VisibleInList="true" Caption="1.000"/>
        <Field TblFieldAlias="R_C" Aggregat="" DataType="String" ColumnWidth="0" VisibleInList="true" Caption="Netto"/>
        <Field TblFieldAlias="R_D" Aggregat="" DataType="String" ColumnWidth="0" VisibleInList="true" Caption="10"/>
      </Fields>
    </View>
  </Views>
</DataObject>
)";

/// The field list over GridComfortDOD, its grid focused, driven by keys and the header's context menu.
class ViewFieldListGridTest : public TCodebenchTest
{
  protected:
    // The definition is written to the DOD folder before loading, and the view is shown after the
    // window so the grid has real geometry for clicks and the header.
    void SetUp() override
    {
        TCodebenchTest::SetUp();
        WriteFile(DODFolder() / "Rabatte.dod", GridComfortDOD);
        FDefinition.InitDefinition("Rabatte", DOD("Rabatte.dod"));
        FList = nuvCreateForm<TfrmDTBDODViewFieldList>(FWindow.Widget());
        FList->DisplayInContainer(FWindow.Widget());
        FWindow.Show();
        ShowView("Namen");
        FocusOn(FList->grdMain());
    }
    void TearDown() override
    {
        FWindow.Close();
        TCodebenchTest::TearDown();
    }
    void ShowView(const std::string& AName)
    {
        FDefinition.SelectActiveView(AName);
        FList->SetDODView(FDefinition.GetActiveView());
        FList->ActionRefresh();
    }
    // Clicks the centre of the cell in the viewport, which focuses that row and column and marks
    // the row alone, as a user's click would.
    void ClickCell(int ARow, int AColumn)
    {
        TnuvVirtualTreeview* LGrid = FList->grdMain();
        TnuvVirtualNode* LNode = LGrid->GetFirst();
        for (int I = 0; I < ARow; ++I)
            LNode = LGrid->GetNext(LNode);
        QTest::mouseClick(LGrid->viewport(), Qt::LeftButton, {},
                          LGrid->visualRect(LGrid->IndexOf(LNode, AColumn)).center());
    }
    QString Status()
    {
        // Lets queued events run before the label is read, so the status reflects the latest
        // marks.
        QApplication::processEvents();
        return FList->lblGridStatus->text();
    }
    std::vector<std::string> Captions() const
    {
        std::vector<std::string> LTexts;
        // Column 4 is the caption column.
        for (TnuvVirtualNode* N = FList->grdMain()->GetFirst(); N; N = FList->grdMain()->GetNext(N))
            LTexts.push_back(FList->grdMain()->IndexOf(N, 4).data().toString().toStdString());
        return LTexts;
    }

    TnuvDataObjectDefinition FDefinition;
    TTestWindow FWindow{900, 500};
    TfrmDTBDODViewFieldList* FList = nullptr;
};
} // namespace

TEST_F(ViewFieldListGridTest, F6SortsByTheFocusedColumnInGermanOrderAndTurnsTheDirection)
{
    ClickCell(0, 4);
    PressKey(Qt::Key_F6);
    // German order ignores case and sorts umlauts with their base letter: "Bäcker" before
    // "Brückner" because a precedes r, "ober" before "Österreicher" because b precedes s.
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Bäcker", "Brückner", "ober", "Österreicher", "Zürcher"}));
    EXPECT_EQ(FList->grdMain()->header()->sortIndicatorSection(), 4);
    // A second F6 on the same column turns the direction to descending.
    PressKey(Qt::Key_F6);
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Zürcher", "Österreicher", "ober", "Brückner", "Bäcker"}));
    EXPECT_EQ(FList->grdMain()->header()->sortIndicatorOrder(), Qt::DescendingOrder);
    // Another column starts ascending again.
    ClickCell(0, 0);
    PressKey(Qt::Key_F6);
    // Sorting by field name gives R_A, R_B, R_C, R_D, R_Nr, so the captions follow that order.
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Bäcker", "Österreicher", "Brückner", "ober", "Zürcher"}));
}

TEST_F(ViewFieldListGridTest, CtrlShiftCCopiesTheMarkedRowsAndTheHeaderMenuAColumnWhileCtrlCKeepsTheFieldNames)
{
    // Clicking R_A and extending with Shift+Down marks R_A and R_B.
    ClickCell(1, 0);
    QTest::keyClick(FList->grdMain(), Qt::Key_Down, Qt::ShiftModifier);
    PressKey(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    // Ctrl+Shift+C copies the header line and each marked row, cells separated by tabs and every
    // line ending in a newline.
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("Feldname\tDatentyp\tDatentyp (Tabelle)\tSQL Ausdruck\tBeschriftung\n"
                             "R_A\tString\tString\tR.A\tBäcker\n"
                             "R_B\tString\tString\tR.B\tÖsterreicher\n"));
    // Plain Ctrl+C still copies only the marked field names.
    PressKey(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("R_A\nR_B\n"));

    // The header's context menu, chosen by its key: the whole column under its caption.
    QHeaderView* LHeader = FList->grdMain()->header();
    // A point five pixels into the caption section at half the header's height, so the menu
    // belongs to column 4.
    const QPoint LAt(LHeader->sectionViewportPosition(4) + 5, LHeader->height() / 2);
    QContextMenuEvent LEvent(QContextMenuEvent::Mouse, LAt, LHeader->viewport()->mapToGlobal(LAt));
    QApplication::sendEvent(LHeader->viewport(), &LEvent);
    auto* LMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(LMenu, nullptr);
    EXPECT_EQ(LMenu->actions().at(0)->text(), QStringLiteral("Spalte \"Beschriftung\" &kopieren"));
    // K is the accelerator marked by the ampersand in the menu text.
    QTest::keyClick(LMenu, Qt::Key_K);
    // The column copy takes the caption and then every row in display order, regardless of which
    // rows are marked.
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("Beschriftung\nZürcher\nBäcker\nÖsterreicher\nBrückner\nober\n"));
}

TEST_F(ViewFieldListGridTest, StatusLineCountsTheRowsAndSumsTheMarkedNumbersAsShown)
{
    // The Stufen captions mix numbers in German notation, an empty caption and a word.
    ShowView("Stufen");
    // A refresh marks the first row: "2,5" is its only number.
    EXPECT_EQ(Status(), QStringLiteral("5 Zeilen, 1 markiert | Anzahl: 1 | Summe: 2,5 | Mittelwert: 2,5 | "
                                       "Minimum: 2,5 | Maximum: 2,5"));
    // All rows: the empty caption and the word are no numbers; "1.000" is a thousand as a German reads it.
    PressKey(Qt::Key_A, Qt::ControlModifier);
    // The numbers are 2,5, 1.000 and 10: sum 1012,5, mean 1012,5 / 3 = 337,5, minimum 2,5 and
    // maximum 1.000, written with a decimal comma and a thousands dot.
    EXPECT_EQ(Status(), QStringLiteral("5 Zeilen, 5 markiert | Anzahl: 3 | Summe: 1.012,5 | Mittelwert: 337,5 | "
                                       "Minimum: 2,5 | Maximum: 1.000"));
    // Rows without numbers: the counts alone.
    ClickCell(1, 0);
    // Row 1 has the empty caption, so with no number among the marks only the row counts appear.
    EXPECT_EQ(Status(), QStringLiteral("5 Zeilen, 1 markiert"));
    FList->SetDODView(nullptr);
    FList->ActionRefresh();
    // With no rows only the row count remains, and the label stays visible rather than being
    // hidden.
    EXPECT_EQ(Status(), QStringLiteral("0 Zeilen"));
    EXPECT_TRUE(FList->lblGridStatus->isVisibleTo(FList));
}
