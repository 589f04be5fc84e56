// The data list over a memory table of a million rows, on Qt's offscreen platform: building the nodes
// (one per row, holding only the key) and painting a page of cells after a jump to another place, which
// looks every visible row up by its key.
#include "dataobject/nuvMemTable.h"
#include "dataset/nuvField.h"
#include "forms/nuvFCommonDataList.h"

#include <QApplication>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>

using namespace nuv;

namespace
{

constexpr int RowCount = 1'000'000;

/// A data list whose table is filled once, at its first refresh, with RowCount rows in shuffled key order.
class TBenchDataList : public TnuvFrmCommonDataList
{
  public:
    using TnuvFrmCommonDataList::TnuvFrmCommonDataList;

  protected:
    void InternalAfterConstruction() override
    {
        TnuvFrmCommonDataList::InternalAfterConstruction();
        FPKName = "ID";
    }
    void InternalActionInitGridMain() override
    {
        AddDataColumn("ID", "ID", 80);
        AddDataColumn("NAME", "Name", 200);
        AddDataColumn("PREIS", "Preis", 100);
    }
    void InternalActionRefresh() override
    {
        TnuvFrmCommonDataList::InternalActionRefresh();
        if (FDatMain->Active())
            return;
        FDatMain->FieldDefs().Add("ID", TFieldType::ftInteger);
        FDatMain->FieldDefs().Add("NAME", TFieldType::ftString, 40);
        FDatMain->FieldDefs().Add("PREIS", TFieldType::ftFloat);
        FDatMain->Open();
        std::vector<int> Keys(RowCount);
        for (int I = 0; I < RowCount; ++I)
            Keys[I] = I + 1;
        std::shuffle(Keys.begin(), Keys.end(), std::mt19937(42));
        TField& Id = FDatMain->FieldByName("ID");
        TField& Name = FDatMain->FieldByName("NAME");
        TField& Price = FDatMain->FieldByName("PREIS");
        for (int Key : Keys)
        {
            FDatMain->Append();
            Id.SetAsInteger(Key);
            Name.SetAsString("Artikel " + std::to_string(Key));
            Price.SetAsFloat(Key / 100.0);
            FDatMain->Post();
        }
    }
    const TnuvFormClass* RetrieveEditHostClass() override { return nullptr; }
    const TnuvFormClass* RetrieveEditClass() override { return nullptr; }
};

TBenchDataList& List()
{
    static std::unique_ptr<TBenchDataList> LList = [] {
        std::unique_ptr<TBenchDataList> L(nuvCreateForm<TBenchDataList>(nullptr));
        L->resize(800, 600);
        L->show();
        L->ActionRefresh(); // fills the table and displays it once
        return L;
    }();
    return *LList;
}

// The display of a refresh: one node per row, the table walked in stored order, the key index restored.
void BM_DisplayMillionRows(benchmark::State& AState)
{
    TBenchDataList& L = List();
    for (auto _ : AState)
        L.ActionDisplay();
    AState.counters["rows"] = L.grdMain()->RootNodeCount();
}
BENCHMARK(BM_DisplayMillionRows)->Unit(benchmark::kMillisecond)->Iterations(5);

// Jumping to a random place and painting the visible page: every visible cell is looked up by key.
void BM_ScrollAndPaintPage(benchmark::State& AState)
{
    TBenchDataList& L = List();
    QScrollBar* Bar = L.grdMain()->verticalScrollBar();
    std::mt19937 Random(7);
    std::uniform_int_distribution<int> Position(0, Bar->maximum());
    for (auto _ : AState)
    {
        Bar->setValue(Position(Random));
        benchmark::DoNotOptimize(L.grdMain()->viewport()->grab()); // renders the visible cells now
    }
}
BENCHMARK(BM_ScrollAndPaintPage)->Unit(benchmark::kMillisecond);

} // namespace

int main(int AArgc, char** AArgv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication LApplication(AArgc, AArgv);
    benchmark::Initialize(&AArgc, AArgv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
