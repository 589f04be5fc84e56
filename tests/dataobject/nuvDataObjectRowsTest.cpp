/*
 * Tests typed reads of data object rows. Rows() gives a range whose iteration moves the data
 * object itself over the current result, and runs the select first if it has not yet run. Get<T>,
 * GetOptional<T> and Row[...] read a field by name, in any letter case, as int, int64, double,
 * string, bool, TLocalDateTime or TCurrency. A null read gives nullopt through GetOptional.
 * Through Get, a null gives an EnuvDataObject naming the field, and so does a value out of the
 * type's range, one that cannot be converted, or an unknown name. TCurrency text is checked up to
 * both ends of its range.
 */
#include "dataobject/nuvDataObjectRows.h"

#include "dataobject/TextDataObject.h"
#include "dataobject/nuvDataObject.h"
#include "testsupport/ExpectRaises.h"
#include "testsupport/FbTestDatabase.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

using namespace nuv;
using nuvtest::ExpectRaises;

namespace
{

class TValuesObject : public nuvtest::TTextDataObject<TValuesObject>
{
    friend class TnuvCustomDataObject;

  public:
    static constexpr const char* ObjectClassName = "TValues";

  protected:
    using TTextDataObject::TTextDataObject;
};

/// One column of each kind a typed read serves.
const char* const ValuesDod = R"(<?xml version="1.0" encoding="UTF-8"?>
<DataObject MainTableAlias="V" MainTablePKName="V_Id" MainTablePKValueMode="CUSTM" MainViewName="Main">
  <Tables><Table Name="WERTE" Alias="V" FieldPrefix="V"/></Tables>
  <Fields>
    <Field FieldAlias="V_Id" TblAlias="V" Name="ID" DataType="Int"/>
    <Field FieldAlias="V_Big" TblAlias="V" Name="BIG" DataType="Int"/>
    <Field FieldAlias="V_Float" TblAlias="V" Name="F" DataType="Float"/>
    <Field FieldAlias="V_Txt" TblAlias="V" Name="TXT" DataType="String" Width="40"/>
    <Field FieldAlias="V_Flag" TblAlias="V" Name="FLAG" DataType="Boolean"/>
    <Field FieldAlias="V_When" TblAlias="V" Name="WANN" DataType="DateTime"/>
    <Field FieldAlias="V_Price" TblAlias="V" Name="PREIS" DataType="Money"/>
  </Fields>
  <Views>
    <View Name="Main" ViewPKName="V_Id">
      <Fields>
        <Field TblFieldAlias="V_Id"/><Field TblFieldAlias="V_Big"/><Field TblFieldAlias="V_Float"/>
        <Field TblFieldAlias="V_Txt"/><Field TblFieldAlias="V_Flag"/><Field TblFieldAlias="V_When"/>
        <Field TblFieldAlias="V_Price"/>
      </Fields>
      <OrderBy><Field TblFieldAlias="V_Id"/></OrderBy>
    </View>
  </Views>
</DataObject>
)";

class DataObjectRowsTest : public ::testing::Test
{
  protected:
    DataObjectRowsTest()
    {
        // Row 1 fills every column. Row 2 has only its key, so every other field is null. Row 3
        // has BIG -7 and TXT abc for the range and conversion checks. 5000000000 does not fit in
        // int.
        FDb.Execute("create table WERTE (ID integer not null primary key, BIG bigint, F double precision, "
                    "TXT varchar(40) character set UTF8, FLAG boolean, WANN timestamp, PREIS numeric(18,4));"
                    "insert into WERTE values (1, 5000000000, 2.5, 'Dübel', true, '2024-02-29 13:45:30.250', "
                    "-12.3456);"
                    "insert into WERTE (ID) values (2);"
                    "insert into WERTE (ID, BIG, TXT) values (3, -7, 'abc');");
        FObject = TnuvCustomDataObject::Create<TValuesObject>(FDb.Connection());
        FObject->Load(ValuesDod);
    }

    nuvtest::TFbTestDatabase FDb;
    std::unique_ptr<TValuesObject> FObject;
};

