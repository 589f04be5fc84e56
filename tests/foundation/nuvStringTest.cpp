/*
 * Tests the string helpers: word splitting and trimming, case folding and comparison for ASCII
 * letters only, conversion from UTF-8 to UTF-16LE with replacement of malformed bytes, and the
 * locale-neutral text forms of integers, floats, booleans, dates and times. Most tests run tables
 * of cases under SCOPED_TRACE, so a failure names its input. TCommaLocaleTest switches both the C
 * library and the global C++ locale to a comma decimal separator, checks that the neutral forms
 * still read and write a dot, and restores both locales in TearDown.
 */
#include "foundation/nuvString.h"

#include "foundation/nuvDateTime.h"
#include "foundation/nuvException.h"
#include "foundation/nuvVariant.h"
#include "testsupport/ExpectRaises.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <locale>
#include <string>
#include <unistd.h>

using namespace nuv;

namespace
{
struct TWordCase
{
    const char* Text;
    const char* Delims;
    int Count;
    int N;
    int Position;
    const char* Word;
};

TEST(nuvStringTest, WordFunctions)
{
    // Runs of delimiters count as one, and delimiters at either end produce no empty word.
    // Positions are 1-based, and 0 when word N does not exist; in the backslash case the double
    // backslash at 9 and 10 puts "Neu" at 11.
    const TWordCase Cases[] = {
        {"--abc--", "-", 1, 1, 3, "abc"},
        {"abc", "-", 1, 2, 0, ""},
        {"", "-", 0, 1, 0, ""},
        {"---", "-", 0, 1, 0, ""},
        {"a b\tc", " \t", 3, 3, 5, "c"},
        {"2024-03-07", "-", 3, 2, 6, "03"},
        {"C:\\Daten\\\\Neu\\", "\\", 3, 3, 11, "Neu"},
        // Bytes of multi-byte UTF-8 characters are never delimiters, even when the set was built from them.
        {"Grüße-Welt", "-\xC3", 2, 1, 1, "Grüße"},
    };
    for (const TWordCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Text);
        EXPECT_EQ(WordCount(Case.Text, Case.Delims), Case.Count);
        EXPECT_EQ(WordPosition(Case.N, Case.Text, Case.Delims), Case.Position);
        EXPECT_EQ(ExtractWord(Case.N, Case.Text, Case.Delims), Case.Word);
    }
}

TEST(nuvStringTest, RemoveLastWordAndCharacters)
{
    // Cuts after the last delimiter that is followed by text and keeps that delimiter. Trailing
    // delimiters are dropped first, so "abc\\", with no delimiter before its text, becomes "abc",
    // while "abc" comes back unchanged.
    EXPECT_EQ(RemoveLastWord("C:\\a\\b\\", '\\'), "C:\\a\\");
    EXPECT_EQ(RemoveLastWord("C:\\a\\b", '\\'), "C:\\a\\");
    EXPECT_EQ(RemoveLastWord("abc", '\\'), "abc");
    EXPECT_EQ(RemoveLastWord("abc\\\\", '\\'), "abc");
    EXPECT_EQ(RemoveLastWord("", '\\'), "");

    // An empty string gets no backslash; otherwise one is added only when missing.
    EXPECT_EQ(AddBackslash(""), "");
    EXPECT_EQ(AddBackslash("C:\\x"), "C:\\x\\");
    EXPECT_EQ(AddBackslash("C:\\x\\"), "C:\\x\\");
    EXPECT_EQ(AddCharacterOpt("a/", '/'), "a/");

    // FilterChars drops every copy of one character, and FilterString every character of a set. An
    // empty set leaves the text as it is, multi-byte characters included.
    EXPECT_EQ(FilterChars("a-b-c", '-'), "abc");
    EXPECT_EQ(FilterString("ab-c/d", "-/"), "abcd");
    EXPECT_EQ(FilterString("äb", ""), "äb");
}

