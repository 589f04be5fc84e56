/*
 * Byte-level helpers for UTF-8 text: ASCII-only letter case and comparison, word splitting by a
 * delimiter set, UTF-8 checking and conversion to UTF-16LE, a "%s" formatter, and locale-free
 * conversions between values and their stored text forms. FindWord is the scanner behind
 * WordPosition and ExtractWord, and ExtractWord in turn splits the texts that nStrToDate,
 * nStrToTime and nStrToDateTime read. ReadUTF8Char is the decoder that both UTF8ToUTF16LE and
 * IsUTF8 use, so the two agree on what is well-formed. The integer readers are layered:
 * TryStrToInt64 parses, TryStrToInt narrows the result, and StrToInt and StrToIntDef choose
 * between raising and a default.
 */
#include "foundation/nuvString.h"

#include "foundation/nuvDateTime.h"
#include "foundation/nuvException.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace nuv
{

namespace
{
// Where a word lies in the text; callers test only whether Start is still npos to learn that the
// word does not exist.
struct TWordSpan
{
    std::size_t Start = std::string_view::npos; // 0-based
    std::size_t Length = 0;
};

// The N-th word (1-based), or a span with Start npos when there are fewer words.
TWordSpan FindWord(int N, std::string_view AText, const TSysCharSet& AWordDelims)
{
    // Each pass skips a run of delimiters and then one word. Count is 1 at the first word, so an N
    // of 0 or below never matches and gives the npos span. With ',' as delimiter, N 2 in ",a,,bc"
    // gives Start 4 and Length 2.
    int Count = 0;
    std::size_t I = 0;
    while (I < AText.size())
    {
        while (I < AText.size() && AWordDelims.Contains(AText[I]))
            ++I;
        if (I == AText.size())
            break;
        const std::size_t Start = I;
        while (I < AText.size() && !AWordDelims.Contains(AText[I]))
            ++I;
        if (++Count == N)
            return {Start, I - Start};
    }
    return {};
}

// Low byte first, then high byte: 0x00E9 is appended as E9 00.
void AppendUTF16LEUnit(std::uint32_t AUnit, std::string& AOut)
{
    AOut += static_cast<char>(AUnit & 0xFF);
    AOut += static_cast<char>((AUnit >> 8) & 0xFF);
}

// Zero-padded to at least AWidth digits; a wider value is kept whole, so 12345 with width 4 gives
// "12345".
std::string PadNumber(int AValue, int AWidth)
{
    char Buffer[16];
    std::snprintf(Buffer, sizeof Buffer, "%0*d", AWidth, AValue);
    return Buffer;
}
} // namespace

TUTF8Char ReadUTF8Char(std::string_view AText) noexcept
{
    // front() needs AText not to be empty; the callers in this file test for that before they
    // call.
    const auto LLead = static_cast<unsigned char>(AText.front());
    if (LLead < 0x80)
        return {LLead, 1};
    // The lead byte's high bits give the length: 110xxxxx is 2, 1110xxxx is 3 and 11110xxx is 4. A
    // continuation byte (10xxxxxx) or a byte from 0xF8 up gives 0, and so does a sequence that the
    // end of the text cuts off.
    const std::size_t LLength = (LLead >> 5) == 0x6 ? 2 : (LLead >> 4) == 0xE ? 3 : (LLead >> 3) == 0x1E ? 4 : 0;
    if (LLength == 0 || LLength > AText.size())
        return {};
    // 0x7F >> LLength keeps just the payload bits of the lead byte (0x1F, 0x0F or 0x07). For C3 A9
    // the code starts as 0x03 and becomes (0x03 << 6) | 0x29 = 0xE9.
    std::uint32_t LCode = LLead & (0x7F >> LLength);
    for (std::size_t LIndex = 1; LIndex < LLength; ++LIndex)
    {
        const auto LNext = static_cast<unsigned char>(AText[LIndex]);
        if ((LNext & 0xC0) != 0x80)
            return {};
        LCode = (LCode << 6) | (LNext & 0x3F);
    }
    // The smallest code point each length may carry: a longer form than needed is not UTF-8.
    constexpr std::uint32_t LSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    // C0 80 decodes to 0, which is below the 0x80 that two bytes must reach, so it is rejected.
    // Surrogate code points are refused as well.
    if (LCode < LSmallest[LLength] || LCode > 0x10FFFF || (LCode >= 0xD800 && LCode <= 0xDFFF))
        return {};
    return {LCode, LLength};
}

bool SameText(std::string_view A, std::string_view B) noexcept
{
    if (A.size() != B.size())
        return false;
    // Texts compared are mostly equal byte for byte; only differing bytes are folded.
    for (std::size_t I = 0; I < A.size(); ++I)
        if (A[I] != B[I] && LowerCase(A[I]) != LowerCase(B[I]))
            return false;
    return true;
}

int CompareText(std::string_view A, std::string_view B) noexcept
{
    // Folded bytes are compared as unsigned, so bytes from 0x80 up sort after every ASCII
    // character. When the common part is equal, the shorter text comes first.
    const std::size_t LCommon = std::min(A.size(), B.size());
    for (std::size_t LIndex = 0; LIndex < LCommon; ++LIndex)
    {
        const auto LLeft = static_cast<unsigned char>(LowerCase(A[LIndex]));
        const auto LRight = static_cast<unsigned char>(LowerCase(B[LIndex]));
        if (LLeft != LRight)
            return LLeft < LRight ? -1 : 1;
    }
    return A.size() < B.size() ? -1 : A.size() > B.size() ? 1 : 0;
}

std::string LowerCase(std::string_view AText)
{
    std::string LResult(AText);
    for (char& LChar : LResult)
        LChar = LowerCase(LChar);
    return LResult;
}

std::string UpperCase(std::string_view AText)
{
    std::string LResult(AText);
    for (char& LChar : LResult)
        LChar = UpperCase(LChar);
    return LResult;
}

std::string UTF8ToUTF16LE(std::string_view AText)
{
    std::string LResult;
    LResult.reserve(AText.size() * 2);
    while (!AText.empty())
    {
        const TUTF8Char LChar = ReadUTF8Char(AText);
        // An invalid sequence uses exactly one byte and gives one U+FFFD, so the scan always moves
        // on and starts again at the next byte.
        const std::uint32_t LCode = LChar.Length ? LChar.Code : 0xFFFD;
        AText.remove_prefix(LChar.Length ? LChar.Length : 1);
        if (LCode < 0x10000)
        {
            AppendUTF16LEUnit(LCode, LResult);
            continue;
        }
        // U+1F600 minus 0x10000 is 0xF600. Its top 10 bits, 0x3D, give D83D, and its low 10 bits,
        // 0x200, give DE00.
        AppendUTF16LEUnit(0xD800 + ((LCode - 0x10000) >> 10), LResult);
        AppendUTF16LEUnit(0xDC00 + ((LCode - 0x10000) & 0x3FF), LResult);
    }
    return LResult;
}

bool IsUTF8(std::string_view AText) noexcept
{
    while (!AText.empty())
    {
        // ASCII is decided without the decoder. Any other lead byte must begin a complete,
        // well-formed sequence, or the whole text is rejected.
        const std::size_t LLength = static_cast<unsigned char>(AText.front()) < 0x80 ? 1 : ReadUTF8Char(AText).Length;
        if (LLength == 0)
            return false;
        AText.remove_prefix(LLength);
    }
    return true;
}

std::string nuvFormat(std::string_view AFormat, std::initializer_list<std::string_view> AArgs)
{
    std::string Result;
    Result.reserve(AFormat.size() + 32);
    auto Arg = AArgs.begin();
    for (std::size_t I = 0; I < AFormat.size(); ++I)
    {
        // Only the two characters "%s" are special, so "%%" and "%d" are copied as they stand, and
        // arguments after the last "%s" are ignored. nuvFormat("%s und %s", {"a"}) gives "a und
        // %s".
        if (AFormat[I] == '%' && I + 1 < AFormat.size() && AFormat[I + 1] == 's' && Arg != AArgs.end())
        {
            Result.append(*Arg++);
            ++I;
        }
        else
            Result += AFormat[I];
    }
    return Result;
}

TSysCharSet::TSysCharSet(std::string_view AChars)
{
    // Bytes from 0x80 up have no place in the 128-bit set, so they are skipped here, and Contains
    // reports them as non-members.
    for (const char Char : AChars)
        if (static_cast<unsigned char>(Char) < 128)
            FChars.set(static_cast<unsigned char>(Char));
}

int WordCount(std::string_view AText, const TSysCharSet& AWordDelims)
{
    int Count = 0;
    bool InWord = false;
    // A word is counted at each change from a delimiter, or the start, to a non-delimiter:
    // ",a,,bc," with ',' counts 2.
    for (const char Char : AText)
    {
        const bool IsDelim = AWordDelims.Contains(Char);
        if (!IsDelim && !InWord)
            ++Count;
        InWord = !IsDelim;
    }
    return Count;
}

int WordPosition(int N, std::string_view AText, const TSysCharSet& AWordDelims)
{
    const TWordSpan Word = FindWord(N, AText, AWordDelims);
    // Word.Start is 0-based; adding 1 gives the 1-based position and leaves 0 to mean that there
    // is no such word.
    return Word.Start == std::string_view::npos ? 0 : static_cast<int>(Word.Start) + 1;
}

std::string ExtractWord(int N, std::string_view AText, const TSysCharSet& AWordDelims)
{
    const TWordSpan Word = FindWord(N, AText, AWordDelims);
    if (Word.Start == std::string_view::npos)
        return {};
    return std::string(AText.substr(Word.Start, Word.Length));
}

std::string RemoveLastWord(std::string_view AText, const TSysCharSet& AWordDelims)
{
    // Trailing delimiters are removed first so that "a/b/" is handled like "a/b". Last then stops
    // just after the last remaining delimiter, which stays in the result.
    while (!AText.empty() && AWordDelims.Contains(AText.back()))
        AText.remove_suffix(1);
    std::size_t Last = AText.size();
    while (Last > 0 && !AWordDelims.Contains(AText[Last - 1]))
        --Last;
    if (Last == 0)
        return std::string(AText); // a single word is not removed
    return std::string(AText.substr(0, Last));
}

std::string AddCharacterOpt(std::string_view AText, char AChar)
{
    std::string Result(AText);
    // An empty text stays empty, so the result is never a lone AChar.
    if (!Result.empty() && Result.back() != AChar)
        Result += AChar;
    return Result;
}

std::string AddBackslash(std::string_view AText)
{
    return AddCharacterOpt(AText, '\\');
}

std::string FilterChars(std::string_view AText, char AChar)
{
    std::string Result;
    Result.reserve(AText.size());
    for (const char Char : AText)
        if (Char != AChar)
            Result += Char;
    return Result;
}

std::string FilterString(std::string_view AText, std::string_view AChars)
{
    std::string Result;
    Result.reserve(AText.size());
    for (const char Char : AText)
        if (AChars.find(Char) == std::string_view::npos)
            Result += Char;
    return Result;
}

std::string_view TrimBlanks(std::string_view AText) noexcept
{
    // Every byte up to 0x20 counts as blank, including tab, CR and LF. The unsigned cast keeps the
    // UTF-8 bytes from 0x80 up, which as signed chars would be negative and would be trimmed.
    while (!AText.empty() && static_cast<unsigned char>(AText.front()) <= ' ')
        AText.remove_prefix(1);
    while (!AText.empty() && static_cast<unsigned char>(AText.back()) <= ' ')
        AText.remove_suffix(1);
    return AText;
}

std::string Trim(std::string_view AText)
{
    return std::string(TrimBlanks(AText));
}

bool IsBlank(std::string_view AText) noexcept
{
    return TrimBlanks(AText).empty();
}

std::string_view TrimSpaces(std::string_view AText) noexcept
{
    const std::size_t LFirst = AText.find_first_not_of(' ');
    if (LFirst == std::string_view::npos)
        return {};
    // Once a non-blank has been found, find_last_not_of cannot return npos, so the length is at
    // least 1.
    return AText.substr(LFirst, AText.find_last_not_of(' ') - LFirst + 1);
}

bool TryStrToInt64(std::string_view AText, std::int64_t& AResult)
{
    std::string_view Text = AText;
    // Only the blank is skipped; a tab or line break before the digits reaches from_chars and
    // makes the text invalid.
    while (!Text.empty() && Text.front() == ' ')
        Text.remove_prefix(1);
    bool Negative = false;
    if (!Text.empty() && (Text.front() == '-' || Text.front() == '+'))
    {
        Negative = Text.front() == '-';
        Text.remove_prefix(1);
    }
    int Base = 10;
    // "$" is read after the sign: "-$FF" gives -255, while "$-FF" fails because from_chars into an
    // unsigned type accepts no sign.
    if (!Text.empty() && Text.front() == '$')
    {
        Base = 16;
        Text.remove_prefix(1);
    }
    if (Text.empty())
        return false;
    std::uint64_t Magnitude = 0;
    const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Magnitude, Base);
    if (Error != std::errc() || End != Text.data() + Text.size())
        return false;
    // A negative value may be one larger, because int64 reaches -9223372036854775808 but only
    // +9223372036854775807. Reading the magnitude unsigned lets that limit fit.
    const std::uint64_t Limit =
        static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + (Negative ? 1 : 0);
    if (Magnitude > Limit)
        return false;
    // The negation is done in unsigned arithmetic: for 2^63, 0 - Magnitude is again 2^63, which
    // converts to the int64 minimum.
    AResult = Negative ? static_cast<std::int64_t>(0 - Magnitude) : static_cast<std::int64_t>(Magnitude);
    return true;
}

