// The cases every connection type passes. Writes are checked by reading back over a second connection,
// errors by what the caller can do next.

#include "ContractSuite.h"

#include "dal/nuvDALQuery.h"
#include "dal/nuvDALTransaction.h"
#include "dataset/nuvDataSet.h"
#include "foundation/nuvDateTime.h"
#include "testsupport/ExpectRaises.h"
#include "testsupport/SilentListener.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <thread>

using namespace nuv;

namespace nuvtest::contract
{

namespace
{

using TClock = std::chrono::steady_clock;
using ::testing::_;
using ::testing::StartsWith;

// Named parameters are set before Execute. The default empty list runs the SQL as it is.
void RunSQL(TnuvDALConnection& AConnection, const std::string& ASQL, const std::vector<std::pair<std::string, TVariant>>& AParams = {})
{
    auto Query = AConnection.DAOQueryCreate();
    Query->SetSQL(ASQL);
    for (const auto& [Name, Value] : AParams)
        Query->SetParameterValue(Name, Value);
    Query->Execute();
}

/// The first column of the first row of ASQL, Null without a row.
TVariant ValueOf(TnuvDALConnection& AConnection, const std::string& ASQL)
{
    auto Query = AConnection.DAOQueryCreate();
    Query->SetSQL(ASQL);
    Query->Open();
    // Without a row the result is Null, not an error.
    return Query->DataSet().Eof() ? TVariant::Null() : Query->DataSet().Fields()[0].AsVariant();
}

/// What another connection sees committed.
int CommittedCount(TContractDatabase& ADb, const std::string& ATable)
{
    // A fresh connection sees only committed rows, so the count shows what has really been
    // written.
    auto Other = ADb.NewConnection();
    Other->Open();
    return static_cast<int>(ValueOf(*Other, "select count(*) from " + ATable).AsInt64());
}

/// Class 08 (connection exception), or the server ended the session (57P01 to 57P03).
bool IsConnectionState(const std::string& ASQLState)
{
    return ASQLState.starts_with("08") || ASQLState == "57P01" || ASQLState == "57P02" || ASQLState == "57P03";
}

/// Table T with the row (1, 10).
void CreateTableT(TnuvDALConnection& AConnection)
{
    // Every test that calls this gets a table T with just the row (1, 10).
    RunSQL(AConnection, "create table T (ID integer not null primary key, A integer)");
    RunSQL(AConnection, "insert into T (ID, A) values (1, 10)");
}

} // namespace

TEST_P(Contract, NestedTransactionsReachTheServerOnlyAtTheOutermostLevel)
{
    RunSQL(Connection(), "create table T (ID integer not null primary key, A integer)");
    // Only the outermost start returns true. The nested start and the inner commit return false
    // and send nothing to the server.
    EXPECT_TRUE(Connection().TranStart());
    EXPECT_FALSE(Connection().TranStart());
    RunSQL(Connection(), "insert into T (ID, A) values (1, 10)");
    EXPECT_FALSE(Connection().TranCommit());
    EXPECT_EQ(CommittedCount(*FDb, "T"), 0);
    EXPECT_TRUE(Connection().TranCommit());
    EXPECT_FALSE(Connection().TranActive());
    EXPECT_EQ(CommittedCount(*FDb, "T"), 1);
}

TEST_P(Contract, AnInnerRollbackMakesTheWholeTransactionRollbackOnly)
{
    RunSQL(Connection(), "create table T (ID integer not null primary key, A integer)");
    Connection().TranStart();
    RunSQL(Connection(), "insert into T (ID, A) values (1, 10)");
    Connection().TranStart();
    RunSQL(Connection(), "insert into T (ID, A) values (2, 20)");
    // The inner rollback returns false. The outer commit then raises, and it ends the transaction
    // anyway.
    EXPECT_FALSE(Connection().TranRollback());
    EXPECT_THROW(Connection().TranCommit(), EnuvDALConnection);
    EXPECT_FALSE(Connection().TranActive());
    EXPECT_EQ(CommittedCount(*FDb, "T"), 0);
    // The next transaction is an ordinary one again.
    TTransaction Tx(Connection());
    RunSQL(Connection(), "insert into T (ID, A) values (3, 30)");
    Tx.Commit();
    EXPECT_EQ(CommittedCount(*FDb, "T"), 1);
}

namespace
{

/// One column of the round trip: its type, a value that tells truncation and rounding apart, and how the
/// value read back is compared.
struct TTypedColumn
{
    const char* Name;
    std::string Type;
    TVariant Value;
};

// -2147483647 is one above the smallest 32-bit integer. 9007199254740993 is 2^53+1, which no
// double holds, so a detour through double would read back ...992. The leap day and the 250 ms in
// TS catch lost date or fraction parts.
std::vector<TTypedColumn> TypedColumns(const TDialect& ADialect)
{
    const TDateTime Day = EncodeDate(2024, 2, 29);
    return {
        {"I", "integer", TVariant(std::int32_t{-2147483647})},
        {"L", "bigint", TVariant(std::int64_t{9007199254740993})},
        {"S", ADialect.Text, TVariant(std::string("Grüße aus Köln, 'zitiert' \"doppelt\""))},
        {"B", ADialect.Boolean, TVariant(true)},
        {"D", "date", TVariant::FromDateTime(Day)},
        {"TI", "time", TVariant::FromDateTime(EncodeTime(23, 59, 58, 0))},
        {"TS", "timestamp", TVariant::FromDateTime(Day + EncodeTime(13, 14, 15, 250))},
        {"F", "double precision", TVariant(-0.5e-300)},
        {"M", "numeric(15,2)", TVariant::FromCurrency(-1234567.89)},
    };
}

std::string CreateTypedTable(const std::vector<TTypedColumn>& AColumns)
{
    std::string SQL = "create table P (ID integer not null primary key";
    for (const auto& Column : AColumns)
        SQL += std::string(", ") + Column.Name + " " + Column.Type;
    return SQL + ")";
}

/// Inserts row AId with AValue(Column) for every column, as parameters.
template <class TValue>
void InsertTyped(TnuvDALConnection& AConnection, int AId, const std::vector<TTypedColumn>& AColumns, TValue AValue)
{
    // Each column becomes a ":Name" parameter whose value AValue picks. That lets the same insert
    // write the real values or all Nulls.
    std::string Names = "ID", Params = ":ID";
    std::vector<std::pair<std::string, TVariant>> Values{{"ID", TVariant(std::int32_t{AId})}};
    for (const auto& Column : AColumns)
    {
        Names += std::string(", ") + Column.Name;
        Params += std::string(", :") + Column.Name;
        Values.emplace_back(Column.Name, AValue(Column));
    }
    RunSQL(AConnection, "insert into P (" + Names + ") values (" + Params + ")", Values);
}

} // namespace

TEST_P(Contract, ParametersOfEveryTypeComeBackFromTheDatabase)
{
    const auto Columns = TypedColumns(Dialect());
    RunSQL(Connection(), CreateTypedTable(Columns));
    InsertTyped(Connection(), 1, Columns, [](const TTypedColumn& AColumn) { return AColumn.Value; });

    auto Other = FDb->NewConnection();
    Other->Open();
    auto Query = Other->DAOQueryCreate();
    Query->SetSQL("select * from P where ID = 1");
    Query->Open();
    TDataSet& Row = Query->DataSet();
    ASSERT_FALSE(Row.Eof());
    EXPECT_EQ(Row.FieldByName("I").AsInteger(), -2147483647);
    EXPECT_EQ(Row.FieldByName("L").AsVariant().AsInt64(), 9007199254740993);
    EXPECT_EQ(Row.FieldByName("S").AsString(), Columns[2].Value.AsString());
    EXPECT_TRUE(Row.FieldByName("B").AsBoolean());
    EXPECT_EQ(Row.FieldByName("D").AsDateTime(), Columns[4].Value.AsDateTime());
    EXPECT_NEAR(Row.FieldByName("TI").AsDateTime(), Columns[5].Value.AsDateTime(), 1e-9);
    EXPECT_NEAR(Row.FieldByName("TS").AsDateTime(), Columns[6].Value.AsDateTime(), 1e-9);
    EXPECT_EQ(Row.FieldByName("F").AsFloat(), -0.5e-300);
    // Read as a string, the numeric column must give the exact decimal text, with no binary
    // rounding.
    EXPECT_EQ(Row.FieldByName("M").AsVariant().AsString(), "-1234567.89");
}

TEST_P(Contract, DoublesKeepEveryDigit)
{
    RunSQL(Connection(), "create table F (ID integer not null primary key, F double precision)");
    const double Value = 0.1 + 0.2; // 0.30000000000000004: seventeen significant digits
    RunSQL(Connection(), "insert into F (ID, F) values (1, :F)", {{"F", TVariant(Value)}});
    auto Other = FDb->NewConnection();
    Other->Open();
    EXPECT_EQ(ValueOf(*Other, "select F from F where ID = 1").AsDouble(), Value);
}

// The expected texts use a decimal comma.
TEST_P(Contract, FloatsShowTheTextOfTheirOwnPrecision)
{
    RunSQL(Connection(),
           "create table G (ID integer not null primary key, S " + Dialect().SingleFloat + ", D double precision)");
    // A single shows the shortest text that reads back as the same single, never its widening to double
    // (0.0500000007450581); a double keeps its value and its text of up to 15 significant digits.
    const struct
    {
        const char* Literal;
        const char* SingleText;
        const char* DoubleText;
    } Cases[] = {{"0.05", "0,05", "0,05"},
                 {"1.1", "1,1", "1,1"},
                 {"-0.1", "-0,1", "-0,1"},
                 // Just below the largest single, to which the column rounds it.
                 {"3.4028234e38", "3,4028235E38", "3,4028234E38"},
                 {"0.123456789012345", "0,12345679", "0,123456789012345"}};
    // Key numbers the rows 1 to 5 in case order, and 6 for the parameter row. "order by ID" reads
    // them back in that order.
    int Key = 0;
    for (const auto& Case : Cases)
        RunSQL(Connection(), "insert into G (ID, S, D) values (" + std::to_string(++Key) + ", " + Case.Literal + ", " +
                                 Case.Literal + ")");
    RunSQL(Connection(), "insert into G (ID, D) values (" + std::to_string(++Key) + ", :D)",
           {{"D", TVariant(0.1 + 0.2)}});

    auto Query = Connection().DAOQueryCreate();
    Query->SetSQL("select S, D from G order by ID");
    Query->Open();
    TDataSet& Row = Query->DataSet();
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Literal);
        ASSERT_FALSE(Row.Eof());
        EXPECT_EQ(Row.FieldByName("S").AsString(), Case.SingleText);
        EXPECT_EQ(Row.FieldByName("S").DisplayText(), Case.SingleText);
        // The value read is compared with the same literal parsed as a float, which is the single
        // the column stores.
        EXPECT_EQ(static_cast<float>(Row.FieldByName("S").AsFloat()), std::strtof(Case.Literal, nullptr))
            << "the value is the single the column holds";
        EXPECT_EQ(Row.FieldByName("D").AsString(), Case.DoubleText);
        Row.Next();
    }
    ASSERT_FALSE(Row.Eof());
    EXPECT_EQ(Row.FieldByName("D").AsFloat(), 0.1 + 0.2);
    EXPECT_EQ(Row.FieldByName("D").AsString(), "0,3");
}

