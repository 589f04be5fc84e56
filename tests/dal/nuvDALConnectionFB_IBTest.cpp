/*
 * Exercises the Firebird connection class on real databases: creating and dropping the file,
 * nested transaction counting, script terminators, lookups of tables, fields and generators,
 * server errors, and parameter setup. Fixtures parameterised by TFbTarget run either on every
 * target or, through their Embedded subclasses, on the embedded engine only. TCountingFbConnection
 * counts the starts, commits and rollbacks that reach the server, so a test can tell the outermost
 * pair from nested ones. CommittedRows opens a second attachment, so it counts only committed
 * rows, while CountRows on the connection under test also sees that connection's own open work.
 */
#include "dal/firebird/nuvDALConnectionFB_IB.h"
#include "dal/nuvDALTransaction.h"

#include "dal/firebird/nuvDALQueryFB_IB.h"
#include "dataset/nuvDataSet.h"
#include "foundation/nuvDateTime.h"
#include "testsupport/FbTestDatabase.h"
#include "testsupport/ExpectRaises.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>

using namespace nuv;

using nuvtest::TCountingFbConnection;
using nuvtest::TFbTarget;
using nuvtest::TFbTestDatabase;

namespace
{

// Returns the opened query itself, so the caller reads its DataSet for as long as it keeps the
// pointer.
std::unique_ptr<TnuvDALQuery> OpenQuery(TnuvDALConnection& AConnection, const std::string& ASQL)
{
    auto Query = AConnection.DAOQueryCreate();
    Query->SetSQL(ASQL);
    Query->Open();
    return Query;
}

// Runs on whatever connection it is given; on the connection under test this includes that
// connection's uncommitted rows, unlike CommittedRows.
int CountRows(TnuvDALConnection& AConnection, const std::string& ATable)
{
    auto Query = OpenQuery(AConnection, "select count(*) as N from " + ATable);
    return Query->DataSet().FieldByName("N").AsInteger();
}

// The cases that hold for the embedded engine and a server alike run on both.
class FbDatabase : public ::testing::TestWithParam<TFbTarget>
{
  protected:
    // Built from GetParam() as a member initializer, so every case gets a fresh database of the
    // current target before its body runs.
    TFbTestDatabase FDb{GetParam()};
};

} // namespace

// FbTargets yields every target and FbTargetName turns each one into the instance's name; the
// Embedded suites reuse the same prefix with FbEmbeddedOnly.
INSTANTIATE_TEST_SUITE_P(Targets, FbDatabase, nuvtest::FbTargets, nuvtest::FbTargetName);

// Cases that a server would only repeat (the same statements, nothing of the wire) run on the embedded engine.
class FbDatabaseEmbedded : public FbDatabase
{
};
INSTANTIATE_TEST_SUITE_P(Targets, FbDatabaseEmbedded, nuvtest::FbEmbeddedOnly, nuvtest::FbTargetName);

TEST_P(FbDatabase, CreatesOpensAndDropsADatabaseFile)
{
    TnuvDALConnection& Connection = FDb.Connection();
    EXPECT_TRUE(std::filesystem::exists(FDb.File()));
    EXPECT_TRUE(Connection.DatabaseExists(FDb.File()));
    EXPECT_EQ(Connection.ActiveDatabase(), FDb.Path());
    // The database was created with the clauses of the create statement.
    auto Query = OpenQuery(Connection, "select MON$PAGE_SIZE as PS, MON$SQL_DIALECT as D, "
                                       "trim(RDB$CHARACTER_SET_NAME) as CS "
                                       "from MON$DATABASE cross join RDB$DATABASE");
    TDataSet& Data = Query->DataSet();
    EXPECT_EQ(Data.FieldByName("PS").AsInteger(), 4096);
    EXPECT_EQ(Data.FieldByName("D").AsInteger(), 3);
    EXPECT_EQ(Data.FieldByName("CS").AsString(), "WIN1251");
    // The query is released before the drop, so no dataset of it outlives the database file.
    Query.reset();
    Connection.DatabaseDrop(FDb.Path());
    EXPECT_FALSE(std::filesystem::exists(FDb.File()));
    // Dropping what is gone does nothing, on a server as well.
    EXPECT_NO_THROW(Connection.DatabaseDrop(FDb.Path()));
}