TEST(nuvStringTest, TrimDropsBlanksAndControlCharactersTrimSpacesOnlyBlanks)
{
    struct TCase
    {
        std::string Text;
        std::string Trimmed;
        std::string SpacesTrimmed;
    };
    // Trim drops bytes up to the blank (0x20) from both ends, NUL and other control bytes
    // included, while TrimSpaces drops only the blank. The strings with a NUL are built with an
    // explicit length of 8, which keeps the NUL.
    const TCase LCases[] = {
        {"", "", ""},
        {"   ", "", ""},
        {" \t\r\n\v\f", "", "\t\r\n\v\f"},
        {std::string("\0\x01 a b \x1F", 8), "a b", std::string("\0\x01 a b \x1F", 8)},
        {" \t a b\r\n ", "a b", "\t a b\r\n"},
        {"\x7F", "\x7F", "\x7F"}, // DEL is above the blank: kept
        // A text ending in a multi-byte character keeps its last byte; the no-break space is no ASCII blank.
        {" Grüße ", "Grüße", "Grüße"},
        {"\xC3\xA4\xC2\xA0", "\xC3\xA4\xC2\xA0", "\xC3\xA4\xC2\xA0"},
    };
    for (const TCase& LCase : LCases)
    {
        SCOPED_TRACE(LCase.Text);
        EXPECT_EQ(Trim(LCase.Text), LCase.Trimmed);
        // IsBlank is true exactly when Trim leaves nothing.
        EXPECT_EQ(IsBlank(LCase.Text), LCase.Trimmed.empty());
        EXPECT_EQ(TrimSpaces(LCase.Text), LCase.SpacesTrimmed);
    }
}

TEST(nuvStringTest, LetterCaseAndOrderFoldAsciiLettersOnly)
{
    // Only A-Z and a-z change; umlauts and ß stay as they are in both directions.
    EXPECT_EQ(LowerCase("MiXed_[Ä]ÖÜ 1"), "mixed_[Ä]ÖÜ 1");
    EXPECT_EQ(UpperCase("mixed_[ä]öüß 1"), "MIXED_[ä]öüß 1");
    EXPECT_EQ(LowerCase('Q'), 'q');
    EXPECT_EQ(UpperCase('\xE4'), '\xE4');

    struct TOrderCase
    {
        const char* A;
        const char* B;
        int Sign;
    };
    // A-Z fold to a-z, so "_" (0x5F) sorts before "a" (0x61); bytes compare unsigned, so non-ASCII sorts last.
    const TOrderCase LCases[] = {
        {"", "", 0}, {"ABC", "abc", 0}, {"abc", "ABD", -1}, {"ab", "ABC", -1}, {"_a", "A", -1}, {"Ärger", "zorn", 1},
    };
    for (const TOrderCase& LCase : LCases)
    {
        SCOPED_TRACE(std::string(LCase.A) + " ~ " + LCase.B);
        const int LOrder = CompareText(LCase.A, LCase.B);
        // Only the sign of CompareText is fixed, so the result is folded to -1, 0 or 1 before
        // comparing. Swapping the arguments must keep equality.
        EXPECT_EQ((LOrder > 0) - (LOrder < 0), LCase.Sign);
        EXPECT_EQ(CompareText(LCase.B, LCase.A) == 0, LCase.Sign == 0);
        EXPECT_EQ(SameText(LCase.A, LCase.B), LCase.Sign == 0);
    }
}

