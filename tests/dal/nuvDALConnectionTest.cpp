/*
 * Tests the base connection class through TBareConnection, a minimal subclass that counts setup
 * calls and transaction starts and records each keep-connection switch, and tests the connection
 * factory's registry. The tests cover the unsupported-operation errors, the parameters Setup
 * reads, nested transaction counting with keep-connection switched on and restored, and the SQL
 * literals CVToString writes. For literals, the base class's results are compared with those of
 * the Firebird connection. The factory tests show lookup without regard to case and that the first
 * registration of a name wins.
 */
#include "dal/nuvDALConnection.h"

#include "dal/firebird/nuvDALConnectionFB_IB.h"
#include "dal/nuvDALQuery.h"
#include "dal/nuvDALStandardConnections.h"
#include "foundation/nuvDateTime.h"
#include "testsupport/ExpectRaises.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>

using namespace nuv;

namespace
{

// A connection that supports nothing beyond the base class and records the keep-connection switch.
class TBareConnection : public TnuvDALConnection
{
    // The base class's Construct has to reach the protected constructor.
    friend class TnuvDALConnection;

  public:
    const char* ClassName() const noexcept override { return "TBareConnection"; }
    bool ActualKeep = false;
    int SetupCalls = 0;
    int TranStarts = 0;

    void Open() override {}
    void Close() override {}
    // These overrides return marker strings, so the CVToString cases can tell which values go
    // through a subclass hook and which the base class writes itself.
    std::string CVBoole(bool AValue) override { return AValue ? "TRUE" : "FALSE"; }
    std::string CVDate(TDateTime) override { return "date"; }
    std::string CVDateTime(TDateTime) override { return "datetime"; }
    std::string CVFloat(double AValue) override { return "float:" + FloatToNeutralString(AValue); }

  protected:
    TBareConnection() = default;
    void InternalSetup() override { ++SetupCalls; }
    void InternalTranStart() override { ++TranStarts; }
    void InternalTranCommit() override {}
    void InternalTranRollback(const std::exception*) override {}
    void InternalDAOQueryInit(TnuvDALQuery&) override {}
    bool InternalDatabaseExists(const std::string&) override { return false; }
    void InternalDatabaseCreate(const std::string&) override {}
    void InternalDatabaseDrop(const std::string&) override {}
    TnuvDALQueryClass GetDAOClass() const override { return {}; }
    bool GetIsSupportedSequence() override { return false; }
    bool GetIsSupportedIentityAfterInsert() override { return false; }
    bool GetIsSupportedTempTable() override { return false; }
    // The base class reads and switches keep-connection through this pair, so ActualKeep shows
    // every change it makes.
    bool GetActualKeepConnection() override { return ActualKeep; }
    void SetActualKeepConnection(bool AKeep) override { ActualKeep = AKeep; }
};

// Construct hands back ownership through the base type. The pointer is released and cast so that
// the tests can reach the counters of the subclass.
std::unique_ptr<TBareConnection> NewBare()
{
    return std::unique_ptr<TBareConnection>(
        static_cast<TBareConnection*>(TnuvDALConnection::Construct<TBareConnection>().release()));
}

} // namespace

TEST(DALConnection, OperationsTheClassDoesNotSupportNameMethodAndClass)
{
    auto Bare = NewBare();
    const auto Text = [](const char* AMethod) {
        return std::string("Methode ") + AMethod + "() wird von Connectionklasse TBareConnection nicht unterstützt";
    };
    std::vector<std::string> List;
    const std::pair<std::function<void()>, const char*> Cases[] = {
        {[&] { Bare->InitialDatabase(); }, "GetInitialDatabase"},
        {[&] { Bare->ActiveDatabase(); }, "GetActiveDatabase"},
        {[&] { Bare->SetActiveDatabase("x"); }, "SetActiveDatabase"},
        {[&] { Bare->RetrieveIdentityValueAfterInsert("x"); }, "RetrieveIdentityValue"},
        {[&] { Bare->RetrieveSequenceValue("x"); }, "RetrieveSequenceValue"},
        {[&] { Bare->RetrieveTempTableExists("x"); }, "RetrieveTempTableExists"},
        {[&] { Bare->RetrieveSequenceExists("x"); }, "RetrieveSequenceExists"},
        {[&] { Bare->RetrieveTableList(List); }, "RetrieveTableList"},
    };
    for (const auto& [Call, Method] : Cases)
    {
        SCOPED_TRACE(Method);
        const auto Raised =
            nuvtest::ExpectRaises<EnuvDALConnectionNotSupported>(Call, "EnuvDALConnectionNotSupported", Text(Method));
        // A raising object is not expected for any of these exceptions.
        EXPECT_EQ(Raised ? Raised->RaisingObject() : nullptr, nullptr);
    }
}