TEST_P(Contract, NullGoesInAsAParameterAndComesBackAsNull)
{
    const auto Columns = TypedColumns(Dialect());
    RunSQL(Connection(), CreateTypedTable(Columns));
    InsertTyped(Connection(), 1, Columns, [](const TTypedColumn&) { return TVariant::Null(); });

    auto Other = FDb->NewConnection();
    Other->Open();
    auto Query = Other->DAOQueryCreate();
    Query->SetSQL("select * from P where ID = 1");
    Query->Open();
    ASSERT_FALSE(Query->DataSet().Eof());
    for (const auto& Column : Columns)
        EXPECT_TRUE(Query->DataSet().FieldByName(Column.Name).IsNull()) << Column.Name;
}

TEST_P(Contract, LongTextsComeBackWhole)
{
    RunSQL(Connection(), "create table L (ID integer not null primary key, TXT " + Dialect().LongText + ")");
    std::string Text;
    // Appends numbered lines with umlauts, ß and CRLF until the text reaches at least 200000
    // bytes.
    for (int I = 0; Text.size() < 200000; ++I)
        Text += "Zeile " + std::to_string(I) + ": Äpfel, Öl und Süßes\r\n";
    RunSQL(Connection(), "insert into L (ID, TXT) values (1, :TXT)", {{"TXT", TVariant(Text)}});

    auto Other = FDb->NewConnection();
    Other->Open();
    const std::string TextBack = ValueOf(*Other, "select TXT from L where ID = 1").AsString();
    EXPECT_EQ(TextBack.size(), Text.size());
    // A boolean check: a failure does not print both 200000-byte texts.
    EXPECT_TRUE(TextBack == Text);
}

