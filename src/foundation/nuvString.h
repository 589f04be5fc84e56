#pragma once

#include "foundation/nuvTypes.h"

#include <bitset>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace nuv
{

/// A set of 8-bit characters for the word functions. Texts are UTF-8, where only the ASCII characters
/// are single bytes: a set therefore holds ASCII characters only, and a byte of a multi-byte sequence
/// (any character from U+0080 on) is never a member.
class TSysCharSet
{
  public:
    TSysCharSet() = default;
    /// The set of the ASCII characters in AChars; other bytes are ignored.
    TSysCharSet(std::string_view AChars);
    TSysCharSet(const char* AChars) : TSysCharSet(std::string_view(AChars)) {}
    TSysCharSet(char AChar) : TSysCharSet(std::string_view(&AChar, 1)) {}

    bool Contains(char AChar) const noexcept
    {
        const auto Code = static_cast<unsigned char>(AChar);
        return Code < 128 && FChars.test(Code);
    }

  private:
    std::bitset<128> FChars;
};

// Word functions. Positions are 1-based byte positions; a word is a maximal run of characters that are
// not in the delimiter set.

/// The number of words.
int WordCount(std::string_view AText, const TSysCharSet& AWordDelims);
/// The position of the first character of the N-th word; 0 when there are fewer than N words.
int WordPosition(int N, std::string_view AText, const TSysCharSet& AWordDelims);
/// The N-th word; empty when there are fewer than N words.
std::string ExtractWord(int N, std::string_view AText, const TSysCharSet& AWordDelims);
/// Trailing delimiters removed; then, when a delimiter remains, the text up to and including the last
/// one; a single word stays as it is (with "/" as delimiter "a/b/c/" gives "a/b/",
/// "abc" gives "abc").
std::string RemoveLastWord(std::string_view AText, const TSysCharSet& AWordDelims);
/// The text with AChar appended unless the text is empty or already ends in it.
std::string AddCharacterOpt(std::string_view AText, char AChar);
/// AddCharacterOpt with the backslash.
std::string AddBackslash(std::string_view AText);
/// The text with every occurrence of AChar removed.
std::string FilterChars(std::string_view AText, char AChar);
/// The text with every character that occurs in AChars removed (bytes compared, so use ASCII characters).
std::string FilterString(std::string_view AText, std::string_view AChars);

/// The text without the blanks and control characters (every byte up to the blank) at both ends.
std::string Trim(std::string_view AText);
/// Trim without a copy: a view into AText.
std::string_view TrimBlanks(std::string_view AText) noexcept;
/// True when the text holds nothing but blanks and control characters: Trim(AText).empty() without a copy.
bool IsBlank(std::string_view AText) noexcept;
/// AText without the blanks (U+0020 only) at both ends, as a view into AText. For readers of numbers, dates
/// and key-value texts, which allow blanks around a value but keep every other character: a text of only
/// line breaks is a value, not an empty text.
std::string_view TrimSpaces(std::string_view AText) noexcept;

// Letter case of the ASCII letters only, whatever the locale: every other byte, and so every character
// of a UTF-8 text beyond ASCII, stays as it is.

/// AChar with A-Z turned into a-z.
constexpr char LowerCase(char AChar) noexcept
{
    return AChar >= 'A' && AChar <= 'Z' ? static_cast<char>(AChar - 'A' + 'a') : AChar;
}
/// AChar with a-z turned into A-Z.
constexpr char UpperCase(char AChar) noexcept
{
    return AChar >= 'a' && AChar <= 'z' ? static_cast<char>(AChar - 'a' + 'A') : AChar;
}
/// The text with A-Z turned into a-z.
std::string LowerCase(std::string_view AText);
/// The text with a-z turned into A-Z.
std::string UpperCase(std::string_view AText);

/// True when A and B are equal with the ASCII letters A-Z folded to a-z; every other byte must match.
/// The one rule by which names, aliases, keys and enumeration texts are compared.
bool SameText(std::string_view A, std::string_view B) noexcept;
/// The order that goes with SameText: negative, 0 or positive as A sorts before, with or after B, comparing
/// the bytes unsigned after folding A-Z to a-z; a text sorts before every longer text it begins.
int CompareText(std::string_view A, std::string_view B) noexcept;

/// One character read from UTF-8: its code point and the number of bytes it takes.
struct TUTF8Char
{
    std::uint32_t Code = 0;
    std::size_t Length = 0; // 0 when the text does not begin with a well-formed sequence
};

/// The character at the start of the non-empty AText; Length 0 for a stray or missing continuation byte,
/// an overlong form, an encoded surrogate or a code point beyond U+10FFFF.
TUTF8Char ReadUTF8Char(std::string_view AText) noexcept;

/// The UTF-16 little-endian code units of the UTF-8 text, as bytes, without a byte order mark; characters
/// beyond U+FFFF become surrogate pairs. Each byte that does not begin a well-formed sequence (a stray or
/// missing continuation byte, an overlong form, a surrogate, a code point beyond U+10FFFF) becomes U+FFFD,
/// so the rest of the text is still written.
std::string UTF8ToUTF16LE(std::string_view AText);
/// True when the text is well-formed UTF-8 throughout (no stray or missing continuation byte, overlong form,
/// surrogate or code point beyond U+10FFFF), as UTF8ToUTF16LE reads it without a U+FFFD.
bool IsUTF8(std::string_view AText) noexcept;

/// AFormat with each "%s" replaced, in order, by the next of AArgs; a "%s" without an argument stays.
/// Every message of the system is filled by this one routine (the texts themselves stay whole).
std::string nuvFormat(std::string_view AFormat, std::initializer_list<std::string_view> AArgs);

// Integer texts as the run-time reads them: leading blanks, an optional sign, decimal digits or "$" and
// hexadecimal digits; nothing after the digits.

/// False, leaving AResult alone, when the text is not a 32-bit integer.
bool TryStrToInt(std::string_view AText, std::int32_t& AResult);
/// False, leaving AResult alone, when the text is not a 64-bit integer.
bool TryStrToInt64(std::string_view AText, std::int64_t& AResult);
/// Raises EConvertError "'<text>' ist kein gültiger Integerwert" when the text is not a 32-bit integer.
std::int32_t StrToInt(std::string_view AText);
/// ADefault when the text is not a 32-bit integer.
std::int32_t StrToIntDef(std::string_view AText, std::int32_t ADefault);

// Neutral text forms: independent of any locale, the forms in which files of the system store values.

/// "yyyy-mm-dd".
std::string nDateToStr(TDateTime AValue);
/// "hh:nn:ss", followed by ".zzz" when the milliseconds are not 0.
std::string nTimeToStr(TDateTime AValue);
/// nDateToStr, "T", nTimeToStr.
std::string nDateTimeToStr(TDateTime AValue);
/// Scientific notation with 20 significant digits: "1.5000000000000000000E+000". The digits are the
/// exact decimal expansion of the double, so nStrToFloat reads back the same value. NaN and the
/// infinities give "NAN", "INF" and "-INF".
std::string nFloatToStr(double AValue);
/// "true" or "false".
std::string nBooleanToStr(bool AValue);

/// Words 1-3 at "-" are year, month and day (a non-integer word counts as 0). Raises ERangeError for a
/// part outside 0-65535 and EConvertError for an impossible date.
TDateTime nStrToDate(std::string_view AText);
/// "hh:nn:ss[.zzz]"; missing or non-integer parts count as 0. Raises EConvertError for a part out of range.
TDateTime nStrToTime(std::string_view AText);
/// Words at blank, "T" or "t": word 1 is read by nStrToDate, word 2 (when there is one) by nStrToTime.
/// An empty text gives 0; a text holding only a time fails, because its first word is read as a date.
TDateTime nStrToDateTime(std::string_view AText);
/// The number with "." as decimal separator, exponent notation accepted, blanks around it ignored;
/// also "NAN", "INF" and "-INF". Raises EConvertError "'<text>' ist kein gültiger Gleitkommawert".
double nStrToFloat(std::string_view AText);
/// "true"/"1" and "false"/"0", letter case ignored; any other text raises Exception
/// "Text '<text>' kann nicht als Boolean interpretiert werden."
bool nStrToBoolean(std::string_view AText);

} // namespace nuv
