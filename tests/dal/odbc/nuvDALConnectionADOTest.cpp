// The generic ODBC part of the "ADO-MSSQL" connection type against a real ODBC driver: SQLite's,
// through unixODBC, registered in a test-local odbcinst.ini.

#include "dal/odbc/nuvDALConnectionADO.h"

#include "dal/odbc/nuvDALQueryADO.h"
#include "dal/odbc/nuvOdbc.h"
#include "dataset/nuvDataSet.h"
#include "foundation/nuvDateTime.h"
#include "dal/OdbcTestSupport.h"
#include "testsupport/ExpectRaises.h"

#include <gtest/gtest.h>

using namespace nuv;

namespace
{

class OdbcConnection : public ::testing::Test
{
  protected:
    void SetUp() override { nuvtest::PrepareOdbcEnvironment(); }

    // Executes a statement that returns no rows. The query is handed back so that a caller can
    // read RowsAffected or keep the query alive.
    static std::unique_ptr<TnuvDALQuery> Run(TnuvDALConnection& AConnection, const std::string& ASQL)
    {
        auto Query = AConnection.DAOQueryCreate();
        Query->SetSQL(ASQL);
        Query->Execute();
        return Query;
    }
    // The result set stays open as long as the returned query lives;
    // KeepConnectionHoldsTheServerConnectionBetweenStatements relies on this to hold the
    // connection.
    static std::unique_ptr<TnuvDALQuery> OpenQuery(TnuvDALConnection& AConnection, const std::string& ASQL)
    {
        auto Query = AConnection.DAOQueryCreate();
        Query->SetSQL(ASQL);
        Query->Open();
        return Query;
    }
    static int CountRows(TnuvDALConnection& AConnection, const std::string& ATable)
    {
        // The temporary query is destroyed at the end of this expression, which closes its result
        // set right after N has been read.
        return OpenQuery(AConnection, "select count(*) as N from " + ATable)->DataSet().FieldByName("N").AsInteger();
    }
};

} // namespace

TEST_F(OdbcConnection, OpensAndClosesThroughTheNamedDriver)
{
    auto Connection = nuvtest::NewSqliteConnection();
    // The connection string is built from the registered driver name and the Initial Catalog
    // parameter.
    EXPECT_EQ(Connection->AdoDB()->ConnectionString(),
              "Driver=SQLite3 Test;Database=" + Connection->Parameters().Value("Initial Catalog"));
    // Creating the connection does not connect; only Open does.
    EXPECT_FALSE(Connection->AdoDB()->Connected());
    Connection->Open();
    EXPECT_TRUE(Connection->AdoDB()->Connected());
    Connection->Close();
    EXPECT_FALSE(Connection->AdoDB()->Connected());
}

TEST_F(OdbcConnection, ReachesADataSourceNamedByODBCDSN)
{
    // Removing the DSN's database file first means the exists check below proves that these
    // statements created it.
    std::filesystem::remove(nuvtest::OdbcDsnDatabase());
    RegisterStandardConnections();
    auto Connection = TnuvDALConnectionFactory::CreateInstance(nullptr, "ADO-MSSQL");
    Connection->Parameters().SetValue("ODBC DSN", nuvtest::SqliteDsnName);
    Connection->Parameters().SetValue("KeepConntion", "True");
    Connection->Setup();
    Run(*Connection, "create table T (A integer)");
    Run(*Connection, "insert into T values (1)");
    // After Close, CountRows connects again through the same DSN and still finds the inserted row.
    Connection->Close();
    EXPECT_TRUE(std::filesystem::exists(nuvtest::OdbcDsnDatabase()));
    EXPECT_EQ(CountRows(*Connection, "T"), 1);
}

TEST_F(OdbcConnection, ConnectFailureRaisesTheDriverManagersMessage)
{
    auto Connection = nuvtest::NewSqliteConnection();
    Connection->Parameters().SetValue("ODBC Driver", "No Such Driver");
    Connection->Setup();
    const auto Raised = nuvtest::ExpectRaises<EnuvDALDatabaseError>([&] { Connection->Open(); }, "EnuvDALDatabaseError",
                                                                    ::testing::HasSubstr("No Such Driver"));
    // Raised is empty when nothing was thrown, so the check compares against an empty state
    // instead of dereferencing it.
    EXPECT_EQ(Raised ? Raised->SQLState() : "", "01000");
    EXPECT_FALSE(Connection->AdoDB()->Connected());
}