bool TryStrToInt(std::string_view AText, std::int32_t& AResult)
{
    std::int64_t Value = 0;
    // The text is parsed at 64 bits first, so "3000000000" is read as a number and then refused by
    // the range check.
    if (!TryStrToInt64(AText, Value) || Value < std::numeric_limits<std::int32_t>::min() ||
        Value > std::numeric_limits<std::int32_t>::max())
        return false;
    AResult = static_cast<std::int32_t>(Value);
    return true;
}

std::int32_t StrToInt(std::string_view AText)
{
    std::int32_t Result = 0;
    if (!TryStrToInt(AText, Result))
        throw EConvertError("'" + std::string(AText) + "' ist kein gültiger Integerwert");
    return Result;
}

std::int32_t StrToIntDef(std::string_view AText, std::int32_t ADefault)
{
    std::int32_t Result = ADefault;
    return TryStrToInt(AText, Result) ? Result : ADefault;
}

std::string nDateToStr(TDateTime AValue)
{
    const TDateParts Date = DecodeDate(AValue);
    return PadNumber(Date.Year, 4) + "-" + PadNumber(Date.Month, 2) + "-" + PadNumber(Date.Day, 2);
}

std::string nTimeToStr(TDateTime AValue)
{
    const TTimeParts Time = DecodeTime(AValue);
    std::string Result = PadNumber(Time.Hour, 2) + ":" + PadNumber(Time.Minute, 2) + ":" + PadNumber(Time.Second, 2);
    // A whole second has no fraction: 12:30:05.000 is written as "12:30:05".
    if (Time.Millisecond != 0)
        Result += "." + PadNumber(Time.Millisecond, 3);
    return Result;
}

