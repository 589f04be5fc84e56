#pragma once

// A fresh database on the private PostgreSQL server (PgTestServer.h) for one test, with a connection of
// the type "ODBC-PostgreSQL" that stays connected; the database is dropped after the test, also when it
// fails. Tests link nuv_dal.

#include "dal/nuvDALConnection.h"
#include "dal/nuvDALQuery.h"
#include "dal/nuvDALStandardConnections.h"
#include "testsupport/PgTestServer.h"

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>

namespace nuvtest
{

/// The parameters of an "ODBC-PostgreSQL" connection to ADatabase on the test server, password included.
inline void FillPgParameters(TnuvDALConnection& AConnection, const std::string& ADatabase)
{
    const TPgTestServer& Server = PgTestServer();
    AConnection.Parameters().SetValue("ConnectionType", "ODBC-PostgreSQL");
    AConnection.Parameters().SetValue("Host", Server.Host());
    AConnection.Parameters().SetValue("Port", std::to_string(Server.Port()));
    AConnection.Parameters().SetValue("Database", ADatabase);
    AConnection.Parameters().SetValue("User", Server.UserName());
    AConnection.Parameters().SetValue("Password", Server.Password());
    AConnection.Parameters().SetValue("SSL Mode", "disable");
}

/// A set-up "ODBC-PostgreSQL" connection to ADatabase on the test server, not opened.
inline std::unique_ptr<TnuvDALConnection> NewPgConnection(const std::string& ADatabase)
{
    RegisterStandardConnections();
    auto Connection = TnuvDALConnectionFactory::CreateInstance(nullptr, "ODBC-PostgreSQL");
    FillPgParameters(*Connection, ADatabase);
    Connection->Setup();
    return Connection;
}

/// A database named after the running test, created for it and dropped after it.
class TPgTestDatabase
{
  public:
    TPgTestDatabase() : FName(NameOfTest())
    {
        PgTestServer().DropDatabase(FName);
        PgTestServer().CreateDatabase(FName);
        FConnection = NewPgConnection(FName);
    }
    ~TPgTestDatabase()
    {
        FConnection.reset();
        try
        {
            PgTestServer().DropDatabase(FName);
        }
        catch (...)
        {
            // The cluster goes with the scratch folder.
        }
    }
    TPgTestDatabase(const TPgTestDatabase&) = delete;
    TPgTestDatabase& operator=(const TPgTestDatabase&) = delete;

    const std::string& Name() const noexcept { return FName; }
    TnuvDALConnection& Connection() const noexcept { return *FConnection; }
    /// Runs a script (statements separated by ";") on the connection.
    void Execute(const std::string& AScript) const
    {
        auto Query = FConnection->DAOQueryCreate();
        Query->SetSQL(AScript);
        Query->Execute();
    }

  private:
    /// "t_" and the test's names in lower case, every other character than a letter or digit as "_"; at
    /// most 63 characters, the server's limit for names.
    static std::string NameOfTest()
    {
        const auto* Info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string Name = "t_" + (Info ? std::string(Info->test_suite_name()) + "_" + Info->name() : "scratch");
        for (char& C : Name)
            C = std::isalnum(static_cast<unsigned char>(C)) ? static_cast<char>(std::tolower(C)) : '_';
        return Name.substr(0, 63);
    }

    std::string FName;
    std::unique_ptr<TnuvDALConnection> FConnection;
};

} // namespace nuvtest
