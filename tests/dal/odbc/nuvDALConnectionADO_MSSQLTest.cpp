// The SQL Server class of "ADO-MSSQL": connection string, literal formats and the exact Transact-SQL
// texts each operation sends. No SQL Server runs here: the statements are recorded through the
// connection's statement hook and, where a result matters, replaced by SQLite statements of the same
// shape, so that the result handling runs through the real ODBC path.

#include "dal/odbc/nuvDALConnectionADO_MSSQL.h"

#include "dal/nuvDALQuery.h"
#include "dal/odbc/nuvOdbc.h"
#include "dataset/nuvDataSet.h"
#include "foundation/nuvDateTime.h"
#include "dal/OdbcTestSupport.h"
#include "testsupport/ExpectRaises.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <locale>
#include <map>
#include <stdexcept>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace nuv;

namespace
{

// Fixture around a SQLite-backed connection whose statement hook records every statement and then,
// when its exact text was registered with Reply, sends the registered SQLite text instead. Texts
// with no reply pass through unchanged, so plain SQLite statements in a test run as written.
class MssqlConnection : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Runs before NewSqliteConnection, so the connection is created in the prepared ODBC
        // environment.
        nuvtest::PrepareOdbcEnvironment();
        FConnection = nuvtest::NewSqliteConnection();
        // The hook receives the statement by reference: assigning to ASQL changes what is actually
        // executed, while FSent keeps the Transact-SQL text as the connection produced it.
        FConnection->SetStatementHook([this](std::string& ASQL) {
            FSent.push_back(ASQL);
            // Records Connected() at the moment the hook runs, before the statement is executed,
            // so it can be false for a statement issued right after the connection was closed;
            // entry i belongs to FSent[i].
            FConnectedWhenSent.push_back(FConnection->AdoDB()->Connected());
            // The lookup is by exact text, so spacing and line endings, such as the trailing
            // "\r\n" of the drop statement, must match the registered key.
            const auto Found = FReplies.find(ASQL);
            if (Found != FReplies.end())
                ASQL = Found->second;
        });
    }

    /// What the hook sends to SQLite in place of ATSQL.
    void Reply(const std::string& ATSQL, const std::string& ASqlite) { FReplies[ATSQL] = ASqlite; }

    // Valid only between SetUp and the end of the test, while FConnection is set.
    TnuvDALConnectionADO& Connection() { return *FConnection; }

    std::unique_ptr<TnuvDALConnectionADO> FConnection;
    // Original texts in send order; tests compare it whole against the expected sequence.
    std::vector<std::string> FSent;
    std::vector<bool> FConnectedWhenSent;
    // Keyed by exact Transact-SQL text; registering the same text again replaces the earlier
    // reply.
    std::map<std::string, std::string> FReplies;
};

// Registers the standard connection classes before asking the factory for "ado-mssql". The result
// is typed as the base class, and the tests cast it where they need the ADO members.
std::unique_ptr<TnuvDALConnection> NewMssql()
{
    RegisterStandardConnections();
    return TnuvDALConnectionFactory::CreateInstance(nullptr, "ado-mssql");
}

// A number format with a decimal comma, as a German locale has.
struct TCommaNumpunct : std::numpunct<char>
{
    // Used to build a global locale under which stream formatting of 1.5 would give "1,5".
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
};

// The exact text DatabaseExists("A") sends; several tests register replies for it.
const std::string ExistsA = "select case when db_id('A') is not null then 1 else 0 end as DatabaseExists";

} // namespace