std::string nDateTimeToStr(TDateTime AValue)
{
    return nDateToStr(AValue) + "T" + nTimeToStr(AValue);
}

std::string nFloatToStr(double AValue)
{
    if (std::isnan(AValue))
        return "NAN";
    if (std::isinf(AValue))
        return AValue > 0 ? "INF" : "-INF";
    // to_chars never looks at the locale, unlike printf, so no process-wide setting is touched.
    char Buffer[64];
    // Precision 19 counts the digits after the point; with the leading digit that makes 20
    // significant digits.
    const auto Result = std::to_chars(Buffer, Buffer + sizeof Buffer, AValue, std::chars_format::scientific, 19);
    const std::string_view Text(Buffer, static_cast<std::size_t>(Result.ptr - Buffer));
    // to_chars writes "1.5000000000000000000e+00"; the neutral form has "E", a sign and three digits.
    const std::size_t ExponentAt = Text.find('e');
    // The digits after the sign are padded to three: "e+00" becomes "E+000", and "e-308" stays
    // "E-308".
    std::string Exponent(Text.substr(ExponentAt + 2));
    while (Exponent.size() < 3)
        Exponent.insert(0, 1, '0');
    return std::string(Text.substr(0, ExponentAt)) + "E" + Text[ExponentAt + 1] + Exponent;
}

