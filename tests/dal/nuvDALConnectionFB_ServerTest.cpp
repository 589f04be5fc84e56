// What only a Firebird server has: the login, the encrypted wire, and a server that cannot be reached.

#include "dal/firebird/nuvDALConnectionFB_IB.h"
#include "dataset/nuvDataSet.h"
#include "foundation/nuvString.h"
#include "testsupport/FbTestDatabase.h"
#include "testsupport/ExpectRaises.h"
#include "testsupport/SilentListener.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace nuv;

using nuvtest::FbTestServer;
using nuvtest::TFbTarget;
using nuvtest::TFbTestDatabase;

namespace
{

using TClock = std::chrono::steady_clock;
using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

using nuvtest::TSilentListener;

} // namespace

TEST(FbServer, LogsInWithSrpOverTheEncryptedWire)
{
    // A Server-target test database makes the connection go through the Firebird server. The query
    // reads only this attachment's own row from MON$ATTACHMENTS, filtered by current_connection,
    // so the checks below describe this very login.
    TFbTestDatabase Db(TFbTarget::Server);
    auto Query = Db.Connection().DAOQueryCreate();
    Query->SetSQL("select MON$REMOTE_PROTOCOL as PROTOCOL, MON$AUTH_METHOD as AUTH, MON$USER as LOGIN "
                  "from MON$ATTACHMENTS where MON$ATTACHMENT_ID = current_connection");
    Query->Open();
    TDataSet& Data = Query->DataSet();
    // "TCPv4" shows the attachment arrived over the network through the server rather than
    // in-process.
    EXPECT_EQ(Data.FieldByName("PROTOCOL").AsString(), "TCPv4");
    EXPECT_EQ(Data.FieldByName("AUTH").AsString(), "Srp");
    // Trim removes any padding the column value carries, so only the bare user name is compared.
    EXPECT_EQ(Trim(Data.FieldByName("LOGIN").AsString()), FbTestServer().UserName());
    // The test server refuses every connection without wire encryption (WireCrypt = Required), so this
    // connection is encrypted.
}

TEST(FbServer, AWrongPasswordNamesUserAndServerButNotThePassword)
{
    TFbTestDatabase Db(TFbTarget::Server);
    // The wrong password is built from a prefix of the real one. The message check below then
    // rejects both the entered text and the real password.
    const std::string Wrong = "falsch-" + FbTestServer().Password().substr(0, 6);
    auto Connection = nuvtest::NewFbConnection(Db.Path());
    Connection->Parameters().SetValue("Password", Wrong);
    // The password is changed before Setup, which reads the parameters, so Open runs with the
    // wrong one.
    Connection->Setup();
    const auto Raised = nuvtest::ExpectRaises<EnuvDALDatabaseError>(
        [&] { Connection->Open(); }, "EnuvDALDatabaseError",
        AllOf(StartsWith("Verbindung zur Datenbank '" + Db.Path() + "' als Benutzer '" + FbTestServer().UserName() +
                         "' fehlgeschlagen (Benutzername oder Passwort ungültig): "),
              Not(HasSubstr(Wrong)), Not(HasSubstr(FbTestServer().Password()))));
    // Raised is empty when the expectation above failed. The 0 then fails this check without
    // dereferencing it.
    EXPECT_EQ(Raised ? Raised->ErrorCode() : 0, 335544472L); // isc_login
}

TEST(FbServer, TheLoginMayComeFromTheEnvironment)
{
    TFbTestDatabase Db(TFbTarget::Server);
    auto Connection = nuvtest::NewFbConnection(Db.Path());
    // With user and password left empty in the parameters, the login must come from ISC_USER and
    // ISC_PASSWORD, which the Firebird client reads from the environment.
    Connection->Parameters().SetValue("User_Name", "");
    Connection->Parameters().SetValue("Password", "");
    Connection->Setup();
    // An overwrite flag of 1 replaces any value already set in this process.
    setenv("ISC_USER", FbTestServer().UserName().c_str(), 1);
    setenv("ISC_PASSWORD", FbTestServer().Password().c_str(), 1);
    EXPECT_NO_THROW(Connection->Open());
    Connection->Close();
    // A wrong one from the environment is named like one from the configuration.
    setenv("ISC_PASSWORD", "falsch", 1);
    nuvtest::ExpectRaises<EnuvDALDatabaseError>(
        [&] { Connection->Open(); }, "EnuvDALDatabaseError",
        AllOf(HasSubstr("als Benutzer '" + FbTestServer().UserName() + "' fehlgeschlagen"), Not(HasSubstr("falsch"))));
    // Both variables are removed so that later tests in the same process do not log in from the
    // environment.
    unsetenv("ISC_USER");
    unsetenv("ISC_PASSWORD");
}

TEST(FbServer, AServerThatCannotBeReachedFailsWithinSecondsWithAClearMessage)
{
    // No Firebird server behind these names: nothing listening, a host that drops the connection request
    // (a full queue), a server that takes the connection and then says nothing.
    const std::string File = (nuvtest::ScratchFolder() / "none.fdb").string();
    const int Closed = nuvtest::fbserver::FreePort();
    // True gives the listener that drops connection requests and false the one that accepts and
    // stays silent, matching the reasons paired with them in Cases.
    TSilentListener Dropping(true);
    TSilentListener Silent(false);
    const std::string Unreachable = "(Server nicht erreichbar oder keine Antwort innerhalb von 5 Sekunden): ";
    const struct
    {
        int Port;
        std::string Reason;
    } Cases[] = {
        {Closed, Unreachable},
        {Dropping.Port(), Unreachable},
        {Silent.Port(), "(Server lehnt die Verbindung ab oder antwortet nicht innerhalb von 5 Sekunden): "},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Port);
        const std::string Name = "127.0.0.1/" + std::to_string(Case.Port) + ":" + File;
        auto Connection = nuvtest::NewFbConnection(Name);
        const TClock::time_point Start = TClock::now();
        nuvtest::ExpectRaises<EnuvDALConnectionLost>(
            [&] { Connection->Open(); }, "EnuvDALConnectionLost",
            StartsWith("Verbindung zur Datenbank '" + Name + "' als Benutzer 'SYSDBA' fehlgeschlagen " + Case.Reason));
        // Eight seconds leave room above the 5-second limit the messages name, so a connection
        // attempt that hangs fails here.
        EXPECT_LT(TClock::now() - Start, std::chrono::seconds(8));
    }
}