TEST_P(Contract, BlobsComeBackWhole)
{
    RunSQL(Connection(), "create table L (ID integer not null primary key, BIN " + Dialect().Blob + ")");
    std::string Bytes, Hex;
    for (int I = 0; I < 20000; ++I)
    {
        // Example bytes: I=0 gives 0, I=1 gives 7, and I=256 gives (1792+1)%256 = 1.
        const auto Byte = static_cast<unsigned char>((I * 7 + I / 256) % 256);
        Bytes += static_cast<char>(Byte);
        char Digits[3];
        // Two hex digits and the terminating NUL fill the three chars.
        std::snprintf(Digits, sizeof Digits, "%02x", Byte);
        Hex += Digits;
    }
    // Each dialect writes the hex string as its own blob literal.
    RunSQL(Connection(), "insert into L (ID, BIN) values (1, " + Dialect().BlobLiteral(Hex) + ")");

    auto Other = FDb->NewConnection();
    Other->Open();
    const std::string BytesBack = ValueOf(*Other, "select BIN from L where ID = 1").AsString();
    ASSERT_EQ(BytesBack.size(), Bytes.size());
    // On failure, the message gives the offset of the first differing byte instead of printing the
    // whole blob.
    EXPECT_TRUE(BytesBack == Bytes) << "first difference at byte "
                                    << std::mismatch(Bytes.begin(), Bytes.end(), BytesBack.begin()).first -
                                           Bytes.begin();
}

