/*
 * Tests the Firebird query and its batch-fetched dataset on the embedded engine and, where the
 * suite allows, over the wire. The FbQuery fixture fills NUM with the rows 1 'one' to 7 'seven'
 * and keeps one query, whose dataset is cast to TnuvFbQueryDataSet to shrink the fetch batch, so
 * scrolling, counting and reading cross batch borders. The tests run a statement through Open,
 * Execute or Prepare and check rows, counts and errors, sometimes through a second connection to
 * see what was committed. FbQueryTypes builds its own database per test to check how column types
 * map, and the last test starts a peer process on one embedded database.
 */
#include "dal/firebird/nuvDALQueryFB_IB.h"

#include "dal/firebird/nuvDALConnectionFB_IB.h"
#include "dataset/nuvDataSet.h"
#include "foundation/nuvDateTime.h"
#include "testsupport/FbTestDatabase.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace nuv;

using nuvtest::TFbTarget;
using nuvtest::TFbTestDatabase;

namespace
{

class FbQuery : public ::testing::TestWithParam<TFbTarget>
{
  protected:
    // Builds the database in the constructor, where GetParam already works, and fills NUM with IDs
    // 1 to 7.
    FbQuery() : FDb(GetParam())
    {
        FDb.Execute("create table NUM (ID integer not null primary key, NAME varchar(20));"
                    "insert into NUM values (1, 'one'); insert into NUM values (2, 'two');"
                    "insert into NUM values (3, 'three'); insert into NUM values (4, 'four');"
                    "insert into NUM values (5, 'five'); insert into NUM values (6, 'six');"
                    "insert into NUM values (7, 'seven')");
        // One query serves the whole test; Data() reaches its dataset.
        FQuery = FDb.Connection().DAOQueryCreate();
    }
    TDataSet& Data() const { return FQuery->DataSet(); }
    // Small batches, so that the cursor crosses batch borders.
    void OpenNumbers()
    {
        // A dynamic_cast to a reference throws std::bad_cast if the dataset is not the Firebird
        // one; with three rows per batch the seven rows come as 1-3, 4-6 and 7.
        dynamic_cast<TnuvFbQueryDataSet&>(Data()).SetFetchBatchRows(3);
        FQuery->SetSQL("select ID, NAME from NUM order by ID");
        FQuery->Open();
    }
    int Id() const { return Data().FieldByName("ID").AsInteger(); }

    TFbTestDatabase FDb;
    std::unique_ptr<TnuvDALQuery> FQuery;
};

// Statements, parameters and the batch-fetched dataset on the embedded engine and over the wire.
INSTANTIATE_TEST_SUITE_P(Targets, FbQuery, nuvtest::FbTargets, nuvtest::FbTargetName);

// Cases that a server would only repeat run on the embedded engine.
class FbQueryEmbedded : public FbQuery
{
};
INSTANTIATE_TEST_SUITE_P(Targets, FbQueryEmbedded, nuvtest::FbEmbeddedOnly, nuvtest::FbTargetName);

} // namespace

// Traced: four Next calls from ID 1 reach 5 in the second batch, two Prior calls go back to 3 in
// the first, Last reaches 7 in the third, one more Next gives Eof, the bookmark returns to 5, and
// a Locate that finds nothing leaves the cursor on 2.
TEST_P(FbQuery, ScrollsBackAndForthOverRowsFetchedInBatches)
{
    OpenNumbers();
    EXPECT_TRUE(Data().Bof());
    EXPECT_EQ(Id(), 1);
    for (int I = 0; I < 4; ++I)
        Data().Next();
    EXPECT_EQ(Id(), 5);
    const TBookmark Mark = Data().GetBookmark();
    Data().Prior();
    Data().Prior();
    EXPECT_EQ(Id(), 3);
    Data().Last();
    EXPECT_EQ(Id(), 7);
    Data().Next();
    EXPECT_TRUE(Data().Eof());
    Data().GotoBookmark(Mark);
    EXPECT_EQ(Id(), 5);
    EXPECT_TRUE(Data().Locate("NAME", TVariant("two")));
    EXPECT_EQ(Id(), 2);
    EXPECT_FALSE(Data().Locate("NAME", TVariant("eight")));
    EXPECT_EQ(Id(), 2);
}