TEST(nuvStringTest, UTF16LittleEndianFromUTF8)
{
    struct TCase
    {
        std::string UTF8;
        std::u16string Units;
    };
    const TCase LCases[] = {
        {"", u""},
        {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
        {"äß€", u"\u00E4\u00DF\u20AC"},
        // Beyond U+FFFF: surrogate pairs, up to the last code point.
        {"\xF0\x9F\x98\x80", u"\xD83D\xDE00"},
        {"\xF4\x8F\xBF\xBF", u"\xDBFF\xDFFF"},
        // Malformed input: every byte that does not begin a well-formed sequence becomes U+FFFD, the rest is read.
        {"a\x80z", u"a\xFFFDz"},
        {"\xC3", u"\xFFFD"},
        {"\xC3(", u"\xFFFD("},
        {"\xE2\x82", u"\xFFFD\xFFFD"},
        {"\xC0\x80", u"\xFFFD\xFFFD"},                     // overlong NUL
        {"\xE0\x80\xAF", u"\xFFFD\xFFFD\xFFFD"},           // overlong "/"
        {"\xED\xA0\x80", u"\xFFFD\xFFFD\xFFFD"},           // a surrogate is no character
        {"\xF4\x90\x80\x80", u"\xFFFD\xFFFD\xFFFD\xFFFD"}, // beyond U+10FFFF
        {"\xF8\x88\x80\x80\x80", u"\xFFFD\xFFFD\xFFFD\xFFFD\xFFFD"},
    };
    for (const TCase& LCase : LCases)
    {
        SCOPED_TRACE(LCase.UTF8);
        std::string LExpected;
        // The expected bytes are each unit's low byte followed by its high byte, the little-endian
        // order the function returns.
        for (const char16_t LUnit : LCase.Units)
        {
            LExpected += static_cast<char>(LUnit & 0xFF);
            LExpected += static_cast<char>(LUnit >> 8);
        }
        EXPECT_EQ(UTF8ToUTF16LE(LCase.UTF8), LExpected);
    }
}

TEST(nuvStringTest, IntegerTexts)
{
    // A leading blank is accepted and the full int32 range is read. A "$" prefix reads
    // hexadecimal, so "$1F" is 31.
    EXPECT_EQ(StrToInt(" 42"), 42);
    EXPECT_EQ(StrToInt("-2147483648"), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(StrToInt("$1F"), 31);
    // Overflow by one, a trailing blank and an empty text each return the default rather than
    // raising.
    EXPECT_EQ(StrToIntDef("2147483648", -1), -1);
    EXPECT_EQ(StrToIntDef("42 ", -1), -1);
    EXPECT_EQ(StrToIntDef("", -1), -1);
    nuvtest::ExpectRaises<EConvertError>([&] { StrToInt("4x"); }, "EConvertError",
                                         "'4x' ist kein gültiger Integerwert");
}

struct TDateTimeTextCase
{
    TDateTime Value;
    const char* Text;
};

TEST(nuvStringTest, DateTimeToNeutralTextAndBack)
{
    const TDateTime Day = EncodeDate(2024, 3, 7);
    // Milliseconds are written with three digits, and only when nonzero; years keep four digits,
    // 0001 included. Each text reads back to within 1e-9 of a day.
    const TDateTimeTextCase Cases[] = {
        {Day + EncodeTime(8, 5, 9, 0), "2024-03-07T08:05:09"},
        {Day + EncodeTime(8, 5, 9, 120), "2024-03-07T08:05:09.120"},
        {Day, "2024-03-07T00:00:00"},
        {EncodeDate(1, 1, 1), "0001-01-01T00:00:00"},
        {EncodeDate(9999, 12, 31) + EncodeTime(23, 59, 59, 999), "9999-12-31T23:59:59.999"},
        // Before 1899-12-30 the date part is negative and the time still counts forward.
        {EncodeDate(1800, 1, 1) - EncodeTime(12, 0, 0, 0), "1800-01-01T12:00:00"},
    };
    for (const TDateTimeTextCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Text);
        EXPECT_EQ(nDateTimeToStr(Case.Value), Case.Text);
        EXPECT_NEAR(nStrToDateTime(Case.Text), Case.Value, 1e-9);
    }
    // 0.75 of a day is 18 hours; each function writes only its own part.
    EXPECT_EQ(nDateToStr(Day + 0.75), "2024-03-07");
    EXPECT_EQ(nTimeToStr(Day + 0.75), "18:00:00");
}

TEST(nuvStringTest, ReadsDateTimeVariants)
{
    const TDateTime Expected = EncodeDate(2024, 3, 7) + EncodeTime(8, 5, 9, 0);
    // A blank or a lowercase t may separate the date and the time.
    EXPECT_NEAR(nStrToDateTime("2024-03-07 08:05:09"), Expected, 1e-9);
    EXPECT_NEAR(nStrToDateTime("2024-03-07t08:05:09"), Expected, 1e-9);
    EXPECT_NEAR(nStrToDateTime("2024-03-07T08:05:09.120"), Expected + EncodeTime(0, 0, 0, 120), 1e-9);
    EXPECT_EQ(nStrToDateTime("2024-03-07"), EncodeDate(2024, 3, 7));
    // An empty text reads as 0.0 rather than raising.
    EXPECT_EQ(nStrToDateTime(""), 0.0);
    // The seconds may be left out.
    EXPECT_NEAR(nStrToTime("08:05"), EncodeTime(8, 5, 0, 0), 1e-9);
}

TEST(nuvStringTest, RejectsBadDateTimeTexts)
{
    EXPECT_THROW(nStrToDateTime("08:05:09"), EConvertError); // a time alone is read as a date
    // An impossible day, a missing day and a non-numeric year are malformed. A year beyond the
    // range (70000) and a negative hour are range errors, while a fraction of four digits is
    // malformed.
    EXPECT_THROW(nStrToDate("2024-02-30"), EConvertError);
    EXPECT_THROW(nStrToDate("2024-03"), EConvertError);
    EXPECT_THROW(nStrToDate("abcd-03-07"), EConvertError);
    EXPECT_THROW(nStrToDate("70000-01-01"), ERangeError);
    EXPECT_THROW(nStrToTime("24:00:00"), EConvertError);
    EXPECT_THROW(nStrToTime("12:00:00.1000"), EConvertError);
    EXPECT_THROW(nStrToTime("-1:00:00"), ERangeError);
}

struct TFloatCase
{
    double Value;
    const char* Text;
};

TEST(nuvStringTest, FloatNeutralForm)
{
    // The form is one digit before the point, 19 after it and a signed three-digit exponent. The
    // 20 digits show the stored binary value rounded, so 0.1 becomes 1.0000000000000000555E-001,
    // and they are enough for an exact round trip.
    const TFloatCase Cases[] = {
        {1.5, "1.5000000000000000000E+000"},       {-1.5, "-1.5000000000000000000E+000"},
        {0.0, "0.0000000000000000000E+000"},       {0.1, "1.0000000000000000555E-001"},
        {12345.678, "1.2345677999999999884E+004"}, {1e300, "1.0000000000000000525E+300"},
        {5e-324, "4.9406564584124654418E-324"},    {std::numeric_limits<double>::max(), "1.7976931348623157081E+308"},
    };
    for (const TFloatCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Text);
        EXPECT_EQ(nFloatToStr(Case.Value), Case.Text);
        EXPECT_EQ(nStrToFloat(Case.Text), Case.Value); // exact round trip
    }
    // Infinity is written as INF, and the text for NaN reads back as NaN.
    EXPECT_EQ(nFloatToStr(std::numeric_limits<double>::infinity()), "INF");
    EXPECT_TRUE(std::isnan(nStrToFloat(nFloatToStr(std::nan("")))));
}

