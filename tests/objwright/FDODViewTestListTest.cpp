// The view test window: keyless views listed by position, sorting by column, CSV export, the window kept
// with the failing statement, rows shown while they are read, a cancelled read, and the demo's aggregate
// views against dodtool run.

#include "ObjwrightTestSupport.h"

#include "objwright/FDODEditView.h"
#include "objwright/FDODViewTestCSVExport.h"
#include "objwright/FDODViewTestContainer.h"
#include "objwright/FDODViewTestList.h"
#include "objwright/FDODViewTestSQL.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QRadioButton>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

#include <algorithm>
#include <filesystem>
#include <fstream>

using namespace nuv;

namespace
{
using namespace objwrighttest;

class ViewTestWindowTest : public ViewFixture
{
  protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        FWindow.Widget()->resize(1000, 700);
        FPage = FWindow.Embed<TfrmDODViewFieldList>();
        FPage->SetDODMain(&FDOD);
        FWindow.Show();
    }
    /// Opens a test window on the view, clears its filter and refreshes; nullptr when none opened.
    TfrmDODViewTestList* OpenTest(TDODLibEditView& AView)
    {
        FPage->SetDODView(&AView);
        FPage->actViewTestExecute();
        const auto LWindows = FPage->findChildren<TfrmDODViewTestContainer*>();
        if (LWindows.isEmpty())
            return nullptr;
        FTest = LWindows.back();
        FTest->FFrmViewList->txtFilter->clear();
        FTest->FFrmViewList->ActionRefresh();
        return FTest->FFrmViewList;
    }
    /// Clicks the header of column AColumn of the list's grid.
    static void ClickHeader(TfrmDODViewTestList& AList, int AColumn)
    {
        QHeaderView* LHeader = AList.grdMain()->header();
        QTest::mouseClick(LHeader->viewport(), Qt::LeftButton, {},
                          QPoint(LHeader->sectionViewportPosition(AColumn) + 5, LHeader->height() / 2));
    }
    std::string Export(TfrmDODViewTestList& AList)
    {
        const std::filesystem::path LFile = nuvtest::ScratchFolder() / "export.csv";
        AList.ExportToCSV(LFile.string());
        std::ifstream LStream(LFile, std::ios::binary);
        return {std::istreambuf_iterator<char>(LStream), std::istreambuf_iterator<char>()};
    }

    TTestWindow FWindow;
    TfrmDODViewFieldList* FPage = nullptr;
    TfrmDODViewTestContainer* FTest = nullptr;
};

TEST_F(ViewTestWindowTest, KeylessViewIsListedByPositionSortedByHeaderAndExportedAsShown)
{
    View(1).SetViewPKName(""); // "Orte": grouped by place with a count, no key field
    TfrmDODViewTestList* LList = OpenTest(View(1));
    ASSERT_NE(LList, nullptr);
    ASSERT_TRUE(GShownErrors.empty()) << GShownErrors[0];
    EXPECT_EQ(FTest->windowTitle(), "View Testformular - View \"Orte\" - (neue Definition)");
    EXPECT_TRUE(FTest->isVisible());
    EXPECT_EQ(ColumnTexts(LList->grdMain(), 0), (std::vector<std::string>{"Bern", "Chur"}));
    EXPECT_EQ(ColumnTexts(LList->grdMain(), 1), (std::vector<std::string>{"2", "1"}));
    EXPECT_TRUE(LList->lblStatus->text().startsWith("2 Zeilen in ")) << LList->lblStatus->text().toStdString();

    // By count: ascending, descending, then back to the order of the query; the sort survives a refresh.
    ClickHeader(*LList, 1);
    EXPECT_EQ(ColumnTexts(LList->grdMain(), 0), (std::vector<std::string>{"Chur", "Bern"}));
    LList->ActionRefresh();
    EXPECT_EQ(ColumnTexts(LList->grdMain(), 0), (std::vector<std::string>{"Chur", "Bern"}));
    EXPECT_EQ(LList->grdMain()->header()->sortIndicatorSection(), 1);
    EXPECT_EQ(Export(*LList), "K_ORT,Nummer\r\nChur,1\r\nBern,2\r\n");
    ClickHeader(*LList, 0);
    ClickHeader(*LList, 0);
    EXPECT_EQ(ColumnTexts(LList->grdMain(), 0), (std::vector<std::string>{"Chur", "Bern"}));
    EXPECT_EQ(LList->grdMain()->SortDirection(), Qt::DescendingOrder);
    ClickHeader(*LList, 0);
    EXPECT_EQ(LList->grdMain()->SortColumn(), -1);
    EXPECT_EQ(ColumnTexts(LList->grdMain(), 0), (std::vector<std::string>{"Bern", "Chur"}));
    // Rows keyed by position are focused by position.
    LList->SetPKValue(TVariant(std::int64_t{2}));
    EXPECT_EQ(LList->grdMain()->IndexOf(LList->grdMain()->FocusedNode(), 0).data().toString(), "Chur");
}