TEST_P(FbQueryEmbedded, RecordCountFetchesEverythingAndKeepsThePosition)
{
    OpenNumbers();
    EXPECT_EQ(Data().FieldByName("NAME").AsString(), "one");
    // Counting needs every batch, yet the current row stays row 1 and its text still reads "one".
    EXPECT_EQ(FQuery->RecordCount(), 7);
    EXPECT_EQ(Data().FieldByName("NAME").AsString(), "one"); // read again after the other batches came
    Data().Next();
    EXPECT_EQ(FQuery->RecordCount(), 7);
    EXPECT_EQ(Id(), 2);
    FQuery->Close();
    EXPECT_FALSE(FQuery->Active());
    // A query with no rows: the fresh cursor is at Eof and at Bof at once, and the count is 0.
    FQuery->SetSQL("select ID from NUM where ID > 100");
    FQuery->Open();
    EXPECT_TRUE(Data().Eof());
    EXPECT_TRUE(Data().Bof());
    EXPECT_EQ(FQuery->RecordCount(), 0);
}

// Enough texts that those of the kept batches outgrow their first chunk in the middle of a batch; texts of
// every length up to 2,000 characters, empty ones and Nulls among them.
TEST_P(FbQueryEmbedded, TextsOfEveryLengthReadBackWhereverTheirBatchWasKept)
{
    // 37 shares no factor with 2001, so K from 0 to 2000 gives every length 0 to 2000 once and
    // 4000 rows give most lengths twice; K = 55 gives 2035 % 2001 = 34, K = 0 an empty text.
    constexpr int RowCount = 4000;
    auto Length = [](int K) { return static_cast<std::size_t>(K * 37 % 2001); };
    // Rows 3, 10, 17 and so on hold Null, matching the iif in the block below.
    auto IsNull = [](int K) { return K % 7 == 3; };
    // The execute block fills T with rpad('', length, K), the decimal text of K repeated up to
    // that length; ExpectRow rebuilds it the same way, so for K = 12 it expects "1212…" cut at 444
    // characters.
    FDb.Execute("create table TEXTS (K integer not null primary key, T varchar(2000));"
                "set term ^ ;"
                "execute block as declare K integer = 0; begin"
                "  while (K < " +
                std::to_string(RowCount) +
                ") do begin"
                "    insert into TEXTS values (:K, iif(mod(:K, 7) = 3, null, rpad('', mod(:K * 37, 2001), :K)));"
                "    K = K + 1; end end^"
                "set term ; ^");
    auto ExpectRow = [&](int K) {
        SCOPED_TRACE("row " + std::to_string(K));
        ASSERT_EQ(Id(), K);
        const TVariant Text = Data().FieldByName("T").AsVariant();
        if (IsNull(K))
        {
            EXPECT_TRUE(Text.IsNull());
            return;
        }
        std::string Expected;
        while (Expected.size() < Length(K))
            Expected += std::to_string(K);
        Expected.resize(Length(K));
        EXPECT_EQ(Text.AsString(), Expected);
    };
    auto& Query = dynamic_cast<TnuvFbQueryDataSet&>(Data());
    // The same reads run twice: with 700 rows per batch and with the setting 0.
    for (const int BatchRows : {700, 0})
    {
        SCOPED_TRACE("rows per batch " + std::to_string(BatchRows));
        Query.SetFetchBatchRows(BatchRows);
        FQuery->SetSQL("select K as ID, T from TEXTS order by K");
        FQuery->Open();
        int K = 0;
        // Forward over all rows counts K up to RowCount; the backward loop from Last then checks
        // each row again with --K, ending at row 0.
        for (; !Data().Eof(); Data().Next())
            ExpectRow(K++);
        EXPECT_EQ(K, RowCount);
        for (Data().Last(); !Data().Bof(); Data().Prior())
            ExpectRow(--K);
        FQuery->Close();

        // As the data object copies: opened keeping the rows, then read forward-only.
        FQuery->Open();
        Data().SetForwardOnly(true);
        for (K = 0; !Data().Eof(); Data().Next())
            ExpectRow(K++);
        EXPECT_EQ(K, RowCount);
        // Switched back before the next pass, so its first Open is scrollable again.
        Data().SetForwardOnly(false);
        FQuery->Close();
    }
}

