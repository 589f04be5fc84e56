#pragma once

// Private to the dal layer: thin owners over Firebird's client interfaces (firebird/Interface.h).
// Nothing above dal includes this header, and no Firebird type or exception leaves dal: every
// failure of the client or the server is turned into EnuvDALDatabaseError in one place (the status
// check in nuvFbClient.cpp).

#include "dataset/nuvDataSet.h"
#include "foundation/nuvVariant.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Firebird
{
class IAttachment;
class ITransaction;
class IStatement;
class IResultSet;
class IMessageMetadata;
} // namespace Firebird

namespace nuv
{

namespace nuvfb
{

/// Releases a reference-counted client interface; defined for the interfaces used below.
template <class T> struct TFbRelease
{
    void operator()(T* AInterface) const noexcept;
};
template <class T> using TFbRef = std::unique_ptr<T, TFbRelease<T>>;

/// The kind of a result column, decided once from the client's metadata.
enum class TFbColumnKind : std::uint8_t
{
    Smallint,
    Integer,
    Bigint,
    Numeric, // an exact number stored as a scaled 16-, 32- or 64-bit integer
    Float,
    Double,
    Char,
    Varchar,
    Date,
    Time,
    Timestamp,
    Boolean,
    TextBlob,
    BinaryBlob,
    Other
};

/// One column of a result as the client describes it.
struct TFbColumn
{
    std::string Name; ///< the column's alias (the name a query's caller uses)
    TFbColumnKind Kind = TFbColumnKind::Other;
    unsigned SqlType = 0;    ///< the client's SQL_... code without the nullable bit
    int Scale = 0;           ///< negative number of decimals for exact numbers
    unsigned Length = 0;     ///< bytes in the message
    unsigned CharSet = 0;    ///< character set id of text columns
    unsigned CharLength = 0; ///< length in characters of text columns
    unsigned Offset = 0;     ///< of the value in the message
    unsigned NullOffset = 0; ///< of the 16-bit null flag in the message
    bool NotNull = false;    ///< the column is declared NOT NULL
};

/// Decodes one column of a fetched message. Blobs were replaced by an index into ABlobs at fetch time.
TVariant ReadColumn(const TFbColumn& AColumn, const unsigned char* AMessage, const std::vector<std::string>& ABlobs);
/// Decodes a fixed-width column (numbers, date-times, booleans) or its Null, as ReadColumn does, without a
/// variant; AValue.VarType is varEmpty for the other kinds.
void ReadStoredColumn(const TFbColumn& AColumn, const unsigned char* AMessage, TDataSet::TStoredValue& AValue);

/// Splits a script into statements at the terminator (";" unless changed with SET TERM), outside
/// quotes and comments. Raises EnuvDALDatabaseError for an unterminated string or comment.
std::vector<std::string> SplitScript(std::string_view AScript);

class TFbDatabase;

/// Runs a script in the database's default transaction: statements split by SplitScript (all are
/// checked before the first runs), "COMMIT [WORK]" / "ROLLBACK [WORK]" end the work so far and go on,
/// "SET SQL DIALECT n" and "SET AUTODDL ..." are understood. Outside an explicitly started transaction
/// each metadata statement (CREATE, ALTER, DROP ...) is committed at once, and
/// the work is committed at the end, or undone when a statement fails; inside one it stays part of it.
void RunScript(TFbDatabase& ADatabase, std::string_view AScript);

/// Something that reads through the default transaction and must finish before that transaction ends
/// (an open query cursor fetches its remaining rows).
class TFbTransactionUser
{
  public:
    virtual void BeforeTransactionEnd() = 0;
    /// The attachment goes: release every statement of it.
    virtual void BeforeDisconnect() = 0;

  protected:
    ~TFbTransactionUser() = default;
};

/// Connect options and the "database component": one attachment and its one default transaction.
class TFbDatabase
{
  public:
    TFbDatabase() = default;
    TFbDatabase(const TFbDatabase&) = delete;
    TFbDatabase& operator=(const TFbDatabase&) = delete;
    /// Ends the transaction (rollback of explicit work, commit of implicit reads) and detaches; never throws.
    ~TFbDatabase();

    std::string DatabaseName; ///< a file path (embedded engine) or host:path (server)
    int SQLDialect = 3;
    std::string UserName;
    std::string Password;
    int AttachTimeout = 0; ///< seconds an attach may wait before it fails (0: no limit)

