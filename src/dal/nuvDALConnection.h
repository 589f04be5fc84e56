#pragma once

#include "dataset/nuvFieldType.h"
#include "foundation/nuvException.h"
#include "foundation/nuvVariant.h"

#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nuv
{

class TDataSet;
class TField;
class TnuvDALQuery;
class TnuvDALConnection;

/// Errors of a connection.
class EnuvDALConnection : public EnuvException
{
  public:
    using EnuvException::EnuvException;
    const char* ClassName() const noexcept override { return "EnuvDALConnection"; }
};

/// An operation the connection class cannot perform.
class EnuvDALConnectionNotSupported : public EnuvDALConnection
{
  public:
    using EnuvDALConnection::EnuvDALConnection;
    const char* ClassName() const noexcept override { return "EnuvDALConnectionNotSupported"; }
};

/// A failure reported by the database client or server: the server's message, its SQLSTATE, the
/// client's error code (Firebird's ISC code, an ODBC driver's native error) and the statement that failed.
/// Its subclasses say what the failure means for the caller; catch them by meaning.
class EnuvDALDatabaseError : public EnuvDALConnection
{
  public:
    EnuvDALDatabaseError(const std::string& AMessage, std::string ASQLState, long AErrorCode,
                         std::string AStatementText = {})
        : EnuvDALConnection(AMessage), FSQLState(std::move(ASQLState)), FErrorCode(AErrorCode),
          FStatementText(std::move(AStatementText))
    {
    }
    const char* ClassName() const noexcept override { return "EnuvDALDatabaseError"; }
    /// Five characters, or empty when the client gave none.
    const std::string& SQLState() const noexcept { return FSQLState; }
    long ErrorCode() const noexcept { return FErrorCode; }
    /// The statement the server refused or failed on; empty for failures outside a statement (connect,
    /// commit).
    const std::string& StatementText() const noexcept { return FStatementText; }

  private:
    std::string FSQLState;
    long FErrorCode = 0;
    std::string FStatementText;
};

/// The link to the database is missing or broke (SQLSTATE class 08: the server went down or cut the
/// attachment, the network failed, a connect failed; 57P01 to 57P03: the server ended the session). Close() lets go of the connection without error
/// and Open() attaches again.
class EnuvDALConnectionLost : public EnuvDALDatabaseError
{
  public:
    using EnuvDALDatabaseError::EnuvDALDatabaseError;
    const char* ClassName() const noexcept override { return "EnuvDALConnectionLost"; }
};

/// The statement would break a constraint (SQLSTATE class 23: unique or primary key, foreign key, not
/// null, check). Nothing was written; correct the values and try again.
class EnuvDALConstraintViolation : public EnuvDALDatabaseError
{
  public:
    using EnuvDALDatabaseError::EnuvDALDatabaseError;
    const char* ClassName() const noexcept override { return "EnuvDALConstraintViolation"; }
};

/// Another transaction changed or locked the same row, or the server broke a deadlock (SQLSTATE 40001,
/// Firebird's update conflicts): roll back, and retry the whole transaction.
class EnuvDALUpdateConflict : public EnuvDALDatabaseError
{
  public:
    using EnuvDALDatabaseError::EnuvDALDatabaseError;
    const char* ClassName() const noexcept override { return "EnuvDALUpdateConflict"; }
};

/// What a database failure means for the caller; chooses the class RaiseDatabaseError raises.
enum class TnuvDatabaseErrorKind
{
    Other,
    ConnectionLost,
    ConstraintViolated,
    UpdateConflict
};

/// The meaning of ASQLState: class 08 and 57P01 to 57P03 a lost connection, class 23 a constraint, 40001 and 40P01 a
/// conflict, anything else Other.
TnuvDatabaseErrorKind DatabaseErrorKindOf(std::string_view ASQLState) noexcept;

/// Raises the EnuvDALDatabaseError subclass of AKind; the database clients turn every failure into an
/// exception here.
[[noreturn]] void RaiseDatabaseError(TnuvDatabaseErrorKind AKind, const std::string& AMessage, std::string ASQLState,
                                     long AErrorCode, std::string AStatementText = {});

/// A column as the database reports it.
class TnuvNativeDatabaseField
{
  public:
    TnuvNativeDatabaseField() = default;
    TnuvNativeDatabaseField(std::string AFieldName, TFieldType ADataType, int AWidth, std::string ATypeText = {})
        : FFieldName(std::move(AFieldName)), FDataType(ADataType), FWidth(AWidth), FTypeText(std::move(ATypeText))
    {
    }
    /// Copies name, type, width and type text.
    void Assign(const TnuvNativeDatabaseField& AField);

    const std::string& FieldName() const noexcept { return FFieldName; }
    TFieldType DataType() const noexcept { return FDataType; }
    /// The size the dataset reports: for text columns the length in characters.
    int Width() const noexcept { return FWidth; }
    /// The column's type as the database declares it, with its length or precision and scale:
    /// "NUMERIC(18,2)", "VARCHAR(80)", "TIMESTAMP".
    const std::string& TypeText() const noexcept { return FTypeText; }

  private:
    std::string FFieldName;
    TFieldType FDataType = TFieldType::ftUnknown;
    int FWidth = 0;
    std::string FTypeText;
};

/// A column type in SQL's general words, from what a result field tells of it: "NUMERIC(18,2)" for an exact
/// number, "VARCHAR(80)" and "CHAR(8)" for texts, "INTEGER", "BIGINT", "DOUBLE PRECISION", "TIMESTAMP",
/// "BOOLEAN", "TEXT" and "BLOB" for long texts and binaries. Used where the database's catalogue does not
/// tell the declared type.
std::string ColumnTypeTextOf(const TField& AField);

/// Owning list of column descriptions in column order.
class TnuvNativeDatabaseFieldList
{
  public:
    int Count() const noexcept { return static_cast<int>(FItems.size()); }
    /// Raises EListError for an index outside 0..Count-1.
    TnuvNativeDatabaseField& operator[](int AIndex) const;
    TnuvNativeDatabaseField& Add(std::unique_ptr<TnuvNativeDatabaseField> AField);
    void Clear() noexcept { FItems.clear(); }
    auto begin() const noexcept { return FItems.begin(); }
    auto end() const noexcept { return FItems.end(); }

  private:
    std::vector<std::unique_ptr<TnuvNativeDatabaseField>> FItems;
};

/// A connection's configuration parameters: name=value lines in the order they were set. Names are
/// matched without regard to the case of A-Z.
class TnuvParameterList
{
  public:
    /// The value of the line named AName, empty when there is none.
    std::string Value(std::string_view AName) const;
    bool Contains(std::string_view AName) const;
    /// Replaces the value of the line named AName, or appends a line.
    void SetValue(std::string_view AName, std::string_view AValue);
    void Clear() noexcept { FLines.clear(); }
    int Count() const noexcept { return static_cast<int>(FLines.size()); }
    const std::vector<std::pair<std::string, std::string>>& Lines() const noexcept { return FLines; }

  private:
    std::vector<std::pair<std::string, std::string>> FLines;
};

/// A query class: its name and how to make one; each connection names the class of its queries
/// (GetDAOClass).
struct TnuvDALQueryClass
{
    const char* ClassName = "";
    std::unique_ptr<TnuvDALQuery> (*Create)() = nullptr;
};

/// A connection class: its name and how to make one.
struct TnuvDALConnectionClass
{
    const char* ClassName = "";
    std::unique_ptr<TnuvDALConnection> (*Create)() = nullptr;
};

/// The link to one database server, the knowledge of its SQL dialect, and the factory of queries bound
/// to that link. Public operations fix the order of the steps; concrete connections supply the virtual
/// steps. Create connections with Construct<T> (or the factory), never with new: construction calls the
/// virtual creation hooks, which C++ only dispatches once the object is complete.
class TnuvDALConnection
{
  public:
    virtual ~TnuvDALConnection();
    TnuvDALConnection(const TnuvDALConnection&) = delete;
    TnuvDALConnection& operator=(const TnuvDALConnection&) = delete;

    /// Creates a T and runs InternalCreate, then DoAfterInternalCreate.
    template <class T> static std::unique_ptr<TnuvDALConnection> Construct()
    {
        std::unique_ptr<TnuvDALConnection> LResult(new T());
        LResult->AfterConstruction();
        return LResult;
    }

    /// The concrete class's name, as messages quote it.
    virtual const char* ClassName() const noexcept;

    /// Applies the parameters: "KeepConntion", "SQLTrace", "DBMS", then the concrete class's InternalSetup.
    /// Call once, after filling Parameters() and before Open.
    void Setup();
    /// A new query of GetDAOClass, bound to this connection; the caller owns it and frees it before the
    /// connection.
    std::unique_ptr<TnuvDALQuery> DAOQueryCreate();
    bool DatabaseExists(const std::string& AName);
    void DatabaseCreate(const std::string& AName);
    void DatabaseDrop(const std::string& AName);
    void SetKeepConnection(bool AKeep);

    /// Nested transactions by counting: only the outermost start, commit or rollback reaches the server.
    /// TranStart is true when it started a server transaction; TranCommit and TranRollback are true when
    /// they ended one, false when they only counted down or no transaction was open. A failing server
    /// commit or rollback raises and leaves the count, so the transaction still counts as open.
    /// An inner TranRollback makes the whole transaction rollback-only: the outermost TranCommit then
    /// rolls it back at the server and raises EnuvDALConnection, so that no part of the work is kept.
    bool TranStart();
    /// TranStart for work that only reads: the outermost start asks the server for a read-only
    /// transaction where it offers one (InternalTranStartReadOnly); nested starts only count.
    bool TranStartReadOnly();
    bool TranCommit();
    /// ACause: the exception that made the caller roll back, or nullptr; handed to the concrete class.
    bool TranRollback(const std::exception* ACause = nullptr);
    bool TranActive() const noexcept { return FTranStartCount > 0; }

    TnuvParameterList& Parameters() noexcept { return FParameters; }
    const TnuvParameterList& Parameters() const noexcept { return FParameters; }
    bool KeepConnection() const noexcept { return FKeepConnection; }
    bool TraceEnabled() const noexcept { return FTraceEnabled; }
    const std::string& DBMSName() const noexcept { return FDBMSName; }
    std::string InitialDatabase() { return GetInitialDatabase(); }
    std::string ActiveDatabase() { return GetActiveDatabase(); }
    bool IsSupportedSequence() { return GetIsSupportedSequence(); }
    bool IsSupportedIentityAfterInsert() { return GetIsSupportedIentityAfterInsert(); }
    bool IsSupportedTempTable() { return GetIsSupportedTempTable(); }
    /// Appends the names of the database's own generators or sequences (none of the system's) to AList,
    /// sorted ignoring the case of A-Z; the list is not cleared. Raises EnuvDALConnectionNotSupported for a
    /// connection class that cannot list them, and the server's error when the catalogue cannot be read.
    void RetrieveSequenceList(std::vector<std::string>& AList);

    // Concrete connections supply the virtual steps; the public operations above fix the order they run in.
    virtual void SetActiveDatabase(const std::string& ADatabase);
    virtual void Open() = 0;
    virtual void Close() = 0;
    virtual void DatasetInit(TDataSet& ADataSet);
    virtual void DAOQueryInit(TnuvDALQuery& AQuery);
    virtual TVariant RetrieveIdentityValueAfterInsert(const std::string& AName);
    virtual TVariant RetrieveSequenceValue(const std::string& AName);
    virtual bool RetrieveTempTableExists(const std::string& ATableName);
    /// Appends the names of the user tables to AList (the list is not cleared).
    virtual void RetrieveTableList(std::vector<std::string>& AList);
    /// Appends one entry per column of ATableName, in column order (the list is not cleared), each with its
    /// declared type (InternalRetrieveColumnTypes, else ColumnTypeTextOf).
    virtual void RetrieveTableFieldList(const std::string& ATableName, TnuvNativeDatabaseFieldList& AFieldList);
    /// Whether a generator or sequence named AName exists; raises EnuvDALConnectionNotSupported here.
    virtual bool RetrieveSequenceExists(const std::string& AName);
    /// The value as an SQL literal of this server: null, numbers, 'quoted text', 'date time', booleans;
    /// currency exactly with up to four decimals.
    virtual std::string CVToString(const TVariant& AValue);
    virtual std::string CVBoole(bool AValue) = 0;
    virtual std::string CVDate(TDateTime ADate) = 0;
    virtual std::string CVDateTime(TDateTime ADateTime) = 0;
    virtual std::string CVFloat(double AValue) = 0;
    /// The statement that runs AInsertSQL and returns, as the one column of its one row (read with Open),
    /// the key that this very insert produced in AKeyColumn: a serial key set by a generator, trigger or
    /// identity. Never a value read afterwards from a counter other sessions share. Empty when the
    /// connection has no such form (the caller then uses RetrieveIdentityValueAfterInsert).
    virtual std::string RetrieveInsertReturningKeySQL(const std::string& AInsertSQL, const std::string& AKeyColumn);

  protected:
    TnuvDALConnection();
    virtual void InternalCreate();
    virtual void DoAfterInternalCreate();
    virtual void InternalSetup() = 0;
    virtual void InternalTranStart() = 0;
    virtual void InternalTranCommit() = 0;
    virtual void InternalTranRollback(const std::exception* ACause) = 0;
    virtual void InternalDAOQueryInit(TnuvDALQuery& AQuery) = 0;
    virtual bool InternalDatabaseExists(const std::string& AName) = 0;
    virtual void InternalDatabaseCreate(const std::string& AName) = 0;
    virtual void InternalDatabaseDrop(const std::string& AName) = 0;
    virtual TnuvDALQueryClass GetDAOClass() const = 0;
    virtual bool GetIsSupportedSequence() = 0;
    virtual bool GetIsSupportedIentityAfterInsert() = 0;
    virtual bool GetIsSupportedTempTable() = 0;
    virtual bool GetActualKeepConnection() = 0;
    virtual void SetActualKeepConnection(bool AKeep) = 0;
    virtual std::string GetInitialDatabase();
    virtual std::string GetActiveDatabase();
    /// The server transaction of TranStartReadOnly; by default an ordinary one (InternalTranStart).
    virtual void InternalTranStartReadOnly();
    /// The step of RetrieveSequenceList: appends the names in any order; raises
    /// EnuvDALConnectionNotSupported here.
    virtual void InternalRetrieveSequenceList(std::vector<std::string>& AList);
    /// The step of RetrieveTableFieldList that reads the declared types of ATableName's columns from the
    /// catalogue: pairs of column name and type text. None here; a column without a pair gets
    /// ColumnTypeTextOf of its result field.
    virtual std::vector<std::pair<std::string, std::string>> InternalRetrieveColumnTypes(const std::string& ATableName);
    /// Raises EnuvDALConnectionNotSupported naming AMethod and this object's class.
    [[noreturn]] void RaiseNotSupported(const char* AMethod) const;
    /// ADate as four-digit year, two-digit month and day joined with ASeparator ("" or "-"): the date
    /// formats of the CVDate overrides.
    static std::string DateLiteral(TDateTime ADate, const char* ASeparator);
    /// CVDate of ADateTime, a blank and the time as "hh:nn:ss", with ".zzz" when the milliseconds are not
    /// 0: the CVDateTime of the connections.
    std::string DateTimeLiteral(TDateTime ADateTime);

    int FTranStartCount = 0;
    TnuvParameterList FParameters;
    std::string FDBMSName;
    std::string FUserName;
    std::string FPassword;
    bool FKeepConnection = false;
    bool FTraceEnabled = false;

  private:
    /// Set by a TranRollback inside a nested level; the outermost TranCommit then rolls back.
    bool FRollbackOnly = false;
    void AfterConstruction();
    /// The common step of TranCommit and TranRollback: runs AEnd (the server command) when the outermost
    /// level ends, restores the keep-connection setting and counts the level down. When AEnd raises, the
    /// count stays, so the transaction is still open and the caller's rollback must reach the server.
    template <class TEnd> bool TranEnd(TEnd AEnd);
    /// The common step of TranStart and TranStartReadOnly: runs AStart when the outermost level starts.
    template <class TStart> bool TranBegin(TStart AStart);
};

/// The process-wide registry of connection types.
class TnuvDALConnectionFactory
{
  public:
    /// Appends the pair; an identifier registered before stays the one that is found.
    static void RegisterConnetion(std::string_view AConnectionTypeID, const TnuvDALConnectionClass& AConnectionClass);
    /// The class of the first pair whose identifier equals AConnectionTypeID without regard to case.
    /// Raises Exception (not an EnuvException) when nothing is registered or the identifier is unknown.
    static const TnuvDALConnectionClass& RetriveConnectionClass(std::string_view AConnectionTypeID);
    /// A new connection of the registered class, with empty parameters and not set up; the caller owns it.
    /// AOwner is accepted for the callers' sake and not kept.
    static std::unique_ptr<TnuvDALConnection> CreateInstance(void* AOwner, std::string_view AConnectionTypeID);
    /// Whether anything is registered under AConnectionTypeID.
    static bool IsRegistered(std::string_view AConnectionTypeID);
};

/// The class reference of T: its name and a creator that runs the creation hooks.
template <class T> TnuvDALConnectionClass MakeConnectionClass(const char* AClassName)
{
    return TnuvDALConnectionClass{AClassName, &TnuvDALConnection::Construct<T>};
}

} // namespace nuv
