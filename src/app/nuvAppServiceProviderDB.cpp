/*
 * Adds the database parts to the folder and configuration provider: the managers, the main
 * connection and the SQL trace. The SetCfgPath override, reached through the base setters, reads
 * the connection name and points the connection manager at the configuration. SetAppExeName then
 * names the trace file. InitMainConnection or OpenMainConnection builds the connection from that
 * name later, and the trace folders are made only once tracing is switched on.
 */
#include "app/nuvAppServiceProviderDB.h"

#include "dal/nuvDALConnection.h"
#include "dal/nuvDALConnectionManager.h"
#include "dal/nuvIniFile.h"
#include "dataobject/nuvDataObject.h"
#include "dataobject/nuvDataObjectManager.h"
#include "dataobject/nuvSQLTrace.h"
#include "foundation/nuvFileUtil.h"

#include <filesystem>

namespace nuv
{

namespace
{
/// The trace file's folder below the user's runtime folder.
constexpr const char* TraceFolderName = "TARN/DOTrace/";
} // namespace

TnuvAppServiceProviderDB::TnuvAppServiceProviderDB()
    : FDataObjectManager(std::make_unique<TnuvDataObjectManager>()),
      FConnectionManager(std::make_unique<TnuvDALConnectionManager>())
{
}

TnuvAppServiceProviderDB::~TnuvAppServiceProviderDB()
{
    FDataObjectManager.reset();
    FConnectionManager.reset();
    FConnection.reset();
}

void TnuvAppServiceProviderDB::SetAppExeName(const std::string& AExeName)
{
    TnuvAppServiceProvider::SetAppExeName(AExeName);
    // Not in the shared temporary folder itself, where another user could take the name first; the folder
    // is made when a trace is switched on (PrepareTraceFolder).
    FDOTraceFileName = GetUserRuntimePath() + TraceFolderName + FAppName + "-Trace.sql";
    TnuvDOTraceSettings::SetTraceFileName(FDOTraceFileName);
}

void TnuvAppServiceProviderDB::PrepareTraceFolder() const
{
    const std::filesystem::path Folder = std::filesystem::path(FDOTraceFileName).parent_path();
    // The two levels are made parent first: with the trace file named by SetAppExeName, that is
    // TARN and then TARN/DOTrace below the runtime folder.
    CreatePrivateFolder(Folder.parent_path().string());
    CreatePrivateFolder(Folder.string());
}

void TnuvAppServiceProviderDB::SetCfgPath(const std::string& APath)
{
    TnuvAppServiceProvider::SetCfgPath(APath);
    // FAppConfig is never null here, because the base SetCfgPath either reloads the existing
    // reader or creates a new one.
    FConnectionName = FAppConfig->ReadString("App-Standard", "ConnectionMain", "Main");
    FConnectionManager->SetCfgFile(*FAppConfig);
    FDOCfgPath = IncludeTrailingPathDelimiter(APath) + "DOD";
}

void TnuvAppServiceProviderDB::InitMainConnection()
{
    FConnection = FConnectionManager->RetriveConnection(FOwner, FConnectionName);
    if (FConnection->TraceEnabled() && !FDOTraceFileName.empty())
        PrepareTraceFolder();
}

std::string TnuvAppServiceProviderDB::OpenMainConnection()
{
    try
    {
        // A connection that is already set up is reused, so only opening it is tried again.
        if (!FConnection)
            InitMainConnection();
        FConnection->Open();
        return {};
    }
    catch (const std::exception& E)
    {
        // Any std::exception, from setup or from Open, is returned as the reason instead of
        // leaving the call.
        return E.what();
    }
}

void TnuvAppServiceProviderDB::SetDOTraceEnabled(bool AEnabled)
{
    // The folder is made before either switch changes, so a failure there leaves both switches as
    // they were.
    if (AEnabled && !FDOTraceFileName.empty())
        PrepareTraceFolder();
    FDOTraceEnabled = AEnabled;
    TnuvDOTraceSettings::SetTraceEnabled(AEnabled);
}

TnuvAppServiceProviderDB* RetrieveASPDB() noexcept
{
    return dynamic_cast<TnuvAppServiceProviderDB*>(RetrieveASP());
}

} // namespace nuv