TEST_P(Contract, ConstraintViolation)
{
    CreateTableT(Connection());
    const std::string Insert = "insert into T (ID, A) values (1, 11)";
    // Row 1 already exists, so this insert breaks the primary key.
    const auto Error = nuvtest::ExpectRaises<EnuvDALConstraintViolation>([&] { RunSQL(Connection(), Insert); },
                                                                "EnuvDALConstraintViolation", _);
    ASSERT_TRUE(Error);
    // SQLSTATE class 23 is integrity constraint violation. The error also carries the statement
    // that failed.
    EXPECT_EQ(Error->SQLState().substr(0, 2), "23") << Error->SQLState();
    EXPECT_EQ(Error->StatementText(), Insert);
    // Nothing was written, and the connection goes on.
    EXPECT_EQ(ValueOf(Connection(), "select A from T where ID = 1").AsInt64(), 10);
    RunSQL(Connection(), "insert into T (ID, A) values (2, 20)");
    EXPECT_EQ(CommittedCount(*FDb, "T"), 2);
}

TEST_P(Contract, UpdateConflict)
{
    CreateTableT(Connection());
    auto Other = FDb->NewConnection();
    Other->Open();
    Connection().TranStart();
    RunSQL(Connection(), "update T set A = 20 where ID = 1");
    // The other transaction waits for the first one's lock; when that one commits, its update conflicts.
    std::exception_ptr OtherError;
    // The second writer runs on its own thread, since its update blocks on the first writer's row
    // lock. Any exception is stored and rethrown after join.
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
    // Half a second gives the other thread time to reach the lock before the first writer commits.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Connection().TranCommit();
    OtherWriter.join();
    ASSERT_TRUE(OtherError) << "the second writer overwrote the first one's change";
    try
    {
        std::rethrow_exception(OtherError);
    }
    catch (const EnuvDALUpdateConflict& E)
    {
        // 40001 is the SQLSTATE for a serialization failure.
        EXPECT_EQ(E.SQLState(), "40001");
    }
    catch (const std::exception& E)
    {
        ADD_FAILURE() << "not an update conflict: " << E.what();
    }
    // The conflict ends the other connection's transaction.
    EXPECT_FALSE(Other->TranActive());
    // The first writer's value stays, and a retry of the whole transaction succeeds.
    EXPECT_EQ(ValueOf(*Other, "select A from T where ID = 1").AsInt64(), 20);
    TTransaction Retry(*Other);
    RunSQL(*Other, "update T set A = 30 where ID = 1");
    Retry.Commit();
    EXPECT_EQ(ValueOf(Connection(), "select A from T where ID = 1").AsInt64(), 30);
}

