#pragma once

#include "app/nuvAppServiceProvider.h"
#include "dal/nuvDALConnectionManager.h"

#include <memory>
#include <string>

namespace nuv
{

/// The service provider of the database programs: besides the folders and the configuration file it
/// owns the data object manager, the connection manager (pointed at the same configuration file), the
/// main connection and the SQL trace settings. The trace folder is created when the program file is set;
/// the trace file name and switch are handed on to the data objects' process-wide trace settings.
class TnuvDataObjectManager;

class TnuvAppServiceProviderDB : public TnuvAppServiceProvider
{
  public:
    /// The base part, then a new data object manager and a new connection manager; trace switch off.
    TnuvAppServiceProviderDB();
    /// Frees the main connection and the managers.
    ~TnuvAppServiceProviderDB() override;

    /// The base steps (all folders and the configuration), then names the trace file
    /// `TARN/DOTrace/<program>-Trace.sql` in the user's runtime folder (GetUserRuntimePath, never a name in
    /// the shared temporary folder that another user could take first). The TARN/DOTrace folders are made
    /// only when a trace is switched on: by SetDOTraceEnabled or by a main connection with "SQLTrace".
    void SetAppExeName(const std::string& AExeName) override;
    /// The base steps, then: the main connection's name from [App-Standard] "ConnectionMain" (default
    /// "Main"), the connection manager pointed at the configuration file, and the definition folder.
    void SetCfgPath(const std::string& APath) override;

    /// Creates the main connection from the section ConnectionName through the connection manager; it
    /// is set up but not opened, and replaces a previous one; a connection that traces gets the trace
    /// folder made. Errors of the manager and the factory propagate (a missing section, an unregistered
    /// type, bad parameters), and CreatePrivateFolder's when the trace folder cannot be the user's alone.
    void InitMainConnection();
    /// For a program that can work without the database: sets up the main connection when it is not
    /// (InitMainConnection) and opens it. Returns empty when it is open, else why not (the error's
    /// message); the program then goes on without the database, with Connection() nullptr when the
    /// connection could not even be set up (no configuration file, no section).
    std::string OpenMainConnection();

    /// The data object manager; the provider creates and frees it and calls nothing on it.
    TnuvDataObjectManager& DataObjectManager() const noexcept { return *FDataObjectManager; }
    TnuvDALConnectionManager& ConnectionManager() const noexcept { return *FConnectionManager; }
    /// The main connection, owned by the provider; nullptr until InitMainConnection.
    TnuvDALConnection* Connection() const noexcept { return FConnection.get(); }
    /// The name of the main connection's configuration section.
    const std::string& ConnectionName() const noexcept { return FConnectionName; }
    /// The object handed to connections as their owner (the main data module); not owned.
    void* Owner() const noexcept { return FOwner; }
    void SetOwner(void* AOwner) noexcept { FOwner = AOwner; }
    /// The folder of the definition files: CfgPath + "/DOD".
    const std::string& DOCfgPath() const noexcept { return FDOCfgPath; }
    /// The full name of the SQL trace file.
    const std::string& DOTraceFileName() const noexcept { return FDOTraceFileName; }
    /// The process-wide SQL trace switch; off unless a program turns it on (each connection's "SQLTrace"
    /// parameter serves instead).
    bool DOTraceEnabled() const noexcept { return FDOTraceEnabled; }
    /// Sets the switch here and in the data objects' trace settings; switching it on makes the trace
    /// folder (raising as InitMainConnection when it cannot).
    void SetDOTraceEnabled(bool AEnabled);

  protected:
    /// Makes TARN/DOTrace, the trace file's folders, the user's alone.
    void PrepareTraceFolder() const;

    std::unique_ptr<TnuvDataObjectManager> FDataObjectManager;
    std::unique_ptr<TnuvDALConnectionManager> FConnectionManager;
    std::unique_ptr<TnuvDALConnection> FConnection;
    std::string FConnectionName;
    void* FOwner = nullptr;
    std::string FDOCfgPath;
    std::string FDOTraceFileName;
    bool FDOTraceEnabled = false;
};

/// The stored provider as a database provider; nullptr when none is stored or the stored one is not a
/// TnuvAppServiceProviderDB.
TnuvAppServiceProviderDB* RetrieveASPDB() noexcept;

} // namespace nuv
