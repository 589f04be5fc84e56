/*
 * Tests a data object layer over Firebird. A fixture creates a small article and supplier database
 * for each test, then loads an XML definition into a test data object whose hooks record field
 * changes and can steer posting and deleting. The tests cover reading, filtering, writing, key
 * production, deleting, tracing, and finding definitions by class name. The connection counts
 * transaction starts, commits and rollbacks, so tests can check how many transactions a call used.
 * Committed values are read over a second attachment. Trace settings are process-wide, so the
 * fixture destructor resets them after every test.
 */
#include "dataobject/nuvDataObject.h"

#include "dal/firebird/nuvDALConnectionFB_IB.h"
#include "dal/firebird/nuvDALQueryFB_IB.h"
#include "dataobject/nuvDataObjectManager.h"
#include "dataobject/nuvMemTable.h"
#include "dataobject/nuvSQLTrace.h"
#include "dataset/nuvDataSet.h"
#include "foundation/nuvDateTime.h"
#include "dataobject/TextDataObject.h"
#include "testsupport/FbTestDatabase.h"
#include "testsupport/ExpectRaises.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <sstream>

using namespace nuv;

using nuvtest::TCountingFbConnection;
using nuvtest::TFbTestDatabase;

namespace
{

// ---------------------------------------------------------------------------------------------------------
// Fixtures

/// A data object whose definition comes from a text, with hooks the tests can steer.
class TTestObject : public nuvtest::TTextDataObject<TTestObject>
{
    // Create<TTestObject> lives in TnuvCustomDataObject and must reach the protected constructor
    // inherited below.
    friend class TnuvCustomDataObject;

  public:
    // Error messages and trace entries in these tests name this object "Test".
    static constexpr const char* ObjectClassName = "TTest";

    // When set, Post calls this instead of the base DoBeforePost; returning false makes Post
    // return false and keeps the edit state.
    std::function<bool()> OnBeforePost;
    // Called with the key before each delete; throwing from it aborts the delete, and for
    // DeleteAll the whole transaction.
    std::function<void(const TVariant&)> OnBeforeDelete;
    // One "name=value" entry per field change, in the order the changes were made.
    std::vector<std::string> Changes;
    // The key handed to DoAfterPost; it stays empty when the definition has no key mode.
    TVariant AfterPostKey;

  protected:
    using TTextDataObject::TTextDataObject;
    // The hook, when present, fully replaces the inherited decision; without it the base class
    // decides.
    bool DoBeforePost() override { return OnBeforePost ? OnBeforePost() : TnuvCustomDataObject::DoBeforePost(); }
    bool DoAfterPost(const TVariant& APKValue) override
    {
        // Stored before delegating, so the tests see the key the posted record was given.
        AfterPostKey = APKValue;
        return TnuvCustomDataObject::DoAfterPost(APKValue);
    }
    void DoBeforeDelete(const TVariant& APKValue) override
    {
        // Without a hook nothing runs, so deletes behave as in the base class.
        if (OnBeforeDelete)
            OnBeforeDelete(APKValue);
    }
    // Only records the change; the base method is not called here.
    void InternalFieldValueChanged(const std::string& AFieldName, const TVariant& AValue) override
    {
        Changes.push_back(AFieldName + "=" + AValue.AsString());
    }
};

/// Articles with a left-joined supplier: the key ART_Nr (custom mode), a text, money, an integer date and
/// the supplier's name from the joined table. View "Main" is keyed by the article number, view "ByLief"
/// by the supplier number (not unique), view "NoKey" lacks its key field.
const char* const ArtikelDod = R"(<?xml version="1.0" encoding="UTF-8"?>
<DataObject MainTableAlias="A" MainTablePKName="ART_Nr" MainTablePKValueMode="CUSTM" MainViewName="Main">
  <Tables>
    <Table Name="ARTIKEL" Alias="A" FieldPrefix="ART"/>
    <Table Name="LIEFERANT" Alias="L" FieldPrefix="LIF" JoinType="left join" JoinCondition="L.NR = A.LIEFNR"/>
  </Tables>
  <Fields>
    <Field FieldAlias="ART_Nr" TblAlias="A" Name="NR" DataType="Int"/>
    <Field FieldAlias="ART_Bez" TblAlias="A" Name="BEZ" Caption="Bezeichnung" DataType="String" Width="40"/>
    <Field FieldAlias="ART_Preis" TblAlias="A" Name="PREIS" DataType="Money"/>
    <Field FieldAlias="ART_Angelegt" TblAlias="A" Name="ANGELEGT" DataType="IntDate"/>
    <Field FieldAlias="ART_LiefNr" TblAlias="A" Name="LIEFNR" DataType="Int"/>
    <Field FieldAlias="LIF_Name" TblAlias="L" Name="NAME" DataType="String" Width="40"/>
  </Fields>
  <Views>
    <View Name="Main" ViewPKName="ART_Nr">
      <Fields>
        <Field TblFieldAlias="ART_Nr"/>
        <Field TblFieldAlias="ART_Bez"/>
        <Field TblFieldAlias="ART_Preis"/>
        <Field TblFieldAlias="ART_Angelegt"/>
        <Field TblFieldAlias="ART_LiefNr"/>
        <Field TblFieldAlias="LIF_Name"/>
      </Fields>
      <OrderBy><Field TblFieldAlias="ART_Nr"/></OrderBy>
    </View>
    <View Name="ByLief" ViewPKName="ART_LiefNr">
      <Fields>
        <Field TblFieldAlias="ART_Nr"/>
        <Field TblFieldAlias="ART_LiefNr"/>
      </Fields>
    </View>
    <View Name="NoKey" ViewPKName="ART_Nr">
      <Fields><Field TblFieldAlias="ART_Bez"/></Fields>
    </View>
  </Views>
</DataObject>
)";

/// A table K with key ID and text TXT, in the given key mode.
std::string KeyDod(const std::string& ATable, const char* AMode, const char* AKeyType, const char* ASequence)
{
    // Concatenates the arguments unescaped into the attributes. For example, KeyDod("KT", "SERIL",
    // "Int", "GEN_KT") gives MainTablePKValueMode="SERIL" and MainTablePKSequenceName="GEN_KT". An
    // empty mode yields an empty MainTablePKValueMode attribute, which the key mode tests use for
    // a table without key handling.
    return std::string(R"(<?xml version="1.0" encoding="UTF-8"?>
<DataObject MainTableAlias="K" MainTablePKName="K_Id" MainTablePKValueMode=")") +
           AMode + R"(" MainTablePKSequenceName=")" + ASequence + R"(" MainViewName="Main">
  <Tables><Table Name=")" +
           ATable + R"(" Alias="K" FieldPrefix="K"/></Tables>
  <Fields>
    <Field FieldAlias="K_Id" TblAlias="K" Name="ID" DataType=")" +
           AKeyType + R"(" Width="40"/>
    <Field FieldAlias="K_Txt" TblAlias="K" Name="TXT" DataType="String" Width="40"/>
  </Fields>
  <Views>
    <View Name="Main" ViewPKName="K_Id">
      <Fields><Field TblFieldAlias="K_Id"/><Field TblFieldAlias="K_Txt"/></Fields>
    </View>
  </Views>
</DataObject>
)";
}

