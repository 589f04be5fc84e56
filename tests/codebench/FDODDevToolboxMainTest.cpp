#include "codebench/FDODDevToolboxMain.h"

#include "codebench/FDODDevToolbox.h"
#include "codebench/FDTBDODNavgator.h"
#include "codebench/FDTBDODViewFieldList.h"

#include "CodebenchTestSupport.h"

#include <QHeaderView>
#include <QMessageBox>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>

#include <csignal>

using namespace nuv;

namespace
{
class MainWindowTest : public TCodebenchTest
{
  protected:
    static std::unique_ptr<TfrmDODDevToolboxMain> Open()
    {
        auto LMain = std::make_unique<TfrmDODDevToolboxMain>();
        LMain->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(LMain.get()));
        return LMain;
    }
    static TfrmDTBDODNavgator& Navigator(const TfrmDODDevToolboxMain& AMain)
    {
        return *AMain.FrmDODDevToolbox()->FrmDODNavigator();
    }
    static TnuvVirtualTreeview& FieldGrid(const TfrmDODDevToolboxMain& AMain)
    {
        return *Navigator(AMain).FrmViewFields()->grdMain();
    }
    static std::vector<int> ColumnWidths(const TnuvVirtualTreeview& AGrid)
    {
        std::vector<int> LWidths;
        for (int I = 0; I < AGrid.ColumnCount(); ++I)
            LWidths.push_back(AGrid.header()->sectionSize(I));
        return LWidths;
    }
    /// Every caption and cell text of the grid is shown whole in its column, and the first column lies
    /// inside the grid (the others may need the scroll bar in a window that fits a small screen).
    static void ExpectNothingCutOff(TnuvVirtualTreeview& AGrid)
    {
        for (int I = 0; I < AGrid.ColumnCount(); ++I)
            EXPECT_GE(AGrid.header()->sectionSize(I), AGrid.header()->sectionSizeHint(I))
                << FromQt(AGrid.Column(I).Text);
        EXPECT_LE(AGrid.header()->sectionSize(0), AGrid.viewport()->width());
        ASSERT_NE(AGrid.GetFirst(), nullptr);
        for (TnuvVirtualNode* N = AGrid.GetFirst(); N; N = AGrid.GetNext(N))
            for (int I = 0; I < AGrid.ColumnCount(); ++I)
                EXPECT_TRUE(AGrid.CutOffCellText(N, I).isEmpty()) << FromQt(AGrid.CutOffCellText(N, I));
    }
};
} // namespace

TEST_F(MainWindowTest, AtTheFirstStartNoCaptionOrValueIsCutOff)
{
    WriteListFile({{DOD("Mehrfach.dod"), "2024-03-06T08:00:00"}, {DOD("Einfach.dod"), "2024-03-05T08:00:00"}});
    const auto LMain = Open();
    EXPECT_EQ(LMain->windowTitle(), QStringLiteral("DOD Entwickler-Werkzeuge"));
    ExpectNothingCutOff(*Navigator(*LMain).grdMain());
    ExpectNothingCutOff(FieldGrid(*LMain));
    // The window fits the screen, frame and title bar included, and would fit a 1280 x 800 one, although its
    // lists want more.
    const QRect LScreen = LMain->screen()->availableGeometry();
    EXPECT_LE(LMain->width() + 16, LScreen.width());
    EXPECT_LE(LMain->height() + 48, LScreen.height());
    EXPECT_GT(LMain->sizeHint().width(), 1280);
    EXPECT_EQ(DTBFirstStartSize(LMain->sizeHint(), QSize(1280, 800)).width(), 1264);
}

TEST(FirstStartSize, FitsTheSmallerOfTheScreenAnd1280x800)
{
    struct TCase
    {
        QSize Wanted, Available, Expected;
    };
    const TCase Cases[] = {
        {{1500, 700}, {1280, 800}, {1264, 700}},  // too wide for a laptop
        {{1500, 900}, {1920, 1080}, {1264, 752}}, // a large screen: still what a 1280 x 800 one shows
        {{1500, 900}, {1024, 600}, {1008, 552}},  // a smaller screen bounds it further
        {{600, 400}, {1280, 800}, {800, 548}},    // never smaller than the form's own size
    };
    for (const TCase& C : Cases)
    {
        SCOPED_TRACE(C.Available.width());
        EXPECT_EQ(DTBFirstStartSize(C.Wanted, C.Available), C.Expected);
    }
}

TEST_F(MainWindowTest, BothListsGrowWithTheWindow)
{
    const auto LMain = Open();
    const QSplitter* LSplitter = Navigator(*LMain).spNavigatorWidth;
    const QList<int> LBefore = LSplitter->sizes();
    LMain->resize(LMain->width() + 200, LMain->height());
    QTRY_VERIFY(LSplitter->sizes() != LBefore);
    EXPECT_GT(LSplitter->sizes()[0], LBefore[0]);
    EXPECT_GT(LSplitter->sizes()[1], LBefore[1]);
}

