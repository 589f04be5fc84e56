// Value filters of data objects on embedded Firebird: every operator of the fixed set, lists, computed
// fields, operators that are refused, and the literals of FilterBuild, which find the rows the bound
// values find.

#include "dataobject/nuvDataObject.h"

#include "dataobject/TextDataObject.h"
#include "foundation/nuvDateTime.h"
#include "testsupport/ExpectRaises.h"
#include "testsupport/FbTestDatabase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace nuv;

namespace
{

class TFiltered : public nuvtest::TTextDataObject<TFiltered>
{
    friend class TnuvCustomDataObject;

  public:
    static constexpr const char* ObjectClassName = "TFiltered";

  protected:
    using TTextDataObject::TTextDataObject;
};

// T_Wert has an Expression instead of a column name, so filters on it compare T.MENGE * T.PREIS.
// The view shows only T_Id, T_Name and T_Wert, but the tests filter on other fields of the
// definition too. The order by T_Id keeps the lists of keys comparable.
const char* const FilterDod = R"(<?xml version="1.0" encoding="UTF-8"?>
<DataObject MainTableAlias="T" MainTablePKName="T_Id" MainTablePKValueMode="CUSTM" MainViewName="Main">
  <Tables><Table Name="OBST" Alias="T" FieldPrefix="T"/></Tables>
  <Fields>
    <Field FieldAlias="T_Id" TblAlias="T" Name="ID" DataType="Int"/>
    <Field FieldAlias="T_Name" TblAlias="T" Name="NAME" DataType="String" Width="40"/>
    <Field FieldAlias="T_Menge" TblAlias="T" Name="MENGE" DataType="Int"/>
    <Field FieldAlias="T_Preis" TblAlias="T" Name="PREIS" DataType="Money"/>
    <Field FieldAlias="T_Wert" TblAlias="T" Expression="T.MENGE * T.PREIS" DataType="Money"/>
    <Field FieldAlias="T_Bo" TblAlias="T" Name="BO" DataType="Boolean"/>
    <Field FieldAlias="T_Ti" TblAlias="T" Name="TI" DataType="Time"/>
    <Field FieldAlias="T_Ts" TblAlias="T" Name="TS" DataType="DateTime"/>
    <Field FieldAlias="T_D" TblAlias="T" Name="D" DataType="Date"/>
    <Field FieldAlias="T_Dbl" TblAlias="T" Name="DBL" DataType="Float"/>
  </Fields>
  <Views>
    <View Name="Main" ViewPKName="T_Id">
      <Fields><Field TblFieldAlias="T_Id"/><Field TblFieldAlias="T_Name"/><Field TblFieldAlias="T_Wert"/></Fields>
      <OrderBy><Field TblFieldAlias="T_Id"/></OrderBy>
    </View>
  </Views>
</DataObject>
)";

class DataObjectFilterTest : public ::testing::Test
{
  protected:
    DataObjectFilterTest()
    {
        // Row 3 is null in BO, TI, TS, D and DBL. The times and timestamps of rows 1, 2 and 4
        // carry milliseconds, so a literal that lost them would find different rows.
        FDb.Execute("create table OBST (ID integer not null primary key, NAME varchar(40), MENGE integer, "
                    "PREIS numeric(15,2), BO boolean, TI time, TS timestamp, D date, DBL double precision);"
                    "insert into OBST values (1, 'Apfel', 2, 1.50, true, '08:00:00', '2024-01-31 13:05:09.123', "
                    "'2024-01-31', 0.1);"
                    "insert into OBST values (2, 'Birne', 5, 0.80, false, '13:05:09.123', '2024-01-31 13:05:09', "
                    "'2024-02-01', 2.5);"
                    "insert into OBST values (3, 'Apfelsine', 10, 0.30, null, null, null, null, null);"
                    "insert into OBST values (4, 'Kiwi', 1, 9.99, true, '23:59:59', '2023-12-31 23:59:59.999', "
                    "'2023-12-31', -1);");
        FObject = TnuvCustomDataObject::Create<TFiltered>(FDb.Connection());
        FObject->Load(FilterDod);
    }

