/*
 * Adds the "Firebird-IB" connection type to the connection factory, skipping registration when
 * that name is already registered.
 */
#include "dal/firebird/nuvFirebirdConnections.h"

#include "dal/firebird/nuvDALConnectionFB_IB.h"
#include "dal/nuvDALConnection.h"

namespace nuv
{

void RegisterFirebirdConnections()
{
    if (!TnuvDALConnectionFactory::IsRegistered("Firebird-IB"))
        TnuvDALConnectionFactory::RegisterConnetion(
            "Firebird-IB", MakeConnectionClass<TnuvDALConnectionFB_IB>("TnuvDALConnectionFB_IB"));
}

} // namespace nuv