TEST_F(DataObjectRowsTest, RangeForReadsEveryRowOnceWithTypedValues)
{
    FObject->Refresh();
    std::vector<int> Ids;
    // Each Row reads the data object's current record; the loop moves the object itself, as the
    // last check in the body shows.
    for (const auto& Row : FObject->Rows())
    {
        Ids.push_back(Row.Get<int>("V_Id"));
        EXPECT_EQ(Row["V_Id"].GetValue().AsInteger(), Ids.back()); // the facade of the same row
        if (Ids.back() != 1)
            continue;
        // 5000000000 is read whole as int64.
        EXPECT_EQ(Row.Get<std::int64_t>("V_Big"), 5000000000);
        EXPECT_EQ(Row.Get<double>("V_Float"), 2.5);
        EXPECT_EQ(Row.Get<std::string>("v_txt"), "Dübel"); // names in any letter case
        EXPECT_TRUE(Row.Get<bool>("V_Flag"));
        using namespace std::chrono;
        const TLocalDateTime When = Row.Get<TLocalDateTime>("V_When");
        // Flooring to days splits the timestamp into the date 2024-02-29 and the rest,
        // 13:45:30.250.
        EXPECT_EQ(year_month_day(floor<days>(When)), 2024y / February / 29);
        EXPECT_EQ(When - floor<days>(When), 13h + 45min + 30s + 250ms);
        // TCurrency holds the value scaled by 10000: -12.3456 is -123456.
        EXPECT_EQ(Row.Get<TCurrency>("V_Price"), TCurrency{-123456});
        EXPECT_EQ(Row.Get<TCurrency>("V_Price").ToString(), "-12.3456");
        // The data object stands on the loop's row.
        EXPECT_EQ(FObject->Get<std::string>("V_Txt"), "Dübel");
    }
    EXPECT_EQ(Ids, (std::vector<int>{1, 2, 3}));
    // The loop leaves the object past its last row.
    EXPECT_TRUE(FObject->Eof());

    // A second loop starts at the first row again.
    int Count = 0;
    for ([[maybe_unused]] const auto& Row : FObject->Rows())
        ++Count;
    EXPECT_EQ(Count, 3);
}

TEST_F(DataObjectRowsTest, ALoopRunsTheSelectWhenItHasNotRunAndReadsTheCurrentResultOtherwise)
{
    // The filter is added before any Refresh, so the first loop both runs the select and applies
    // the filter.
    FObject->FilterAdd("V.ID >= 2"); // not yet run: the loop runs it, with the filter
    std::vector<int> Ids;
    for (const auto& Row : FObject->Rows())
        Ids.push_back(Row.Get<int>("V_Id"));
    EXPECT_EQ(Ids, (std::vector<int>{2, 3}));

    // Once run, the loop reads that result: a row written since appears after the next Refresh.
    FDb.Execute("insert into WERTE (ID) values (4)");
    Ids.clear();
    // Without a Refresh, the loop reads the same result {2, 3}.
    for (const auto& Row : FObject->Rows())
        Ids.push_back(Row.Get<int>("V_Id"));
    EXPECT_EQ(Ids, (std::vector<int>{2, 3}));
    FObject->Refresh();
    Ids.clear();
    for (const auto& Row : FObject->Rows())
        Ids.push_back(Row.Get<int>("V_Id"));
    EXPECT_EQ(Ids, (std::vector<int>{2, 3, 4}));

    // An empty result gives no rows.
    FObject->FilterClear();
    FObject->FilterAdd("V.ID > 100");
    FObject->Refresh();
    // For an empty result, begin equals the sentinel at once.
    EXPECT_TRUE(FObject->Rows().begin() == std::default_sentinel);
}

