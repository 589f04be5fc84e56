/*
 * Exercises the internal field list of a data object against a hand-built definition and a one-row
 * memory table. Each binding ties a view field to a column of the bound dataset. It converts
 * between the shown value and the stored form, with integer-coded dates stored as yyyymmdd and
 * times as hhmmss. It tracks whether the value was modified, keeps the original value and calls a
 * change callback. The fixture builds the definition, binds the table and loads the row; the tests
 * then set values, look up bindings, read captions through the TnuvDataObjectField facade and
 * build edit-table structures.
 */
#include "dataobject/nuvDataObjectFields.h"

#include "dataobject/nuvMemTable.h"
#include "dataset/nuvField.h"
#include "dod/nuvDataObjectDefinition.h"
#include "foundation/nuvDateTime.h"
#include "testsupport/ExpectRaises.h"

#include <gtest/gtest.h>

using namespace nuv;

namespace
{

/// A definition with one table A and a view over its fields, and a memory table holding one row in the
/// stored form, with a binding per view field.
class DataObjectFieldsTest : public ::testing::Test
{
  protected:
    DataObjectFieldsTest()
    {
        // A single table with alias A. AddTblField attaches every table field to it.
        FDef.GetTable(FDef.AddTable()).SetAlias("A");
        // Only Nr has a table-field caption and only Name a view-field caption, so the caption
        // test can see each fallback step.
        AddTblField("Nr", TnuvDODefDataType::dodtInteger, "Nummer");
        AddTblField("Name", TnuvDODefDataType::dodtString, "");
        AddTblField("Datum", TnuvDODefDataType::dodtIntDate, "");
        AddTblField("Zeit", TnuvDODefDataType::dodtIntTime, "");
        FDef.AddView("Main", true);
        FDef.AddViewField("Nr", "", TnuvDODefAggFunc::doafNone);
        FDef.AddViewField("Name", "Kundenname", TnuvDODefAggFunc::doafNone);
        FDef.AddViewField("Datum", "", TnuvDODefAggFunc::doafNone);
        FDef.AddViewField("Zeit", "", TnuvDODefAggFunc::doafNone);

        // The stored form uses upper-case column names. DATUM and ZEIT are plain integers, as an
        // integer-coded date and time are stored.
        FTable.FieldDefs().Add("NR", TFieldType::ftInteger);
        FTable.FieldDefs().Add("NAME", TFieldType::ftString, 40);
        FTable.FieldDefs().Add("DATUM", TFieldType::ftInteger);
        FTable.FieldDefs().Add("ZEIT", TFieldType::ftInteger);
        FTable.Open();
        FTable.Append();
        FTable.Fields()[0].SetAsInteger(7);
        FTable.Fields()[1].SetAsString("Müller");
        // 20240305 is 5 March 2024 as yyyymmdd, and 134500 is 13:45:00 as hhmmss.
        FTable.Fields()[2].SetAsInteger(20240305);
        FTable.Fields()[3].SetAsInteger(134500);

        // As a loaded file does, the view fields take their table fields' data types.
        for (int I = 0; I < FDef.GetActiveView()->GetFieldCount(); ++I)
            FDef.GetActiveView()->GetField(I).SetDataType(FDef.GetField(I).GetDataType());
        // Each binding pushes its field name into FChanged when its value changes, so the tests
        // can count and order the callbacks.
        for (int I = 0; I < FDef.GetActiveView()->GetFieldCount(); ++I)
            FList.AddField(&FDef.GetActiveView()->GetField(I), nullptr,
                           [this](TnuvDataObjectInternalField& AField) { FChanged.push_back(AField.GetFieldName()); });
        // Binding comes first. InitFieldsFromDataset then reads the current row into the values
        // and takes it as the original, as the null test shows when it reads the row again.
        FList.BindDataSetFields(FTable);
        FList.InitFieldsFromDataset();
    }

