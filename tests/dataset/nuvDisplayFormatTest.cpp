/*
 * Tests the text formatting and parsing functions with a default TFormatSettings. The expectations
 * show the settings in use: a comma as decimal separator, a dot between thousands, "€" after
 * amounts, dates as dd.mm.yyyy, and German day and month names. Number masks, currency and general
 * text, date-time masks, and reading text back into dates and numbers are each checked against
 * tables of cases.
 */
#include "dataset/nuvDisplayFormat.h"

#include "foundation/nuvDateTime.h"

#include <gtest/gtest.h>

using namespace nuv;

namespace
{

// One case: the mask, the number to format, and the exact text expected.
struct TFloatCase
{
    const char* Format;
    double Value;
    const char* Expected;
};

TEST(FormatFloatTest, MasksAsThePlatformFormatsThem)
{
    // The mask "0" rounds halves away from zero (2.5 to 3, -2.5 to -3). A ';' splits a mask into
    // positive, negative and zero sections; the negative section prints no sign of its own. 0.001
    // picks the zero section because it rounds to zero under the first. 999.5 under "#,##0" rounds
    // to 1000 and so gains a separator. '%' is literal and does not scale 12.34.
    const TFloatCase Cases[] = {
        {"", 1234.5, "1234,5"},
        {"", 0.1 + 0.2, "0,3"},
        {"0", 2.5, "3"},
        {"0", -2.5, "-3"},
        {"0.00", 2.675, "2,68"},  // rounded on the 15-digit decimal form, not the binary one
        {"0.00", -0.001, "0,00"}, // no sign for a value that rounds to zero
        {"#,##0.00", 1234567.891, "1.234.567,89"},
        {"#,##0.00", 12.5, "12,50"},
        {"#,##0.00 €", -1234.5, "-1.234,50 €"},
        {"#.##", 0.5, ",5"},
        {"#", 0, ""},
        {"0.0#", 1.2, "1,2"},
        {"0.0#", 1.236, "1,24"},
        {"000", 7, "007"},
        {"0.0 %", 12.34, "12,3 %"},
        {"\"Nr. \"0", 42, "Nr. 42"},
        {"0.00;(0.00)", -3.5, "(3,50)"},
        {"0.00;(0.00);\"null\"", 0.001, "null"},
        {"0.00;;\"-\"", 0, "-"},
        {"#,##0", 999.5, "1.000"},
    };
    for (const auto& Case : Cases)
    {
        // std::to_string prints the value with six decimals, enough to tell cases apart in the
        // failure trace.
        SCOPED_TRACE(std::string(Case.Format) + " / " + std::to_string(Case.Value));
        EXPECT_EQ(FormatFloat(Case.Format, Case.Value, TFormatSettings{}), Case.Expected);
    }
}

TEST(FormatFloatTest, CurrencyAndGeneralText)
{
    const TFormatSettings Settings;
    // Currency text uses two decimals, the thousands separator, and " €" after the number, with
    // the minus sign in front.
    EXPECT_EQ(FormatCurrencyText(1234.5, Settings), "1.234,50 €");
    EXPECT_EQ(FormatCurrencyText(-0.5, Settings), "-0,50 €");
    // The second argument is the count of significant digits: 1/3 at 7 digits gives seven 3s after
    // the comma.
    EXPECT_EQ(FloatToStrGeneral(1.0 / 3.0, 7, Settings), "0,3333333");
    // 1e20 at 15 digits comes out in exponent form, written "1E20" with no sign or padding in the
    // exponent.
    EXPECT_EQ(FloatToStrGeneral(1e20, 15, Settings), "1E20");
}

struct TDateCase
{
    const char* Format;
    TDateTime Value;
    const char* Expected;
};

TEST(FormatDateTimeTest, MasksAsThePlatformFormatsThem)
{
    // Day is 5 March 2024, which the cases below expect to be a Tuesday ("Di", "Dienstag"). Moment
    // adds 14:07:09 and 45 milliseconds.
    const TDateTime Day = EncodeDate(2024, 3, 5);
    const TDateTime Moment = Day + EncodeTime(14, 7, 9, 45);
    // An empty mask shows the time only when the value has one. "c" on a pure time shows the zero
    // day 30.12.1899. '/' prints the date separator '.'. Specifiers also work in capitals, quoted
    // text is copied, and "am/pm" switches to a 12-hour clock (14 becomes 02).
    const TDateCase Cases[] = {
        {"", Day, "05.03.2024"},
        {"", Moment, "05.03.2024 14:07:09"},
        {"c", EncodeTime(8, 0, 0, 0), "30.12.1899 08:00:00"},
        {"d.m.yy", Day, "5.3.24"},
        {"dd/mm/yyyy", Day, "05.03.2024"},
        {"ddd, d. mmm yyyy", Day, "Di, 5. Mrz 2024"},
        {"dddd, d. mmmm", Day, "Dienstag, 5. März"},
        {"ddddd", Day, "05.03.2024"},
        {"hh:mm", Moment, "14:07"}, // m after h means minutes
        {"h:nn:ss.zzz", Moment, "14:07:09.045"},
        {"hh:nn am/pm", Moment, "02:07 pm"},
        {"YYYY-MM-DD", Day, "2024-03-05"},
        {"\"am \"dd.mm.", Day, "am 05.03."},
        {"t", Moment, "14:07"},
        {"tt", Moment, "14:07:09"},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Format);
        EXPECT_EQ(FormatDateTime(Case.Format, Case.Value, TFormatSettings{}), Case.Expected);
    }
}

TEST(TextToValueTest, ReadsLocalAndNeutralForms)
{
    const TFormatSettings Settings;
    // Value is reused across all parses; the failure checks test only the returned flag, not what
    // Value holds afterwards.
    TDateTime Value = 0;
    ASSERT_TRUE(TryTextToDateTime("5.3.2024", Value, Settings));
    EXPECT_DOUBLE_EQ(Value, EncodeDate(2024, 3, 5));
    // The ISO form with a time is read as well as the local date form.
    ASSERT_TRUE(TryTextToDateTime("2024-03-05 14:07", Value, Settings));
    EXPECT_DOUBLE_EQ(Value, EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 0, 0));
    ASSERT_TRUE(TryTextToDateTime("08:30:15", Value, Settings));
    EXPECT_DOUBLE_EQ(Value, EncodeTime(8, 30, 15, 0));
    // Rejected are an empty text, 31 February, a date without a year, words, minute 61, and
    // trailing text after a valid date.
    for (const char* Bad : {"", "31.02.2024", "5.3.", "abc", "12:61", "5.3.2024 x"})
    {
        SCOPED_TRACE(Bad);
        EXPECT_FALSE(TryTextToDateTime(Bad, Value, Settings));
    }
    double Number = 0;
    ASSERT_TRUE(TryTextToFloat("1,5", Number, Settings));
    EXPECT_DOUBLE_EQ(Number, 1.5);
    // A dot is also read as a decimal point, and surrounding spaces are skipped.
    ASSERT_TRUE(TryTextToFloat(" -2.25 ", Number, Settings));
    EXPECT_DOUBLE_EQ(Number, -2.25);
    // A thousands separator, "nan", hexadecimal, and an exponent without digits are all rejected.
    for (const char* Bad : {"", "1.234,5", "nan", "0x10", "1e", "abc"})
    {
        SCOPED_TRACE(Bad);
        EXPECT_FALSE(TryTextToFloat(Bad, Number, Settings));
    }
}

} // namespace
