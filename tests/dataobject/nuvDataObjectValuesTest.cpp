// Every data type of a definition, written by a data object (Insert + Post and Edit + Post) and read
// back through the data object and through a plain query, and copied into a memory table, on a real embedded Firebird
// database and, for the generic ODBC layer, on the SQLite ODBC driver.

#include "dataobject/nuvDataObject.h"

#include "dal/OdbcTestSupport.h"
#include "dataobject/TextDataObject.h"
#include "dal/nuvDALQuery.h"
#include "dataobject/nuvMemTable.h"
#include "dataset/nuvDataSet.h"
#include "foundation/nuvDateTime.h"
#include "testsupport/FbTestDatabase.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

using namespace nuv;

namespace
{

/// A data object whose definition comes from a text.
class TValuesObject : public nuvtest::TTextDataObject<TValuesObject>
{
    friend class TnuvCustomDataObject;

  public:
    static constexpr const char* ObjectClassName = "TValues";

  protected:
    using TTextDataObject::TTextDataObject;
};

/// Table V: the key ID and one column per data type.
const char* const ValuesDod = R"(<?xml version="1.0" encoding="UTF-8"?>
<DataObject MainTableAlias="V" MainTablePKName="V_Id" MainTablePKValueMode="CUSTM" MainViewName="Main">
  <Tables><Table Name="V" Alias="V" FieldPrefix="V"/></Tables>
  <Fields>
    <Field FieldAlias="V_Id" TblAlias="V" Name="ID" DataType="Int"/>
    <Field FieldAlias="V_String" TblAlias="V" Name="S" DataType="String" Width="200"/>
    <Field FieldAlias="V_Int" TblAlias="V" Name="I" DataType="Int"/>
    <Field FieldAlias="V_IntDate" TblAlias="V" Name="ID8" DataType="IntDate"/>
    <Field FieldAlias="V_IntTime" TblAlias="V" Name="IT6" DataType="IntTime"/>
    <Field FieldAlias="V_Date" TblAlias="V" Name="D" DataType="Date"/>
    <Field FieldAlias="V_Time" TblAlias="V" Name="T" DataType="Time"/>
    <Field FieldAlias="V_DateTime" TblAlias="V" Name="DT" DataType="DateTime"/>
    <Field FieldAlias="V_Boolean" TblAlias="V" Name="B" DataType="Boolean"/>
    <Field FieldAlias="V_Float" TblAlias="V" Name="F" DataType="Float"/>
    <Field FieldAlias="V_Money" TblAlias="V" Name="M" DataType="Money"/>
    <Field FieldAlias="V_Memo" TblAlias="V" Name="MEMO" DataType="Memo"/>
  </Fields>
  <Views>
    <View Name="Main" ViewPKName="V_Id">
      <Fields>
        <Field TblFieldAlias="V_Id"/><Field TblFieldAlias="V_String"/><Field TblFieldAlias="V_Int"/>
        <Field TblFieldAlias="V_IntDate"/><Field TblFieldAlias="V_IntTime"/><Field TblFieldAlias="V_Date"/>
        <Field TblFieldAlias="V_Time"/><Field TblFieldAlias="V_DateTime"/><Field TblFieldAlias="V_Boolean"/>
        <Field TblFieldAlias="V_Float"/><Field TblFieldAlias="V_Money"/><Field TblFieldAlias="V_Memo"/>
      </Fields>
    </View>
  </Views>
</DataObject>
)";

TVariant Date(int AYear, int AMonth, int ADay)
{
    return TVariant::FromDateTime(EncodeDate(AYear, AMonth, ADay));
}

TVariant Time(int AHour, int AMinute, int ASecond, int AMillisecond = 0)
{
    return TVariant::FromDateTime(EncodeTime(AHour, AMinute, ASecond, AMillisecond));
}

TVariant Stamp(int AYear, int AMonth, int ADay, int AHour, int AMinute, int ASecond, int AMillisecond)
{
    const TDateTime Day = EncodeDate(AYear, AMonth, ADay);
    const TDateTime Clock = EncodeTime(AHour, AMinute, ASecond, AMillisecond);
    return TVariant::FromDateTime(Day < 0 ? Day - Clock : Day + Clock);
}