TEST_P(Contract, LostConnectionComesBack)
{
    CreateTableT(Connection());
    TnuvDALConnection& Victim = Connection();
    Victim.SetKeepConnection(true);
    ASSERT_EQ(ValueOf(Victim, "select A from T where ID = 1").AsInt64(), 10);
    // Ends every server session except the helper's own, including Victim's.
    FDb->CutOtherSessions();
    try
    {
        ValueOf(Victim, "select A from T where ID = 1");
        ADD_FAILURE() << "no error after the session was cut";
    }
    catch (const EnuvDALDatabaseError& E)
    {
        EXPECT_STREQ(E.ClassName(), "EnuvDALConnectionLost") << E.SQLState() << ": " << E.what();
        EXPECT_TRUE(IsConnectionState(E.SQLState())) << E.SQLState();
    }
    // After the loss, Close must not raise, and Open must give a working connection.
    EXPECT_NO_THROW(Victim.Close());
    Victim.Open();
    EXPECT_EQ(ValueOf(Victim, "select A from T where ID = 1").AsInt64(), 10);
    // A transaction cut midway keeps nothing, and its rollback is quiet.
    {
        // Leaving this scope without Commit rolls back the cut transaction. That rollback must not
        // raise.
        TTransaction Tx(Victim);
        RunSQL(Victim, "insert into T (ID, A) values (2, 20)");
        FDb->CutOtherSessions();
        EXPECT_THROW(RunSQL(Victim, "insert into T (ID, A) values (3, 30)"), EnuvDALConnectionLost);
    }
    EXPECT_FALSE(Victim.TranActive());
    EXPECT_NO_THROW(Victim.Close());
    Victim.Open();
    RunSQL(Victim, "insert into T (ID, A) values (4, 40)");
    // Rows 1 and 4 remain. Row 2 went with the cut transaction, and row 3 was never written.
    EXPECT_EQ(CommittedCount(*FDb, "T"), 2);
}

TEST_P(Contract, PrepareChecksTheStatementWithoutRunningIt)
{
    CreateTableT(Connection());
    auto Query = Connection().DAOQueryCreate();
    Query->SetSQL("insert into T (ID, A) values (2, 20)");
    Query->Prepare();
    Query->SetSQL("delete from T");
    // Neither prepared statement ran: the count stays 1.
    Query->Prepare();
    EXPECT_EQ(CommittedCount(*FDb, "T"), 1);
    Query->SetSQL("select NOSUCHCOLUMN from T");
    EXPECT_THROW(Query->Prepare(), EnuvDALDatabaseError);
}

