// The view test of Objwright on the embedded demo, on Qt's offscreen platform: the view "Main" of
// AuftragPos.dod (100,000 order positions, four tables joined) with the filter cleared. Measured is the
// whole path a user waits for, the query (Refresh), the copy into the memory table and the display (one
// node per row, then a painted page), and each of these parts on its own.
//
// The view test over a million rows of a seven-column table (a database of its own, built at the start):
// the time from "Aktualisieren" until the first rows are painted, the whole read while the grid grows,
// and the data object's plain Refresh and copy of the same rows, the baseline of the whole read.
#include "BenchSupport.h"
#include "app/nuvAppServiceProviderDB.h"
#include "dal/nuvDALConnection.h"
#include "dal/nuvDALStandardConnections.h"
#include "dataobject/nuvMemTable.h"
#include "forms/nuvFApplication.h"
#include "objwright/DODEditGenericDataObject.h"
#include "objwright/FDODViewTestContainer.h"
#include "objwright/FDODViewTestList.h"

#include <QApplication>
#include <QCheckBox>
#include <QEventLoop>
#include <QLineEdit>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>

using namespace nuv;

namespace
{

const std::filesystem::path DemoFolder = std::filesystem::path(NUV_BUILD_DIR) / "bench" / "demo";

/// The service provider with its main connection on the demo database, or on the million rows (see
/// UseMillionRows).
class TBenchProvider : public TnuvAppServiceProviderDB
{
  public:
    TBenchProvider()
    {
        RegisterStandardConnections();
        FConnection = TnuvDALConnectionFactory::CreateInstance(nullptr, "Firebird-IB");
        FConnection->Parameters().SetValue("ConnectionType", "Firebird-IB");
        FConnection->Parameters().SetValue("User_Name", "SYSDBA");
        FConnection->Parameters().SetValue("Password", "");
        FConnection->Parameters().SetValue("Database", (DemoFolder / "Data" / "Demo.fdb").string());
        FConnection->Parameters().SetValue("SQLDialect", "3");
        FConnection->Setup();
        FConnection->Open();
    }
    /// Windows created from here on read the million rows; the demo's connection stays for the windows
    /// that use it.
    void UseMillionRows(const std::string& APath)
    {
        if (FDemo)
            return;
        auto LConnection = TnuvDALConnectionFactory::CreateInstance(nullptr, "Firebird-IB");
        LConnection->Parameters().SetValue("ConnectionType", "Firebird-IB");
        LConnection->Parameters().SetValue("User_Name", nuvbench::TBenchFbDatabase::UserName());
        LConnection->Parameters().SetValue("Password", nuvbench::TBenchFbDatabase::Password());
        LConnection->Parameters().SetValue("Database", APath);
        LConnection->Parameters().SetValue("SQLDialect", "3");
        LConnection->Setup();
        LConnection->Open();
        FDemo = std::move(FConnection);
        FConnection = std::move(LConnection);
    }

