/*
 * Checks the free functions and tables that map data object definition enums to and from text and
 * database field types. It also covers the ASCII-only case folding used to compare names, and the
 * exception classes. The type table test ties together a switch naming each TnuvDODefDataType
 * member, DODefDataTypeCount and the FindDODefDataTypeTraits rows, so all three must grow
 * together. On unknown text, data types and PK modes fall back to a default, while aggregates and
 * order directions raise.
 */
#include "dod/nuvDataObjectTypes.h"
#include "dataset/nuvField.h"
#include "dod/nuvDataObjectDefinition.h"
#include "foundation/nuvString.h"
#include "testsupport/ExpectRaises.h"

#include <gtest/gtest.h>

#include <cctype>

#include <string>

using namespace nuv;

TEST(DODSameTextTest, FoldsAsciiLettersOnly)
{
    struct TCase
    {
        const char* A;
        const char* B;
        bool Same;
    };
    // Folding covers only A-Z and a-z, so ß and the umlaut bytes compare as they are, and a
    // trailing space makes names differ.
    const TCase Cases[] = {
        {"Main", "MAIN", true},    {"ART_Nr", "art_nr", true}, {"", "", true},
        {"Größe", "GRößE", true},                     // ASCII letters differ only
        {"Größe", "GRÖßE", false},                    // Ö and ö are different bytes: not folded
        {"Main", "Main ", false},  {"@", "`", false}, // neighbours of A-Z and a-z stay apart
        {"[", "{", false},
    };
    for (const TCase& Case : Cases)
    {
        SCOPED_TRACE(std::string(Case.A) + " / " + Case.B);
        EXPECT_EQ(SameText(Case.A, Case.B), Case.Same);
    }
}

TEST(DODTextTablesTest, EveryMemberReadsBackFromItsTextInAnyCase)
{
    for (std::size_t I = 0; I < DODefDataTypeIDArray.size(); ++I)
    {
        // Each data type ID is uppercased and must parse back to its index, which shows that
        // parsing ignores case. Aggregate and PK mode texts must round-trip in their own spelling.
        std::string Upper(DODefDataTypeIDArray[I]);
        for (char& C : Upper)
            C = static_cast<char>(std::toupper(static_cast<unsigned char>(C)));
        EXPECT_EQ(DODefDataTypeFromString(Upper), static_cast<TnuvDODefDataType>(I)) << Upper;
    }
    for (std::size_t I = 0; I < DODefAggFuncIDArray.size(); ++I)
        EXPECT_EQ(DODefAggFuncTypeFromString(DODefAggFuncIDArray[I]), static_cast<TnuvDODefAggFunc>(I));
    for (std::size_t I = 0; I < PKValueModeArray.size(); ++I)
        EXPECT_EQ(PKValueModeTypeFromString(PKValueModeArray[I]), static_cast<TnuvDOPKValueMode>(I));
    EXPECT_EQ(DODefDataTypeID(TnuvDODefDataType::dodFloat), "Float");
    EXPECT_EQ(PKValueModeName(TnuvDOPKValueMode::pkmUIDString), "UID-String");
    EXPECT_EQ(TableJoinTypeID(TnuvDOTableJoinType::dojtLeftJoin), "left join");
    // An out-of-range type has no entry and yields no text rather than raising.
    EXPECT_EQ(DODefDataTypeID(static_cast<TnuvDODefDataType>(11)), "");
}

/// Names every member of TnuvDODefDataType in a switch without default: a new member makes the compiler
/// name this place, and the test below then fails until DODefDataTypeCount and the table have grown.
bool IsDODefDataTypeMember(TnuvDODefDataType AValue)
{
    using enum TnuvDODefDataType;
    switch (AValue)
    {
    case dodtString:
    case dodtInteger:
    case dodtIntDate:
    case dodtIntTime:
    case dodtDate:
    case dodtTime:
    case dodtDateTime:
    case dodtBoolean:
    case dodFloat:
    case dodtMoney:
    case dodtMemo:
        return true;
    }
    // Reached only for values outside the listed members, such as DODefDataTypeCount cast to the
    // enum.
    return false;
}