    bool Connected() const noexcept { return FAttachment != nullptr; }
    /// Attaches; a failure names the database and the user. A server that does not answer within a
    /// few seconds counts as unreachable.
    void Connect();
    /// Connects as Connect does; false, without error, when the database file does not exist (on this
    /// machine or on the server the name points to).
    bool ConnectIfExists();
    /// Ends the default transaction as the destructor does and detaches; errors are raised, except that
    /// an attachment the server dropped is let go of quietly, so that Connect attaches again.
    void Disconnect();
    /// Creates the database file DatabaseName with the given page size and default character set,
    /// as AUserName/APassword, and stays connected to it.
    void CreateDatabase(const std::string& AUserName, const std::string& APassword, int APageSize,
                        const std::string& ACharSet);
    /// Drops the connected database; afterwards the object is disconnected.
    void DropDatabase();

    /// True while the default transaction is running (started explicitly or implicitly).
    bool InTransaction() const noexcept { return FTransaction != nullptr; }
    /// True while the running transaction was started with StartTransaction.
    bool InExplicitTransaction() const noexcept { return FTransaction != nullptr && FExplicit; }
    /// Starts the default transaction (read committed, waiting on locks); AReadOnly makes the server
    /// refuse every write in it.
    void StartTransaction(bool AReadOnly = false);
    void Commit();
    /// Rolls back; when the attachment is lost the server has undone the work already and this only lets
    /// go of the transaction.
    void Rollback();
    /// Makes work of an implicit transaction permanent without ending it (open cursors stay usable).
    void CommitRetaining();
    /// Undoes the work of the running transaction without ending it.
    void RollbackRetaining();
    /// The default transaction, started implicitly when not running. Connects first when needed.
    Firebird::ITransaction* Transaction();
    Firebird::IAttachment* Attachment();

    void AddUser(TFbTransactionUser* AUser);
    void RemoveUser(TFbTransactionUser* AUser) noexcept;

    /// Runs one statement without result in the default transaction.
    void ExecuteImmediate(std::string_view ASQL);

  private:
    bool Attach(bool AMissingIsError);
    void NotifyTransactionEnd();
    void NotifyDisconnect() noexcept;
    void EndTransactionQuietly() noexcept;
    void LetGoOfLostAttachment() noexcept;

    TFbRef<Firebird::IAttachment> FAttachment;
    TFbRef<Firebird::ITransaction> FTransaction;
    bool FExplicit = false;
    std::vector<TFbTransactionUser*> FUsers;
};

/// A prepared statement with its input and output descriptions and, while open, its cursor.
class TFbStatement
{
  public:
    /// Prepares ASQL (named placeholders already translated) in the database's default transaction.
    TFbStatement(TFbDatabase& ADatabase, std::string_view ASQL);
    TFbStatement(const TFbStatement&) = delete;
    TFbStatement& operator=(const TFbStatement&) = delete;
    ~TFbStatement();

    const std::vector<TFbColumn>& Columns() const noexcept { return FColumns; }
    unsigned MessageLength() const noexcept { return FMessageLength; }
    unsigned ParamCount() const noexcept { return FParamCount; }
    /// True when the statement returns rows (a select or a selectable procedure).
    bool HasResult() const noexcept { return !FColumns.empty(); }

    /// Opens the cursor with one value per placeholder, bound as real parameters. A statement without
    /// cursor that returns one row ("insert ... returning") runs here; FetchNext then yields its row.
    void Open(const std::vector<TVariant>& AParams);
    /// Fetches the next row into ABuffer (MessageLength bytes); blobs are read at once, stored in
    /// ABlobs and replaced in the message by their index. False at the end (the cursor is then closed).
    bool FetchNext(unsigned char* ABuffer, std::vector<std::string>& ABlobs);
    bool CursorOpen() const noexcept { return FCursor != nullptr || FSingleRowPending; }
    void CloseCursor() noexcept;
    /// Runs a statement without result set.
    void Execute(const std::vector<TVariant>& AParams);
    /// The rows the last Execute inserted, changed or deleted.
    std::int64_t RowsAffected() const noexcept { return FRowsAffected; }

  private:
    struct TInput;
    std::unique_ptr<TInput> BuildInput(const std::vector<TVariant>& AParams);
    std::string ReadBlob(const unsigned char* ABlobId);
    // The status of the row fetches, kept as long as the statement: a status taken from the client for
    // every row would cost an allocation per row.
    struct TFetchStatus;
    std::unique_ptr<TFetchStatus> FFetchStatus;

    TFbDatabase& FDatabase;
    std::string FSQL; // named in the errors of the statement
    TFbRef<Firebird::IStatement> FStatement;
    TFbRef<Firebird::IMessageMetadata> FOutput;
    TFbRef<Firebird::IResultSet> FCursor;
    std::vector<TFbColumn> FColumns;
    std::vector<std::size_t> FBlobColumns; // positions in FColumns, read at each fetch
    unsigned FMessageLength = 0;
    std::int64_t FRowsAffected = -1;
    unsigned FParamCount = 0;
    std::vector<unsigned char> FSingleRow; // the output of a statement without cursor
    bool FSingleRowPending = false;
};

} // namespace nuvfb

} // namespace nuv
