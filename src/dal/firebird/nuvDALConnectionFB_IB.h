#pragma once

#include "dal/firebird/nuvDALConnectionFB.h"

#include <memory>

namespace nuv
{

namespace nuvfb
{
class TFbDatabase;
}

/// The connection type "Firebird-IB": Firebird through its own client library. A "Database" that is a
/// plain file path is opened with the embedded engine in this process (no server needed); "host:path"
/// goes to a Firebird server. The client character set is UTF-8.
///
/// Before the first database is opened the client library is pointed at a configuration root of our
/// own (unless FIREBIRD is set): there ServerMode is SuperClassic, so that several processes can open
/// one database file with the embedded engine at the same time.
///
/// Parameters: "User_Name", "Password", "Database" (expanded to an absolute path at Setup unless it
/// names a server), "SQLDialect" (an integer; missing or not a number raises EConvertError).
class TnuvDALConnectionFB_IB : public TnuvDALConnectionFB
{
  public:
    ~TnuvDALConnectionFB_IB() override;
    const char* ClassName() const noexcept override;

    void Open() override;
    /// Disconnects. Inside a transaction (TranActive) its work is rolled back and EnuvDALConnection says
    /// so; the transaction still counts as open, and its TranCommit raises.
    void Close() override;
    /// Gives a TnuvFbQueryDataSet this connection's database and default transaction; raises
    /// EnuvDALConnectionNotSupported for datasets of other classes.
    void DatasetInit(TDataSet& ADataSet) override;
    /// Switches to another database; a connected database is disconnected first.
    void SetActiveDatabase(const std::string& ADatabase) override;
    /// True while connected.
    bool Connected() const noexcept;

  protected:
    friend class TnuvDALConnection;
    TnuvDALConnectionFB_IB();

    void InternalCreate() override;
    void InternalSetup() override;
    /// Commits a transaction the client started implicitly for earlier reads, then starts one.
    void InternalTranStart() override;
    /// As InternalTranStart, with a transaction the server keeps from writing.
    void InternalTranStartReadOnly() override;
    /// Raises EnuvDALConnection when the transaction no longer runs (the connection was closed meanwhile).
    void InternalTranCommit() override;
    void InternalTranRollback(const std::exception* ACause) override;
    void InternalDAOQueryInit(TnuvDALQuery& AQuery) override;
    /// Whether a file of that name exists on the local file system.
    bool InternalDatabaseExists(const std::string& AName) override;
    /// Creates the database file (page size 4096, default character set WIN1251) as User_Name and stays
    /// connected to it.
    void InternalDatabaseCreate(const std::string& AName) override;
    /// Drops the database; nothing when no such file exists.
    void InternalDatabaseDrop(const std::string& AName) override;
    TnuvDALQueryClass GetDAOClass() const override;
    bool GetIsSupportedIentityAfterInsert() override { return true; }
    bool GetActualKeepConnection() override { return FActualKeepConnection; }
    void SetActualKeepConnection(bool AKeep) override { FActualKeepConnection = AKeep; }
    std::string GetInitialDatabase() override;
    std::string GetActiveDatabase() override;

  private:
    std::unique_ptr<nuvfb::TFbDatabase> FDatabase;
    bool FActualKeepConnection = false;
};

} // namespace nuv
