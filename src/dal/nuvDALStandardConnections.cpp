#include "dal/nuvDALStandardConnections.h"

#include "dal/nuvDALConnection.h"
#include "dal/nuvDALConnectionADO_MSSQL.h"
#include "dal/nuvDALConnectionFB_IB.h"
#include "dal/odbc/nuvDALConnectionADO_PG.h"

namespace nuv
{

void RegisterStandardConnections()
{
    // The order is part of the contract: a type registered first is the one a look-up finds.
    if (!TnuvDALConnectionFactory::IsRegistered("ADO-MSSQL"))
        TnuvDALConnectionFactory::RegisterConnetion(
            "ADO-MSSQL", MakeConnectionClass<TnuvDALConnectionADO_MSSQL>("TnuvDALConnectionADO_MSSQL"));
    if (!TnuvDALConnectionFactory::IsRegistered("Firebird-IB"))
        TnuvDALConnectionFactory::RegisterConnetion(
            "Firebird-IB", MakeConnectionClass<TnuvDALConnectionFB_IB>("TnuvDALConnectionFB_IB"));
    if (!TnuvDALConnectionFactory::IsRegistered("ODBC-PostgreSQL"))
        TnuvDALConnectionFactory::RegisterConnetion(
            "ODBC-PostgreSQL", MakeConnectionClass<TnuvDALConnectionADO_PG>("TnuvDALConnectionADO_PG"));
}

} // namespace nuv
