#pragma once

// Private to the ODBC client: the state of a connection and of a statement, which each uses of the other
// (a statement makes way for its connection's others; a connection reads its statements' cursors).

#include "dal/odbc/nuvOdbc.h"
#include "dal/odbc/nuvOdbcHandles.h"
#include "dal/odbc/nuvOdbcValues.h"

#include <deque>
#include <string>
#include <vector>

namespace nuv
{

namespace nuvodbc
{

struct TOdbcConnection::TImpl
{
    THandle<SQL_HANDLE_ENV> Env;
    THandle<SQL_HANDLE_DBC> Dbc;
    bool IsConnected = false;
    std::string ConnectionString;
    int ConnectTimeout = 15;
    bool Keep = false;
    std::string DefaultDatabase;
    TStatementHook Hook;
    int OpenResults = 0;
    std::vector<TOdbcStatement*> Statements;

    void EnsureConnected();
    void Disconnect(bool AReadCursors);
    void ApplyDefaultDatabase();
    void MakeWayFor(const TOdbcStatement* AStatement);
};

struct TOdbcStatement::TImpl
{
    TOdbcConnection* Connection = nullptr;
    THandle<SQL_HANDLE_STMT> Stmt;
    std::vector<TOdbcColumn> Columns;
    std::string SQL; // the statement running, named in its errors
    bool CursorOpen = false;
    int RequestedBlockRows = 0;

    // Block cursor state: column-wise bound buffers for GrantedRows rows.
    bool BlockMode = false;
    SQLULEN GrantedRows = 1;
    SQLULEN RowsFetched = 0;
    std::vector<SQLUSMALLINT> RowStatus;
    std::vector<std::vector<unsigned char>> Buffers;
    std::vector<std::vector<SQLLEN>> Indicators;
    std::vector<TCBinding> Bindings;

    // Rows read from the driver but not yet handed out.
    std::deque<std::vector<TVariant>> Pending;

    void Execute(std::string ASQL, const std::vector<TVariant>& AParams, bool AWantResult);
    std::int64_t RowsAffected = -1;
    void Prepare(std::string ASQL);
    /// Frees what the statement held and allocates a handle on the connected connection; ASQL passes
    /// the statement hook on the way.
    void Begin(std::string& ASQL);
    bool FindResult();
    void Describe();
    void BindBlock();
    bool FetchBlock();
    std::vector<TVariant> ReadRowWithGetData();
    TVariant GetDataValue(SQLUSMALLINT AColumn, const TOdbcColumn& AInfo);
    void ReadAll();
    void Free() noexcept;
    void Check(SQLRETURN ARet, std::string_view AAction) const
    {
        nuvodbc::Check(ARet, SQL_HANDLE_STMT, Stmt.Get(), AAction, SQL);
    }
};

} // namespace nuvodbc

} // namespace nuv
