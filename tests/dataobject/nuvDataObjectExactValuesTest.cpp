// Values a program writes come back exactly: money given as text to the last of its 19 digits, and
// 64-bit integers declared "Int" in a definition, through a data object on embedded Firebird; a
// single-precision column is shown as the single it is.

#include "dataobject/nuvDataObject.h"

#include "dal/nuvDALQuery.h"
#include "dataobject/TextDataObject.h"
#include "dataobject/nuvDataObjectCSV.h"
#include "dataobject/nuvMemTable.h"
#include "dataset/nuvDataSet.h"
#include "testsupport/ExpectRaises.h"
#include "testsupport/FbTestDatabase.h"

#include <gtest/gtest.h>

using namespace nuv;

namespace
{

// A data object with no hooks of its own. The definition passed to Load decides its table and
// fields.
class TExactObject : public nuvtest::TTextDataObject<TExactObject>
{
    // TnuvCustomDataObject::Create needs this friendship to reach the inherited protected
    // constructor.
    friend class TnuvCustomDataObject;

  public:
    static constexpr const char* ObjectClassName = "TExact";

  protected:
    using TTextDataObject::TTextDataObject;
};

// The test gives V_Id itself before each Post. V_Money sits on the numeric(18, 4) column M, and
// V_Gross, declared Int, sits on the bigint column G.
const char* const ExactDod = R"(<?xml version="1.0" encoding="UTF-8"?>
<DataObject MainTableAlias="V" MainTablePKName="V_Id" MainTablePKValueMode="CUSTM" MainViewName="Main">
  <Tables><Table Name="V" Alias="V" FieldPrefix="V"/></Tables>
  <Fields>
    <Field FieldAlias="V_Id" TblAlias="V" Name="ID" DataType="Int"/>
    <Field FieldAlias="V_Money" TblAlias="V" Name="M" DataType="Money"/>
    <Field FieldAlias="V_Gross" TblAlias="V" Name="G" DataType="Int"/>
  </Fields>
  <Views>
    <View Name="Main" ViewPKName="V_Id">
      <Fields><Field TblFieldAlias="V_Id"/><Field TblFieldAlias="V_Money"/><Field TblFieldAlias="V_Gross"/></Fields>
    </View>
  </Views>
</DataObject>
)";

class DataObjectExactValues : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        FDb.Execute("create table V (ID integer not null primary key, M numeric(18, 4), G bigint)");
        FObject = TnuvCustomDataObject::Create<TExactObject>(FDb.Connection());
        FObject->Load(ExactDod);
    }

    /// The column as a second connection reads it from the database.
    TVariant Stored(const char* AColumn, int AKey)
    {
        // A separate connection on the same database path, so the value is read from the database
        // and not from the data object's own buffers.
        auto Other = nuvtest::NewFbConnection(FDb.Path());
        auto Query = Other->DAOQueryCreate();
        Query->SetSQL(std::string("select ") + AColumn + " from V where ID = " + std::to_string(AKey));
        Query->Open();
        // ASSERT_* cannot be used in a function that returns a value, so a missing row is reported
        // with EXPECT_FALSE.
        EXPECT_FALSE(Query->DataSet().Eof());
        return Query->DataSet().Fields()[0].AsVariant();
    }

    nuvtest::TFbTestDatabase FDb;
    std::unique_ptr<TExactObject> FObject;
};

TEST_F(DataObjectExactValues, MoneyTextsAreStoredToTheLastDigit)
{
    const struct
    {
        const char* Text;
        std::int64_t Scaled;
    } Cases[] = {{"922337203685477.5807", 9223372036854775807LL},
                 {"-922337203685477.5808", -9223372036854775807LL - 1},
                 {"12345678901234.5678", 123456789012345678LL},
                 {"0.0001", 1}};
    // Each case gets a fresh key from 1 to 4, so every case writes its own row.
    int Key = 0;
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Text);
        ++Key;
        FObject->Insert();
        FObject->GetField("V_Id").SetValue(TVariant(Key));
        // Money is given as text. The expected scaled value is the text times 10000: 0.0001 gives
        // 1, and the largest text gives the int64 maximum.
        FObject->GetField("V_Money").SetValue(TVariant(Case.Text));
        ASSERT_TRUE(FObject->Post());
        EXPECT_EQ(Stored("M", Key).AsCurrencyScaled(), Case.Scaled);
        // An edit to a value that differs only in the last digit is a change, and is stored.
        FObject->Edit();
        // XOR with 1 changes only the lowest bit. The maximum becomes ...806, the minimum becomes
        // minimum + 1, and 1 becomes 0. Each edit therefore differs from the stored value in the
        // last digit only.
        FObject->GetField("V_Money").SetValue(TVariant::FromCurrencyScaled(Case.Scaled ^ 1));
        ASSERT_TRUE(FObject->Post());
        EXPECT_EQ(Stored("M", Key).AsCurrencyScaled(), Case.Scaled ^ 1);
    }
}

