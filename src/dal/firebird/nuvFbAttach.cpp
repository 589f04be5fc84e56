#include "dal/firebird/nuvFbAttach.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace nuv
{

namespace nuvfb
{

namespace
{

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

} // namespace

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

void CheckAttach(const TFbStatus& AStatus, const std::string& ADatabase, const std::string& AUserName)
{
    if (AStatus.Failed())
        RaiseAttachFailure(AStatus.Errors(), ADatabase, AUserName);
}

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
    CheckAttach(Status, ADatabase, AUserName);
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

} // namespace nuvfb

} // namespace nuv
