#pragma once

#include "dal/odbc/nuvDALConnectionADO.h"

namespace nuv
{

/// The connection type "ADO-MSSQL": Microsoft SQL Server through ODBC (FreeTDS unless the parameters
/// name another driver or a DSN). It knows the connection string and the Transact-SQL texts and literal
/// formats.
///
/// Parameters besides the common ones: "Provider", "Integrated Security", "Persist Security Info",
/// "User ID", "Initial Catalog" (also the initial database), "Data Source", "Initial File Name",
/// "Server SPN"; and our own "ODBC Driver" / "ODBC DSN" (see TnuvDALConnectionADO). There is no
/// password parameter: a login that needs a password takes it from the environment variable
/// MSSQL_PASSWORD (RetrievePassword).
///
/// Names inserted into statements cannot change what a statement does: a database name inside a
/// literal has its quotes doubled, a database name used as identifier is bracket-quoted with "]"
/// doubled, and a sequence name must be an identifier, optionally qualified ("dbo.Seq", "[my seq]").
class TnuvDALConnectionADO_MSSQL : public TnuvDALConnectionADO
{
  public:
    ~TnuvDALConnectionADO_MSSQL() override;
    const char* ClassName() const noexcept override;

    /// The eight keys in their fixed order, each "Key=Value" (empty value when the parameter is missing),
    /// joined with ";", no ";" at the end.
    std::string RetrieveConnectionString() override;

    /// "select @@identity as IdentityValue"; AName is not used.
    TVariant RetrieveIdentityValueAfterInsert(const std::string& AName) override;
    /// AInsertSQL, ";", CR LF and "select cast(scope_identity() as bigint) as IdentityValue": one batch, so
    /// the identity is the one of this insert's scope (not one a trigger or another session produced).
    std::string RetrieveInsertReturningKeySQL(const std::string& AInsertSQL, const std::string& AKeyColumn) override;
    /// "select next value for <AName> as sequenceValue"; raises EnuvDALConnection for a name that is not
    /// an identifier.
    TVariant RetrieveSequenceValue(const std::string& AName) override;
    /// Whether the temporary table exists in tempdb; false without a statement for an empty name.
    bool RetrieveTempTableExists(const std::string& ATableName) override;
    /// Whether sys.sequences holds the object AName (schema-qualified or not).
    bool RetrieveSequenceExists(const std::string& AName) override;
    /// Appends the names of sys.tables in the server's order; leaves the internal query open.
    void RetrieveTableList(std::vector<std::string>& AList) override;
    /// "1" / "0".
    std::string CVBoole(bool AValue) override;
    /// "yyyymmdd".
    std::string CVDate(TDateTime ADate) override;
    /// "yyyymmdd hh:nn:ss".
    std::string CVDateTime(TDateTime ADateTime) override;
    /// Up to 15 significant digits, "." as decimal separator whatever the locale, no grouping; exponent
    /// form below 0.00001 and beyond 15 integer digits ("1E-6").
    std::string CVFloat(double AValue) override;

  protected:
    friend class TnuvDALConnection;
    TnuvDALConnectionADO_MSSQL();

    void InternalTranStart() override;
    /// The names of sys.sequences (the database's own; the server keeps none of its own there).
    void InternalRetrieveSequenceList(std::vector<std::string>& AList) override;
    void InternalTranCommit() override;
    /// "rollback tran". When it fails and ACause is given, raises an exception of ACause's class whose
    /// message is ACause's message, CR LF, "Fehler in TranRollback(): " and the rollback failure's.
    void InternalTranRollback(const std::exception* ACause) override;
    bool InternalDatabaseExists(const std::string& AName) override;
    void InternalDatabaseCreate(const std::string& AName) override;
    /// Nothing when the database does not exist; else switches to master, disconnects and drops it.
    void InternalDatabaseDrop(const std::string& AName) override;
    bool GetIsSupportedSequence() override { return true; }
    bool GetIsSupportedIentityAfterInsert() override { return true; }
    bool GetIsSupportedTempTable() override { return true; }
    /// The parameter "Initial Catalog".
    std::string GetInitialDatabase() override;
    /// The environment variable MSSQL_PASSWORD (empty when not set); never a parameter of the file.
    std::string RetrievePassword() const override;

  private:
    /// Runs ASQL on Fq as a command.
    void ExecuteInternal(const std::string& ASQL);
    /// Opens ASQL on Fq.
    TDataSet& OpenInternal(const std::string& ASQL);
};

} // namespace nuv