// Each test gets this fixture on an embedded Firebird database unless a subclass asks for a server
// target.
class DataObjectTest : public ::testing::Test
{
  protected:
    // The test database is set up with a counting connection, and the base reference it hands back
    // is cast to that type so the counters can be read.
    explicit DataObjectTest(nuvtest::TFbTarget ATarget = nuvtest::TFbTarget::Embedded)
        : FDb(ATarget, TCountingFbConnection::NewSetUp()),
          FConnection(static_cast<TCountingFbConnection&>(FDb.Connection()))
    {
        // Two suppliers and three articles; articles 1 and 2 belong to supplier 1, and article 3
        // to supplier 2. ANGELEGT holds dates as integers such as 20240105, which the IntDate
        // field type turns into dates.
        FDb.Execute("create table LIEFERANT (NR integer not null primary key, NAME varchar(40) character set UTF8);"
                    "create table ARTIKEL (NR integer not null primary key, BEZ varchar(40) character set UTF8, "
                    "PREIS numeric(15,2), ANGELEGT integer, LIEFNR integer);"
                    "insert into LIEFERANT values (1, 'Alpha');"
                    "insert into LIEFERANT values (2, 'Beta');"
                    "insert into ARTIKEL values (1, 'Schraube', 0.10, 20240105, 1);"
                    "insert into ARTIKEL values (2, 'Mutter', 0.05, 20240210, 1);"
                    "insert into ARTIKEL values (3, 'Dübel', 0.20, 20240301, 2);");
        // The object must get its definition through Load before any Refresh, Fetch or field
        // access.
        FObject = TnuvCustomDataObject::Create<TTestObject>(FConnection);
        FObject->Load(ArtikelDod);
    }
    // Trace switch, file and callback are global, so leaving them set would change what later
    // tests write or receive.
    ~DataObjectTest() override
    {
        TnuvDOTraceSettings::SetTraceEnabled(false);
        TnuvDOTraceSettings::SetTraceFileName("");
        TnuvDOTraceSettings::SetTraceCallback({});
    }

    /// A value read over a second attachment, which sees committed data only.
    TVariant Committed(const std::string& ASQL) { return nuvtest::CommittedValue(FDb.Path(), ASQL); }
    // Zero means the calls so far neither started nor ended a transaction.
    int TransactionCommands() const { return FConnection.Starts + FConnection.Commits + FConnection.Rollbacks; }
    // Reads from the current record of the object's result.
    TVariant Value(const char* AName) { return FObject->GetField(AName).GetValue(); }

    // Declared before FConnection, which refers into it; members initialise in declaration order,
    // so swapping the two would bind the reference to an unbuilt object.
    TFbTestDatabase FDb;
    TCountingFbConnection& FConnection;
    std::unique_ptr<TTestObject> FObject;
};

// Both are defined in the trace section below and used earlier by the bound-filter and server
// tests.
std::string ReadBytes(const std::filesystem::path& AFile);
std::string Utf16(const std::string& AText);

// ---------------------------------------------------------------------------------------------------------
// Reading

TEST_F(DataObjectTest, RefreshReadsTheViewAndNavigatesWithDatesFromIntegers)
{
    // Refresh opens the main view without filters and puts the object in browse state on the first
    // row.
    FObject->Refresh();
    EXPECT_EQ(FObject->GetState(), TnuvDataObjectState::dosBrowse);
    EXPECT_EQ(FObject->GetRecordCount(), 3);
    EXPECT_EQ(FObject->GetFieldCount(), 6);
    EXPECT_EQ(Value("ART_Bez").AsString(), "Schraube");
    // Field lookup ignores case, and the integer 20240105 comes back as the date 2024-01-05.
    EXPECT_DOUBLE_EQ(Value("art_angelegt").AsDateTime(), EncodeDate(2024, 1, 5));
    EXPECT_EQ(Value("LIF_Name").AsString(), "Alpha");
    // With no Caption attribute in the definition, the caption falls back to the field alias.
    EXPECT_EQ(FObject->GetFieldByIndex(0).GetCaption(), "ART_Nr");
    EXPECT_EQ(FObject->GetFieldByIndex(1).GetCaption(), "Bezeichnung");

    EXPECT_TRUE(FObject->Next());
    EXPECT_TRUE(FObject->Next());
    EXPECT_EQ(Value("ART_Bez").AsString(), "Dübel");
    // With three rows, two Next calls reach the last row; a third returns false and sets Eof.
    EXPECT_FALSE(FObject->Next());
    EXPECT_TRUE(FObject->Eof());
    FObject->Last();
    EXPECT_TRUE(FObject->Prior());
    EXPECT_EQ(Value("ART_Nr").AsInteger(), 2);
    EXPECT_TRUE(FObject->First());
    // Prior on the first row returns false and sets Bof instead of moving.
    EXPECT_FALSE(FObject->Prior());
    EXPECT_TRUE(FObject->Bof());
    // Indexes run from 0 to 5 for the six fields, so 6 raises.
    EXPECT_THROW(FObject->GetFieldByIndex(6), EListError);
}

TEST_F(DataObjectTest, FetchByKeyReplacesFiltersAndChecksTheCount)
{
    // This filter alone would exclude article 2, yet Fetch finds it, and afterwards the list holds
    // a single filter.
    FObject->FilterAdd("A.NR = 3");
    EXPECT_TRUE(FObject->Fetch(TVariant(2)));
    EXPECT_EQ(Value("ART_Bez").AsString(), "Mutter");
    EXPECT_EQ(FObject->GetDODef().GetFilterList().GetCount(), 1);

    // A key without value asks for " is null" and finds nothing.
    EXPECT_FALSE(FObject->Fetch(TVariant::Null(), true));
    // The null key is written into the select as an "is null" condition rather than as a
    // comparison.
    EXPECT_NE(FObject->GetQuery().SQL().find("A.NR is null"), std::string::npos);

    // Keyed by the supplier, two articles match.
    FObject->SelectActiveView("ByLief");
    // Without the second argument, any count other than one raises, and the message gives the
    // count found.
    nuvtest::ExpectRaises<EnuvDOFetchCountMismatch>(
        [&] { FObject->Fetch(TVariant(1)); }, "EnuvDOFetchCountMismatch",
        "Fehler in Datenobjekt Test: Fetch() muss genau einen Datensatz liefern, geladen wurden 2");
    // With the flag set, the mismatch returns false instead of raising, and both rows stay loaded.
    EXPECT_FALSE(FObject->Fetch(TVariant(1), true));
    EXPECT_EQ(FObject->GetRecordCount(), 2);
    // Only the two fields of the active view are present.
    EXPECT_EQ(FObject->GetFieldCount(), 2);
    // Supplier 2 has exactly one article, number 3.
    EXPECT_TRUE(FObject->Fetch(TVariant(2)));
    EXPECT_EQ(Value("ART_Nr").AsInteger(), 3);
}

TEST_F(DataObjectTest, FiltersCarryLiteralsRenderedByTheConnection)
{
    // The connection renders the literal and doubles the embedded quote.
    EXPECT_EQ(FObject->FilterBuild("ART_Bez", TVariant("O'Neil")), "A.BEZ = 'O''Neil'");
    // Because the field is IntDate, the date is rendered as the integer 20240201, not as a date
    // literal.
    EXPECT_EQ(FObject->FilterBuild("ART_Angelegt", TVariant::FromDateTime(EncodeDate(2024, 2, 1)), ">="),
              "A.ANGELEGT >= 20240201");
    // An empty value with the default operator becomes "is null" on the joined column.
    EXPECT_EQ(FObject->FilterBuild("LIF_Name", TVariant()), "L.NAME is null");
    nuvtest::ExpectRaises<EnuvDataObject>(
        [&] { FObject->FilterBuild("", TVariant(1)); }, "EnuvDataObject",
        "Datenobjekt Test: FilterBuild() kann mit leerem Feldnamen nicht aufgerufen werden");
    nuvtest::ExpectRaises<EnuvDataObject>(
        [&] { FObject->FilterBuild("Xyz", TVariant(1)); }, "EnuvDataObject",
        "Datenobjekt Test: FilterBuild() für Feld \"Xyz\" nicht möglich, das Feld ist in der View + \"Main\" "
        "nicht bekannt");

    // A value that tries to leave its literal stays a literal.
    FObject->FilterAdd("ART_Bez", TVariant("x' or 1=1 --"));
    FObject->Refresh();
    EXPECT_EQ(FObject->GetRecordCount(), 0);

    FObject->FilterClear();
    // Two articles have ANGELEGT at or after 20240201: 20240210 and 20240301.
    FObject->FilterAdd("ART_Angelegt", TVariant::FromDateTime(EncodeDate(2024, 2, 1)), ">=");
    FObject->Refresh();
    EXPECT_EQ(FObject->GetRecordCount(), 2);
}

