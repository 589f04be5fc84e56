#include "dal/nuvConnect.h"

#include "dal/nuvDALStandardConnections.h"

#include <string>

namespace nuv
{

std::unique_ptr<TnuvDALConnection> Connect(std::string_view AConnectionType,
                                           const TnuvConnectionParameters& AParameters)
{
    RegisterStandardConnections();
    std::unique_ptr<TnuvDALConnection> Connection = TnuvDALConnectionFactory::CreateInstance(nullptr, AConnectionType);
    // A section names its type among its keys; the connection sees the same parameters either way.
    Connection->Parameters().SetValue("ConnectionType", AConnectionType);
    TnuvDALConnectionManager::ConfigureConnection(*Connection, AParameters);
    Connection->Open();
    return Connection;
}

} // namespace nuv