TEST_P(Contract, IdentityOfANewRow)
{
    RunSQL(Connection(), "create table N (ID " + Dialect().IdentityKey + ", A integer)");
    TTransaction Tx(Connection());
    std::vector<std::int64_t> Keys;
    for (const int A : {10, 20})
    {
        // RetrieveInsertReturningKeySQL wraps the insert so that running it as a query returns the
        // new ID.
        const std::string SQL =
            Connection().RetrieveInsertReturningKeySQL("insert into N (A) values (" + std::to_string(A) + ")", "ID");
        ASSERT_FALSE(SQL.empty());
        Keys.push_back(ValueOf(Connection(), SQL).AsInt64());
    }
    Tx.Commit();
    ASSERT_NE(Keys[0], Keys[1]);
    auto Other = FDb->NewConnection();
    Other->Open();
    EXPECT_EQ(ValueOf(*Other, "select A from N where ID = " + std::to_string(Keys[0])).AsInt64(), 10);
    EXPECT_EQ(ValueOf(*Other, "select A from N where ID = " + std::to_string(Keys[1])).AsInt64(), 20);
}

TEST_P(Contract, SequencesAreListedWithoutTheSystemOnes)
{
    // Created in the order and letter case that a sorted list must not simply repeat.
    for (const char* Name : {"Seq_B", "seq_a", "SEQ_C"})
        RunSQL(Connection(), std::string("create sequence ") + Name);
    std::vector<std::string> Names{"kept"};
    // The list keeps what the vector already held ("kept") and adds the names after it.
    Connection().RetrieveSequenceList(Names);
    for (std::string& Name : Names)
        std::transform(Name.begin(), Name.end(), Name.begin(), [](unsigned char C) { return std::toupper(C); });
    // The expected order is sorted by name, not by creation order.
    EXPECT_EQ(Names, (std::vector<std::string>{"KEPT", "SEQ_A", "SEQ_B", "SEQ_C"}));
}

TEST_P(Contract, ReadOnlyTransactionRefusesWrites)
{
    CreateTableT(Connection());
    Connection().TranStartReadOnly();
    EXPECT_EQ(ValueOf(Connection(), "select A from T where ID = 1").AsInt64(), 10);
    // A write inside a read-only transaction raises. The rollback then ends that transaction.
    EXPECT_THROW(RunSQL(Connection(), "insert into T (ID, A) values (2, 20)"), EnuvDALDatabaseError);
    Connection().TranRollback();
    EXPECT_EQ(CommittedCount(*FDb, "T"), 1);
    // The next ordinary transaction writes again.
    TTransaction Tx(Connection());
    RunSQL(Connection(), "insert into T (ID, A) values (2, 20)");
    Tx.Commit();
    EXPECT_EQ(CommittedCount(*FDb, "T"), 2);
}

TEST_P(Contract, ConnectTimeout)
{
    constexpr int TimeoutSeconds = 2;
    TSilentListener Silent(false);
    // The silent listener accepts no answer, so the connection waits until its two-second timeout.
    auto Waiting = FDb->NewConnectionToSilentServer(Silent.Port(), TimeoutSeconds);
    const TClock::time_point Start = TClock::now();
    const auto Error = nuvtest::ExpectRaises<EnuvDALConnectionLost>([&] { Waiting->Open(); }, "EnuvDALConnectionLost", _);
    // The Firebird connection's own limit is five seconds.
    EXPECT_LT(TClock::now() - Start, std::chrono::seconds(8));
    // ExpectRaises gives no error when nothing or something else was raised, so the state is
    // checked only when there is an error.
    if (Error)
    {
        EXPECT_TRUE(IsConnectionState(Error->SQLState())) << Error->SQLState();
    }
}

} // namespace nuvtest::contract
