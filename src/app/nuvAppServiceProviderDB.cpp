#include "app/nuvAppServiceProviderDB.h"

#include "dal/nuvDALConnection.h"
#include "dal/nuvDALConnectionManager.h"
#include "dal/nuvIniFile.h"
#include "dataobject/nuvDataObject.h"
#include "dataobject/nuvDataObjectManager.h"
#include "dataobject/nuvSQLTrace.h"
#include "foundation/nuvFileUtil.h"

namespace nuv
{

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
    // The temporary folder is shared with other users: the trace's folders must be ours alone.
    const std::string TempFolder = IncludeTrailingPathDelimiter(GetTempPath());
    CreatePath(TempFolder);
    CreatePrivateFolder(TempFolder + "TARN");
    CreatePrivateFolder(TempFolder + "TARN/DOTrace");
    const std::string TraceFolder = TempFolder + "TARN/DOTrace/";
    FDOTraceFileName = TraceFolder + FAppName + "-Trace.sql";
    TnuvDOTraceSettings::SetTraceFileName(FDOTraceFileName);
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

void TnuvAppServiceProviderDB::SetDOTraceEnabled(bool AEnabled) noexcept
{
    FDOTraceEnabled = AEnabled;
    TnuvDOTraceSettings::SetTraceEnabled(AEnabled);
}

TnuvAppServiceProviderDB* RetrieveASPDB() noexcept
{
    return dynamic_cast<TnuvAppServiceProviderDB*>(RetrieveASP());
}

} // namespace nuv
