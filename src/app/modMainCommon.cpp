#include "app/modMainCommon.h"

#include "app/nuvAppServiceProviderDB.h"
#include "dal/nuvDALConnection.h"

#include <memory>

namespace nuv
{

TdmMainCommon::TdmMainCommon(void* AOwner) : FOwner(AOwner) {}

TdmMainCommon::~TdmMainCommon()
{
    FServiceProvider = nullptr;
    // Freeing closes the main connection, whose destructor never throws.
    StoreASP(nullptr);
}

bool TdmMainCommon::ActionStartup()
{
    const std::string ExeName = RetrieveApplicationExeName();

    auto Provider = std::make_unique<TnuvAppServiceProviderDB>();
    FServiceProvider = Provider.get();
    StoreASP(std::move(Provider));

    if (!FAppConfigFile.empty())
        FServiceProvider->SetAppConfigFile(FAppConfigFile);
    FServiceProvider->SetAppExeName(ExeName);
    FServiceProvider->SetOwner(this);
    // A program that opens the main connection itself (OpenMainConnection) can work without it, so the
    // connection is only set up here for the programs that cannot.
    if (FAutoConnect)
    {
        FServiceProvider->InitMainConnection();
        DoBeforeOpenConnectionMain();
        FServiceProvider->Connection()->Open();
    }
    return InternalExecute();
}

void TdmMainCommon::DoBeforeOpenConnectionMain() {}

bool TdmMainCommon::InternalExecute()
{
    return true;
}

} // namespace nuv
