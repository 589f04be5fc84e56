// The view test of Objwright on the embedded demo, on Qt's offscreen platform: the view "Main" of
// AuftragPos.dod (100,000 order positions, four tables joined) with the filter cleared. Measured is the
// whole path a user waits for, the query (Refresh), the copy into the memory table and the display (one
// node per row, then a painted page), and each of these parts on its own.
#include "app/nuvAppServiceProviderDB.h"
#include "dal/nuvDALConnection.h"
#include "dal/nuvDALStandardConnections.h"
#include "dataobject/nuvMemTable.h"
#include "forms/nuvFApplication.h"
#include "objwright/DODEditGenericDataObject.h"
#include "objwright/FDODViewTestContainer.h"
#include "objwright/FDODViewTestList.h"

#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <cstdlib>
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

/// The service provider with its main connection on the demo database.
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
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    StoreASP(nullptr);
    return 0;
}