// The ADO connection string lists the eight keys in one fixed order with empty values kept,
// whatever order they are set in.
TEST(MssqlConnectionString, EightKeysInFixedOrder)
{
    auto Connection = NewMssql();
    // A reference dynamic_cast throws std::bad_cast if the factory returned another class, which
    // fails the test.
    auto& Ado = dynamic_cast<TnuvDALConnectionADO&>(*Connection);
    EXPECT_STREQ(Connection->ClassName(), "TnuvDALConnectionADO_MSSQL");
    EXPECT_EQ(Ado.RetrieveConnectionString(), "Provider=;Integrated Security=;Persist Security Info=;User ID=;"
                                              "Initial Catalog=;Data Source=;Initial File Name=;Server SPN=");
    Connection->Parameters().SetValue("Data Source", "srv\\SQLEXPRESS");
    Connection->Parameters().SetValue("Integrated Security", "SSPI");
    EXPECT_EQ(Ado.RetrieveConnectionString(), "Provider=;Integrated Security=SSPI;Persist Security Info=;User ID=;"
                                              "Initial Catalog=;Data Source=srv\\SQLEXPRESS;Initial File Name=;"
                                              "Server SPN=");
    // Set in another order, and with keys of no meaning here (a password among them): never written.
    Connection->Parameters().SetValue("Server SPN", "MSSQLSvc/srv:1433");
    // Password is not one of the eight keys, so the expectation below must not contain it.
    Connection->Parameters().SetValue("Password", "secret");
    Connection->Parameters().SetValue("Initial File Name", "C:\\Data\\A.mdf");
    Connection->Parameters().SetValue("Initial Catalog", "Main");
    Connection->Parameters().SetValue("User ID", "app");
    Connection->Parameters().SetValue("Persist Security Info", "False");
    Connection->Parameters().SetValue("Provider", "SQLOLEDB.1");
    EXPECT_EQ(Ado.RetrieveConnectionString(),
              "Provider=SQLOLEDB.1;Integrated Security=SSPI;Persist Security Info=False;User ID=app;"
              "Initial Catalog=Main;Data Source=srv\\SQLEXPRESS;Initial File Name=C:\\Data\\A.mdf;"
              "Server SPN=MSSQLSvc/srv:1433");
    // InitialDatabase is taken from "Initial Catalog".
    EXPECT_EQ(Connection->InitialDatabase(), "Main");
    EXPECT_TRUE(Connection->IsSupportedSequence());
    EXPECT_TRUE(Connection->IsSupportedIentityAfterInsert());
    EXPECT_TRUE(Connection->IsSupportedTempTable());
}

// TranslateConnectionString turns ADO keys into ODBC keywords for a driver name and a DSN. SSPI
// becomes Trusted_Connection=Yes, Provider and Persist Security Info are dropped, empty values are
// left out, and only the FreeTDS default adds TDS_Version and ClientCharset.
TEST(MssqlConnectionString, TranslatesToOdbcKeywords)
{
    const std::string Full = "Provider=SQLOLEDB.1;Integrated Security=SSPI;Persist Security Info=False;User ID=;"
                             "Initial Catalog=Main;Data Source=srv\\SQLEXPRESS;Initial File Name=;"
                             "Server SPN=MSSQLSvc/srv:1433";
    struct TCase
    {
        std::string Ado;
        const char* Driver;
        const char* DSN;
        std::string Odbc;
    };
    // Empty driver and DSN select FreeTDS. In the second case the empty Initial Catalog gives no
    // Database keyword, and Initial File Name becomes AttachDbFileName.
    const TCase Cases[] = {
        {Full, "", "",
         "Driver=FreeTDS;Database=Main;Server=srv\\SQLEXPRESS;ServerSPN=MSSQLSvc/srv:1433;Trusted_Connection=Yes;"
         "TDS_Version=7.4;ClientCharset=UTF-8"},
        {"Provider=;Integrated Security=;Persist Security Info=;User ID=app;Initial Catalog=;Data Source=db1,1433;"
         "Initial File Name=/data/a.mdf;Server SPN=",
         "", "",
         "Driver=FreeTDS;UID=app;Server=db1,1433;AttachDbFileName=/data/a.mdf;TDS_Version=7.4;ClientCharset=UTF-8"},
        // Another driver gets no FreeTDS keywords; a DSN keeps its own driver settings.
        {Full, "ODBC Driver 18 for SQL Server", "",
         "Driver=ODBC Driver 18 for SQL Server;Database=Main;Server=srv\\SQLEXPRESS;ServerSPN=MSSQLSvc/srv:1433;"
         "Trusted_Connection=Yes"},
        {Full, "FreeTDS", "Payroll",
         "DSN=Payroll;Database=Main;Server=srv\\SQLEXPRESS;ServerSPN=MSSQLSvc/srv:1433;Trusted_Connection=Yes"},
        // A value cannot smuggle in further keywords.
        {"Initial Catalog='a;PWD=x';Integrated Security=False", "", "",
         "Driver=FreeTDS;Database={a;PWD=x};TDS_Version=7.4;ClientCharset=UTF-8"},
    };
    // SCOPED_TRACE puts the ADO input into any failure message, so a failing case can be
    // identified.
    for (const TCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Ado);
        EXPECT_EQ(TnuvDALConnectionADO::TranslateConnectionString(Case.Ado, Case.Driver, Case.DSN), Case.Odbc);
    }
    // Each row pairs an input with the exact message it must raise. "Data Source=a;b" fails on the
    // fragment "b", which is read as a key with no value, rather than on Data Source.
    const char* Errors[][2] = {
        {"Password=secret", "ADO ConnectionString: der Schlüssel \"Password\" ist unbekannt"},
        {"Data Source=a;b", "ADO ConnectionString: der Schlüssel \"b\" ist unbekannt"},
        {"Integrated Security=maybe",
         "ADO ConnectionString: \"Integrated Security\" hat den ungültigen Wert \"maybe\""},
    };
    for (const auto& Error : Errors)
    {
        SCOPED_TRACE(Error[0]);
        nuvtest::ExpectRaises<EnuvDALConnection>(
            [&] { TnuvDALConnectionADO::TranslateConnectionString(Error[0], "", ""); }, "EnuvDALConnection", Error[1]);
    }
}

