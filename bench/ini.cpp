// Reading an AppConfig.ini of 100,000 keys: once as a whole file, then as the start reads it (the reader,
// the connection manager's list of connections, the main connection's section), with the keys in one
// section and spread over 10,000 sections.
#include "dal/nuvDALConnectionManager.h"
#include "dal/nuvIniFile.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace nuv;

namespace
{

constexpr int KeyCount = 100'000;

/// Removes the files written for the run when the program ends.
struct TWrittenFiles
{
    std::vector<std::string> Names;
    ~TWrittenFiles()
    {
        for (const std::string& Name : Names)
            std::filesystem::remove(Name);
    }
} WrittenFiles;

/// Writes the file once per shape and gives its name; AKeysPerSection keys go into each section.
std::string ConfigFile(int AKeysPerSection)
{
    const std::string Name = (std::filesystem::temp_directory_path() /
                              ("nuv-bench-ini-" + std::to_string(getpid()) + "-" + std::to_string(AKeysPerSection)))
                                 .string();
    if (std::filesystem::exists(Name))
        return Name;
    WrittenFiles.Names.push_back(Name);
    std::ofstream File(Name, std::ios::binary);
    File << "[App-Standard]\nConnectionMain=Main\n\n[Main]\nConnectionType=Firebird-IB\nSQLDialect=3\n"
            "Database=/srv/demo.fdb\n";
    for (int Key = 0; Key < KeyCount; ++Key)
    {
        if (Key % AKeysPerSection == 0)
            File << "\n[Abschnitt" << Key / AKeysPerSection << "]\nConnectionType=Firebird-IB\n";
        File << "Schluessel" << Key << " = Wert " << Key << " ;mit Text dahinter\n";
    }
    return Name;
}

void BM_ReadFile(benchmark::State& AState)
{
    const std::string Name = ConfigFile(static_cast<int>(AState.range(0)));
    for (auto _ : AState)
    {
        const TnuvIniFile Ini(Name);
        benchmark::DoNotOptimize(Ini.ReadString("Main", "Database", ""));
    }
    AState.SetItemsProcessed(AState.iterations() * KeyCount);
}

// What the start does with the file: read it, list the connections, build the main connection.
void BM_StartRead(benchmark::State& AState)
{
    const std::string Name = ConfigFile(static_cast<int>(AState.range(0)));
    for (auto _ : AState)
    {
        const TnuvIniFile Ini(Name);
        TnuvDALConnectionManager Manager;
        Manager.SetCfgFile(Ini);
        benchmark::DoNotOptimize(
            Manager.RetriveConnection(nullptr, Ini.ReadString("App-Standard", "ConnectionMain", "Main")));
    }
    AState.SetItemsProcessed(AState.iterations() * KeyCount);
}

BENCHMARK(BM_ReadFile)->Arg(KeyCount)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartRead)->Arg(KeyCount)->Arg(10)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
