/*
 * Tests TVariant and the free variant routines. It covers how Null, the empty state and empty text
 * stay apart, and conversions between numbers, text and currency with their rounding and range
 * errors. It also covers the shortest text of a single, comparisons across widths and of arrays,
 * and how type codes map to TnuvDatatype. The last parts are the attribute text a value is written
 * as and read back from, and currency checked exactly at the edges of its scaled 64-bit range.
 */
#include "foundation/nuvException.h"
#include "foundation/nuvVariant.h"

#include "foundation/nuvDateTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

using namespace nuv;

TEST(TVariantTest, KeepsNullApartFromEmptyText)
{
    EXPECT_TRUE(TVariant::Null().IsNull());
    EXPECT_FALSE(TVariant("").IsNull());
    // A default-constructed variant is a third state, apart from both Null and the empty text.
    EXPECT_TRUE(TVariant().IsEmpty());
    EXPECT_EQ(TVariant("").VarType(), varUString);
    EXPECT_FALSE(TVariant::Null() == TVariant(""));
}

TEST(TVariantTest, ConvertsBetweenKinds)
{
    // A leading blank is accepted when text is read as an integer.
    EXPECT_EQ(TVariant(" 42").AsInteger(), 42);
    EXPECT_EQ(TVariant(2.5).AsInteger(), 2); // banker's rounding
    EXPECT_DOUBLE_EQ(TVariant("1.5").AsDouble(), 1.5);
    EXPECT_EQ(TVariant(1.5).AsString(), "1.5");
    // Large and small doubles switch to an exponent with a capital E, no plus sign and no leading
    // zeros.
    EXPECT_EQ(TVariant(1e20).AsString(), "1E20");
    EXPECT_EQ(TVariant(1.5e-7).AsString(), "1.5E-7");
    // Currency is held as an integer scaled by 10000, so 12.345 becomes 123450.
    EXPECT_EQ(TVariant::FromCurrency(12.345).AsCurrencyScaled(), 123450);
    EXPECT_EQ(TVariant(std::int64_t{7}).AsString(), "7");
    EXPECT_THROW(TVariant("abc").AsInteger(), EVariantTypeCastError);
    // 2^40 fits the 64-bit value but not the range AsInteger returns, so it raises ERangeError
    // rather than truncating.
    EXPECT_THROW(TVariant(std::int64_t{1} << 40).AsInteger(), ERangeError);
}

TEST(TVariantTest, ASingleShowsTheShortestTextThatReadsBackAsTheSameSingle)
{
    const struct
    {
        float Value;
        const char* Text;
    } Cases[] = {{0.05f, "0.05"},
                 {1.1f, "1.1"},
                 {-0.1f, "-0.1"},
                 {3.4028235e38f, "3.4028235E38"},
                 {100.0f, "100"},
                 {16777216.0f, "16777216"},
                 {123456789.0f, "123456790"},
                 {0.0001f, "0.0001"},
                 {1e-5f, "1E-5"},
                 {1e15f, "1E15"},
                 {1.0000001f, "1.0000001"},
                 {1e-45f, "1E-45"},
                 {0.0f, "0"},
                 {-std::numeric_limits<float>::infinity(), "-INF"}};
    // Each text is the shortest that reads back as the same single. For example, 123456789 is not
    // a single: the nearest one is 123456792, and eight digits, 123456790, already read back to
    // it.
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Text);
        EXPECT_EQ(SingleToNeutralString(Case.Value), Case.Text);
        EXPECT_EQ(TVariant::FromSingle(Case.Value).AsString(), Case.Text);
        if (std::isfinite(Case.Value))
        {
            // Reading the expected text back with strtof must give the very same single; infinity
            // is skipped because strtof is not given "-INF" here.
            EXPECT_EQ(std::strtof(Case.Text, nullptr), Case.Value);
        }
    }
    // A double keeps its text of up to 15 significant digits.
    EXPECT_EQ(TVariant(static_cast<double>(0.05f)).AsString(), "0.0500000007450581");
}