TEST_F(OdbcConnection, KeepConnectionHoldsTheServerConnectionBetweenStatements)
{
    // A temporary table lives as long as the server connection: it shows whether the connection was kept.
    auto Kept = nuvtest::NewSqliteConnection(true);
    // With keep-connection on, the temporary table lasts through the insert and the count.
    Run(*Kept, "create temp table Scratch (A integer)");
    EXPECT_TRUE(Kept->AdoDB()->Connected());
    Run(*Kept, "insert into Scratch values (1)");
    EXPECT_EQ(CountRows(*Kept, "Scratch"), 1);

    auto Released = nuvtest::NewSqliteConnection(false);
    Released->Open();
    Run(*Released, "create temp table Scratch (A integer)");
    EXPECT_FALSE(Released->AdoDB()->Connected());
    // Without keep-connection the connection drops after the create, which takes the temporary
    // table with it, so the insert fails.
    EXPECT_THROW(Run(*Released, "insert into Scratch values (1)"), EnuvDALDatabaseError);

    // While a result set is open the connection stays, also without keep-connection.
    Run(*Released, "create table T (A integer)");
    Run(*Released, "insert into T values (1)");
    auto Query = OpenQuery(*Released, "select A from T");
    EXPECT_TRUE(Released->AdoDB()->Connected());
    Query->Close();
    // Closing the last open result set lets the connection drop again.
    EXPECT_FALSE(Released->AdoDB()->Connected());

    // Switching keep-connection on (as a transaction does) holds the connection until it is switched off.
    Released->SetKeepConnection(true);
    Run(*Released, "create temp table Scratch (A integer)");
    Run(*Released, "insert into Scratch values (1)");
    EXPECT_EQ(CountRows(*Released, "Scratch"), 1);
    Released->SetKeepConnection(false);
    // Switching keep-connection off releases the connection at once, with no further statement
    // needed.
    EXPECT_FALSE(Released->AdoDB()->Connected());
}

TEST_F(OdbcConnection, ResultSetsAndCommandsShareOneConnection)
{
    auto Connection = nuvtest::NewSqliteConnection();
    Run(*Connection, "create table T (A integer, B varchar(20))");
    // 3000 rows leaves the result still being fetched when the insert below runs on the same
    // connection.
    Run(*Connection, "with recursive N(I) as (select 1 union all select I + 1 from N where I < 3000) "
                     "insert into T select I, 'row ' || I from N");
    auto Reader = Connection->DAOQueryCreate();
    Reader->SetSQL("select A, B from T order by A");
    Reader->Open();
    TDataSet& Data = Reader->DataSet();
    EXPECT_EQ(Data.FieldByName("A").AsInteger(), 1);
    // A command while the first result still has rows on the wire: the reader keeps all its rows.
    Run(*Connection, "insert into T values (5000, 'late')");
    int Rows = 0;
    int Last = 0;
    for (Data.First(); !Data.Eof(); Data.Next())
    {
        ++Rows;
        Last = Data.FieldByName("A").AsInteger();
    }
    // The reader counts 3000 rows, not 3001, because the late row is not part of its result. A
    // fresh count afterwards sees all 3001.
    EXPECT_EQ(Rows, 3000);
    EXPECT_EQ(Last, 3000);
    EXPECT_EQ(Reader->RecordCount(), 3000);
    EXPECT_EQ(CountRows(*Connection, "T"), 3001);
}

TEST_F(OdbcConnection, CursorScrollsOverRowsFetchedInBlocks)
{
    auto Connection = nuvtest::NewSqliteConnection();
    Run(*Connection, "create table T (A integer, B varchar(10))");
    Run(*Connection, "with recursive N(I) as (select 1 union all select I + 1 from N where I < 2500) "
                     "insert into T select I, 'r' || I from N");
    auto Query = OpenQuery(*Connection, "select A, B from T order by A");
    // The cast to a reference throws std::bad_cast if the dataset is of another class, which fails
    // the test.
    auto& Data = dynamic_cast<TnuvOdbcQueryDataSet&>(Query->DataSet());
    // The rows come in blocks of the ODBC block cursor, one block per dataset batch.
    EXPECT_GT(Data.FetchBatchSize(), 100);
    TField& A = Data.FieldByName("A");
    EXPECT_TRUE(Data.Bof());
    // Next followed by Prior must return to row 1, so moving back over fetched rows works.
    Data.Next();
    EXPECT_EQ(A.AsInteger(), 2);
    Data.Prior();
    EXPECT_EQ(A.AsInteger(), 1);
    Data.Last();
    EXPECT_EQ(A.AsInteger(), 2500);
    // After Last, RecordCount counts all 2500 rows, not only the last batch fetched.
    EXPECT_EQ(Query->RecordCount(), 2500);
    EXPECT_TRUE(Data.Locate("B", TVariant("r1234")));
    EXPECT_EQ(A.AsInteger(), 1234);
    const TBookmark Mark = Data.GetBookmark();
    Data.First();
    Data.GotoBookmark(Mark);
    EXPECT_EQ(A.AsInteger(), 1234);
    // A Locate that finds nothing leaves the cursor on row 1234, so Next moves to 1235.
    EXPECT_FALSE(Data.Locate("B", TVariant("none")));
    Data.Next();
    EXPECT_EQ(A.AsInteger(), 1235);
    Query->Close();
    EXPECT_FALSE(Query->Active());
}

