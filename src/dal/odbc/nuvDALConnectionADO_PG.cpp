/*
 * Connects to PostgreSQL through ODBC and supplies its SQL texts and literal formats.
 * RetrieveConnectionString builds the connection string directly in the driver's keywords, and
 * InternalSetup appends the password and hands the result to the connection object.
 * FActiveDatabase, read through Database(), decides which database that string names;
 * SetActiveDatabase changes it, closes the connection and runs InternalSetup again, so the next
 * statement reconnects there. Every statement of its own goes through ExecuteInternal or
 * OpenInternal on Fq. Names are placed into statements only as quoted literals or double-quoted
 * identifiers.
 */
#include "dal/odbc/nuvDALConnectionADO_PG.h"

#include "dal/nuvDALQuery.h"
#include "dal/odbc/nuvOdbc.h"
#include "dataset/nuvDataSet.h"
#include "foundation/nuvString.h"

#include <cstdlib>

namespace nuv
{

namespace
{

// Used when the "ODBC Driver" parameter is empty, so the connection string always names a driver.
constexpr const char* DefaultDriver = "PostgreSQL Unicode";
// Appears only in ServerName's message; the connection string leaves Port out when the parameter
// is empty.
constexpr const char* DefaultPort = "5432";

// Booleans as SQL_BIT rather than text, bytea as a long binary (read in pieces, never cut at a bound
// size), and no prompt for anything.
constexpr const char* DriverOptions = "BoolsAsChar=0;ByteaAsLongVarBinary=1";

constexpr const char* SBadSSLMode = "TnuvDALConnectionADO_PG: \"SSL Mode\" hat den ungültigen Wert \"%s\" "
                                    "(erwartet: disable, allow, prefer, require, verify-ca, verify-full)";
constexpr const char* SSwitchInTransaction =
    "TnuvDALConnectionADO_PG: die Datenbank kann innerhalb einer Transaktion nicht gewechselt werden";

// SSLMode returns the spelling from this table, so "REQUIRE" becomes "require".
constexpr const char* SSLModes[] = {"disable", "allow", "prefer", "require", "verify-ca", "verify-full"};

// A text inside '...': every quote doubled, so the name cannot end the literal.
std::string Literal(std::string_view AText)
{
    // The result includes the enclosing quotes: O'Brien becomes 'O''Brien'.
    std::string Result = "'";
    for (const char C : AText)
    {
        Result += C;
        if (C == '\'')
            Result += '\'';
    }
    return Result + "'";
}

// A name as a double-quoted identifier, '"' doubled.
std::string QuotedIdentifier(std::string_view AName)
{
    // Example: my"db becomes "my""db".
    std::string Result = "\"";
    for (const char C : AName)
    {
        Result += C;
        if (C == '"')
            Result += '"';
    }
    return Result + "\"";
}

// "SSL Mode" as the driver spells it; refused here when the driver would not know it.
std::string SSLMode(std::string_view AValue)
{
    // A blank or all-space value yields an empty mode, which Append then drops, so no SSLmode key
    // is written.
    const std::string_view Mode = TrimSpaces(AValue);
    if (Mode.empty())
        return {};
    for (const char* Known : SSLModes)
        if (SameText(Mode, Known))
            return Known;
    // The message shows the value untrimmed, as it stands in the parameters.
    throw EnuvDALConnection(nuvFormat(SBadSSLMode, {AValue}));
}

} // namespace

// ---------------------------------------------------------------------------------------------

TnuvDALConnectionADO_PG::TnuvDALConnectionADO_PG() = default;

TnuvDALConnectionADO_PG::~TnuvDALConnectionADO_PG() = default;

const char* TnuvDALConnectionADO_PG::ClassName() const noexcept
{
    return "TnuvDALConnectionADO_PG";
}

std::string TnuvDALConnectionADO_PG::Database() const
{
    // Once SetActiveDatabase has set FActiveDatabase, it wins over the "Database" parameter, also
    // for later reconnects.
    return FActiveDatabase.empty() ? FParameters.Value("Database") : FActiveDatabase;
}

std::string TnuvDALConnectionADO_PG::ServerName() const
{
    const std::string Host = FParameters.Value("Host");
    const std::string Port = FParameters.Value("Port");
    // With no Host and Port 5433 this gives PostgreSQL-Server "localhost:5433".
    return "PostgreSQL-Server \"" + (Host.empty() ? std::string("localhost") : Host) + ":" +
           (Port.empty() ? DefaultPort : Port) + "\"";
}

std::string TnuvDALConnectionADO_PG::RetrievePassword() const
{
    // An empty key and a missing one are the same: the environment's password then.
    if (std::string Password = FParameters.Value("Password"); !Password.empty())
        return Password;
    const char* Environment = std::getenv("PGPASSWORD");
    return Environment ? Environment : "";
}

std::string TnuvDALConnectionADO_PG::RetrieveConnectionString()
{
    std::string Result;
    // Keys with empty values are skipped; each written pair ends with ";", so DriverOptions
    // follows without a separator of its own.
    auto Append = [&Result](std::string_view AKey, std::string_view AValue) {
        if (AValue.empty())
            return;
        Result.append(AKey).append("=").append(nuvodbc::QuoteConnectionValue(AValue)).append(";");
    };
    const std::string Driver = FParameters.Value("ODBC Driver");
    Append("Driver", Driver.empty() ? DefaultDriver : Driver);
    Append("Server", FParameters.Value("Host"));
    Append("Port", FParameters.Value("Port"));
    // Database(), not the parameter, so the string follows SetActiveDatabase.
    Append("Database", Database());
    Append("UID", FParameters.Value("User"));
    // An unknown SSL mode raises here, before anything reaches the driver.
    Append("SSLmode", SSLMode(FParameters.Value("SSL Mode")));
    return Result + DriverOptions;
}

void TnuvDALConnectionADO_PG::InternalSetup()
{
    // The connection string is already in the driver's form; only the password is added, for the driver.
    std::string Text = RetrieveConnectionString();
    // The string ends with DriverOptions and no ";", hence the leading ";" here; the password
    // never appears in RetrieveConnectionString's result.
    if (const std::string Secret = RetrievePassword(); !Secret.empty())
        Text += ";PWD=" + nuvodbc::QuoteConnectionValue(Secret);
    AdoDB()->SetConnectionString(std::move(Text));
    // ConnectTimeoutSeconds raises for a value that is not a whole number from 0 on.
    AdoDB()->SetConnectTimeout(ConnectTimeoutSeconds());
}

std::string TnuvDALConnectionADO_PG::GetInitialDatabase()
{
    return FParameters.Value("Database");
}

std::string TnuvDALConnectionADO_PG::GetActiveDatabase()
{
    // Asks the server rather than FActiveDatabase, so it opens a query and may connect.
    TDataSet& Data = OpenInternal("select current_database() as DatabaseName");
    const std::string Result = Data.FieldByName("DatabaseName").AsString();
    Fq->Close();
    return Result;
}

void TnuvDALConnectionADO_PG::SetActiveDatabase(const std::string& ADatabase)
{
    // Exact, case-sensitive comparison; the same name leaves the connection as it is.
    if (ADatabase == Database())
        return;
    // Raised before anything is closed, so the open transaction stays untouched.
    if (TranActive())
        throw EnuvDALConnection(this, SSwitchInTransaction);
    Fq->Close();
    // Fq is closed before the connection object; FActiveDatabase must be set before InternalSetup,
    // which reads it through Database().
    AdoDB()->Close();
    FActiveDatabase = ADatabase;
    InternalSetup(); // the next statement connects to the new database
}

void TnuvDALConnectionADO_PG::ExecuteInternal(const std::string& ASQL)
{
    // Closing first releases the previous result before the text is replaced.
    Fq->Close();
    Fq->SetSQL(ASQL);
    Fq->Execute();
}

TDataSet& TnuvDALConnectionADO_PG::OpenInternal(const std::string& ASQL)
{
    Fq->Close();
    Fq->SetSQL(ASQL);
    Fq->Open();
    // The dataset belongs to Fq and holds only until Fq's next Close or statement.
    return Fq->DataSet();
}

bool TnuvDALConnectionADO_PG::AnswerIsOne(const std::string& ASQL)
{
    TDataSet& Data = OpenInternal(ASQL);
    // Only a first column of exactly 1 counts; an empty result or a count of 2 gives false.
    const bool Result = !Data.IsEmpty() && Data.Fields()[0].AsInteger() == 1;
    Fq->Close();
    return Result;
}

void TnuvDALConnectionADO_PG::InternalTranStart()
{
    // Every read-write transaction runs at repeatable read.
    ExecuteInternal("start transaction isolation level repeatable read");
}

void TnuvDALConnectionADO_PG::InternalTranStartReadOnly()
{
    ExecuteInternal("start transaction read only");
}

void TnuvDALConnectionADO_PG::InternalTranCommit()
{
    ExecuteInternal("commit");
}

// ACause is not used; a failure other than a lost connection propagates unchanged.
void TnuvDALConnectionADO_PG::InternalTranRollback(const std::exception* /*ACause*/)
{
    try
    {
        ExecuteInternal("rollback");
    }
    catch (const EnuvDALConnectionLost&)
    {
        // The server rolls back the transaction of a session it lost: nothing is left to undo.
    }
}

bool TnuvDALConnectionADO_PG::InternalDatabaseExists(const std::string& AName)
{
    return AnswerIsOne("select count(*) from pg_database where datname = " + Literal(AName));
}

void TnuvDALConnectionADO_PG::InternalDatabaseCreate(const std::string& AName)
{
    ExecuteInternal("create database " + QuotedIdentifier(AName));
}

void TnuvDALConnectionADO_PG::InternalDatabaseDrop(const std::string& AName)
{
    // No error when the database is missing; with (force) has the server end other sessions on it
    // first.
    ExecuteInternal("drop database if exists " + QuotedIdentifier(AName) + " with (force)");
}

TVariant TnuvDALConnectionADO_PG::RetrieveIdentityValueAfterInsert(const std::string& AName)
{
    // currval gives the value this session last drew from the sequence AName; the server raises if
    // the session has drawn none.
    TDataSet& Data = OpenInternal("select currval(" + Literal(AName) + ") as IdentityValue");
    TVariant Result = Data.FieldByName("IdentityValue").AsVariant();
    Fq->Close();
    return Result;
}

std::string TnuvDALConnectionADO_PG::RetrieveInsertReturningKeySQL(const std::string& AInsertSQL,
                                                                   const std::string& AKeyColumn)
{
    // AKeyColumn is inserted as it stands; the insert's result row then carries the key.
    return AInsertSQL + "\r\nreturning " + AKeyColumn;
}

TVariant TnuvDALConnectionADO_PG::RetrieveSequenceValue(const std::string& AName)
{
    TDataSet& Data = OpenInternal("select nextval(" + Literal(AName) + ") as sequenceValue");
    TVariant Result = Data.FieldByName("sequenceValue").AsVariant();
    Fq->Close();
    return Result;
}

bool TnuvDALConnectionADO_PG::RetrieveTempTableExists(const std::string& ATableName)
{
    if (ATableName.empty())
        return false;
    // relpersistence 't' with relkind 'r' selects temporary ordinary tables; visibility restricts
    // them to those this session's search path sees.
    return AnswerIsOne("select count(*) from pg_class where relpersistence = 't' and relkind = 'r'"
                       " and pg_table_is_visible(oid) and relname = " +
                       Literal(ATableName));
}

bool TnuvDALConnectionADO_PG::RetrieveSequenceExists(const std::string& AName)
{
    // Names are compared as the rest of the system compares them: without regard to case.
    const std::string Select = "select count(*) from pg_class c join pg_namespace n on n.oid = c.relnamespace\r\n"
                               "where c.relkind = 'S' and lower(c.relname) = lower(";
    // Splits at the first dot: "app.Seq" looks for sequence Seq in schema app, both compared in
    // lower case; without a dot only visible sequences count.
    const auto Dot = AName.find('.');
    if (Dot == std::string::npos)
        return AnswerIsOne(Select + Literal(AName) + ") and pg_table_is_visible(c.oid)");
    return AnswerIsOne(Select + Literal(AName.substr(Dot + 1)) + ") and lower(n.nspname) = lower(" +
                       Literal(AName.substr(0, Dot)) + ")");
}

void TnuvDALConnectionADO_PG::RetrieveTableList(std::vector<std::string>& AList)
{
    // Only base tables of the current schema, sorted by name; Fq stays open afterwards.
    TDataSet& Data = OpenInternal("select table_name as TableName from information_schema.tables\r\n"
                                  "where table_schema = current_schema() and table_type = 'BASE TABLE'\r\n"
                                  "order by table_name");
    TField& Name = Data.FieldByName("TableName");
    for (Data.First(); !Data.Eof(); Data.Next())
        AList.push_back(Name.AsString());
}

void TnuvDALConnectionADO_PG::InternalRetrieveSequenceList(std::vector<std::string>& AList)
{
    TDataSet& Data = OpenInternal("select sequence_name as SequenceName from information_schema.sequences\r\n"
                                  "where sequence_schema = current_schema()");
    TField& Name = Data.FieldByName("SequenceName");
    for (Data.First(); !Data.Eof(); Data.Next())
        AList.push_back(Name.AsString());
    Fq->Close();
}

std::vector<std::pair<std::string, std::string>> TnuvDALConnectionADO_PG::InternalRetrieveColumnTypes(
    const std::string& ATableName)
{
    // to_regclass yields null for an unknown table, so the list comes back empty rather than
    // raising; attnum > 0 skips system columns.
    TDataSet& Data = OpenInternal("select a.attname as ColumnName, format_type(a.atttypid, a.atttypmod) as TypeText\r\n"
                                  "from pg_attribute a\r\n"
                                  "where a.attrelid = to_regclass(" +
                                  Literal(ATableName) +
                                  ")\r\n"
                                  "  and a.attnum > 0 and not a.attisdropped");
    std::vector<std::pair<std::string, std::string>> Result;
    for (Data.First(); !Data.Eof(); Data.Next())
        Result.emplace_back(Data.FieldByName("ColumnName").AsString(), Data.FieldByName("TypeText").AsString());
    Fq->Close();
    return Result;
}

std::string TnuvDALConnectionADO_PG::CVBoole(bool AValue)
{
    return AValue ? "true" : "false";
}

std::string TnuvDALConnectionADO_PG::CVDate(TDateTime ADate)
{
    // "-" as separator, unlike the separator-less form of other dialects.
    return DateLiteral(ADate, "-");
}

std::string TnuvDALConnectionADO_PG::CVDateTime(TDateTime ADateTime)
{
    return DateTimeLiteral(ADateTime);
}

std::string TnuvDALConnectionADO_PG::CVFloat(double AValue)
{
    return FloatToNeutralString(AValue);
}

} // namespace nuv
