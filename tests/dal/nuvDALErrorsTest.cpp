// Database errors caught by what they mean, each from a real server error, and a connection that gets its
// attachment back after the server dropped it.

#include "dal/nuvDALConnection.h"
#include "dal/nuvDALQuery.h"
#include "dal/nuvDALTransaction.h"
#include "dataset/nuvDataSet.h"
#include "testsupport/ExpectRaises.h"
#if NUV_WITH_ODBC
#include "OdbcTestSupport.h"
#endif
#include "testsupport/FbTestDatabase.h"

#include <gtest/gtest.h>

#include <chrono>
#include <exception>
#include <thread>

using namespace nuv;

using nuvtest::TFbTarget;
using nuvtest::TFbTestDatabase;

namespace
{

// Runs a statement that returns no rows through a query made for this one call; any database error
// passes straight up to the caller, which is how the tests below catch the classes they expect.
void RunSQL(TnuvDALConnection& AConnection, const std::string& ASQL)
{
    auto Query = AConnection.DAOQueryCreate();
    Query->SetSQL(ASQL);
    Query->Execute();
}

// Reads column A of the row with the given ID, or -1 when Open leaves the dataset at Eof, so a
// missing row is told apart from a stored value; with SetUp's table, ReadA(Connection, 1) gives
// 10.
int ReadA(TnuvDALConnection& AConnection, int AId)
{
    auto Query = AConnection.DAOQueryCreate();
    Query->SetSQL("select A from T where ID = " + std::to_string(AId));
    Query->Open();
    return Query->DataSet().Eof() ? -1 : Query->DataSet().Fields()[0].AsInteger();
}

// gtest builds a new fixture for each test, so each one gets its own TFbTestDatabase on the
// parameter's target, holding table T with the single row (1, 10).
class FbErrors : public ::testing::TestWithParam<TFbTarget>
{
  protected:
    void SetUp() override
    {
        FDb.Execute("create table T (ID integer not null primary key, A integer)");
        FDb.Execute("insert into T values (1, 10)");
    }
    // Initialized with the fixture, before SetUp runs, so SetUp already has a connection to create
    // the table on.
    TFbTestDatabase FDb{GetParam()};
};

INSTANTIATE_TEST_SUITE_P(Targets, FbErrors, nuvtest::FbTargets, nuvtest::FbTargetName);

TEST_P(FbErrors, AUniqueViolationIsAConstraintViolationWithItsStatement)
{
    // Repeats key 1 of the row SetUp inserted, so the primary key rejects it.
    const std::string Insert = "insert into T values (1, 11)";
    const auto Error = nuvtest::ExpectRaises<EnuvDALConstraintViolation>(
        [&] { RunSQL(FDb.Connection(), Insert); }, "EnuvDALConstraintViolation", ::testing::HasSubstr("PRIMARY"));
    ASSERT_TRUE(Error);
    EXPECT_EQ(Error->SQLState(), "23000");
    EXPECT_EQ(Error->ErrorCode(), 335544665L); // isc_unique_key_violation
    EXPECT_EQ(Error->StatementText(), Insert);
    // Old handlers still catch it.
    EXPECT_THROW(RunSQL(FDb.Connection(), Insert), EnuvDALDatabaseError);
    // The rejected inserts changed nothing: row 1 still reads 10.
    EXPECT_EQ(ReadA(FDb.Connection(), 1), 10);
}

TEST_P(FbErrors, TwoTransactionsUpdatingOneRowGiveAnUpdateConflict)
{
    // A second attachment to the same database, so the two writers hold separate transactions.
    auto Other = nuvtest::NewFbConnection(FDb.Path());
    // The explicit transaction keeps the row lock of the following update until TranCommit below.
    FDb.Connection().TranStart();
    RunSQL(FDb.Connection(), "update T set A = 20 where ID = 1");
    // The other transaction waits for the first one's lock; when that one commits, its update conflicts.
    std::exception_ptr OtherError;
    std::thread OtherWriter([&] {
        try
        {
            TTransaction Tx(*Other);
            RunSQL(*Other, "update T set A = 30 where ID = 1");
            Tx.Commit();
        }
        catch (...)
        {
            OtherError = std::current_exception();
        }
    });
    // The test relies on this pause to let the other thread reach its update and wait on the lock
    // before the first transaction commits.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    FDb.Connection().TranCommit();
    // Joined before OtherError is read, so the thread has finished writing it.
    OtherWriter.join();
    ASSERT_TRUE(OtherError);
    // Rethrowing sorts the captured error by class: an update conflict is checked field by field,
    // and any other std::exception fails the test with its message.
    try
    {
        std::rethrow_exception(OtherError);
    }
    catch (const EnuvDALUpdateConflict& E)
    {
        EXPECT_STREQ(E.ClassName(), "EnuvDALUpdateConflict");
        EXPECT_EQ(E.SQLState(), "40001");
        EXPECT_EQ(E.StatementText(), "update T set A = 30 where ID = 1");
    }
    catch (const std::exception& E)
    {
        ADD_FAILURE() << "not an update conflict: " << E.what();
    }
    // Read through the second connection after its thread ended: A is 20, so the second writer's
    // update left no trace.
    EXPECT_EQ(ReadA(*Other, 1), 20); // the first writer's value stays
}

/// Cuts every other attachment of the database, as an administrator or a server restart does.
void CutOtherAttachments(const std::string& ADatabase)
{
    // A separate attachment does the cutting; current_connection in the condition keeps this one
    // alive while it deletes the others.
    auto Admin = nuvtest::NewFbConnection(ADatabase);
    // Deleting rows of the mon$attachments monitoring table ends those attachments on the server.
    RunSQL(*Admin, "delete from mon$attachments where mon$attachment_id <> current_connection");
}

// Same SetUp as FbErrors, instantiated below for the server target alone.
class FbLostConnection : public FbErrors
{
};

INSTANTIATE_TEST_SUITE_P(Targets, FbLostConnection, ::testing::Values(TFbTarget::Server), nuvtest::FbTargetName);

TEST_P(FbLostConnection, ACutAttachmentSaysSoAndIsBackAfterCloseAndOpen)
{
    TnuvDALConnection& Connection = FDb.Connection();
    // Proves the attachment worked before it is cut, so the later error comes from the cut.
    ASSERT_EQ(ReadA(Connection, 1), 10);
    CutOtherAttachments(FDb.Path());

    const auto Error = nuvtest::ExpectRaises<EnuvDALConnectionLost>([&] { ReadA(Connection, 1); },
                                                                    "EnuvDALConnectionLost", ::testing::_);
    ASSERT_TRUE(Error);
    // Only the class, the first two characters, is checked; "08" is the SQL standard's class for
    // connection exceptions.
    EXPECT_EQ(Error->SQLState().substr(0, 2), "08") << Error->SQLState();
    EXPECT_THROW(ReadA(Connection, 1), EnuvDALConnectionLost); // still lost until closed

    // Close has to succeed on a dead attachment, since Close then Open is the way back to a
    // working connection.
    EXPECT_NO_THROW(Connection.Close());
    Connection.Open();
    EXPECT_EQ(ReadA(Connection, 1), 10);
    RunSQL(Connection, "insert into T values (2, 22)");
    auto Other = nuvtest::NewFbConnection(FDb.Path());
    // A new connection reads the row, so the insert made through the reopened attachment was
    // committed.
    EXPECT_EQ(ReadA(*Other, 2), 22);
}

TEST_P(FbLostConnection, ATransactionCutMidwayRollsBackQuietlyAndKeepsNothing)
{
    TnuvDALConnection& Connection = FDb.Connection();
    {
        // The guard is never committed: leaving the block runs its rollback on an attachment that
        // no longer exists, and the test expects that not to throw.
        TTransaction Tx(Connection);
        RunSQL(Connection, "insert into T values (2, 22)");
        CutOtherAttachments(FDb.Path());
        EXPECT_THROW(RunSQL(Connection, "insert into T values (3, 33)"), EnuvDALConnectionLost);
    } // the guard's rollback finds the transaction gone with the attachment
    // After the failed rollback the connection no longer counts a transaction as active, so Close
    // and a later TTransaction start clean.
    EXPECT_FALSE(Connection.TranActive());
    EXPECT_NO_THROW(Connection.Close());
    Connection.Open();
    // -1: row 2, written in the cut transaction, was never committed.
    EXPECT_EQ(ReadA(Connection, 2), -1);
    TTransaction Tx(Connection);
    RunSQL(Connection, "insert into T values (4, 44)");
    Tx.Commit();
    auto Other = nuvtest::NewFbConnection(FDb.Path());
    // A transaction on the reopened attachment commits normally and another connection sees row 4.
    EXPECT_EQ(ReadA(*Other, 4), 44);
}

} // namespace