TEST_F(DataObjectTest, FilterWithoutValueIsNullOrIsNotNullAndNothingElse)
{
    // Article 4 has no supplier, so the left join gives it a null LIF_Name, and its ANGELEGT is 0.
    FDb.Execute("insert into ARTIKEL values (4, 'Stift', 1.00, 0, null)");
    struct TCase
    {
        const char* Operator;
        const char* Condition;
        int Rows;
    };
    // "=" finds only article 4; "<>" finds the three articles that have a supplier.
    for (const TCase& Case : {TCase{"=", "L.NAME is null", 1}, TCase{"<>", "L.NAME is not null", 3}})
    {
        SCOPED_TRACE(Case.Operator);
        FObject->FilterClear();
        FObject->FilterAdd("LIF_Name", TVariant::Null(), Case.Operator);
        EXPECT_EQ(FObject->GetDODef().GetFilterList().GetItem(0).GetFilter(), Case.Condition);
        FObject->Refresh();
        EXPECT_EQ(FObject->GetRecordCount(), Case.Rows);
    }
    // Any operator other than "=" or "<>" without a value raises, and no filter is added.
    nuvtest::ExpectRaises<EnuvDataObject>(
        [&] { FObject->FilterAdd("LIF_Name", TVariant::Null(), ">="); }, "EnuvDataObject",
        "Datenobjekt Test: Filter für Feld \"LIF_Name\" ohne Wert ist nur mit \"=\" (is null) oder \"<>\" "
        "(is not null) möglich, nicht mit \">=\"");
    // An integer-coded date of 0 ("no date") reads as empty.
    ASSERT_TRUE(FObject->Fetch(TVariant(4)));
    EXPECT_TRUE(Value("ART_Angelegt").IsNull());
}

TEST_F(DataObjectTest, ValueFiltersAreBoundAndTracedAfterTheStatement)
{
    // The file is removed first because the trace appends to it.
    const auto File = nuvtest::ScratchFolder() / "BoundTrace.sql";
    std::filesystem::remove(File);
    TnuvDOTraceSettings::SetTraceFileName(File.string());
    TnuvDOTraceSettings::SetTraceEnabled(true);
    FObject->FilterAdd("ART_Bez", TVariant("Dübel"));
    FObject->FilterAdd("ART_Nr", TVariant(1), ">");
    FObject->FilterAdd("ART_Nr", TVariant(5), "<");
    FObject->Refresh();
    EXPECT_EQ(FObject->GetRecordCount(), 1);
    // Value filters become parameters named after the field alias; a second filter on the same
    // field gets the suffix _2. Only article 3 matches Dübel with 1 < NR < 5.
    EXPECT_EQ(FObject->GetDODef().GetSQLFilter(),
              "(A.BEZ = :ART_Bez)\r\n  and (A.NR > :ART_Nr)\r\n  and (A.NR < :ART_Nr_2)");

    FObject->Insert();
    FObject->GetField("ART_Nr").SetValue(TVariant(10));
    FObject->GetField("ART_Bez").SetValue(TVariant("O'Neil"));
    FObject->Post();
    // The trace file is UTF-16, so the expected text goes through Utf16 before the byte search.
    const std::string Bytes = ReadBytes(File);
    // After the statement, each bound value follows on its own comment line, in the order of the
    // parameters.
    EXPECT_NE(Bytes.find(Utf16("where (A.BEZ = :ART_Bez)\r\n  and (A.NR > :ART_Nr)\r\n  and (A.NR < :ART_Nr_2)\r\n"
                               "order by A.NR asc\r\n-- :ART_Bez = 'Dübel'\r\n-- :ART_Nr = 1\r\n-- :ART_Nr_2 = 5")),
              std::string::npos);
    // Only the two fields that were set appear in the insert, and the bound text is traced with
    // its quote doubled.
    EXPECT_NE(Bytes.find(Utf16("insert into ARTIKEL (BEZ, NR)\r\nvalues (:ART_Bez, :ART_Nr)\r\n"
                               "-- :ART_Bez = 'O''Neil'\r\n-- :ART_Nr = 10")),
              std::string::npos);
    EXPECT_EQ(Committed("select BEZ from ARTIKEL where NR = 10").AsString(), "O'Neil");
}

TEST_F(DataObjectTest, ClosingInsideATransactionNeverLetsTheCommitSucceed)
{
    // The transaction is opened from outside, so Post runs inside it and does not commit.
    FConnection.TranStart();
    FObject->Insert();
    FObject->GetField("ART_Nr").SetValue(TVariant(10));
    FObject->GetField("ART_Bez").SetValue(TVariant("verloren"));
    EXPECT_TRUE(FObject->Post());
    // Closing with the transaction still open rolls it back and raises.
    nuvtest::ExpectRaises<EnuvDALConnection>(
        [&] { FConnection.Close(); }, "EnuvDALConnection",
        "TnuvDALConnectionFB_IB.Close(): die Verbindung wurde bei offener Transaktion geschlossen, die "
        "Transaktion wurde zurückgerollt");
    // After that, committing raises, yet the connection still reports an open transaction until it
    // is rolled back explicitly.
    EXPECT_THROW(FConnection.TranCommit(), EnuvDALConnection);
    EXPECT_TRUE(FConnection.TranActive());
    EXPECT_TRUE(FConnection.TranRollback());
    EXPECT_FALSE(FConnection.TranActive());
    // The posted row never became visible to the second attachment.
    EXPECT_EQ(Committed("select count(*) from ARTIKEL where NR = 10").AsInteger(), 0);
}

TEST_F(DataObjectTest, FieldAccessErrors)
{
    FObject->Refresh();
    nuvtest::ExpectRaises<EnuvDataObject>(
        [&] { FObject->GetField(""); }, "EnuvDataObject",
        "DataObject \"Test\": auf Feld mit leerem Feldnamen kann nicht zugegriffen werden");
    nuvtest::ExpectRaises<EnuvDataObject>([&] { FObject->GetField("Xyz"); }, "EnuvDataObject",
                                          "DataObject \"Test\": Feld mit Feldnamen \"Xyz\" ist nicht vorhanden");
    // This view lacks the ART_Nr field, so reading the key raises although the rows load.
    FObject->SelectActiveView("NoKey");
    FObject->Refresh();
    nuvtest::ExpectRaises<EnuvDataObject>([&] { FObject->GetPKValue(); }, "EnuvDataObject",
                                          "DataObject \"Test\": PK-Feld mit Feldnamen \"ART_Nr\" ist nicht vorhanden");
}