// Setup translates the parameters with no driver named, so FreeTDS is used, and stores the result
// on the AdoDB object.
TEST(MssqlConnectionString, SetupGivesTheTranslationToTheConnectionObject)
{
    auto Connection = NewMssql();
    Connection->Parameters().SetValue("Data Source", "srv");
    Connection->Parameters().SetValue("Integrated Security", "SSPI");
    Connection->Setup();
    EXPECT_EQ(dynamic_cast<TnuvDALConnectionADO&>(*Connection).AdoDB()->ConnectionString(),
              "Driver=FreeTDS;Server=srv;Trusted_Connection=Yes;TDS_Version=7.4;ClientCharset=UTF-8");
}

// MSSQL_PASSWORD set for the life of the object, as a user sets it before starting a program.
class TPasswordInEnvironment
{
  public:
    // Overwrite is on, so an existing MSSQL_PASSWORD is replaced. The destructor unsets the
    // variable even if it was set before the object existed.
    explicit TPasswordInEnvironment(const char* APassword) { ::setenv("MSSQL_PASSWORD", APassword, 1); }
    ~TPasswordInEnvironment() { ::unsetenv("MSSQL_PASSWORD"); }
    // Copying is deleted so that exactly one object unsets the variable.
    TPasswordInEnvironment(const TPasswordInEnvironment&) = delete;
    TPasswordInEnvironment& operator=(const TPasswordInEnvironment&) = delete;
};

TEST(MssqlPassword, ComesFromTheEnvironmentIntoTheOdbcStringOnlyAndNotForATrustedLogin)
{
    // The value contains ';' and '}'. In the ODBC string it is braced and its '}' doubled:
    // s3cr;et} becomes {s3cr;et}}}, so the semicolon cannot end the value.
    const char* const Password = "s3cr;et}";
    const TPasswordInEnvironment Environment(Password);
    auto Connection = NewMssql();
    Connection->Parameters().SetValue("Data Source", "srv");
    Connection->Parameters().SetValue("User ID", "app");
    // The Password parameter is ignored; PWD below carries the environment value.
    Connection->Parameters().SetValue("Password", "from-the-file"); // no key of this type: never used
    Connection->Setup();
    auto& Ado = dynamic_cast<TnuvDALConnectionADO&>(*Connection);
    EXPECT_EQ(Ado.AdoDB()->ConnectionString(),
              "Driver=FreeTDS;UID=app;Server=srv;PWD={s3cr;et}}};TDS_Version=7.4;ClientCharset=UTF-8");
    // The ADO form returned by RetrieveConnectionString never carries the environment password.
    EXPECT_EQ(Ado.RetrieveConnectionString().find("s3cr"), std::string::npos);

    // With Integrated Security set, a second Setup replaces PWD with Trusted_Connection even
    // though the variable is still set.
    Connection->Parameters().SetValue("Integrated Security", "SSPI");
    Connection->Setup();
    EXPECT_EQ(Ado.AdoDB()->ConnectionString(),
              "Driver=FreeTDS;UID=app;Server=srv;Trusted_Connection=Yes;TDS_Version=7.4;ClientCharset=UTF-8");
}