#if NUV_WITH_ODBC
namespace
{

TEST(OdbcErrors, AFailedStatementIsNamedAndCloseAndOpenWorkAfterIt)
{
    // Runs against SQLite through ODBC, with the same table and row as the Firebird fixture.
    nuvtest::PrepareOdbcEnvironment();
    auto Connection = nuvtest::NewSqliteConnection();
    RunSQL(*Connection, "create table T (ID integer not null primary key, A integer)");
    RunSQL(*Connection, "insert into T values (1, 10)");
    const std::string Insert = "insert into T values (1, 11)";
    try
    {
        RunSQL(*Connection, Insert);
        ADD_FAILURE() << "no error";
    }
    catch (const EnuvDALDatabaseError& E)
    {
        // The SQLSTATE the driver reports decides the class; the SQLite driver reports "HY000" for a key
        // violation, so only drivers that say "23..." give EnuvDALConstraintViolation.
        EXPECT_EQ(E.SQLState(), "HY000");
        // The message keeps the failed statement text under ODBC too.
        EXPECT_EQ(E.StatementText(), Insert);
    }
    EXPECT_NO_THROW(Connection->Close());
    Connection->Open();
    // The failed insert left row 1 as it was, and the reopened connection reads it.
    EXPECT_EQ(ReadA(*Connection, 1), 10);
}

} // namespace
#endif