/// A text of ALength characters with umlauts, euro signs and emoji.
std::string LongText(std::size_t ALength)
{
    const char* const Pieces[] = {"ä", "Ö", "ß", "€", "😀", "x", "\r\n"};
    std::string Text;
    for (std::size_t I = 0; I < ALength; ++I)
        Text += Pieces[I % std::size(Pieces)];
    return Text;
}

struct TValueCase
{
    const char* Field;
    const char* Column;
    TVariant Value;  // as the program sets it
    TVariant Stored; // as a plain query reads the column
    /// SQLite keeps numbers as REAL and hands them to its ODBC driver as text of 15 significant digits:
    /// values that need more are beyond what that database can give back, whatever the ODBC layer does.
    bool BeyondSqlite = false;
};

std::vector<TValueCase> ValueCases()
{
    const TVariant Null = TVariant::Null();
    return {
        {"V_String", "S", TVariant("Grüße, 1 € und 😀 von O'Brien"), TVariant("Grüße, 1 € und 😀 von O'Brien")},
        {"V_String", "S", TVariant(""), TVariant("")},
        {"V_String", "S", Null, Null},
        {"V_Int", "I", TVariant(-2147483647 - 1), TVariant(-2147483647 - 1)},
        {"V_Int", "I", TVariant(2147483647), TVariant(2147483647)},
        {"V_Int", "I", Null, Null},
        {"V_IntDate", "ID8", Date(1, 1, 1), TVariant(10101)},
        {"V_IntDate", "ID8", Date(9999, 12, 31), TVariant(99991231)},
        {"V_IntDate", "ID8", Null, Null},
        {"V_IntTime", "IT6", Time(23, 59, 59), TVariant(235959)},
        {"V_IntTime", "IT6", Time(0, 0, 1), TVariant(1)},
        {"V_Date", "D", Date(1, 1, 1), Date(1, 1, 1)},
        {"V_Date", "D", Date(1980, 5, 17), Date(1980, 5, 17)},
        {"V_Date", "D", Date(9999, 12, 31), Date(9999, 12, 31)},
        {"V_Date", "D", Null, Null},
        {"V_Time", "T", Time(14, 30, 0), Time(14, 30, 0)},
        {"V_Time", "T", Time(12, 0, 0, 123), Time(12, 0, 0, 123)},
        {"V_Time", "T", Time(23, 59, 59, 999), Time(23, 59, 59, 999)},
        {"V_Time", "T", Null, Null},
        {"V_DateTime", "DT", Stamp(1, 1, 1, 0, 0, 0, 0), Stamp(1, 1, 1, 0, 0, 0, 0)},
        {"V_DateTime", "DT", Stamp(1899, 12, 29, 6, 0, 0, 1), Stamp(1899, 12, 29, 6, 0, 0, 1)},
        {"V_DateTime", "DT", Stamp(2024, 2, 29, 12, 0, 0, 123), Stamp(2024, 2, 29, 12, 0, 0, 123)},
        {"V_DateTime", "DT", Stamp(9999, 12, 31, 23, 59, 59, 999), Stamp(9999, 12, 31, 23, 59, 59, 999)},
        {"V_DateTime", "DT", Null, Null},
        {"V_Boolean", "B", TVariant(true), TVariant(true)},
        {"V_Boolean", "B", TVariant(false), TVariant(false)},
        {"V_Boolean", "B", Null, Null},
        {"V_Float", "F", TVariant(1.0 / 3.0), TVariant(1.0 / 3.0), true},
        {"V_Float", "F", TVariant(0.1), TVariant(0.1)},
        {"V_Float", "F", TVariant(-1.7976931348623157e308), TVariant(-1.7976931348623157e308), true},
        {"V_Float", "F", TVariant(4.9e-324), TVariant(4.9e-324)},
        {"V_Float", "F", Null, Null},
        {"V_Money", "M", TVariant::FromCurrencyScaled(1234567890123456), TVariant::FromCurrencyScaled(1234567890123456),
         true},
        {"V_Money", "M", TVariant::FromCurrencyScaled(123456789012345678),
         TVariant::FromCurrencyScaled(123456789012345678), true},
        {"V_Money", "M", TVariant::FromCurrencyScaled(-1), TVariant::FromCurrencyScaled(-1)},
        {"V_Money", "M", Null, Null},
        {"V_Memo", "MEMO", TVariant(LongText(80000)), TVariant(LongText(80000))},
        {"V_Memo", "MEMO", TVariant("kurz: äöü €"), TVariant("kurz: äöü €")},
        {"V_Memo", "MEMO", Null, Null},
    };
}