TEST(MssqlPassword, AFailedConnectIsALostConnectionNamingNeitherThePasswordNorTheOdbcString)
{
    // An empty path means the FreeTDS library was not found, and the test stops.
    const std::string FreeTds = nuvtest::DriverLibrary("libtdsodbc.so").string();
    ASSERT_FALSE(FreeTds.empty());
    // A port nobody listens on: the connect is refused at once.
    const int Socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in Address{};
    Address.sin_family = AF_INET;
    Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Length is both input and output for getsockname.
    socklen_t Length = sizeof Address;
    ASSERT_EQ(::bind(Socket, reinterpret_cast<sockaddr*>(&Address), Length), 0);
    ASSERT_EQ(::getsockname(Socket, reinterpret_cast<sockaddr*>(&Address), &Length), 0);
    ::close(Socket);
    const TPasswordInEnvironment Environment("Geheim-4711");
    auto Connection = NewMssql();
    // SQL Server's "host,port" form of Data Source.
    Connection->Parameters().SetValue("Data Source", "127.0.0.1," + std::to_string(ntohs(Address.sin_port)));
    Connection->Parameters().SetValue("User ID", "sa");
    // Names the driver by its library path instead of the FreeTDS default name.
    Connection->Parameters().SetValue("ODBC Driver", FreeTds);
    Connection->Parameters().SetValue("Connect Timeout", "5");
    Connection->Setup();
    try
    {
        Connection->Open();
        // FAIL returns from the test body, so the catch below runs only for a raised error.
        FAIL() << "connected to a port nobody listens on";
    }
    catch (const EnuvDALDatabaseError& Error)
    {
        // A server that cannot be reached is a lost connection (class 08), which callers may retry.
        EXPECT_NE(dynamic_cast<const EnuvDALConnectionLost*>(&Error), nullptr) << Error.ClassName();
        EXPECT_THAT(Error.SQLState(), ::testing::StartsWith("08"));
        EXPECT_THAT(Error.what(), ::testing::HasSubstr("Die Verbindung zum SQL Server"));
        // Neither the password nor the PWD keyword may appear, so the ODBC string is not echoed
        // into the message.
        EXPECT_THAT(Error.what(), ::testing::Not(::testing::HasSubstr("Geheim-4711")));
        EXPECT_THAT(Error.what(), ::testing::Not(::testing::HasSubstr("PWD")));
    }
}

// A server that accepts connections (the kernel queues them) but never answers a login.
class TSilentServer
{
  public:
    // Listens on a kernel-chosen loopback port with a backlog of 8 and never calls accept. The
    // kernel completes the TCP handshake, so the connect succeeds but no login reply ever arrives.
    // Throws std::runtime_error if bind, listen or getsockname fails.
    TSilentServer() : FSocket(::socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in Address{};
        Address.sin_family = AF_INET;
        Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t Length = sizeof Address;
        if (::bind(FSocket, reinterpret_cast<sockaddr*>(&Address), Length) != 0 || ::listen(FSocket, 8) != 0 ||
            ::getsockname(FSocket, reinterpret_cast<sockaddr*>(&Address), &Length) != 0)
            throw std::runtime_error("silent server: no socket");
        FPort = ntohs(Address.sin_port);
    }
    // Closing the socket ends the listener.
    ~TSilentServer() { ::close(FSocket); }
    // The port in host byte order, as ntohs returned it.
    int Port() const noexcept { return FPort; }

  private:
    int FSocket;
    int FPort = 0;
};