TEST(DALConnection, SetupReadsKeepConnectionTraceAndDbms)
{
    struct TCase
    {
        const char* Key;
        const char* Value;
        bool Keep;
        bool Trace;
    };
    // Keep-connection is set only by the key "KeepConntion" with "true" in any case; "1" and the
    // key "KeepConnection" leave it off. SQLTrace likewise takes "true" in any case, but not
    // "yes".
    const TCase Cases[] = {
        {"KeepConntion", "True", true, false},    {"KeepConntion", "TRUE", true, false},
        {"KeepConntion", "true", true, false},    {"KeepConntion", "1", false, false},
        {"KeepConnection", "True", false, false}, {"SQLTrace", "tRuE", false, true},
        {"SQLTrace", "yes", false, false},        {"Other", "True", false, false},
    };
    for (const TCase& Case : Cases)
    {
        SCOPED_TRACE(std::string(Case.Key) + "=" + Case.Value);
        auto Bare = NewBare();
        Bare->Parameters().SetValue(Case.Key, Case.Value);
        Bare->Parameters().SetValue("DBMS", "Firebird 3");
        Bare->Setup();
        EXPECT_EQ(Bare->KeepConnection(), Case.Keep);
        // Setup applies the switch at once through SetActualKeepConnection, not only at the next
        // transaction.
        EXPECT_EQ(Bare->ActualKeep, Case.Keep); // switched at once
        EXPECT_EQ(Bare->TraceEnabled(), Case.Trace);
        EXPECT_EQ(Bare->DBMSName(), "Firebird 3");
        EXPECT_EQ(Bare->SetupCalls, 1);
    }
}

TEST(DALConnection, TransactionsSwitchKeepConnectionOnAndRestoreIt)
{
    auto Bare = NewBare();
    Bare->Setup(); // keep-connection off
    // The nesting depth goes 1, 2, 1, 0. Only the outermost start and the final rollback return
    // true. Keep-connection is on while any transaction is open and goes back to the setting of
    // Setup (off) at depth 0.
    EXPECT_TRUE(Bare->TranStart());
    EXPECT_TRUE(Bare->ActualKeep);
    EXPECT_FALSE(Bare->TranStart());
    EXPECT_FALSE(Bare->TranCommit());
    EXPECT_TRUE(Bare->ActualKeep);
    EXPECT_TRUE(Bare->TranRollback());
    EXPECT_FALSE(Bare->ActualKeep);
    EXPECT_FALSE(Bare->TranActive());
}

TEST(DALConnection, ReadOnlyStartCountsLikeTranStartAndFallsBackToAnOrdinaryTransaction)
{
    auto Bare = NewBare();
    Bare->Setup();
    // A read-only start nests with ordinary starts: three starts reach depth 3 but call
    // InternalTranStart once. Three rollbacks return to depth 0, and only the last returns true.
    EXPECT_TRUE(Bare->TranStartReadOnly());
    EXPECT_TRUE(Bare->ActualKeep);
    EXPECT_FALSE(Bare->TranStartReadOnly());
    EXPECT_FALSE(Bare->TranStart());
    EXPECT_EQ(Bare->TranStarts, 1);
    EXPECT_FALSE(Bare->TranRollback());
    EXPECT_FALSE(Bare->TranRollback());
    EXPECT_TRUE(Bare->TranRollback());
    EXPECT_FALSE(Bare->TranActive());
}