std::string Describe(const TVariant& AValue)
{
    if (AValue.IsNull())
        return "Null";
    if (AValue.VarType() == varDate)
    {
        const TDateParts D = DecodeDate(AValue.AsDateTime());
        const TTimeParts T = DecodeTime(AValue.AsDateTime());
        char Text[64];
        std::snprintf(Text, sizeof Text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", D.Year, D.Month, D.Day, T.Hour, T.Minute,
                      T.Second, T.Millisecond);
        return Text;
    }
    if (AValue.VarType() == varCurrency)
        return std::to_string(AValue.AsCurrencyScaled()) + "/10000";
    if (AValue.VarType() == varDouble)
    {
        char Text[64];
        std::snprintf(Text, sizeof Text, "%.17g", AValue.AsDouble());
        return Text;
    }
    const std::string Text = AValue.AsString();
    return Text.size() > 60 ? Text.substr(0, 60) + "... (" + std::to_string(Text.size()) + " bytes)" : Text;
}

/// Exactly the same value: money to the last of its four decimals, doubles to the last bit, dates and
/// times to the millisecond.
::testing::AssertionResult SameValue(const TVariant& AActual, const TVariant& AExpected)
{
    bool Same = false;
    if (AExpected.IsNull() || AActual.IsNull())
        Same = AExpected.IsNull() && AActual.IsNull();
    else if (AExpected.VarType() == varCurrency)
        Same = AActual.IsNumeric() && AActual.AsCurrencyScaled() == AExpected.AsCurrencyScaled();
    else if (AExpected.VarType() == varDate)
        Same = AActual.VarType() == varDate && Describe(AActual) == Describe(AExpected);
    else if (AExpected.VarType() == varDouble)
        Same = AActual.IsNumeric() && AActual.AsDouble() == AExpected.AsDouble();
    else
        Same = AActual == AExpected;
    if (Same)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << Describe(AActual) << ", expected " << Describe(AExpected);
}

/// A database kind the values are written to.
struct TValuesBackend
{
    const char* Name;
    bool IsSqlite;
    /// A set-up connection on a fresh database holding table V.
    std::function<std::shared_ptr<void>(std::unique_ptr<TnuvDALConnection>&)> Prepare;
};

class DataObjectValuesTest : public ::testing::TestWithParam<TValuesBackend>
{
  protected:
    void SetUp() override
    {
        FKeep = GetParam().Prepare(FConnection);
        FConnection->Open();
        FObject = TnuvCustomDataObject::Create<TValuesObject>(*FConnection);
        FObject->Load(ValuesDod);
    }

    /// The column as a plain query on the connection reads it.
    TVariant Plain(const char* AColumn, int AKey)
    {
        auto Query = FConnection->DAOQueryCreate();
        Query->SetSQL(std::string("select ") + AColumn + " from V where ID = " + std::to_string(AKey));
        Query->Open();
        EXPECT_FALSE(Query->DataSet().Eof());
        return Query->DataSet().Fields()[0].AsVariant();
    }

    void ExpectWritten(const TValueCase& ACase, int AKey)
    {
        ASSERT_TRUE(FObject->Fetch(TVariant(AKey)));
        EXPECT_TRUE(SameValue(FObject->GetField(ACase.Field).GetValue(), ACase.Value)) << "data object";
        EXPECT_TRUE(SameValue(Plain(ACase.Column, AKey), ACase.Stored)) << "plain query";
    }