std::string nBooleanToStr(bool AValue)
{
    return AValue ? "true" : "false";
}

TDateTime nStrToDate(std::string_view AText)
{
    const TSysCharSet Delims('-');
    // A word that is missing, which ExtractWord returns as empty, or that is not an integer reads
    // as 0 and is then left to CheckWordRange and EncodeDate.
    const int Year = CheckWordRange(StrToIntDef(ExtractWord(1, AText, Delims), 0));
    const int Month = CheckWordRange(StrToIntDef(ExtractWord(2, AText, Delims), 0));
    const int Day = CheckWordRange(StrToIntDef(ExtractWord(3, AText, Delims), 0));
    return EncodeDate(Year, Month, Day);
}

TDateTime nStrToTime(std::string_view AText)
{
    const TSysCharSet Dot('.');
    const TSysCharSet Colon(':');
    // The text is split at "." first: "12:30:05.250" gives the clock "12:30:05" and 250 ms. The
    // fraction is read as an integer, so ".5" gives 5 ms.
    const std::string Clock = ExtractWord(1, AText, Dot);
    const int Hour = CheckWordRange(StrToIntDef(ExtractWord(1, Clock, Colon), 0));
    const int Minute = CheckWordRange(StrToIntDef(ExtractWord(2, Clock, Colon), 0));
    const int Second = CheckWordRange(StrToIntDef(ExtractWord(3, Clock, Colon), 0));
    const int Millisecond = CheckWordRange(StrToIntDef(ExtractWord(2, AText, Dot), 0));
    return EncodeTime(Hour, Minute, Second, Millisecond);
}

