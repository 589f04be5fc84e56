#pragma once

#include "dal/nuvDALConnection.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace nuv
{

namespace nuvodbc
{
class TOdbcConnection;
}

/// What holds for every connection of this family, whatever the server: the connection object (an
/// ODBC connection through unixODBC, configured with ADO connection keys), opening and closing,
/// keep-connection, binding query datasets, and the default database. The server dialect and the
/// connection string come from the concrete class (RetrieveConnectionString).
///
/// The ADO-style connection string of RetrieveConnectionString is translated into ODBC keywords
/// (TranslateConnectionString). Two parameters of our own choose the ODBC driver: "ODBC DSN" names a
/// data source of odbc.ini; otherwise "ODBC Driver" names a driver of odbcinst.ini (default "FreeTDS").
/// No password is ever part of the configuration: a login that needs one gets it from the driver's own
/// configuration. Connecting never prompts.
///
/// The connection's own statements run on Fq, which closes its previous result before each use.
class TnuvDALConnectionADO : public TnuvDALConnection
{
  public:
    ~TnuvDALConnectionADO() override;
    const char* ClassName() const noexcept override;

    /// Connects / disconnects the connection object. A failure to connect is the driver's error with the
    /// server (ServerName) named before its message, of the class its SQLSTATE calls for
    /// (EnuvDALConnectionLost for a server that cannot be reached, class 08). Closing keeps the rows of
    /// open result sets. Closing inside a transaction (TranActive) leaves it to the server to roll back
    /// and raises EnuvDALConnection saying so; the later commit fails at the server.
    void Open() override;
    void Close() override;
    /// Binds a TnuvOdbcQueryDataSet to the connection object; raises EnuvDALConnectionNotSupported for
    /// datasets of other classes.
    void DatasetInit(TDataSet& ADataSet) override;
    /// The database the connection works in from now on, also after reconnecting.
    void SetActiveDatabase(const std::string& ADatabase) override;

    /// Slot 34: the connection string in the ADO form "Key=Value;Key=Value".
    virtual std::string RetrieveConnectionString() = 0;

    /// The connection object; owned. Nullptr after SetAdoDB(nullptr).
    nuvodbc::TOdbcConnection* AdoDB() const noexcept;
    /// Frees the current connection object, then takes AAdoDB (may be nullptr) and binds Fq to it.
    void SetAdoDB(std::unique_ptr<nuvodbc::TOdbcConnection> AAdoDB);

    /// The ODBC connection string for the ADO-style AConnectionString: "DSN=..." when ADSN is not empty,
    /// else "Driver=..." with ADriver (empty: "FreeTDS"); then Server, Database, UID,
    /// Trusted_Connection=Yes (for "Integrated Security" SSPI/True/Yes), ServerSPN, AttachDbFileName
    /// for the keys that have values. For FreeTDS named as driver (not through a DSN), TDS_Version=7.4
    /// (a protocol version that carries Unicode) and ClientCharset=UTF-8 follow. "Provider" and
    /// "Persist Security Info" have no ODBC counterpart and are left out. Values are brace-quoted where
    /// ODBC's syntax needs it. APassword, when not empty, goes in as PWD unless the login is trusted; it
    /// never comes from AConnectionString. Raises EnuvDALConnection for a key it does not know (a password
    /// key included) and for an "Integrated Security" value it cannot read.
    static std::string TranslateConnectionString(std::string_view AConnectionString, std::string_view ADriver,
                                                 std::string_view ADSN, std::string_view APassword = {});

    /// Every statement text this connection and its queries send passes AHook first (may be empty).
    void SetStatementHook(std::function<void(std::string& ASQL)> AHook);

  protected:
    TnuvDALConnectionADO();

    /// Creates the connection object and Fq.
    void InternalCreate() override;
    /// Gives the connection object the translated connection string and the connect timeout
    /// (ConnectTimeoutSeconds).
    void InternalSetup() override;
    /// The parameter "Connect Timeout": seconds a connect or a request may wait for the server; 15 when
    /// missing, 0 for no limit. Anything but a whole number from 0 on raises EnuvDALConnection naming the key
    /// and the value, before it reaches the driver (FreeTDS aborts the process on a negative time).
    int ConnectTimeoutSeconds() const;
    /// The password of the login, from outside the connection's parameters; none unless a concrete class
    /// says so. It reaches the ODBC connection string only: no message and no trace shows it.
    virtual std::string RetrievePassword() const;
    /// DatasetInit with the query's dataset; a failure is wrapped in EnuvDALConnectionNotSupported.
    void InternalDAOQueryInit(TnuvDALQuery& AQuery) override;
    TnuvDALQueryClass GetDAOClass() const override;
    bool GetActualKeepConnection() override;
    void SetActualKeepConnection(bool AKeep) override;
    std::string GetActiveDatabase() override;
    /// The server as the connect error names it: "SQL Server" and "Data Source", or the "ODBC DSN".
    virtual std::string ServerName() const;

    /// The internal query for the connection's own statements.
    std::unique_ptr<TnuvDALQuery> Fq;

  private:
    std::unique_ptr<nuvodbc::TOdbcConnection> FAdoDB;
};

} // namespace nuv
