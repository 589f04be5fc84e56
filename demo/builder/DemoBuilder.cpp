// demo-builder: creates the demo database with the library's own Firebird connection (embedded engine,
// no server) and runs the demo's SQL scripts in it. The database is built in a scratch folder and moved
// into place when complete, so an interrupted or failed run never leaves a half-filled demo behind.
//
// Why a scratch folder in memory: the engine writes every page synchronously (forced writes), which
// makes filling 100,000 rows on a disk take a minute; on /dev/shm the same build takes seconds. The
// finished file is copied next to the target and renamed over it in one step.
//
// With --postgresql it lays the demo out on a PostgreSQL server instead: the tables of a PostgreSQL
// schema script, filled with the rows of a finished Firebird demo database, so that both hold the same
// data. The server and login come from the environment as PostgreSQL's own tools read them (PGHOST,
// PGPORT, PGDATABASE, PGUSER, PGPASSWORD, PGSSLMODE); the copy runs in one transaction.

#include "dal/nuvDALConnection.h"
#include "dal/nuvDALQuery.h"
#include "dal/nuvDALStandardConnections.h"
#include "dataset/nuvDataSet.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

using namespace nuv;

namespace
{

std::string ReadFile(const std::string& AFileName)
{
    std::ifstream File(AFileName, std::ios::binary);
    if (!File)
        throw std::runtime_error("Skript '" + AFileName + "' kann nicht gelesen werden");
    std::ostringstream Text;
    Text << File.rdbuf();
    return Text.str();
}

std::unique_ptr<TnuvDALConnection> NewConnection(const std::string& ADatabase)
{
    auto Connection = TnuvDALConnectionFactory::CreateInstance(nullptr, "Firebird-IB");
    Connection->Parameters().SetValue("User_Name", "SYSDBA");
    Connection->Parameters().SetValue("Database", ADatabase);
    Connection->Parameters().SetValue("SQLDialect", "3");
    Connection->Setup();
    return Connection;
}

void Build(const std::string& ADatabase, const std::vector<std::string>& AScripts)
{
    auto Connection = NewConnection(ADatabase);
    Connection->DatabaseCreate(ADatabase);
    try
    {
        for (const std::string& Script : AScripts)
        {
            auto Query = Connection->DAOQueryCreate();
            Query->SetSQL(ReadFile(Script));
            Query->Execute();
        }
        Connection->Close();
    }
    catch (...)
    {
        Connection->DatabaseDrop(ADatabase);
        throw;
    }
}

/// A fresh private folder for building: in /dev/shm when it exists, else beside ATarget.
std::filesystem::path MakeScratchFolder(const std::filesystem::path& ATarget)
{
    std::error_code Error;
    const std::filesystem::path Base =
        std::filesystem::is_directory("/dev/shm", Error) ? std::filesystem::path("/dev/shm") : ATarget.parent_path();
    std::string Template = (Base / "nuv-demo-XXXXXX").string();
    if (!mkdtemp(Template.data()))
        throw std::runtime_error("Arbeitsordner in '" + Base.string() + "' kann nicht angelegt werden");
    return Template;
}

/// Builds the database in a scratch folder and moves it to ADatabase.
void BuildInto(const std::filesystem::path& ADatabase, const std::vector<std::string>& AScripts)
{
    const std::filesystem::path Scratch = MakeScratchFolder(ADatabase);
    std::error_code Error;
    try
    {
        const std::filesystem::path Built = Scratch / ADatabase.filename();
        Build(Built.string(), AScripts);
        std::filesystem::path Building = ADatabase;
        Building += ".building";
        std::filesystem::copy_file(Built, Building, std::filesystem::copy_options::overwrite_existing);
        std::filesystem::rename(Building, ADatabase);
    }
    catch (...)
    {
        std::filesystem::remove_all(Scratch, Error);
        throw;
    }
    std::filesystem::remove_all(Scratch, Error);
}

// ---- The demo on PostgreSQL ----

// The tables in an order their foreign keys allow, and the sequences of the serial keys.
const char* const DemoTables[] = {"Warengruppe", "Lieferant",  "Artikel", "Kunde",
                                  "Auftrag",     "AuftragPos", "Notiz",   "Protokoll"};
const std::pair<const char*, const char*> DemoSequences[] = {
    {"GEN_ARTIKEL_NR", "Artikel"}, {"GEN_AUFTRAG_NR", "Auftrag"}, {"GEN_AUFTRAGPOS_NR", "AuftragPos"}};
constexpr int RowsPerInsert = 250;

std::string Environment(const char* AName)
{
    const char* Value = std::getenv(AName);
    return Value ? Value : "";
}

std::unique_ptr<TnuvDALConnection> NewPostgreSqlConnection()
{
    auto Connection = TnuvDALConnectionFactory::CreateInstance(nullptr, "ODBC-PostgreSQL");
    Connection->Parameters().SetValue("Host", Environment("PGHOST"));
    Connection->Parameters().SetValue("Port", Environment("PGPORT"));
    Connection->Parameters().SetValue("Database", Environment("PGDATABASE"));
    Connection->Parameters().SetValue("User", Environment("PGUSER"));
    Connection->Parameters().SetValue("SSL Mode", Environment("PGSSLMODE"));
    Connection->Parameters().SetValue("KeepConntion", "True");
    Connection->Setup(); // the password: PGPASSWORD
    return Connection;
}

void RunSQL(TnuvDALConnection& AConnection, const std::string& ASQL)
{
    auto Query = AConnection.DAOQueryCreate();
    Query->SetSQL(ASQL);
    Query->Execute();
}

bool HasDemoTables(TnuvDALConnection& AConnection)
{
    std::vector<std::string> Tables;
    AConnection.RetrieveTableList(Tables);
    for (const std::string& Table : Tables)
        if (Table == "artikel")
            return true;
    return false;
}

/// Copies every row of ATable from ASource into ATarget, as multi-row inserts of literals in the
/// target's own forms.
void CopyTable(TnuvDALConnection& ASource, TnuvDALConnection& ATarget, const std::string& ATable)
{
    auto Query = ASource.DAOQueryCreate();
    Query->SetSQL("select * from " + ATable);
    Query->Open();
    TDataSet& Rows = Query->DataSet();
    std::string Columns;
    for (int I = 0; I < Rows.Fields().Count(); ++I)
        Columns += (I ? ", " : "") + Rows.Fields()[I].FieldName();
    const std::string Insert = "insert into " + ATable + " (" + Columns + ") values ";
    std::string Values;
    int Count = 0;
    for (Rows.First(); !Rows.Eof(); Rows.Next())
    {
        std::string Row;
        for (int I = 0; I < Rows.Fields().Count(); ++I)
            Row += (I ? ", " : "") + ATarget.CVToString(Rows.Fields()[I].AsVariant());
        Values += (Count ? ",\r\n(" : "(") + Row + ")";
        if (++Count == RowsPerInsert)
        {
            RunSQL(ATarget, Insert + Values);
            Values.clear();
            Count = 0;
        }
    }
    if (Count > 0)
        RunSQL(ATarget, Insert + Values);
}

/// The demo tables on the server of the environment, filled from the Firebird demo AFirebirdDatabase.
/// A server that holds them already is left alone unless AReplace, which drops the demo's tables and
/// sequences first.
void BuildOnPostgreSql(const std::string& AFirebirdDatabase, const std::string& ASchemaScript, bool AReplace)
{
    auto Target = NewPostgreSqlConnection();
    Target->Open();
    if (HasDemoTables(*Target) && !AReplace)
    {
        std::cout << "Demo-Datenbank auf PostgreSQL besteht bereits\n";
        return;
    }
    auto Source = NewConnection(AFirebirdDatabase);
    Source->Open();
    Source->TranStartReadOnly();
    Target->TranStart();
    try
    {
        RunSQL(*Target, "drop table if exists Protokoll, Notiz, AuftragPos, Auftrag, Kunde, Artikel, Lieferant, "
                        "Warengruppe cascade");
        RunSQL(*Target, "drop sequence if exists GEN_ARTIKEL_NR, GEN_AUFTRAG_NR, GEN_AUFTRAGPOS_NR");
        RunSQL(*Target, ReadFile(ASchemaScript));
        for (const char* Table : DemoTables)
            CopyTable(*Source, *Target, Table);
        for (const auto& [Sequence, Table] : DemoSequences)
            RunSQL(*Target, std::string("select setval('") + Sequence + "', coalesce((select max(Nr) from " + Table +
                                "), 0) + 1, false)");
        Target->TranCommit();
    }
    catch (const std::exception& Error)
    {
        Target->TranRollback(&Error);
        throw;
    }
    Source->TranCommit();
    std::cout << "Demo-Datenbank auf PostgreSQL erstellt: " << Environment("PGDATABASE") << "\n";
}

int BuildOnPostgreSqlMain(int AArgc, char** AArgv)
{
    const bool Replace = AArgc == 5 && std::string(AArgv[4]) == "--replace";
    if (AArgc != 4 && !Replace)
    {
        std::cerr << "Aufruf: demo-builder --postgresql FIREBIRD_DEMO SCHEMA [--replace]\n";
        return 2;
    }
    try
    {
        RegisterStandardConnections();
        BuildOnPostgreSql(std::filesystem::absolute(AArgv[2]).string(), AArgv[3], Replace);
        return 0;
    }
    catch (const std::exception& Error)
    {
        std::cerr << "demo-builder: " << Error.what() << "\n";
        return 1;
    }
}

} // namespace

int main(int AArgc, char** AArgv)
{
    if (AArgc >= 2 && std::string(AArgv[1]) == "--postgresql")
        return BuildOnPostgreSqlMain(AArgc, AArgv);
    if (AArgc < 3)
    {
        std::cerr << "Aufruf: demo-builder DATABASE SCRIPT...\n"
                     "        demo-builder --postgresql FIREBIRD_DEMO SCHEMA [--replace]\n";
        return 2;
    }
    const std::filesystem::path Database = std::filesystem::absolute(AArgv[1]);
    const std::vector<std::string> Scripts(AArgv + 2, AArgv + AArgc);
    try
    {
        if (std::filesystem::exists(Database))
            throw std::runtime_error("Datenbank '" + Database.string() + "' existiert bereits");
        std::filesystem::create_directories(Database.parent_path());
        RegisterStandardConnections();
        BuildInto(Database, Scripts);
        std::cout << "Demo-Datenbank erstellt: " << Database.string() << "\n";
        return 0;
    }
    catch (const std::exception& Error)
    {
        std::cerr << "demo-builder: " << Error.what() << "\n";
        return 1;
    }
}
