#include "dal/nuvDALStandardConnections.h"

#if NUV_WITH_FIREBIRD
#include "dal/firebird/nuvFirebirdConnections.h"
#endif
#if NUV_WITH_ODBC
#include "dal/odbc/nuvOdbcConnections.h"
#endif

namespace nuv
{

void RegisterStandardConnections()
{
    // The order is part of the contract: a type registered first is the one a look-up finds.
#if NUV_WITH_ODBC
    RegisterOdbcConnections();
#endif
#if NUV_WITH_FIREBIRD
    RegisterFirebirdConnections();
#endif
}

} // namespace nuv
