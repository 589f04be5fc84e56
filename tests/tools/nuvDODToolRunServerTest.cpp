// dodtool run on a Firebird server: the [Server] section of the README, the password from the environment.

#include "tools/dodtool/nuvDODTool.h"

#include "testsupport/FbTestDatabase.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace nuv;

// Runs the run command in-process against a database on a Firebird server: it creates three tables
// with one row each, writes an AppConfig.ini whose main connection is a [Server] section with the
// server's user name but no password line, and passes the password through ISC_PASSWORD during the
// call. The output must contain the article row after a CRLF line end, and the supplier name Alpha
// at the end of a line.
TEST(DODToolRunServerTest, PrintsTheRowsOfADatabaseOnAServerWithThePasswordFromTheEnvironment)
{
    nuvtest::TFbTestDatabase Db(nuvtest::TFbTarget::Server);
    Db.Execute("create table Lieferant (Nr integer not null primary key, Name varchar(40), Aktiv smallint);"
               "create table Artikel (Nr integer not null primary key, Bezeichnung varchar(40), "
               "Preis numeric(15, 2), Angelegt integer, Aktiv smallint, Notiz blob sub_type text, LieferantNr integer);"
               "create table Lager (ArtikelNr integer, Menge integer);"
               "insert into Lieferant values (1, 'Alpha', 1);"
               "insert into Artikel values (7, 'Schraube', 0.10, 20240105, 1, null, 1);"
               "insert into Lager values (7, 100)");
    const std::filesystem::path Config = nuvtest::ScratchFolder() / "dodtool" / "Config" / "AppConfig.ini";
    std::filesystem::create_directories(Config.parent_path());
    std::ofstream(Config) << "[App-Standard]\nConnectionMain=Server\n\n"
                          << "[Server]\nConnectionType=Firebird-IB\nDatabase=" << Db.Path() << "\n"
                          << "User_Name=" << nuvtest::FbTestServer().UserName() << "\nSQLDialect=3\n";
    // The variable is set with overwrite and removed right after the call, so it reaches this run
    // only and not later tests in the same process.
    setenv("ISC_PASSWORD", nuvtest::FbTestServer().Password().c_str(), 1);
    std::ostringstream Out, Err;
    const int Result =
        RunDODTool({"run", "--config", Config.string(), std::string(NUV_DOD_DATA_DIR) + "/Artikel.dod"}, Out, Err);
    unsetenv("ISC_PASSWORD");
    EXPECT_EQ(Result, 0) << Err.str();
    EXPECT_EQ(Err.str(), "");
    // The stored price 0.10 is expected as 0.1. The row is found by its text between CRLF line
    // ends, not by position in the output.
    EXPECT_NE(Out.str().find("\r\n7,Schraube,0.1,"), std::string::npos) << Out.str();
    EXPECT_NE(Out.str().find(",Alpha\r\n"), std::string::npos) << Out.str();
}