TEST_F(DataObjectTest, DataCopyToDatasetCopiesEveryRowWithProgramValues)
{
    FObject->Refresh();
    TnuvMemTable Table;
    // Copies every row of the current result into the memory table, which gets fields of the
    // program's types.
    FObject->DataCopyToDataset(Table);
    ASSERT_EQ(Table.RecordCount(), 3);
    // The IntDate field becomes a date field holding the converted value, not the stored integer.
    EXPECT_EQ(Table.FieldByName("ART_Angelegt").DataType(), TFieldType::ftDate);
    Table.First();
    EXPECT_DOUBLE_EQ(Table.FieldByName("ART_Angelegt").AsDateTime(), EncodeDate(2024, 1, 5));
    // The view is ordered by ART_Nr, so the last row is article 3 with supplier Beta and price
    // 0.20.
    Table.Last();
    EXPECT_EQ(Table.FieldByName("ART_Bez").AsString(), "Dübel");
    EXPECT_EQ(Table.FieldByName("LIF_Name").AsString(), "Beta");
    EXPECT_DOUBLE_EQ(Table.FieldByName("ART_Preis").AsFloat(), 0.20);
}

TEST_F(DataObjectTest, CopyFailingPartWayLeavesThePreviousRowsAndTheResultIsReadOnce)
{
    // TXT is computed by the server from ROH; a ROH that is no number fails the fetch of its row only.
    FDb.Execute("create table ZAHL (ID integer not null primary key, ROH varchar(20), "
                "TXT computed by (cast(cast(ROH as integer) * 2 as varchar(20))));"
                "set term ^ ;\nexecute block as declare I integer = 1; begin "
                "while (I <= 50) do begin insert into ZAHL (ID, ROH) values (:I, :I); I = I + 1; end end^");
    auto Object = TnuvCustomDataObject::Create<TTestObject>(FConnection);
    Object->Load(KeyDod("ZAHL", "CUSTM", "Int", ""));
    // Small batches, so that the copy lets go of some before it reaches the faulty row.
    dynamic_cast<TnuvFbQueryDataSet&>(Object->GetQuery().DataSet()).SetFetchBatchRows(10);
    TnuvMemTable Table;
    Object->Refresh();
    Object->DataCopyToDataset(Table);
    ASSERT_EQ(Table.RecordCount(), 50);
    // With batches of 10, the copy reads forward only and earlier rows are released, so going back
    // to the first row raises.
    nuvtest::ExpectRaises<EDatabaseError>(
        [&] { Object->First(); }, "EDatabaseError",
        "Operation nicht möglich: die Datenmenge wurde nur vorwärts gelesen, die Zeile ist nicht mehr vorhanden");
    // The count is kept although the rows themselves are gone.
    EXPECT_EQ(Object->GetRecordCount(), 50);

    FDb.Execute("update ZAHL set ROH = 'kein Wert' where ID = 35");
    Object->Refresh();
    // Row 35 now fails on the server when it is fetched, so this copy stops partway with a
    // database error.
    nuvtest::ExpectRaises<EnuvDALDatabaseError>([&] { Object->DataCopyToDataset(Table); }, "EnuvDALDatabaseError",
                                                ::testing::HasSubstr("conversion error from string \"kein Wert\""));
    // The table still holds the 50 rows of the earlier copy: row 35 keeps "70" and the last row
    // keeps "100".
    ASSERT_TRUE(Table.Active());
    EXPECT_EQ(Table.RecordCount(), 50);
    ASSERT_TRUE(Table.Locate("K_Id", TVariant(35)));
    EXPECT_EQ(Table.FieldByName("K_Txt").AsString(), "70");
    Table.Last();
    EXPECT_EQ(Table.FieldByName("K_Txt").AsString(), "100");

    FDb.Execute("update ZAHL set ROH = '7' where ID = 35");
    Object->Refresh();
    // Once row 35 converts again, a new copy replaces the table's content, and row 35 reads 7 * 2
    // = "14".
    Object->DataCopyToDataset(Table);
    ASSERT_EQ(Table.RecordCount(), 50);
    ASSERT_TRUE(Table.Locate("K_Id", TVariant(35)));
    EXPECT_EQ(Table.FieldByName("K_Txt").AsString(), "14");
}

// ---------------------------------------------------------------------------------------------------------
// Writing

TEST_F(DataObjectTest, InsertWithCustomKeyWritesMainTableFieldsAndReReadsTheRecord)
{
    FObject->Insert();
    EXPECT_EQ(FObject->GetState(), TnuvDataObjectState::dosInsert);
    FObject->GetField("ART_Nr").SetValue(TVariant(10));
    FObject->GetField("ART_Bez").SetValue(TVariant("Nagel"));
    FObject->GetField("ART_Angelegt").SetValue(TVariant::FromDateTime(EncodeDate(2025, 6, 30)));
    // LIF_Name belongs to the joined table; it is changed in the object but not written.
    FObject->GetField("LIF_Name").SetValue(TVariant("nicht geschrieben"));
    // Each of the four SetValue calls reported one change through InternalFieldValueChanged.
    EXPECT_EQ(FObject->Changes.size(), 4U);
    EXPECT_EQ(FObject->Changes[1], "ART_Bez=Nagel");

    EXPECT_TRUE(FObject->Post());
    // After a successful Post the state is dosNone, but the posted record has been read again by
    // its key, so one row is loaded.
    EXPECT_EQ(FObject->GetState(), TnuvDataObjectState::dosNone);
    EXPECT_EQ(FObject->AfterPostKey.AsInteger(), 10);
    EXPECT_EQ(FObject->GetRecordCount(), 1);
    EXPECT_EQ(Value("ART_Bez").AsString(), "Nagel");
    // The re-read row has no supplier number, so the left join yields a null name.
    EXPECT_TRUE(Value("LIF_Name").IsNull());
    // The date is stored back as the integer 20250630.
    EXPECT_EQ(Committed("select ANGELEGT from ARTIKEL where NR = 10").AsInteger(), 20250630);
    // The insert and its re-read used exactly one transaction.
    EXPECT_EQ(FConnection.Starts, 1);
    EXPECT_EQ(FConnection.Commits, 1);
}

TEST_F(DataObjectTest, InsertWithCustomKeyButNoKeyRaisesAndRollsBack)
{
    FObject->Insert();
    FObject->GetField("ART_Bez").SetValue(TVariant("ohne Nummer"));
    // In CUSTM mode the key must be supplied; the missing value raises before any statement is
    // sent.
    nuvtest::ExpectRaises<EnuvDataObject>([&] { FObject->Post(); }, "EnuvDataObject",
                                          "Datenobjekt Test.Insert(): für das PK-Feld ART_Nr ist kein Wert angegeben");
    // The transaction opened for Post is rolled back, and the object stays in insert state with
    // its values.
    EXPECT_EQ(FConnection.Rollbacks, 1);
    EXPECT_EQ(FObject->GetState(), TnuvDataObjectState::dosInsert); // nothing reached execution
    EXPECT_EQ(Committed("select count(*) from ARTIKEL").AsInteger(), 3);
}