TEST_P(FbQuery, RowsStayReadableAfterTheTransactionEnds)
{
    OpenNumbers();                // three rows fetched, the cursor still open
    FDb.Connection().TranStart(); // commits the implicit read transaction
    FDb.Connection().TranCommit();
    // Last fetches rows 4 to 7 after the commit, so the open cursor still delivers rows.
    Data().Last();
    EXPECT_EQ(Id(), 7);
    EXPECT_EQ(FQuery->RecordCount(), 7);
    // By now Last and RecordCount fetched all seven rows, so First can read row 1 with the
    // connection closed.
    FDb.Connection().Close();
    Data().First();
    EXPECT_EQ(Data().FieldByName("NAME").AsString(), "one");
}

TEST_P(FbQuery, NamedParametersAreBoundAsValuesNeverAsText)
{
    FDb.Execute("insert into NUM values (8, 'O''Brien')");
    // Names match without regard to case: the SQL says :Name and :Id, the values are set as "NAME"
    // and "id".
    FQuery->SetSQL("select ID from NUM where NAME = :Name or ID = :Id order by ID");
    struct TCase
    {
        TVariant Name;
        TVariant Id;
        std::vector<int> Expected;
    };
    // Traced: "O'Brien" matches row 8 as one value; the quoted injection text matches nothing;
    // "two" or 6 gives 2 and 6; a Null name matches nothing while 3.0 matches ID 3; the text "5"
    // is converted for the integer parameter and gives 3 and 5.
    const TCase Cases[] = {
        {TVariant("O'Brien"), TVariant::Null(), {8}},         {TVariant("x' or '1'='1"), TVariant::Null(), {}},
        {TVariant("two"), TVariant(std::int64_t{6}), {2, 6}}, {TVariant::Null(), TVariant(3.0), {3}},
        {TVariant("three"), TVariant("5"), {3, 5}},
    };
    for (const TCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name.AsString() + "/" + Case.Id.AsString());
        FQuery->SetParameterValue("NAME", Case.Name);
        FQuery->SetParameterValue("id", Case.Id);
        FQuery->Open();
        std::vector<int> Ids;
        for (Data().First(); !Data().Eof(); Data().Next())
            Ids.push_back(Id());
        EXPECT_EQ(Ids, Case.Expected);
        FQuery->Close();
    }
}

TEST_P(FbQuery, ValuesWiderThanTheDeclaredParameterTypeAreBoundWhole)
{
    // Each value is wider than its parameter's declared type (8 bytes into 2, 4 and 4): the message must
    // have room for it, and the null flags beside it must stay as they were set.
    FDb.Execute("create table NARROW (SI smallint, I integer, D date, T time, B boolean, N numeric(4, 1));"
                "insert into NARROW values (7, 70000, '2024-02-29', '12:00:00.1230', true, 123.4);"
                "insert into NARROW values (null, null, null, null, null, null)");
    FQuery->SetSQL("select count(*) as N from NARROW where SI = :SI and I = :I and D = :D and T = :T and B = :B"
                   " and N = :N");
    FQuery->SetParameterValue("SI", TVariant(std::int64_t{7}));
    FQuery->SetParameterValue("I", TVariant(70000.0));
    FQuery->SetParameterValue("D", TVariant::FromDateTime(EncodeDate(2024, 2, 29) + EncodeTime(13, 0, 0, 0)));
    // 12:00:00.123 must equal the stored '12:00:00.1230' for the row to count.
    FQuery->SetParameterValue("T", TVariant::FromDateTime(EncodeTime(12, 0, 0, 123)));
    FQuery->SetParameterValue("B", TVariant(true));
    FQuery->SetParameterValue("N", TVariant::FromCurrencyScaled(1234000));
    FQuery->Open();
    // The server compares in the parameter's type: the date-time becomes the DATE it falls on.
    EXPECT_EQ(Data().FieldByName("N").AsInteger(), 1);
    FQuery->Close();
    // "is not distinct from" treats two Nulls as equal: SI Null with I 70000 matches neither row,
    // giving 0; both Null match the second row, giving 1.
    FQuery->SetSQL("select count(*) as N from NARROW where SI is not distinct from :SI and I is not distinct from :I");
    FQuery->SetParameterValue("SI", TVariant::Null());
    FQuery->SetParameterValue("I", TVariant(std::int64_t{70000}));
    FQuery->Open();
    EXPECT_EQ(Data().FieldByName("N").AsInteger(), 0);
    FQuery->Close();
    FQuery->SetParameterValue("I", TVariant::Null());
    FQuery->Open();
    EXPECT_EQ(Data().FieldByName("N").AsInteger(), 1);
}