TEST_F(DataObjectRowsTest, NullGivesNulloptOrAnErrorNamingTheField)
{
    // Row 2 has only its key, so each typed read below meets a null.
    FObject->FilterAdd("V.ID = 2");
    FObject->Refresh();
    EXPECT_EQ(FObject->GetOptional<int>("V_Big"), std::nullopt);
    EXPECT_EQ(FObject->GetOptional<std::int64_t>("V_Big"), std::nullopt);
    EXPECT_EQ(FObject->GetOptional<double>("V_Float"), std::nullopt);
    EXPECT_EQ(FObject->GetOptional<std::string>("V_Txt"), std::nullopt);
    EXPECT_EQ(FObject->GetOptional<bool>("V_Flag"), std::nullopt);
    EXPECT_EQ(FObject->GetOptional<TLocalDateTime>("V_When"), std::nullopt);
    EXPECT_EQ(FObject->GetOptional<TCurrency>("V_Price"), std::nullopt);
    // A field that is not null gives its value inside the optional.
    EXPECT_EQ(FObject->GetOptional<int>("V_Id"), 2);

    ExpectRaises<EnuvDataObject>([&] { FObject->Get<std::string>("V_Txt"); }, "EnuvDataObject",
                                 "DataObject-Feld \"V_Txt\" hat keinen Wert (Null) und kann nicht als std::string "
                                 "gelesen werden");
    // The field's own AsInteger names the field in the same way.
    ExpectRaises<EnuvDataObject>([&] { FObject->GetField("V_Big").AsInteger(); }, "EnuvDataObject",
                                 "DataObject-Feld \"V_Big\" hat keinen Wert (Null) und kann nicht als int gelesen "
                                 "werden");
    // Only the part naming the field is fixed for TCurrency.
    ExpectRaises<EnuvDataObject>([&] { FObject->Get<TCurrency>("V_Price"); }, "EnuvDataObject",
                                 ::testing::HasSubstr("\"V_Price\" hat keinen Wert (Null)"));
}

TEST_F(DataObjectRowsTest, ValuesOutsideTheTypeOrNotConvertibleNameTheField)
{
    // After Refresh, the object stands on row 1, the first in key order.
    FObject->Refresh(); // row 1: BIG = 5000000000
    ExpectRaises<EnuvDataObject>([&] { FObject->Get<int>("V_Big"); }, "EnuvDataObject",
                                 "DataObject-Feld \"V_Big\": der Wert 5000000000 liegt außerhalb des Bereichs von int");
    ExpectRaises<EnuvDataObject>([&] { FObject->GetField("V_Big").AsInteger(); }, "EnuvDataObject",
                                 ::testing::HasSubstr("\"V_Big\": der Wert 5000000000 liegt außerhalb"));
    // The view orders by V_Id, so Last is row 3.
    FObject->Last(); // row 3: BIG = -7, TXT = 'abc'
    EXPECT_EQ(FObject->Get<int>("V_Big"), -7);
    // Only the start of the message is fixed; the text after the parenthesis is not checked.
    ExpectRaises<EnuvDataObject>([&] { FObject->Get<int>("V_Txt"); }, "EnuvDataObject",
                                 ::testing::StartsWith("DataObject-Feld \"V_Txt\": der Wert \"abc\" kann nicht als int "
                                                       "gelesen werden ("));
    // A name that is not in the view is refused with the name in the message.
    ExpectRaises<EnuvDataObject>([&] { FObject->Get<int>("V_Nichts"); }, "EnuvDataObject",
                                 ::testing::HasSubstr("\"V_Nichts\" ist nicht vorhanden"));
}

// The scaled value divided by 10000, with trailing zeros and a bare point dropped: 125000 gives
// 12.5, 9900000 gives 990 and -1 gives -0.0001.
TEST(CurrencyTest, TextIsExact)
{
    const struct
    {
        std::int64_t Scaled;
        const char* Text;
    } Cases[] = {{0, "0"},
                 {125000, "12.5"},
                 {-1, "-0.0001"},
                 {9900000, "990"},
                 {std::numeric_limits<std::int64_t>::min(), "-922337203685477.5808"},
                 {std::numeric_limits<std::int64_t>::max(), "922337203685477.5807"}};
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Text);
        EXPECT_EQ(TCurrency{Case.Scaled}.ToString(), Case.Text);
    }
}

} // namespace
