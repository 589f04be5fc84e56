#pragma once

namespace nuv
{

/// Registers the Firebird connection type "Firebird-IB" with the factory, once however often this is
/// called. RegisterStandardConnections calls it in a build with Firebird.
void RegisterFirebirdConnections();

} // namespace nuv