TEST_P(FbQuery, ExecuteBindsTheValuesOfOneStatementAndOpenRunsAnInsertReturning)
{
    FQuery->SetSQL("insert into NUM (ID, NAME) values (:Id, :Name)");
    FQuery->SetParameterValue("Id", TVariant(20));
    FQuery->SetParameterValue("Name", TVariant("x'; drop table NUM--"));
    FQuery->Execute(); // outside a transaction: committed at once
    auto Other = nuvtest::NewFbConnection(FDb.Path());
    auto Check = Other->DAOQueryCreate();
    Check->SetSQL("select NAME from NUM where ID = 20");
    Check->Open();
    EXPECT_EQ(Check->DataSet().FieldByName("NAME").AsString(), "x'; drop table NUM--");
    EXPECT_EQ(FQuery->RowsAffected(), 1);
    // The rows a command changed, none included.
    FQuery->SetSQL("update NUM set NAME = NAME where ID >= :Id");
    // ID >= 20 matches the single row 20, ID >= 21 none; a statement that changes no rows reports
    // 0, not the -1 of a script.
    for (const int From : {20, 21})
    {
        FQuery->SetParameterValue("Id", TVariant(From));
        FQuery->Execute();
        EXPECT_EQ(FQuery->RowsAffected(), From == 20 ? 1 : 0);
    }

    // The explicit transaction is rolled back at the end, so row 21 is not kept; Open runs the
    // insert and yields its RETURNING values, 21 * 2 = 42, as a one-row dataset.
    FDb.Connection().TranStart();
    FQuery->SetSQL("insert into NUM (ID, NAME) values (:Id, 'einundzwanzig') returning ID * 2 as TWICE, NAME");
    FQuery->SetParameterValue("Id", TVariant(21));
    FQuery->Open();
    EXPECT_EQ(Data().RecordCount(), 1);
    EXPECT_EQ(Data().FieldByName("TWICE").AsInteger(), 42);
    EXPECT_EQ(Data().FieldByName("NAME").AsString(), "einundzwanzig");
    FQuery->Close();
    FDb.Connection().TranRollback();
}

