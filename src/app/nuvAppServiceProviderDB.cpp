#include "app/nuvAppServiceProviderDB.h"

#include "dal/nuvDALConnection.h"
#include "dal/nuvDALConnectionManager.h"
#include "dal/nuvIniFile.h"
#include "foundation/nuvFileUtil.h"

TnuvAppServiceProviderDB::TnuvAppServiceProviderDB() : FConnectionManager(std::make_unique<TnuvDALConnectionManager>())
{
}

TnuvAppServiceProviderDB::~TnuvAppServiceProviderDB()
{
    // The connection goes before the manager that made it; neither needs the other, but a connection
    // never outlives the provider's view of the configuration.
    FConnection.reset();
    FConnectionManager.reset();
}

void TnuvAppServiceProviderDB::SetAppExeName(const std::string& AExeName)
{
    TnuvAppServiceProvider::SetAppExeName(AExeName);
    const std::string TraceFolder = IncludeTrailingPathDelimiter(GetTempPath()) + "TARN/DOTrace/";
    CreatePath(TraceFolder);
    FDOTraceFileName = TraceFolder + FAppName + "-Trace.sql";
}

void TnuvAppServiceProviderDB::SetCfgPath(const std::string& APath)
{
    TnuvAppServiceProvider::SetCfgPath(APath);
    FConnectionName = FAppConfig->ReadString("App-Standard", "ConnectionMain", "Main");
    FConnectionManager->SetCfgFileName(FAppConfig->FileName());
    FDOCfgPath = IncludeTrailingPathDelimiter(APath) + "DOD";
}

void TnuvAppServiceProviderDB::InitMainConnection()
{
    FConnection = FConnectionManager->RetriveConnection(FOwner, FConnectionName);
}

TnuvAppServiceProviderDB* RetrieveASPDB() noexcept
{
    return dynamic_cast<TnuvAppServiceProviderDB*>(RetrieveASP());
}