    /// The keys of the rows the select finds with its filters now.
    std::vector<int> Rows()
    {
        // Refresh runs the select again with the current filters. First and Next return false once
        // there is no row, which ends the loop.
        std::vector<int> Result;
        FObject->Refresh();
        for (bool On = FObject->First(); On; On = FObject->Next())
            Result.push_back(FObject->GetField("T_Id").GetValue().AsInteger());
        return Result;
    }
    /// The rows of the bound filter, after checking that the runnable text of FilterBuild finds the same.
    std::vector<int> BoundRowsSameAsLiteral(const char* AField, const TVariant& AValue, const char* AOperator)
    {
        // FilterClear before each run, so the literal and the bound filter are never combined.
        FObject->FilterClear();
        // FilterBuild returns the condition with the value written into it. The one-argument
        // FilterAdd adds that text as it is.
        FObject->FilterAdd(FObject->FilterBuild(AField, AValue, AOperator));
        const std::vector<int> Literal = Rows();
        FObject->FilterClear();
        // The three-argument FilterAdd binds the value as a parameter instead, as the "in" check
        // below shows.
        FObject->FilterAdd(AField, AValue, AOperator);
        const std::vector<int> Bound = Rows();
        // On a mismatch, the message shows the literal text that was run.
        EXPECT_EQ(Literal, Bound) << FObject->FilterBuild(AField, AValue, AOperator);
        return Bound;
    }

    nuvtest::TFbTestDatabase FDb;
    std::unique_ptr<TFiltered> FObject;
};

TEST_F(DataObjectFilterTest, EveryOperatorFindsItsRowsBoundAndAsLiteral)
{
    // An array with lower bound 0 holding 1, 5 and 10.
    const TVariant Three = TVariant::FromArray(0, {TVariant(1), TVariant(5), TVariant(10)});
    struct TCase
    {
        const char* Field;
        TVariant Value;
        const char* Operator;
        std::vector<int> Rows;
    };
    // MENGE is 2, 5, 10 and 1 in rows 1 to 4, so "<= 5" keeps 2, 5 and 1, giving rows {1, 2, 4}.
    // Operators match in any letter case and with doubled spaces. T_Wert is 3.00, 4.00, 3.00 and
    // 9.99.
    const TCase Cases[] = {
        {"T_Menge", TVariant(5), "=", {2}},
        {"T_Menge", TVariant(5), "<>", {1, 3, 4}},
        {"T_Menge", TVariant(5), "!=", {1, 3, 4}},
        {"T_Menge", TVariant(5), "<", {1, 4}},
        {"T_Menge", TVariant(5), "<=", {1, 2, 4}},
        {"T_Menge", TVariant(5), ">", {3}},
        {"T_Menge", TVariant(5), ">=", {2, 3}},
        {"T_Name", TVariant("Apfel%"), "like", {1, 3}},
        {"T_Name", TVariant("Apfel%"), "NOT  Like", {2, 4}},
        {"T_Name", TVariant("Apf"), "Starting With", {1, 3}},
        {"T_Name", TVariant("sine"), "containing", {3}},
        {"T_Menge", Three, "in", {2, 3, 4}},
        {"T_Menge", Three, "not in", {1}},
        {"T_Menge", TVariant(10), "in", {3}}, // a single value is a list of one
        // A computed field compares its expression.
        {"T_Wert", TVariant::FromCurrency(4), ">=", {2, 4}},
        {"T_Wert", TVariant::FromCurrency(3), "=", {1, 3}},
    };
    for (const TCase& Case : Cases)
    {
        SCOPED_TRACE(std::string(Case.Field) + " " + Case.Operator);
        EXPECT_EQ(BoundRowsSameAsLiteral(Case.Field, Case.Value, Case.Operator), Case.Rows);
    }
    // "in" binds one parameter per element.
    FObject->FilterClear();
    // The three elements become parameters T_Menge, T_Menge_2 and T_Menge_3.
    FObject->FilterAdd("T_Menge", Three, "in");
    EXPECT_EQ(FObject->GetDODef().GetSQLFilter(), "(T.MENGE in (:T_Menge, :T_Menge_2, :T_Menge_3))");
    // A computed field's expression is wrapped in parentheses before the operator.
    EXPECT_EQ(FObject->FilterBuild("T_Wert", TVariant(3), ">"), "(T.MENGE * T.PREIS) > 3");
    // An empty value with "<>" becomes "is not null" rather than a comparison.
    EXPECT_EQ(FObject->FilterBuild("T_Wert", TVariant(), "<>"), "(T.MENGE * T.PREIS) is not null");
}