TEST_P(FbQuery, OneStatementTakesValuesWhoseKindsChangeFromRunToRun)
{
    // The statement stays prepared while its values change kind, texts grow past what the earlier ones
    // needed, and the connection is closed and opened between two runs: every row reads back as written.
    FDb.Execute("create table KINDS (ID integer, V varchar(300), N numeric(15, 4))");
    FQuery->SetSQL("insert into KINDS (ID, V, N) values (:Id, :V, :N)");
    const std::string Long(300, 'x');
    struct TCase
    {
        TVariant V;
        TVariant N;
        const char* ReadV;
        double ReadN;
    };
    const TCase Cases[] = {
        {TVariant("kurz"), TVariant(5), "kurz", 5},
        {TVariant(Long), TVariant::FromCurrencyScaled(12345), nullptr, 1.2345},
        {TVariant::Null(), TVariant(2.5), nullptr, 2.5},
        {TVariant(std::int64_t{42}), TVariant::Null(), "42", 0},
        {TVariant(true), TVariant("7.25"), "1", 7.25},
        {TVariant("wieder kurz"), TVariant(std::int64_t{-3}), "wieder kurz", -3},
    };
    int Id = 0;
    for (const TCase& Case : Cases)
    {
        // IDs run 1 to 6; before the fourth run the connection is closed and opened while the
        // query keeps its prepared statement.
        if (++Id == 4)
        {
            FDb.Connection().Close();
            FDb.Connection().Open();
        }
        FQuery->SetParameterValue("Id", TVariant(Id));
        FQuery->SetParameterValue("V", Case.V);
        FQuery->SetParameterValue("N", Case.N);
        FQuery->Execute();
    }
    auto Other = nuvtest::NewFbConnection(FDb.Path());
    auto Check = Other->DAOQueryCreate();
    Check->SetSQL("select V, N from KINDS order by ID");
    Check->Open();
    TDataSet& Read = Check->DataSet();
    Id = 0;
    for (const TCase& Case : Cases)
    {
        SCOPED_TRACE(++Id);
        ASSERT_FALSE(Read.Eof());
        // Row 2 expects the 300-character text, a nullptr ReadV an empty string; row 4 reads the
        // integer 42 as "42", row 5 true as "1", and row 4's Null N reads 0 through AsFloat.
        const std::string V = Id == 2 ? Long : Case.ReadV ? Case.ReadV : "";
        EXPECT_EQ(Read.FieldByName("V").IsNull(), Case.V.IsNull());
        EXPECT_EQ(Read.FieldByName("V").AsString(), V);
        EXPECT_EQ(Read.FieldByName("N").IsNull(), Case.N.IsNull());
        EXPECT_DOUBLE_EQ(Read.FieldByName("N").AsFloat(), Case.ReadN);
        Read.Next();
    }
    EXPECT_TRUE(Read.Eof());
}

TEST_P(FbQuery, ExecuteRunsAScriptAndIgnoresParameterValues)
{
    FQuery->SetSQL("-- a script\r\n"
                   "create table LOG (N integer, TXT varchar(40));\r\n"
                   "insert into LOG values (1, 'a;b');\r\n"
                   "set term ^ ;\r\n"
                   "create procedure ADD_LOG (N integer) as begin insert into LOG values (:N, 'proc'); end^\r\n"
                   "set term ; ^\r\n"
                   "execute procedure ADD_LOG(2);\r\n"
                   "/* done */");
    // The value for N is ignored: the procedure's :N is its own parameter, and the read-back shows
    // 2, not 99.
    FQuery->SetParameterValue("N", TVariant(99));
    FQuery->Execute();
    EXPECT_EQ(FQuery->RowsAffected(), -1); // a script tells no count
    // Committed: another connection sees it.
    auto Other = nuvtest::NewFbConnection(FDb.Path());
    auto Check = Other->DAOQueryCreate();
    Check->SetSQL("select list(N || '=' || TXT, ',') as L from (select N, TXT from LOG order by N)");
    Check->Open();
    // "1=a;b" shows the semicolon inside the string literal did not split the statement.
    EXPECT_EQ(Check->DataSet().FieldByName("L").AsString(), "1=a;b,2=proc");
}

TEST_P(FbQueryEmbedded, AFailingScriptOutsideATransactionLeavesNothingBehind)
{
    // The second insert repeats key 1, and the count staying 7 shows the first insert of ID 10 was
    // undone too.
    FQuery->SetSQL("insert into NUM values (10, 'ten'); insert into NUM values (1, 'duplicate')");
    EXPECT_THROW(FQuery->Execute(), EnuvDALDatabaseError);
    FQuery->SetSQL("select count(*) as N from NUM");
    FQuery->Open();
    EXPECT_EQ(Data().FieldByName("N").AsInteger(), 7);
    // An unterminated string is found before anything runs.
    FQuery->SetSQL("insert into NUM values (11, 'eleven'); insert into NUM values (12, 'twelve)");
    EXPECT_THROW(FQuery->Execute(), EnuvDALDatabaseError);
    FQuery->SetSQL("select count(*) as N from NUM");
    FQuery->Open();
    EXPECT_EQ(Data().FieldByName("N").AsInteger(), 7);
}

