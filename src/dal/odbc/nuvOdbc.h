#pragma once

// A thin owner layer over ODBC (unixODBC): one connection object and the statements that run on it.
// Every ODBC handle has exactly one owner here, every ODBC return code is checked here, and every
// failure leaves as EnuvDALDatabaseError with the driver's message, SQLSTATE and native error code.
// <sql.h> stays inside the ODBC client's sources and private headers.

#include "foundation/nuvVariant.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace nuv
{

namespace nuvodbc
{

class TOdbcStatement;

/// What kind of value a result column delivers; decides the field type and how the value is read.
enum class TOdbcValueKind : std::uint8_t
{
    Text,       ///< character data, UTF-8
    LongText,   ///< character data without a useful upper size (read in pieces)
    Integer,    ///< tinyint, smallint, integer, bigint
    Boolean,    ///< bit
    Float,      ///< real, float, double
    Decimal,    ///< numeric, decimal (money comes as decimal(19,4))
    Date,       ///< date
    Time,       ///< time
    Timestamp,  ///< datetime, datetime2, smalldatetime, timestamp
    Binary,     ///< binary, varbinary with a size
    LongBinary, ///< image, varbinary(max), blobs
};

/// One column of a result set as the driver describes it.
struct TOdbcColumn
{
    std::string Name;
    /// The driver's SQL type code (SQL_VARCHAR, SQL_INTEGER, ...; driver-specific codes included).
    int SqlType = 0;
    /// Column size: characters for texts, digits for numbers, bytes for binaries; 0 when unknown.
    std::uint64_t Size = 0;
    /// Decimal digits (scale) of numeric columns.
    int DecimalDigits = 0;
    TOdbcValueKind Kind = TOdbcValueKind::Text;
    /// The driver reports the column as NOT NULL.
    bool NotNull = false;
};

/// Sees every statement text just before it goes to the driver and may replace it. The connection
/// type uses it for nothing; it is the seam through which tests record what an operation sends.
using TStatementHook = std::function<void(std::string& ASQL)>;

/// The connection object: an ODBC environment and connection, the ODBC connection string, the
/// keep-connection switch and the default database. It connects without ever prompting
/// (SQL_DRIVER_NOPROMPT).
///
/// Keep-connection: while it is on, the server connection, once made, stays until Close. While it is
/// off, the server connection is given up as soon as no result set is open any more (after a command,
/// after the last open result set closes); the next statement connects again. Either way a statement
/// connects when there is no server connection. The default database is set again after every connect.
///
/// One result cursor at a time: before a statement runs, a cursor of another statement on this
/// connection that still has rows on the wire is read to its end into that statement's own buffer,
/// so servers without multiple active result sets (SQL Server over TDS) never see two at once.
class TOdbcConnection final
{
  public:
    TOdbcConnection();
    /// Disconnects; statements still bound to this connection are detached and fail from then on.
    ~TOdbcConnection();
    TOdbcConnection(const TOdbcConnection&) = delete;
    TOdbcConnection& operator=(const TOdbcConnection&) = delete;

    /// The ODBC connection string used by the next connect.
    void SetConnectionString(std::string AConnectionString);
    const std::string& ConnectionString() const noexcept;

    /// The seconds a connect may take, and a request on the connection wait for the server, before it
    /// fails (0: no limit). 15 unless set.
    void SetConnectTimeout(int ASeconds) noexcept;

    /// Connects (nothing when connected). Raises EnuvDALDatabaseError with the driver's message.
    void Open();
    /// Reads open cursors to their end, frees the statements' handles and disconnects. Open result
    /// sets stay readable with the rows they hold.
    void Close();
    bool Connected() const noexcept;

    bool KeepConnection() const noexcept;
    /// Switching it off while no result set is open gives the server connection up at once.
    void SetKeepConnection(bool AKeep);

    /// The database the server connection works in: asked of the driver while connected, else the one
    /// set last (empty when none was set).
    std::string DefaultDatabase();
    /// Makes ADatabase the current database now (when connected) and after every later connect.
    void SetDefaultDatabase(const std::string& ADatabase);

    void SetStatementHook(TStatementHook AHook);

    // ---- For statements and datasets of this connection ----

    /// Counts an open result set: while one is open the server connection is kept.
    void AddOpenResult() noexcept;
    /// Counts it down; gives the server connection up when none is open and keep-connection is off.
    void RemoveOpenResult() noexcept;
    /// Gives the server connection up when nothing is open and keep-connection is off.
    void ReleaseIfIdle() noexcept;

  private:
    friend class TOdbcStatement;
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};

/// One statement on a connection: executes a text with positional parameters ("?") and reads its
/// result in blocks of rows (an ODBC block cursor where every column has a bounded size, else row by
/// row with SQLGetData). The ODBC statement handle exists from Execute until the cursor is closed.
class TOdbcStatement final
{
  public:
    /// Binds the statement to AConnection, which must outlive it or detach it by its destruction.
    explicit TOdbcStatement(TOdbcConnection& AConnection);
    ~TOdbcStatement();
    TOdbcStatement(const TOdbcStatement&) = delete;
    TOdbcStatement& operator=(const TOdbcStatement&) = delete;

    /// The connection, or nullptr after it was destroyed.
    TOdbcConnection* Connection() const noexcept;

    /// Runs ASQL with AParams (one per "?", in order). With AWantResult the first result set of the
    /// statement stays open for reading and the result is true when there is one; without it every
    /// result is read and discarded (so errors of later statements of a batch surface) and the result
    /// is false. A previous cursor of this statement is closed first.
    bool Execute(const std::string& ASQL, const std::vector<TVariant>& AParams, bool AWantResult);
    /// The rows the first statement of the last Execute inserted, changed or deleted; -1 when the driver
    /// cannot tell.
    std::int64_t RowsAffected() const noexcept;
    /// Has the driver prepare ASQL and describe its result, then frees the handle: nothing runs. Raises
    /// the driver's error for a faulty text. A previous cursor of this statement is closed first.
    void Prepare(const std::string& ASQL);
    /// The columns of the open result.
    const std::vector<TOdbcColumn>& Columns() const noexcept;
    /// Reads the next row into ARow (resized to the column count); false at the end, which closes the
    /// cursor.
    bool FetchRow(std::vector<TVariant>& ARow);
    /// Rows per block of the block cursor (the driver may grant fewer); 0 picks about 1 MB per block.
    void SetBlockRows(int ARows) noexcept;
    /// Rows per block granted by the driver for the open cursor; 1 when read row by row.
    int BlockRows() const noexcept;
    /// Discards unread rows and frees the statement handle; nothing when none is open.
    void CloseCursor() noexcept;
    /// True while rows may still be waiting at the driver.
    bool CursorOpen() const noexcept;

  private:
    friend class TOdbcConnection;
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};

/// The value in braces when ODBC's connection string syntax needs them (";", "{", "}", "=", or
/// blanks at either end), with every "}" doubled; otherwise unchanged.
std::string QuoteConnectionValue(std::string_view AValue);

} // namespace nuvodbc

} // namespace nuv