TEST(TVariantTest, ComparesNumbersAcrossWidths)
{
    // Numbers of different widths and kinds compare by value, and a numeric text compares equal to
    // the number it reads as.
    EXPECT_TRUE(TVariant(std::int16_t{3}) == TVariant(3.0));
    EXPECT_TRUE(TVariant("3") == TVariant(std::int32_t{3}));
    // Text compares case sensitively.
    EXPECT_FALSE(TVariant("a") == TVariant("A"));
}

TEST(nuvVariantRoutinesTest, HasValue)
{
    EXPECT_FALSE(VarHasValue(TVariant::Null()));
    EXPECT_FALSE(VarHasValue(TVariant()));
    // Only Null and the empty state count as having no value; the empty text and zero both have
    // one.
    EXPECT_TRUE(VarHasValue(TVariant("")));
    EXPECT_TRUE(VarHasValue(TVariant(0)));
    EXPECT_EQ(VarAsInteger(TVariant::Null(), -1), -1);
    EXPECT_EQ(VarAsInteger(TVariant("12"), -1), 12);
    EXPECT_EQ(VarAsString(TVariant(), "x"), "x");
    // The fallback is used only when there is no value, so the empty text stays empty.
    EXPECT_EQ(VarAsString(TVariant(""), "x"), "");
    EXPECT_EQ(IfThen(true, TVariant(1), TVariant("b")), TVariant(1));
    EXPECT_EQ(IfThen(false, TVariant(1), TVariant("b")), TVariant("b"));
}

TEST(nuvVariantRoutinesTest, ComparesArrays)
{
    const TVariant A = TVariant::FromArray(0, {TVariant(1), TVariant("x")});
    // Elements compare by the numeric rules, so 1 matches 1.0, but the lower bound passed first to
    // FromArray must match too.
    EXPECT_TRUE(VarsAreEqual(A, TVariant::FromArray(0, {TVariant(1.0), TVariant("x")})));
    EXPECT_FALSE(VarsAreEqual(A, TVariant::FromArray(1, {TVariant(1), TVariant("x")}))); // bounds differ
    EXPECT_FALSE(VarsAreEqual(A, TVariant::FromArray(0, {TVariant(1), TVariant("y")})));
    EXPECT_FALSE(VarsAreEqual(A, TVariant(1)));
    // Empty arrays with equal lower bounds are equal, as are arrays holding equal nested arrays.
    EXPECT_TRUE(VarsAreEqual(TVariant::FromArray(3, {}), TVariant::FromArray(3, {})));
    EXPECT_TRUE(VarsAreEqual(TVariant::FromArray(0, {A}), TVariant::FromArray(0, {A})));
    EXPECT_TRUE(VarsAreEqual(TVariant::Null(), TVariant::Null()));
    // Null equals Null but not the empty state.
    EXPECT_FALSE(VarsAreEqual(TVariant::Null(), TVariant()));
}

// One row of the type code table: a raw code and the datatype it must map to.
struct TTypeCodeCase
{
    std::uint16_t Code;
    TnuvDatatype Expected;
};

TEST(nuvVariantRoutinesTest, ClassifiesTypeCodes)
{
    using enum TnuvDatatype;
    // Unlisted codes such as 0, 1, 9, 12 and 21, and the two with bit 0x2000 set, map to dtNone.
    const TTypeCodeCase Cases[] = {
        {2, dtInteger},  {3, dtInteger},  {4, dtInteger},        {16, dtInteger},      {17, dtInteger}, {18, dtInteger},
        {19, dtInteger}, {20, dtInteger}, {5, dtFloat},          {6, dtFloat},         {7, dtDateTime}, {8, dtString},
        {72, dtString},  {256, dtString}, {258, dtString},       {11, dtBoolean},      {0, dtNone},     {1, dtNone},
        {21, dtNone},    {12, dtNone},    {0x2000 | 12, dtNone}, {0x2000 | 3, dtNone}, {9, dtNone},
    };
    for (const TTypeCodeCase& Case : Cases)
        EXPECT_EQ(VarTypeToNuvDatatype(Case.Code), Case.Expected) << Case.Code;
    // Currency classifies as dtFloat and an array as dtNone.
    EXPECT_EQ(nuvDatatypeFromVariant(TVariant::FromCurrency(1.5)), dtFloat);
    EXPECT_EQ(nuvDatatypeFromVariant(TVariant::FromArray(0, {})), dtNone);
}