TEST_P(FbQuery, PrepareChecksTheStatementWithoutRunningIt)
{
    FQuery->SetSQL("delete from NUM where ID > :Limit");
    FQuery->Prepare();
    FQuery->SetSQL("select ID, NAME from NUM order by ID");
    FQuery->Prepare();
    EXPECT_FALSE(FQuery->Active());
    FQuery->Open();
    // The first Prepare left the delete unrun: all seven rows are still there.
    EXPECT_EQ(FQuery->RecordCount(), 7); // nothing was deleted
    for (const char* Faulty :
         {"select NOPE from NUM", "select ID from NOPE", "select ID from NUM order by", "select ID + 'x' * from NUM"})
    {
        SCOPED_TRACE(Faulty);
        FQuery->SetSQL(Faulty);
        EXPECT_THROW(FQuery->Prepare(), EnuvDALDatabaseError);
    }
}

TEST_P(FbQueryEmbedded, LoadsTheStatementFromAFile)
{
    const auto Path = nuvtest::ScratchFolder() / "query.sql";
    // The statement spans two lines in the file.
    std::ofstream(Path) << "select NAME from NUM\nwhere ID = 4";
    FQuery->SQLLoadFromFile(Path.string());
    FQuery->Open();
    EXPECT_EQ(Data().FieldByName("NAME").AsString(), "four");
    // Loading a file that does not exist raises EOSError.
    EXPECT_THROW(FQuery->SQLLoadFromFile((nuvtest::ScratchFolder() / "none.sql").string()), EOSError);
}

// Holds no state; each test builds its own database from GetParam.
class FbQueryTypes : public ::testing::TestWithParam<TFbTarget>
{
};

INSTANTIATE_TEST_SUITE_P(Targets, FbQueryTypes, nuvtest::FbTargets, nuvtest::FbTargetName);

TEST_P(FbQueryTypes, MapsEveryColumnTypeToAFieldTypeAndValue)
{
    TFbTestDatabase Db(GetParam());
    Db.Execute("create table ALLTYPES (SI smallint, I integer, BI bigint, F float, D double precision,"
               " N numeric(18, 2), N6 numeric(15, 6), C char(5), VC varchar(20), DT date, TM time, TS timestamp,"
               " B boolean, MEMO blob sub_type text character set UTF8, BIN blob sub_type binary,"
               " U varchar(10) character set UTF8, NUL integer);"
               "insert into ALLTYPES values (-7, 123456, 9000000000, 1.5, 2.25, 1234.56, 1.234567, 'ab',"
               " 'Привет', '2024-01-31', '13:05:09', '2024-01-31 13:05:09', true, 'Grüße ' || ascii_char(13) ||"
               " ascii_char(10) || 'zweite Zeile', x'00FF10', 'Straße', null)");
    auto Query = Db.Connection().DAOQueryCreate();
    Query->SetSQL("select * from ALLTYPES");
    Query->Open();
    TDataSet& Data = Query->DataSet();
    struct TCase
    {
        const char* Name;
        TFieldType Type;
        int Size;
        TVariant Value;
    };
    // NUMERIC(18, 2) maps to BCD with its scale as size and a currency value, NUMERIC(15, 6) to
    // float; CHAR(5) 'ab' reads back padded to "ab   ", and text sizes are the declared lengths.
    const TCase Cases[] = {
        {"SI", TFieldType::ftSmallint, 0, TVariant(std::int16_t{-7})},
        {"I", TFieldType::ftInteger, 0, TVariant(123456)},
        {"BI", TFieldType::ftLargeint, 0, TVariant(std::int64_t{9000000000})},
        {"F", TFieldType::ftFloat, 0, TVariant(1.5)},
        {"D", TFieldType::ftFloat, 0, TVariant(2.25)},
        {"N", TFieldType::ftBCD, 2, TVariant::FromCurrency(1234.56)},
        {"N6", TFieldType::ftFloat, 0, TVariant(1.234567)},
        {"C", TFieldType::ftFixedWideChar, 5, TVariant("ab   ")},
        {"VC", TFieldType::ftWideString, 20, TVariant("Привет")},
        {"DT", TFieldType::ftDate, 0, TVariant::FromDateTime(EncodeDate(2024, 1, 31))},
        {"TM", TFieldType::ftTime, 0, TVariant::FromDateTime(EncodeTime(13, 5, 9, 0))},
        {"TS", TFieldType::ftDateTime, 0, TVariant::FromDateTime(EncodeDate(2024, 1, 31) + EncodeTime(13, 5, 9, 0))},
        {"B", TFieldType::ftBoolean, 0, TVariant(true)},
        {"MEMO", TFieldType::ftWideMemo, 0, TVariant("Grüße \r\nzweite Zeile")},
        {"BIN", TFieldType::ftBlob, 0, TVariant(std::string("\x00\xFF\x10", 3))},
        {"U", TFieldType::ftWideString, 10, TVariant("Straße")},
        {"NUL", TFieldType::ftInteger, 0, TVariant::Null()},
    };
    // All 17 columns of the table must be in the field definitions, so none is checked by chance
    // only.
    ASSERT_EQ(Data.FieldDefs().Count(), static_cast<int>(std::size(Cases)));
    for (const TCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        const TFieldDef* Def = Data.FieldDefs().Find(Case.Name);
        ASSERT_NE(Def, nullptr);
        EXPECT_EQ(Def->DataType, Case.Type) << FieldTypeName(Def->DataType);
        EXPECT_EQ(Def->Size, Case.Size);
        const TVariant Value = Data.FieldByName(Case.Name).AsVariant();
        EXPECT_TRUE(Value == Case.Value) << Value.AsString();
    }
    EXPECT_EQ(Data.FieldByName("N").AsVariant().VarType(), varCurrency);
}