TEST(FbConnection, DropOfAMissingFileDoesNothing)
{
    // The path was never created, so drop and existence checks run against a file that is absent.
    auto Connection = nuvtest::NewFbConnection((nuvtest::ScratchFolder() / "none.fdb").string());
    EXPECT_NO_THROW(Connection->DatabaseDrop((nuvtest::ScratchFolder() / "none.fdb").string()));
    EXPECT_FALSE(Connection->DatabaseExists((nuvtest::ScratchFolder() / "none.fdb").string()));
    // A server path is looked up on the local file system only.
    EXPECT_FALSE(Connection->DatabaseExists("localhost:/no/such/db.fdb"));
}

namespace
{

class FbTransactions : public ::testing::TestWithParam<TFbTarget>
{
  protected:
    // NewSetUp makes the connection a counting one; the static_cast below is valid only because of
    // that. Table T is created fresh before each case.
    FbTransactions()
        : FDb(GetParam(), TCountingFbConnection::NewSetUp()),
          FConnection(static_cast<TCountingFbConnection&>(FDb.Connection()))
    {
        FDb.Execute("create table T (X integer)");
    }
    void Insert(int AValue) { FDb.Execute("insert into T (X) values (" + std::to_string(AValue) + ")"); }
    // What another attachment sees: only committed rows.
    int CommittedRows()
    {
        // A new attachment on every call; it cannot see the uncommitted rows of FConnection, which
        // is what makes the count mean "committed".
        auto Other = nuvtest::NewFbConnection(FDb.Path());
        return CountRows(*Other, "T");
    }

    TFbTestDatabase FDb;
    TCountingFbConnection& FConnection;
};

} // namespace

INSTANTIATE_TEST_SUITE_P(Targets, FbTransactions, nuvtest::FbTargets, nuvtest::FbTargetName);

// The counting of nested transactions is the same wherever the database lives: embedded engine only.
class FbTransactionsEmbedded : public FbTransactions
{
};
INSTANTIATE_TEST_SUITE_P(Targets, FbTransactionsEmbedded, nuvtest::FbEmbeddedOnly, nuvtest::FbTargetName);

// Trace: the outer start returns true and the nested one false; the inner commit returns false and
// only counts down, so the transaction stays active and row 1 is invisible to others. The outer
// commit returns true, and Starts = Commits = 1 shows that only this pair reached the server.
TEST_P(FbTransactions, OnlyTheOutermostPairReachesTheServer)
{
    EXPECT_TRUE(FConnection.TranStart());
    EXPECT_FALSE(FConnection.TranStart());
    Insert(1);
    EXPECT_FALSE(FConnection.TranCommit());
    EXPECT_TRUE(FConnection.TranActive());
    EXPECT_EQ(CommittedRows(), 0);
    EXPECT_TRUE(FConnection.TranCommit());
    EXPECT_FALSE(FConnection.TranActive());
    EXPECT_EQ(FConnection.Starts, 1);
    EXPECT_EQ(FConnection.Commits, 1);
    EXPECT_EQ(CommittedRows(), 1);
}

