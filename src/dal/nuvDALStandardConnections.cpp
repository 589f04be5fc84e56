#include "dal/nuvDALStandardConnections.h"

#include "dal/nuvDALConnection.h"
#include "dal/nuvDALConnectionFB_IB.h"

void RegisterStandardConnections()
{
    // The order is part of the contract: a type registered first is the one a look-up finds.
    // "ADO-MSSQL" is registered here, in front of "Firebird-IB", once its connection class exists.
    if (!TnuvDALConnectionFactory::IsRegistered("Firebird-IB"))
        TnuvDALConnectionFactory::RegisterConnetion(
            "Firebird-IB", MakeConnectionClass<TnuvDALConnectionFB_IB>("TnuvDALConnectionFB_IB"));
}
