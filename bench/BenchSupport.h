#pragma once

// What several benchmarks share: the number of rows of a run, the process's memory figures, a scratch
// Firebird database built once per run (embedded engine), a data object read from a definition text, and
// a bare attachment over the client library for the loops the library is measured against.

#include "dal/nuvDALConnection.h"
#include "dal/nuvDALQuery.h"
#include "dal/nuvDALStandardConnections.h"
#include "dal/firebird/nuvFbConfigRoot.h"
#include "dataobject/TextDataObject.h"
#include "dataobject/nuvDataObject.h"
#include "testsupport/FbTestServer.h"

#include <benchmark/benchmark.h>
#include <firebird/Interface.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

using namespace nuv;

namespace nuvbench
{

/// The rows of a run: NUV_BENCH_ROWS for a quick run (or one under callgrind), else ADefault.
inline int RowCountOr(int ADefault)
{
    const char* Rows = std::getenv("NUV_BENCH_ROWS");
    return Rows ? std::atoi(Rows) : ADefault;
}

/// A line of /proc/self/status in megabytes ("VmHWM": peak resident size, "VmRSS": current).
inline double StatusMegabytes(const std::string& AKey)
{
    std::ifstream Status("/proc/self/status");
    std::string Line;
    while (std::getline(Status, Line))
        if (Line.rfind(AKey + ":", 0) == 0)
            return std::stod(Line.substr(AKey.size() + 1)) / 1024.0; // the line is in kB
    return 0;
}

/// Whether the run's database lies on a Firebird server on 127.0.0.1 (NUV_BENCH_SERVER=1), reached over
/// the wire, rather than in the embedded engine.
inline bool OnServer()
{
    const char* Server = std::getenv("NUV_BENCH_SERVER");
    return Server && std::string_view(Server) == "1";
}

/// With NUV_BENCH_WIRE_BUFFER=N the client library of this process reads a configuration of its own
/// with TcpRemoteBufferSize = N (bytes of the wire's packets, 1448 to 32767; Firebird's default is
/// 8192), which decides how many rows one fetch over the wire brings; its configuration root is ARoot.
/// It must run before the first attachment.
inline void ConfigureClientWireBuffer(const std::filesystem::path& ARoot)
{
    const char* Size = std::getenv("NUV_BENCH_WIRE_BUFFER");
    if (!Size || !*Size)
        return;
    nuvfb::LayOutConfigRoot(ARoot.string(),
                            std::string("ServerMode = SuperClassic\nTcpRemoteBufferSize = ") + Size + "\n");
    setenv("FIREBIRD", ARoot.c_str(), 1);
}

/// The database server of the run (NUV_BENCH_SERVER=1): the tests' private server, started at the first
/// use and ended with the process.
inline nuvtest::TFbTestServer& Server()
{
    return nuvtest::FbTestServer();
}

/// A scratch folder with the engine's lock and temporary files and a new database AFileName in it,
/// reached over a "Firebird-IB" connection (dialect 3): <tmp>/nuv-bench-<pid> for the embedded engine
/// (SYSDBA), the server's folder with its user when OnServer(). The destructor drops the database and
/// removes the folder.
class TBenchFbDatabase
{
  public:
    explicit TBenchFbDatabase(const std::string& AFileName)
    {
        FFolder = OnServer() ? nuvtest::ScratchFolder()
                             : std::filesystem::temp_directory_path() / ("nuv-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(FFolder);
        ConfigureClientWireBuffer(FFolder / "client");
        setenv("FIREBIRD_LOCK", FFolder.c_str(), 1);
        setenv("FIREBIRD_TMP", FFolder.c_str(), 1);
        RegisterStandardConnections();
        FPath = OnServer() ? Server().DatabaseName(FFolder / AFileName) : (FFolder / AFileName).string();
        FConnection = TnuvDALConnectionFactory::CreateInstance(nullptr, "Firebird-IB");
        auto& Params = FConnection->Parameters();
        Params.SetValue("User_Name", UserName());
        Params.SetValue("Password", Password());
        Params.SetValue("Database", FPath);
        Params.SetValue("SQLDialect", "3");
        FConnection->Setup();
        FConnection->DatabaseCreate(FPath);
    }
    ~TBenchFbDatabase()
    {
        try
        {
            FConnection->DatabaseDrop(FPath);
        }
        catch (...)
        {
            // The folder goes anyway.
        }
        FConnection.reset();
        std::error_code Error;
        std::filesystem::remove_all(FFolder, Error);
    }
    TBenchFbDatabase(const TBenchFbDatabase&) = delete;
    TBenchFbDatabase& operator=(const TBenchFbDatabase&) = delete;

    TnuvDALConnection& Connection() const noexcept { return *FConnection; }
    /// The database's name for a connection (with the server's address in front when OnServer()).
    const std::string& Path() const noexcept { return FPath; }
    static std::string UserName() { return OnServer() ? Server().UserName() : "SYSDBA"; }
    static std::string Password() { return OnServer() ? Server().Password() : "masterkey"; }

  private:
    std::filesystem::path FFolder;
    std::string FPath;
    std::unique_ptr<TnuvDALConnection> FConnection;
};

/// A data object loaded from a definition text.
class TBenchObject : public nuvtest::TTextDataObject<TBenchObject>
{
    friend class TnuvCustomDataObject;

