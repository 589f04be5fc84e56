#include "dal/firebird/nuvFbClient.h"

#include "dal/nuvDALConnection.h"
#include "dal/firebird/nuvFbConfigRoot.h"
#include "dal/nuvSQLText.h"
#include "foundation/nuvException.h"
#include "foundation/nuvString.h"

#include <firebird/Interface.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <vector>
#include <unistd.h>

namespace nuv
{

namespace nuvfb
{

template <class T> void TFbRelease<T>::operator()(T* AInterface) const noexcept
{
    AInterface->release();
}
template struct TFbRelease<Firebird::IAttachment>;
template struct TFbRelease<Firebird::ITransaction>;
template struct TFbRelease<Firebird::IStatement>;
template struct TFbRelease<Firebird::IResultSet>;
template struct TFbRelease<Firebird::IMessageMetadata>;

namespace
{

// Days between the client's day zero (1858-11-17) and ours (1899-12-30).
constexpr int DateOffset = 15018;
constexpr double TimeUnitsPerDay = 86400.0 * 10000.0;

Firebird::IMaster* Master()
{
    EnsureClientConfigured();
    static Firebird::IMaster* const MasterInterface = Firebird::fb_get_master_interface();
    return MasterInterface;
}

// Seconds a server may take to answer a connection request: a host that is down, or a firewall that
// swallows the request, would otherwise keep the caller waiting for the system's TCP timeout.
constexpr int ConnectTimeoutSeconds = 5;

std::string StatusText(const Firebird::IStatus* AStatus)
{
    char Text[2048] = {};
    Master()->getUtilInterface()->formatStatus(Text, sizeof Text - 1, const_cast<Firebird::IStatus*>(AStatus));
    return Text;
}

long StatusCode(const Firebird::IStatus* AStatus)
{
    const ISC_STATUS* Errors = AStatus->getErrors();
    return (Errors[0] == isc_arg_gds) ? static_cast<long>(Errors[1]) : 0;
}

std::string StatusSQLState(const Firebird::IStatus* AStatus)
{
    char SQLState[6] = {};
    fb_sqlstate(SQLState, AStatus->getErrors());
    return SQLState;
}

// Whether the error vector names one of ACodes.
bool StatusNames(const Firebird::IStatus* AStatus, std::initializer_list<ISC_STATUS> ACodes)
{
    for (const ISC_STATUS* Arg = AStatus->getErrors(); *Arg != isc_arg_end; Arg += (*Arg == isc_arg_cstring ? 3 : 2))
        if (*Arg == isc_arg_gds && std::find(ACodes.begin(), ACodes.end(), Arg[1]) != ACodes.end())
            return true;
    return false;
}

// What the failure means for the caller: the SQLSTATE says it, and for the conflicts and the lost links
// that it leaves open, Firebird's own codes.
TnuvDatabaseErrorKind StatusKind(const Firebird::IStatus* AStatus, const std::string& ASQLState)
{
    if (StatusNames(AStatus, {isc_deadlock, isc_update_conflict, isc_lock_conflict, isc_concurrent_transaction}))
        return TnuvDatabaseErrorKind::UpdateConflict;
    if (StatusNames(AStatus, {isc_att_shutdown, isc_shutdown, isc_network_error, isc_net_read_err, isc_net_write_err,
                              isc_lost_db_connection, isc_conn_lost}))
        return TnuvDatabaseErrorKind::ConnectionLost;
    return DatabaseErrorKindOf(ASQLState);
}

[[noreturn]] void RaiseStatus(const Firebird::IStatus* AStatus, std::string_view AStatement = {})
{
    const std::string SQLState = StatusSQLState(AStatus);
    RaiseDatabaseError(StatusKind(AStatus, SQLState), StatusText(AStatus), SQLState, StatusCode(AStatus),
                       std::string(AStatement));
}

std::string UnreachableReason()
{
    return " (Server nicht erreichbar oder keine Antwort innerhalb von " + std::to_string(ConnectTimeoutSeconds) +
           " Sekunden)";
}

std::string LoginName(const std::string& AUserName)
{
    const char* FromEnvironment = std::getenv("ISC_USER");
    return !AUserName.empty() ? AUserName : FromEnvironment ? FromEnvironment : "";
}

struct TServerAddress
{
    std::string Host;
    std::string Port;
};

// The server part of "host:path" or "host/port:path"; none for a local file and for the other forms.
std::optional<TServerAddress> ServerAddressOf(const std::string& ADatabase)
{
    const std::size_t Colon = ADatabase.find(':');
    if (Colon == std::string::npos || Colon == 0 || ADatabase.front() == '[' || ADatabase.find("://") == Colon)
        return std::nullopt;
    const std::string Server = ADatabase.substr(0, Colon);
    const std::size_t Slash = Server.find('/');
    if (Slash == std::string::npos)
        return TServerAddress{Server, "3050"};
    return TServerAddress{Server.substr(0, Slash), Server.substr(Slash + 1)};
}

// Whether a TCP connection to the address can be made before ADeadline.
bool Answers(const addrinfo& AAddress, std::chrono::steady_clock::time_point ADeadline)
{
    const int Socket = socket(AAddress.ai_family, AAddress.ai_socktype | SOCK_NONBLOCK, AAddress.ai_protocol);
    if (Socket < 0)
        return false;
    bool Connected = connect(Socket, AAddress.ai_addr, AAddress.ai_addrlen) == 0;
    if (!Connected && errno == EINPROGRESS)
    {
        const auto Left =
            std::chrono::duration_cast<std::chrono::milliseconds>(ADeadline - std::chrono::steady_clock::now());
        pollfd Wait{Socket, POLLOUT, 0};
        int Error = 0;
        socklen_t Length = sizeof Error;
        Connected = Left.count() > 0 && poll(&Wait, 1, static_cast<int>(Left.count())) == 1 &&
                    getsockopt(Socket, SOL_SOCKET, SO_ERROR, &Error, &Length) == 0 && Error == 0;
    }
    close(Socket);
    return Connected;
}

// The client library waits for the system's TCP timeout (minutes) when a host does not answer at all;
// a connection of our own, with a deadline, finds that out first.
void CheckServerAnswers(const std::string& ADatabase, const std::string& AUserName)
{
    const std::optional<TServerAddress> Server = ServerAddressOf(ADatabase);
    if (!Server)
        return;
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(ConnectTimeoutSeconds);
    addrinfo Hints{};
    Hints.ai_socktype = SOCK_STREAM;
    addrinfo* Addresses = nullptr;
    std::string Problem;
    if (const int Error = getaddrinfo(Server->Host.c_str(), Server->Port.c_str(), &Hints, &Addresses); Error != 0)
        Problem = "Rechner " + Server->Host + " unbekannt (" + gai_strerror(Error) + ")";
    else
    {
        bool Answered = false;
        for (const addrinfo* Address = Addresses; Address && !Answered; Address = Address->ai_next)
            Answered = Answers(*Address, Deadline);
        freeaddrinfo(Addresses);
        if (!Answered)
            Problem = Server->Host + ", Port " + Server->Port + " antwortet nicht";
    }
    if (!Problem.empty())
        throw EnuvDALConnectionLost("Verbindung zur Datenbank '" + ADatabase + "' als Benutzer '" +
                                        LoginName(AUserName) + "' fehlgeschlagen" + UnreachableReason() + ": " +
                                        Problem,
                                    "08001", isc_network_error);
}

// A failed attach names the database (with its server) and the user it tried, never the password, and
// says in plain words what a refused login and an unreachable server mean.
[[noreturn]] void RaiseAttachFailure(const Firebird::IStatus* AStatus, const std::string& ADatabase,
                                     const std::string& AUserName)
{
    const long Code = StatusCode(AStatus);
    std::string Reason;
    if (Code == isc_login)
        Reason = " (Benutzername oder Passwort ungültig)";
    else if (Code == isc_network_error)
        Reason = UnreachableReason();
    else if (Code == isc_connect_reject)
        Reason = " (Server lehnt die Verbindung ab oder antwortet nicht innerhalb von " +
                 std::to_string(ConnectTimeoutSeconds) + " Sekunden)";
    const std::string SQLState = StatusSQLState(AStatus);
    RaiseDatabaseError(StatusKind(AStatus, SQLState),
                       "Verbindung zur Datenbank '" + ADatabase + "' als Benutzer '" + LoginName(AUserName) +
                           "' fehlgeschlagen" + Reason + ": " + StatusText(AStatus),
                       SQLState, Code);
}

// One status per call site: the wrapper goes into the client call, Check() is the only place that
// turns a client failure into an exception.
class TFbStatus
{
  public:
    TFbStatus() : FStatus(Master()->getStatus()), FWrapper(FStatus) {}
    TFbStatus(const TFbStatus&) = delete;
    TFbStatus& operator=(const TFbStatus&) = delete;
    ~TFbStatus() { FStatus->dispose(); }