TEST_F(DataObjectFilterTest, LiteralsFindTheRowsOfTheBoundValues)
{
    // Row 1 has this timestamp to the millisecond. Row 2 has the same second without milliseconds,
    // so only row 1 may match.
    const TDateTime Ts = EncodeDate(2024, 1, 31) + EncodeTime(13, 5, 9, 123);
    struct TCase
    {
        const char* Field;
        TVariant Value;
        std::vector<int> Rows;
    };
    // False finds only row 2, because the null in row 3 matches neither true nor false. The scaled
    // 8000 is 0.80, the price of row 2.
    const TCase Cases[] = {
        {"T_Bo", TVariant(true), {1, 4}},
        {"T_Bo", TVariant(false), {2}},
        {"T_Ti", TVariant::FromDateTime(EncodeTime(13, 5, 9, 123)), {2}},
        {"T_Ti", TVariant::FromDateTime(EncodeTime(8, 0, 0, 0)), {1}},
        {"T_Ts", TVariant::FromDateTime(Ts), {1}},
        {"T_Ts", TVariant::FromDateTime(EncodeDate(2023, 12, 31) + EncodeTime(23, 59, 59, 999)), {4}},
        {"T_D", TVariant::FromDateTime(EncodeDate(2024, 1, 31)), {1}},
        {"T_Dbl", TVariant(0.1), {1}},
        {"T_Dbl", TVariant(-1), {4}},
        {"T_Preis", TVariant::FromCurrencyScaled(8000), {2}},
    };
    for (const TCase& Case : Cases)
    {
        SCOPED_TRACE(std::string(Case.Field) + " " + Case.Value.AsString());
        EXPECT_EQ(BoundRowsSameAsLiteral(Case.Field, Case.Value, "="), Case.Rows);
    }
    // Without an operator, FilterBuild uses "=". A time keeps its milliseconds, a date drops the
    // time of day, and a boolean becomes a keyword.
    EXPECT_EQ(FObject->FilterBuild("T_Ti", TVariant::FromDateTime(EncodeTime(13, 5, 9, 123))), "T.TI = '13:05:09.123'");
    EXPECT_EQ(FObject->FilterBuild("T_D", TVariant::FromDateTime(Ts)), "T.D = '2024-01-31'");
    EXPECT_EQ(FObject->FilterBuild("T_Ts", TVariant::FromDateTime(Ts)), "T.TS = '2024-01-31 13:05:09.123'");
    EXPECT_EQ(FObject->FilterBuild("T_Bo", TVariant(false)), "T.BO = false");
}

TEST_F(DataObjectFilterTest, OperatorsOutsideTheSetAndMisusedListsAreRefusedBeforeAnySQL)
{
    // One valid filter is added first. Select records the query text so the test can show
    // afterwards that the refusals changed nothing.
    FObject->FilterAdd("T_Menge", TVariant(1), ">");
    const std::string Select = FObject->GetQuery().SQL();
    const TVariant List = TVariant::FromArray(0, {TVariant(1), TVariant(2)});
    struct TCase
    {
        const char* Operator;
        TVariant Value;
        const char* Message;
    };
    // The operator must be one of a fixed set, matched as a whole text, so a longer text or an
    // empty one is refused. A list needs "in" or "not in" and at least one element.
    const TCase Cases[] = {
        {"= 1 or 1=1 or T.MENGE =", TVariant(1),
         "Datenobjekt Filtered: Filter für Feld \"T_Menge\" mit dem Operator \"= 1 or 1=1 or T.MENGE =\" ist nicht "
         "möglich; erlaubt sind =, <>, !=, <, <=, >, >=, like, not like, starting with, containing, in und not in"},
        {"", TVariant(1),
         "Datenobjekt Filtered: Filter für Feld \"T_Menge\" mit dem Operator \"\" ist nicht möglich; erlaubt sind =, "
         "<>, !=, <, <=, >, >=, like, not like, starting with, containing, in und not in"},
        {"=", List,
         "Datenobjekt Filtered: Filter für Feld \"T_Menge\": eine Liste von Werten ist nur mit \"in\" oder \"not in\" "
         "und mit mindestens einem Wert möglich, nicht mit \"=\""},
        {"in", TVariant::FromArray(0, {}),
         "Datenobjekt Filtered: Filter für Feld \"T_Menge\": eine Liste von Werten ist nur mit \"in\" oder \"not in\" "
         "und mit mindestens einem Wert möglich, nicht mit \"in\""},
    };
    for (const TCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Operator);
        // FilterAdd and FilterBuild refuse with the same message.
        nuvtest::ExpectRaises<EnuvDataObject>([&] { FObject->FilterAdd("T_Menge", Case.Value, Case.Operator); },
                                              "EnuvDataObject", Case.Message);
        nuvtest::ExpectRaises<EnuvDataObject>([&] { FObject->FilterBuild("T_Menge", Case.Value, Case.Operator); },
                                              "EnuvDataObject", Case.Message);
    }
    // Nothing was added and nothing ran: the filters are as before.
    EXPECT_EQ(FObject->GetQuery().SQL(), Select);
    // Only the first filter is left.
    EXPECT_EQ(FObject->GetDODef().GetSQLFilter(), "(T.MENGE > :T_Menge)");
    // MENGE > 1 keeps rows 1, 2 and 3 (2, 5 and 10) and drops row 4 (1).
    EXPECT_EQ(Rows(), (std::vector<int>{1, 2, 3}));
}

} // namespace