namespace
{

// Maps SQLStates to classes without a database: "57P01" becomes EnuvDALConnectionLost while
// "57014", of the same class "57", stays the base class, so more than the first two characters
// decide; an empty state falls back to EnuvDALDatabaseError.
TEST(DatabaseErrors, TheSQLStateChoosesTheClass)
{
    const struct
    {
        const char* SQLState;
        const char* ClassName;
    } Cases[] = {{"08S01", "EnuvDALConnectionLost"},      {"08003", "EnuvDALConnectionLost"},
                 {"57P01", "EnuvDALConnectionLost"},      {"57014", "EnuvDALDatabaseError"},
                 {"23505", "EnuvDALConstraintViolation"}, {"23000", "EnuvDALConstraintViolation"},
                 {"40001", "EnuvDALUpdateConflict"},      {"40P01", "EnuvDALUpdateConflict"},
                 {"42000", "EnuvDALDatabaseError"},       {"", "EnuvDALDatabaseError"}};
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.SQLState);
        // DatabaseErrorKindOf picks the kind from the state alone, RaiseDatabaseError throws that
        // kind's class with message "Text", code 7 and a statement, and ExpectRaises checks the
        // class name and the message.
        nuvtest::ExpectRaises<EnuvDALDatabaseError>(
            [&] { RaiseDatabaseError(DatabaseErrorKindOf(Case.SQLState), "Text", Case.SQLState, 7, "select 1"); },
            Case.ClassName, "Text");
    }
}

} // namespace