TEST(nuvStringTest, ReadsFloatTexts)
{
    EXPECT_EQ(nStrToFloat("1.5"), 1.5);
    EXPECT_EQ(nStrToFloat("15E-1"), 1.5);
    // Blanks around the number and an explicit plus sign are allowed.
    EXPECT_EQ(nStrToFloat(" +2e3 "), 2000.0);
    EXPECT_EQ(nStrToFloat("-INF"), -std::numeric_limits<double>::infinity());
    // A comma, trailing text, a bare exponent, two signs, the word infinity and a value too large
    // for a double are all rejected as malformed.
    for (const char* Bad : {"", "1,5", "1.5x", "abc", "1e", "+-1", "infinity", "1e999"})
    {
        SCOPED_TRACE(Bad);
        EXPECT_THROW(nStrToFloat(Bad), EConvertError);
    }
}

TEST(nuvStringTest, BooleanTexts)
{
    // Reading accepts upper, lower and leading-capital forms of true, and the digits 1 and 0;
    // writing gives lowercase.
    for (const char* Text : {"TRUE", "True", "true", "1"})
        EXPECT_TRUE(nStrToBoolean(Text)) << Text;
    for (const char* Text : {"FALSE", "false", "0"})
        EXPECT_FALSE(nStrToBoolean(Text)) << Text;
    EXPECT_EQ(nBooleanToStr(true), "true");
    EXPECT_EQ(nBooleanToStr(false), "false");
    // No blanks are trimmed and no other word or digit is taken; each refusal quotes the text.
    for (const char* Bad : {"yes", "", " true", "2"})
    {
        nuvtest::ExpectRaises([&] { nStrToBoolean(Bad); }, "Exception",
                              std::string("Text '") + Bad + "' kann nicht als Boolean interpretiert werden.");
    }
}

