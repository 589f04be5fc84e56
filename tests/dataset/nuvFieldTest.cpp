/*
 * Tests the field type table, the CreateField factory, and the field classes it makes. Values are
 * stored the way an editing caller stores them, through TSingleValueDataSet's Edit, SetAsVariant
 * and Post, and read back as variants and texts. The checks cover type names and ordinals, the
 * completeness and consistency of the type table, sizes, alignment, display labels and texts, Null
 * handling, conversion on assignment, rejection of bad values, writes outside edit mode, and
 * cloning of a field definition.
 */
#include "dataset/nuvField.h"

#include "TestDataSets.h"
#include "dataset/nuvDataSet.h"
#include "foundation/nuvDateTime.h"
#include "foundation/nuvException.h"
#include "testsupport/ExpectRaises.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace nuv;

namespace
{

// The names use the platform's spelling, such as "SmallInt" for ftSmallint and "dBaseOle" for
// ftDBaseOle.
TEST(FieldTypeTest, NamesAndOrdinalsFollowThePlatform)
{
    const std::pair<TFieldType, const char*> Cases[] = {
        {TFieldType::ftUnknown, "Unknown"},
        {TFieldType::ftString, "String"},
        {TFieldType::ftSmallint, "SmallInt"},
        {TFieldType::ftBCD, "BCD"},
        {TFieldType::ftDateTime, "DateTime"},
        {TFieldType::ftBlob, "Blob"},
        {TFieldType::ftDBaseOle, "dBaseOle"},
        {TFieldType::ftWideString, "WideString"},
        {TFieldType::ftLargeint, "LargeInt"},
        {TFieldType::ftGuid, "Guid"},
        {TFieldType::ftTimeStamp, "TimeStamp"},
        {TFieldType::ftFMTBcd, "FMTBcd"},
        {TFieldType::ftFixedWideChar, "FixedWideChar"},
        {TFieldType::ftShortint, "ShortInt"},
        {TFieldType::ftExtended, "Extended"},
        {TFieldType::ftSingle, "Single"},
    };
    for (const auto& [Type, Name] : Cases)
        EXPECT_STREQ(FieldTypeName(Type), Name);
    // Two ordinals are pinned, so a member inserted before either of them fails here.
    EXPECT_EQ(static_cast<int>(TFieldType::ftFMTBcd), 37);
    EXPECT_EQ(static_cast<int>(TFieldType::ftExtended), 45);
    // An ordinal outside the enumeration falls back to the name "Unknown" instead of failing.
    EXPECT_STREQ(FieldTypeName(static_cast<TFieldType>(200)), "Unknown");
}

/// Names every member of TFieldType in a switch without default: a new member makes the compiler name
/// this place, and the test below then fails until FieldTypeCount and the type table have grown with it.
bool IsFieldTypeMember(TFieldType AType)
{
    using enum TFieldType;
    switch (AType)
    {
    case ftUnknown:
    case ftString:
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftBoolean:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftBytes:
    case ftVarBytes:
    case ftAutoInc:
    case ftBlob:
    case ftMemo:
    case ftGraphic:
    case ftFmtMemo:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary:
    case ftCursor:
    case ftFixedChar:
    case ftWideString:
    case ftLargeint:
    case ftADT:
    case ftArray:
    case ftReference:
    case ftDataSet:
    case ftOraBlob:
    case ftOraClob:
    case ftVariant:
    case ftInterface:
    case ftIDispatch:
    case ftGuid:
    case ftTimeStamp:
    case ftFMTBcd:
    case ftFixedWideChar:
    case ftWideMemo:
    case ftOraTimeStamp:
    case ftOraInterval:
    case ftLongWord:
    case ftShortint:
    case ftByte:
    case ftExtended:
    case ftConnection:
    case ftParams:
    case ftStream:
    case ftTimeStampOffset:
    case ftObject:
    case ftSingle:
        return true;
    }
    // Reached only for a value that is not a member, such as FieldTypeCount itself when the count
    // is right.
    return false;
}

/// A value of the kind a field of ACategory takes.
TVariant SampleValue(TFieldTypeCategory ACategory)
{
    using enum TFieldTypeCategory;
    // One value per category. ftcOther gets an empty variant, since the factory makes no field for
    // those types and the test below skips them.
    switch (ACategory)
    {
    case ftcInteger:
        return TVariant(std::int64_t{7});
    case ftcFloat:
    case ftcDecimal:
        return TVariant(1.5);
    case ftcDateTime:
        // The argument is a TDateTime day number.
        return TVariant::FromDateTime(45000.0);
    case ftcBoolean:
        return TVariant(true);
    case ftcText:
    case ftcBlob:
    case ftcBytes:
    case ftcVariant:
        // Text, blob, bytes and variant fields all take the same two-character string.
        return TVariant("ab");
    case ftcOther:
        break;
    }
    return TVariant();
}

// Walks every ordinal below FieldTypeCount and requires, for each, a table row of the same type
// with a unique name. Types of category ftcOther must be refused by the factory. For the others,
// the class made must match the category, and a stored sample must come back with the row's
// VarType.
TEST(FieldTypeTest, EveryMemberHasItsRowInTheTypeTableThatMatchesItsFieldClass)
{
    using enum TFieldTypeCategory;
    // FieldTypeCount itself must not be a member; together with the loop this catches a count that
    // is too small or too large.
    EXPECT_FALSE(IsFieldTypeMember(static_cast<TFieldType>(FieldTypeCount))) << "FieldTypeCount misses a member";
    std::set<std::string> Names;
    for (std::size_t I = 0; I < FieldTypeCount; ++I)
    {
        const auto Type = static_cast<TFieldType>(I);
        ASSERT_TRUE(IsFieldTypeMember(Type)) << I;
        const TFieldTypeTraits& Row = FieldTypeTraits(Type);
        SCOPED_TRACE(Row.Name);
        EXPECT_EQ(Row.Type, Type);
        EXPECT_TRUE(Names.insert(Row.Name).second) << "a name twice";
        if (Row.Category == ftcOther)
        {
            EXPECT_THROW(CreateField(Type), EDatabaseError);
            continue;
        }
        // The category is the one of the class the factory makes, and the field holds values of VarType.
        auto Field = CreateField(Type);
        const bool Numeric = Row.Category == ftcInteger || Row.Category == ftcFloat || Row.Category == ftcDecimal;
        // Integer, float and decimal categories all map to TNumericField, so one check covers the
        // three.
        EXPECT_EQ(dynamic_cast<TNumericField*>(Field.get()) != nullptr, Numeric);
        EXPECT_EQ(dynamic_cast<TDateTimeField*>(Field.get()) != nullptr, Row.Category == ftcDateTime);
        EXPECT_EQ(dynamic_cast<TStringField*>(Field.get()) != nullptr, Row.Category == ftcText);
        EXPECT_EQ(dynamic_cast<TBlobField*>(Field.get()) != nullptr, Row.Category == ftcBlob);
        EXPECT_EQ(dynamic_cast<TBytesField*>(Field.get()) != nullptr, Row.Category == ftcBytes);
        Field->SetFieldName("F");
        // The field gets a name first because TSingleValueDataSet copies that name into its single
        // column definition.
        TSingleValueDataSet DataSet(std::move(Field));
        DataSet.Put(SampleValue(Row.Category));
        const std::uint16_t Held = DataSet.Field().AsVariant().VarType();
        // A row with VarType varEmpty means the field holds the value as a string (varUString).
        EXPECT_EQ(Held, Row.VarType == varEmpty ? varUString : Row.VarType);
    }
}

TEST(FieldTypeTest, SizedTypesTakeTheSizeOfTheirFieldDefinition)
{
    std::vector<TFieldDef> Columns;
    for (std::size_t I = 0; I < FieldTypeCount; ++I)
        if (const TFieldTypeTraits& Row = FieldTypeTraits(static_cast<TFieldType>(I));
            Row.Category != TFieldTypeCategory::ftcOther)
            Columns.push_back({Row.Name, Row.Type, 5});
    TVectorDataSet DataSet(Columns, {});
    DataSet.Open();
    for (const TFieldDef& Column : Columns)
        EXPECT_EQ(DataSet.FieldByName(Column.Name).Size(), FieldTypeTraits(Column.DataType).Sized ? 5 : 0)
            << Column.Name;
}

TEST(FieldTest, FactoryMakesTheClassOfEachTypeWithItsAlignment)
{
    struct TCase
    {
        TFieldType Type;
        bool IsNumeric, IsDate, IsBool, IsString;
        TAlignment Alignment;
    };
    using enum TFieldType;
    using enum TAlignment;
    // Numeric classes, BCD and currency included, align right; dates, booleans, strings, memos and
    // blobs align left. Memo and blob fields belong to none of the four checked classes.
    const TCase Cases[] = {
        {ftString, false, false, false, true, taLeftJustify},
        {ftFixedChar, false, false, false, true, taLeftJustify},
        {ftWideString, false, false, false, true, taLeftJustify},
        {ftInteger, true, false, false, false, taRightJustify},
        {ftSmallint, true, false, false, false, taRightJustify},
        {ftAutoInc, true, false, false, false, taRightJustify},
        {ftLargeint, true, false, false, false, taRightJustify},
        {ftFloat, true, false, false, false, taRightJustify},
        {ftCurrency, true, false, false, false, taRightJustify},
        {ftBCD, true, false, false, false, taRightJustify},
        {ftDate, false, true, false, false, taLeftJustify},
        {ftTime, false, true, false, false, taLeftJustify},
        {ftDateTime, false, true, false, false, taLeftJustify},
        {ftBoolean, false, false, true, false, taLeftJustify},
        {ftMemo, false, false, false, false, taLeftJustify},
        {ftWideMemo, false, false, false, false, taLeftJustify},
        {ftBlob, false, false, false, false, taLeftJustify},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(FieldTypeName(Case.Type));
        const auto Field = CreateField(Case.Type);
        EXPECT_EQ(Field->DataType(), Case.Type);
        EXPECT_EQ(dynamic_cast<TNumericField*>(Field.get()) != nullptr, Case.IsNumeric);
        EXPECT_EQ(dynamic_cast<TDateTimeField*>(Field.get()) != nullptr, Case.IsDate);
        EXPECT_EQ(dynamic_cast<TBooleanField*>(Field.get()) != nullptr, Case.IsBool);
        EXPECT_EQ(dynamic_cast<TStringField*>(Field.get()) != nullptr, Case.IsString);
        EXPECT_EQ(Field->Alignment(), Case.Alignment);
    }
    // Memo and currency types get their own subclasses, beyond the general classes checked in the
    // table.
    EXPECT_NE(dynamic_cast<TMemoField*>(CreateField(ftMemo).get()), nullptr);
    EXPECT_NE(dynamic_cast<TCurrencyField*>(CreateField(ftCurrency).get()), nullptr);
    // A type outside the supported set raises with a message naming the type.
    nuvtest::ExpectRaises<EDatabaseError>([&] { CreateField(ftADT); }, "EDatabaseError",
                                          "Feldtyp ADT wird nicht unterstützt");
}

TEST(FieldTest, DisplayLabelFallsBackToTheName)
{
    TIntegerField Field;
    Field.SetFieldName("ART_Nr");
    EXPECT_EQ(Field.DisplayLabel(), "ART_Nr");
    Field.SetDisplayLabel("Artikel");
    EXPECT_EQ(Field.DisplayLabel(), "Artikel");
    // Setting the label back to empty restores the fallback to the field name.
    Field.SetDisplayLabel("");
    EXPECT_EQ(Field.DisplayLabel(), "ART_Nr");
}

// The setting becomes the display format of a numeric or date-time field, or the display values of
// a boolean field; other classes ignore it. The name "F" is the one the error messages quote.
std::unique_ptr<TField> Shaped(TFieldType AType, const char* ASetting)
{
    auto Field = CreateField(AType);
    Field->SetFieldName("F");
    if (auto* Number = dynamic_cast<TNumericField*>(Field.get()))
        Number->SetDisplayFormat(ASetting);
    if (auto* Date = dynamic_cast<TDateTimeField*>(Field.get()))
        Date->SetDisplayFormat(ASetting);
    if (auto* Bool = dynamic_cast<TBooleanField*>(Field.get()))
        Bool->SetDisplayValues(ASetting);
    return Field;
}

TEST(FieldTest, TextsOfValues)
{
    struct TCase
    {
        TFieldType Type;
        const char* Setting; // display format, or display values of a boolean field
        TVariant Value;
        const char* DisplayText;
        const char* AsString;
    };
    using enum TFieldType;
    const TDateTime Day = EncodeDate(2024, 12, 31);
    const TDateTime Noon = EncodeTime(12, 30, 0, 0);
    // DisplayText applies the format and AsString does not; "#,##0" gives "1.234.567" against
    // "1234567". Currency without a format still shows currency text. ftDate drops the time and
    // ftTime drops the date. "Ja" names only a true text, so false shows empty. "nein" is read as
    // false regardless of case. A blob shows "(BLOB)" but AsString returns its raw content.
    const TCase Cases[] = {
        {ftString, "", TVariant("Müller"), "Müller", "Müller"},
        {ftString, "", TVariant(""), "", ""},
        {ftInteger, "", TVariant(1234567), "1234567", "1234567"},
        {ftInteger, "#,##0", TVariant(1234567), "1.234.567", "1234567"},
        {ftInteger, "000", TVariant(7), "007", "7"},
        {ftLargeint, "#,##0", TVariant(std::int64_t{5000000000}), "5.000.000.000", "5000000000"},
        {ftFloat, "", TVariant(1234.5), "1234,5", "1234,5"},
        {ftFloat, "0.00", TVariant(2.5), "2,50", "2,5"},
        {ftCurrency, "", TVariant(1234.5), "1.234,50 €", "1234,5"},
        {ftCurrency, "#,##0.00", TVariant(-3), "-3,00", "-3"},
        {ftBCD, "0.0", TVariant(1.25), "1,3", "1,25"},
        {ftDate, "", TVariant::FromDateTime(Day), "31.12.2024", "31.12.2024"},
        {ftDate, "yyyy-mm-dd", TVariant::FromDateTime(Day + Noon), "2024-12-31", "31.12.2024"},
        {ftTime, "", TVariant::FromDateTime(Noon), "12:30:00", "12:30:00"},
        {ftTime, "hh:nn", TVariant::FromDateTime(Day + Noon), "12:30", "12:30:00"},
        {ftDateTime, "", TVariant::FromDateTime(Day + Noon), "31.12.2024 12:30:00", "31.12.2024 12:30:00"},
        {ftDateTime, "", TVariant::FromDateTime(Day), "31.12.2024", "31.12.2024"},
        {ftBoolean, "", TVariant(true), "True", "True"},
        {ftBoolean, "x;-", TVariant(true), "x", "x"},
        {ftBoolean, "x;-", TVariant(false), "-", "-"},
        {ftBoolean, "Ja", TVariant(false), "", ""},
        {ftBoolean, "Ja;Nein", TVariant("nein"), "Nein", "Nein"},
        {ftMemo, "", TVariant("Zeile 1\r\nZeile 2"), "Zeile 1\r\nZeile 2", "Zeile 1\r\nZeile 2"},
        {ftBlob, "", TVariant("\x01\x02"), "(BLOB)", "\x01\x02"},
    };
    for (const auto& Case : Cases)
    {
        // The trace combines type, setting and expected text, because several cases share a type.
        SCOPED_TRACE(std::string(FieldTypeName(Case.Type)) + " '" + Case.Setting + "' " + Case.DisplayText);
        // A fresh dataset per case, so no value or setting carries over between cases.
        TSingleValueDataSet Data(Shaped(Case.Type, Case.Setting));
        Data.Put(Case.Value);
        EXPECT_FALSE(Data.Field().IsNull());
        EXPECT_EQ(Data.Field().DisplayText(), Case.DisplayText);
        EXPECT_EQ(Data.Field().AsString(), Case.AsString);
    }
}

TEST(FieldTest, NullReadsAsNothing)
{
    using enum TFieldType;
    for (TFieldType Type : {ftString, ftInteger, ftFloat, ftCurrency, ftDate, ftBoolean, ftMemo})
    {
        SCOPED_TRACE(FieldTypeName(Type));
        TSingleValueDataSet Data(Shaped(Type, "x;-"));
        // A non-Null value is stored first, so the checks below prove that Null replaces it rather
        // than merely being the initial state.
        Data.Put(TVariant(1));
        Data.Put(TVariant::Null());
        TField& Field = Data.Field();
        EXPECT_TRUE(Field.IsNull());
        EXPECT_TRUE(Field.AsVariant().IsNull());
        EXPECT_EQ(Field.DisplayText(), "");
        EXPECT_EQ(Field.AsString(), "");
        // A Null field reads as 0, false and the empty text instead of raising.
        EXPECT_EQ(Field.AsInteger(), 0);
        EXPECT_FALSE(Field.AsBoolean());
    }
    TSingleValueDataSet Data(CreateField(ftInteger));
    Data.Put(TVariant(5));
    Data.Put(TVariant()); // empty clears as Null does
    EXPECT_TRUE(Data.Field().AsVariant().IsNull());
}

TEST(FieldTest, AssignedValuesTakeTheFieldsType)
{
    using enum TFieldType;
    const TDateTime Day = EncodeDate(2024, 12, 31);
    struct TCase
    {
        TFieldType Type;
        TVariant In;
        std::uint16_t VarType;
        TVariant Out;
    };
    // The stored value takes the field's type: "42" becomes integer 42, and currency 1.23456
    // becomes the scaled value 12346 (1.23456 × 10000 = 12345.6, rounded). ftDate drops the 0.75
    // of a day and ftTime keeps only it. The text "2024-12-31 18:00" reads as Day + 0.75, since
    // 18/24 = 0.75.
    const TCase Cases[] = {
        {ftInteger, TVariant("42"), varInteger, TVariant(42)},
        {ftSmallint, TVariant(7.0), varSmallint, TVariant(7)},
        {ftString, TVariant(12), varUString, TVariant("12")},
        {ftFloat, TVariant(3), varDouble, TVariant(3.0)},
        {ftCurrency, TVariant(1.23456), varCurrency, TVariant::FromCurrencyScaled(12346)},
        {ftDate, TVariant::FromDateTime(Day + 0.75), varDate, TVariant::FromDateTime(Day)},
        {ftTime, TVariant::FromDateTime(Day + 0.75), varDate, TVariant::FromDateTime(0.75)},
        {ftDateTime, TVariant("2024-12-31 18:00"), varDate, TVariant::FromDateTime(Day + 0.75)},
        {ftBoolean, TVariant("True"), varBoolean, TVariant(true)},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(FieldTypeName(Case.Type));
        TSingleValueDataSet Data(CreateField(Case.Type));
        Data.Put(Case.In);
        EXPECT_EQ(Data.Field().AsVariant().VarType(), Case.VarType);
        // On a mismatch the stored value is printed as text.
        EXPECT_TRUE(Data.Field().AsVariant() == Case.Out) << Data.Field().AsVariant().AsString();
    }
}

TEST(FieldTest, SetAsStringParsesTheFieldsType)
{
    using enum TFieldType;
    TSingleValueDataSet Float(CreateField(ftFloat));
    // One Edit covers several SetAsString calls without a Post in between.
    Float.Edit();
    // The text is parsed in the local form, with a comma as decimal point.
    Float.Field().SetAsString("1,5");
    EXPECT_DOUBLE_EQ(Float.Field().AsFloat(), 1.5);
    // An empty text makes a non-text field Null.
    Float.Field().SetAsString("");
    EXPECT_TRUE(Float.Field().IsNull());
    TSingleValueDataSet Date(CreateField(ftDate));
    Date.Edit();
    Date.Field().SetAsString("31.12.2024");
    EXPECT_DOUBLE_EQ(Date.Field().AsDateTime(), EncodeDate(2024, 12, 31));
    TSingleValueDataSet Text(CreateField(ftString));
    Text.Edit();
    Text.Field().SetAsString("");
    EXPECT_FALSE(Text.Field().IsNull()); // the empty text is a value of a text field
}

TEST(FieldTest, ValuesTheFieldCannotHoldRaiseAndChangeNothing)
{
    using enum TFieldType;
    struct TCase
    {
        TFieldType Type;
        TVariant Value;
        const char* Message;
        bool Range;
    };
    // Texts that cannot be read raise EConvertError. Numbers outside the type's range raise
    // ERangeError, whose message also names the range: -32768 to 32767 for ftSmallint and 0 to
    // 65535 for ftWord.
    const TCase Cases[] = {
        {ftInteger, TVariant("abc"), "'abc' ist kein gültiger Wert für Feld 'F'", false},
        {ftDate, TVariant("morgen"), "'morgen' ist kein gültiger Wert für Feld 'F'", false},
        {ftBoolean, TVariant("vielleicht"), "'vielleicht' ist kein gültiger Wert für Feld 'F'", false},
        {ftSmallint, TVariant(40000),
         "40000 ist kein gültiger Wert für Feld 'F'. Der erlaubte Bereich ist -32768 bis 32767", true},
        {ftWord, TVariant(-1), "-1 ist kein gültiger Wert für Feld 'F'. Der erlaubte Bereich ist 0 bis 65535", true},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Message);
        // "Ja;Nein" gives the boolean field its accepted texts, so "vielleicht" matches neither.
        TSingleValueDataSet Data(Shaped(Case.Type, "Ja;Nein"));
        Data.Edit();
        nuvtest::ExpectRaises([&] { Data.Field().SetAsVariant(Case.Value); },
                              Case.Range ? "ERangeError" : "EConvertError", Case.Message);
        // A rejected value leaves the field Null and the dataset unmodified.
        EXPECT_TRUE(Data.Field().IsNull());
        EXPECT_FALSE(Data.Modified());
    }
}

