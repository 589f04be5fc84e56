#pragma once

#include "dal/nuvDALConnection.h"
#include "dal/nuvDALConnectionManager.h"

#include <memory>
#include <string_view>

namespace nuv
{

/// Opens a connection without a configuration file, for programs and tests:
///
///     auto Connection = nuv::Connect("Firebird-IB", {{"Database", "/data/shop.fdb"},
///                                                    {"User_Name", "SYSDBA"}, {"Password", "masterkey"}});
///
/// AConnectionType is a registered connection type ("Firebird-IB", "ADO-MSSQL"; the standard types need
/// no registration of your own); AParameters are the keys a connection section of AppConfig.ini holds
/// for that type ("Database", "User_Name", "Password", "SQLDialect", "SQLTrace", ...), applied exactly as
/// the connection manager applies a section. Returns the open connection; the caller owns it. Raises the
/// factory's error (an Exception) for an unknown type, and the connection's own error when
/// Setup or Open fails (nothing stays open then).
std::unique_ptr<TnuvDALConnection> Connect(std::string_view AConnectionType,
                                           const TnuvConnectionParameters& AParameters);

} // namespace nuv