TEST_F(OdbcConnection, ColumnTypesMapToFieldTypes)
{
    auto Connection = nuvtest::NewSqliteConnection();
    Run(*Connection, "create table T (I integer, S smallint, L bigint, V varchar(20), C char(5), M text, "
                     "D double, N numeric(10,2), DT date, TS timestamp, TM time, B bit, BL longvarbinary)");
    Run(*Connection, "insert into T values (7, 3, 9000000000, 'Grüße', 'ab', 'long text', 1.5, 12.34, "
                     "'2024-01-31', '2024-01-31 13:05:09', '13:05:09', 1, x'00ff')");
    // This row sets only I, which gives a null in every other column for the second pass below.
    Run(*Connection, "insert into T (I) values (8)");

    auto Query = OpenQuery(*Connection, "select * from T order by I");
    TDataSet& Data = Query->DataSet();
    // As SQLite's driver reports them: char(n) as SQL_VARCHAR, numeric as SQL_DOUBLE.
    struct TCase
    {
        const char* Name;
        TFieldType Type;
        int Size;
    };
    const TCase Cases[] = {
        {"I", TFieldType::ftInteger, 0},   {"S", TFieldType::ftSmallint, 0}, {"L", TFieldType::ftLargeint, 0},
        {"V", TFieldType::ftString, 20},   {"C", TFieldType::ftString, 5},   {"M", TFieldType::ftMemo, 0},
        {"D", TFieldType::ftFloat, 0},     {"N", TFieldType::ftFloat, 0},    {"DT", TFieldType::ftDate, 0},
        {"TS", TFieldType::ftDateTime, 0}, {"TM", TFieldType::ftTime, 0},    {"B", TFieldType::ftBoolean, 0},
        {"BL", TFieldType::ftBlob, 0},
    };
    for (const TCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        const TFieldDef* Def = Data.FieldDefs().Find(Case.Name);
        ASSERT_NE(Def, nullptr);
        // Comparing type names instead of enum values makes a failure print readable names.
        EXPECT_EQ(FieldTypeName(Def->DataType), std::string(FieldTypeName(Case.Type)));
        EXPECT_EQ(Def->Size, Case.Size);
    }
    EXPECT_EQ(Data.FieldByName("I").AsInteger(), 7);
    EXPECT_EQ(Data.FieldByName("S").AsVariant().VarType(), varSmallint);
    EXPECT_EQ(Data.FieldByName("L").AsVariant().AsInt64(), 9000000000LL);
    EXPECT_EQ(Data.FieldByName("V").AsString(), "Grüße");
    EXPECT_EQ(Data.FieldByName("M").AsString(), "long text");
    EXPECT_DOUBLE_EQ(Data.FieldByName("D").AsFloat(), 1.5);
    EXPECT_DOUBLE_EQ(Data.FieldByName("N").AsFloat(), 12.34);
    EXPECT_EQ(Data.FieldByName("DT").AsDateTime(), EncodeDate(2024, 1, 31));
    EXPECT_EQ(Data.FieldByName("TS").AsDateTime(), EncodeDate(2024, 1, 31) + EncodeTime(13, 5, 9, 0));
    EXPECT_EQ(Data.FieldByName("TM").AsDateTime(), EncodeTime(13, 5, 9, 0));
    EXPECT_TRUE(Data.FieldByName("B").AsBoolean());
    // The length 2 keeps the zero byte inside the expected string; without it the literal would
    // end before the zero.
    EXPECT_EQ(Data.FieldByName("BL").AsVariant().AsString(), std::string("\0\xff", 2));
    Data.Next();
    for (const TCase& Case : Cases)
    {
        if (std::string(Case.Name) != "I")
        {
            EXPECT_TRUE(Data.FieldByName(Case.Name).IsNull()) << Case.Name;
        }
    }

    TnuvNativeDatabaseFieldList Fields;
    // The column list comes from the table, not from a query. Index 3 is V, the fourth column in
    // the order of the create statement.
    Connection->RetrieveTableFieldList("T", Fields);
    ASSERT_EQ(Fields.Count(), 13);
    EXPECT_EQ(Fields[3].FieldName(), "V");
    EXPECT_EQ(Fields[3].DataType(), TFieldType::ftString);
    EXPECT_EQ(Fields[3].Width(), 20);
}

