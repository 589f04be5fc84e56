// A data object reading a million rows of a seven-column view (Refresh) and copying them into a memory
// table (DataCopyToDataset), beside a bare fetch loop of the same select straight over the Firebird
// client library, in one run on one embedded database. Reports the copy's memory against the rows' raw
// size.
#include "BenchSupport.h"
#include "dal/nuvDALConnection.h"
#include "dal/nuvDALQuery.h"
#include "dataobject/nuvMemTable.h"

#include <benchmark/benchmark.h>
#include <firebird/Interface.h>

#include <cstdlib>
#include <malloc.h>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

using namespace nuv;

namespace
{

/// A million rows, unless NUV_BENCH_ROWS says otherwise.
const int RowCount = nuvbench::RowCountOr(1'000'000);

using nuvbench::StatusMegabytes;

/// Lowers the peak resident size to the current size, so VmHWM measures from here on.
void ResetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}


/// The database of the run: a scratch folder with the engine's lock files and a database of RowCount
/// articles, created once and removed at exit.
class TBenchDatabase
{
  public:
    TBenchDatabase() : FDb("bench.fdb") { Fill(); }

    TnuvDALConnection& Connection() const noexcept { return FDb.Connection(); }
    const std::string& Path() const noexcept { return FDb.Path(); }
    /// Bytes of the rows' values as the database holds them: 4 (integer) + the two texts' characters
    /// + 8 (numeric(15,2)) + 8 (double) + 4 (integer date) + 1 (boolean) per row.
    double RawMegabytes() const noexcept { return FRawBytes / (1024.0 * 1024.0); }

  private:
    void Fill()
    {
        nuvbench::CreateArticleTable(FDb.Connection(), RowCount);
        auto Query = FDb.Connection().DAOQueryCreate();
        Query->SetSQL("select sum(char_length(NAME) + char_length(ORT)) as N from ARTIKEL");
        Query->Open();
        FRawBytes = Query->DataSet().Fields()[0].AsFloat() + RowCount * (4.0 + 8 + 8 + 4 + 1);
    }

    nuvbench::TBenchFbDatabase FDb;
    double FRawBytes = 0;
};

TBenchDatabase& Database()
{
    static TBenchDatabase Instance;
    return Instance;
}

std::unique_ptr<nuvbench::TBenchObject> NewObject()
{
    return nuvbench::NewBenchObject(Database().Connection(), nuvbench::ArticleDod);
}

/// The process's user and system CPU time and its page faults over one repetition, as counters: where
/// the time of a copy goes beyond the bare loop (the system's share is mostly first touches of new
/// memory).
class TUsage
{
  public:
    TUsage() { getrusage(RUSAGE_SELF, &FStart); }
    void Report(benchmark::State& AState) const
    {
        rusage End{};
        getrusage(RUSAGE_SELF, &End);
        AState.counters["user_ms"] = Milliseconds(End.ru_utime) - Milliseconds(FStart.ru_utime);
        AState.counters["sys_ms"] = Milliseconds(End.ru_stime) - Milliseconds(FStart.ru_stime);
        AState.counters["faults"] = static_cast<double>(End.ru_minflt - FStart.ru_minflt);
    }

  private:
    static double Milliseconds(const timeval& ATime) { return ATime.tv_sec * 1e3 + ATime.tv_usec / 1e3; }
    rusage FStart{};
};

// ---------------------------------------------------------------------------------------------------------
// The bare loop: attach, prepare the data object's select, fetch every row into the message buffer.

template <class T> using TRef = nuvbench::TFbRef<T>;

std::int64_t BareFetch(const std::string& ASQL)
{
    nuvbench::TBareFbAttachment Bare(Database().Path());
    Firebird::ThrowStatusWrapper& Status = Bare.Status();
    Firebird::IAttachment* Attachment = Bare.Attachment();
    TRef<Firebird::ITransaction> Transaction(Attachment->startTransaction(&Status, 0, nullptr));
    TRef<Firebird::IStatement> Statement(Attachment->prepare(&Status, Transaction.get(), 0, ASQL.c_str(), 3,
                                                             Firebird::IStatement::PREPARE_PREFETCH_METADATA));
    TRef<Firebird::IMessageMetadata> Meta(Statement->getOutputMetadata(&Status));
    std::vector<unsigned char> Buffer(Meta->getMessageLength(&Status));
    const unsigned KeyOffset = Meta->getOffset(&Status, 0);
    TRef<Firebird::IResultSet> Cursor(
        Statement->openCursor(&Status, Transaction.get(), nullptr, nullptr, Meta.get(), 0));
    std::int64_t Sum = 0;
    while (Cursor->fetchNext(&Status, Buffer.data()) == Firebird::IStatus::RESULT_OK)
    {
        std::int32_t Key;
        std::memcpy(&Key, Buffer.data() + KeyOffset, sizeof Key);
        Sum += Key;
    }
    Cursor->close(&Status);
    Cursor.release();
    Transaction->commit(&Status);
    Transaction.release();
    Bare.Detach();
    return Sum;
}

void BM_BareFetch(benchmark::State& AState)
{
    const std::string SQL = NewObject()->GetDODef().GetSQLSelect();
    for (auto _ : AState)
    {
        const TUsage Usage;
        benchmark::DoNotOptimize(BareFetch(SQL));
        Usage.Report(AState);
    }
    AState.counters["rows_per_s"] =
        benchmark::Counter(static_cast<double>(RowCount) * AState.iterations(), benchmark::Counter::kIsRate);
}

/// Bytes the allocator has handed out and not yet got back, in megabytes.
double HeapMegabytes()
{
    const struct mallinfo2 Info = mallinfo2();
    return static_cast<double>(Info.uordblks + Info.hblkhd) / (1024.0 * 1024.0);
}

/// One Refresh and copy with its memory counters.
void CopyOnce(benchmark::State& AState, double ARawMB)
{
    auto Object = NewObject();
    TnuvMemTable Table;
    ResetPeak();
    const double StartRSS = StatusMegabytes("VmRSS");
    const double Start = HeapMegabytes();
    Object->Refresh();
    Object->DataCopyToDataset(Table);
    const double AfterCopy = HeapMegabytes();
    if (Table.RecordCount() != RowCount)
        AState.SkipWithError("falsche Zeilenzahl");
    AState.counters["raw_MB"] = ARawMB;
    AState.counters["copy_MB"] = AfterCopy - Start;
    AState.counters["copy_per_raw"] = (AfterCopy - Start) / ARawMB;
    AState.counters["peak_MB"] = StatusMegabytes("VmHWM") - StartRSS;
    AState.counters["peak_per_raw"] = (StatusMegabytes("VmHWM") - StartRSS) / ARawMB;
}

/// Refresh, then DataCopyToDataset, as the view test runs them: the copy reads the result once, forward,
/// so the resident peak is the memory table plus about one batch of the query's rows.
void BM_RefreshAndCopy(benchmark::State& AState)
{
    const double RawMB = Database().RawMegabytes();
    for (auto _ : AState)
    {
        const TUsage Usage;
        CopyOnce(AState, RawMB);
        Usage.Report(AState); // freeing the table and the data object belongs to the repetition
    }
    AState.counters["rows_per_s"] =
        benchmark::Counter(static_cast<double>(RowCount) * AState.iterations(), benchmark::Counter::kIsRate);
}

// The copy runs first, on a heap that has not yet held a million rows, so that the resident peaks mean
// something; each runs once per process run of three repetitions.
BENCHMARK(BM_RefreshAndCopy)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(BM_BareFetch)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
