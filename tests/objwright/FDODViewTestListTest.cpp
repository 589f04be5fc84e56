// The view test window: keyless views listed by position, sorting by column, CSV export, the window kept
// with the failing statement, a cancelled refresh, and the demo's aggregate views against dodtool run.

#include "ObjwrightTestSupport.h"

#include "objwright/FDODEditView.h"
#include "objwright/FDODViewTestContainer.h"
#include "objwright/FDODViewTestList.h"
#include "objwright/FDODViewTestSQL.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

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

    // A statement that fails at once: the window opens all the same, on its SQL page.
    GShownErrors.clear();
    FDOD.GetTables().GetItem(0).GetData().SetName("KUNDE_GIBTS_NICHT");
    FPage->SetDODView(&View(0));
    EXPECT_THROW(FPage->actViewTestExecute(), std::exception);
    const auto LWindows = FPage->findChildren<TfrmDODViewTestContainer*>();
    ASSERT_EQ(LWindows.size(), 2);
    TfrmDODViewTestContainer* LFailed = LWindows.back();
    EXPECT_TRUE(LFailed->isVisible());
    EXPECT_EQ(LFailed->pgcMain->currentIndex(), 1);
    EXPECT_NE(LFailed->FFrmViewSQL->GetSQL().find("KUNDE_GIBTS_NICHT"), std::string::npos);
    EXPECT_FALSE(LFailed->FFrmViewSQL->GetErrorMessage().empty());
    // Going back to the rows page does not run the failing statement again.
    LFailed->pgcMain->setCurrentIndex(0);
    EXPECT_TRUE(GShownErrors.empty());
}

TEST_F(ViewTestWindowTest, CancelledRefreshLeavesThePreviousRows)
{
    FDatabase->Database().Execute("set term ^ ;\nexecute block as declare I integer = 10; begin "
                                  "while (I < 2510) do begin insert into KUNDE (ID, NAME, ORT) values (:I, 'X', 'Y'); "
                                  "I = I + 1; end end^");
    View(0).SetViewPKName(""); // by position as well
    FPage->SetDODView(&View(0));
    FPage->actViewTestExecute();
    TfrmDODViewTestList* LList = FPage->findChildren<TfrmDODViewTestContainer*>().back()->FFrmViewList;
    LList->txtFilter->setText("K.ID <= 3");
    LList->ActionRefresh();
    ASSERT_EQ(LList->grdMain()->RootNodeCount(), 3);
    std::vector<std::int64_t> LReports;
    LList->OnProgress = [&LReports](std::int64_t ARows) {
        LReports.push_back(ARows);
        return ARows < 2000;
    };
    LList->txtFilter->clear();
    LList->ActionRefresh();
    EXPECT_EQ(LReports, (std::vector<std::int64_t>{1000, 2000}));
    EXPECT_EQ(ColumnTexts(LList->grdMain(), 1), (std::vector<std::string>{"Anna", "Bruno", "Carla"}));
    EXPECT_TRUE(LList->lblStatus->text().startsWith("Abgebrochen"));
    LList->OnProgress = [](std::int64_t) { return true; };
    LList->ActionRefresh();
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