  public:
    static constexpr const char* ObjectClassName = "TBenchObject";

  protected:
    using TTextDataObject::TTextDataObject;
};

/// A data object of the definition text ADod on AConnection.
inline std::unique_ptr<TBenchObject> NewBenchObject(TnuvDALConnection& AConnection, const char* ADod)
{
    auto Object = TnuvCustomDataObject::Create<TBenchObject>(AConnection);
    Object->Load(ADod);
    return Object;
}

/// A definition of one view over the table ARTIKEL (CreateArticleTable), all seven fields.
inline const char* const ArticleDod = R"(<?xml version="1.0" encoding="UTF-8"?>
<DataObject MainTableAlias="A" MainTablePKName="ART_Nr" MainTablePKValueMode="CUSTM" MainViewName="Main">
  <Tables><Table Name="ARTIKEL" Alias="A" FieldPrefix="ART"/></Tables>
  <Fields>
    <Field FieldAlias="ART_Nr" TblAlias="A" Name="NR" DataType="Int"/>
    <Field FieldAlias="ART_Name" TblAlias="A" Name="NAME" DataType="String" Width="40"/>
    <Field FieldAlias="ART_Ort" TblAlias="A" Name="ORT" DataType="String" Width="30"/>
    <Field FieldAlias="ART_Preis" TblAlias="A" Name="PREIS" DataType="Money"/>
    <Field FieldAlias="ART_Menge" TblAlias="A" Name="MENGE" DataType="Float"/>
    <Field FieldAlias="ART_Datum" TblAlias="A" Name="DATUM" DataType="IntDate"/>
    <Field FieldAlias="ART_Aktiv" TblAlias="A" Name="AKTIV" DataType="Boolean"/>
  </Fields>
  <Views>
    <View Name="Main" ViewPKName="ART_Nr">
      <Fields>
        <Field TblFieldAlias="ART_Nr"/><Field TblFieldAlias="ART_Name"/><Field TblFieldAlias="ART_Ort"/>
        <Field TblFieldAlias="ART_Preis"/><Field TblFieldAlias="ART_Menge"/><Field TblFieldAlias="ART_Datum"/>
        <Field TblFieldAlias="ART_Aktiv"/>
      </Fields>
    </View>
  </Views>
</DataObject>
)";

/// Creates the table ARTIKEL (seven columns: number, two texts, money, double, integer date, boolean)
/// with ARows rows on AConnection.
inline void CreateArticleTable(TnuvDALConnection& AConnection, int ARows)
{
    auto Query = AConnection.DAOQueryCreate();
    Query->SetSQL("create table ARTIKEL (NR integer not null primary key, NAME varchar(40), ORT varchar(30), "
                  "PREIS numeric(15,2), MENGE double precision, DATUM integer, AKTIV boolean)");
    Query->Execute();
    Query->SetSQL("set term ^ ;\n"
                  "execute block as declare I integer = 0; begin\n"
                  "  while (I < " +
                  std::to_string(ARows) +
                  ") do begin\n"
                  "    insert into ARTIKEL values (:I, 'Kunde Nummer ' || :I,\n"
                  "      decode(mod(:I, 5), 0, 'Berlin', 1, 'Hamburg', 2, 'Muenchen', 3, 'Koeln', 'Frankfurt'),\n"
                  "      :I * 0.01, :I * 1.5, 20000101 + mod(:I, 28), mod(:I, 2) = 0);\n"
                  "    I = I + 1;\n"
                  "  end\n"
                  "end^\n"
                  "set term ; ^");
    Query->Execute();
}

/// Releases a reference-counted client interface.
template <class T> struct TFbRelease
{
    void operator()(T* AInterface) const noexcept { AInterface->release(); }
};
template <class T> using TFbRef = std::unique_ptr<T, TFbRelease<T>>;

/// An attachment to APath straight over the client library (the run's user, UTF8); errors raise
/// Firebird::FbException. Detach ends it; the destructor detaches one still open, without errors.
class TBareFbAttachment
{
  public:
    explicit TBareFbAttachment(const std::string& APath)
        : FMaster(Firebird::fb_get_master_interface()), FStatus(FMaster->getStatus()),
          FProvider(FMaster->getDispatcher())
    {
        Firebird::IXpbBuilder* Dpb =
            FMaster->getUtilInterface()->getXpbBuilder(&FStatus, Firebird::IXpbBuilder::DPB, nullptr, 0);
        try
        {
            Dpb->insertString(&FStatus, isc_dpb_user_name, TBenchFbDatabase::UserName().c_str());
            Dpb->insertString(&FStatus, isc_dpb_password, TBenchFbDatabase::Password().c_str());
            Dpb->insertString(&FStatus, isc_dpb_lc_ctype, "UTF8");
            FAttachment.reset(FProvider->attachDatabase(&FStatus, APath.c_str(), Dpb->getBufferLength(&FStatus),
                                                        Dpb->getBuffer(&FStatus)));
        }
        catch (...)
        {
            Dpb->dispose();
            FStatus.dispose();
            throw;
        }
        Dpb->dispose();
    }
    ~TBareFbAttachment()
    {
        try
        {
            Detach();
        }
        catch (...)
        {
            // The reference goes with FAttachment.
        }
        FStatus.dispose();
    }
    TBareFbAttachment(const TBareFbAttachment&) = delete;
    TBareFbAttachment& operator=(const TBareFbAttachment&) = delete;