    std::shared_ptr<void> FKeep; // what the backend keeps alive for the connection (a database file)
    std::unique_ptr<TnuvDALConnection> FConnection;
    std::unique_ptr<TValuesObject> FObject;
};

TEST_P(DataObjectValuesTest, EveryDataTypeIsWrittenAndReadBackExactly)
{
    const std::vector<TValueCase> Cases = ValueCases();
    for (std::size_t I = 0; I < Cases.size(); ++I)
    {
        const TValueCase& Case = Cases[I];
        if (Case.BeyondSqlite && GetParam().IsSqlite)
            continue;
        const int Key = static_cast<int>(I) + 1;
        SCOPED_TRACE(std::string(Case.Field) + " = " + Describe(Case.Value));
        {
            SCOPED_TRACE("Insert + Post");
            FObject->Insert();
            FObject->GetField("V_Id").SetValue(TVariant(Key));
            FObject->GetField(Case.Field).SetValue(Case.Value);
            ASSERT_TRUE(FObject->Post());
            ExpectWritten(Case, Key);
        }
        {
            SCOPED_TRACE("Edit + Post");
            FObject->Insert();
            FObject->GetField("V_Id").SetValue(TVariant(Key + 1000));
            ASSERT_TRUE(FObject->Post());
            FObject->Edit();
            FObject->GetField(Case.Field).SetValue(Case.Value);
            FObject->Post();
            ExpectWritten(Case, Key + 1000);
        }
        {
            // The update requires the value read to be still there: read back, it must compare equal.
            SCOPED_TRACE("Edit of the value read");
            ASSERT_TRUE(FObject->Fetch(TVariant(Key)));
            FObject->Edit();
            // IT6 is NOT NULL, which SQLite's driver does not report: it gets another time instead.
            const bool NotNull = std::string(Case.Field) == "V_IntTime";
            FObject->GetField(Case.Field).SetValue(NotNull ? Time(12, 0, 0) : TVariant::Null());
            EXPECT_NO_THROW(FObject->Post());
        }
    }
}

TEST_P(DataObjectValuesTest, EveryDataTypeIsCopiedExactly)
{
    // One row per case, holding the case's value (the other columns Null), and a row of Nulls only.
    const std::vector<TValueCase> Cases = ValueCases();
    for (std::size_t I = 0; I < Cases.size(); ++I)
    {
        if (Cases[I].BeyondSqlite && GetParam().IsSqlite)
            continue;
        FObject->Insert();
        FObject->GetField("V_Id").SetValue(TVariant(static_cast<int>(I) + 1));
        FObject->GetField(Cases[I].Field).SetValue(Cases[I].Value);
        ASSERT_TRUE(FObject->Post());
    }
    // The 0 that stands for "no date" and "no time", as other programs write it.
    auto Insert = FConnection->DAOQueryCreate();
    Insert->SetSQL("insert into V (ID, I, ID8, IT6) values (1000, 0, 0, 0)");
    Insert->Execute();
    FObject->FilterClear(); // Post re-read the last row by its key
    FObject->Refresh();
    TnuvMemTable Table;
    FObject->DataCopyToDataset(Table);
    for (std::size_t I = 0; I < Cases.size(); ++I)
    {
        const TValueCase& Case = Cases[I];
        if (Case.BeyondSqlite && GetParam().IsSqlite)
            continue;
        SCOPED_TRACE(std::string(Case.Field) + " = " + Describe(Case.Value));
        ASSERT_TRUE(Table.Locate("V_Id", TVariant(static_cast<int>(I) + 1)));
        EXPECT_TRUE(SameValue(Table.FieldByName(Case.Field).AsVariant(), Case.Value));
        EXPECT_TRUE(Table.FieldByName(Case.Field == std::string("V_String") ? "V_Memo" : "V_String").IsNull());
    }
    // Every value of every row, the Nulls and the 0 of integer-coded columns included, as the data
    // object's fields give it.
    FObject->Refresh();
    int Rows = 0;
    for (bool OnRow = FObject->First(); OnRow; OnRow = FObject->Next(), ++Rows)
    {
        ASSERT_TRUE(Table.Locate("V_Id", FObject->GetField("V_Id").GetValue()));
        for (int I = 0; I < FObject->GetFieldCount(); ++I)
        {
            const TnuvDataObjectField Field = FObject->GetFieldByIndex(I);
            SCOPED_TRACE(Table.FieldByName("V_Id").AsString() + ": " + Field.GetFieldName());
            EXPECT_TRUE(SameValue(Table.FieldByName(Field.GetFieldName()).AsVariant(), Field.GetValue()));
        }
    }
    EXPECT_EQ(Rows, Table.RecordCount());
    ASSERT_TRUE(Table.Locate("V_Id", TVariant(1000)));
    EXPECT_EQ(Table.FieldByName("V_Int").AsVariant(), TVariant(0));
    EXPECT_TRUE(Table.FieldByName("V_IntDate").IsNull());
    EXPECT_TRUE(Table.FieldByName("V_IntTime").IsNull());
}