/// Customers left joined with their orders, keyed by the customer: the key repeats and is missing.
inline constexpr const char* CustomerOrdersDOD = R"(<?xml version="1.0" encoding="UTF-8"?>
<DataObject MainTableAlias="K" MainTablePKName="K_ID" MainTablePKValueMode="CUSTM" MainTablePKSequenceName="" MainViewName="KundenUmsatz">
  <Tables>
    <Table Name="KUNDE" Alias="K" FieldPrefix="K" JoinType="" JoinCondition="" Description=""/>
    <Table Name="AUFTRAG" Alias="AU" FieldPrefix="AU" JoinType="left join" JoinCondition="AU.KUNDE = K.ID" Description=""/>
  </Tables>
  <Fields>
    <Field FieldAlias="K_ID" TblAlias="K" Name="ID" Caption="" Expression="" DataType="Int" Width="0" DisplayOption=""/>
    <Field FieldAlias="K_NAME" TblAlias="K" Name="NAME" Caption="" Expression="" DataType="String" Width="40" DisplayOption=""/>
    <Field FieldAlias="AU_NR" TblAlias="AU" Name="NR" Caption="" Expression="" DataType="Int" Width="0" DisplayOption=""/>
    <Field FieldAlias="AU_AM" TblAlias="AU" Name="AM" Caption="" Expression="" DataType="DateTime" Width="0" DisplayOption=""/>
  </Fields>
  <Views>
    <View Name="KundenUmsatz" Description="" ViewPKName="K_ID">
      <Fields>
        <Field TblFieldAlias="K_ID" Aggregat="" DataType="Int" ColumnWidth="60" VisibleInList="true" Caption=""/>
        <Field TblFieldAlias="K_NAME" Aggregat="" DataType="String" ColumnWidth="100" VisibleInList="true" Caption=""/>
        <Field TblFieldAlias="AU_NR" Aggregat="" DataType="Int" ColumnWidth="60" VisibleInList="true" Caption=""/>
        <Field TblFieldAlias="AU_AM" Aggregat="" DataType="DateTime" ColumnWidth="60" VisibleInList="false" Caption=""/>
      </Fields>
      <OrderBy>
        <Field TblFieldAlias="K_NAME" Direction="ASC"/>
        <Field TblFieldAlias="AU_NR" Direction="DESC"/>
      </OrderBy>
    </View>
  </Views>
</DataObject>
)";

TEST_F(ViewTestWindowTest, KeyThatRepeatsAfterALeftJoinShowsEveryRowOnce)
{
    FDatabase->Database().Execute(
        "create table AUFTRAG (NR integer not null primary key, KUNDE integer, AM timestamp)");
    for (const char* LOrder :
         {"(100, 1, '2014-06-20 00:00')", "(101, 1, '2014-06-20 09:53:56')", "(102, 3, null)", "(103, null, null)"})
        FDatabase->Database().Execute(std::string("insert into AUFTRAG (NR, KUNDE, AM) values ") + LOrder);
    // A customer key that appears only once in the result, and one that appears twice with a Null between.
    FDatabase->Database().Execute("insert into KUNDE (ID, NAME, ORT) values (4, 'Dora', null)");
    TDODLibDataObjectDefinition LDOD;
    std::istringstream LStream(CustomerOrdersDOD);
    LDOD.LoadFromDODStream(LStream);
    FPage->SetDODMain(&LDOD);
    TfrmDODViewTestList* LList = OpenTest(LDOD.GetViews().GetItem(0));
    ASSERT_NE(LList, nullptr);
    ASSERT_TRUE(GShownErrors.empty()) << GShownErrors[0];
    EXPECT_EQ(ColumnTexts(LList->grdMain(), 2), (std::vector<std::string>{"101", "100", "", "102", ""}));
    EXPECT_EQ(LList->grdMain()->ColumnCount(), 3); // the date is not visible in lists
    EXPECT_EQ(Export(*LList),
              "K_ID,K_NAME,AU_NR\r\n1,Anna,101\r\n1,Anna,100\r\n2,Bruno,\r\n3,Carla,102\r\n4,Dora,\r\n");
    // Sorting keeps every row with its own values.
    ClickHeader(*LList, 2);
    EXPECT_EQ(ColumnTexts(LList->grdMain(), 2), (std::vector<std::string>{"", "", "100", "101", "102"}));
    EXPECT_EQ(ColumnTexts(LList->grdMain(), 1), (std::vector<std::string>{"Bruno", "Dora", "Anna", "Anna", "Carla"}));
    // Select all and copy: the rows as shown, tab-separated under the captions.
    FocusOn(LList->grdMain());
    PressKey(Qt::Key_A, Qt::ControlModifier);
    PressKey(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "K_ID\tK_NAME\tAU_NR\n2\tBruno\t\n4\tDora\t\n1\tAnna\t100\n"
                                                 "1\tAnna\t101\n3\tCarla\t102\n");
    // One cell clicked: its bare text; Shift+Space widens it to its row.
    QTest::mouseClick(
        LList->grdMain()->viewport(), Qt::LeftButton, {},
        LList->grdMain()->visualRect(LList->grdMain()->IndexOf(LList->grdMain()->GetFirst(), 1)).center());
    PressKey(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "Bruno");
    PressKey(Qt::Key_Space, Qt::ShiftModifier);
    PressKey(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "K_ID\tK_NAME\tAU_NR\n2\tBruno\t\n");
    // A filter that leaves the key unique lists by key again, and a row is focused by its key.
    LList->txtFilter->setText("AU.NR = 102 or K.ID = 2");
    LList->ActionRefresh();
    LList->SetPKValue(TVariant(std::int32_t{3}));
    EXPECT_EQ(LList->grdMain()->IndexOf(LList->grdMain()->FocusedNode(), 2).data().toString(), "102");
    // A date-time without display option shows its time also at midnight.
    LList->chkVisibleFieldsOnly->setChecked(false);
    LList->txtFilter->setText("K.ID = 1");
    LList->ActionRefresh();
    // (still sorted by order number)
    EXPECT_EQ(ColumnTexts(LList->grdMain(), 3),
              (std::vector<std::string>{"20.06.2014 00:00:00", "20.06.2014 09:53:56"}));
    FPage->SetDODMain(&FDOD);
}

