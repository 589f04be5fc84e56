/*
 * Manages the ODBC connection handles and the statements on them, and quotes connection-string
 * values. EnsureConnected allocates the environment once and a fresh connection handle for each
 * connect, then sets the default database again. Disconnect frees the handle of every statement in
 * TImpl::Statements and can first read their open cursors into their buffers. MakeWayFor reads
 * other statements' cursors to their end before one runs. ReleaseIfIdle combines an open-result
 * counter with the Keep flag to decide when the server connection is given up.
 */
#include "dal/odbc/nuvOdbc.h"

#include "dal/odbc/nuvOdbcImpl.h"

#include <algorithm>

namespace nuv
{

namespace nuvodbc
{

// ---- Connection ----

void TOdbcConnection::TImpl::EnsureConnected()
{
    if (IsConnected)
        return;
    // The environment outlives disconnects. It asks for ODBC 3 behavior before any connection
    // handle is allocated from it.
    if (!Env)
    {
        Env.Allocate(SQL_NULL_HANDLE);
        Check(SQLSetEnvAttr(Env.Get(), SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0),
              SQL_HANDLE_ENV, Env.Get(), "SQLSetEnvAttr");
    }
    Dbc.Allocate(Env.Get());
    // A server that accepts the connection but never answers must not hold the program forever. A driver
    // without timeouts (a local file database) refuses the attributes: nothing to wait for there.
    const auto Timeout = reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(ConnectTimeout));
    SQLSetConnectAttr(Dbc.Get(), SQL_ATTR_LOGIN_TIMEOUT, Timeout, SQL_IS_UINTEGER);
    SQLSetConnectAttr(Dbc.Get(), SQL_ATTR_CONNECTION_TIMEOUT, Timeout, SQL_IS_UINTEGER);
    // Copied into a zero-terminated buffer because SQLDriverConnect takes a non-const SQLCHAR
    // pointer.
    std::vector<SQLCHAR> Text(ConnectionString.begin(), ConnectionString.end());
    Text.push_back(0);
    SQLCHAR Out[1024];
    SQLSMALLINT OutLength = 0;
    // Never a prompt: the program must not ask the user for credentials.
    const SQLRETURN Ret =
        SQLDriverConnect(Dbc.Get(), nullptr, Text.data(), SQL_NTS, Out, sizeof Out, &OutLength, SQL_DRIVER_NOPROMPT);
    if (!SQL_SUCCEEDED(Ret))
    {
        // The diagnostics are read before Reset, since they are attached to the handle being
        // freed.
        const TDiagnostic Failure = Diagnose(SQL_HANDLE_DBC, Dbc.Get(), "SQLDriverConnect");
        Dbc.Reset();
        Failure.Raise();
    }
    // Must be true before ApplyDefaultDatabase, which does nothing otherwise, and so that
    // Disconnect in the failure path calls SQLDisconnect.
    IsConnected = true;
    try
    {
        ApplyDefaultDatabase();
    }
    catch (...)
    {
        Disconnect(false);
        throw;
    }
}

void TOdbcConnection::TImpl::ApplyDefaultDatabase()
{
    // Before a connect the name is only stored and EnsureConnected applies it later; an empty name
    // keeps the driver's default.
    if (!IsConnected || DefaultDatabase.empty())
        return;
    std::vector<SQLCHAR> Name(DefaultDatabase.begin(), DefaultDatabase.end());
    Name.push_back(0);
    Check(SQLSetConnectAttr(Dbc.Get(), SQL_ATTR_CURRENT_CATALOG, Name.data(), SQL_NTS), SQL_HANDLE_DBC, Dbc.Get(),
          "SQLSetConnectAttr(SQL_ATTR_CURRENT_CATALOG)");
}

void TOdbcConnection::TImpl::Disconnect(bool AReadCursors)
{
    // With AReadCursors, pending rows go into each statement's buffer before its handle is freed,
    // so its result set stays readable.
    for (TOdbcStatement* Statement : Statements)
    {
        if (AReadCursors && Statement->FImpl->CursorOpen)
            Statement->FImpl->ReadAll();
        Statement->FImpl->Free();
    }
    if (IsConnected)
        SQLDisconnect(Dbc.Get());
    IsConnected = false;
    Dbc.Reset();
}

void TOdbcConnection::TImpl::MakeWayFor(const TOdbcStatement* AStatement)
{
    // Afterwards no cursor other than AStatement's still has rows on the wire.
    for (TOdbcStatement* Statement : Statements)
        if (Statement != AStatement && Statement->FImpl->CursorOpen)
            Statement->FImpl->ReadAll();
}

TOdbcConnection::TOdbcConnection() : FImpl(std::make_unique<TImpl>()) {}

TOdbcConnection::~TOdbcConnection()
{
    // A destructor must not throw: rows still on the wire are dropped, handles freed.
    FImpl->Disconnect(false);
    // Detached statements then report nullptr from Connection(), which their users check before
    // touching the connection.
    for (TOdbcStatement* Statement : FImpl->Statements)
        Statement->FImpl->Connection = nullptr;
}

void TOdbcConnection::SetConnectionString(std::string AConnectionString)
{
    FImpl->ConnectionString = std::move(AConnectionString);
}

void TOdbcConnection::SetConnectTimeout(int ASeconds) noexcept
{
    FImpl->ConnectTimeout = ASeconds;
}

const std::string& TOdbcConnection::ConnectionString() const noexcept
{
    return FImpl->ConnectionString;
}

void TOdbcConnection::Open()
{
    FImpl->EnsureConnected();
}

void TOdbcConnection::Close()
{
    try
    {
        // If reading the cursors fails, the handles are still freed; only a lost connection is
        // swallowed, and any other error is rethrown.
        FImpl->Disconnect(true);
    }
    catch (const EnuvDALConnectionLost&)
    {
        // The rows still on the wire went with the link; letting go of the handles is all that is left.
        FImpl->Disconnect(false);
    }
    catch (...)
    {
        FImpl->Disconnect(false);
        throw;
    }
}

bool TOdbcConnection::Connected() const noexcept
{
    return FImpl->IsConnected;
}

bool TOdbcConnection::KeepConnection() const noexcept
{
    return FImpl->Keep;
}

void TOdbcConnection::SetKeepConnection(bool AKeep)
{
    FImpl->Keep = AKeep;
    // Turning keep off may disconnect at once, while turning it on never does.
    ReleaseIfIdle();
}

std::string TOdbcConnection::DefaultDatabase()
{
    if (!FImpl->IsConnected)
        return FImpl->DefaultDatabase;
    SQLCHAR Name[512] = {};
    SQLINTEGER Length = 0;
    Check(SQLGetConnectAttr(FImpl->Dbc.Get(), SQL_ATTR_CURRENT_CATALOG, Name, sizeof Name, &Length), SQL_HANDLE_DBC,
          FImpl->Dbc.Get(), "SQLGetConnectAttr(SQL_ATTR_CURRENT_CATALOG)");
    return reinterpret_cast<const char*>(Name);
}

void TOdbcConnection::SetDefaultDatabase(const std::string& ADatabase)
{
    FImpl->DefaultDatabase = ADatabase;
    FImpl->ApplyDefaultDatabase();
}

void TOdbcConnection::SetStatementHook(TStatementHook AHook)
{
    FImpl->Hook = std::move(AHook);
}

void TOdbcConnection::AddOpenResult() noexcept
{
    ++FImpl->OpenResults;
}

void TOdbcConnection::RemoveOpenResult() noexcept
{
    if (FImpl->OpenResults > 0)
        --FImpl->OpenResults;
    ReleaseIfIdle();
}

void TOdbcConnection::ReleaseIfIdle() noexcept
{
    if (!FImpl->Keep && FImpl->OpenResults == 0 && FImpl->IsConnected)
        FImpl->Disconnect(false);
}

std::string QuoteConnectionValue(std::string_view AValue)
{
    // Examples: "a;b" becomes "{a;b}", "x}y" becomes "{x}}y}", " pw" becomes "{ pw}", and "abc"
    // stays as it is.
    const bool Needs = AValue.find_first_of(";{}=") != std::string_view::npos ||
                       (!AValue.empty() && (AValue.front() == ' ' || AValue.back() == ' '));
    if (!Needs)
        return std::string(AValue);
    std::string Result = "{";
    for (const char C : AValue)
    {
        Result += C;
        if (C == '}')
            Result += '}';
    }
    return Result + "}";
}

} // namespace nuvodbc

} // namespace nuv
