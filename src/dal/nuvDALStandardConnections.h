#pragma once

namespace nuv
{

/// Registers the connection types that every program offers with the factory, in their fixed order
/// ("ADO-MSSQL", then "Firebird-IB"); a build without a backend (NUV_WITH_ODBC, NUV_WITH_FIREBIRD off)
/// lacks its types. Each type is registered once however often this is called.
/// Every connection manager calls it when created; call it yourself only to create connections through
/// TnuvDALConnectionFactory without a manager.
void RegisterStandardConnections();

} // namespace nuv