/// A price list: German names to sort, prices with a Null among them.
inline constexpr const char* PriceListDOD = R"(<?xml version="1.0" encoding="UTF-8"?>
<DataObject MainTableAlias="P" MainTablePKName="P_NR" MainTablePKValueMode="CUSTM" MainTablePKSequenceName="" MainViewName="Preise">
  <Tables>
    <Table Name="PREISLISTE" Alias="P" FieldPrefix="P" JoinType="" JoinCondition="" Description=""/>
  </Tables>
  <Fields>
    <Field FieldAlias="P_NR" TblAlias="P" Name="NR" Caption="Nr" Expression="" DataType="Int" Width="0" DisplayOption=""/>
    <Field FieldAlias="P_NAME" TblAlias="P" Name="NAME" Caption="Name" Expression="" DataType="String" Width="40" DisplayOption=""/>
    <Field FieldAlias="P_PREIS" TblAlias="P" Name="PREIS" Caption="Preis" Expression="" DataType="Float" Width="0" DisplayOption=""/>
  </Fields>
  <Views>
    <View Name="Preise" Description="" ViewPKName="P_NR">
      <Fields>
        <Field TblFieldAlias="P_NR" Aggregat="" DataType="Int" ColumnWidth="60" VisibleInList="true" Caption=""/>
        <Field TblFieldAlias="P_NAME" Aggregat="" DataType="String" ColumnWidth="120" VisibleInList="true" Caption=""/>
        <Field TblFieldAlias="P_PREIS" Aggregat="" DataType="Float" ColumnWidth="80" VisibleInList="true" Caption=""/>
      </Fields>
      <OrderBy>
        <Field TblFieldAlias="P_NR" Direction="ASC"/>
      </OrderBy>
    </View>
  </Views>
</DataObject>
)";