TEST_F(OdbcConnection, NamedParametersTravelAsValues)
{
    auto Connection = nuvtest::NewSqliteConnection();
    Run(*Connection, "create table T (K integer, I bigint, F double, C numeric(19,4), S varchar(100), "
                     "D timestamp, B bit, N varchar(10))");
    auto Insert = Connection->DAOQueryCreate();
    // ":x" inside the literal is text, not a parameter; :K is used twice.
    Insert->SetSQL("insert into T values (:K, :I + :K - :K, :F, :C, :S || ':x', :D, :B, :N)");
    const TDateTime Stamp = EncodeDate(2024, 1, 31) + EncodeTime(13, 5, 9, 0);
    // Lower-case "k" sets the parameter K, so parameter names match without regard to case.
    Insert->SetParameterValue("k", TVariant(std::int32_t{1}));
    Insert->SetParameterValue("I", TVariant(std::int64_t{9000000000}));
    Insert->SetParameterValue("F", TVariant(0.1));
    Insert->SetParameterValue("C", TVariant::FromCurrencyScaled(-12345));
    // The quotes and statement text in this value travel as data. They are stored exactly as
    // given, with ":x" from the literal appended.
    Insert->SetParameterValue("S", TVariant("O'Brien'); drop table T; --"));
    Insert->SetParameterValue("D", TVariant::FromDateTime(Stamp));
    Insert->SetParameterValue("B", TVariant(true));
    Insert->SetParameterValue("N", TVariant::Null());
    Insert->Execute();
    // One statement inserting one row reports 1.
    EXPECT_EQ(Insert->RowsAffected(), 1);

    auto Query = Connection->DAOQueryCreate();
    Query->SetSQL("select * from T where K = :Key and S like :Pattern");
    Query->SetParameterValue("Key", TVariant(std::int32_t{1}));
    Query->SetParameterValue("Pattern", TVariant("O'Brien%"));
    Query->Open();
    TDataSet& Data = Query->DataSet();
    ASSERT_FALSE(Data.IsEmpty());
    EXPECT_EQ(Data.FieldByName("I").AsVariant().AsInt64(), 9000000000LL);
    EXPECT_DOUBLE_EQ(Data.FieldByName("F").AsFloat(), 0.1);
    EXPECT_EQ(Data.FieldByName("C").AsVariant().AsCurrencyScaled(), -12345);
    EXPECT_EQ(Data.FieldByName("S").AsString(), "O'Brien'); drop table T; --:x");
    EXPECT_EQ(Data.FieldByName("D").AsDateTime(), Stamp);
    EXPECT_TRUE(Data.FieldByName("B").AsBoolean());
    EXPECT_TRUE(Data.FieldByName("N").IsNull());
    EXPECT_EQ(Query->RecordCount(), 1);

    // The rows a command changed, none included.
    auto Update = Connection->DAOQueryCreate();
    Update->SetSQL("update T set N = 'x' where K = :K");
    for (const int Key : {1, 2})
    {
        Update->SetParameterValue("K", TVariant(Key));
        Update->Execute();
        // Key 2 matches no row, so RowsAffected must be 0, not the 1 left from the run with key 1.
        EXPECT_EQ(Update->RowsAffected(), Key == 1 ? 1 : 0);
    }
}

TEST_F(OdbcConnection, ErrorsCarryTheDriversText)
{
    auto Connection = nuvtest::NewSqliteConnection();
    const auto Raised = nuvtest::ExpectRaises<EnuvDALDatabaseError>(
        [&] { OpenQuery(*Connection, "select * from Missing"); }, "EnuvDALDatabaseError",
        ::testing::HasSubstr("no such table: Missing"));
    // The SQLState is checked only for its five characters, not for a particular value.
    EXPECT_EQ(Raised ? Raised->SQLState().size() : 0u, 5u);
    Run(*Connection, "create table T (A integer primary key)");
    Run(*Connection, "insert into T values (1)");
    // The second insert breaks the primary key and raises.
    EXPECT_THROW(Run(*Connection, "insert into T values (1)"), EnuvDALDatabaseError);
    // Opening a command that has no result set.
    EXPECT_THROW(OpenQuery(*Connection, "insert into T values (2)"), EDatabaseError);
    // The connection is usable after every failure.
    EXPECT_EQ(CountRows(*Connection, "T"), 2);
}