TEST_F(DataObjectTest, FailingPostKeepsTheInsertAndACorrectedPostWritesIt)
{
    FObject->Insert();
    FObject->GetField("ART_Nr").SetValue(TVariant(1)); // exists already
    FObject->GetField("ART_Bez").SetValue(TVariant("Doppelt"));
    FObject->GetField("ART_Angelegt").SetValue(TVariant::FromDateTime(EncodeDate(2025, 3, 4)));
    // Key 1 already exists, so the server rejects the insert.
    EXPECT_THROW(FObject->Post(), EnuvDALDatabaseError); // the unique violation
    // The failed Post keeps the insert state and the entered values, and rolls its transaction
    // back.
    EXPECT_EQ(FObject->GetState(), TnuvDataObjectState::dosInsert);
    EXPECT_EQ(Value("ART_Bez").AsString(), "Doppelt");
    EXPECT_EQ(FConnection.Rollbacks, 1);
    EXPECT_FALSE(FConnection.TranActive());
    EXPECT_EQ(Committed("select BEZ from ARTIKEL where NR = 1").AsString(), "Schraube");

    // Only the key is changed; the second Post writes the values kept from the first try.
    FObject->GetField("ART_Nr").SetValue(TVariant(7));
    EXPECT_TRUE(FObject->Post());
    EXPECT_EQ(FObject->GetState(), TnuvDataObjectState::dosNone);
    EXPECT_EQ(Committed("select BEZ from ARTIKEL where NR = 7").AsString(), "Doppelt");
    EXPECT_EQ(Committed("select ANGELEGT from ARTIKEL where NR = 7").AsInteger(), 20250304);
    EXPECT_EQ(Committed("select count(*) from ARTIKEL").AsInteger(), 4);
}

TEST_F(DataObjectTest, FailingUpdateKeepsTheEditAndCancelLeavesItUnwritten)
{
    // The constraint makes the update below fail on the server.
    FDb.Execute("alter table ARTIKEL add constraint CK_LIEFNR check (LIEFNR < 100)");
    ASSERT_TRUE(FObject->Fetch(TVariant(2)));
    FObject->Edit();
    FObject->GetField("ART_Bez").SetValue(TVariant("Mutter M8"));
    FObject->GetField("ART_LiefNr").SetValue(TVariant(100)); // the server refuses the update
    EXPECT_THROW(FObject->Post(), EnuvDALDatabaseError);
    EXPECT_EQ(FObject->GetState(), TnuvDataObjectState::dosEdit);
    EXPECT_EQ(Value("ART_Bez").AsString(), "Mutter M8");
    EXPECT_EQ(Value("ART_LiefNr").AsInteger(), 100);

    // The failed update replaced the select's result: Cancel leaves nothing loaded.
    FObject->Cancel();
    EXPECT_EQ(FObject->GetState(), TnuvDataObjectState::dosNone);
    EXPECT_FALSE(FObject->Post()); // nothing left to write
    EXPECT_EQ(Committed("select BEZ from ARTIKEL where NR = 2").AsString(), "Mutter");
    // The filters of the select are as before the failed Post.
    FObject->Refresh();
    ASSERT_EQ(FObject->GetRecordCount(), 1);
    EXPECT_EQ(Value("ART_Bez").AsString(), "Mutter");

    // With the result open, Cancel goes back to its row.
    FObject->Edit();
    FObject->GetField("ART_Bez").SetValue(TVariant("verworfen"));
    // With the result open, Cancel restores the row's stored value and returns to browse.
    FObject->Cancel();
    EXPECT_EQ(FObject->GetState(), TnuvDataObjectState::dosBrowse);
    EXPECT_EQ(Value("ART_Bez").AsString(), "Mutter");
    // A cancelled insert is dropped, so nothing is written and the table still has three rows.
    FObject->Insert();
    FObject->GetField("ART_Nr").SetValue(TVariant(8));
    FObject->Cancel();
    EXPECT_FALSE(FObject->Post());
    EXPECT_EQ(Committed("select count(*) from ARTIKEL").AsInteger(), 3);
}

TEST_F(DataObjectTest, EditWritesOnlyChangedMainTableFields)
{
    ASSERT_TRUE(FObject->Fetch(TVariant(3)));
    FObject->Edit();
    EXPECT_EQ(FObject->GetState(), TnuvDataObjectState::dosEdit);
    EXPECT_EQ(Value("ART_Bez").AsString(), "Dübel");
    // Only PREIS changed, so BEZ keeps its stored value in the database.
    FObject->GetField("ART_Preis").SetValue(TVariant::FromCurrency(1.25));
    EXPECT_TRUE(FObject->Post());
    EXPECT_EQ(FObject->GetState(), TnuvDataObjectState::dosNone);
    EXPECT_DOUBLE_EQ(Value("ART_Preis").AsDouble(), 1.25);
    EXPECT_DOUBLE_EQ(Committed("select PREIS from ARTIKEL where NR = 3").AsDouble(), 1.25);
    EXPECT_EQ(Committed("select BEZ from ARTIKEL where NR = 3").AsString(), "Dübel");
}

TEST_F(DataObjectTest, EditWithChangesOnlyInJoinedTablesSendsNoStatementButTheTransaction)
{
    ASSERT_TRUE(FObject->Fetch(TVariant(1)));
    FObject->Edit();
    const std::string Select = FObject->GetQuery().SQL();
    // LIF_Name is in the joined table only, so there is no main-table change to write.
    FObject->GetField("LIF_Name").SetValue(TVariant("Gamma"));
    FObject->OnBeforePost = [] { return false; };
    EXPECT_FALSE(FObject->Post()); // the result of DoBeforePost
    EXPECT_EQ(FObject->GetState(), TnuvDataObjectState::dosEdit);
    // The object's query text is unchanged, which shows Post sent no statement.
    EXPECT_EQ(FObject->GetQuery().SQL(), Select);
    // Post still opened a transaction and committed it, although the hook returned false.
    EXPECT_EQ(FConnection.Starts, 1);
    EXPECT_EQ(FConnection.Commits, 1);
    EXPECT_EQ(Committed("select NAME from LIEFERANT where NR = 1").AsString(), "Alpha");
}

TEST_F(DataObjectTest, EditNeedsTheKeyFieldAndTheLoadedRecord)
{
    FObject->Refresh();
    FObject->Insert();
    // The record exists only in the object, not in the result, so Edit cannot refer to a loaded
    // row.
    FObject->GetField("ART_Nr").SetValue(TVariant(99));
    nuvtest::ExpectRaises<EnuvDataObjectDefinition>(
        [&] { FObject->Edit(); }, "EnuvDataObjectDefinition",
        "DataObject \"Test\": Edit nicht möglich, der Datensatz ist nicht geladen");

    auto Other = TnuvCustomDataObject::Create<TTestObject>(FConnection);
    std::string Dod = ArtikelDod;
    // Replaces the first ViewPKName, the one of view Main, with a name of equal length (19
    // characters), so the rest of the text is kept.
    Dod.replace(Dod.find("ViewPKName=\"ART_Nr\""), 19, "ViewPKName=\"Gibts\" ");
    Other->Load(Dod);
    Other->Refresh();
    nuvtest::ExpectRaises<EnuvDataObjectDefinition>(
        [&] { Other->Edit(); }, "EnuvDataObjectDefinition",
        "DataObject \"Test\": Edit nicht möglich, das PK-Feld \"Gibts\" ist in der Datenmenge nicht vorhanden");
}

// One key mode case: the definition's mode and key type, the column declaration for ID, and the
// generator name the trigger may use.
struct TKeyModeCase
{
    const char* Mode;
    const char* KeyType;    // data type in the definition
    const char* ColumnType; // column type of ID
    const char* Sequence;
};

class DataObjectKeyModeTest : public DataObjectTest, public ::testing::WithParamInterface<TKeyModeCase>
{
};

