/*
 * Tests the connection manager, which reads an INI file, lists the sections that carry a
 * ConnectionType key and builds a set-up connection from a named section through the connection
 * factory. A fixture gives each test a scratch file path and removes the file afterwards. Each
 * test writes the file first and then calls SetCfgFileName, because the name list is taken from
 * the file at that moment while RetriveConnection reads it anew. Errors from the factory, from the
 * settings or from an unusable file each come out with their own exception class and message.
 */
#include "dal/nuvDALConnectionManager.h"
#include "dal/nuvIniFile.h"

#include "testsupport/FbTestDatabase.h"
#include "testsupport/ExpectRaises.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace nuv;

namespace
{

class ConnectionManager : public ::testing::Test
{
  protected:
    // The same path is used by every test, so the destructor removing it keeps one test's file
    // from reaching the next.
    ConnectionManager() { FFile = (nuvtest::ScratchFolder() / "AppConfig.ini").string(); }
    ~ConnectionManager() override { std::filesystem::remove(FFile); }
    // The temporary stream is closed at the end of the statement, so the whole text is on disk
    // before the manager reads it. Truncation replaces earlier content.
    void Write(const std::string& AText) { std::ofstream(FFile, std::ios::trunc) << AText; }

    std::string FFile;
    TnuvDALConnectionManager FManager;
};

// EXPECT_EXIT runs the block in a child process. The threadsafe style starts that child from a
// fresh run of the program, so the factory registry is empty there. The child exits with 0 only if
// constructing a manager registered Firebird-IB, and registered ADO-MSSQL exactly when built with
// ODBC. std::_Exit ends it without running destructors or atexit handlers.
TEST(ConnectionManagerTypes, AManagerOffersTheStandardConnectionTypes)
{
    // Runs in a fresh process, where nothing has been registered yet.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const bool RegisteredBefore = TnuvDALConnectionFactory::IsRegistered("Firebird-IB");
            const TnuvDALConnectionManager Manager;
            const bool Offered = TnuvDALConnectionFactory::IsRegistered("Firebird-IB") &&
                                 TnuvDALConnectionFactory::IsRegistered("ADO-MSSQL") == bool(NUV_WITH_ODBC);
            std::_Exit(!RegisteredBefore && Offered ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// The sections cover each case below. Key names match without regard to case ("connectiontype",
// "DESCRIPTION"), and keep-connection is read from the key spelled "KeepConntion".
const char* const Config = "[App-Standard]\n"
                           "ConnectionMain=Main\n"
                           "\n"
                           "[Main]\n"
                           "ConnectionType=Firebird-IB\n"
                           "User_Name=SYSDBA\n"
                           "Database=/data/demo.fdb\n"
                           "SQLDialect=3\n"
                           "KeepConntion=True\n"
                           "Extra=kept as parameter\n"
                           "\n"
                           "[Test]\n"
                           "Description=not a connection\n"
                           "\n"
                           "[Described]\n"
                           "connectiontype=Firebird-IB\n"
                           "DESCRIPTION=Demo database\n"
                           "\n"
                           "[NoType]\n"
                           "Database=x.fdb\n"
                           "\n"
                           "[Unknown]\n"
                           "ConnectionType=Oracle-OCI\n"
                           "\n"
                           "[NoDialect]\n"
                           "ConnectionType=Firebird-IB\n"
                           "Database=x.fdb\n";

} // namespace

TEST_F(ConnectionManager, ListsSectionsWithAConnectionTypeInFileOrder)
{
    // Before any file is set, the name is empty.
    EXPECT_EQ(FManager.GetCfgFileName(), "");
    Write(Config);
    FManager.SetCfgFileName(FFile);
    EXPECT_EQ(FManager.GetCfgFileName(), FFile);
    using TLines = std::vector<std::pair<std::string, std::string>>;
    // Each entry is the section name and its description, and the description falls back to the
    // section name. [App-Standard], [Test] and [NoType] are left out because they have no
    // ConnectionType. [Unknown] is listed although its type is not registered, so listing does not
    // consult the factory.
    EXPECT_EQ(
        FManager.ConnectionNames(),
        (TLines{{"Main", "Main"}, {"Described", "Demo database"}, {"Unknown", "Unknown"}, {"NoDialect", "NoDialect"}}));

    // A missing file reads as empty.
    FManager.SetCfgFileName(FFile + ".missing");
    // A missing file lists nothing, and asking for a section then gives the "not configured"
    // error.
    EXPECT_TRUE(FManager.ConnectionNames().empty());
    nuvtest::ExpectRaises<EnuvDALConnectionManager>(
        [&] { FManager.RetriveConnection(nullptr, "Main"); }, "EnuvDALConnectionManager",
        "ConnectionManager.RetriveConnection('Main'): die angegebene Connection ist nicht konfiguriert");
}

TEST_F(ConnectionManager, BuildsASetUpConnectionFromTheSection)
{
    Write(Config);
    FManager.SetCfgFileName(FFile);
    // The section name is found without regard to case, and each call builds a new connection
    // object.
    auto First = FManager.RetriveConnection(nullptr, "main");
    auto Second = FManager.RetriveConnection(nullptr, "Main");
    EXPECT_NE(First.get(), Second.get());
    EXPECT_STREQ(First->ClassName(), "TnuvDALConnectionFB_IB");
    EXPECT_EQ(First->Parameters().Value("Extra"), "kept as parameter");
    EXPECT_EQ(First->Parameters().Value("ConnectionType"), "Firebird-IB");
    // The parameters keep the file's order, and ConnectionType itself stays among them.
    EXPECT_EQ(First->Parameters().Lines().front().first, "ConnectionType"); // file order
    EXPECT_EQ(First->InitialDatabase(), "/data/demo.fdb");
    // KeepConntion=True in the section switches keep-connection on.
    EXPECT_TRUE(First->KeepConnection());
}

TEST_F(ConnectionManager, ReportsEachFailureWithItsOwnMessage)
{
    Write(Config);
    FManager.SetCfgFileName(FFile);
    nuvtest::ExpectRaises<EnuvDALConnectionManager>(
        [&] { FManager.RetriveConnection(nullptr, "Nowhere"); }, "EnuvDALConnectionManager",
        "ConnectionManager.RetriveConnection('Nowhere'): die angegebene Connection ist nicht konfiguriert");
    // A section without ConnectionType asks the factory for "[undefined]". The factory's general
    // Exception passes through without being wrapped by the manager.
    nuvtest::ExpectRaises([&] { FManager.RetriveConnection(nullptr, "NoType"); }, "Exception",
                          "TnuvDALConnectionFactory.RetriveConnectionClass(): die Connection-Klasse "
                          "\"[undefined]\" ist nicht registriert");
    nuvtest::ExpectRaises([&] { FManager.RetriveConnection(nullptr, "Unknown"); }, "Exception",
                          "TnuvDALConnectionFactory.RetriveConnectionClass(): die Connection-Klasse "
                          "\"Oracle-OCI\" ist nicht registriert");
    // Without SQLDialect the value reads as an empty string and the integer conversion fails. The
    // manager raises its own exception with the inner class name and text, names itself as the
    // raising object and keeps no inner exception.
    const auto Raised = nuvtest::ExpectRaises<EnuvDALConnectionManager>(
        [&] { FManager.RetriveConnection(nullptr, "NoDialect"); }, "EnuvDALConnectionManager",
        "ConnectionManager.RetriveConnection('NoDialect'): es ist eine Ausnahme der Klasse "
        "EConvertError aufgetreten. Text der Ausnahme: \"'' ist kein gültiger Integerwert\"");
    ASSERT_TRUE(Raised);
    EXPECT_EQ(Raised->RaisingObject(), &FManager);
    EXPECT_FALSE(Raised->InnerException());
}

TEST_F(ConnectionManager, RetrievingReadsTheFileAnew)
{
    Write(Config);
    FManager.SetCfgFileName(FFile);
    // The file is rewritten after SetCfgFileName. The name list still shows the four sections read
    // earlier, yet RetriveConnection rereads the file and finds [Later].
    Write(std::string(Config) + "\n[Later]\nConnectionType=Firebird-IB\nSQLDialect=1\n");
    EXPECT_EQ(FManager.ConnectionNames().size(), 4u); // the list shows the file as it was
    EXPECT_NO_THROW(FManager.RetriveConnection(nullptr, "Later"));
}

TEST_F(ConnectionManager, YieldsAConnectionThatOpensAnEmbeddedDatabase)
{
    // Without a target argument the test database is opened embedded, so no server is needed here.
    nuvtest::TFbTestDatabase Db;
    Db.Execute("create table T (X integer); insert into T values (42)");
    Write("[Main]\nConnectionType=Firebird-IB\nUser_Name=SYSDBA\nSQLDialect=3\nDatabase=" + Db.Path() + "\n");
    FManager.SetCfgFileName(FFile);
    auto Connection = FManager.RetriveConnection(nullptr, "Main");
    Connection->Open();
    auto Query = Connection->DAOQueryCreate();
    Query->SetSQL("select X from T");
    Query->Open();
    EXPECT_EQ(Query->DataSet().FieldByName("X").AsInteger(), 42);
}

// "Connect Timeout" is refused before it reaches the driver unless it is a whole number from 0 on; the
// message names the key, the value and (through the manager) the section.
TEST_F(ConnectionManager, AConnectTimeoutThatIsNoNumberOfSecondsIsRefusedByName)
{
    if (!NUV_WITH_ODBC)
        GTEST_SKIP() << "built without the ODBC client";
    // Each value is refused: no number, negative, a fraction, and 99999999999, which is beyond the
    // 32-bit int range.
    for (const char* Value : {"abc", "-5", "-1", "1.5", "99999999999"})
    {
        SCOPED_TRACE(Value);
        Write(std::string("[Lager]\nConnectionType=ADO-MSSQL\nData Source=srv\nConnect Timeout=") + Value + "\n");
        FManager.SetCfgFileName(FFile);
        nuvtest::ExpectRaises<EnuvDALConnectionManager>(
            [&] { FManager.RetriveConnection(nullptr, "Lager"); }, "EnuvDALConnectionManager",
            std::string("ConnectionManager.RetriveConnection('Lager'): es ist eine Ausnahme der Klasse "
                        "EnuvDALConnection aufgetreten. Text der Ausnahme: \"ADO ConnectionString: \"Connect "
                        "Timeout\" hat den ungültigen Wert \"") +
                Value + "\" (erwartet: Sekunden als ganze Zahl, 0 für keine Grenze)\"");
    }
    // 0, a positive whole number and an empty value are accepted.
    for (const char* Value : {"0", "30", ""})
    {
        SCOPED_TRACE(Value);
        Write(std::string("[Lager]\nConnectionType=ADO-MSSQL\nData Source=srv\nConnect Timeout=") + Value + "\n");
        FManager.SetCfgFileName(FFile);
        EXPECT_NO_THROW(FManager.RetriveConnection(nullptr, "Lager"));
    }
}

TEST_F(ConnectionManager, AFileThatCannotBeUsedIsNamedNotCalledUnconfigured)
{
    // A directory at the configuration path is refused as soon as it is set.
    std::filesystem::create_directory(FFile);
    nuvtest::ExpectRaises<EnuvIniFile>([&] { FManager.SetCfgFileName(FFile); }, "EnuvIniFile",
                                       "Die Konfigurationsdatei '" + FFile + "' ist ein Verzeichnis, keine Datei");
    std::filesystem::remove(FFile);
    // A file changed into one that cannot be used is named when a connection is asked for.
    Write(Config);
    FManager.SetCfgFileName(FFile);
    // The file was accepted by SetCfgFileName before being made writable by everyone. Since
    // RetriveConnection reads it again, the change is found there.
    std::filesystem::permissions(FFile, std::filesystem::perms::others_write, std::filesystem::perm_options::add);
    nuvtest::ExpectRaises<EnuvIniFile>([&] { FManager.RetriveConnection(nullptr, "Main"); }, "EnuvIniFile",
                                       "Die Konfigurationsdatei '" + FFile +
                                           "' kann nicht sicher verwendet werden: jeder Benutzer darf sie ändern");
}
