// The memory table with a million rows of eight columns: appending them, building the key index,
// searching a key, and the memory the rows take.
#include "BenchSupport.h"
#include "dataobject/nuvMemTable.h"

#include <benchmark/benchmark.h>

#include <array>
#include <fstream>
#include <random>
#include <string>

using namespace nuv;

namespace
{

constexpr int RowCount = 1'000'000;

using nuvbench::StatusMegabytes;

void DefineColumns(TnuvMemTable& ATable)
{
    auto& Defs = ATable.FieldDefs();
    Defs.Add("ID", TFieldType::ftInteger);
    Defs.Add("Name", TFieldType::ftString, 40);
    Defs.Add("Ort", TFieldType::ftString, 30);
    Defs.Add("Preis", TFieldType::ftCurrency);
    Defs.Add("Menge", TFieldType::ftFloat);
    Defs.Add("Datum", TFieldType::ftDate);
    Defs.Add("Aktiv", TFieldType::ftBoolean);
    Defs.Add("Nummer", TFieldType::ftLargeint);
}

/// Appends RowCount rows through the fields, as a caller fills a table. IDs are a permutation of
/// 0..RowCount-1 so that an index on them has real work to do.
void AppendRows(TnuvMemTable& ATable)
{
    std::array<TField*, 8> F{};
    for (int I = 0; I < 8; ++I)
        F[I] = &ATable.Fields()[I];
    static const char* const Towns[] = {"Berlin", "Hamburg", "München", "Köln", "Frankfurt am Main"};
    for (int I = 0; I < RowCount; ++I)
    {
        ATable.Append();
        // ID is I * 7919 mod RowCount; since 7919 shares no factor with 1,000,000, the IDs cover
        // 0..RowCount-1 once each in a scattered order, e.g. I=1 gives 7919 and I=127 gives
        // 1,005,713 mod 1,000,000 = 5713.
        F[0]->SetAsVariant(TVariant(static_cast<std::int32_t>((I * 7919LL) % RowCount)));
        F[1]->SetAsVariant(TVariant("Kunde Nummer " + std::to_string(I)));
        F[2]->SetAsVariant(TVariant(Towns[I % 5]));
        F[3]->SetAsVariant(TVariant::FromCurrency(I * 0.01));
        F[4]->SetAsVariant(TVariant(I * 1.5));
        F[5]->SetAsVariant(TVariant::FromDateTime(45000 + I % 3650));
        F[6]->SetAsVariant(TVariant(I % 2 == 0));
        // The product is taken in 64 bits because the last row gives 999,999 * 1,000,003, about
        // 10^12, far beyond the range of std::int32_t.
        F[7]->SetAsVariant(TVariant(std::int64_t{I} * 1'000'003));
        ATable.Post();
    }
}

void BM_AppendMillionRows(benchmark::State& AState)
{
    for (auto _ : AState)
    {
        // rows_MB is the growth of the resident set across defining, opening and filling the
        // table, so it also counts whatever the table allocates beside the rows.
        const double Before = StatusMegabytes("VmRSS");
        TnuvMemTable Table;
        DefineColumns(Table);
        Table.Open();
        AppendRows(Table);
        const double After = StatusMegabytes("VmRSS");
        AState.counters["rows_MB"] = After - Before;
        AState.counters["peak_MB"] = StatusMegabytes("VmHWM");
        benchmark::DoNotOptimize(Table.RecordCount());
    }
    AState.counters["rows_per_s"] =
        benchmark::Counter(static_cast<double>(RowCount) * AState.iterations(), benchmark::Counter::kIsRate);
}
// A single iteration, since one run already appends a million rows.
BENCHMARK(BM_AppendMillionRows)->Iterations(1)->Unit(benchmark::kMillisecond);

/// One table of RowCount rows shared by the search benchmarks.
TnuvMemTable& FilledTable()
{
    // The lambda runs only on the first call, which comes before a benchmark's timed loop, so
    // filling the table is never part of a measured time.
    static TnuvMemTable* Table = [] {
        auto* Result = new TnuvMemTable; // kept for the whole run
        DefineColumns(*Result);
        Result->Open();
        AppendRows(*Result);
        return Result;
    }();
    return *Table;
}

void BM_BuildIndex(benchmark::State& AState)
{
    TnuvMemTable& Table = FilledTable();
    for (auto _ : AState)
    {
        // Setting an empty name first means each iteration changes the index from none to ID, not
        // to the name it already has.
        Table.SetIndexFieldNames("");
        Table.SetIndexFieldNames("ID");
    }
}
BENCHMARK(BM_BuildIndex)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_FindKey(benchmark::State& AState)
{
    TnuvMemTable& Table = FilledTable();
    // The fixed seed makes every run search the same sequence of keys.
    Table.SetIndexFieldNames("ID");
    std::mt19937 Random(42);
    std::uniform_int_distribution<int> Key(0, RowCount - 1);
    for (auto _ : AState)
        benchmark::DoNotOptimize(Table.FindKey(TVariant(Key(Random))));
    // VmHWM is the peak resident size of the process so far, including the table and its index.
    AState.counters["peak_MB"] = StatusMegabytes("VmHWM");
}
BENCHMARK(BM_FindKey);

void BM_LocateWithoutIndex(benchmark::State& AState)
{
    TnuvMemTable& Table = FilledTable();
    Table.SetIndexFieldNames("ID");
    std::mt19937 Random(42);
    std::uniform_int_distribution<int> Key(0, RowCount - 1);
    // Every drawn key k matches the Nummer that AppendRows wrote for row k, e.g. k=5 gives
    // 5,000,015, so each search finds a row on a column the ID index does not cover.
    for (auto _ : AState)
        benchmark::DoNotOptimize(Table.Locate("Nummer", TVariant(std::int64_t{Key(Random)} * 1'000'003)));
}
BENCHMARK(BM_LocateWithoutIndex)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