    Firebird::CheckStatusWrapper* operator&() { return &FWrapper; }
    bool Failed() const { return (FWrapper.getState() & Firebird::IStatus::STATE_ERRORS) != 0; }
    /// AStatement: the statement the call ran, kept in the exception.
    void Check(std::string_view AStatement = {})
    {
        if (Failed())
            RaiseStatus(FStatus, AStatement);
    }
    void CheckAttach(const std::string& ADatabase, const std::string& AUserName)
    {
        if (Failed())
            RaiseAttachFailure(FStatus, ADatabase, AUserName);
    }
    /// True when the failure says that the database file does not exist: the engine gives the system's
    /// error number, a server the system's text for it.
    bool FileMissing() const
    {
        bool OpenFailed = false;
        bool NoSuchFile = false;
        const ISC_STATUS* Arg = FStatus->getErrors();
        for (; *Arg != isc_arg_end; Arg += (*Arg == isc_arg_cstring ? 3 : 2))
        {
            OpenFailed = OpenFailed || (*Arg == isc_arg_gds && Arg[1] == isc_io_open_err);
            NoSuchFile = NoSuchFile || (*Arg == isc_arg_unix && Arg[1] == ENOENT) ||
                         (*Arg == isc_arg_interpreted &&
                          std::strcmp(reinterpret_cast<const char*>(Arg[1]), "No such file or directory") == 0);
        }
        return OpenFailed && NoSuchFile;
    }

  private:
    Firebird::IStatus* FStatus;
    Firebird::CheckStatusWrapper FWrapper;
};

class TXpb
{
  public:
    explicit TXpb(unsigned AKind)
    {
        TFbStatus Status;
        FBuilder = Master()->getUtilInterface()->getXpbBuilder(&Status, AKind, nullptr, 0);
        Status.Check();
    }
    ~TXpb() { FBuilder->dispose(); }
    TXpb(const TXpb&) = delete;
    TXpb& operator=(const TXpb&) = delete;

    void String(unsigned char ATag, const std::string& AValue)
    {
        TFbStatus Status;
        FBuilder->insertString(&Status, ATag, AValue.c_str());
        Status.Check();
    }
    void Int(unsigned char ATag, int AValue)
    {
        TFbStatus Status;
        FBuilder->insertInt(&Status, ATag, AValue);
        Status.Check();
    }
    void Tag(unsigned char ATag)
    {
        TFbStatus Status;
        FBuilder->insertTag(&Status, ATag);
        Status.Check();
    }
    unsigned Length()
    {
        TFbStatus Status;
        const unsigned Result = FBuilder->getBufferLength(&Status);
        Status.Check();
        return Result;
    }
    const unsigned char* Buffer()
    {
        TFbStatus Status;
        const unsigned char* Result = FBuilder->getBuffer(&Status);
        Status.Check();
        return Result;
    }

