#pragma once

// Test support for the "ADO-MSSQL" connection type: a real ODBC driver (SQLite's) registered in a
// test-local odbcinst.ini, so that nothing depends on the machine's ODBC configuration, and a fresh
// SQLite database file per connection.

#include "dal/odbc/nuvDALConnectionADO_MSSQL.h"
#include "dal/nuvDALStandardConnections.h"
#include "testsupport/FbTestDatabase.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

using namespace nuv;

namespace nuvtest
{

/// The ODBC driver name the tests register for SQLite.
inline constexpr const char* SqliteDriverName = "SQLite3 Test";
/// A data source of the test-local odbc.ini, on the database file OdbcDsnDatabase().
inline constexpr const char* SqliteDsnName = "NuvSqliteDsn";

/// The ODBC files and databases live in the program's scratch folder, which goes when the program ends.
inline std::filesystem::path OdbcFolder()
{
    static const std::filesystem::path Folder = [] {
        auto Path = ScratchFolder() / "odbc";
        std::filesystem::create_directories(Path);
        return Path;
    }();
    return Folder;
}

inline std::filesystem::path OdbcDsnDatabase()
{
    return OdbcFolder() / "dsn.db";
}

/// The ODBC driver library of that file name in the usual folders, or an empty path.
inline std::filesystem::path DriverLibrary(const char* AFileName)
{
    for (const char* Folder :
         {"/usr/lib/x86_64-linux-gnu/odbc", "/usr/lib/aarch64-linux-gnu/odbc", "/usr/lib/odbc", "/usr/local/lib/odbc"})
    {
        const auto Path = std::filesystem::path(Folder) / AFileName;
        if (std::filesystem::exists(Path))
            return Path;
    }
    return {};
}

/// The SQLite ODBC driver library that scripts/setup installs (libsqliteodbc).
inline std::filesystem::path SqliteDriverLibrary()
{
    return DriverLibrary("libsqlite3odbc.so");
}

/// Writes odbcinst.ini and odbc.ini into the test folder and points unixODBC at them; once per process,
/// before the first ODBC call.
inline void PrepareOdbcEnvironment()
{
    static const bool Done = [] {
        const auto Driver = SqliteDriverLibrary();
        if (Driver.empty())
            return false;
        const auto Folder = OdbcFolder();
        std::ofstream Drivers(Folder / "odbcinst.ini");
        Drivers << "[" << SqliteDriverName << "]\nDescription = SQLite3 for tests\n"
                << "Driver = " << Driver.string() << "\n";
        // The PostgreSQL connection of the same test program finds its driver here too.
        if (const auto Postgres = DriverLibrary("psqlodbcw.so"); !Postgres.empty())
            Drivers << "[PostgreSQL Unicode]\nDriver = " << Postgres.string() << "\n";
        std::ofstream(Folder / "odbc.ini") << "[" << SqliteDsnName << "]\nDriver = " << SqliteDriverName
                                           << "\nDatabase = " << OdbcDsnDatabase().string() << "\n";
        ::setenv("ODBCSYSINI", Folder.c_str(), 1);
        ::setenv("ODBCINSTINI", "odbcinst.ini", 1);
        ::setenv("ODBCINI", (Folder / "odbc.ini").c_str(), 1);
        return true;
    }();
    ASSERT_TRUE(Done) << "libsqlite3odbc.so not found: scripts/setup installs libsqliteodbc";
}

/// A new "ADO-MSSQL" connection (made by the factory) on the SQLite driver and a fresh database file
/// named after the running test; set up, not opened.
inline std::unique_ptr<TnuvDALConnectionADO> NewSqliteConnection(bool AKeepConnection = true)
{
    RegisterStandardConnections();
    const auto* Info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string Name = std::string(Info->test_suite_name()) + "_" + Info->name() + ".db";
    for (char& C : Name)
        if (C == '/')
            C = '_';
    const auto File = OdbcFolder() / Name;
    std::filesystem::remove(File);
    auto Connection = TnuvDALConnectionFactory::CreateInstance(nullptr, "ADO-MSSQL");
    Connection->Parameters().SetValue("ODBC Driver", SqliteDriverName);
    Connection->Parameters().SetValue("Initial Catalog", File.string());
    Connection->Parameters().SetValue("KeepConntion", AKeepConnection ? "True" : "False");
    Connection->Setup();
    return std::unique_ptr<TnuvDALConnectionADO>(static_cast<TnuvDALConnectionADO*>(Connection.release()));
}

} // namespace nuvtest