    Firebird::IAttachment* Attachment() const noexcept { return FAttachment.get(); }
    Firebird::ThrowStatusWrapper& Status() noexcept { return FStatus; }
    void Detach()
    {
        if (!FAttachment)
            return;
        FAttachment->detach(&FStatus);
        FAttachment.release(); // detach released it
    }

  private:
    Firebird::IMaster* FMaster;
    Firebird::ThrowStatusWrapper FStatus;
    TFbRef<Firebird::IProvider> FProvider;
    TFbRef<Firebird::IAttachment> FAttachment;
};

/// Prints the table as usual and keeps each benchmark's CPU time per iteration for the ratios: the
/// median of the repetitions when there are repetitions, else the single run's figure.
class TRatioReporter : public benchmark::ConsoleReporter
{
  public:
    void ReportRuns(const std::vector<Run>& ARuns) override
    {
        ConsoleReporter::ReportRuns(ARuns);
        for (const Run& R : ARuns)
        {
            if (R.error_occurred)
                continue;
            TFigure& Figure = FFigures[R.run_name.function_name];
            if (R.run_type == Run::RT_Iteration)
                Figure.Single = R.GetAdjustedCPUTime();
            else if (R.aggregate_name == "median")
                Figure.Median = R.GetAdjustedCPUTime();
        }
    }
    /// The CPU time of each benchmark whose name contains APart against ABaseline's (named ATitle in the
    /// heading): medians against medians when the baseline was repeated, single runs otherwise.
    void PrintRatios(const std::string& ABaseline, const char* ATitle, std::string_view APart = "BM_") const
    {
        const auto Bare = FFigures.find(ABaseline);
        if (Bare == FFigures.end())
            return;
        const bool Medians = Bare->second.Median > 0;
        if (Bare->second.Time(Medians) <= 0)
            return;
        std::printf("\nCPU time as a ratio to %s (%s):\n", ATitle,
                    Medians ? "medians of the repetitions" : "one run each");
        for (const auto& [Name, Figure] : FFigures)
            if (Name.find(APart) != std::string::npos && Figure.Time(Medians) > 0)
                std::printf("  %-26s %.2fx\n", Name.c_str(), Figure.Time(Medians) / Bare->second.Time(Medians));
    }

  private:
    struct TFigure
    {
        double Single = 0;
        double Median = 0;
        double Time(bool AMedian) const { return AMedian ? Median : Single; }
    };
    std::map<std::string, TFigure> FFigures;
};

} // namespace nuvbench