TEST(DODDataTypeTableTest, EveryMemberHasARowWhoseTextFieldClassAndColumnAgree)
{
    // The count must be one past the last member: cast to the enum, it is no member and has no
    // traits row.
    EXPECT_FALSE(IsDODefDataTypeMember(static_cast<TnuvDODefDataType>(DODefDataTypeCount)))
        << "DODefDataTypeCount misses a member";
    EXPECT_EQ(FindDODefDataTypeTraits(static_cast<TnuvDODefDataType>(DODefDataTypeCount)), nullptr);
    // Each index below the count needs a row whose DataType is that index and whose ID
    // round-trips. Its FieldClass must be creatable, its DBFieldClass must be one the type fits,
    // and its default column width for width 10 must be positive.
    for (std::size_t I = 0; I < DODefDataTypeCount; ++I)
    {
        const auto Type = static_cast<TnuvDODefDataType>(I);
        ASSERT_TRUE(IsDODefDataTypeMember(Type)) << I;
        const TnuvDODefDataTypeTraits* Row = FindDODefDataTypeTraits(Type);
        ASSERT_NE(Row, nullptr) << I;
        SCOPED_TRACE(std::string(Row->ID));
        EXPECT_EQ(Row->DataType, Type);
        // The stored text reads back as this type (and so is no other type's text).
        EXPECT_EQ(DODefDataTypeID(Type), Row->ID);
        EXPECT_EQ(DODefDataTypeFromString(Row->ID), Type);
        // A dataset field can show it, and its own column is one the type fits.
        EXPECT_NO_THROW(CreateField(Row->FieldClass));
        EXPECT_TRUE(DODefDataTypeFitsDBFieldType(Type, Row->DBFieldClass));
        EXPECT_GT(DODefDefaultColumnWidth(Type, 10), 0);
    }
}

TEST(DODConversionsTest, KnownAndUnknownTexts)
{
    EXPECT_EQ(DODefDataTypeFromString("memo"), TnuvDODefDataType::dodtMemo);
    // Unknown or empty data type text falls back to dodtString. Aggregate, direction and PK mode
    // texts parse ignoring case.
    EXPECT_EQ(DODefDataTypeFromString("Text"), TnuvDODefDataType::dodtString);
    EXPECT_EQ(DODefDataTypeFromString(""), TnuvDODefDataType::dodtString);
    EXPECT_EQ(DODefAggFuncTypeFromString("SUM"), TnuvDODefAggFunc::doafSum);
    EXPECT_EQ(DODefOrderByTypeFromString("desc"), TnuvOrderByDirection::obdDescending);
    EXPECT_EQ(DODefOrderByTypeFromString("Asc"), TnuvOrderByDirection::obdAscending);
    // The text "seril" is accepted as pkmSerial, while unknown and empty text yield pkmNone.
    EXPECT_EQ(PKValueModeTypeFromString("seril"), TnuvDOPKValueMode::pkmSerial);
    EXPECT_EQ(PKValueModeTypeFromString("AUTO"), TnuvDOPKValueMode::pkmNone);
    EXPECT_EQ(PKValueModeTypeFromString(""), TnuvDOPKValueMode::pkmNone);
}

TEST(DODConversionsTest, UnknownAggregateAndDirectionRaise)
{
    nuvtest::ExpectRaises([] { DODefAggFuncTypeFromString("median"); }, "Exception",
                          "DODefAggFuncTypeFromString(): nicht unterstützte Aggregatfunktion \"median\"");
    // Input is not trimmed, so a leading space makes "sum" unknown. Aggregates raise a plain
    // Exception, directions an EnuvDataObject.
    nuvtest::ExpectRaises([] { DODefAggFuncTypeFromString(" sum"); }, "Exception",
                          "DODefAggFuncTypeFromString(): nicht unterstützte Aggregatfunktion \" sum\"");
    nuvtest::ExpectRaises([] { DODefOrderByTypeFromString("up"); }, "EnuvDataObject",
                          "Nicht unterstütze Sortierrichtung \"up\"");
    nuvtest::ExpectRaises([] { DODefOrderByTypeFromString(""); }, "EnuvDataObject",
                          "Nicht unterstütze Sortierrichtung \"\"");
}