TEST_F(DataObjectExactValues, MoneyBeyondTheRangeIsRefusedWithValueAndField)
{
    // Row 1 is inserted before the refused values. It must still take a valid value and post
    // afterwards.
    FObject->Insert();
    FObject->GetField("V_Id").SetValue(TVariant(1));
    // One step past each end of the scaled int64 range, in the last decimal place.
    for (const char* Text : {"922337203685477.5808", "-922337203685477.5809"})
        // The edit table's field carries the column's name as the database reports it.
        nuvtest::ExpectRaises<ERangeError>(
            [&] { FObject->GetField("V_Money").SetValue(TVariant(Text)); }, "ERangeError",
            std::string(Text) + " ist kein gültiger Wert für Feld 'V_MONEY'. Der erlaubte Bereich ist "
                                "-922337203685477.5808 bis 922337203685477.5807");
    // The refusals leave the row usable. 1.5 scales to 15000.
    FObject->GetField("V_Money").SetValue(TVariant("1.5"));
    ASSERT_TRUE(FObject->Post());
    EXPECT_EQ(Stored("M", 1).AsCurrencyScaled(), 15000);
}

TEST_F(DataObjectExactValues, ABigintDeclaredIntIsCopiedWhole)
{
    // 2148006444 lies above the 32-bit maximum of 2147483647, so any 32-bit step in the copy would
    // change it.
    FDb.Execute("insert into V (ID, G) values (1, 2148006444)");
    FDb.Execute("insert into V (ID, G) values (2, -9223372036854775808)");
    FDb.Execute("insert into V (ID, G) values (3, 7)");
    // The rows were written around the data object, so Refresh is needed before they can be
    // copied.
    FObject->Refresh();
    TnuvMemTable Table;
    FObject->DataCopyToDataset(Table);
    ASSERT_TRUE(Table.Locate("V_Id", TVariant(1)));
    EXPECT_EQ(Table.FieldByName("V_Gross").AsVariant().AsInt64(), 2148006444LL);
    ASSERT_TRUE(Table.Locate("V_Id", TVariant(2)));
    EXPECT_EQ(Table.FieldByName("V_Gross").AsVariant().AsInt64(), std::numeric_limits<std::int64_t>::min());
    ASSERT_TRUE(Table.Locate("V_Id", TVariant(3)));
    EXPECT_EQ(Table.FieldByName("V_Gross").AsVariant().AsInt64(), 7);
    // The copied field's label is the definition's alias, not the column name G.
    EXPECT_EQ(Table.FieldByName("V_Gross").DisplayLabel(), "V_Gross");
    // Edited and posted through the data object, the wide value stays whole as well.
    ASSERT_TRUE(FObject->Fetch(TVariant(1)));
    FObject->Edit();
    // 4296012888 is also beyond 32 bits and is written through Edit and Post rather than raw SQL.
    FObject->GetField("V_Gross").SetValue(TVariant(std::int64_t{4296012888}));
    ASSERT_TRUE(FObject->Post());
    EXPECT_EQ(Stored("G", 1).AsInt64(), 4296012888LL);
}

// A Float field over the column R, which the test creates as Firebird float (single precision).
const char* const SingleDod = R"(<?xml version="1.0" encoding="UTF-8"?>
<DataObject MainTableAlias="S" MainTablePKName="S_Id" MainTablePKValueMode="CUSTM" MainViewName="Main">
  <Tables><Table Name="S" Alias="S" FieldPrefix="S"/></Tables>
  <Fields>
    <Field FieldAlias="S_Id" TblAlias="S" Name="ID" DataType="Int"/>
    <Field FieldAlias="S_Rabatt" TblAlias="S" Name="R" DataType="Float"/>
  </Fields>
  <Views>
    <View Name="Main" ViewPKName="S_Id">
      <Fields><Field TblFieldAlias="S_Id"/><Field TblFieldAlias="S_Rabatt"/></Fields>
    </View>
  </Views>
</DataObject>
)";

TEST_F(DataObjectExactValues, AFloatColumnKeepsTheTextOfItsSingleInTheObjectAndInTheCopy)
{
    FDb.Execute("create table S (ID integer not null primary key, R float); insert into S values (1, 0.05)");
    auto Object = TnuvCustomDataObject::Create<TExactObject>(FDb.Connection());
    Object->Load(SingleDod);
    Object->Refresh();
    // The single 0.05f widened to double, which is not 0.05 itself. The object keeps this value
    // for arithmetic while its text shows 0.05.
    const double Widened = 0.05f;
    EXPECT_EQ(DataObjectFieldText(Object->GetField("S_Rabatt")), "0.05");
    EXPECT_EQ(Object->GetField("S_Rabatt").Get<double>(), Widened) << "calculations keep the stored value";

    TnuvMemTable Table;
    Object->DataCopyToDataset(Table);
    ASSERT_TRUE(Table.Locate("S_Id", TVariant(1)));
    const TField& Copied = Table.FieldByName("S_Rabatt");
    // The copy's display text uses a decimal comma. DataObjectValueText, given the same field,
    // produces the neutral form with a point.
    EXPECT_EQ(Copied.DisplayText(), "0,05");
    EXPECT_EQ(DataObjectValueText(Copied.AsVariant(), TnuvDODefDataType::dodFloat, &Copied), "0.05");
    EXPECT_EQ(Copied.AsFloat(), Widened);
}

} // namespace
