#pragma once

namespace nuv
{

/// Registers the connection types that run over ODBC ("ADO-MSSQL") with the factory, each once however
/// often this is called. RegisterStandardConnections calls it in a build with ODBC.
void RegisterOdbcConnections();

} // namespace nuv