// A login to a silent server must end with an error naming the server within about the 2 s Connect
// Timeout, not hang.
TEST(MssqlConnectTimeout, AServerThatNeverAnswersFailsAfterTheConnectTimeout)
{
    const std::string FreeTds = nuvtest::DriverLibrary("libtdsodbc.so").string(); // tdsodbc of scripts/setup
    ASSERT_FALSE(FreeTds.empty());
    TSilentServer Server;
    // The connect runs in a child process, so that a hang ends in a failure here instead of a stuck test.
    const pid_t Child = ::fork();
    // The child's exit code reports the outcome: 0 for the expected message, 3 for another
    // message, 2 for another exception, and 1 if Open succeeded. _exit skips destructors and the
    // test framework in the child.
    if (Child == 0)
    {
        int Result = 1;
        try
        {
            auto Connection = NewMssql();
            Connection->Parameters().SetValue("Data Source", "127.0.0.1," + std::to_string(Server.Port()));
            Connection->Parameters().SetValue("User ID", "sa");
            Connection->Parameters().SetValue("ODBC Driver", FreeTds);
            Connection->Parameters().SetValue("Connect Timeout", "2");
            Connection->Setup();
            Connection->Open();
        }
        catch (const EnuvDALDatabaseError& Error)
        {
            // The driver's message alone does not say which server failed.
            const std::string Named = "Die Verbindung zum SQL Server \"127.0.0.1," + std::to_string(Server.Port()) +
                                      "\" ist fehlgeschlagen: ";
            // The message must start with the named-server prefix; the driver's own text follows
            // after it.
            Result = std::string_view(Error.what()).starts_with(Named) ? 0 : 3;
        }
        catch (...)
        {
            Result = 2;
        }
        ::_exit(Result);
    }
    ASSERT_GT(Child, 0);
    int Status = 0;
    pid_t Done = 0;
    // Polls without blocking, 600 times at 100 ms each, so it waits 60 s at most; Done stays 0
    // while the child runs.
    for (int Waited = 0; Waited < 600 && Done == 0; ++Waited) // 60 s: far beyond the 2 s asked for
    {
        Done = ::waitpid(Child, &Status, WNOHANG);
        if (Done == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // The still-running child is killed and reaped so that no zombie process is left behind.
    if (Done == 0)
    {
        ::kill(Child, SIGKILL);
        ::waitpid(Child, &Status, 0);
        FAIL() << "the connect to a silent server still waits after 60 s";
    }
    // A child ended by a signal, not by _exit, fails here.
    ASSERT_TRUE(WIFEXITED(Status));
    EXPECT_EQ(WEXITSTATUS(Status), 0) << "the connect did not fail with EnuvDALDatabaseError naming the server";
}

TEST(MssqlLiterals, Formats)
{
    auto Connection = NewMssql();
    // 2024-01-31 13:05:09 with no milliseconds, built from the date plus the time of day.
    const TDateTime Stamp = EncodeDate(2024, 1, 31) + EncodeTime(13, 5, 9, 0);
    EXPECT_EQ(Connection->CVBoole(true), "1");
    EXPECT_EQ(Connection->CVBoole(false), "0");
    // Dates are written as yyyymmdd, with no separators.
    EXPECT_EQ(Connection->CVDate(Stamp), "20240131");
    EXPECT_EQ(Connection->CVDateTime(Stamp), "20240131 13:05:09");
    // A date with no time still gets 00:00:00.
    EXPECT_EQ(Connection->CVDateTime(EncodeDate(1999, 12, 5)), "19991205 00:00:00");
    // Milliseconds appear only when nonzero, with three digits: 7 ms gives ".007".
    EXPECT_EQ(Connection->CVDateTime(Stamp + EncodeTime(0, 0, 0, 7)), "20240131 13:05:09.007");
    // CVToString quotes date-times and strings, doubling an inner quote, but writes Booleans
    // unquoted as 1 or 0.
    EXPECT_EQ(Connection->CVToString(TVariant::FromDateTime(Stamp)), "'20240131 13:05:09'");
    EXPECT_EQ(Connection->CVToString(TVariant(true)), "1");
    EXPECT_EQ(Connection->CVToString(TVariant("O'Brien")), "'O''Brien'");
    // A scaled currency of 15000 prints as 1.5, so the scale is four implied decimals, and
    // trailing zeros are dropped.
    EXPECT_EQ(Connection->CVToString(TVariant::FromCurrencyScaled(15000)), "1.5");

    struct TCase
    {
        double Value;
        const char* Text;
    };
    // At most 15 significant digits, trailing zeros removed: 0.1 + 0.2 gives 0.3 and 1/3 gives
    // fifteen 3s. Very small and very large values use an upper-case E with no plus sign or
    // padding (1E-6, 1E16), while 0.0001 and 123456789012345 stay in fixed form.
    const TCase Floats[] = {
        {1.5, "1.5"},
        {-2.0, "-2"},
        {0.1 + 0.2, "0.3"},
        {1234567.125, "1234567.125"},
        {0.000001, "1E-6"},
        {123456789012345.0, "123456789012345"},
        {1e16, "1E16"},
        {0.0001, "0.0001"},
        {1.0 / 3.0, "0.333333333333333"},
    };
    // A locale with a decimal comma must not leak into the literal.
    const std::locale Previous = std::locale::global(std::locale(std::locale::classic(), new TCommaNumpunct));
    // EXPECT failures do not abort the loop, so the previous global locale is still restored
    // below.
    for (const TCase& Case : Floats)
        EXPECT_EQ(Connection->CVFloat(Case.Value), Case.Text) << Case.Text;
    std::locale::global(Previous);
}

// Names are escaped so that no input can change the shape of the statement.
TEST_F(MssqlConnection, DatabaseExistsCreateAndTheSafeFormOfNames)
{
    Reply(ExistsA, "select 1 as DatabaseExists");
    // The injected quote is doubled inside the db_id literal, so the whole text stays a single
    // string argument.
    Reply("select case when db_id('x'') is not null or (''1') is not null then 1 else 0 end as DatabaseExists",
          "select 0 as DatabaseExists");
    EXPECT_TRUE(Connection().DatabaseExists("A"));
    EXPECT_FALSE(Connection().DatabaseExists("x') is not null or ('1"));
    // Each create gets a harmless SQLite reply, so only the sent text is checked.
    Reply("create database [A]", "select 1");
    Connection().DatabaseCreate("A");
    // Names are bracketed with ']' doubled: we]ird; drop becomes [we]]ird; drop].
    Reply("create database [we]]ird; drop]", "select 1");
    Connection().DatabaseCreate("we]ird; drop");
    const std::vector<std::string> Expected = {
        ExistsA,
        // The quote inside the name cannot end the literal.
        "select case when db_id('x'') is not null or (''1') is not null then 1 else 0 end as DatabaseExists",
        "create database [A]",
        "create database [we]]ird; drop]",
    };
    EXPECT_EQ(FSent, Expected);
}

// DatabaseDrop first checks existence; a drop is sent only when the check returns 1.
TEST_F(MssqlConnection, DropLeavesTheDatabaseThenDropsIt)
{
    // A missing database: only the existence check.
    Reply(ExistsA, "select 0 as DatabaseExists");
    // A reply of 0 means no drop statement follows.
    Connection().DatabaseDrop("A");
    EXPECT_EQ(FSent, std::vector<std::string>{ExistsA});

    // Both vectors are cleared together so their indices stay paired.
    FSent.clear();
    FConnectedWhenSent.clear();
    Reply(ExistsA, "select 1 as DatabaseExists");
    // The drop text ends in "\r\n", and the reply key must include it.
    Reply("drop database [A]\r\n", "select 1");
    Connection().Open();
    Connection().DatabaseDrop("A");
    EXPECT_EQ(FSent, (std::vector<std::string>{ExistsA, "drop database [A]\r\n"}));
    // The connection went to master, was closed before the drop, and connected again for it.
    EXPECT_EQ(FConnectedWhenSent, (std::vector<bool>{true, false}));
    // After the drop the connection is open again.
    EXPECT_TRUE(Connection().AdoDB()->Connected());
    Connection().Close();
    // Close does not reset the active database; it remains master.
    EXPECT_EQ(Connection().ActiveDatabase(), "master");
}

TEST_F(MssqlConnection, KeyValuesTempTablesTableAndSequenceList)
{
    // The reply computes 41 + 1, so the 42 checked below comes from SQLite's result. The name
    // passed to RetrieveIdentityValueAfterInsert does not appear in the statement.
    Reply("select @@identity as IdentityValue", "select 41 + 1 as IdentityValue");
    // RetrieveSequenceValue puts the name into the statement as given, brackets included.
    Reply("select next value for dbo.[Order Seq] as sequenceValue", "select 7 as sequenceValue");
    // A temporary table is looked up in tempdb.sys.objects by an N'' literal prefixed with
    // tempdb.. and limited to type U. Existence depends only on whether a row comes back.
    Reply("select * from tempdb.sys.objects where object_id = object_id(N'tempdb..#Work') and type in (N'U')",
          "select 1 as X");
    // The quote in the name is doubled, and the reply returns no row, so the result is false.
    Reply("select * from tempdb.sys.objects where object_id = object_id(N'tempdb..#Wo''rk') and type in (N'U')",
          "select 1 as X where 0");
    Reply("select name from sys.tables", "select name as name from sqlite_master where type = 'table' order by name");
    Reply("select * from sys.sequences where object_id = object_id(N'dbo.Order_Seq')", "select 1 as X");
    Reply("select * from sys.sequences where object_id = object_id(N'Fe''hlt')", "select 1 as X where 0");
    // The reply yields Seq_B before seq_a. The expected seq_a, Seq_B shows that
    // RetrieveSequenceList sorts without regard to case.
    Reply("select name from sys.sequences", "select 'Seq_B' as name union all select 'seq_a'");

    EXPECT_EQ(Connection().RetrieveIdentityValueAfterInsert("ignored").AsInteger(), 42);
    EXPECT_TRUE(Connection().RetrieveSequenceExists("dbo.Order_Seq"));
    EXPECT_FALSE(Connection().RetrieveSequenceExists("Fe'hlt"));
    EXPECT_EQ(Connection().RetrieveSequenceValue("dbo.[Order Seq]").AsInteger(), 7);
    EXPECT_TRUE(Connection().RetrieveTempTableExists("#Work"));
    EXPECT_FALSE(Connection().RetrieveTempTableExists("#Wo'rk"));
    // The count is taken here to show that an empty temporary table name and an invalid sequence
    // name send nothing.
    const std::size_t Sent = FSent.size();
    EXPECT_FALSE(Connection().RetrieveTempTableExists(""));
    EXPECT_EQ(FSent.size(), Sent);

    // A sequence name that is more than a name never reaches the server.
    nuvtest::ExpectRaises<EnuvDALConnection>(
        [&] { Connection().RetrieveSequenceValue("S as X; drop table T --"); }, "EnuvDALConnection",
        "TnuvDALConnectionADO_MSSQL: \"S as X; drop table T --\" ist kein gültiger Objektname");
    EXPECT_EQ(FSent.size(), Sent);

    // These statements match no reply and run in SQLite as written.
    auto Query = Connection().DAOQueryCreate();
    for (const char* Table : {"B", "A"})
    {
        Query->SetSQL(std::string("create table ") + Table + " (X integer)");
        Query->Execute();
    }
    std::vector<std::string> Tables;
    // RetrieveTableList appends to the vector rather than replacing its contents, so two calls
    // give the list twice. The A, B order comes from the reply's "order by name".
    Connection().RetrieveTableList(Tables);
    Connection().RetrieveTableList(Tables);
    EXPECT_EQ(Tables, (std::vector<std::string>{"A", "B", "A", "B"}));
    std::vector<std::string> Sequences;
    Connection().RetrieveSequenceList(Sequences);
    EXPECT_EQ(Sequences, (std::vector<std::string>{"seq_a", "Seq_B"}));
}

// Only the outermost start and end send statements; nesting is counted locally.
TEST_F(MssqlConnection, TransactionsSendTheirStatementsAndRollBackForReal)
{
    Reply("begin tran", "begin");
    Reply("commit tran", "commit");
    Reply("rollback tran", "rollback");
    auto Query = Connection().DAOQueryCreate();
    Query->SetSQL("create table T (A integer)");
    Query->Execute();
    Query->SetSQL("insert into T values (1)");

    // TranStart returns true only for the outermost start; the nested call returns false and sends
    // nothing, so "begin tran" appears once.
    EXPECT_TRUE(Connection().TranStart());
    EXPECT_FALSE(Connection().TranStart());
    Query->Execute();
    EXPECT_FALSE(Connection().TranRollback());
    // The inner rollback made the whole transaction rollback-only: the outer commit rolls back and says so.
    nuvtest::ExpectRaises<EnuvDALConnection>([&] { Connection().TranCommit(); }, "EnuvDALConnection",
                                             ::testing::HasSubstr("eine innere Transaktion wurde zurückgerollt"));
    // After the failed commit no transaction is active, so the next TranStart is outermost again.
    EXPECT_FALSE(Connection().TranActive());
    EXPECT_TRUE(Connection().TranStart());
    Query->Execute();
    EXPECT_TRUE(Connection().TranCommit());

    Query->SetSQL("select count(*) as N from T");
    Query->Open();
    // A count of 1 shows that SQLite really rolled back the first insert and committed the second.
    EXPECT_EQ(Query->DataSet().FieldByName("N").AsInteger(), 1);
    const std::vector<std::string> Expected = {
        "create table T (A integer)", "begin tran",  "insert into T values (1)",   "rollback tran", "begin tran",
        "insert into T values (1)",   "commit tran", "select count(*) as N from T"};
    EXPECT_EQ(FSent, Expected);
}

TEST_F(MssqlConnection, FailedRollbackReportsTheCauseFirst)
{
    Reply("begin tran", "begin");
    // A rollback that fails at the server.
    Reply("rollback tran", "rollback to savepoint Missing");
    auto Query = Connection().DAOQueryCreate();
    Query->SetSQL("create table T (A integer primary key)");
    Query->Execute();
    Query->SetSQL("insert into T values (1)");
    // Runs outside a transaction, so key 1 exists before the transaction starts.
    Query->Execute();

    ASSERT_TRUE(Connection().TranStart());
    // ExpectRaises returns the caught exception, tested by ASSERT_TRUE, so it can be passed as a
    // cause.
    const auto Cause = nuvtest::ExpectRaises<EnuvDALDatabaseError>([&] { Query->Execute(); }, // violates the key
                                                                   "EnuvDALDatabaseError", ::testing::_);
    ASSERT_TRUE(Cause);
    // A raised message is the cause's message, CRLF, the TranRollback marker, and then the
    // rollback's own error.
    const std::string Prefix = std::string(Cause->what()) + "\r\nFehler in TranRollback(): ";
    // Given a cause of class EnuvDALDatabaseError, the raised error has that class as well.
    const auto Raised = nuvtest::ExpectRaises<EnuvDALDatabaseError>(
        [&] { Connection().TranRollback(&*Cause); }, "EnuvDALDatabaseError", ::testing::StartsWith(Prefix));
    ASSERT_TRUE(Raised);
    // The rollback's own error, which mentions the savepoint, must come after the prefix.
    EXPECT_NE(Raised->Message().find("Missing", Prefix.size()), std::string::npos) << Raised->what();
    // The raised error carries no raising object.
    EXPECT_EQ(Raised->RaisingObject(), nullptr);
    // Still open: the rollback did not reach the server.
    EXPECT_TRUE(Connection().TranActive());

    // A cause of another class comes back as that class.
    const EnuvDALQuery OtherCause(nullptr, "Insert fehlgeschlagen");
    nuvtest::ExpectRaises<EnuvDALQuery>([&] { Connection().TranRollback(&OtherCause); }, "EnuvDALQuery",
                                        ::testing::StartsWith("Insert fehlgeschlagen\r\nFehler in TranRollback(): "));
    // Without a cause the rollback failure itself propagates unchanged.
    nuvtest::ExpectRaises<EnuvDALDatabaseError>(
        [&] { Connection().TranRollback(); }, "EnuvDALDatabaseError",
        ::testing::AllOf(::testing::Not(::testing::HasSubstr("Fehler in TranRollback()")),
                         ::testing::HasSubstr("Missing")));
}