TEST_F(ViewTestWindowTest, GridSortsByKeyCopiesCellsRowsAndColumnsAndSumsTheSelectedNumbers)
{
    FDatabase->Database().Execute(
        "create table PREISLISTE (NR integer not null primary key, NAME varchar(40) character set utf8, "
        "PREIS double precision)");
    for (const char* LRow : {"(1, 'Zürcher', 12.5)", "(2, 'Bäcker', null)", "(3, 'Österreicher', 1.25)",
                             "(4, 'Brückner', 100)", "(5, 'ober', 0.5)"})
        FDatabase->Database().Execute(std::string("insert into PREISLISTE (NR, NAME, PREIS) values ") + LRow);
    TDODLibDataObjectDefinition LDOD;
    std::istringstream LStream(PriceListDOD);
    LDOD.LoadFromDODStream(LStream);
    FPage->SetDODMain(&LDOD);
    TfrmDODViewTestList* LList = OpenTest(LDOD.GetViews().GetItem(0));
    ASSERT_NE(LList, nullptr);
    ASSERT_TRUE(GShownErrors.empty()) << GShownErrors[0];
    TnuvVirtualTreeview* LGrid = LList->grdMain();
    const auto ClickCell = [LGrid](int ARow, int AColumn, Qt::KeyboardModifiers AModifiers = {}) {
        TnuvVirtualNode* LNode = LGrid->GetFirst();
        for (int I = 0; I < ARow; ++I)
            LNode = LGrid->GetNext(LNode);
        QTest::mouseClick(LGrid->viewport(), Qt::LeftButton, AModifiers,
                          LGrid->visualRect(LGrid->IndexOf(LNode, AColumn)).center());
    };
    const auto Status = [LList] {
        QApplication::processEvents();
        return LList->lblGridStatus->text().toStdString();
    };
    FocusOn(LGrid);

    // F6 sorts by the focused cell's column in German order, again the other way round.
    ClickCell(0, 1);
    PressKey(Qt::Key_F6);
    EXPECT_EQ(ColumnTexts(LGrid, 1),
              (std::vector<std::string>{"Bäcker", "Brückner", "ober", "Österreicher", "Zürcher"}));
    PressKey(Qt::Key_F6);
    EXPECT_EQ(ColumnTexts(LGrid, 1),
              (std::vector<std::string>{"Zürcher", "Österreicher", "ober", "Brückner", "Bäcker"}));
    PressKey(Qt::Key_F6);
    EXPECT_EQ(ColumnTexts(LGrid, 2), (std::vector<std::string>{"", "100", "0,5", "1,25", "12,5"}));

    // The prices of every row, the Null among them: it is copied empty and counts for nothing.
    ClickCell(0, 2);
    for (int I = 0; I < 4; ++I)
        QTest::keyClick(LGrid, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(Status(), "5 Zeilen, 5 markiert | Anzahl: 4 | Summe: 114,25 | Mittelwert: 28,5625 | Minimum: 0,5 | "
                        "Maximum: 100");
    PressKey(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "Preis\n\n100\n0,5\n1,25\n12,5\n");
    // A Shift+click on a name of the third row: the rectangle, under its captions.
    ClickCell(2, 1, Qt::ShiftModifier);
    PressKey(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "Name\tPreis\nBäcker\t\nBrückner\t100\nober\t0,5\n");
    EXPECT_EQ(Status(), "5 Zeilen, 3 markiert | Anzahl: 2 | Summe: 100,5 | Mittelwert: 50,25 | Minimum: 0,5 | "
                        "Maximum: 100");
    // A text cell alone: no numbers.
    ClickCell(3, 1);
    EXPECT_EQ(Status(), "5 Zeilen, 1 markiert");

    // The header's context menu copies a whole column, chosen by its key.
    QHeaderView* LHeader = LGrid->header();
    const QPoint LAt(LHeader->sectionViewportPosition(0) + 5, LHeader->height() / 2);
    QContextMenuEvent LEvent(QContextMenuEvent::Mouse, LAt, LHeader->viewport()->mapToGlobal(LAt));
    QApplication::sendEvent(LHeader->viewport(), &LEvent);
    auto* LMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(LMenu, nullptr);
    QTest::keyClick(LMenu, Qt::Key_K);
    EXPECT_EQ(QApplication::clipboard()->text(), "Nr\n2\n4\n5\n3\n1\n");
    FPage->SetDODMain(&FDOD);
}

TEST_F(ViewTestWindowTest, RefreshByKeyRunsTheViewAsEditedAndEscapeCloses)
{
    TfrmDODViewTestList* LList = OpenTest(View(0));
    ASSERT_NE(LList, nullptr);
    EXPECT_EQ(LList->grdMain()->Column(1).Text, "Name");
    // The editor changes a caption and drops the view's order: F5 in the test window shows both.
    View(0).GetFields().GetItem(1).GetData().SetCaption("Kunde");
    View(0).GetOrderByFields().Delete(0);
    FocusOn(LList->grdMain());
    PressKey(Qt::Key_F5);
    ASSERT_TRUE(GShownErrors.empty()) << GShownErrors[0];
    EXPECT_EQ(LList->grdMain()->Column(1).Text, "Kunde");
    EXPECT_EQ(FTest->FFrmViewSQL->GetSQL().find("order by"), std::string::npos);
    // Ctrl+Enter in the filter box runs the view as well.
    View(0).GetFields().GetItem(1).GetData().SetCaption("Name 2");
    LList->txtFilter->setText("K.ID < 3");
    FocusOn(LList->txtFilter);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(LList->grdMain()->Column(1).Text, "Name 2");
    EXPECT_EQ(LList->grdMain()->RootNodeCount(), 2);
    // Up and Down in the filter box step through the filters that ran.
    LList->txtFilter->setText("K.ID = 3");
    PressKey(Qt::Key_Return);
    EXPECT_EQ(LList->grdMain()->RootNodeCount(), 1);
    PressKey(Qt::Key_Up);
    EXPECT_EQ(LList->txtFilter->text(), "K.ID = 3");
    PressKey(Qt::Key_Up);
    EXPECT_EQ(LList->txtFilter->text(), "K.ID < 3");
    PressKey(Qt::Key_Up);
    EXPECT_EQ(LList->txtFilter->text(), "K.ID < 3"); // the oldest: the empty filter the window opened with is not kept
    PressKey(Qt::Key_Down);
    EXPECT_EQ(LList->txtFilter->text(), "K.ID = 3");
    PressKey(Qt::Key_Down);
    EXPECT_EQ(LList->txtFilter->text(), "");
    // A view deleted in the editor: the refresh says so and the rows stay.
    FDOD.GetViews().Delete(0);
    PressKey(Qt::Key_F5);
    ASSERT_EQ(GShownErrors.size(), 1u);
    EXPECT_NE(GShownErrors[0].find("nicht mehr"), std::string::npos);
    EXPECT_EQ(LList->grdMain()->RootNodeCount(), 1);
    QPointer<TfrmDODViewTestContainer> LWindow(FTest);
    PressKey(Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(LWindow.isNull());
}

TEST_F(ViewTestWindowTest, SortsNumbersByValueAndExportQuotesAndUsesCaptions)
{
    FDatabase->Database().Execute("insert into KUNDE (ID, NAME, ORT) values (10, 'Dora, \"die Erste\"', null)");
    TfrmDODViewTestList* LList = OpenTest(View(0));
    ASSERT_NE(LList, nullptr);
    LList->chkVisibleFieldsOnly->setChecked(false);
    LList->ActionRefresh();
    ClickHeader(*LList, 0);
    EXPECT_EQ(ColumnTexts(LList->grdMain(), 0), (std::vector<std::string>{"1", "2", "3", "10"}));
    EXPECT_EQ(Export(*LList), "Nummer,Name,K_ORT\r\n"
                              "1,Anna,Bern\r\n"
                              "2,Bruno,Chur\r\n"
                              "3,Carla,Bern\r\n"
                              "10,\"Dora, \"\"die Erste\"\"\",\r\n");
    ClickHeader(*LList, 2); // Null first
    EXPECT_EQ(ColumnTexts(LList->grdMain(), 0), (std::vector<std::string>{"10", "1", "3", "2"}));
}

TEST_F(ViewTestWindowTest, FailingStatementKeepsTheWindowWithTheStatementTheMessageAndThePreviousRows)
{
    TfrmDODViewTestList* LList = OpenTest(View(0));
    ASSERT_NE(LList, nullptr);
    ASSERT_EQ(LList->grdMain()->RootNodeCount(), 3);
    LList->txtFilter->setText("GIBTS_NICHT = 1");
    FocusOn(LList->txtFilter);
    PressKey(Qt::Key_Return);
    ASSERT_EQ(GShownErrors.size(), 1u);
    EXPECT_EQ(LList->grdMain()->RootNodeCount(), 3);
    EXPECT_EQ(FTest->pgcMain->currentIndex(), 1); // the SQL page
    EXPECT_NE(FTest->FFrmViewSQL->GetSQL().find("GIBTS_NICHT = 1"), std::string::npos);
    EXPECT_EQ(FTest->FFrmViewSQL->GetErrorMessage(), GShownErrors[0]);
    EXPECT_TRUE(FTest->FFrmViewSQL->lblError->isVisibleTo(FTest));
    LList->txtFilter->setText("K.ID = 2");
    LList->ActionRefresh();
    EXPECT_EQ(LList->grdMain()->RootNodeCount(), 1);
    EXPECT_EQ(FTest->FFrmViewSQL->GetErrorMessage(), "");

    // A statement that fails at once: the window opens all the same, on its SQL page, and the error box
    // belongs to it (one that belonged to the editor would bring the editor over the window).
    GShownErrors.clear();
    FDOD.GetTables().GetItem(0).GetData().SetName("KUNDE_GIBTS_NICHT");
    FPage->SetDODView(&View(0));
    QWidget* LBoxOwner = nullptr;
    QString LBoxText;
    {
        struct TRealErrorBox
        {
            TRealErrorBox() { nuvSetShowErrorProc({}); }
            ~TRealErrorBox()
            {
                nuvSetShowErrorProc([](const std::string& A) { GShownErrors.push_back(A); });
            }
        } LRealErrorBox;
        WhenModal([&](QWidget* AModal) {
            LBoxOwner = AModal->parentWidget();
            if (auto* LBox = qobject_cast<QMessageBox*>(AModal))
                LBoxText = LBox->text();
            PressKey(Qt::Key_Return);
        });
        FPage->actViewTestExecute();
    }
    const auto LWindows = FPage->findChildren<TfrmDODViewTestContainer*>();
    ASSERT_EQ(LWindows.size(), 2);
    TfrmDODViewTestContainer* LFailed = LWindows.back();
    EXPECT_EQ(LBoxOwner, LFailed);
    EXPECT_TRUE(LBoxText.contains("KUNDE_GIBTS_NICHT")) << LBoxText.toStdString();
    EXPECT_TRUE(LFailed->isVisible());
    EXPECT_EQ(LFailed->pgcMain->currentIndex(), 1);
    EXPECT_NE(LFailed->FFrmViewSQL->GetSQL().find("KUNDE_GIBTS_NICHT"), std::string::npos);
    EXPECT_FALSE(LFailed->FFrmViewSQL->GetErrorMessage().empty());
    // Going back to the rows page does not run the failing statement again.
    LFailed->pgcMain->setCurrentIndex(0);
    EXPECT_TRUE(GShownErrors.empty());
}

/// 2,500 customers more (numbers 10 to 2509, named "Kunde <number>"), so that a read of a small batch
/// takes several steps.
void AddCustomers(TProviderDatabase& ADatabase)
{
    ADatabase.Database().Execute("set term ^ ;\nexecute block as declare I integer = 10; begin "
                                 "while (I < 2510) do begin insert into KUNDE (ID, NAME, ORT) values "
                                 "(:I, 'Kunde ' || :I, 'Y'); I = I + 1; end end^");
}

TEST_F(ViewTestWindowTest, RowsAppearWhileTheyAreReadAndSortAndExportWaitForTheEnd)
{
    AddCustomers(*FDatabase);
    TfrmDODViewTestList* LList = OpenTest(View(0));
    ASSERT_NE(LList, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !LList->IsReading(); }, 60000));
    ASSERT_EQ(LList->grdMain()->RootNodeCount(), 2503);
    ClickHeader(*LList, 0);
    ClickHeader(*LList, 0); // by number, descending
    LList->SetBatchRows(100);
    struct TStep
    {
        std::int64_t RowsRead;
        int RowsShown;
        bool ExportOn;
        bool operator==(const TStep&) const = default;
    };
    std::vector<TStep> LSteps;
    LList->OnProgress = [&](std::int64_t ARows) {
        LSteps.push_back({ARows, LList->grdMain()->RootNodeCount(), LList->actExportCSV->isEnabled()});
        return true;
    };
    FocusOn(LList->grdMain());
    PressKey(Qt::Key_F5);

    // The refresh comes back with the first batch shown in the query's order (by name), the rest to come.
    EXPECT_TRUE(LList->IsReading());
    EXPECT_EQ(LList->grdMain()->RootNodeCount(), 100);
    EXPECT_EQ(LList->lblStatus->text(), "100 Zeilen gelesen ...");
    EXPECT_EQ(ColumnTexts(LList->grdMain(), 1)[0], "Anna");
    EXPECT_EQ(LList->grdMain()->SortColumn(), -1);
    EXPECT_FALSE(LList->grdMain()->header()->sectionsClickable());
    EXPECT_FALSE(LList->actExportCSV->isEnabled());
    ClickHeader(*LList, 1); // no sort while reading
    EXPECT_EQ(LList->grdMain()->SortColumn(), -1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !LList->IsReading(); }, 60000));
    ASSERT_TRUE(GShownErrors.empty()) << GShownErrors[0];

    // The grid grew with each step (batches doubling) while the export waited.
    EXPECT_EQ(LSteps, (std::vector<TStep>{{300, 300, false}, {700, 700, false}, {1500, 1500, false}}));
    EXPECT_EQ(LList->grdMain()->RootNodeCount(), 2503);
    EXPECT_TRUE(LList->lblStatus->text().startsWith("2.503 Zeilen in ")) << LList->lblStatus->text().toStdString();
    EXPECT_TRUE(LList->actExportCSV->isEnabled());
    // The sort set before the refresh takes in every row at the end.
    EXPECT_EQ(LList->grdMain()->SortColumn(), 0);
    const std::vector<std::string> LNumbers = ColumnTexts(LList->grdMain(), 0);
    EXPECT_EQ(LNumbers.front(), "2509");
    EXPECT_EQ(LNumbers.back(), "1");

    // In the query's order, every row of the view once: the names sorted as the database sorts them.
    ClickHeader(*LList, 0);
    ASSERT_EQ(LList->grdMain()->SortColumn(), -1);
    std::vector<std::pair<std::string, int>> LRows{{"Anna", 1}, {"Bruno", 2}, {"Carla", 3}};
    for (int I = 10; I < 2510; ++I)
        LRows.emplace_back("Kunde " + std::to_string(I), I);
    std::sort(LRows.begin(), LRows.end());
    std::string LExpected = "Nummer,Name\r\n";
    for (const auto& [LName, LNumber] : LRows)
        LExpected += std::to_string(LNumber) + "," + LName + "\r\n";
    EXPECT_EQ(Export(*LList), LExpected);
}

