// What only the "ODBC-PostgreSQL" connection has: its keys, the password's way to the driver, the
// server's native types and its catalogue. What every connection shares is in tests/dal/contract.

#include "dal/odbc/nuvDALConnectionADO_PG.h"
#include "dataset/nuvDataSet.h"
#include "foundation/nuvDateTime.h"
#include "foundation/nuvString.h"
#include "testsupport/ExpectRaises.h"
#include "testsupport/PgTestDatabase.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

using namespace nuv;

using nuvtest::ExpectRaises;
using nuvtest::NewPgConnection;
using nuvtest::PgTestServer;
using nuvtest::TPgTestDatabase;
using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::Not;

namespace
{

// static_cast does no type check, so this is only called with connections created as
// ODBC-PostgreSQL.
std::string ConnectionString(TnuvDALConnection& AConnection)
{
    return static_cast<TnuvDALConnectionADO_PG&>(AConnection).RetrieveConnectionString();
}

// The string carries UID but no password; the Open at the end confirms that the server accepts the
// connection these settings build.
TEST(TnuvDALConnectionADO_PGTest, TheConnectionStringNamesTheServerButNeverThePassword)
{
    auto Connection = NewPgConnection("postgres");
    EXPECT_EQ(ConnectionString(*Connection),
              "Driver=PostgreSQL Unicode;Server=127.0.0.1;Port=" + std::to_string(PgTestServer().Port()) +
                  ";Database=postgres;UID=nuvtest;SSLmode=disable;BoolsAsChar=0;ByteaAsLongVarBinary=1");
    EXPECT_THAT(ConnectionString(*Connection), Not(HasSubstr(PgTestServer().Password())));
    Connection->Open();
}

TEST(TnuvDALConnectionADO_PGTest, APasswordFromTheEnvironmentLogsInAndAWrongOneIsNeverShown)
{
    auto Connection = NewPgConnection("postgres");
    // Copies the parameters of a working connection to build an identical one without a password.
    TnuvParameterList Lines = Connection->Parameters();
    auto WithoutPassword = TnuvDALConnectionFactory::CreateInstance(nullptr, "ODBC-PostgreSQL");
    // Every key is copied, but Password is emptied.
    for (const auto& [Key, Value] : Lines.Lines())
        WithoutPassword->Parameters().SetValue(Key, SameText(Key, "Password") ? "" : Value);
    ::setenv("PGPASSWORD", PgTestServer().Password().c_str(), 1);
    // PGPASSWORD is set only around Setup and unset before Open, so Setup must take the value at
    // that point.
    WithoutPassword->Setup();
    ::unsetenv("PGPASSWORD");
    EXPECT_NO_THROW(WithoutPassword->Open());

    // Prefixing the real password guarantees a wrong one.
    const std::string Wrong = "Wrong" + PgTestServer().Password();
    Connection->Parameters().SetValue("Password", Wrong);
    auto Refused = TnuvDALConnectionFactory::CreateInstance(nullptr, "ODBC-PostgreSQL");
    // The wrong password goes into a fresh connection before its Setup.
    for (const auto& [Key, Value] : Connection->Parameters().Lines())
        Refused->Parameters().SetValue(Key, Value);
    Refused->Setup();
    // The driver reports a refused login as a failed connect (SQLSTATE class 08).
    ExpectRaises<EnuvDALConnectionLost>([&] { Refused->Open(); }, "EnuvDALConnectionLost",
                                        AllOf(HasSubstr("PostgreSQL-Server \"127.0.0.1:"),
                                              HasSubstr("password authentication failed"), Not(HasSubstr(Wrong))));
}

TEST(TnuvDALConnectionADO_PGTest, AServerThatCannotBeReachedIsALostConnectionNamingIt)
{
    auto Connection = NewPgConnection("postgres");
    // Port 1 on the loopback address: the connect is expected to fail.
    Connection->Parameters().SetValue("Port", "1");
    auto Unreachable = TnuvDALConnectionFactory::CreateInstance(nullptr, "ODBC-PostgreSQL");
    for (const auto& [Key, Value] : Connection->Parameters().Lines())
        Unreachable->Parameters().SetValue(Key, Value);
    Unreachable->Setup();
    ExpectRaises<EnuvDALConnectionLost>([&] { Unreachable->Open(); }, "EnuvDALConnectionLost",
                                        HasSubstr("PostgreSQL-Server \"127.0.0.1:1\""));
}

TEST(TnuvDALConnectionADO_PGTest, KeysWithValuesTheDriverWouldNotKnowAreRefusedAtSetup)
{
    // Each key and value is given to a fresh connection, and Setup must reject it with a message
    // naming both.
    for (const auto& [Key, Value] : std::map<std::string, std::string>{
             {"SSL Mode", "sometimes"}, {"Connect Timeout", "-1"}, {"Connect Timeout", "5s"}})
    {
        // Registration runs in each pass, before the factory is asked for the class.
        RegisterStandardConnections();
        auto Connection = TnuvDALConnectionFactory::CreateInstance(nullptr, "ODBC-PostgreSQL");
        Connection->Parameters().SetValue(Key, Value);
        ExpectRaises<EnuvDALConnection>([&] { Connection->Setup(); }, "EnuvDALConnection",
                                        AllOf(HasSubstr(Key), HasSubstr(Value)));
    }
}

TEST(TnuvDALConnectionADO_PGTest, NativeTypesReachTheFieldListWithTheirFieldTypes)
{
    TPgTestDatabase Database;
    // One column of each native type checked below, in this order.
    Database.Execute("create table artikel (id serial primary key, nummer bigint, kurz smallint, name varchar(40), "
                     "text text, aktiv boolean, datum date, zeit time, stempel timestamp, preis numeric(15,2), "
                     "wert double precision, bild bytea, kennung uuid)");
    TnuvNativeDatabaseFieldList Fields;
    Database.Connection().RetrieveTableFieldList("artikel", Fields);
    std::vector<std::pair<std::string, TFieldType>> Got;
    // Pairs each field's name with its type, in column order.
    for (const auto& Field : Fields)
        Got.emplace_back(Field->FieldName(), Field->DataType());
    // serial becomes ftInteger, text ftMemo, numeric ftBCD, bytea ftBlob and uuid ftGuid.
    const std::vector<std::pair<std::string, TFieldType>> Expected{
        {"id", TFieldType::ftInteger},  {"nummer", TFieldType::ftLargeint}, {"kurz", TFieldType::ftSmallint},
        {"name", TFieldType::ftString}, {"text", TFieldType::ftMemo},       {"aktiv", TFieldType::ftBoolean},
        {"datum", TFieldType::ftDate},  {"zeit", TFieldType::ftTime},       {"stempel", TFieldType::ftDateTime},
        {"preis", TFieldType::ftBCD},   {"wert", TFieldType::ftFloat},      {"bild", TFieldType::ftBlob},
        {"kennung", TFieldType::ftGuid}};
    EXPECT_EQ(Got, Expected);
    // Fields[3] is name varchar(40), so its width is 40.
    EXPECT_EQ(Fields[3].Width(), 40);

    std::vector<std::string> Tables;
    // The test database holds only artikel.
    Database.Connection().RetrieveTableList(Tables);
    EXPECT_EQ(Tables, std::vector<std::string>{"artikel"});
    // serial created artikel_id_seq. The lookup ignores case and accepts the public schema,
    // rejects another schema, and finds nothing for an injected text.
    EXPECT_TRUE(Database.Connection().RetrieveSequenceExists("artikel_id_seq"));
    EXPECT_TRUE(Database.Connection().RetrieveSequenceExists("public.Artikel_ID_Seq"));
    EXPECT_FALSE(Database.Connection().RetrieveSequenceExists("other.artikel_id_seq"));
    EXPECT_FALSE(Database.Connection().RetrieveSequenceExists("artikel_id_seq'); drop table artikel; --"));
}

TEST(TnuvDALConnectionADO_PGTest, LiteralsOfTheDialectFindTheRowsTheyName)
{
    TPgTestDatabase Database;
    TnuvDALConnection& Connection = Database.Connection();
    Database.Execute("create table t (aktiv boolean, stempel timestamp, name varchar(20), wert double precision);"
                     "insert into t values (true, '2024-02-29 13:14:15.250', 'O''Neil', 0.1)");
    const TDateTime Stamp = EncodeDate(2024, 2, 29) + EncodeTime(13, 14, 15, 250);
    auto Query = Connection.DAOQueryCreate();
    // A count of 1 means each generated literal matches the stored value exactly, including the
    // 250 ms and the double 0.1.
    Query->SetSQL("select count(*) from t where aktiv = " + Connection.CVToString(TVariant(true)) +
                  " and stempel = " + Connection.CVToString(TVariant::FromDateTime(Stamp)) +
                  " and name = " + Connection.CVToString(TVariant(std::string("O'Neil"))) +
                  " and wert = " + Connection.CVToString(TVariant(0.1)));
    Query->Open();
    EXPECT_EQ(Query->DataSet().Fields()[0].AsInteger(), 1) << Query->SQL();
}

TEST(TnuvDALConnectionADO_PGTest, SequencesGiveValuesAndTheLastOneDrawn)
{
    TPgTestDatabase Database;
    TnuvDALConnection& Connection = Database.Connection();
    // The first value drawn is 41, the second 42.
    Database.Execute("create sequence zaehler start with 41");
    // The last value drawn belongs to the session: a transaction keeps the one session.
    Connection.TranStart();
    EXPECT_EQ(Connection.RetrieveSequenceValue("zaehler").AsInt64(), 41);
    EXPECT_EQ(Connection.RetrieveSequenceValue("zaehler").AsInt64(), 42);
    // Given the sequence name, RetrieveIdentityValueAfterInsert returns the last value drawn in
    // this session, 42.
    EXPECT_EQ(Connection.RetrieveIdentityValueAfterInsert("zaehler").AsInt64(), 42);
    Connection.TranCommit();
}

TEST(TnuvDALConnectionADO_PGTest, SwitchingTheDatabaseConnectsToIt)
{
    TPgTestDatabase Database;
    TnuvDALConnection& Connection = Database.Connection();
    // The test database is active at first.
    EXPECT_EQ(Connection.ActiveDatabase(), Database.Name());
    EXPECT_TRUE(Connection.DatabaseExists(Database.Name()));
    Connection.DatabaseCreate("zweite");
    // Switching connects to the named database.
    Connection.SetActiveDatabase("zweite");
    EXPECT_EQ(Connection.ActiveDatabase(), "zweite");
    // Switching back first means "zweite" is dropped while the connection is on another database.
    Connection.SetActiveDatabase(Database.Name());
    Connection.DatabaseDrop("zweite");
    EXPECT_FALSE(Connection.DatabaseExists("zweite"));
}

} // namespace