// Trace: outer start, row 1, inner start, row 2, inner rollback returns false and leaves the
// transaction active. The outer commit then rolls back on the server (Rollbacks 1, Commits 0) and
// raises, so neither row survives.
TEST_P(FbTransactions, InnerRollbackMakesTheOuterCommitRollBackAndRaise)
{
    FConnection.TranStart();
    Insert(1);
    FConnection.TranStart();
    Insert(2);
    EXPECT_FALSE(FConnection.TranRollback());
    EXPECT_TRUE(FConnection.TranActive());
    nuvtest::ExpectRaises<EnuvDALConnection>(
        [&] { FConnection.TranCommit(); }, "EnuvDALConnection",
        ::testing::StrEq("TnuvDALConnectionFB_IB.TranCommit(): eine innere Transaktion wurde zurückgerollt, deshalb "
                         "wurde die gesamte Transaktion zurückgerollt; die Änderungen wurden nicht gespeichert"));
    EXPECT_FALSE(FConnection.TranActive());
    EXPECT_EQ(FConnection.Starts, 1);
    EXPECT_EQ(FConnection.Commits, 0);
    EXPECT_EQ(FConnection.Rollbacks, 1);
    EXPECT_EQ(CommittedRows(), 0); // neither the outer nor the inner row, seen from a second connection
    // The next transaction is an ordinary one again.
    FConnection.TranStart();
    Insert(3);
    EXPECT_TRUE(FConnection.TranCommit());
    EXPECT_EQ(CommittedRows(), 1);
}

TEST_P(FbTransactions, TheScopedTransactionCommitsOnlyWhenAskedTo)
{
    {
        // A guard left without Commit rolls its transaction back when it goes out of scope; Commit
        // ends it at once, so Active() is false afterwards.
        TTransaction Tx(FConnection);
        Insert(1);
    } // left without Commit
    EXPECT_FALSE(FConnection.TranActive());
    EXPECT_EQ(CommittedRows(), 0);
    {
        TTransaction Tx(FConnection);
        Insert(2);
        Tx.Commit();
        EXPECT_FALSE(Tx.Active());
    }
    EXPECT_EQ(CommittedRows(), 1);
    // A guard inside a guard that gives up: the outer Commit keeps nothing.
    TTransaction Outer(FConnection);
    Insert(3);
    {
        TTransaction Inner(FConnection);
        Insert(4);
    }
    EXPECT_THROW(Outer.Commit(), EnuvDALConnection);
    EXPECT_FALSE(Outer.Active());
    EXPECT_FALSE(FConnection.TranActive());
    EXPECT_EQ(CommittedRows(), 1);
}

TEST_P(FbTransactionsEmbedded, CommitAndRollbackWithoutTransactionContactNothing)
{
    // With no transaction open, both calls return false and neither counter moves.
    EXPECT_FALSE(FConnection.TranCommit());
    EXPECT_FALSE(FConnection.TranRollback());
    EXPECT_EQ(FConnection.Commits + FConnection.Rollbacks, 0);
}

TEST_P(FbTransactions, OuterRollbackUndoesTheWork)
{
    FConnection.TranStart();
    Insert(1);
    EXPECT_TRUE(FConnection.TranRollback());
    EXPECT_EQ(FConnection.Rollbacks, 1);
    EXPECT_EQ(CountRows(FConnection, "T"), 0);
}

TEST_P(FbTransactionsEmbedded, StartCommitsATransactionStartedImplicitlyForReads)
{
    // Reading starts the client's default transaction implicitly; an explicit start ends it first.
    auto Reader = OpenQuery(FConnection, "select X from T");
    FConnection.TranStart();
    Insert(5);
    FConnection.TranCommit();
    EXPECT_EQ(CommittedRows(), 1);
    EXPECT_TRUE(Reader->Active());
}

TEST_P(FbTransactions, FailedCommitKeepsTheTransactionOpenAndTheRollbackReachesTheServer)
{
    // A database trigger refuses every commit while T holds a negative value.
    FDb.Execute("create exception E_NO_COMMIT 'commit refused';"
                "set term ^ ;"
                "create trigger TR_NO_COMMIT on transaction commit as "
                "begin if (exists(select * from T where X < 0)) then exception E_NO_COMMIT; end^"
                "set term ; ^");
    FConnection.TranStart();
    Insert(-1);
    nuvtest::ExpectRaises<EnuvDALDatabaseError>([&] { FConnection.TranCommit(); }, "EnuvDALDatabaseError",
                                                ::testing::HasSubstr("commit refused"));
    EXPECT_TRUE(FConnection.TranActive());
    // Commits counts the attempt even though the server refused it; TranActive stays true, so the
    // caller must roll back explicitly, and that rollback does reach the server.
    EXPECT_EQ(FConnection.Commits, 1);
    EXPECT_TRUE(FConnection.TranRollback());
    EXPECT_FALSE(FConnection.TranActive());
    EXPECT_EQ(FConnection.Rollbacks, 1);
    EXPECT_EQ(CountRows(FConnection, "T"), 0);
}