TDateTime nStrToDateTime(std::string_view AText)
{
    const TSysCharSet Delims(" Tt");
    const std::string DatePart = ExtractWord(1, AText, Delims);
    const std::string TimePart = ExtractWord(2, AText, Delims);
    // A missing part counts as 0.0. For 1899-12-29 06:00 the date is -1 and the time 0.25, which
    // combine to -1.25.
    const TDateTime Date = DatePart.empty() ? 0.0 : nStrToDate(DatePart);
    const TDateTime Time = TimePart.empty() ? 0.0 : nStrToTime(TimePart);
    // Before 1899-12-30 the date part is negative while the time of day still counts forward, so the
    // time is subtracted there; a plain sum would give the next day.
    return Date < 0 ? Date - Time : Date + Time;
}

double nStrToFloat(std::string_view AText)
{
    const std::string_view Text = TrimBlanks(AText);
    if (SameText(Text, "NAN"))
        return std::numeric_limits<double>::quiet_NaN();
    if (SameText(Text, "INF") || SameText(Text, "+INF"))
        return std::numeric_limits<double>::infinity();
    if (SameText(Text, "-INF"))
        return -std::numeric_limits<double>::infinity();
    const char* Begin = Text.data();
    const char* End = Text.data() + Text.size();
    // from_chars takes no leading "+", so one is skipped here; "+-1" keeps its "+" and fails.
    if (Begin != End && *Begin == '+' && Text.size() > 1 && Text[1] != '-')
        ++Begin;
    double Result = 0;
    const auto [Last, Error] = std::from_chars(Begin, End, Result, std::chars_format::general);
    // Digits only: from_chars would also take "inf"/"nan" spellings that the forms above already cover.
    const bool HasDigit = Text.find_first_of("0123456789") != std::string_view::npos;
    // Last must reach the end, so trailing text such as "1.5x" is refused.
    if (Text.empty() || !HasDigit || Error != std::errc() || Last != End)
        throw EConvertError("'" + std::string(AText) + "' ist kein gültiger Gleitkommawert");
    return Result;
}

bool nStrToBoolean(std::string_view AText)
{
    // Letter case is ignored only for the words: "1" and "0" must match exactly. Blanks around the
    // text are not trimmed, so " true" raises.
    if (SameText(AText, "true") || AText == "1")
        return true;
    if (SameText(AText, "false") || AText == "0")
        return false;
    throw Exception("Text '" + std::string(AText) + "' kann nicht als Boolean interpretiert werden.");
}

} // namespace nuv