TEST(DALConnection, CVToStringWritesLiteralsOfTheServer)
{
    auto Bare = NewBare();
    RegisterStandardConnections();
    auto Fb = TnuvDALConnectionFactory::CreateInstance(nullptr, "Firebird-IB");
    const TDateTime Stamp = EncodeDate(2024, 1, 31) + EncodeTime(13, 5, 9, 0);
    struct TCase
    {
        TVariant Value;
        const char* Bare;
        const char* Firebird;
    };
    // Strings, nulls, integers and currency give the same text for both classes, so the base class
    // writes them. Floats, booleans and date-times differ, so they go through the subclass
    // overrides. Scaled currency has four decimals: -123456789012345678 becomes
    // -12345678901234.5678, and -1 becomes -0.0001.
    const TCase Cases[] = {
        {TVariant("O'Brien"), "'O''Brien'", "'O''Brien'"},
        {TVariant(""), "''", "''"},
        {TVariant::Null(), "null", "null"},
        {TVariant(), "null", "null"},
        {TVariant(42), "42", "42"},
        {TVariant(std::int64_t{-9000000000}), "-9000000000", "-9000000000"},
        {TVariant::FromInteger(7, varByte), "7", "7"},
        {TVariant::FromCurrency(12.5), "12.5", "12.5"}, // currency is exact, never through a double
        {TVariant::FromCurrencyScaled(-123456789012345678), "-12345678901234.5678", "-12345678901234.5678"},
        {TVariant::FromCurrencyScaled(-1), "-0.0001", "-0.0001"},
        {TVariant(0.000001), "float:1E-6", "1E-6"},
        {TVariant::FromSingle(0.5f), "float:0.5", "0.5"},
        {TVariant(true), "TRUE", "true"},
        {TVariant(false), "FALSE", "false"},
        {TVariant::FromDateTime(Stamp), "'datetime'", "'2024-01-31 13:05:09'"},
        {TVariant::FromDateTime(EncodeDate(2024, 1, 31)), "'datetime'", "'2024-01-31 00:00:00'"},
        // The milliseconds stay: without them the literal would name another instant.
        {TVariant::FromDateTime(Stamp + EncodeTime(0, 0, 0, 45)), "'datetime'", "'2024-01-31 13:05:09.045'"},
    };
    for (const TCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Firebird);
        EXPECT_EQ(Bare->CVToString(Case.Value), Case.Bare);
        EXPECT_EQ(Fb->CVToString(Case.Value), Case.Firebird);
    }
    // CVDate gives the bare date; the quotes seen above are added by CVToString.
    EXPECT_EQ(Fb->CVDate(Stamp), "2024-01-31");
}

TEST(DALConnectionFactory, ReportsAnEmptyRegistry)
{
    // Runs in a fresh process, where nothing has been registered yet.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // In a fresh child process the registry is empty. EnuvException is caught first, so a library
    // exception ends with code 2 and cannot pass as the general Exception the test expects. The
    // message is written to stderr for the regex to match.
    EXPECT_EXIT(
        {
            try
            {
                TnuvDALConnectionFactory::RetriveConnectionClass("Firebird-IB");
            }
            catch (const EnuvException&)
            {
                std::_Exit(2);
            }
            catch (const Exception& Error)
            {
                std::cerr << Error.what();
                std::_Exit(0);
            }
            std::_Exit(1);
        },
        ::testing::ExitedWithCode(0),
        "^TnuvDALConnectionFactory.RetriveConnectionClass\\(\\): es ist noch keine Connection-Klasse registriert$");
}

TEST(DALConnectionFactory, FindsTypesWithoutRegardToCaseFirstRegistrationWins)
{
    RegisterStandardConnections();
    // A second call registers nothing new, and a freshly created connection starts with no
    // parameters.
    RegisterStandardConnections(); // once is enough
    auto Connection = TnuvDALConnectionFactory::CreateInstance(nullptr, "firebird-ib");
    EXPECT_STREQ(Connection->ClassName(), "TnuvDALConnectionFB_IB");
    EXPECT_EQ(Connection->Parameters().Count(), 0);

    TnuvDALConnectionFactory::RegisterConnetion("Bare-Test", MakeConnectionClass<TBareConnection>("TBareConnection"));
    // The same name in another case is already taken, so this registration is ignored and lookups
    // still give TBareConnection.
    TnuvDALConnectionFactory::RegisterConnetion("BARE-TEST", MakeConnectionClass<TnuvDALConnectionFB_IB>("Second"));
    EXPECT_STREQ(TnuvDALConnectionFactory::RetriveConnectionClass("bare-test").ClassName, "TBareConnection");
    EXPECT_STREQ(TnuvDALConnectionFactory::CreateInstance(nullptr, "BARE-test")->ClassName(), "TBareConnection");

    // A general exception, not one of the library's own.
    nuvtest::ExpectRaises([&] { TnuvDALConnectionFactory::CreateInstance(nullptr, "[undefined]"); }, "Exception",
                          "TnuvDALConnectionFactory.RetriveConnectionClass(): die Connection-Klasse "
                          "\"[undefined]\" ist nicht registriert");
}