  private:
    Firebird::IXpbBuilder* FBuilder = nullptr;
};

unsigned BytesPerChar(unsigned ACharSet)
{
    switch (ACharSet)
    {
    case 3: // UNICODE_FSS
        return 3;
    case 4: // UTF8
        return 4;
    default:
        return 1;
    }
}

TFbColumnKind KindOf(unsigned ASqlType, int AScale, int ASubType)
{
    switch (ASqlType)
    {
    case SQL_SHORT:
        return AScale ? TFbColumnKind::Numeric : TFbColumnKind::Smallint;
    case SQL_LONG:
        return AScale ? TFbColumnKind::Numeric : TFbColumnKind::Integer;
    case SQL_INT64:
        return AScale ? TFbColumnKind::Numeric : TFbColumnKind::Bigint;
    case SQL_FLOAT:
        return TFbColumnKind::Float;
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return TFbColumnKind::Double;
    case SQL_TEXT:
        return TFbColumnKind::Char;
    case SQL_VARYING:
        return TFbColumnKind::Varchar;
    case SQL_TYPE_DATE:
        return TFbColumnKind::Date;
    case SQL_TYPE_TIME:
        return TFbColumnKind::Time;
    case SQL_TIMESTAMP:
        return TFbColumnKind::Timestamp;
    case SQL_BOOLEAN:
        return TFbColumnKind::Boolean;
    case SQL_BLOB:
        return ASubType == 1 ? TFbColumnKind::TextBlob : TFbColumnKind::BinaryBlob;
    default:
        return TFbColumnKind::Other;
    }
}

// The first ACount characters of a UTF-8 text (CHAR columns arrive padded to their byte length).
std::string_view FirstChars(std::string_view AText, unsigned ACount)
{
    std::size_t Pos = 0;
    for (unsigned Chars = 0; Pos < AText.size() && Chars < ACount; ++Chars)
    {
        const auto Lead = static_cast<unsigned char>(AText[Pos]);
        Pos += Lead < 0x80 ? 1 : Lead < 0xE0 ? 2 : Lead < 0xF0 ? 3 : 4;
    }
    return AText.substr(0, std::min(Pos, AText.size()));
}

template <class T> T Load(const unsigned char* AAt)
{
    T Value;
    std::memcpy(&Value, AAt, sizeof Value);
    return Value;
}
template <class T> void Store(unsigned char* AAt, T AValue)
{
    std::memcpy(AAt, &AValue, sizeof AValue);
}

double Pow10(int AExponent)
{
    double Result = 1;
    for (int I = 0; I < AExponent; ++I)
        Result *= 10;
    return Result;
}

// Up to four decimals fit the currency type exactly, so such values keep every digit.
bool FitsCurrency(int AScale)
{
    return AScale >= -4;
}

std::int64_t ScaledToCurrency(std::int64_t AValue, int AScale)
{
    for (int I = 0; I < 4 + AScale; ++I)
        AValue *= 10;
    return AValue;
}

TVariant ReadScaled(std::int64_t AValue, int AScale)
{
    if (FitsCurrency(AScale))
        return TVariant::FromCurrencyScaled(ScaledToCurrency(AValue, AScale));
    return TVariant(static_cast<double>(AValue) / Pow10(-AScale));
}

void ReadScaled(std::int64_t AValue, int AScale, TDataSet::TStoredValue& AStored)
{
    if (FitsCurrency(AScale))
    {
        AStored.VarType = varCurrency;
        AStored.Integer = ScaledToCurrency(AValue, AScale);
        return;
    }
    AStored.VarType = varDouble;
    AStored.Float = static_cast<double>(AValue) / Pow10(-AScale);
}

TDateTime FromIscDate(int ADate, unsigned ATime)
{
    const double Day = ADate - DateOffset;
    const double Fraction = ATime / TimeUnitsPerDay;
    return Day >= 0 ? Day + Fraction : Day - Fraction;
}

void ToIscDateTime(TDateTime AValue, int& ADate, unsigned& ATime)
{
    const double Day = std::trunc(AValue);
    double Fraction = std::fabs(AValue - Day);
    auto Units = static_cast<std::int64_t>(std::llround(Fraction * TimeUnitsPerDay));
    if (Units >= static_cast<std::int64_t>(TimeUnitsPerDay))
        Units = static_cast<std::int64_t>(TimeUnitsPerDay) - 1;
    ADate = static_cast<int>(Day) + DateOffset;
    ATime = static_cast<unsigned>(Units);
}

// The length of AText's beginning that spells AWords: letters compared ignoring ASCII case, a blank in AWords
// standing for one or more white-space characters. npos when AText does not begin so.
std::size_t WordsPrefixLength(std::string_view AText, std::string_view AWords)
{
    std::size_t LPos = 0;
    for (const char LWord : AWords)
    {
        if (LWord == ' ')
        {
            if (LPos >= AText.size() || !std::isspace(static_cast<unsigned char>(AText[LPos])))
                return std::string_view::npos;
            while (LPos < AText.size() && std::isspace(static_cast<unsigned char>(AText[LPos])))
                ++LPos;
            continue;
        }
        if (LPos >= AText.size() || UpperCase(AText[LPos]) != LWord)
            return std::string_view::npos;
        ++LPos;
    }
    return LPos;
}

bool StartsWithWordsCI(std::string_view AText, std::string_view AWords)
{
    return WordsPrefixLength(AText, AWords) != std::string_view::npos;
}

bool SameWords(std::string_view AText, std::string_view AWords)
{
    return StartsWithWordsCI(AText, AWords) && Trim(AText).size() >= AWords.size() && [&] {
        // Equal apart from the amount of blank between the words.
        std::string Folded;
        bool Blank = false;
        for (const char C : Trim(AText))
        {
            if (std::isspace(static_cast<unsigned char>(C)))
                Blank = true;
            else
            {
                if (Blank && !Folded.empty())
                    Folded += ' ';
                Blank = false;
                Folded += UpperCase(C);
            }
        }
        return Folded == AWords;
    }();
}

bool IsDDL(std::string_view AStatement)
{
    for (const char* Word :
         {"CREATE ", "ALTER ", "DROP ", "RECREATE ", "DECLARE ", "COMMENT ", "GRANT ", "REVOKE ", "SET GENERATOR "})
        if (StartsWithWordsCI(AStatement, Word))
            return true;
    return false;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Values

// The fixed-width kinds of ReadColumn, decoded alike into a kept value (ReadColumn builds each variant
// directly: reading values one by one is the query's most frequent work).
void ReadStoredColumn(const TFbColumn& AColumn, const unsigned char* AMessage, TDataSet::TStoredValue& AValue)
{
    if (Load<short>(AMessage + AColumn.NullOffset) != 0)
    {
        AValue.VarType = varNull;
        return;
    }
    const unsigned char* At = AMessage + AColumn.Offset;
    auto SetInteger = [&](std::int64_t AInteger, std::uint16_t AVarType) {
        AValue.VarType = AVarType;
        AValue.Integer = AInteger;
    };
    auto SetFloat = [&](double AFloat, std::uint16_t AVarType) {
        AValue.VarType = AVarType;
        AValue.Float = AFloat;
    };
    switch (AColumn.Kind)
    {
    case TFbColumnKind::Smallint:
        return SetInteger(Load<std::int16_t>(At), varSmallint);
    case TFbColumnKind::Integer:
        return SetInteger(Load<std::int32_t>(At), varInteger);
    case TFbColumnKind::Bigint:
        return SetInteger(Load<std::int64_t>(At), varInt64);
    case TFbColumnKind::Numeric:
        if (AColumn.SqlType == SQL_SHORT)
            return ReadScaled(Load<std::int16_t>(At), AColumn.Scale, AValue);
        if (AColumn.SqlType == SQL_LONG)
            return ReadScaled(Load<std::int32_t>(At), AColumn.Scale, AValue);
        return ReadScaled(Load<std::int64_t>(At), AColumn.Scale, AValue);
    case TFbColumnKind::Float:
        return SetFloat(static_cast<double>(Load<float>(At)), varDouble);
    case TFbColumnKind::Double:
        return SetFloat(Load<double>(At), varDouble);
    case TFbColumnKind::Date:
        return SetFloat(FromIscDate(Load<int>(At), 0), varDate);
    case TFbColumnKind::Time:
        return SetFloat(Load<unsigned>(At) / TimeUnitsPerDay, varDate);
    case TFbColumnKind::Timestamp:
        return SetFloat(FromIscDate(Load<int>(At), Load<unsigned>(At + 4)), varDate);
    case TFbColumnKind::Boolean:
        AValue.VarType = varBoolean;
        AValue.Boolean = *At != 0;
        return;
    default:
        AValue.VarType = varEmpty;
    }
}

TVariant ReadColumn(const TFbColumn& AColumn, const unsigned char* AMessage, const std::vector<std::string>& ABlobs)
{
    if (Load<short>(AMessage + AColumn.NullOffset) != 0)
        return TVariant::Null();
    const unsigned char* At = AMessage + AColumn.Offset;
    switch (AColumn.Kind)
    {
    case TFbColumnKind::Smallint:
        return TVariant::FromInteger(Load<std::int16_t>(At), varSmallint);
    case TFbColumnKind::Integer:
        return TVariant(Load<std::int32_t>(At));
    case TFbColumnKind::Bigint:
        return TVariant(Load<std::int64_t>(At));
    case TFbColumnKind::Numeric:
        if (AColumn.SqlType == SQL_SHORT)
            return ReadScaled(Load<std::int16_t>(At), AColumn.Scale);
        if (AColumn.SqlType == SQL_LONG)
            return ReadScaled(Load<std::int32_t>(At), AColumn.Scale);
        return ReadScaled(Load<std::int64_t>(At), AColumn.Scale);
    case TFbColumnKind::Float:
        return TVariant(static_cast<double>(Load<float>(At)));
    case TFbColumnKind::Double:
        return TVariant(Load<double>(At));
    case TFbColumnKind::Char: {
        const std::string_view Text(reinterpret_cast<const char*>(At), AColumn.Length);
        return TVariant(std::string(AColumn.CharSet == 1 ? Text : FirstChars(Text, AColumn.CharLength)));
    }
    case TFbColumnKind::Varchar:
        return TVariant(std::string(reinterpret_cast<const char*>(At) + 2, Load<std::uint16_t>(At)));
    case TFbColumnKind::Date:
        return TVariant::FromDateTime(FromIscDate(Load<int>(At), 0));
    case TFbColumnKind::Time:
        return TVariant::FromDateTime(Load<unsigned>(At) / TimeUnitsPerDay);
    case TFbColumnKind::Timestamp:
        return TVariant::FromDateTime(FromIscDate(Load<int>(At), Load<unsigned>(At + 4)));
    case TFbColumnKind::Boolean:
        return TVariant(*At != 0);
    case TFbColumnKind::TextBlob:
    case TFbColumnKind::BinaryBlob:
        return TVariant(ABlobs.at(Load<std::uint64_t>(At)));
    case TFbColumnKind::Other:
        break;
    }
    return TVariant::Null();
}

std::vector<std::string> SplitScript(std::string_view AScript)
{
    std::vector<std::string> Result;
    std::string Terminator = ";";
    std::size_t Start = 0;
    std::size_t I = 0;
    auto Flush = [&](std::size_t AEnd) {
        std::string Statement = Trim(AScript.substr(Start, AEnd - Start));
        if (const std::size_t LWordsEnd = WordsPrefixLength(Statement, "SET TERM "); LWordsEnd != std::string::npos)
        {
            // "SET TERM <new> <old>": the new terminator is the first word after TERM.
            std::string Rest = Trim(std::string_view(Statement).substr(LWordsEnd));
            Terminator = Rest.substr(0, Rest.find_first_of(" \t\r\n"));
            if (Terminator.empty())
                throw EnuvDALDatabaseError("SET TERM ohne Abschlusszeichen", "42000", 0);
        }
        else if (!Statement.empty())
            Result.push_back(std::move(Statement));
    };
    while (I < AScript.size())
    {
        const nuvdal::TSQLPart LPart = nuvdal::SQLPartAt(AScript, I, nuvdal::FirebirdSQL);
        if (LPart.Kind == nuvdal::TSQLPartKind::Statement && AScript.compare(I, Terminator.size(), Terminator) == 0)
        {
            Flush(I);
            I += Terminator.size();
            Start = I;
            continue;
        }
        I += LPart.Length;
    }
    Flush(AScript.size());
    // Statements that are nothing but comments are not statements.
    std::erase_if(Result, [](const std::string& AStatement) {
        return nuvdal::SkipBlanksAndComments(AStatement, 0, nuvdal::FirebirdSQL) == AStatement.size();
    });
    return Result;
}

// ---------------------------------------------------------------------------------------------
// Database

TFbDatabase::~TFbDatabase()
{
    NotifyDisconnect();
    EndTransactionQuietly();
    if (FAttachment)
    {
        TFbStatus Status;
        FAttachment->detach(&Status);
        if (!Status.Failed())
            (void)FAttachment.release(); // detach freed the interface
        // On failure the deleter releases it; a throw here would terminate the program.
    }
}

namespace
{
/// The attachment, or nullptr when the file is missing and AMissingIsError is false; an error names the
/// database and the user, never the password.
Firebird::IAttachment* AttachDatabase(const std::string& ADatabase, const std::vector<unsigned char>& AParameters,
                                      const std::string& AUserName, bool AMissingIsError)
{
    TFbStatus Status;
    Firebird::IProvider* Provider = Master()->getDispatcher();
    Firebird::IAttachment* Attachment = Provider->attachDatabase(
        &Status, ADatabase.c_str(), static_cast<unsigned>(AParameters.size()), AParameters.data());
    Provider->release();
    if (!AMissingIsError && Status.FileMissing())
        return nullptr;
    Status.CheckAttach(ADatabase, AUserName);
    return Attachment;
}

/// Attaches on a thread of its own and waits at most ASeconds for it. The embedded engine can wait without
/// end on its lock file after a process that had the database open was killed; such an attach is given up
/// with a message that says what to do. Its thread stays blocked in the engine and detaches the attachment
/// should it still come.
Firebird::IAttachment* AttachWithin(const std::string& ADatabase, std::vector<unsigned char> AParameters,
                                    const std::string& AUserName, bool AMissingIsError, int ASeconds)
{
    struct TOutcome
    {
        std::mutex Mutex;
        std::condition_variable Done;
        bool Finished = false;
        bool Abandoned = false;
        Firebird::IAttachment* Attachment = nullptr;
        std::exception_ptr Error;
    };
    // Shared: the thread may outlive this call.
    auto Outcome = std::make_shared<TOutcome>();
    std::thread([Outcome, ADatabase, AUserName, AMissingIsError, Parameters = std::move(AParameters)] {
        Firebird::IAttachment* Attachment = nullptr;
        std::exception_ptr Error;
        try
        {
            Attachment = AttachDatabase(ADatabase, Parameters, AUserName, AMissingIsError);
        }
        catch (...)
        {
            Error = std::current_exception();
        }
        std::lock_guard Lock(Outcome->Mutex);
        if (Outcome->Abandoned)
        {
            if (Attachment)
            {
                TFbStatus Status;
                Attachment->detach(&Status);
                if (Status.Failed())
                    Attachment->release();
            }
            return;
        }
        Outcome->Attachment = Attachment;
        Outcome->Error = Error;
        Outcome->Finished = true;
        Outcome->Done.notify_one();
    }).detach();
    std::unique_lock Lock(Outcome->Mutex);
    if (!Outcome->Done.wait_for(Lock, std::chrono::seconds(ASeconds), [&] { return Outcome->Finished; }))
    {
        Outcome->Abandoned = true;
        throw EnuvDALDatabaseError(
            "Die Datenbank '" + ADatabase + "' antwortet nach " + std::to_string(ASeconds) +
                " Sekunden nicht: vermutlich wurde ein Programm, das sie geöffnet hatte, abgebrochen. Beenden Sie "
                "alle Programme, die diese Datenbank verwenden, und starten Sie sie neu. Wird die Datenbank von "
                "mehreren Programmen zugleich verwendet, legen Sie sie auf einen Firebird-Server.",
            "08001", 0);
    }
    if (Outcome->Error)
        std::rethrow_exception(Outcome->Error);
    return Outcome->Attachment;
}
} // namespace

void TFbDatabase::Connect()
{
    Attach(true);
}

bool TFbDatabase::ConnectIfExists()
{
    return Attach(false);
}

bool TFbDatabase::Attach(bool AMissingIsError)
{
    if (FAttachment)
        return true;
    TXpb Dpb(Firebird::IXpbBuilder::DPB);
    // A login left out is taken by the client library from ISC_USER / ISC_PASSWORD.
    if (!UserName.empty())
        Dpb.String(isc_dpb_user_name, UserName);
    if (!Password.empty())
        Dpb.String(isc_dpb_password, Password);
    Dpb.String(isc_dpb_lc_ctype, "UTF8");
    Dpb.Int(isc_dpb_sql_dialect, SQLDialect);
    Dpb.Int(isc_dpb_connect_timeout, ConnectTimeoutSeconds);
    CheckServerAnswers(DatabaseName, UserName);
    std::vector<unsigned char> Parameters(Dpb.Buffer(), Dpb.Buffer() + Dpb.Length());
    Firebird::IAttachment* Attachment =
        AttachTimeout > 0 ? AttachWithin(DatabaseName, std::move(Parameters), UserName, AMissingIsError, AttachTimeout)
                          : AttachDatabase(DatabaseName, Parameters, UserName, AMissingIsError);
    if (!Attachment)
        return false;
    FAttachment.reset(Attachment);
    return true;
}

void TFbDatabase::Disconnect()
{
    if (!FAttachment)
        return;
    NotifyDisconnect();
    try
    {
        if (FTransaction)
        {
            // Work of an explicit transaction that nobody committed is not made permanent by closing.
            if (FExplicit)
                Rollback();
            else
                Commit();
        }
        TFbStatus Status;
        FAttachment->detach(&Status);
        Status.Check();
        (void)FAttachment.release();
    }
    catch (const EnuvDALConnectionLost&)
    {
        // The server dropped the attachment (restart, shutdown, cut by an administrator): there is nothing
        // left to end or detach, so the connection lets go of it and can attach again.
        LetGoOfLostAttachment();
    }
}

void TFbDatabase::LetGoOfLostAttachment() noexcept
{
    FTransaction.reset();
    FExplicit = false;
    FAttachment.reset();
}

void TFbDatabase::RollbackRetaining()
{
    if (!FTransaction)
        return;
    TFbStatus Status;
    FTransaction->rollbackRetaining(&Status);
    Status.Check();
}

void TFbDatabase::NotifyDisconnect() noexcept
{
    const std::vector<TFbTransactionUser*> Users = FUsers;
    for (TFbTransactionUser* User : Users)
    {
        try
        {
            User->BeforeDisconnect();
        }
        catch (...)
        {
            // The statements are released in any case; what could not be fetched is lost with the link.
        }
    }
}

void TFbDatabase::CreateDatabase(const std::string& AUserName, const std::string& APassword, int APageSize,
                                 const std::string& ACharSet)
{
    if (FAttachment)
        Disconnect();
    TXpb Dpb(Firebird::IXpbBuilder::DPB);
    if (!AUserName.empty())
        Dpb.String(isc_dpb_user_name, AUserName);
    if (!APassword.empty())
        Dpb.String(isc_dpb_password, APassword);
    Dpb.Int(isc_dpb_page_size, APageSize);
    Dpb.String(isc_dpb_set_db_charset, ACharSet);
    Dpb.String(isc_dpb_lc_ctype, "UTF8");
    Dpb.Int(isc_dpb_sql_dialect, SQLDialect);
    Dpb.Int(isc_dpb_connect_timeout, ConnectTimeoutSeconds);
    CheckServerAnswers(DatabaseName, AUserName);
    TFbStatus Status;
    Firebird::IProvider* Provider = Master()->getDispatcher();
    Firebird::IAttachment* Attachment =
        Provider->createDatabase(&Status, DatabaseName.c_str(), Dpb.Length(), Dpb.Buffer());
    Provider->release();
    Status.CheckAttach(DatabaseName, AUserName);
    FAttachment.reset(Attachment);
}

void TFbDatabase::DropDatabase()
{
    Connect();
    NotifyDisconnect();
    if (FTransaction)
        Rollback();
    TFbStatus Status;
    FAttachment->dropDatabase(&Status);
    Status.Check();
    (void)FAttachment.release(); // dropDatabase freed the interface
}

void TFbDatabase::StartTransaction(bool AReadOnly)
{
    Connect();
    TXpb Tpb(Firebird::IXpbBuilder::TPB);
    Tpb.Tag(AReadOnly ? isc_tpb_read : isc_tpb_write);
    Tpb.Tag(isc_tpb_wait);
    // Read committed: a connection that lives long still sees what other users committed.
    Tpb.Tag(isc_tpb_read_committed);
    Tpb.Tag(isc_tpb_rec_version);
    TFbStatus Status;
    Firebird::ITransaction* Transaction = FAttachment->startTransaction(&Status, Tpb.Length(), Tpb.Buffer());
    Status.Check();
    FTransaction.reset(Transaction);
    FExplicit = true;
}

void TFbDatabase::Commit()
{
    if (!FTransaction)
        return;
    NotifyTransactionEnd();
    TFbStatus Status;
    FTransaction->commit(&Status);
    Status.Check(); // on failure the transaction stays ours and running
    (void)FTransaction.release();
    FExplicit = false;
}

void TFbDatabase::Rollback()
{
    if (!FTransaction)
        return;
    try
    {
        NotifyTransactionEnd();
        TFbStatus Status;
        FTransaction->rollback(&Status);
        Status.Check();
        (void)FTransaction.release();
    }
    catch (const EnuvDALConnectionLost&)
    {
        // The server undid the work when it lost the attachment: the rollback has nothing left to do.
        FTransaction.reset();
    }
    FExplicit = false;
}

void TFbDatabase::CommitRetaining()
{
    if (!FTransaction)
        return;
    TFbStatus Status;
    FTransaction->commitRetaining(&Status);
    Status.Check();
}

Firebird::ITransaction* TFbDatabase::Transaction()
{
    if (!FTransaction)
    {
        StartTransaction();
        FExplicit = false;
    }
    return FTransaction.get();
}

Firebird::IAttachment* TFbDatabase::Attachment()
{
    Connect();
    return FAttachment.get();
}

void TFbDatabase::AddUser(TFbTransactionUser* AUser)
{
    FUsers.push_back(AUser);
}

void TFbDatabase::RemoveUser(TFbTransactionUser* AUser) noexcept
{
    std::erase(FUsers, AUser);
}

void TFbDatabase::NotifyTransactionEnd()
{
    // A copy: a user may unregister itself while finishing.
    const std::vector<TFbTransactionUser*> Users = FUsers;
    for (TFbTransactionUser* User : Users)
        User->BeforeTransactionEnd();
}

void TFbDatabase::EndTransactionQuietly() noexcept
{
    if (!FTransaction)
        return;
    try
    {
        NotifyTransactionEnd();
    }
    catch (...)
    {
        // The cursors are closed below in any case; a destructor must not throw.
    }
    TFbStatus Status;
    if (FExplicit)
        FTransaction->rollback(&Status);
    else
        FTransaction->commit(&Status);
    if (!Status.Failed())
        (void)FTransaction.release();
    FTransaction.reset();
    FExplicit = false;
}

void TFbDatabase::ExecuteImmediate(std::string_view ASQL)
{
    Firebird::ITransaction* Transaction = this->Transaction();
    TFbStatus Status;
    FAttachment->execute(&Status, Transaction, static_cast<unsigned>(ASQL.size()), ASQL.data(),
                         static_cast<unsigned>(SQLDialect), nullptr, nullptr, nullptr, nullptr);
    Status.Check(ASQL);
}

void RunScript(TFbDatabase& ADatabase, std::string_view AScript)
{
    const std::vector<std::string> Statements = SplitScript(AScript);
    ADatabase.Transaction(); // connects and starts the default transaction when needed
    const bool Explicit = ADatabase.InExplicitTransaction();
    try
    {
        for (const std::string& Text : Statements)
        {
            // The statement from its first word on: blanks and comments before it skipped.
            const std::string_view Statement =
                std::string_view(Text).substr(nuvdal::SkipBlanksAndComments(Text, 0, nuvdal::FirebirdSQL));
            if (StartsWithWordsCI(Statement, "SET SQL DIALECT "))
                ADatabase.SQLDialect =
                    std::atoi(std::string(Statement.substr(Statement.find_last_of(" \t\r\n") + 1)).c_str());
            else if (StartsWithWordsCI(Statement, "SET AUTODDL"))
                continue;
            else if (SameWords(Statement, "COMMIT") || SameWords(Statement, "COMMIT WORK"))
                ADatabase.CommitRetaining();
            else if (SameWords(Statement, "ROLLBACK") || SameWords(Statement, "ROLLBACK WORK"))
                ADatabase.RollbackRetaining();
            else
            {
                ADatabase.ExecuteImmediate(Text);
                // Metadata changes take effect at commit; outside an explicit transaction they are
                // committed at once, so that the following statements can use them.
                if (!Explicit && IsDDL(Statement))
                    ADatabase.CommitRetaining();
            }
        }
        if (!Explicit)
            ADatabase.CommitRetaining();
    }
    catch (...)
    {
        if (!Explicit)
        {
            try
            {
                ADatabase.RollbackRetaining();
            }
            catch (...)
            {
                // The statement's own error is the one to report.
            }
        }
        throw;
    }
}

// ---------------------------------------------------------------------------------------------
// Statement

struct TFbStatement::TInput
{
    TFbRef<Firebird::IMessageMetadata> Metadata;
    std::vector<unsigned char> Buffer;
};

struct TFbStatement::TFetchStatus
{
    TFbStatus Status; // each client call clears what the previous call left in it
};

TFbStatement::TFbStatement(TFbDatabase& ADatabase, std::string_view ASQL)
    : FFetchStatus(std::make_unique<TFetchStatus>()), FDatabase(ADatabase), FSQL(ASQL)
{
    Firebird::ITransaction* Transaction = FDatabase.Transaction();
    {
        TFbStatus Status;
        Firebird::IStatement* Statement = FDatabase.Attachment()->prepare(
            &Status, Transaction, static_cast<unsigned>(ASQL.size()), ASQL.data(),
            static_cast<unsigned>(FDatabase.SQLDialect), Firebird::IStatement::PREPARE_PREFETCH_METADATA);
        Status.Check(FSQL);
        FStatement.reset(Statement);
    }
    TFbStatus Status;
    TFbRef<Firebird::IMessageMetadata> Input(FStatement->getInputMetadata(&Status));
    Status.Check(FSQL);
    FParamCount = Input->getCount(&Status);
    Status.Check(FSQL);
    FOutput.reset(FStatement->getOutputMetadata(&Status));
    Status.Check(FSQL);
    const unsigned Count = FOutput->getCount(&Status);
    FMessageLength = FOutput->getMessageLength(&Status);
    Status.Check(FSQL);
    FColumns.resize(Count);
    for (unsigned I = 0; I < Count; ++I)
    {
        TFbColumn& Column = FColumns[I];
        Column.Name = FOutput->getAlias(&Status, I);
        Column.SqlType = FOutput->getType(&Status, I) & ~1u;
        Column.Scale = FOutput->getScale(&Status, I);
        Column.Length = FOutput->getLength(&Status, I);
        Column.CharSet = FOutput->getCharSet(&Status, I);
        Column.Offset = FOutput->getOffset(&Status, I);
        Column.NullOffset = FOutput->getNullOffset(&Status, I);
        const int SubType = FOutput->getSubType(&Status, I);
        Column.NotNull = !FOutput->isNullable(&Status, I);
        Status.Check(FSQL);
        Column.Kind = KindOf(Column.SqlType, Column.Scale, SubType);
        Column.CharLength = Column.Length / BytesPerChar(Column.CharSet);
        if (Column.SqlType == SQL_BLOB)
            FBlobColumns.push_back(I);
    }
}

TFbStatement::~TFbStatement()
{
    CloseCursor();
}

namespace
{

// How one value travels in the input message. The server converts it to the parameter's declared type,
// exactly as for a typed literal, but without any SQL text being built.
enum class TFbParamKind
{
    Null,      // the declared type, with the null flag set
    Boolean,   // SQL_BOOLEAN, one byte
    Int64,     // SQL_INT64, scale 0
    Currency,  // SQL_INT64, scale -4: four decimals without rounding through a double
    Double,    // SQL_DOUBLE
    Timestamp, // SQL_TIMESTAMP (date and time with 1/10000 s)
    Text,      // SQL_VARYING in UTF-8
    TextBlob   // a text blob written before the statement runs, for blob parameters and long texts
};

// A VARYING parameter holds at most this many bytes; longer texts travel as blobs.
constexpr std::size_t MaxVaryingBytes = 32765;

TFbParamKind ParamKindOf(const TVariant& AValue, unsigned ADeclaredType)
{
    if (AValue.IsNull() || AValue.IsEmpty())
        return TFbParamKind::Null;
    if (ADeclaredType == SQL_BLOB)
        return TFbParamKind::TextBlob;
    if (AValue.VarType() == varBoolean)
        // A boolean into a numeric or text column goes as 1 or 0, which the server can convert.
        return ADeclaredType == SQL_BOOLEAN ? TFbParamKind::Boolean : TFbParamKind::Int64;
    if (AValue.IsOrdinal())
        return TFbParamKind::Int64;
    if (AValue.VarType() == varCurrency)
        return TFbParamKind::Currency;
    if (AValue.IsNumeric())
        return TFbParamKind::Double;
    if (AValue.VarType() == varDate)
        return TFbParamKind::Timestamp;
    return AValue.AsString().size() > MaxVaryingBytes ? TFbParamKind::TextBlob : TFbParamKind::Text;
}

// Describes the parameter AIndex as the kind is sent; type, scale and length always change together,
// so the message has room for what is written into it.
void DescribeParam(Firebird::IMetadataBuilder* ABuilder, unsigned AIndex, TFbParamKind AKind, std::size_t ATextBytes)
{
    struct TLayout
    {
        unsigned SqlType;
        int Scale;
        unsigned Length;
    };
    TLayout Layout{};
    switch (AKind)
    {
    case TFbParamKind::Null:
        return;
    case TFbParamKind::Boolean:
        Layout = {SQL_BOOLEAN, 0, 1};
        break;
    case TFbParamKind::Int64:
        Layout = {SQL_INT64, 0, 8};
        break;
    case TFbParamKind::Currency:
        Layout = {SQL_INT64, -4, 8};
        break;
    case TFbParamKind::Double:
        Layout = {SQL_DOUBLE, 0, 8};
        break;
    case TFbParamKind::Timestamp:
        Layout = {SQL_TIMESTAMP, 0, 8};
        break;
    case TFbParamKind::Text:
        Layout = {SQL_VARYING, 0, static_cast<unsigned>(std::max<std::size_t>(ATextBytes, 1))};
        break;
    case TFbParamKind::TextBlob:
        Layout = {SQL_BLOB, 0, 8};
        break;
    }
    TFbStatus Status;
    ABuilder->setType(&Status, AIndex, Layout.SqlType + 1);
    ABuilder->setScale(&Status, AIndex, Layout.Scale);
    ABuilder->setLength(&Status, AIndex, Layout.Length);
    if (AKind == TFbParamKind::Text || AKind == TFbParamKind::TextBlob)
    {
        ABuilder->setSubType(&Status, AIndex, AKind == TFbParamKind::TextBlob ? 1 : 0);
        ABuilder->setCharSet(&Status, AIndex, 4); // UTF8, the connection's character set
    }
    Status.Check();
}

// Writes AText into a new blob of the database's default transaction and stores its id at AAt.
void WriteTextBlob(TFbDatabase& ADatabase, const std::string& AText, unsigned char* AAt)
{
    ISC_QUAD Id{};
    TFbStatus Status;
    Firebird::IBlob* Blob = ADatabase.Attachment()->createBlob(&Status, ADatabase.Transaction(), &Id, 0, nullptr);
    Status.Check();
    constexpr std::size_t SegmentBytes = 32768;
    for (std::size_t At = 0; At < AText.size() && !Status.Failed(); At += SegmentBytes)
        Blob->putSegment(&Status, static_cast<unsigned>(std::min(SegmentBytes, AText.size() - At)), AText.data() + At);
    if (!Status.Failed())
        Blob->close(&Status);
    if (Status.Failed())
    {
        Blob->release();
        Status.Check();
    }
    Store<ISC_QUAD>(AAt, Id); // close freed the interface
}

void WriteParam(TFbDatabase& ADatabase, unsigned char* AAt, TFbParamKind AKind, const TVariant& AValue,
                const std::string& AText)
{
    switch (AKind)
    {
    case TFbParamKind::Null:
        break;
    case TFbParamKind::Boolean:
        *AAt = AValue.AsBoolean() ? 1 : 0;
        break;
    case TFbParamKind::Int64:
        Store<std::int64_t>(AAt, AValue.VarType() == varBoolean ? (AValue.AsBoolean() ? 1 : 0) : AValue.AsInt64());
        break;
    case TFbParamKind::Currency:
        Store<std::int64_t>(AAt, AValue.AsCurrencyScaled());
        break;
    case TFbParamKind::Double:
        Store<double>(AAt, AValue.AsDouble());
        break;
    case TFbParamKind::Timestamp: {
        int Date = 0;
        unsigned Time = 0;
        ToIscDateTime(AValue.AsDateTime(), Date, Time);
        Store<int>(AAt, Date);
        Store<unsigned>(AAt + 4, Time);
        break;
    }
    case TFbParamKind::Text:
        Store<std::uint16_t>(AAt, static_cast<std::uint16_t>(AText.size()));
        std::memcpy(AAt + 2, AText.data(), AText.size());
        break;
    case TFbParamKind::TextBlob:
        WriteTextBlob(ADatabase, AText, AAt);
        break;
    }
}

} // namespace

std::unique_ptr<TFbStatement::TInput> TFbStatement::BuildInput(const std::vector<TVariant>& AParams)
{
    auto Input = std::make_unique<TInput>();
    if (FParamCount == 0)
        return Input;
    if (AParams.size() != FParamCount)
        throw EnuvDALDatabaseError("Anzahl der Parameterwerte passt nicht zur Anweisung", "07001", 0);
    TFbStatus Status;
    TFbRef<Firebird::IMessageMetadata> Declared(FStatement->getInputMetadata(&Status));
    Status.Check(FSQL);
    std::vector<TFbParamKind> Kinds(FParamCount);
    std::vector<std::string> Texts(FParamCount);
    Firebird::IMetadataBuilder* Builder = Declared->getBuilder(&Status);
    Status.Check(FSQL);
    try
    {
        for (unsigned I = 0; I < FParamCount; ++I)
        {
            const unsigned DeclaredType = Declared->getType(&Status, I) & ~1u;
            Status.Check(FSQL);
            Kinds[I] = ParamKindOf(AParams[I], DeclaredType);
            if (Kinds[I] == TFbParamKind::Text || Kinds[I] == TFbParamKind::TextBlob)
                Texts[I] = AParams[I].AsString();
            DescribeParam(Builder, I, Kinds[I], Texts[I].size());
        }
        Input->Metadata.reset(Builder->getMetadata(&Status));
        Status.Check(FSQL);
    }
    catch (...)
    {
        Builder->release();
        throw;
    }
    Builder->release();
    Firebird::IMessageMetadata* Meta = Input->Metadata.get();
    Input->Buffer.assign(Meta->getMessageLength(&Status), 0);
    Status.Check(FSQL);
    for (unsigned I = 0; I < FParamCount; ++I)
    {
        unsigned char* At = Input->Buffer.data() + Meta->getOffset(&Status, I);
        unsigned char* Null = Input->Buffer.data() + Meta->getNullOffset(&Status, I);
        Status.Check(FSQL);
        Store<short>(Null, Kinds[I] == TFbParamKind::Null ? -1 : 0);
        WriteParam(FDatabase, At, Kinds[I], AParams[I], Texts[I]);
    }
    return Input;
}

void TFbStatement::Open(const std::vector<TVariant>& AParams)
{
    CloseCursor();
    const auto Input = BuildInput(AParams);
    TFbStatus Status;
    const unsigned Flags = FStatement->getFlags(&Status);
    Status.Check(FSQL);
    if ((Flags & Firebird::IStatement::FLAG_HAS_CURSOR) == 0)
    {
        // A statement with one row of output and no cursor ("insert ... returning", "execute procedure"):
        // it runs now and its row is handed out by the first FetchNext.
        FSingleRow.assign(FMessageLength, 0);
        FStatement->execute(&Status, FDatabase.Transaction(), Input->Metadata.get(),
                            Input->Buffer.empty() ? nullptr : Input->Buffer.data(), FOutput.get(), FSingleRow.data());
        Status.Check(FSQL);
        FSingleRowPending = true;
        return;
    }
    Firebird::IResultSet* Cursor =
        FStatement->openCursor(&Status, FDatabase.Transaction(), Input->Metadata.get(),
                               Input->Buffer.empty() ? nullptr : Input->Buffer.data(), FOutput.get(), 0);
    Status.Check(FSQL);
    FCursor.reset(Cursor);
}

bool TFbStatement::FetchNext(unsigned char* ABuffer, std::vector<std::string>& ABlobs)
{
    if (FSingleRowPending)
    {
        std::memcpy(ABuffer, FSingleRow.data(), FMessageLength);
        FSingleRowPending = false;
    }
    else
    {
        if (!FCursor)
            return false;
        TFbStatus& Status = FFetchStatus->Status;
        const int Result = FCursor->fetchNext(&Status, ABuffer);
        Status.Check(FSQL);
        if (Result != Firebird::IStatus::RESULT_OK)
        {
            CloseCursor();
            return false;
        }
    }
    for (const std::size_t I : FBlobColumns)
    {
        const TFbColumn& Column = FColumns[I];
        if (Load<short>(ABuffer + Column.NullOffset) != 0)
            continue;
        ABlobs.push_back(ReadBlob(ABuffer + Column.Offset));
        Store<std::uint64_t>(ABuffer + Column.Offset, ABlobs.size() - 1);
    }
    return true;
}

std::string TFbStatement::ReadBlob(const unsigned char* ABlobId)
{
    ISC_QUAD Id;
    std::memcpy(&Id, ABlobId, sizeof Id);
    TFbStatus Status;
    Firebird::IBlob* Blob = FDatabase.Attachment()->openBlob(&Status, FDatabase.Transaction(), &Id, 0, nullptr);
    Status.Check(FSQL);
    std::string Result;
    char Segment[32768];
    while (true)
    {
        unsigned Length = 0;
        const int Code = Blob->getSegment(&Status, sizeof Segment, Segment, &Length);
        if (Status.Failed())
        {
            Blob->release();
            Status.Check(FSQL);
        }
        Result.append(Segment, Length);
        if (Code == Firebird::IStatus::RESULT_NO_DATA)
            break;
    }
    Blob->close(&Status);
    if (Status.Failed())
        Blob->release();
    Status.Check(FSQL);
    return Result;
}

void TFbStatement::CloseCursor() noexcept
{
    FSingleRowPending = false;
    if (!FCursor)
        return;
    TFbStatus Status;
    FCursor->close(&Status);
    if (!Status.Failed())
        (void)FCursor.release(); // close freed the interface
    FCursor.reset();
}

void TFbStatement::Execute(const std::vector<TVariant>& AParams)
{
    CloseCursor();
    const auto Input = BuildInput(AParams);
    TFbStatus Status;
    FRowsAffected = -1;
    FStatement->execute(&Status, FDatabase.Transaction(), Input->Metadata.get(),
                        Input->Buffer.empty() ? nullptr : Input->Buffer.data(), nullptr, nullptr);
    Status.Check(FSQL);
    const ISC_UINT64 Rows = FStatement->getAffectedRecords(&Status);
    if (!Status.Failed())
        FRowsAffected = static_cast<std::int64_t>(Rows);
}

} // namespace nuvfb

} // namespace nuv