TEST_F(ViewTestWindowTest, CancelledReadKeepsTheRowsReadAndSaysSo)
{
    AddCustomers(*FDatabase);
    View(0).SetViewPKName(""); // by position as well
    TfrmDODViewTestList* LList = OpenTest(View(0));
    ASSERT_NE(LList, nullptr);
    LList->txtFilter->setText("K.ID <= 3");
    LList->ActionRefresh();
    ASSERT_EQ(LList->grdMain()->RootNodeCount(), 3);
    LList->SetBatchRows(100);
    std::vector<std::int64_t> LReports;
    LList->OnProgress = [&LReports](std::int64_t ARows) {
        LReports.push_back(ARows);
        return ARows < 700;
    };
    LList->txtFilter->clear();
    LList->ActionRefresh();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !LList->IsReading(); }, 60000));
    EXPECT_EQ(LReports, (std::vector<std::int64_t>{300, 700}));
    EXPECT_EQ(LList->grdMain()->RootNodeCount(), 700);
    EXPECT_EQ(LList->lblStatus->text(), "700 Zeilen gelesen, abgebrochen");
    EXPECT_EQ(LList->txtFilter->text(), ""); // the filter of the rows shown
    // The rows read can be sorted and exported.
    EXPECT_TRUE(LList->actExportCSV->isEnabled());
    const std::string LExported = Export(*LList);
    EXPECT_EQ(std::count(LExported.begin(), LExported.end(), '\n'), 701);
    EXPECT_TRUE(
        LExported.starts_with("Nummer,Name\r\n1,Anna\r\n2,Bruno\r\n3,Carla\r\n10,Kunde 10\r\n100,Kunde 100\r\n"));

    // A cancel by the user while the rows of a large batch are read: the rows of the first batch stay.
    LList->OnProgress = nullptr;
    LList->SetBatchRows(1000);
    LList->ActionRefresh();
    ASSERT_TRUE(LList->IsReading());
    LList->CancelReading();
    EXPECT_FALSE(LList->IsReading());
    EXPECT_EQ(LList->grdMain()->RootNodeCount(), 1000);
    EXPECT_EQ(LList->lblStatus->text(), "1.000 Zeilen gelesen, abgebrochen");
    // A refresh reads them all again.
    LList->ActionRefresh();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !LList->IsReading(); }, 60000));
    EXPECT_EQ(LList->grdMain()->RootNodeCount(), 2503);
    EXPECT_TRUE(GShownErrors.empty());
}