TEST(DODConversionsTest, DataTypeFromDBFieldType)
{
    using enum TFieldType;
    using enum TnuvDODefDataType;
    struct TCase
    {
        TFieldType FieldType;
        TnuvDODefDataType DataType;
    };
    // ftBCD maps to money while ftFMTBcd maps to float. Blobs and byte arrays map to memo, GUIDs
    // and fixed or wide character types to string, and timestamps to date-time.
    const TCase Cases[] = {
        {ftString, dodtString},     {ftFixedChar, dodtString},
        {ftWideString, dodtString}, {ftFixedWideChar, dodtString},
        {ftSmallint, dodtInteger},  {ftInteger, dodtInteger},
        {ftWord, dodtInteger},      {ftAutoInc, dodtInteger},
        {ftLargeint, dodtInteger},  {ftLongWord, dodtInteger},
        {ftShortint, dodtInteger},  {ftByte, dodtInteger},
        {ftSingle, dodtInteger},    {ftBoolean, dodtBoolean},
        {ftFloat, dodFloat},        {ftExtended, dodFloat},
        {ftCurrency, dodtMoney},    {ftDate, dodtDate},
        {ftTime, dodtTime},         {ftDateTime, dodtDateTime},
        {ftMemo, dodtMemo},         {ftWideMemo, dodtMemo},
        {ftBCD, dodtMoney},         {ftFMTBcd, dodFloat},
        {ftGuid, dodtString},       {ftTimeStamp, dodtDateTime},
        {ftBlob, dodtMemo},         {ftBytes, dodtMemo},
        {ftVarBytes, dodtMemo},
    };
    for (const TCase& Case : Cases)
    {
        SCOPED_TRACE(FieldTypeName(Case.FieldType));
        EXPECT_EQ(DODefDataTypeFromDBFieldType(Case.FieldType), Case.DataType);
    }
    // Values of no known type or of a structure have no data type a definition could hold them in.
    for (TFieldType Unmapped : {ftVariant, ftArray, ftUnknown})
        nuvtest::ExpectRaises([Unmapped] { DODefDataTypeFromDBFieldType(Unmapped); }, "Exception",
                              std::string("DODefDataTypeFromDBFieldType() FieldType ") + FieldTypeName(Unmapped) +
                                  " wird nicht abgebildet");
}

TEST(DODTypesTest, DataTypeFitsTheColumnsItIsStoredIn)
{
    using enum TFieldType;
    using enum TnuvDODefDataType;
    // Fitting is stricter than the mapping: string fits neither memo nor integer columns, and memo
    // does not fit wide strings. IntDate fits integer columns but not date ones, and Date fits
    // ftDate but not ftDateTime. Money and float share BCD and float columns, while integers fit
    // neither.
    const struct
    {
        TnuvDODefDataType DataType;
        TFieldType FieldType;
        bool Fits;
    } Cases[] = {
        {dodtString, ftWideString, true}, {dodtString, ftFixedWideChar, true},
        {dodtString, ftInteger, false},   {dodtString, ftWideMemo, false},
        {dodtMemo, ftWideMemo, true},     {dodtMemo, ftWideString, false},
        {dodtInteger, ftSmallint, true},  {dodtInteger, ftLargeint, true},
        {dodtIntDate, ftInteger, true},   {dodtIntTime, ftInteger, true},
        {dodtIntDate, ftDate, false},     {dodtDate, ftDate, true},
        {dodtDate, ftDateTime, false},    {dodtTime, ftTime, true},
        {dodtDateTime, ftDateTime, true}, {dodtBoolean, ftBoolean, true},
        {dodtBoolean, ftInteger, false},  {dodtMoney, ftBCD, true},
        {dodtMoney, ftFMTBcd, true},      {dodFloat, ftBCD, true},
        {dodtMoney, ftFloat, true},       {dodFloat, ftFloat, true},
        {dodtMoney, ftCurrency, true},    {dodtInteger, ftBCD, false},
        {dodtInteger, ftFloat, false},    {dodtMoney, ftInteger, false},
        {dodtString, ftBlob, false},      {dodtMemo, ftBlob, true},
        {dodtString, ftGuid, true},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(std::string(DODefDataTypeID(Case.DataType)) + " in " + FieldTypeName(Case.FieldType));
        EXPECT_EQ(DODefDataTypeFitsDBFieldType(Case.DataType, Case.FieldType), Case.Fits);
    }
}

TEST(DODExceptionsTest, ClassNamesAndHierarchy)
{
    // ClassName reports the concrete class. The definition exception derives from EnuvDataObject,
    // and the fetch-count mismatch from EnuvException.
    const EnuvDataObjectDefinition Definition("x");
    const EnuvDOFetchCountMismatch Mismatch("y");
    EXPECT_STREQ(Definition.ClassName(), "EnuvDataObjectDefinition");
    EXPECT_STREQ(Mismatch.ClassName(), "EnuvDOFetchCountMismatch");
    EXPECT_STREQ(EnuvDataObject("z").ClassName(), "EnuvDataObject");
    EXPECT_NE(dynamic_cast<const EnuvDataObject*>(&Definition), nullptr);
    EXPECT_NE(dynamic_cast<const EnuvException*>(&Mismatch), nullptr);
}