TEST_F(OdbcConnection, PrepareChecksTheStatementWithoutRunningIt)
{
    auto Connection = nuvtest::NewSqliteConnection();
    Run(*Connection, "create table T (A integer primary key)");
    auto Query = Connection->DAOQueryCreate();
    Query->SetSQL("insert into T values (:A)");
    Query->Prepare();
    Query->SetSQL("select A from T order by A");
    Query->Prepare();
    EXPECT_FALSE(Query->Active());
    // Preparing the insert did not run it, so the table is still empty.
    EXPECT_EQ(CountRows(*Connection, "T"), 0);
    // An unknown column, an unknown table and a statement that ends too early each raise on
    // Prepare alone.
    for (const char* Faulty : {"select B from T", "select A from Missing", "select A from T order by"})
    {
        SCOPED_TRACE(Faulty);
        Query->SetSQL(Faulty);
        EXPECT_THROW(Query->Prepare(), EnuvDALDatabaseError);
    }
}

TEST_F(OdbcConnection, DatasetInitAcceptsOnlyItsOwnDatasets)
{
    auto Connection = nuvtest::NewSqliteConnection();
    // A dataset with empty cursor hooks, derived from TBufferedDataSet and not from the ODBC
    // dataset class, which DatasetInit refuses.
    class TOtherDataSet : public TBufferedDataSet
    {
        void OpenCursor() override {}
        bool FetchRow(std::vector<TVariant>&) override { return false; }
        void CloseCursor() noexcept override {}
    } Other;
    const auto Raised = nuvtest::ExpectRaises<EnuvDALConnectionNotSupported>(
        [&] { Connection->DatasetInit(Other); }, "EnuvDALConnectionNotSupported",
        "ADO DatasetInit: die Methode darf nur für Datasets der Klasse TCustomADODataSet aufgerufen werden. "
        "Übergeben wurde ein Dataset der Klasse "
        "TOtherDataSet.");
    // The exception names the connection that raised it; if nothing was raised the comparison uses
    // nullptr.
    EXPECT_EQ(Raised ? Raised->RaisingObject() : nullptr, Connection.get());
}

TEST_F(OdbcConnection, ValueLongerThanTheReportedWidthIsNeverCut)
{
    // SQLite does not enforce declared widths; a value longer than the column size the driver reports
    // would come out of the block buffer cut, so reading it fails instead.
    auto Connection = nuvtest::NewSqliteConnection();
    Run(*Connection, "create table T (V varchar(5))");
    // The inserted value has 300 characters, far more than the declared width of 5.
    Run(*Connection, "insert into T values ('" + std::string(300, 'x') + "')");
    nuvtest::ExpectRaises<EDatabaseError>(
        [&] { OpenQuery(*Connection, "select V from T"); }, "EDatabaseError",
        "Der Wert der Spalte 'V' ist länger als die vom Treiber gemeldete Spaltenbreite");
    // The row is still there; only reading it failed.
    EXPECT_EQ(CountRows(*Connection, "T"), 1);
}

TEST_F(OdbcConnection, DefaultDatabaseIsKeptForLaterConnects)
{
    // SQLite has no catalogs: its driver accepts the setting and reports no current database, so only
    // the part before the connect is visible here.
    auto Connection = nuvtest::NewSqliteConnection();
    EXPECT_EQ(Connection->ActiveDatabase(), "");
    // The setting is kept and reported back even before any connection exists.
    Connection->SetActiveDatabase("main");
    EXPECT_EQ(Connection->ActiveDatabase(), "main");
    EXPECT_NO_THROW(Connection->Open());
    // InitialDatabase still reports the catalog from the parameters, not the value set above.
    EXPECT_EQ(Connection->InitialDatabase(), Connection->Parameters().Value("Initial Catalog"));
}

TEST_F(OdbcConnection, AStatementCutOffInACommentIsRefusedBeforeTheDriverSeesIt)
{
    // SQLite itself would run it, taking the rest of the text as comment.
    auto Connection = nuvtest::NewSqliteConnection();
    try
    {
        // The text is refused because of the open comment, so the driver never runs it.
        OpenQuery(*Connection, "select 1 as N /* where N = :N");
        ADD_FAILURE() << "no exception";
    }
    catch (const EnuvDALDatabaseError& E)
    {
        EXPECT_STREQ(E.what(), "Nicht abgeschlossener Kommentar im SQL-Text (Zeile 1)");
    }
}