// A numeric locale whose decimal separator is a comma, for the C library (setlocale) and for C++
// streams (std::locale::global). The C locale is compiled with localedef into a temporary folder, so the
// test does not depend on which locales the machine has generated.
class TCommaLocaleTest : public ::testing::Test
{
  protected:
    // Comma as the decimal point and a dot between groups of three digits, for C++ streams.
    struct TCommaPunct : std::numpunct<char>
    {
        char do_decimal_point() const override { return ','; }
        char do_thousands_sep() const override { return '.'; }
        std::string do_grouping() const override { return "\3"; }
    };

    void SetUp() override
    {
        FFolder = std::filesystem::temp_directory_path() / ("nuv-locale-" + std::to_string(getpid()));
        std::filesystem::create_directories(FFolder);
        const auto Source = FFolder / "comma.src";
        std::ofstream(Source) << "LC_NUMERIC\ndecimal_point \"<U002C>\"\nthousands_sep \"<U002E>\"\n"
                                 "grouping 3;3\nEND LC_NUMERIC\n";
        // localedef warns about the categories the source leaves out and exits with 1; the output is usable.
        const std::string Command =
            "localedef -c -i '" + Source.string() + "' '" + (FFolder / "nuv_COMMA").string() + "' >/dev/null 2>&1";
        // The exit code is ignored, as explained above; the setlocale check below catches a real
        // failure.
        std::system(Command.c_str());
        // LOCPATH makes the C library look for locales in the temporary folder, where nuv_COMMA
        // was written.
        ASSERT_EQ(setenv("LOCPATH", FFolder.c_str(), 1), 0);
        // Copied into a std::string because the pointer setlocale returns may be overwritten by
        // the next call.
        FPreviousC = std::setlocale(LC_NUMERIC, nullptr);
        ASSERT_NE(std::setlocale(LC_NUMERIC, "nuv_COMMA"), nullptr) << "comma locale could not be built";
        // std::locale::global returns the previous global locale, which is kept for TearDown; the
        // new locale takes ownership of the facet.
        FPreviousCpp = std::locale::global(std::locale(std::locale::classic(), new TCommaPunct));
        char Buffer[16];
        std::snprintf(Buffer, sizeof Buffer, "%.1f", 1.5);
        ASSERT_STREQ(Buffer, "1,5"); // the C library now really writes commas
    }

    void TearDown() override
    {
        // Restores in the reverse order of SetUp, then removes the compiled locale.
        std::locale::global(FPreviousCpp);
        std::setlocale(LC_NUMERIC, FPreviousC.c_str());
        unsetenv("LOCPATH");
        std::error_code Ignored;
        std::filesystem::remove_all(FFolder, Ignored);
    }

    std::filesystem::path FFolder;
    std::string FPreviousC;
    std::locale FPreviousCpp;
};

TEST_F(TCommaLocaleTest, NeutralFormsIgnoreTheLocale)
{
    EXPECT_EQ(nFloatToStr(1.5), "1.5000000000000000000E+000");
    EXPECT_EQ(nStrToFloat("1.5000000000000000000E+000"), 1.5);
    // The neutral reader also takes a short form with a dot and refuses the comma the locale would
    // use.
    EXPECT_EQ(nStrToFloat("1.5"), 1.5);
    EXPECT_THROW(nStrToFloat("1,5"), EConvertError);
    // Variants write doubles in the full neutral form for XML but in the short form through
    // AsString, both with a dot.
    EXPECT_EQ(VarAsXMLString(TVariant(2.25)), "2.2500000000000000000E+000");
    EXPECT_EQ(TVariant(1.5).AsString(), "1.5");
    EXPECT_EQ(TVariant("2.5").AsDouble(), 2.5);
    // Nothing process-wide was changed by the calls.
    char Buffer[16];
    std::snprintf(Buffer, sizeof Buffer, "%.1f", 1.5);
    EXPECT_STREQ(Buffer, "1,5");
}
} // namespace