// Rows of every kind of column with Nulls spread over them, read in batches of two: each row keeps its
// fixed-width values, texts and null flags apart, read forward-only (a let-go batch's room is reused)
// and backwards over the batch borders.
TEST_P(FbQueryTypes, RowsWithNullsReadBackAcrossBatchBorders)
{
    struct TColumn
    {
        const char* Name;
        const char* Type;
        // Literal gives the SQL text inserted for row K, Value the variant that row must read back
        // as.
        std::string (*Literal)(int);
        TVariant (*Value)(int);
    };
    static const TColumn Columns[] = {
        {"SI", "smallint", [](int K) { return std::to_string(K * 3 - 5); },
         [](int K) { return TVariant(static_cast<std::int16_t>(K * 3 - 5)); }},
        {"VC", "varchar(12)", [](int K) { return "'Zeile " + std::to_string(K) + "'"; },
         [](int K) { return TVariant("Zeile " + std::to_string(K)); }},
        {"BI", "bigint", [](int K) { return std::to_string(9000000000 + K); },
         [](int K) { return TVariant(std::int64_t{9000000000} + K); }},
        {"D", "double precision", [](int K) { return std::to_string(K) + ".25"; },
         [](int K) { return TVariant(K + 0.25); }},
        {"C", "char(3)", [](int K) { return "'x" + std::string(1, static_cast<char>('a' + K)) + "'"; },
         [](int K) { return TVariant("x" + std::string(1, static_cast<char>('a' + K)) + " "); }},
        {"N", "numeric(9, 2)", [](int K) { return std::to_string(K) + ".5"; },
         [](int K) { return TVariant::FromCurrency(K + 0.5); }},
        {"U", "varchar(5) character set UTF8", [](int K) { return "'Maß" + std::to_string(K) + "'"; },
         [](int K) { return TVariant("Maß" + std::to_string(K)); }},
        {"DT", "date", [](int K) { return "'2024-01-" + std::to_string(10 + K) + "'"; },
         [](int K) { return TVariant::FromDateTime(EncodeDate(2024, 1, 10 + K)); }},
        {"TS", "timestamp", [](int K) { return "'2024-02-01 10:00:0" + std::to_string(K) + "'"; },
         [](int K) { return TVariant::FromDateTime(EncodeDate(2024, 2, 1) + EncodeTime(10, 0, K, 0)); }},
        {"B", "boolean", [](int K) { return std::string(K % 2 ? "false" : "true"); },
         [](int K) { return TVariant(K % 2 == 0); }},
        {"MEMO", "blob sub_type text", [](int K) { return "'Notiz " + std::to_string(K) + "'"; },
         [](int K) { return TVariant("Notiz " + std::to_string(K)); }},
    };
    constexpr int RowCount = 7;
    // Nulls run diagonally: row 0 has Null in columns 0, 3, 6 and 9 (SI, D, U, B), row 1 in
    // columns 2, 5 and 8, and each column is Null in every third row.
    auto IsNull = [](int K, std::size_t AColumn) { return (K + AColumn) % 3 == 0; };

    TFbTestDatabase Db(GetParam());
    std::string Script = "create table TYPED_ROWS (K integer not null primary key";
    for (const TColumn& Column : Columns)
        Script += std::string(", ") + Column.Name + " " + Column.Type;
    Script += ");";
    for (int K = 0; K < RowCount; ++K)
    {
        Script += "insert into TYPED_ROWS values (" + std::to_string(K);
        for (std::size_t I = 0; I < std::size(Columns); ++I)
            Script += ", " + (IsNull(K, I) ? std::string("null") : Columns[I].Literal(K));
        Script += ");";
    }
    Db.Execute(Script);

    auto Query = Db.Connection().DAOQueryCreate();
    TDataSet& Data = Query->DataSet();
    // Two rows per batch splits the seven rows as 2, 2, 2 and 1.
    dynamic_cast<TnuvFbQueryDataSet&>(Data).SetFetchBatchRows(2);
    Query->SetSQL("select * from TYPED_ROWS order by K");
    auto ExpectRow = [&](int K) {
        SCOPED_TRACE("row " + std::to_string(K));
        ASSERT_EQ(Data.FieldByName("K").AsInteger(), K);
        // Read from the last column to the first: the order of reads does not matter.
        for (std::size_t I = std::size(Columns); I-- > 0;)
        {
            const TVariant Expected = IsNull(K, I) ? TVariant::Null() : Columns[I].Value(K);
            const TVariant Value = Data.FieldByName(Columns[I].Name).AsVariant();
            EXPECT_TRUE(Value == Expected) << Columns[I].Name << ": " << Value.AsString();
        }
    };

    // Set before Open so the whole first pass reads forward-only.
    Data.SetForwardOnly(true);
    Query->Open();
    int K = 0;
    for (; !Data.Eof(); Data.Next())
        ExpectRow(K++);
    EXPECT_EQ(K, RowCount);
    Query->Close();

    Data.SetForwardOnly(false);
    Query->Open();
    Data.Last();
    for (K = RowCount - 1; !Data.Bof(); Data.Prior())
        ExpectRow(K--);
    // The backward pass ends with K at -1 after checking row 0.
    EXPECT_EQ(K, -1);
}