    // The alias equals the column name. Width is 40 for strings and 0 for every other type.
    void AddTblField(const char* AName, TnuvDODefDataType AType, const char* ACaption)
    {
        TnuvDODefTableField& Field = FDef.GetField(FDef.AddField());
        Field.SetTblAlias("A");
        Field.SetName(AName);
        Field.SetAlias(AName);
        Field.SetDataType(AType);
        Field.SetCaption(ACaption);
        Field.SetWidth(AType == TnuvDODefDataType::dodtString ? 40 : 0);
    }

    // The result of GetFieldByName is dereferenced, so callers pass only names that exist.
    TnuvDataObjectInternalField& Binding(const char* AName) { return *FList.GetFieldByName(AName); }

    TnuvDataObjectDefinition FDef;
    TnuvMemTable FTable;
    TnuvDataObjectInternalFieldList FList;
    std::vector<std::string> FChanged;
};

// Both values equal what was loaded: Müller, and 5 March 2024 for the stored 20240305. So nothing
// is marked modified and no callback runs.
TEST_F(DataObjectFieldsTest, SettingTheShownValueChangesNothing)
{
    Binding("Name").SetValue(TVariant("Müller"));
    Binding("Datum").SetValue(TVariant::FromDateTime(EncodeDate(2024, 3, 5)));
    EXPECT_FALSE(Binding("Name").GetModified());
    EXPECT_FALSE(Binding("Datum").GetModified());
    EXPECT_TRUE(FChanged.empty());
}

TEST_F(DataObjectFieldsTest, NullClearsTheFieldFlagsItAndCallsBackOnce)
{
    Binding("Name").SetValue(TVariant::Null());
    EXPECT_TRUE(Binding("Name").GetModified());
    EXPECT_TRUE(FTable.Fields()[1].IsNull());
    EXPECT_FALSE(Binding("Name").GetHasValue());
    EXPECT_EQ(FChanged, std::vector<std::string>{"Name"});
    // The starting value stays until the record is read again.
    EXPECT_EQ(Binding("Name").GetValueOrig().AsString(), "Müller");
    // Reading the row again clears the flag and takes the null now in the table as the new
    // original.
    FList.InitFieldsFromDataset();
    EXPECT_FALSE(Binding("Name").GetModified());
    EXPECT_TRUE(Binding("Name").GetValueOrig().IsNull());
}

TEST_F(DataObjectFieldsTest, IntegerCodedDatesAndTimesAreShownAsDateTimesAndStoredAsIntegers)
{
    EXPECT_EQ(Binding("Datum").GetValue().VarType(), varDate);
    EXPECT_DOUBLE_EQ(Binding("Datum").GetValue().AsDateTime(), EncodeDate(2024, 3, 5));
    EXPECT_DOUBLE_EQ(Binding("Zeit").GetValue().AsDateTime(), EncodeTime(13, 45, 0, 0));

    // The half day is dropped from the stored date: 1999-12-31 12:00 is stored as 19991231.
    // 07:08:09 is stored as 70809, since hhmmss as an integer has no leading zero.
    Binding("Datum").SetValue(TVariant::FromDateTime(EncodeDate(1999, 12, 31) + 0.5));
    Binding("Zeit").SetValue(TVariant::FromDateTime(EncodeTime(7, 8, 9, 0)));
    EXPECT_EQ(FTable.Fields()[2].AsVariant().VarType(), varInteger);
    EXPECT_EQ(FTable.Fields()[2].AsInteger(), 19991231);
    EXPECT_EQ(FTable.Fields()[3].AsInteger(), 70809);
    // One callback per changed binding, in the order the values were set.
    EXPECT_EQ(FChanged, (std::vector<std::string>{"Datum", "Zeit"}));

    // Conversions of no value give Null both ways; other types pass unchanged.
    EXPECT_TRUE(Binding("Datum").ConvertToTableFieldValue(TVariant()).IsNull());
    EXPECT_TRUE(Binding("Datum").ConvertFromTableFieldValue(TVariant::Null()).IsNull());
    EXPECT_EQ(Binding("Name").ConvertToTableFieldValue(TVariant("x")).AsString(), "x");
}

TEST_F(DataObjectFieldsTest, LookUpByNameIgnoresCaseAndRejectsAnEmptyName)
{
    // The case-insensitive lookup finds the second binding, at index 1.
    EXPECT_EQ(FList.GetFieldByName("nAmE"), &FList.GetItem(1));
    EXPECT_EQ(FList.GetFieldByName("Unbekannt"), nullptr);
    nuvtest::ExpectRaises<EnuvDataObjectDefinition>([&] { FList.GetFieldByName(""); }, "EnuvDataObjectDefinition",
                                                    "DataObject FieldList kann Feld mit leerem Feldnamen nicht suchen");
}

TEST_F(DataObjectFieldsTest, FacadeCaptionFallsBackToTheTableFieldCaptionOrAlias)
{
    EXPECT_EQ(TnuvDataObjectField(&Binding("Name")).GetCaption(), "Kundenname"); // view field caption
    EXPECT_EQ(TnuvDataObjectField(&Binding("Nr")).GetCaption(), "Nummer");       // table field caption
    EXPECT_EQ(TnuvDataObjectField(&Binding("Datum")).GetCaption(), "Datum");     // table field alias
    // A default facade has no binding until SetInternalField gives it one.
    TnuvDataObjectField Facade;
    EXPECT_FALSE(Facade.GetIsInternalFieldAssigned());
    Facade.SetInternalField(&Binding("Nr"));
    EXPECT_EQ(Facade.GetValue().AsInteger(), 7);
    EXPECT_EQ(Facade.GetFieldName(), "Nr");
}

TEST_F(DataObjectFieldsTest, EditTableCopyKeepsClassesAndSizesAndMakesAutoIncPlainInteger)
{
    // A source shaped like a query result: an auto-increment key, a text of width 40, an integer date.
    TnuvMemTable Source;
    Source.FieldDefs().Add("NR", TFieldType::ftAutoInc);
    Source.FieldDefs().Add("NAME", TFieldType::ftWideString, 40);
    Source.FieldDefs().Add("DATUM", TFieldType::ftInteger);
    Source.FieldDefs().Add("ZEIT", TFieldType::ftInteger);
    Source.Open();
    // The list is bound again to Source. AddDBFieldsToDataset then builds its fields from the
    // columns of Source, not of FTable.
    FList.BindDataSetFields(Source);

    TnuvMemTable Edit;
    FList.AddDBFieldsToDataset(Edit);
    ASSERT_EQ(Edit.Fields().Count(), 4);
    // The auto-increment key becomes a plain integer of size 0. The wide string keeps its class
    // and width 40.
    EXPECT_EQ(Edit.Fields()[0].DataType(), TFieldType::ftInteger);
    EXPECT_EQ(Edit.Fields()[0].Size(), 0);
    EXPECT_EQ(Edit.Fields()[1].DataType(), TFieldType::ftWideString);
    EXPECT_EQ(Edit.Fields()[1].Size(), 40);
    EXPECT_EQ(Edit.Fields()[2].Size(), 0);
    EXPECT_EQ(Edit.Fields()[1].FieldName(), "NAME");
    // The fields are created directly; no field definitions are left on the edit table.
    EXPECT_EQ(Edit.FieldDefs().Count(), 0);

    // The view's own structure: a date field for the integer-coded date.
    FList.AddFieldsToDataset(Edit);
    // After AddFieldsToDataset, the field at index 2 is a date for the integer-coded Datum, and
    // the field names follow the view (Name rather than NAME).
    EXPECT_EQ(Edit.Fields()[2].DataType(), TFieldType::ftDate);
    EXPECT_EQ(Edit.Fields()[1].FieldName(), "Name");
}

} // namespace