TEST_P(FbDatabaseEmbedded, ScriptTerminatorChangesWhateverBlankSeparatesSetAndTerm)
{
    // Two spaces and a tab separate SET and TERM here; three rows prove both terminator changes
    // took effect.
    FDb.Execute("create table T (X integer);"
                "SET  TERM ^ ;\n"
                "execute block as begin insert into T (X) values (1); insert into T (X) values (2); end^\n"
                "set\tterm ; ^\n"
                "insert into T (X) values (3);");
    EXPECT_EQ(CountRows(FDb.Connection(), "T"), 3);
}

TEST_P(FbDatabaseEmbedded, ListsUserTablesTrimmedWithoutViewsAndSystemTables)
{
    TFbTestDatabase& Db = FDb;
    Db.Execute("create table CUSTOMER (ID integer);"
               "create table ORDER_LINE (ID integer);"
               "create view CUSTOMER_VIEW as select ID from CUSTOMER");
    // The preset "kept" shows that RetrieveTableList appends instead of clearing; only the
    // appended part is sorted, because the listing order is not fixed.
    std::vector<std::string> Tables{"kept"};
    Db.Connection().RetrieveTableList(Tables);
    std::sort(Tables.begin() + 1, Tables.end());
    EXPECT_EQ(Tables, (std::vector<std::string>{"kept", "CUSTOMER", "ORDER_LINE"}));
}

TEST_P(FbDatabase, ListsTableFieldsInColumnOrder)
{
    TFbTestDatabase& Db = FDb;
    Db.Execute("create table ITEM (ZETA varchar(30), ALPHA integer not null, MID numeric(18, 2));"
               "insert into ITEM values ('x', 1, 2.5)");
    TnuvNativeDatabaseFieldList Fields;
    Db.Connection().RetrieveTableFieldList("ITEM", Fields);
    ASSERT_EQ(Fields.Count(), 3);
    EXPECT_EQ(Fields[0].FieldName(), "ZETA");
    EXPECT_EQ(Fields[0].DataType(), TFieldType::ftWideString);
    EXPECT_EQ(Fields[0].Width(), 30);
    EXPECT_EQ(Fields[1].FieldName(), "ALPHA");
    EXPECT_EQ(Fields[1].DataType(), TFieldType::ftInteger);
    EXPECT_EQ(Fields[2].FieldName(), "MID");
    EXPECT_EQ(Fields[2].DataType(), TFieldType::ftBCD);
    // Appends; a wrong table name raises the server's error.
    Db.Connection().RetrieveTableFieldList("ITEM", Fields);
    EXPECT_EQ(Fields.Count(), 6);
    EXPECT_THROW(Db.Connection().RetrieveTableFieldList("NO_SUCH_TABLE", Fields), EnuvDALDatabaseError);
    EXPECT_EQ(Fields.Count(), 6);
    // A quoted name is a table name too; a text that would change the statement never reaches the server.
    Db.Connection().RetrieveTableFieldList("\"ITEM\"", Fields);
    EXPECT_EQ(Fields.Count(), 9);
    // Each of these texts is refused by the connection itself with EnuvDALConnection, not by the
    // server, and Fields stays at 9.
    for (const char* NotAName :
         {"ITEM where 1 = 1 union select * from ITEM", "ITEM;", "ITEM --", "\"ITEM", "", "ITEM.", "1ITEM", "[ITEM"})
    {
        SCOPED_TRACE(NotAName);
        nuvtest::ExpectRaises<EnuvDALConnection>(
            [&] { Db.Connection().RetrieveTableFieldList(NotAName, Fields); }, "EnuvDALConnection",
            std::string("TnuvDALConnectionFB_IB.RetrieveTableFieldList(): \"") + NotAName + "\" ist kein Tabellenname");
    }
    EXPECT_EQ(Fields.Count(), 9);
}