TEST(FbTwoProcesses, OpenOneEmbeddedDatabaseAtOnce)
{
    TFbTestDatabase Db;
    Db.Execute("create table PEER_LOG (WHO varchar(10))");
    Db.Execute("insert into PEER_LOG values ('first')");
    auto Reader = Db.Connection().DAOQueryCreate();
    Reader->SetSQL("select count(*) as N from PEER_LOG");
    // Keeps the database open in this process for the peer's whole run.
    Reader->Open(); // this process keeps the database open while the peer works

    auto RunPeer = [&](const std::string& AEnvironment) {
        // The environment setting goes in front of the command, and stderr joins stdout, so a
        // refusal's message lands in the returned text.
        const std::string Command = AEnvironment + " '" NUV_FB_PEER "' '" + Db.Path() + "' 2>&1";
        FILE* Pipe = popen(Command.c_str(), "r");
        std::string Output;
        char Buffer[512];
        // A failed popen leaves the output empty, which fails the comparisons below.
        while (Pipe && fgets(Buffer, sizeof Buffer, Pipe))
            Output += Buffer;
        if (Pipe)
            pclose(Pipe);
        return Output;
    };
    // Run with no extra environment, the peer has to print exactly "OK 2".
    EXPECT_EQ(RunPeer(""), "OK 2\n");

    // The engine's default server mode (the system's configuration) refuses the second process.
    const std::string Refused = RunPeer("FIREBIRD='" NUV_FB_SYSTEM_ROOT "'");
    EXPECT_NE(Refused.find("ERR"), std::string::npos) << Refused;

    Reader->Close();
    Reader->Open();
    // Reopening reruns the count, which now sees 2 rows where this process inserted 1.
    EXPECT_EQ(Reader->DataSet().FieldByName("N").AsInteger(), 2);
}