/// The demo's article definition over the demo's suppliers, product groups and articles (the orders are
/// left out: they take long to build and these views do not read them).
class DemoViewTest : public ::testing::Test
{
  protected:
    static std::filesystem::path DemoFolder()
    {
        return std::filesystem::path(NUV_TEST_DATA_DIR).parent_path().parent_path().parent_path() / "demo";
    }
    static std::string ReadText(const std::filesystem::path& APath)
    {
        std::ifstream LStream(APath, std::ios::binary);
        return {std::istreambuf_iterator<char>(LStream), std::istreambuf_iterator<char>()};
    }
    void SetUp() override
    {
        const std::string LData = ReadText(DemoFolder() / "sql" / "data.sql");
        const std::size_t LCustomers = LData.find("/* 500 customers");
        ASSERT_NE(LCustomers, std::string::npos);
        FDatabase = std::make_unique<TProviderDatabase>(std::initializer_list<const char*>{});
        FDatabase->Database().Execute(ReadText(DemoFolder() / "sql" / "schema.sql"));
        FDatabase->Database().Execute(LData.substr(0, LCustomers));
        FDOD.LoadFromDODFile((DemoFolder() / "dod" / "Artikel.dod").string());
        FWindow.Show();
        FPage = FWindow.Embed<TfrmDODViewFieldList>();
        FPage->SetDODMain(&FDOD);
        GShownErrors.clear();
    }
    void TearDown() override { FDatabase.reset(); }