TEST_F(MainWindowTest, WindowSizeSplitterAndColumnWidthsAreKeptBetweenRuns)
{
    QList<int> LSplitterSizes;
    std::vector<int> LNavigatorColumns;
    std::vector<int> LFieldColumns;
    {
        const auto LMain = Open();
        LMain->resize(760, 520);
        QTRY_COMPARE(LMain->size(), QSize(760, 520));
        // The user drags the splitter 40 pixels to the left and widens two columns.
        QSplitter* LSplitter = Navigator(*LMain).spNavigatorWidth;
        QWidget* LHandle = LSplitter->handle(1);
        const QList<int> LBefore = LSplitter->sizes();
        const QPoint LFrom = LHandle->rect().center();
        QTest::mousePress(LHandle, Qt::LeftButton, {}, LFrom);
        QTest::mouseMove(LHandle, LFrom - QPoint(40, 0));
        QTest::mouseRelease(LHandle, Qt::LeftButton, {}, LFrom - QPoint(40, 0));
        EXPECT_EQ(LSplitter->sizes()[0], LBefore[0] - 40);
        Navigator(*LMain).grdMain()->header()->resizeSection(0, 150);
        FieldGrid(*LMain).header()->resizeSection(4, 260);
        LSplitterSizes = LSplitter->sizes();
        LNavigatorColumns = ColumnWidths(*Navigator(*LMain).grdMain());
        LFieldColumns = ColumnWidths(FieldGrid(*LMain));
    }
    const auto LMain = Open();
    EXPECT_EQ(LMain->size(), QSize(760, 520));
    EXPECT_EQ(Navigator(*LMain).spNavigatorWidth->sizes(), LSplitterSizes);
    EXPECT_EQ(ColumnWidths(*Navigator(*LMain).grdMain()), LNavigatorColumns);
    EXPECT_EQ(ColumnWidths(FieldGrid(*LMain)), LFieldColumns);
    EXPECT_EQ(LNavigatorColumns[0], 150);
    EXPECT_EQ(LFieldColumns[4], 260);
}

TEST_F(MainWindowTest, TermAndIntEndTheProgramTheNormalWayAndTheListIsWritten)
{
    for (const int LSignal : {SIGTERM, SIGINT})
    {
        SCOPED_TRACE(LSignal);
        std::error_code LError;
        fs::remove(ListFile(), LError);
        {
            const auto LMain = Open();
            Navigator(*LMain).OpenDOD(DOD("Einfach.dod"));
            struct sigaction LHandler
            {
            };
            sigaction(LSignal, nullptr, &LHandler);
            ASSERT_NE(LHandler.sa_handler, SIG_DFL); // else the signal would end the test program
            QTimer::singleShot(0, [LSignal] { std::raise(LSignal); });
            QTimer LTimeout;
            LTimeout.setSingleShot(true);
            QObject::connect(&LTimeout, &QTimer::timeout, [] { QCoreApplication::exit(99); });
            LTimeout.start(10000);
            EXPECT_EQ(QApplication::exec(), 0);
        }
        EXPECT_NE(ReadFile(ListFile()).find("FileName=\"" + DOD("Einfach.dod") + "\""), std::string::npos);
    }
    // The window took its handlers with it.
    struct sigaction LHandler
    {
    };
    sigaction(SIGTERM, nullptr, &LHandler);
    EXPECT_EQ(LHandler.sa_handler, SIG_DFL);
}

TEST_F(MainWindowTest, WithoutTheDatabaseTheToolboxSaysSoOnceAndStillShowsDefinitions)
{
    WriteListFile({{DOD("Mehrfach.dod"), "2024-03-06T08:00:00"}});
    const std::string LReason = DTBOpenMainConnection(); // the fixture's database file does not exist
    ASSERT_FALSE(LReason.empty());
    EXPECT_EQ(LReason.rfind("Die Datenbankverbindung \"Main\" kann nicht geöffnet werden:\n", 0), 0u) << LReason;
    // As the program does: the window learns it is offline before it is shown; the note comes once the
    // window is visible, over it.
    auto LMain = std::make_unique<TfrmDODDevToolboxMain>();
    LMain->SetOffline(LReason);
    LMain->SetOffline(LReason); // said once
    EXPECT_TRUE(LMain->Offline());
    std::vector<std::string> LNotes;
    bool LOverTheVisibleWindow = false;
    TfrmDODDevToolboxMain::ShowNoteProc = [&](QWidget* AParent, const QString& ANote) {
        LNotes.push_back(FromQt(ANote));
        LOverTheVisibleWindow = AParent == LMain.get() && LMain->isVisible();
    };
    QApplication::processEvents();
    EXPECT_TRUE(LNotes.empty()); // not before the window
    LMain->show();
    QTRY_COMPARE(LNotes.size(), 1u);
    EXPECT_EQ(LNotes[0], LReason);
    EXPECT_TRUE(LOverTheVisibleWindow);
    LMain->hide();
    LMain->show();
    QTest::qWait(100);
    EXPECT_EQ(LNotes.size(), 1u);
    TfrmDODDevToolboxMain::ShowNoteProc = nullptr;
    EXPECT_TRUE(GShownInformations.empty());
    const QList<QLabel*> LLabels = LMain->sbMain->findChildren<QLabel*>();
    EXPECT_TRUE(std::any_of(LLabels.begin(), LLabels.end(), [](const QLabel* ALabel) {
        return ALabel->isVisible() && ALabel->text() == QStringLiteral("Offline: ohne Datenbank");
    }));
    // Definitions, views and fields are there all the same.
    EXPECT_EQ(Navigator(*LMain).ShownDOD()->FFileName, DOD("Mehrfach.dod"));
    EXPECT_EQ(FieldGrid(*LMain).RootNodeCount(), 4);
}