TEST(FieldTest, WritingOutsideEditModeOrWithoutDataSetRaises)
{
    TSingleValueDataSet Data(CreateField(TFieldType::ftInteger));
    // The dataset is open but in browse state, so a write raises.
    nuvtest::ExpectRaises<EDatabaseError>([&] { Data.Field().SetAsInteger(1); }, "EDatabaseError",
                                          "Datenmenge befindet sich nicht im Editier- oder Einfügemodus");
    TIntegerField Loose;
    // A field with no dataset reads as Null but refuses writes.
    EXPECT_TRUE(Loose.AsVariant().IsNull());
    EXPECT_THROW(Loose.SetAsInteger(1), EDatabaseError);
}

TEST(FieldTest, CloneCopiesShapeAndDisplaySettings)
{
    // Shaped names the field "F"; the name is changed right below to check that the copy takes the
    // current one.
    auto Source = Shaped(TFieldType::ftCurrency, "#,##0.00");
    Source->SetFieldName("Preis");
    Source->SetDisplayLabel("Preis netto");
    Source->SetVisible(false);
    // The copy takes the class, name, label, visibility and display format, but stays unbound,
    // with no dataset.
    const auto Copy = CloneFieldDefinition(*Source);
    EXPECT_NE(dynamic_cast<TCurrencyField*>(Copy.get()), nullptr);
    EXPECT_EQ(Copy->FieldName(), "Preis");
    EXPECT_EQ(Copy->DisplayLabel(), "Preis netto");
    EXPECT_FALSE(Copy->Visible());
    EXPECT_EQ(dynamic_cast<TNumericField&>(*Copy).DisplayFormat(), "#,##0.00");
    EXPECT_EQ(Copy->DataSet(), nullptr);
}

} // namespace
