#include "dal/firebird/nuvFbDatabase.h"

#include "dal/firebird/nuvFbAttach.h"
#include "dal/firebird/nuvFbClient.h"

#include <utility>

namespace nuv
{

namespace nuvfb
{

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
    CheckAttach(Status, DatabaseName, AUserName);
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

} // namespace nuvfb

} // namespace nuv