TEST_P(FbDatabase, ReadsGeneratorsWithAndWithoutAdvancing)
{
    TFbTestDatabase& Db = FDb;
    // Restarting at 41 makes the current value 41: RetrieveIdentityValueAfterInsert reads it
    // without advancing, while RetrieveSequenceValue advances it to 42 and then 43, after which
    // the current value reads 43.
    Db.Execute("create sequence SEQ_ITEM; alter sequence SEQ_ITEM restart with 41");
    TnuvDALConnection& Connection = Db.Connection();
    EXPECT_TRUE(Connection.IsSupportedSequence());
    EXPECT_TRUE(Connection.IsSupportedIentityAfterInsert());
    EXPECT_FALSE(Connection.IsSupportedTempTable());
    EXPECT_EQ(Connection.RetrieveIdentityValueAfterInsert("SEQ_ITEM").AsInt64(), 41);
    EXPECT_EQ(Connection.RetrieveSequenceValue("SEQ_ITEM").AsInt64(), 42);
    EXPECT_EQ(Connection.RetrieveSequenceValue("SEQ_ITEM").AsInt64(), 43);
    EXPECT_EQ(Connection.RetrieveIdentityValueAfterInsert("SEQ_ITEM").AsInt64(), 43);
}

TEST_P(FbTransactions, ReadOnlyTransactionReadsAndRefusesEveryWrite)
{
    Insert(1);
    EXPECT_TRUE(FConnection.TranStartReadOnly());
    EXPECT_EQ(FConnection.Starts, 0); // its own server step, not InternalTranStart
    EXPECT_EQ(CountRows(FConnection, "T"), 1);
    EXPECT_THROW(Insert(2), EnuvDALDatabaseError);
    // A nested read-only start returns false; the first rollback then only counts down and the
    // second ends the transaction.
    EXPECT_FALSE(FConnection.TranStartReadOnly()); // nested: only counts
    EXPECT_FALSE(FConnection.TranRollback());
    EXPECT_TRUE(FConnection.TranRollback());
    EXPECT_FALSE(FConnection.TranActive());
    // Afterwards the connection writes again.
    Insert(3);
    EXPECT_EQ(CommittedRows(), 2);
}

TEST(FbConnection, LooksUpGeneratorsByName)
{
    TFbTestDatabase Db;
    Db.Execute("create sequence SEQ_ITEM; create sequence \"Seq_Quoted\"");
    TnuvDALConnection& Connection = Db.Connection();
    // An unquoted name matches in any letter case, the quoted "Seq_Quoted" only in its exact case,
    // and a text with quotes and a condition is simply not found.
    EXPECT_TRUE(Connection.RetrieveSequenceExists("SEQ_ITEM"));
    EXPECT_TRUE(Connection.RetrieveSequenceExists("seq_item"));
    EXPECT_TRUE(Connection.RetrieveSequenceExists("Seq_Quoted"));
    EXPECT_FALSE(Connection.RetrieveSequenceExists("seq_quoted"));
    EXPECT_FALSE(Connection.RetrieveSequenceExists("SEQ_MISSING"));
    EXPECT_FALSE(Connection.RetrieveSequenceExists("SEQ_ITEM' or '1' = '1"));
}

TEST(FbConnection, TempTableLookUpIsNotSupported)
{
    TFbTestDatabase Db;
    nuvtest::ExpectRaises<EnuvDALConnectionNotSupported>(
        [&] { Db.Connection().RetrieveTempTableExists("X"); }, "EnuvDALConnectionNotSupported",
        "Methode RetrieveTempTableExists() wird von Connectionklasse TnuvDALConnectionFB_IB nicht unterstützt");
}

