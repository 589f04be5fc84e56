#pragma once

// Private to the Firebird client: the client library's master interface, the status every client call
// fills, and the parameter blocks of attachments and transactions. No Firebird type or exception leaves
// dal: every failure of the client or the server is turned into EnuvDALDatabaseError in one place
// (TFbStatus::Check, or CheckAttach for an attachment).

#include "dal/nuvDALConnection.h"

#include <firebird/Interface.h>

#include <cerrno>
#include <cstring>

#include <string>
#include <string_view>

namespace nuv
{

namespace nuvfb
{

/// The client's master interface; the client is pointed at our configuration root before its first use.
Firebird::IMaster* Master();

/// The client's formatted message of a failure.
std::string StatusText(const Firebird::IStatus* AStatus);
/// The first error code of a failure (0 when there is none).
long StatusCode(const Firebird::IStatus* AStatus);
std::string StatusSQLState(const Firebird::IStatus* AStatus);
/// What the failure means for the caller.
TnuvDatabaseErrorKind StatusKind(const Firebird::IStatus* AStatus, const std::string& ASQLState);
/// Raises the failure as EnuvDALDatabaseError (or the subclass its kind names), with AStatement.
[[noreturn]] void RaiseStatus(const Firebird::IStatus* AStatus, std::string_view AStatement = {});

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
    /// The error vector of the last call.
    const Firebird::IStatus* Errors() const { return FStatus; }
    bool Failed() const { return (FWrapper.getState() & Firebird::IStatus::STATE_ERRORS) != 0; }
    /// AStatement: the statement the call ran, kept in the exception.
    void Check(std::string_view AStatement = {})
    {
        if (Failed())
            RaiseStatus(FStatus, AStatement);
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

/// A parameter block (attachment or transaction options) built through the client.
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

} // namespace nuvfb

} // namespace nuv