    std::unique_ptr<TProviderDatabase> FDatabase;
    TDODLibDataObjectDefinition FDOD;
    TTestWindow FWindow;
    TfrmDODViewFieldList* FPage = nullptr;
};

TEST_F(DemoViewTest, AggregateViewsWithoutKeyShowTheRowsOfDodtoolRun)
{
    const struct
    {
        const char* View;
        const char* Expected;
        const char* Header;
    } Cases[] = {
        {"Summen", "artikel-summen.csv", "Lieferant,Summe Preise,Anzahl\r\n"},
        {"Warengruppen", "artikel-warengruppen.csv", nullptr},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.View);
        TDODLibEditView* LView = nullptr;
        for (const auto& LItem : FDOD.GetViews())
            if (LItem->GetName() == Case.View)
                LView = LItem.get();
        ASSERT_NE(LView, nullptr);
        EXPECT_EQ(LView->GetViewPKName(), "");
        FPage->SetDODView(LView);
        FPage->actViewTestExecute();
        auto* LTest = FPage->findChildren<TfrmDODViewTestContainer*>().back();
        TfrmDODViewTestList* LList = LTest->FFrmViewList;
        EXPECT_EQ(LTest->windowTitle().toStdString(),
                  "View Testformular - View \"" + std::string(Case.View) + "\" - Artikel.dod");
        LList->txtFilter->clear();
        LList->chkVisibleFieldsOnly->setChecked(false);
        LList->ActionRefresh();
        ASSERT_TRUE(GShownErrors.empty()) << GShownErrors[0];
        const std::filesystem::path LFile = nuvtest::ScratchFolder() / "demo.csv";
        LList->ExportToCSV(LFile.string());
        const std::string LExported = ReadText(LFile);
        const std::string LExpected = ReadText(DemoFolder() / "test" / "expected" / Case.Expected);
        ASSERT_FALSE(LExpected.empty());
        // dodtool names the fields in its first line, the window shows the captions.
        const std::size_t LExportedBody = LExported.find("\r\n") + 2;
        EXPECT_EQ(LExported.substr(LExportedBody), LExpected.substr(LExpected.find("\r\n") + 2));
        if (Case.Header)
        {
            EXPECT_EQ(LExported.substr(0, LExportedBody), Case.Header);
        }
    }
}

} // namespace