TEST(nuvVariantRoutinesTest, ValueToXMLString)
{
    EXPECT_EQ(VarAsXMLString(TVariant(true)), "true");
    EXPECT_EQ(VarAsXMLString(TVariant(false)), "false");
    EXPECT_EQ(VarAsXMLString(TVariant(7)), "7");
    EXPECT_EQ(VarAsXMLString(TVariant(std::int64_t{-9000000000})), "-9000000000");
    // Null and the empty state both write empty text, and empty text reads back as Null.
    EXPECT_EQ(VarAsXMLString(TVariant::Null()), "");
    EXPECT_EQ(VarAsXMLString(TVariant()), "");
    EXPECT_EQ(VarAsXMLString(TVariant("a\r\nb")), "a\r\nb");
    // Floating values, currency included, are written with twenty significant digits and a signed
    // three-digit exponent.
    EXPECT_EQ(VarAsXMLString(TVariant(1.5)), "1.5000000000000000000E+000");
    EXPECT_EQ(VarAsXMLString(TVariant::FromCurrency(2.5)), "2.5000000000000000000E+000");
    // Date-times are written as date, a T and the time with milliseconds, with no zone.
    EXPECT_EQ(VarAsXMLString(TVariant::FromDateTime(EncodeDate(2024, 3, 7) + EncodeTime(8, 5, 9, 120))),
              "2024-03-07T08:05:09.120");
}

TEST(nuvVariantRoutinesTest, XMLStringToValue)
{
    using enum TnuvDatatype;
    for (const TnuvDatatype Type : {dtString, dtInteger, dtBoolean, dtFloat, dtDateTime, dtNone})
    {
        // Blank or empty text reads as Null whatever the datatype.
        EXPECT_TRUE(XMLStringAsVariant("   ", Type).IsNull());
        EXPECT_TRUE(XMLStringAsVariant("", Type).IsNull());
    }
    const TVariant Integer = XMLStringAsVariant("42", dtInteger);
    EXPECT_EQ(Integer.VarType(), varInteger);
    EXPECT_EQ(Integer.AsInteger(), 42);
    const TVariant Text = XMLStringAsVariant("42", dtString);
    EXPECT_TRUE(Text.IsString());
    EXPECT_EQ(Text.AsString(), "42");
    // dtNone keeps the text as it stands, blanks included.
    EXPECT_EQ(XMLStringAsVariant(" a ", dtNone).AsString(), " a ");
    // Boolean text is read regardless of case; other words raise an Exception.
    EXPECT_EQ(XMLStringAsVariant("TRUE", dtBoolean), TVariant(true));
    EXPECT_EQ(XMLStringAsVariant("1.5000000000000000000E+000", dtFloat).AsDouble(), 1.5);
    const TVariant Date = XMLStringAsVariant("2024-03-07T08:05:09", dtDateTime);
    EXPECT_EQ(Date.VarType(), varDate);
    EXPECT_NEAR(Date.AsDateTime(), EncodeDate(2024, 3, 7) + EncodeTime(8, 5, 9, 0), 1e-9);
    EXPECT_THROW(XMLStringAsVariant("4.2", dtInteger), EConvertError);
    // Integer text must be exact: a fraction or a trailing blank raises EConvertError.
    EXPECT_THROW(XMLStringAsVariant("42 ", dtInteger), EConvertError);
    EXPECT_THROW(XMLStringAsVariant("ja", dtBoolean), Exception);
}

