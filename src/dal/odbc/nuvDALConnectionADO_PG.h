#pragma once

#include "dal/odbc/nuvDALConnectionADO.h"

namespace nuv
{

/// The connection type "ODBC-PostgreSQL": a PostgreSQL server through its ODBC driver ("PostgreSQL
/// Unicode" unless "ODBC Driver" names another). It knows the connection string and the PostgreSQL texts
/// and literal formats.
///
/// Parameters besides the common ones: "Host" (empty: the local server), "Port" (empty: 5432),
/// "Database", "User", "Password", "Connect Timeout" (seconds, 15 when missing, 0 for no limit) and
/// "SSL Mode" (disable, allow, prefer, require, verify-ca, verify-full; empty: the driver's default). The
/// password comes from "Password" or, when that is empty, from PGPASSWORD in the environment; it
/// goes to the driver only, never into a message, the connection string the class shows or the trace.
///
/// The driver is told to deliver booleans as booleans and bytea as long binaries, so that both reach
/// the datasets with their own field types. Names inserted into statements cannot change what a
/// statement does: names inside literals have their quotes doubled, names used as identifiers are
/// double-quoted with '"' doubled.
class TnuvDALConnectionADO_PG : public TnuvDALConnectionADO
{
  public:
    ~TnuvDALConnectionADO_PG() override;
    const char* ClassName() const noexcept override;

    /// The ODBC connection string without the password: Driver, Server, Port, Database, UID, SSLmode for
    /// the parameters that have values, then the driver options.
    std::string RetrieveConnectionString() override;
    /// Connects again to ADatabase when it differs from the current one (a PostgreSQL session stays in
    /// its database); raises EnuvDALConnection inside a transaction.
    void SetActiveDatabase(const std::string& ADatabase) override;

    /// "select currval(...)" of the sequence AName: the value this session drew last.
    TVariant RetrieveIdentityValueAfterInsert(const std::string& AName) override;
    /// AInsertSQL, CR LF, "returning <AKeyColumn>".
    std::string RetrieveInsertReturningKeySQL(const std::string& AInsertSQL, const std::string& AKeyColumn) override;
    /// "select nextval(...) as sequenceValue" of the sequence AName.
    TVariant RetrieveSequenceValue(const std::string& AName) override;
    /// Whether a temporary table ATableName is visible to this session; false for an empty name.
    bool RetrieveTempTableExists(const std::string& ATableName) override;
    /// Whether a sequence AName ("schema.name", or a name visible to this session) exists; names without
    /// regard to case.
    bool RetrieveSequenceExists(const std::string& AName) override;
    /// Appends the names of the base tables of the current schema, sorted; leaves the internal query open.
    void RetrieveTableList(std::vector<std::string>& AList) override;
    /// "true" / "false".
    std::string CVBoole(bool AValue) override;
    /// "yyyy-mm-dd".
    std::string CVDate(TDateTime ADate) override;
    /// "yyyy-mm-dd hh:nn:ss", with ".zzz" when the milliseconds are not 0.
    std::string CVDateTime(TDateTime ADateTime) override;
    /// Up to 15 significant digits, "." as decimal separator, no grouping.
    std::string CVFloat(double AValue) override;

  protected:
    friend class TnuvDALConnection;
    TnuvDALConnectionADO_PG();

    /// The connection string with the password (RetrievePassword), and the connect timeout.
    void InternalSetup() override;
    /// The parameter "Password", else PGPASSWORD; empty when neither has one.
    std::string RetrievePassword() const override;
    /// "PostgreSQL-Server" and "Host:Port", as a failed connect names the server.
    std::string ServerName() const override;
    void InternalTranStart() override;
    /// The sequences of the current schema, as information_schema.sequences lists them.
    void InternalRetrieveSequenceList(std::vector<std::string>& AList) override;
    /// The declared types as the server writes them (format_type: "numeric(18,2)", "character varying(80)")
    /// of the table that the name ATableName finds, as a statement would find it.
    std::vector<std::pair<std::string, std::string>> InternalRetrieveColumnTypes(
        const std::string& ATableName) override;
    /// "start transaction read only".
    void InternalTranStartReadOnly() override;
    void InternalTranCommit() override;
    /// "rollback"; a connection the server lost has nothing left to roll back.
    void InternalTranRollback(const std::exception* ACause) override;
    bool InternalDatabaseExists(const std::string& AName) override;
    void InternalDatabaseCreate(const std::string& AName) override;
    /// Nothing when the database does not exist; else drops it, ending the sessions still on it. The
    /// connection must be in another database.
    void InternalDatabaseDrop(const std::string& AName) override;
    bool GetIsSupportedSequence() override { return true; }
    bool GetIsSupportedIentityAfterInsert() override { return true; }
    bool GetIsSupportedTempTable() override { return true; }
    /// The parameter "Database".
    std::string GetInitialDatabase() override;
    std::string GetActiveDatabase() override;

  private:
    /// The database of the connection string: "Database", or the one SetActiveDatabase chose.
    std::string Database() const;
    void ExecuteInternal(const std::string& ASQL);
    TDataSet& OpenInternal(const std::string& ASQL);
    /// Whether the one-row, one-column answer of ASQL is 1.
    bool AnswerIsOne(const std::string& ASQL);

    std::string FActiveDatabase;
};

} // namespace nuv