namespace
{
TEST_F(DemoViewTest, ExportWritesTheRawFormsOfDodtoolRunOrTheShownFormsAsChosen)
{
    TDODLibEditView* LView = nullptr;
    for (const auto& LItem : FDOD.GetViews())
        if (LItem->GetName() == "Detail")
            LView = LItem.get();
    ASSERT_NE(LView, nullptr);
    FPage->SetDODView(LView);
    FPage->actViewTestExecute();
    TfrmDODViewTestList* LList = FPage->findChildren<TfrmDODViewTestContainer*>().back()->FFrmViewList;
    LList->txtFilter->setText("A.Nr in (3, 40)");
    LList->chkVisibleFieldsOnly->setChecked(false);
    LList->ActionRefresh();
    ASSERT_TRUE(GShownErrors.empty()) << GShownErrors[0];
    const std::filesystem::path LFile = nuvtest::ScratchFolder() / "detail.csv";
    const auto Body = [&] {
        const std::string LText = ReadText(LFile);
        return LText.substr(LText.find("\r\n") + 2);
    };
    // Raw with comma and point: the bytes of dodtool run.
    LList->ExportToCSV(LFile.string());
    const std::string LExpected = ReadText(DemoFolder() / "test" / "expected" / "artikel-detail.csv");
    EXPECT_EQ(Body(), LExpected.substr(LExpected.find("\r\n") + 2));

    // Through the dialog, by keys: the proposed name is the view's, the defaults are ";", decimal comma and
    // the shown forms.
    QString LProposed;
    WhenModal([&](QWidget* AModal) {
        auto* LDialog = qobject_cast<TfrmDODViewTestCSVExport*>(AModal);
        ASSERT_NE(LDialog, nullptr);
        LProposed = LDialog->txtFileName->text();
        LDialog->txtFileName->setFocus();
        LDialog->txtFileName->selectAll();
        QTest::keyClicks(LDialog->txtFileName, QString::fromStdString(LFile.string()));
        PressKey(Qt::Key_Return);
    });
    LList->actExportCSVExecute();
    EXPECT_TRUE(LProposed.endsWith("/Detail.csv")) << LProposed.toStdString();
    const std::string LShown = Body();
    EXPECT_EQ(LShown.substr(0, LShown.find('\n')), "3;Schlüssel Spezial 45 mm;59,54;13;BEF;235;5,474;Ja;23.06.2017;"
                                                   "06.08.2017 11:20;23.07.2017;15:24;\"Schlüssel (Spezial)\r");

    // Raw values with ";" and a decimal comma.
    WhenModal([&](QWidget* AModal) {
        auto* LDialog = qobject_cast<TfrmDODViewTestCSVExport*>(AModal);
        ASSERT_NE(LDialog, nullptr);
        LDialog->txtFileName->setText(QString::fromStdString(LFile.string()));
        FocusOn(LDialog->optRaw);
        PressKey(Qt::Key_Space);
        FocusOn(LDialog->optDecimalPoint);
        PressKey(Qt::Key_Space);
        FocusOn(LDialog->cboSeparator);
        PressKey(Qt::Key_Down);
        PressKey(Qt::Key_Return);
    });
    LList->actExportCSVExecute();
    const std::string LRaw = Body();
    EXPECT_EQ(LRaw.substr(0, LRaw.find('\n')), "3,Schlüssel Spezial 45 mm,59.54,13,BEF,235,5.474,true,2017-06-23,"
                                               "2017-08-06T11:20:56,2017-07-23,15:24:36,\"Schlüssel (Spezial)\r");
    // Raw with ";" and a decimal comma; a text holding the separator is quoted.
    LList->ExportToCSV(LFile.string(), TViewTestCSVFormat{';', ',', false});
    const std::string LRawComma = Body();
    EXPECT_EQ(LRawComma.substr(0, LRawComma.find('\n')), "3;Schlüssel Spezial 45 mm;59,54;13;BEF;235;5,474;true;"
                                                         "2017-06-23;2017-08-06T11:20:56;2017-07-23;15:24:36;"
                                                         "\"Schlüssel (Spezial)\r");
    EXPECT_NE(LRawComma.find("\nMaße und Gewicht laut Datenblatt; Größe 9.\";13991,9;"), std::string::npos)
        << LRawComma;
}
} // namespace