  private:
    std::unique_ptr<TnuvDALConnection> FDemo;
};

std::string Definition()
{
    std::ifstream LStream(DemoFolder / "Config" / "DOD" / "AuftragPos.dod", std::ios::binary);
    if (!LStream)
        throw std::runtime_error("AuftragPos.dod fehlt im Demo-Ordner");
    std::ostringstream LText;
    LText << LStream.rdbuf();
    return LText.str();
}

/// Opens a view test as "View Testen" does, with the filter cleared before the first query.
std::unique_ptr<TfrmDODViewTestContainer> OpenViewTest()
{
    std::unique_ptr<TfrmDODViewTestContainer> LContainer(nuvCreateForm<TfrmDODViewTestContainer>(nullptr));
    std::istringstream LStream(Definition());
    LContainer->DODLoadFromStream(LStream, "Main");
    LContainer->FFrmViewList->txtFilter->clear();
    LContainer->ActionRefresh();
    LContainer->show();
    return LContainer;
}

TfrmDODViewTestContainer& Shared()
{
    static std::unique_ptr<TfrmDODViewTestContainer> LContainer = OpenViewTest();
    return *LContainer;
}

void Paint(TfrmDODViewTestList& AList)
{
    benchmark::DoNotOptimize(AList.grdMain()->viewport()->grab());
}

// Opening the window: load the definition, query, copy, display, paint the first page.
void BM_OpenViewTest(benchmark::State& AState)
{
    for (auto _ : AState)
    {
        auto LContainer = OpenViewTest();
        Paint(*LContainer->FFrmViewList);
        AState.counters["rows"] = LContainer->FFrmViewList->grdMain()->RootNodeCount();
    }
}
BENCHMARK(BM_OpenViewTest)->Unit(benchmark::kMillisecond)->Iterations(3);

// "Aktualisieren" in an open window: the same path without creating the window.
void BM_RefreshViewTest(benchmark::State& AState)
{
    TfrmDODViewTestList& LList = *Shared().FFrmViewList;
    for (auto _ : AState)
    {
        LList.ActionRefresh();
        Paint(LList);
    }
    AState.counters["rows"] = LList.grdMain()->RootNodeCount();
}
BENCHMARK(BM_RefreshViewTest)->Unit(benchmark::kMillisecond)->Iterations(3);

// The parts: the query with every row fetched, then the copy into the memory table (its query not timed).
void BM_DataObjectRefresh(benchmark::State& AState)
{
    TDODEditGenericDataObject& LDO = *Shared().FFrmViewList->GetDOMain();
    for (auto _ : AState)
        LDO.Refresh();
    AState.counters["rows"] = LDO.GetRecordCount();
}
BENCHMARK(BM_DataObjectRefresh)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DataCopyToDataset(benchmark::State& AState)
{
    TDODEditGenericDataObject& LDO = *Shared().FFrmViewList->GetDOMain();
    TnuvMemTable LTable;
    for (auto _ : AState)
    {
        // The copy reads the result once: each copy needs a fresh one.
        AState.PauseTiming();
        LDO.Refresh();
        AState.ResumeTiming();
        LDO.DataCopyToDataset(LTable);
    }
    AState.counters["rows"] = LTable.RecordCount();
}
BENCHMARK(BM_DataCopyToDataset)->Unit(benchmark::kMillisecond)->Iterations(3);

// The display of rows already in the memory table.
void BM_DisplayViewTest(benchmark::State& AState)
{
    TfrmDODViewTestList& LList = *Shared().FFrmViewList;
    for (auto _ : AState)
    {
        LList.ActionDisplay();
        Paint(LList);
    }
}
BENCHMARK(BM_DisplayViewTest)->Unit(benchmark::kMillisecond)->Iterations(3);

// Scrolling: a jump to a random place and the painted page.
void BM_ScrollViewTest(benchmark::State& AState)
{
    TfrmDODViewTestList& LList = *Shared().FFrmViewList;
    QScrollBar* LBar = LList.grdMain()->verticalScrollBar();
    std::mt19937 LRandom(7);
    std::uniform_int_distribution<int> LPosition(0, LBar->maximum());
    for (auto _ : AState)
    {
        LBar->setValue(LPosition(LRandom));
        Paint(LList);
    }
}
BENCHMARK(BM_ScrollViewTest)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------------------------------------
// A million rows

const int MillionRowCount = [] {
    const char* LRows = std::getenv("NUV_BENCH_ROWS");
    return LRows ? std::atoi(LRows) : 1'000'000;
}();

/// The database of the million rows and the view test window over them, made by MillionRows; freed in
/// main before the service provider with the window's connection goes.
std::unique_ptr<nuvbench::TBenchFbDatabase> GMillionRowsDatabase;
std::unique_ptr<TfrmDODViewTestContainer> GMillionRowsWindow;

/// The view test window over the million rows, opened once: the database is built first.
TfrmDODViewTestContainer& MillionRows()
{
    if (GMillionRowsWindow)
        return *GMillionRowsWindow;
    GMillionRowsDatabase = std::make_unique<nuvbench::TBenchFbDatabase>("viewtest.fdb");
    nuvbench::CreateArticleTable(GMillionRowsDatabase->Connection(), MillionRowCount);
    static_cast<TBenchProvider*>(RetrieveASPDB())->UseMillionRows(GMillionRowsDatabase->Path());
    GMillionRowsWindow.reset(nuvCreateForm<TfrmDODViewTestContainer>(nullptr));
    std::istringstream LStream(nuvbench::ArticleDod);
    GMillionRowsWindow->DODLoadFromStream(LStream, "Main");
    GMillionRowsWindow->FFrmViewList->chkVisibleFieldsOnly->setChecked(false); // every column
    GMillionRowsWindow->resize(1200, 800);
    GMillionRowsWindow->show();
    return *GMillionRowsWindow;
}

/// The CPU time of the calling thread (the query's fetch runs in it).
double ThreadCPUMilliseconds()
{
    timespec LTime{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &LTime);
    return static_cast<double>(LTime.tv_sec) * 1e3 + static_cast<double>(LTime.tv_nsec) / 1e6;
}

/// Runs the events until the list's read has ended.
void WaitForTheRead(TfrmDODViewTestList& AList)
{
    if (!AList.IsReading())
        return;
    QEventLoop LLoop;
    QObject::connect(&AList, &TfrmDODViewTestList::ReadingFinished, &LLoop, &QEventLoop::quit);
    LLoop.exec();
}

// "Aktualisieren" until the first rows are painted (wall time); the rest of the read is not timed.
void BM_FirstRowsPainted(benchmark::State& AState)
{
    TfrmDODViewTestList& LList = *MillionRows().FFrmViewList;
    for (auto _ : AState)
    {
        const auto LStart = std::chrono::steady_clock::now();
        const double LStartCPU = ThreadCPUMilliseconds();
        LList.ActionRefresh();
        Paint(LList);
        AState.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - LStart).count());
        // On a loaded machine the wall time mostly shows other programs; the thread's CPU time does not.
        AState.counters["first_rows_cpu_ms"] = ThreadCPUMilliseconds() - LStartCPU;
        AState.counters["first_rows"] = LList.grdMain()->RootNodeCount();
        WaitForTheRead(LList);
    }
    AState.counters["rows"] = LList.grdMain()->RootNodeCount();
}
BENCHMARK(BM_FirstRowsPainted)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// The whole read: "Aktualisieren", every step with its rows shown, the last page painted.
void BM_ViewTestWholeRead(benchmark::State& AState)
{
    TfrmDODViewTestList& LList = *MillionRows().FFrmViewList;
    for (auto _ : AState)
    {
        LList.ActionRefresh();
        WaitForTheRead(LList);
        Paint(LList);
    }
    AState.counters["rows"] = LList.grdMain()->RootNodeCount();
}
BENCHMARK(BM_ViewTestWholeRead)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(3);

