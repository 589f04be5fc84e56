/*
 * Registers the two ODBC-based connection classes with the connection factory under their names. A
 * name the factory already knows is skipped, so repeated calls leave one registration for each
 * name.
 */
#include "dal/odbc/nuvOdbcConnections.h"

#include "dal/nuvDALConnection.h"
#include "dal/odbc/nuvDALConnectionADO_MSSQL.h"
#include "dal/odbc/nuvDALConnectionADO_PG.h"

namespace nuv
{

void RegisterOdbcConnections()
{
    if (!TnuvDALConnectionFactory::IsRegistered("ADO-MSSQL"))
        TnuvDALConnectionFactory::RegisterConnetion(
            "ADO-MSSQL", MakeConnectionClass<TnuvDALConnectionADO_MSSQL>("TnuvDALConnectionADO_MSSQL"));
    if (!TnuvDALConnectionFactory::IsRegistered("ODBC-PostgreSQL"))
        TnuvDALConnectionFactory::RegisterConnetion(
            "ODBC-PostgreSQL", MakeConnectionClass<TnuvDALConnectionADO_PG>("TnuvDALConnectionADO_PG"));
}

} // namespace nuv
