#pragma once

// Private to the Firebird client: one attachment and its default transaction.

#include "dal/firebird/nuvFbRef.h"

#include <string>
#include <string_view>
#include <vector>

namespace nuv
{

namespace nuvfb
{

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

} // namespace nuvfb

} // namespace nuv