// The baseline: the window's data object, Refresh and DataCopyToDataset into a memory table.
void BM_PlainRefreshAndCopy(benchmark::State& AState)
{
    TDODEditGenericDataObject& LDO = *MillionRows().FFrmViewList->GetDOMain();
    for (auto _ : AState)
    {
        TnuvMemTable LTable;
        LDO.Refresh();
        LDO.DataCopyToDataset(LTable);
        AState.counters["rows"] = LTable.RecordCount();
    }
}
BENCHMARK(BM_PlainRefreshAndCopy)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(3);

void PrepareDemo()
{
    const std::string LCommand = std::string("'") + NUV_SOURCE_DIR + "/scripts/prepare-demo' '" + NUV_BUILD_DIR +
                                 "' '" + DemoFolder.string() + "' >/dev/null";
    if (std::system(LCommand.c_str()) != 0)
        throw std::runtime_error("scripts/prepare-demo ist fehlgeschlagen");
}

} // namespace

int main(int AArgc, char** AArgv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    PrepareDemo();
    QApplication LApplication(AArgc, AArgv);
    StoreASP(std::make_unique<TBenchProvider>());
    benchmark::Initialize(&AArgc, AArgv);
    nuvbench::TRatioReporter LReporter;
    benchmark::RunSpecifiedBenchmarks(&LReporter);
    LReporter.PrintRatios("BM_PlainRefreshAndCopy", "the plain Refresh + copy of a million rows", "WholeRead");
    std::fflush(stdout);
    GMillionRowsWindow.reset();
    benchmark::Shutdown();
    StoreASP(nullptr);
    return 0;
}
