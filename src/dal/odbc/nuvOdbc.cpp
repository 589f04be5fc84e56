#include "dal/odbc/nuvOdbc.h"

#include "dal/nuvDALConnection.h"
#include "foundation/nuvDateTime.h"
#include "foundation/nuvException.h"
#include "foundation/nuvString.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <deque>

namespace nuv
{

namespace nuvodbc
{

namespace
{

// ---- Handles and errors ----

// Owns one ODBC handle of a given type; frees it once.
template <SQLSMALLINT HandleType> class THandle
{
  public:
    THandle() = default;
    ~THandle() { Reset(); }
    THandle(const THandle&) = delete;
    THandle& operator=(const THandle&) = delete;

    SQLHANDLE Get() const noexcept { return FHandle; }
    explicit operator bool() const noexcept { return FHandle != SQL_NULL_HANDLE; }
    void Allocate(SQLHANDLE AParent);
    void Reset() noexcept
    {
        if (FHandle != SQL_NULL_HANDLE)
            SQLFreeHandle(HandleType, FHandle);
        FHandle = SQL_NULL_HANDLE;
    }

  private:
    SQLHANDLE FHandle = SQL_NULL_HANDLE;
};

/// The diagnostic records of a handle: the driver's texts (one per line), the SQLSTATE and native error of
/// the first record.
struct TDiagnostic
{
    std::string Message;
    std::string SQLState;
    long Native = 0;

