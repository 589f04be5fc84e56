#pragma once

/// Registers the connection types that every program offers with the factory, in their fixed order
/// ("ADO-MSSQL", then "Firebird-IB"). Each type is registered once however often this is called;
/// programs and tests call it at start, before the first connection is created.
void RegisterStandardConnections();