TEST_P(FbDatabase, ServerErrorsCarryMessageSqlStateAndCode)
{
    TFbTestDatabase& Db = FDb;
    auto Query = Db.Connection().DAOQueryCreate();
    Query->SetSQL("select * from NO_SUCH_TABLE");
    const auto Raised = nuvtest::ExpectRaises<EnuvDALDatabaseError>([&] { Query->Open(); }, "EnuvDALDatabaseError",
                                                                    ::testing::HasSubstr("NO_SUCH_TABLE"));
    ASSERT_TRUE(Raised);
    // The connection puts the server's SQLSTATE and error code on the exception it raises.
    EXPECT_EQ(Raised->SQLState(), "42S02");
    EXPECT_EQ(Raised->ErrorCode(), 335544569L); // isc_dsql_error
    // The query is still usable after the failure.
    Query->SetSQL("select 1 as ONE from RDB$DATABASE");
    Query->Open();
    EXPECT_EQ(Query->DataSet().FieldByName("ONE").AsInteger(), 1);
}

TEST(FbConnection, SetupExpandsARelativeDatabaseAndNeedsANumericDialect)
{
    RegisterStandardConnections();
    auto Connection = TnuvDALConnectionFactory::CreateInstance(nullptr, "Firebird-IB");
    nuvtest::FillFbParameters(*Connection, "data/demo.fdb");
    Connection->Setup();
    // A relative database path is expanded against the current working directory, and the result
    // is written back into the parameters.
    const std::string Expected = (std::filesystem::current_path() / "data/demo.fdb").string();
    EXPECT_EQ(Connection->Parameters().Value("Database"), Expected);
    EXPECT_EQ(Connection->InitialDatabase(), Expected);
    EXPECT_EQ(Connection->ActiveDatabase(), Expected);

    auto Remote = TnuvDALConnectionFactory::CreateInstance(nullptr, "Firebird-IB");
    nuvtest::FillFbParameters(*Remote, "dbhost:/srv/data/demo.fdb");
    Remote->Setup();
    // A path of the form host:path is kept exactly as given.
    EXPECT_EQ(Remote->InitialDatabase(), "dbhost:/srv/data/demo.fdb");

    // An empty or non-numeric SQLDialect makes Setup raise EConvertError.
    for (const char* Dialect : {"", "drei"})
    {
        auto Bad = TnuvDALConnectionFactory::CreateInstance(nullptr, "Firebird-IB");
        nuvtest::FillFbParameters(*Bad, "x.fdb");
        Bad->Parameters().SetValue("SQLDialect", Dialect);
        EXPECT_THROW(Bad->Setup(), EConvertError) << Dialect;
    }
}

TEST(FbConnection, DatasetInitAcceptsOnlyItsOwnQueryDatasets)
{
    RegisterStandardConnections();
    auto Connection = TnuvDALConnectionFactory::CreateInstance(nullptr, "Firebird-IB");
    // Overrides just enough of TDataSet to make an instance that is not a query dataset of the
    // Firebird class.
    class TOtherDataSet : public TDataSet
    {
      protected:
        void InternalOpen() override {}
        void InternalClose() noexcept override {}
        std::int64_t InternalRowCount() const override { return 0; }
        TVariant InternalGetValue(std::int64_t, int) const override { return {}; }
    } Other;
    const auto Raised = nuvtest::ExpectRaises<EnuvDALConnectionNotSupported>(
        [&] { Connection->DatasetInit(Other); }, "EnuvDALConnectionNotSupported",
        ::testing::AllOf(::testing::StartsWith("IB DatasetInit: die Methode darf nur für Datasets der Klasse TIBQuery "
                                               "aufgerufen werden. Übergeben wurde ein Dataset der Klasse "),
                         ::testing::HasSubstr("TOtherDataSet")));
    // The exception names the connection itself as the object that raised it.
    EXPECT_EQ(Raised ? Raised->RaisingObject() : nullptr, Connection.get());
}
