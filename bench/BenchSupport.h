#pragma once

// What several benchmarks share: the process's memory figures, a scratch Firebird database built once
// per run (embedded engine) and a bare attachment over the client library for the fetch loops the
// datasets are measured against.

#include "dal/nuvDALConnection.h"
#include "dal/nuvDALStandardConnections.h"

#include <firebird/Interface.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

using namespace nuv;

namespace nuvbench
{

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

/// A scratch folder <tmp>/nuv-bench-<pid> with the engine's lock and temporary files and a new database
/// AFileName in it, reached over a "Firebird-IB" connection (SYSDBA, dialect 3). The destructor drops the
/// database and removes the folder.
class TBenchFbDatabase
{
  public:
    explicit TBenchFbDatabase(const std::string& AFileName)
    {
        FFolder = std::filesystem::temp_directory_path() / ("nuv-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(FFolder);
        setenv("FIREBIRD_LOCK", FFolder.c_str(), 1);
        setenv("FIREBIRD_TMP", FFolder.c_str(), 1);
        RegisterStandardConnections();
        FPath = (FFolder / AFileName).string();
        FConnection = TnuvDALConnectionFactory::CreateInstance(nullptr, "Firebird-IB");
        auto& Params = FConnection->Parameters();
        Params.SetValue("User_Name", "SYSDBA");
        Params.SetValue("Password", "masterkey");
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
    const std::string& Path() const noexcept { return FPath; }

  private:
    std::filesystem::path FFolder;
    std::string FPath;
    std::unique_ptr<TnuvDALConnection> FConnection;
};

/// Releases a reference-counted client interface.
template <class T> struct TFbRelease
{
    void operator()(T* AInterface) const noexcept { AInterface->release(); }
};
template <class T> using TFbRef = std::unique_ptr<T, TFbRelease<T>>;

/// An attachment to APath straight over the client library (SYSDBA, UTF8); errors raise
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
            Dpb->insertString(&FStatus, isc_dpb_user_name, "SYSDBA");
            Dpb->insertString(&FStatus, isc_dpb_password, "masterkey");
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

} // namespace nuvbench
