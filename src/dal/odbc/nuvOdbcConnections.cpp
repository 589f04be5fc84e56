#include "dal/odbc/nuvOdbcConnections.h"

#include "dal/nuvDALConnection.h"
#include "dal/odbc/nuvDALConnectionADO_MSSQL.h"

namespace nuv
{

void RegisterOdbcConnections()
{
    if (!TnuvDALConnectionFactory::IsRegistered("ADO-MSSQL"))
        TnuvDALConnectionFactory::RegisterConnetion(
            "ADO-MSSQL", MakeConnectionClass<TnuvDALConnectionADO_MSSQL>("TnuvDALConnectionADO_MSSQL"));
}

} // namespace nuv