    /// Raises the database error whose class the SQLSTATE gives; AStatement: the statement that failed.
    [[noreturn]] void Raise(std::string AStatement = {}) const
    {
        RaiseDatabaseError(DatabaseErrorKindOf(SQLState), Message, SQLState, Native, std::move(AStatement));
    }
};

TDiagnostic Diagnose(SQLSMALLINT AHandleType, SQLHANDLE AHandle, std::string_view AAction)
{
    TDiagnostic Result;
    for (SQLSMALLINT Record = 1;; ++Record)
    {
        SQLCHAR State[6] = {};
        SQLINTEGER Native = 0;
        SQLCHAR Text[1024] = {};
        SQLSMALLINT Length = 0;
        const SQLRETURN Ret = SQLGetDiagRec(AHandleType, AHandle, Record, State, &Native, Text, sizeof Text, &Length);
        if (!SQL_SUCCEEDED(Ret))
            break;
        if (Record == 1)
        {
            Result.SQLState = reinterpret_cast<const char*>(State);
            Result.Native = Native;
        }
        if (!Result.Message.empty())
            Result.Message += "\r\n";
        Result.Message += reinterpret_cast<const char*>(Text);
    }
    if (Result.Message.empty())
        Result.Message = "ODBC-Fehler bei " + std::string(AAction) + " ohne Meldung des Treibers";
    return Result;
}

// The one place where ODBC return codes become exceptions. AStatement: the statement the call ran.
void Check(SQLRETURN ARet, SQLSMALLINT AHandleType, SQLHANDLE AHandle, std::string_view AAction,
           std::string_view AStatement = {})
{
    if (SQL_SUCCEEDED(ARet) || ARet == SQL_NO_DATA)
        return;
    if (ARet == SQL_INVALID_HANDLE)
        throw EnuvDALDatabaseError("ODBC: ungültiges Handle bei " + std::string(AAction), "", 0,
                                   std::string(AStatement));
    Diagnose(AHandleType, AHandle, AAction).Raise(std::string(AStatement));
}

template <SQLSMALLINT HandleType> void THandle<HandleType>::Allocate(SQLHANDLE AParent)
{
    Reset();
    const SQLRETURN Ret = SQLAllocHandle(HandleType, AParent, &FHandle);
    if (!SQL_SUCCEEDED(Ret))
    {
        FHandle = SQL_NULL_HANDLE;
        if (AParent != SQL_NULL_HANDLE)
            Check(Ret, HandleType == SQL_HANDLE_STMT ? SQL_HANDLE_DBC : SQL_HANDLE_ENV, AParent, "SQLAllocHandle");
        throw EnuvDALDatabaseError("ODBC: Handle kann nicht angelegt werden", "", 0);
    }
}

// ---- Column classification ----

// Text and binary columns up to this many bytes per value are bound into the block buffer; longer or
// unbounded ones are read with SQLGetData.
constexpr std::uint64_t MaxBoundBytes = 16000;
constexpr std::size_t BlockBytes = 1u << 20;
constexpr int MaxBlockRows = 1000;

// SQL Server's own type codes as FreeTDS reports them.
constexpr int SqlSsTime2 = -154;
constexpr int SqlSsXml = -152;

TOdbcValueKind KindOf(int ASqlType, std::uint64_t ASize)
{
    switch (ASqlType)
    {
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIGINT:
        return TOdbcValueKind::Integer;
    case SQL_BIT:
        return TOdbcValueKind::Boolean;
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
        return TOdbcValueKind::Float;
    case SQL_DECIMAL:
    case SQL_NUMERIC:
        return TOdbcValueKind::Decimal;
    case SQL_TYPE_DATE:
    case SQL_DATE:
        return TOdbcValueKind::Date;
    case SQL_TYPE_TIME:
    case SQL_TIME:
    case SqlSsTime2:
        return TOdbcValueKind::Time;
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP:
        return TOdbcValueKind::Timestamp;
    case SQL_BINARY:
    case SQL_VARBINARY:
        return (ASize == 0 || ASize > MaxBoundBytes) ? TOdbcValueKind::LongBinary : TOdbcValueKind::Binary;
    case SQL_LONGVARBINARY:
        return TOdbcValueKind::LongBinary;
    case SQL_LONGVARCHAR:
    case SQL_WLONGVARCHAR:
    case SqlSsXml:
        return TOdbcValueKind::LongText;
    default:
        // Texts, GUIDs and whatever else the driver can hand over as characters.
        return (ASize == 0 || ASize * 4 > MaxBoundBytes) ? TOdbcValueKind::LongText : TOdbcValueKind::Text;
    }
}

bool IsLong(TOdbcValueKind AKind)
{
    return AKind == TOdbcValueKind::LongText || AKind == TOdbcValueKind::LongBinary;
}

// The C type a column is read as, and the bytes one value takes in the bound buffer.
struct TCBinding
{
    SQLSMALLINT CType = SQL_C_CHAR;
    SQLLEN ElementBytes = 0;
};

TCBinding BindingOf(const TOdbcColumn& AColumn)
{
    switch (AColumn.Kind)
    {
    case TOdbcValueKind::Integer:
        return {SQL_C_SBIGINT, sizeof(SQLBIGINT)};
    case TOdbcValueKind::Boolean:
        return {SQL_C_BIT, sizeof(SQLCHAR)};
    case TOdbcValueKind::Float:
        return {SQL_C_DOUBLE, sizeof(SQLDOUBLE)};
    case TOdbcValueKind::Decimal:
        // Digits, sign, point and terminator; read as text so that no digit is lost on the way.
        return {SQL_C_CHAR, static_cast<SQLLEN>(std::max<std::uint64_t>(AColumn.Size, 38) + 4)};
    case TOdbcValueKind::Date:
        return {SQL_C_TYPE_DATE, sizeof(SQL_DATE_STRUCT)};
    case TOdbcValueKind::Time:
        // As text: SQL_TIME_STRUCT has no fractions of a second, the text form keeps them.
        return {SQL_C_CHAR, 40};
    case TOdbcValueKind::Timestamp:
        return {SQL_C_TYPE_TIMESTAMP, sizeof(SQL_TIMESTAMP_STRUCT)};
    case TOdbcValueKind::Binary:
        return {SQL_C_BINARY, static_cast<SQLLEN>(std::max<std::uint64_t>(AColumn.Size, 1))};
    case TOdbcValueKind::LongBinary:
        return {SQL_C_BINARY, 0};
    case TOdbcValueKind::Text:
        // Up to four UTF-8 bytes per character, plus the terminator; GUIDs need 36 characters.
        return {SQL_C_CHAR, static_cast<SQLLEN>(std::max<std::uint64_t>(AColumn.Size, 36) * 4 + 1)};
    case TOdbcValueKind::LongText:
        return {SQL_C_CHAR, 0};
    }
    return {};
}

TDateTime ComposeDateTime(TDateTime ADate, TDateTime ATime)
{
    // Days before 1899-12-30 count down, while the time of day still counts forward.
    return ADate < 0 ? ADate - ATime : ADate + ATime;
}

TDateTime DateOf(const SQL_DATE_STRUCT& AValue)
{
    return EncodeDate(AValue.year, AValue.month, AValue.day);
}

TDateTime TimeOf(int AHour, int AMinute, int ASecond, int AMillisecond)
{
    return EncodeTime(AHour, AMinute, ASecond, AMillisecond);
}

TDateTime TimestampOf(const SQL_TIMESTAMP_STRUCT& AValue)
{
    const int Millisecond = std::min<int>(static_cast<int>(AValue.fraction / 1000000u), 999);
    return ComposeDateTime(EncodeDate(AValue.year, AValue.month, AValue.day),
                           TimeOf(AValue.hour, AValue.minute, AValue.second, Millisecond));
}

// A time as the driver writes it: "hh:mm:ss", optionally followed by "." and fractions of a second
// (rounded to milliseconds). A driver that keeps a date before the time (SQLite's stores what it was
// given) has it skipped.
TDateTime TimeFromText(std::string_view AFullText)
{
    const auto Blank = AFullText.find_last_of(" T");
    const std::string_view AText = Blank == std::string_view::npos ? AFullText : AFullText.substr(Blank + 1);
    int Parts[3] = {};
    std::size_t At = 0;
    for (int I = 0; I < 3; ++I)
    {
        const auto Result = std::from_chars(AText.data() + At, AText.data() + AText.size(), Parts[I]);
        const bool Separated = I == 2 || (Result.ptr < AText.data() + AText.size() && *Result.ptr == ':');
        if (Result.ec != std::errc() || !Separated)
            throw EConvertError("'" + std::string(AText) + "' ist keine gültige Uhrzeit");
        At = static_cast<std::size_t>(Result.ptr - AText.data()) + (I < 2 ? 1 : 0);
    }
    double Fraction = 0;
    if (At < AText.size() && AText[At] == '.')
        Fraction = std::stod("0" + std::string(AText.substr(At)));
    const int Millisecond = std::min(static_cast<int>(std::lround(Fraction * 1000)), 999);
    return TimeOf(Parts[0], Parts[1], Parts[2], Millisecond);
}

// A decimal text as the driver writes it ("-123.4500", ".5") as a currency value when it fits the
// four decimals of currency exactly, else as a double.
TVariant DecimalOf(std::string_view AText, int AScale)
{
    std::string_view Text = TrimSpaces(AText);
    if (AScale <= 4)
    {
        const bool Negative = !Text.empty() && Text.front() == '-';
        std::string_view Digits = Negative ? Text.substr(1) : Text;
        const auto Point = Digits.find('.');
        std::string_view Whole = Digits.substr(0, Point);
        std::string_view Fraction = Point == std::string_view::npos ? std::string_view() : Digits.substr(Point + 1);
        std::int64_t Scaled = 0;
        bool Exact = Fraction.size() <= 4 && Whole.size() <= 14;
        for (const char C : Whole)
            Exact = Exact && C >= '0' && C <= '9' && ((Scaled = Scaled * 10 + (C - '0')), true);
        for (std::size_t I = 0; I < 4; ++I)
        {
            const char C = I < Fraction.size() ? Fraction[I] : '0';
            Exact = Exact && C >= '0' && C <= '9' && ((Scaled = Scaled * 10 + (C - '0')), true);
        }
        if (Exact)
            return TVariant::FromCurrencyScaled(Negative ? -Scaled : Scaled);
    }
    double Value = 0;
    const auto Result = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
    if (Result.ec != std::errc())
        throw EConvertError("'" + std::string(AText) + "' ist kein gültiger Gleitkommawert");
    return TVariant(Value);
}

TVariant IntegerOf(std::int64_t AValue, int ASqlType)
{
    switch (ASqlType)
    {
    case SQL_TINYINT:
        return TVariant::FromInteger(AValue, varByte);
    case SQL_SMALLINT:
        return TVariant::FromInteger(AValue, varSmallint);
    case SQL_INTEGER:
        return TVariant::FromInteger(AValue, varInteger);
    default:
        return TVariant(AValue);
    }
}

// One value of a bound buffer (AData points at the element) as a variant.
TVariant ValueOf(const TOdbcColumn& AColumn, const unsigned char* AData, SQLLEN AIndicator)
{
    if (AIndicator == SQL_NULL_DATA)
        return TVariant::Null();
    switch (AColumn.Kind)
    {
    case TOdbcValueKind::Integer: {
        SQLBIGINT Value;
        std::memcpy(&Value, AData, sizeof Value);
        return IntegerOf(Value, AColumn.SqlType);
    }
    case TOdbcValueKind::Boolean:
        return TVariant(*AData != 0);
    case TOdbcValueKind::Float: {
        SQLDOUBLE Value;
        std::memcpy(&Value, AData, sizeof Value);
        return TVariant(static_cast<double>(Value));
    }
    case TOdbcValueKind::Decimal:
        return DecimalOf(reinterpret_cast<const char*>(AData), AColumn.DecimalDigits);
    case TOdbcValueKind::Date: {
        SQL_DATE_STRUCT Value;
        std::memcpy(&Value, AData, sizeof Value);
        return TVariant::FromDateTime(DateOf(Value));
    }
    case TOdbcValueKind::Time:
        return TVariant::FromDateTime(TimeFromText(reinterpret_cast<const char*>(AData)));
    case TOdbcValueKind::Timestamp: {
        SQL_TIMESTAMP_STRUCT Value;
        std::memcpy(&Value, AData, sizeof Value);
        return TVariant::FromDateTime(TimestampOf(Value));
    }
    case TOdbcValueKind::Binary:
    case TOdbcValueKind::LongBinary:
        return TVariant(std::string(reinterpret_cast<const char*>(AData), static_cast<std::size_t>(AIndicator)));
    case TOdbcValueKind::Text:
    case TOdbcValueKind::LongText:
        break;
    }
    return TVariant(std::string(reinterpret_cast<const char*>(AData)));
}

// ---- Parameters ----

// One bound parameter; the buffers live until the statement has run.
struct TParamBuffer
{
    SQLSMALLINT CType = SQL_C_CHAR;
    SQLSMALLINT SqlType = SQL_VARCHAR;
    SQLULEN ColumnSize = 0;
    SQLSMALLINT DecimalDigits = 0;
    std::vector<unsigned char> Data;
    SQLLEN Indicator = 0;
};

template <class T> void Store(TParamBuffer& ABuffer, const T& AValue)
{
    ABuffer.Data.resize(sizeof(T));
    std::memcpy(ABuffer.Data.data(), &AValue, sizeof(T));
    ABuffer.Indicator = sizeof(T);
}

void StoreText(TParamBuffer& ABuffer, const std::string& AText, SQLSMALLINT ASqlType)
{
    ABuffer.CType = SQL_C_CHAR;
    ABuffer.SqlType = ASqlType;
    ABuffer.Data.assign(AText.begin(), AText.end());
    ABuffer.Data.push_back(0);
    ABuffer.Indicator = static_cast<SQLLEN>(AText.size());
    ABuffer.ColumnSize = std::max<SQLULEN>(AText.size(), 1);
}

TParamBuffer ParamOf(const TVariant& AValue)
{
    TParamBuffer Buffer;
    const std::uint16_t Type = AValue.VarType();
    if (Type == varEmpty || Type == varNull)
    {
        Buffer.SqlType = SQL_VARCHAR;
        Buffer.ColumnSize = 1;
        Buffer.Data.assign(1, 0);
        Buffer.Indicator = SQL_NULL_DATA;
    }
    else if (AValue.IsArray())
        throw EVariantTypeCastError("Ein Array kann nicht als Parameterwert übergeben werden");
    else if (Type == varBoolean)
    {
        Buffer.CType = SQL_C_BIT;
        Buffer.SqlType = SQL_BIT;
        Store(Buffer, static_cast<SQLCHAR>(AValue.AsBoolean() ? 1 : 0));
    }
    else if (Type == varSingle || Type == varDouble)
    {
        Buffer.CType = SQL_C_DOUBLE;
        Buffer.SqlType = SQL_DOUBLE;
        Buffer.ColumnSize = 15;
        Store(Buffer, static_cast<SQLDOUBLE>(AValue.AsDouble()));
    }
    else if (Type == varCurrency)
    {
        // Exactly four decimals, as text: no rounding through a double.
        const std::int64_t Scaled = AValue.AsCurrencyScaled();
        const std::uint64_t Magnitude = Scaled < 0 ? 0 - static_cast<std::uint64_t>(Scaled) : Scaled;
        std::string Fraction = std::to_string(Magnitude % 10000);
        Fraction.insert(0, 4 - Fraction.size(), '0');
        StoreText(Buffer, (Scaled < 0 ? "-" : "") + std::to_string(Magnitude / 10000) + "." + Fraction, SQL_DECIMAL);
        Buffer.ColumnSize = 19;
        Buffer.DecimalDigits = 4;
    }
    else if (Type == varDate)
    {
        const TDateTime Value = AValue.AsDateTime();
        const TDateParts Date = DecodeDate(Value);
        const TTimeParts Time = DecodeTime(Value);
        SQL_TIMESTAMP_STRUCT Stamp{};
        Stamp.year = static_cast<SQLSMALLINT>(Date.Year);
        Stamp.month = static_cast<SQLUSMALLINT>(Date.Month);
        Stamp.day = static_cast<SQLUSMALLINT>(Date.Day);
        Stamp.hour = static_cast<SQLUSMALLINT>(Time.Hour);
        Stamp.minute = static_cast<SQLUSMALLINT>(Time.Minute);
        Stamp.second = static_cast<SQLUSMALLINT>(Time.Second);
        Stamp.fraction = static_cast<SQLUINTEGER>(Time.Millisecond) * 1000000u;
        Buffer.CType = SQL_C_TYPE_TIMESTAMP;
        Buffer.SqlType = SQL_TYPE_TIMESTAMP;
        Buffer.ColumnSize = 23;
        Buffer.DecimalDigits = 3;
        Store(Buffer, Stamp);
    }
    else if (AValue.IsOrdinal())
    {
        Buffer.CType = SQL_C_SBIGINT;
        Buffer.SqlType = SQL_BIGINT;
        Buffer.ColumnSize = 19;
        Store(Buffer, static_cast<SQLBIGINT>(AValue.AsInt64()));
    }
    else
        // Texts go as Unicode parameters, so the server keeps every character of nvarchar columns.
        StoreText(Buffer, AValue.AsString(), SQL_WVARCHAR);
    return Buffer;
}

} // namespace

// ---------------------------------------------------------------------------------------------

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

// ---- Connection ----

void TOdbcConnection::TImpl::EnsureConnected()
{
    if (IsConnected)
        return;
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
    std::vector<SQLCHAR> Text(ConnectionString.begin(), ConnectionString.end());
    Text.push_back(0);
    SQLCHAR Out[1024];
    SQLSMALLINT OutLength = 0;
    // Never a prompt: the program must not ask the user for credentials.
    const SQLRETURN Ret =
        SQLDriverConnect(Dbc.Get(), nullptr, Text.data(), SQL_NTS, Out, sizeof Out, &OutLength, SQL_DRIVER_NOPROMPT);
    if (!SQL_SUCCEEDED(Ret))
    {
        const TDiagnostic Failure = Diagnose(SQL_HANDLE_DBC, Dbc.Get(), "SQLDriverConnect");
        Dbc.Reset();
        Failure.Raise();
    }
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
    if (!IsConnected || DefaultDatabase.empty())
        return;
    std::vector<SQLCHAR> Name(DefaultDatabase.begin(), DefaultDatabase.end());
    Name.push_back(0);
    Check(SQLSetConnectAttr(Dbc.Get(), SQL_ATTR_CURRENT_CATALOG, Name.data(), SQL_NTS), SQL_HANDLE_DBC, Dbc.Get(),
          "SQLSetConnectAttr(SQL_ATTR_CURRENT_CATALOG)");
}

void TOdbcConnection::TImpl::Disconnect(bool AReadCursors)
{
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
    for (TOdbcStatement* Statement : Statements)
        if (Statement != AStatement && Statement->FImpl->CursorOpen)
            Statement->FImpl->ReadAll();
}

TOdbcConnection::TOdbcConnection() : FImpl(std::make_unique<TImpl>()) {}

TOdbcConnection::~TOdbcConnection()
{
    // A destructor must not throw: rows still on the wire are dropped, handles freed.
    FImpl->Disconnect(false);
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

// ---- Statement ----

void TOdbcStatement::TImpl::Free() noexcept
{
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
    if (Conn.Hook)
        Conn.Hook(ASQL);
    SQL = ASQL;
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
    Free();
}

void TOdbcStatement::TImpl::Execute(std::string ASQL, const std::vector<TVariant>& AParams, bool AWantResult)
{
    Begin(ASQL);

    std::vector<TParamBuffer> Params;
    Params.reserve(AParams.size());
    for (const TVariant& Value : AParams)
        Params.push_back(ParamOf(Value));
    for (std::size_t I = 0; I < Params.size(); ++I)
    {
        TParamBuffer& P = Params[I];
        Check(SQLBindParameter(Stmt.Get(), static_cast<SQLUSMALLINT>(I + 1), SQL_PARAM_INPUT, P.CType, P.SqlType,
                               P.ColumnSize, P.DecimalDigits, P.Data.data(), static_cast<SQLLEN>(P.Data.size()),
                               &P.Indicator),
              "SQLBindParameter");
    }
    std::vector<SQLCHAR> Text(ASQL.begin(), ASQL.end());
    Text.push_back(0);
    RowsAffected = -1;
    Check(SQLExecDirect(Stmt.Get(), Text.data(), SQL_NTS), "SQLExecDirect");
    if (SQLLEN Rows = -1; SQL_SUCCEEDED(SQLRowCount(Stmt.Get(), &Rows)))
        RowsAffected = Rows;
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
    GrantedRows = std::max<SQLULEN>(GrantedRows, 1);
    RowStatus.assign(GrantedRows, 0);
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
    while (FImpl->Pending.empty())
        if (!FImpl->FetchBlock())
            return false;
    ARow = std::move(FImpl->Pending.front());
    FImpl->Pending.pop_front();
    return true;
}

void TOdbcStatement::SetBlockRows(int ARows) noexcept
{
    FImpl->RequestedBlockRows = ARows > 0 ? ARows : 0;
}

int TOdbcStatement::BlockRows() const noexcept
{
    return static_cast<int>(FImpl->GrantedRows);
}

void TOdbcStatement::CloseCursor() noexcept
{
    FImpl->Free();
    FImpl->Pending.clear();
}

bool TOdbcStatement::CursorOpen() const noexcept
{
    return FImpl->CursorOpen;
}

// ---------------------------------------------------------------------------------------------

std::string QuoteConnectionValue(std::string_view AValue)
{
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