TEST_P(DataObjectValuesTest, NoIntegerDateIsZeroOnlyWhereTheColumnTakesNoNull)
{
    FObject->Insert();
    FObject->GetField("V_Id").SetValue(TVariant(1));
    FObject->GetField("V_IntDate").SetValue(Date(2024, 3, 1));
    FObject->GetField("V_IntTime").SetValue(Time(12, 0, 0));
    ASSERT_TRUE(FObject->Post());
    FObject->Edit();
    FObject->GetField("V_IntDate").SetValue(TVariant::Null());
    FObject->GetField("V_IntTime").SetValue(TVariant::Null());
    if (GetParam().IsSqlite)
    {
        // SQLite's driver reports no column as NOT NULL: the null goes out as null and the database refuses it.
        EXPECT_THROW(FObject->Post(), EnuvDALDatabaseError);
        return;
    }
    ASSERT_TRUE(FObject->Post());
    EXPECT_TRUE(FObject->GetField("V_IntDate").GetValue().IsNull());
    EXPECT_TRUE(FObject->GetField("V_IntTime").GetValue().IsNull()); // 0 reads as empty
    EXPECT_TRUE(Plain("ID8", 1).IsNull());
    EXPECT_EQ(Plain("IT6", 1).AsInteger(), 0); // IT6 is NOT NULL
}

std::shared_ptr<void> PrepareFirebird(std::unique_ptr<TnuvDALConnection>& AConnection)
{
    auto Db = std::make_shared<nuvtest::TFbTestDatabase>();
    Db->Execute(
        "create table V (ID integer not null primary key, S varchar(200) character set UTF8, I integer,"
        " ID8 integer, IT6 integer default 0 not null, D date, T time, DT timestamp, B boolean, F double precision,"
        " M numeric(18, 4), MEMO blob sub_type text character set UTF8)");
    AConnection = nuvtest::NewFbConnection(Db->Path());
    return Db;
}

// SQLite stands in for the server behind the generic ODBC layer: the transaction statements of the
// SQL Server dialect are given to it in its own words.
std::shared_ptr<void> PrepareSqlite(std::unique_ptr<TnuvDALConnection>& AConnection)
{
    nuvtest::PrepareOdbcEnvironment();
    auto Connection = nuvtest::NewSqliteConnection();
    Connection->SetStatementHook([](std::string& ASQL) {
        for (const char* Command : {"begin", "commit", "rollback"})
            if (ASQL == std::string(Command) + " tran")
                ASQL = Command;
    });
    auto Query = Connection->DAOQueryCreate();
    Query->SetSQL("create table V (ID integer not null primary key, S varchar(200), I integer, ID8 integer,"
                  " IT6 integer default 0 not null, D date, T time, DT timestamp, B boolean, F double, M numeric(18, "
                  "4), MEMO text)");
    Query->Execute();
    Query.reset();
    AConnection = std::move(Connection);
    return nullptr;
}

INSTANTIATE_TEST_SUITE_P(Backends, DataObjectValuesTest,
                         ::testing::Values(TValuesBackend{"Firebird", false, &PrepareFirebird},
                                           TValuesBackend{"SqliteOdbc", true, &PrepareSqlite}),
                         [](const auto& AInfo) { return std::string(AInfo.param.Name); });

} // namespace
