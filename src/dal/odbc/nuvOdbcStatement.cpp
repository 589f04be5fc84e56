/*
 * Runs SQL on an ODBC statement handle and hands out its result rows. Execute and Prepare both
 * start with Begin. Begin drops the previous handle and cursor, passes the text through the
 * connection's hook, lets the connection make way and connect, then allocates a fresh handle. When
 * a result is wanted, Describe fills Columns. BindBlock then chooses between column-wise block
 * fetches and per-row SQLGetData, the latter when any column is long. FetchRow drains Pending,
 * which FetchBlock refills one block or row at a time, freeing the handle at the end of data. Each
 * statement enters itself in its connection's list on construction and leaves it on destruction.
 */
#include "dal/odbc/nuvOdbc.h"

#include "dal/odbc/nuvOdbcImpl.h"
#include "dal/odbc/nuvOdbcParams.h"

#include <algorithm>
#include <cstring>

namespace nuv
{

namespace nuvodbc
{

// ---- Statement ----

void TOdbcStatement::TImpl::Free() noexcept
{
    // SQL_CLOSE discards pending results before the handle is freed. Free also drops the block
    // buffers but keeps Pending and Columns, so rows already read remain to be handed out.
    if (Stmt)
        SQLFreeStmt(Stmt.Get(), SQL_CLOSE);
    Stmt.Reset();
    CursorOpen = false;
    BlockMode = false;
    Buffers.clear();
    Indicators.clear();
    RowStatus.clear();
}

void TOdbcStatement::TImpl::Begin(std::string& ASQL)
{
    if (!Connection)
        throw EDatabaseError("Datenbank nicht zugewiesen");
    Free();
    Pending.clear();
    Columns.clear();
    TOdbcConnection::TImpl& Conn = *Connection->FImpl;
    // ASQL is a reference, so text the hook rewrites is both stored in SQL for error messages and
    // used by the caller to prepare or run.
    if (Conn.Hook)
        Conn.Hook(ASQL);
    SQL = ASQL;
    // Making way and connecting come before the allocation, because the handle is allocated on the
    // connection's Dbc handle.
    Conn.MakeWayFor(nullptr);
    Conn.EnsureConnected();
    Stmt.Allocate(Conn.Dbc.Get());
}

void TOdbcStatement::TImpl::Prepare(std::string ASQL)
{
    Begin(ASQL);
    std::vector<SQLCHAR> Text(ASQL.begin(), ASQL.end());
    Text.push_back(0);
    Check(SQLPrepare(Stmt.Get(), Text.data(), SQL_NTS), "SQLPrepare");
    // Drivers that defer preparing (SQL Server's) send the text when asked for its result's shape.
    SQLSMALLINT Count = 0;
    Check(SQLNumResultCols(Stmt.Get(), &Count), "SQLNumResultCols");
    // The handle is dropped again, because Prepare only has the driver check the text. Execute
    // later runs the text anew with SQLExecDirect.
    Free();
}

void TOdbcStatement::TImpl::Execute(std::string ASQL, const std::vector<TVariant>& AParams, bool AWantResult)
{
    Begin(ASQL);

    // All buffers are built before any binding, and Params never reallocates after reserve. The
    // pointers handed to SQLBindParameter therefore stay put until SQLExecDirect has run.
    std::vector<TParamBuffer> Params;
    Params.reserve(AParams.size());
    for (const TVariant& Value : AParams)
        Params.push_back(ParamOf(Value));
    for (std::size_t I = 0; I < Params.size(); ++I)
    {
        TParamBuffer& P = Params[I];
        // Parameter numbers are 1-based. The buffer length is the full data size, including a
        // text's terminator; the indicator gives the length without it, or SQL_NULL_DATA.
        Check(SQLBindParameter(Stmt.Get(), static_cast<SQLUSMALLINT>(I + 1), SQL_PARAM_INPUT, P.CType, P.SqlType,
                               P.ColumnSize, P.DecimalDigits, P.Data.data(), static_cast<SQLLEN>(P.Data.size()),
                               &P.Indicator),
              "SQLBindParameter");
    }
    std::vector<SQLCHAR> Text(ASQL.begin(), ASQL.end());
    Text.push_back(0);
    RowsAffected = -1;
    Check(SQLExecDirect(Stmt.Get(), Text.data(), SQL_NTS), "SQLExecDirect");
    // If SQLRowCount fails, RowsAffected stays -1.
    if (SQLLEN Rows = -1; SQL_SUCCEEDED(SQLRowCount(Stmt.Get(), &Rows)))
        RowsAffected = Rows;
    // FindResult may pass over earlier results without columns, such as row counts of a batch, to
    // reach the first result that has columns. Only then is a cursor opened and bound.
    if (AWantResult && FindResult())
    {
        Describe();
        CursorOpen = true;
        BindBlock();
        return;
    }
    // A command: read every further result, so that errors of later statements of a batch surface.
    while (true)
    {
        const SQLRETURN Ret = SQLMoreResults(Stmt.Get());
        if (Ret == SQL_NO_DATA)
            break;
        Check(Ret, "SQLMoreResults");
    }
    Free();
}

// Steps through results with SQLMoreResults until one has columns. Returns false when the results
// run out, leaving no cursor.
bool TOdbcStatement::TImpl::FindResult()
{
    while (true)
    {
        SQLSMALLINT Count = 0;
        Check(SQLNumResultCols(Stmt.Get(), &Count), "SQLNumResultCols");
        if (Count > 0)
            return true;
        const SQLRETURN Ret = SQLMoreResults(Stmt.Get());
        if (Ret == SQL_NO_DATA)
            return false;
        Check(Ret, "SQLMoreResults");
    }
}

// Names longer than the 512-byte buffer come back cut by the driver. Each column's kind comes from
// its SQL type and size through KindOf.
void TOdbcStatement::TImpl::Describe()
{
    SQLSMALLINT Count = 0;
    Check(SQLNumResultCols(Stmt.Get(), &Count), "SQLNumResultCols");
    for (SQLSMALLINT I = 1; I <= Count; ++I)
    {
        SQLCHAR Name[512] = {};
        SQLSMALLINT NameLength = 0;
        SQLSMALLINT Type = 0;
        SQLULEN Size = 0;
        SQLSMALLINT Digits = 0;
        SQLSMALLINT Nullable = 0;
        Check(SQLDescribeCol(Stmt.Get(), static_cast<SQLUSMALLINT>(I), Name, sizeof Name, &NameLength, &Type, &Size,
                             &Digits, &Nullable),
              "SQLDescribeCol");
        TOdbcColumn Column;
        Column.Name = reinterpret_cast<const char*>(Name);
        Column.SqlType = Type;
        Column.Size = Size;
        Column.DecimalDigits = Digits;
        Column.Kind = KindOf(Type, Size);
        Column.NotNull = Nullable == SQL_NO_NULLS;
        Columns.push_back(std::move(Column));
    }
}

void TOdbcStatement::TImpl::BindBlock()
{
    Bindings.clear();
    // Block mode applies only when no column is long. Long kinds have no element size
    // (ElementBytes 0), so they cannot be bound and must be read piece by piece with SQLGetData.
    BlockMode = std::none_of(Columns.begin(), Columns.end(), [](const TOdbcColumn& C) { return IsLong(C.Kind); });
    GrantedRows = 1;
    if (!BlockMode)
        return;
    std::size_t RowBytes = 0;
    for (const TOdbcColumn& Column : Columns)
    {
        Bindings.push_back(BindingOf(Column));
        RowBytes += static_cast<std::size_t>(Bindings.back().ElementBytes) + sizeof(SQLLEN);
    }
    // Without a requested count, the block holds as many rows as fit in BlockBytes, counting each
    // column's element plus its indicator, clamped to 1 to MaxBlockRows. Example: three 8-byte
    // columns with an 8-byte SQLLEN give RowBytes 48, so 48000 block bytes would ask for 1000
    // rows.
    SQLULEN Wanted = RequestedBlockRows > 0
                         ? static_cast<SQLULEN>(RequestedBlockRows)
                         : std::clamp<SQLULEN>(BlockBytes / std::max<std::size_t>(RowBytes, 1), 1, MaxBlockRows);
    // A driver may grant fewer rows per block (SQL_SUCCESS_WITH_INFO, 01S02): ask what it took.
    Check(SQLSetStmtAttr(Stmt.Get(), SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_BIND_BY_COLUMN), 0),
          "SQLSetStmtAttr(SQL_ATTR_ROW_BIND_TYPE)");
    Check(SQLSetStmtAttr(Stmt.Get(), SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(Wanted), 0),
          "SQLSetStmtAttr(SQL_ATTR_ROW_ARRAY_SIZE)");
    Check(SQLGetStmtAttr(Stmt.Get(), SQL_ATTR_ROW_ARRAY_SIZE, &GrantedRows, 0, nullptr),
          "SQLGetStmtAttr(SQL_ATTR_ROW_ARRAY_SIZE)");
    // Guards against a granted count of 0, so the buffers are still sized for at least one row.
    GrantedRows = std::max<SQLULEN>(GrantedRows, 1);
    RowStatus.assign(GrantedRows, 0);
    // These pointers point into members of this TImpl. They are set after RowStatus is sized, so a
    // reallocation cannot leave them stale.
    Check(SQLSetStmtAttr(Stmt.Get(), SQL_ATTR_ROW_STATUS_PTR, RowStatus.data(), 0), "SQLSetStmtAttr(ROW_STATUS)");
    Check(SQLSetStmtAttr(Stmt.Get(), SQL_ATTR_ROWS_FETCHED_PTR, &RowsFetched, 0), "SQLSetStmtAttr(ROWS_FETCHED)");
    Buffers.resize(Columns.size());
    Indicators.resize(Columns.size());
    for (std::size_t I = 0; I < Columns.size(); ++I)
    {
        Buffers[I].assign(static_cast<std::size_t>(Bindings[I].ElementBytes) * GrantedRows, 0);
        Indicators[I].assign(GrantedRows, 0);
        Check(SQLBindCol(Stmt.Get(), static_cast<SQLUSMALLINT>(I + 1), Bindings[I].CType, Buffers[I].data(),
                         Bindings[I].ElementBytes, Indicators[I].data()),
              "SQLBindCol");
    }
}

// Appends the next rows to Pending and returns true. It can return true having added none, when
// every row of a block failed. It returns false when no cursor is open or at the end of data, and
// frees the handle at the end of data.
bool TOdbcStatement::TImpl::FetchBlock()
{
    if (!CursorOpen)
        return false;
    if (!BlockMode)
    {
        const SQLRETURN Ret = SQLFetch(Stmt.Get());
        if (Ret == SQL_NO_DATA)
        {
            Free();
            return false;
        }
        Check(Ret, "SQLFetch");
        Pending.push_back(ReadRowWithGetData());
        return true;
    }
    // Reset first, so that rows of the previous block are never counted again if the fetch does
    // not set the count.
    RowsFetched = 0;
    const SQLRETURN Ret = SQLFetchScroll(Stmt.Get(), SQL_FETCH_NEXT, 0);
    if (Ret == SQL_NO_DATA)
    {
        Free();
        return false;
    }
    Check(Ret, "SQLFetchScroll");
    for (SQLULEN Row = 0; Row < RowsFetched; ++Row)
    {
        // Rows the driver marks as failed or absent are skipped.
        if (RowStatus[Row] == SQL_ROW_ERROR || RowStatus[Row] == SQL_ROW_NOROW)
            continue;
        std::vector<TVariant> Values;
        Values.reserve(Columns.size());
        for (std::size_t I = 0; I < Columns.size(); ++I)
        {
            const SQLLEN Indicator = Indicators[I][Row];
            const SQLLEN Element = Bindings[I].ElementBytes;
            // A value longer than the size the driver reported would come back cut; never hand that out.
            const bool Sized = Bindings[I].CType == SQL_C_CHAR || Bindings[I].CType == SQL_C_BINARY;
            // For text, one byte of the element is the terminator. Example: a Text column of size
            // 10 binds max(10,36)*4+1 = 145 bytes, so values up to 144 bytes pass.
            const SQLLEN Room = Bindings[I].CType == SQL_C_CHAR ? Element - 1 : Element;
            if (Sized && (Indicator == SQL_NO_TOTAL || Indicator > Room))
                throw EDatabaseError("Der Wert der Spalte '" + Columns[I].Name +
                                     "' ist länger als die vom Treiber gemeldete Spaltenbreite");
            Values.push_back(ValueOf(Columns[I], Buffers[I].data() + Row * Element, Indicator));
        }
        Pending.push_back(std::move(Values));
    }
    return true;
}

// Fixed-size kinds are read in one call into a buffer one byte longer than the length passed. Long
// kinds are read in 8192-byte pieces until SQL_SUCCESS or SQL_NO_DATA.
TVariant TOdbcStatement::TImpl::GetDataValue(SQLUSMALLINT AColumn, const TOdbcColumn& AInfo)
{
    const TCBinding Binding = BindingOf(AInfo);
    if (Binding.ElementBytes > 0)
    {
        std::vector<unsigned char> Buffer(static_cast<std::size_t>(Binding.ElementBytes) + 1, 0);
        SQLLEN Indicator = 0;
        Check(SQLGetData(Stmt.Get(), AColumn, Binding.CType, Buffer.data(), Binding.ElementBytes, &Indicator),
              "SQLGetData");
        return ValueOf(AInfo, Buffer.data(), Indicator);
    }
    // Long values come in pieces; a character piece ends with a terminator that is not part of it.
    const bool IsText = Binding.CType == SQL_C_CHAR;
    std::string Value;
    unsigned char Piece[8192];
    while (true)
    {
        SQLLEN Indicator = 0;
        const SQLRETURN Ret = SQLGetData(Stmt.Get(), AColumn, Binding.CType, Piece, sizeof Piece, &Indicator);
        if (Ret == SQL_NO_DATA)
            break;
        Check(Ret, "SQLGetData");
        if (Indicator == SQL_NULL_DATA)
            return TVariant::Null();
        const std::size_t Room = IsText ? sizeof Piece - 1 : sizeof Piece;
        // A piece that is not the last fills the buffer, so Got is the room unless the indicator
        // shows a shorter remainder. SQL_NO_TOTAL means the remainder is unknown. Example: a
        // 10000-byte text gives 8191 bytes, then 1809 bytes with SQL_SUCCESS.
        const std::size_t Got =
            (Indicator == SQL_NO_TOTAL || static_cast<std::size_t>(Indicator) > Room) ? Room : Indicator;
        Value.append(reinterpret_cast<const char*>(Piece), Got);
        if (Ret == SQL_SUCCESS)
            break;
    }
    return TVariant(std::move(Value));
}

std::vector<TVariant> TOdbcStatement::TImpl::ReadRowWithGetData()
{
    std::vector<TVariant> Values;
    Values.reserve(Columns.size());
    for (std::size_t I = 0; I < Columns.size(); ++I)
        Values.push_back(GetDataValue(static_cast<SQLUSMALLINT>(I + 1), Columns[I]));
    return Values;
}

// Reads every remaining row into Pending. On failure the handle is freed before the error goes on.
void TOdbcStatement::TImpl::ReadAll()
{
    try
    {
        while (FetchBlock())
        {
        }
    }
    catch (...)
    {
        Free();
        throw;
    }
}

// Registers with the connection so the connection can reach this statement. The destructor removes
// the entry again.
TOdbcStatement::TOdbcStatement(TOdbcConnection& AConnection) : FImpl(std::make_unique<TImpl>())
{
    FImpl->Connection = &AConnection;
    AConnection.FImpl->Statements.push_back(this);
}

TOdbcStatement::~TOdbcStatement()
{
    FImpl->Free();
    if (FImpl->Connection)
        std::erase(FImpl->Connection->FImpl->Statements, this);
}

TOdbcConnection* TOdbcStatement::Connection() const noexcept
{
    return FImpl->Connection;
}

// Returns whether a cursor is open, that is, whether a result with columns was wanted and found.
// Any error frees the handle before it propagates.
bool TOdbcStatement::Execute(const std::string& ASQL, const std::vector<TVariant>& AParams, bool AWantResult)
{
    try
    {
        FImpl->Execute(ASQL, AParams, AWantResult);
    }
    catch (...)
    {
        FImpl->Free();
        throw;
    }
    return FImpl->CursorOpen;
}

std::int64_t TOdbcStatement::RowsAffected() const noexcept
{
    return FImpl->RowsAffected;
}

void TOdbcStatement::Prepare(const std::string& ASQL)
{
    try
    {
        FImpl->Prepare(ASQL);
    }
    catch (...)
    {
        FImpl->Free();
        throw;
    }
}

const std::vector<TOdbcColumn>& TOdbcStatement::Columns() const noexcept
{
    return FImpl->Columns;
}

bool TOdbcStatement::FetchRow(std::vector<TVariant>& ARow)
{
    // Keeps fetching until Pending has a row or the cursor ends, so a block that yielded no usable
    // rows just leads to the next fetch.
    while (FImpl->Pending.empty())
        if (!FImpl->FetchBlock())
            return false;
    ARow = std::move(FImpl->Pending.front());
    FImpl->Pending.pop_front();
    return true;
}

void TOdbcStatement::SetBlockRows(int ARows) noexcept
{
    // Zero or a negative value lets BindBlock size blocks from BlockBytes.
    FImpl->RequestedBlockRows = ARows > 0 ? ARows : 0;
}

int TOdbcStatement::BlockRows() const noexcept
{
    // The count the driver granted at the last BindBlock. It is 1 outside block mode.
    return static_cast<int>(FImpl->GrantedRows);
}

void TOdbcStatement::CloseCursor() noexcept
{
    // Also clears Pending, unlike Free alone, so rows read but not yet handed out are dropped.
    FImpl->Free();
    FImpl->Pending.clear();
}

bool TOdbcStatement::CursorOpen() const noexcept
{
    return FImpl->CursorOpen;
}

} // namespace nuvodbc

} // namespace nuv
