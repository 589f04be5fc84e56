// dodtool verify on the demo's eight definitions against a database with the demo's schema, after the
// connection is open: what a pre-commit hook pays beyond the start-up. Each iteration is a fresh verifier
// (nothing asked of the database before is known) in its own read-only transaction.

#include "BenchSupport.h"

#include "dal/nuvDALQuery.h"
#include "tools/dodtool/nuvDODToolVerify.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

using namespace nuv;

namespace
{

const std::filesystem::path DemoFolder = NUV_DEMO_DIR;

std::string ReadFile(const std::filesystem::path& AFile)
{
    std::ifstream In(AFile, std::ios::binary);
    std::ostringstream Text;
    Text << In.rdbuf();
    return Text.str();
}

void BM_VerifyDemoDefinitions(benchmark::State& AState)
{
    nuvbench::TBenchFbDatabase Database("verify.fdb");
    TnuvDALConnection& Connection = Database.Connection();
    auto Script = Connection.DAOQueryCreate();
    Script->SetSQL(ReadFile(DemoFolder / "sql" / "schema.sql"));
    Script->Execute();
    const std::string Folder = (DemoFolder / "dod").string();
    const std::vector<std::string> Files = CollectDefinitionFiles(std::span(&Folder, 1));
    for (auto _ : AState)
    {
        std::vector<TDODFinding> Findings;
        Connection.TranStartReadOnly();
        TDODVerifier Verifier(Connection);
        for (const std::string& File : Files)
            Verifier.VerifyFile(File, Findings);
        Connection.TranRollback();
        if (!Findings.empty())
            throw std::runtime_error(FindingsToJson(Findings));
        benchmark::DoNotOptimize(Findings);
    }
    AState.counters["definitions"] = static_cast<double>(Files.size());
}
BENCHMARK(BM_VerifyDemoDefinitions)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