TEST(TVariantTest, ReadsMoneyTextsExactlyAtTheRangesEdges)
{
    struct TCase
    {
        const char* Text;
        std::int64_t Scaled;
    };
    // Each text must scale by 10000 to exactly this integer; the first two rows are the int64
    // maximum and minimum.
    const TCase Cases[] = {
        {"922337203685477.5807", 9223372036854775807LL},
        {"-922337203685477.5808", -9223372036854775807LL - 1},
        {"12345678901234.5678", 123456789012345678LL},
        {" +.5 ", 5000},
        {"-0.00005", -1}, // beyond four decimals: half away from zero
        {"0.00004", 0},
        {"1.25E+3", 12500000},
        {"922337203685477.58074", 9223372036854775807LL}, // rounds down into the range
    };
    for (const TCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Text);
        EXPECT_EQ(TVariant(Case.Text).AsCurrencyScaled(), Case.Scaled);
    }
    EXPECT_EQ(TVariant::FromCurrencyScaled(9223372036854775807LL).AsString(), "922337203685477.5807");
    EXPECT_EQ(TVariant::FromCurrencyScaled(-9223372036854775807LL - 1).AsString(), "-922337203685477.5808");

    // Each text lies just beyond the range, the third after rounding its fifth decimal up to
    // .5808. 1E15 scales to 1E19, past the maximum. The error message must quote the text in
    // single quotes.
    for (const char* OutOfRange : {"922337203685477.5808", "-922337203685477.5809", "922337203685477.58075", "1E15"})
    {
        SCOPED_TRACE(OutOfRange);
        try
        {
            (void)TVariant(OutOfRange).AsCurrencyScaled();
            ADD_FAILURE() << "no range error";
        }
        catch (const ERangeError& E)
        {
            EXPECT_NE(std::string(E.what()).find(std::string("'") + OutOfRange + "'"), std::string::npos) << E.what();
        }
    }
    // A comma is not a decimal separator, so this is a cast error, not a range error.
    EXPECT_THROW((void)TVariant("12,5").AsCurrencyScaled(), EVariantTypeCastError);
    EXPECT_THROW((void)TVariant(1e300).AsCurrencyScaled(), ERangeError);
    // 2^62 times 10000 overflows the scaled range.
    EXPECT_THROW((void)TVariant(std::int64_t{1} << 62).AsCurrencyScaled(), ERangeError);
    // An integer scales exactly: 922337203685477 times 10000 is 9223372036854770000, just under
    // the maximum.
    EXPECT_EQ(TVariant(std::int64_t{922337203685477}).AsCurrencyScaled(), 9223372036854770000LL);
}

TEST(TVariantTest, ComparesMoneyExactly)
{
    const TVariant Big = TVariant::FromCurrencyScaled(123456789012345678LL);
    EXPECT_FALSE(Big == TVariant::FromCurrencyScaled(123456789012345679LL)); // equal as doubles
    EXPECT_TRUE(Big == TVariant("12345678901234.5678"));
    EXPECT_FALSE(Big == TVariant("12345678901234.5679"));
    // Currency compares by value with integers and doubles: 20000 scaled is 2, and 1000 scaled is
    // 0.1.
    EXPECT_TRUE(TVariant::FromCurrencyScaled(20000) == TVariant(2));
    EXPECT_FALSE(TVariant::FromCurrencyScaled(20000) == TVariant(std::int64_t{1} << 62)); // beyond the range
    EXPECT_TRUE(TVariant::FromCurrencyScaled(1000) == TVariant(0.1));
}

TEST(nuvVariantRoutinesTest, MoneyKeepsItsDigitsThroughAttributeText)
{
    const TVariant Money = TVariant::FromCurrencyScaled(-9223372036854775807LL - 1);
    // Even the minimum currency keeps every digit in the twenty-digit mantissa.
    EXPECT_EQ(VarAsXMLString(Money), "-9.2233720368547758080E+014");
    // Read as dtFloat, a text within the currency's range and four decimals comes back as
    // varCurrency, so the scaled value survives exactly.
    const TVariant Back = XMLStringAsVariant(VarAsXMLString(Money), TnuvDatatype::dtFloat);
    EXPECT_EQ(Back.VarType(), varCurrency);
    EXPECT_EQ(Back.AsCurrencyScaled(), Money.AsCurrencyScaled());
    EXPECT_EQ(XMLStringAsVariant("12345678901234.5678", TnuvDatatype::dtFloat).AsCurrencyScaled(),
              123456789012345678LL);
    // Texts a double holds, and texts beyond the currency's range or its four decimals, stay doubles.
    for (const char* Text : {"1.5", "2.5000000000000000000E+000", "1.2345678901234567E+020", "0.12345678901234567"})
        EXPECT_EQ(XMLStringAsVariant(Text, TnuvDatatype::dtFloat).VarType(), varDouble) << Text;
}