TEST_P(DataObjectKeyModeTest, InsertProducesOrReadsTheKeyAndReReadsTheRecord)
{
    const TKeyModeCase& Case = GetParam();
    // The trigger fills ID from GEN_KT only when the case names a sequence; for the UID modes and
    // the empty mode it leaves ID as given.
    FDb.Execute(std::string("create table KT (ID ") + Case.ColumnType +
                ", TXT varchar(40));"
                "create generator GEN_KT;"
                "set term ^ ;"
                "create trigger KT_BI for KT before insert as begin "
                "if (new.ID is null and '" +
                Case.Sequence +
                "' <> '') then new.ID = gen_id(GEN_KT, 1); end^"
                "set term ; ^");
    auto Object = TnuvCustomDataObject::Create<TTestObject>(FConnection);
    Object->Load(KeyDod("KT", Case.Mode, Case.KeyType, Case.Sequence));
    for (const char* Text : {"erster", "zweiter"})
    {
        SCOPED_TRACE(std::string(Case.Mode) + " " + Text);
        Object->Insert();
        Object->GetField("K_Txt").SetValue(TVariant(Text));
        EXPECT_TRUE(Object->Post());
        EXPECT_EQ(Object->GetState(), TnuvDataObjectState::dosNone);
        const std::string Mode = Case.Mode;
        // Without a key mode there is no key to re-read by, so AfterPostKey stays empty.
        if (Mode.empty())
        {
            EXPECT_TRUE(Object->AfterPostKey.IsEmpty());
            continue;
        }
        // The record was read again by its key.
        ASSERT_EQ(Object->GetRecordCount(), 1);
        EXPECT_EQ(Object->GetField("K_Txt").GetValue().AsString(), Text);
        const std::string Key = Object->GetPKValue().AsString();
        EXPECT_EQ(Key, Object->AfterPostKey.AsString());
        // The fresh generator hands out 1 for the first insert and 2 for the second.
        if (Mode == "SERIL")
        {
            EXPECT_EQ(Key, std::string(Text) == "erster" ? "1" : "2");
        }
        else if (Mode == "UIDSTR")
        {
            // UIDSTR keys are braced uppercase GUIDs with the version digit 4 and a variant digit
            // of 8, 9, A or B.
            EXPECT_TRUE(std::regex_match(Key, std::regex(R"(\{[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-)"
                                                         R"([0-9A-F]{12}\})")))
                << Key;
        }
        else if (Mode == "UIDBIN")
        {
            // UIDBIN keys read as 32 uppercase hex digits without braces or dashes.
            EXPECT_TRUE(std::regex_match(Key, std::regex("[0-9A-F]{32}"))) << Key;
        }
    }
    EXPECT_EQ(Committed("select count(distinct TXT) from KT").AsInteger(), 2);
    if (std::string(Case.Mode).empty())
    {
        // In the empty mode both rows keep a null ID, since neither the object nor the trigger
        // sets one.
        EXPECT_EQ(Committed("select count(*) from KT where ID is null").AsInteger(), 2);
    }
    else
    {
        EXPECT_EQ(Committed("select count(distinct ID) from KT").AsInteger(), 2);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, DataObjectKeyModeTest,
                         ::testing::Values(TKeyModeCase{"SERIL", "Int", "integer not null primary key", "GEN_KT"},
                                           TKeyModeCase{"UIDSTR", "String", "varchar(38) not null primary key", ""},
                                           TKeyModeCase{"UIDBIN", "String", "varchar(32) not null primary key", ""},
                                           TKeyModeCase{"", "Int", "integer", ""}),
                         [](const auto& AInfo) {
                             // An empty mode cannot name a test, so that case is called NONE.
                             return std::string(AInfo.param.Mode).empty() ? std::string("NONE")
                                                                          : std::string(AInfo.param.Mode);
                         });

TEST(DataObjectSerialKeys, TwoProcessesInsertingAtOnceEachReReadTheirOwnRows)
{
    TFbTestDatabase Db;
    // Every insert without an ID takes the next value of GEN_K from the trigger.
    Db.Execute("create table K (ID integer not null primary key, TXT varchar(40), TXT2 varchar(40));"
               "create generator GEN_K;"
               "set term ^ ;"
               "create trigger K_BI for K before insert as begin "
               "if (new.ID is null) then new.ID = gen_id(GEN_K, 1); end^"
               "set term ; ^");
    constexpr int Count = 100;
    auto Start = [&](const char* ATag) {
        // NUV_DO_INSERT_PEER is a program path from the build. The database path, a tag and the
        // row count are passed on its command line, and its error output is merged into the pipe.
        const std::string Command =
            "'" NUV_DO_INSERT_PEER "' '" + Db.Path() + "' " + ATag + " " + std::to_string(Count) + " 2>&1";
        // popen returns null when the program cannot be started; Finish then returns an empty
        // string and the comparison fails.
        return popen(Command.c_str(), "r");
    };
    auto Finish = [](FILE* APipe) {
        std::string Output;
        char Buffer[512];
        // Reads until end of file before pclose, which waits for the process to exit.
        while (APipe && fgets(Buffer, sizeof Buffer, APipe))
            Output += Buffer;
        if (APipe)
            pclose(APipe);
        return Output;
    };
    // Both run at the same time: each moves the generator while the other inserts.
    FILE* First = Start("a");
    // The second process starts before the first is read, so both run at the same time.
    FILE* Second = Start("b");
    EXPECT_EQ(Finish(First), "OK\n");
    EXPECT_EQ(Finish(Second), "OK\n");

    auto Query = Db.Connection().DAOQueryCreate();
    Query->SetSQL("select count(*), count(distinct ID), sum(iif(TXT = TXT2, 1, 0)) from K");
    Query->Open();
    // 2 * Count rows and as many distinct IDs means no generator value was used twice.
    EXPECT_EQ(Query->DataSet().Fields()[0].AsInteger(), 2 * Count);
    EXPECT_EQ(Query->DataSet().Fields()[1].AsInteger(), 2 * Count);
    // The third column counts the rows where TXT equals TXT2.
    EXPECT_EQ(Query->DataSet().Fields()[2].AsInteger(), 2 * Count); // every edit reached its own row
}

TEST_F(DataObjectTest, DeleteRemovesOneRecordInItsTransaction)
{
    // Deleting by key fetches that record, deletes it in its own committed transaction, and leaves
    // the object in browse state.
    FObject->Delete(TVariant(2));
    EXPECT_EQ(FObject->GetState(), TnuvDataObjectState::dosBrowse);
    EXPECT_EQ(Committed("select count(*) from ARTIKEL").AsInteger(), 2);
    ASSERT_TRUE(FObject->Fetch(TVariant(3)));
    // Without an argument, the current record fetched above is deleted.
    FObject->Delete();
    EXPECT_EQ(Committed("select count(*) from ARTIKEL").AsInteger(), 1);
    EXPECT_EQ(FConnection.Commits, 2);
    // A key that is not there is a fetch count error, rolled back.
    EXPECT_THROW(FObject->Delete(TVariant(42)), EnuvDOFetchCountMismatch);
    EXPECT_EQ(FConnection.Rollbacks, 1);
}

TEST_F(DataObjectTest, DeleteAllRunsInOneTransaction)
{
    FObject->Refresh();
    // Returns the number of rows deleted, all in one transaction.
    EXPECT_EQ(FObject->DeleteAll(), 3);
    EXPECT_EQ(FConnection.Starts, 1);
    EXPECT_EQ(FConnection.Commits, 1);
    EXPECT_EQ(Committed("select count(*) from ARTIKEL").AsInteger(), 0);
}

TEST_F(DataObjectTest, DeleteAllWithAFailureInTheMiddleUndoesEverything)
{
    FObject->Refresh();
    int Deletes = 0;
    // The first delete goes through; the second throws from the hook.
    FObject->OnBeforeDelete = [&](const TVariant&) {
        if (++Deletes == 2)
            throw EnuvDataObject("zweites Löschen schlägt fehl");
    };
    nuvtest::ExpectRaises<EnuvDataObject>([&] { FObject->DeleteAll(); }, "EnuvDataObject",
                                          "zweites Löschen schlägt fehl");
    EXPECT_EQ(FConnection.Starts, 1);
    EXPECT_EQ(FConnection.Rollbacks, 1);
    EXPECT_EQ(FConnection.Commits, 0);
    // The rollback also undoes the first delete, so all three rows are still committed.
    EXPECT_EQ(Committed("select count(*) from ARTIKEL").AsInteger(), 3);
    // The filters are cleared so that the count covers the whole table.
    FObject->FilterClear();
    FObject->Refresh();
    EXPECT_EQ(FObject->GetRecordCount(), 3);
}

TEST_F(DataObjectTest, PostOutsideInsertAndEditDoesNothing)
{
    // Post with nothing to write returns false and touches no transaction.
    EXPECT_FALSE(FObject->Post()); // dosNone
    FObject->Refresh();
    EXPECT_FALSE(FObject->Post()); // dosBrowse
    EXPECT_EQ(TransactionCommands(), 0);
}

// ---------------------------------------------------------------------------------------------------------
// Trace

std::string ReadBytes(const std::filesystem::path& AFile)
{
    std::ifstream Stream(AFile, std::ios::binary);
    // A file that cannot be opened yields an empty string.
    return {std::istreambuf_iterator<char>(Stream), std::istreambuf_iterator<char>()};
}

/// The UTF-16 little-endian bytes of an ASCII or Latin-1 text given in UTF-8.
std::string Utf16(const std::string& AText)
{
    std::string Result;
    for (std::size_t I = 0; I < AText.size(); ++I)
    {
        // A lead byte of 0xC0 or above takes the next byte as the rest of a two-byte sequence. For
        // example, "ü" is C3 BC, and ((0xC3 & 0x1F) << 6) | (0xBC & 0x3F) = 0xFC, written as FC
        // 00.
        unsigned Code = static_cast<unsigned char>(AText[I]);
        if (Code >= 0xC0)
            Code = ((Code & 0x1F) << 6) | (static_cast<unsigned char>(AText[++I]) & 0x3F);
        Result += static_cast<char>(Code & 0xFF);
        Result += static_cast<char>(Code >> 8);
    }
    return Result;
}

TEST_F(DataObjectTest, TraceAppendsUtf16EntriesWithTheHeaderLine)
{
    const auto File = nuvtest::ScratchFolder() / "Trace.sql";
    std::filesystem::remove(File);
    TnuvDOTraceSettings::SetTraceFileName(File.string());

    // Tracing off (switch and connection): the file is not touched.
    FObject->Refresh();
    // With tracing off on both the switch and the connection, no file is created.
    EXPECT_FALSE(std::filesystem::exists(File));

    TnuvDOTraceSettings::SetTraceEnabled(true);
    FObject->FilterAdd("A.BEZ <> 'Dübel'");
    FObject->Refresh();
    // Adds a free entry with a comment after the select's entry.
    FObject->AppendToTrace("select 1", "Kommentar");
    const std::string File16 = ReadBytes(File);
    ASSERT_GE(File16.size(), 6U);
    // The file starts with the UTF-16 little-endian byte order mark FF FE, directly followed by
    // the carriage return that opens the first entry.
    EXPECT_EQ(File16.substr(0, 4), std::string("\xFF\xFE\r\0", 4)); // the byte order mark, then the entry
    const std::string Bytes = File16.substr(2);

    // Back to text: every second byte is 0 here except for the umlaut's low byte.
    std::string Text;
    // Every text here is ASCII or Latin-1, so each high byte is zero and the low bytes give one
    // character per code unit.
    for (std::size_t I = 0; I + 1 < Bytes.size(); I += 2)
    {
        ASSERT_EQ(Bytes[I + 1], '\0');
        Text += Bytes[I];
    }
    const std::string Select = FObject->GetQuery().SQL();
    // Entry header: CRLF, "-- ", a timestamp with milliseconds, the object's name and an
    // eight-digit hex number in parentheses, then CRLF.
    const std::regex Entry("\r\n-- \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} Test\\(0x[0-9A-F]{8}\\)\r\n");
    std::smatch Match;
    ASSERT_TRUE(std::regex_search(Text, Match, Entry));
    EXPECT_EQ(Match.position(0), 0);
    // The next header marks where the select's entry ends.
    const std::size_t Second = Text.find("\r\n-- ", Match.length(0));
    ASSERT_NE(Second, std::string::npos);
    // Positions in Text are code units, so they are doubled to cut the matching bytes out of
    // Bytes, which are compared with the UTF-16 form of the select.
    EXPECT_EQ(Bytes.substr(Match.length(0) * 2, Second * 2 - Match.length(0) * 2), Utf16(Select));
    // In the last entry, the comment line and the statement follow each other with no line break,
    // and nothing comes after them.
    const std::string Last = Text.substr(Text.rfind(")\r\n") + 3);
    EXPECT_EQ(Last, "-- Kommentarselect 1");
}

TEST_F(DataObjectTest, ConnectionTraceSwitchAndUnwritableTraceFile)
{
    const auto File = nuvtest::ScratchFolder() / "ConnTrace.sql";
    std::filesystem::remove(File);
    TnuvDOTraceSettings::SetTraceFileName(File.string());
    auto Traced = nuvtest::NewFbConnection(FDb.Path());
    // The connection parameter alone switches tracing on for objects created on it.
    Traced->Parameters().SetValue("SQLTrace", "True");
    Traced->Setup();
    Traced->Open();
    {
        auto Object = TnuvCustomDataObject::Create<TTestObject>(*Traced);
        EXPECT_TRUE(Object->GetTraceEnabled());
        Object->Load(ArtikelDod);
        Object->Refresh();
        EXPECT_TRUE(std::filesystem::exists(File));
        // A trace file that cannot be written never disturbs the data object.
        TnuvDOTraceSettings::SetTraceFileName((nuvtest::ScratchFolder() / "no" / "such" / "dir.sql").string());
        EXPECT_NO_THROW(Object->Refresh());
        EXPECT_EQ(Object->GetRecordCount(), 3);
    }
}

TEST_F(DataObjectTest, TraceCallbackReceivesEachStatementWithItsValuesAsUtf8)
{
    struct TReceived
    {
        std::string ClassName, Text;
    };
    std::vector<TReceived> Received;
    // The callback gets each entry's class name and text as UTF-8.
    TnuvDOTraceSettings::SetTraceCallback([&](const TnuvSQLTraceEntry& AEntry) {
        Received.push_back({std::string(AEntry.ClassName), std::string(AEntry.Text)});
    });
    // Tracing off: nothing; on without a trace file: the callback alone.
    FObject->Refresh();
    EXPECT_TRUE(Received.empty());
    TnuvDOTraceSettings::SetTraceEnabled(true);
    FObject->FilterAdd("ART_Bez", TVariant("Dübel"));
    FObject->Refresh();
    ASSERT_EQ(Received.size(), 1U);
    EXPECT_EQ(Received[0].ClassName, "Test");
    // The entry text is the select followed by one comment line for each bound value, with the ü
    // kept as UTF-8.
    EXPECT_EQ(Received[0].Text, FObject->GetQuery().SQL() + "\r\n-- :ART_Bez = 'Dübel'");

    // A callback that raises never disturbs the data object.
    TnuvDOTraceSettings::SetTraceCallback([](const TnuvSQLTraceEntry&) { throw std::runtime_error("Protokoll voll"); });
    EXPECT_NO_THROW(FObject->Refresh());
    EXPECT_EQ(FObject->GetRecordCount(), 1);
}

// ---------------------------------------------------------------------------------------------------------
// Definition files by class name

class TOrder : public TnuvDataObject
{
    friend class TnuvCustomDataObject;

  public:
    // Built once, on first use. It names the class, links to TnuvDataObject as its ancestor, and
    // gives the factory the manager calls.
    static const TnuvDataObjectClass& ClassInfo()
    {
        static const TnuvDataObjectClass Info("TOrder", &TnuvDataObject::ClassInfo(), &Construct<TOrder>);
        return Info;
    }
    const TnuvDataObjectClass& ClassType() const noexcept override { return ClassInfo(); }

  protected:
    using TnuvDataObject::TnuvDataObject;
};

class TOrderPos : public TOrder
{
    friend class TnuvCustomDataObject;

  public:
    static const TnuvDataObjectClass& ClassInfo()
    {
        // Links to TOrder, so a definition search for TOrderPos can fall back to TOrder's file.
        static const TnuvDataObjectClass Info("TOrderPos", &TOrder::ClassInfo(), &Construct<TOrderPos>);
        return Info;
    }
    const TnuvDataObjectClass& ClassType() const noexcept override { return ClassInfo(); }

  protected:
    using TOrder::TOrder;
};

TEST_F(DataObjectTest, DefinitionFileIsFoundByClassNameThroughTheAncestors)
{
    const auto Config = nuvtest::ScratchFolder() / "Config";
    std::filesystem::create_directories(Config / "DOD");
    // Definition files are looked up in the DOD subfolder of the folder this provider returns.
    SetDODConfigFolderProvider([Config] { return Config.string(); });
    TnuvDataObjectManager Manager;
    TnuvDataObjectManager::RegisterClass(TOrderPos::ClassInfo());

    // The lookup by name ignores case; with no file for the class or its ancestors, creating the
    // object raises.
    nuvtest::ExpectRaises<EnuvDataObjectDefinition>(
        [&] { Manager.CreateInstance(FConnection, "torderpos"); }, "EnuvDataObjectDefinition",
        "Definition für Datenobjekt TOrderPos kann nicht initialisiert werden, es wurde keine "
        "Definitionsdatei gefunden.");

    // Only the ancestor's file exists, so TOrderPos is built from Order.dod while keeping its own
    // class name OrderPos.
    std::ofstream(Config / "DOD" / "Order.dod") << ArtikelDod;
    auto Object = Manager.CreateInstance(FConnection, TOrderPos::ClassInfo());
    EXPECT_EQ(Object->ClassName(), "TOrderPos");
    EXPECT_EQ(Object->GetDOClassName(), "OrderPos");
    EXPECT_EQ(Object->GetDefinitionFileName(), (Config / "DOD" / "Order.dod").string());
    Object->Refresh();
    EXPECT_EQ(Object->GetRecordCount(), 3);

    // Once OrderPos.dod exists, it takes precedence over the ancestor's file, as its table alias K
    // shows.
    std::ofstream(Config / "DOD" / "OrderPos.dod") << KeyDod("ARTIKEL", "CUSTM", "Int", "");
    Object = Manager.CreateInstance(FConnection, "TOrderPos");
    EXPECT_EQ(Object->GetDefinitionFileName(), (Config / "DOD" / "OrderPos.dod").string());
    EXPECT_EQ(Object->GetDODef().GetMainTableAlias(), "K");
    EXPECT_TRUE(TOrderPos::ClassInfo().InheritsFrom(TnuvDataObject::ClassInfo()));
    nuvtest::ExpectRaises<EnuvDataObject>(
        [&] { Manager.CreateInstance(FConnection, "TUnbekannt"); }, "EnuvDataObject",
        "DataObjectManager: die Datenobjekt-Klasse \"TUnbekannt\" ist nicht registriert");
    // Removes the provider so that later tests do not search this scratch folder.
    SetDODConfigFolderProvider(nullptr);
}

TEST_F(DataObjectTest, DefinitionLoadedFromAFilePathWithoutAClass)
{
    const auto Folder = nuvtest::ScratchFolder() / "anywhere";
    std::filesystem::create_directories(Folder);
    const std::string File = (Folder / "Artikelliste.dod").string();
    std::ofstream(File) << ArtikelDod;
    const TnuvDataObjectManager Manager;

    const auto Object = Manager.CreateInstanceFromFile(FConnection, File);
    // Without a registered class, the object is a plain TnuvCustomDataObject, and its class name
    // comes from the file name without extension.
    EXPECT_EQ(Object->ClassName(), "TnuvCustomDataObject");
    EXPECT_EQ(Object->GetDODef().GetDOClassName(), "Artikelliste");
    // Articles 2 and 3 match; the first row is article 2.
    Object->FilterAdd("ART_Nr", TVariant(2), ">=");
    Object->Refresh();
    EXPECT_EQ(Object->GetRecordCount(), 2);
    EXPECT_EQ(Object->GetField("ART_Bez").GetValue().AsString(), "Mutter");

    const std::string Missing = (Folder / "Fehlt.dod").string();
    // A missing file raises, and the message names the full path.
    nuvtest::ExpectRaises<EnuvDataObjectDefinition>(
        [&] { Manager.CreateInstanceFromFile(FConnection, Missing); }, "EnuvDataObjectDefinition",
        "Definition für Datenobjekt Fehlt kann nicht initialisiert werden. Definitionsdatei \"" + Missing +
            "\" existiert nicht.");
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// On a Firebird server

namespace
{

class DataObjectServerTest : public DataObjectTest
{
  protected:
    // Runs the fixture's tables and data on a Firebird server instead of the embedded engine.
    DataObjectServerTest() : DataObjectTest(nuvtest::TFbTarget::Server) {}
};

} // namespace

TEST_F(DataObjectServerTest, ReadsAndWritesOverTheWireAndTracesNoPassword)
{
    const auto File = nuvtest::ScratchFolder() / "ServerTrace.sql";
    std::filesystem::remove(File);
    TnuvDOTraceSettings::SetTraceFileName(File.string());
    TnuvDOTraceSettings::SetTraceEnabled(true);

    FObject->Refresh();
    EXPECT_EQ(FObject->GetRecordCount(), 3);
    FObject->Insert();
    FObject->GetField("ART_Nr").SetValue(TVariant(10));
    FObject->GetField("ART_Bez").SetValue(TVariant("Nagel"));
    EXPECT_TRUE(FObject->Post());
    EXPECT_EQ(Committed("select BEZ from ARTIKEL where NR = 10").AsString(), "Nagel");
    FObject->Edit();
    FObject->GetField("ART_Bez").SetValue(TVariant("Stahlnagel"));
    EXPECT_TRUE(FObject->Post());
    EXPECT_EQ(Committed("select BEZ from ARTIKEL where NR = 10").AsString(), "Stahlnagel");
    // Deletes the current record, which is article 10, read again after the last Post.
    FObject->Delete();
    EXPECT_EQ(Committed("select count(*) from ARTIKEL where NR = 10").AsInteger(), 0);

    const std::string Trace = ReadBytes(File);
    EXPECT_NE(Trace.find(Utf16("Stahlnagel")), std::string::npos);
    // The server password must appear in the trace neither as UTF-16 nor as raw bytes.
    EXPECT_EQ(Trace.find(Utf16(nuvtest::FbTestServer().Password())), std::string::npos);
    EXPECT_EQ(Trace.find(nuvtest::FbTestServer().Password()), std::string::npos);
}
