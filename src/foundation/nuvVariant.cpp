/*
 * Implements TVariant, a tagged value, covering construction for each type code, conversion
 * between plain values, equality, and the text forms used for attributes. Each value lives in one
 * std::variant slot keyed by FVarType: integers of every width as int64, single, double and date
 * as double, currency as int64 in units of 1/10,000, texts as std::string and arrays as a shared
 * immutable block. Currency texts go through ParseDecimalText and ScaledMagnitude, which work on
 * decimal digits and never pass through a double, so 19-digit amounts keep every digit. Floats are
 * formatted with to_chars, independent of the locale. VarAsXMLString and XMLStringAsVariant work
 * as a pair: currency written out as text reads back as currency when it carries more digits than
 * a double holds.
 */
#include "foundation/nuvVariant.h"

#include "foundation/nuvDateTime.h"
#include "foundation/nuvException.h"
#include "foundation/nuvString.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

namespace nuv
{

namespace
{
// Currency values are int64 counts of 1/10,000, so 12.5 is held as 125000.
constexpr double CurrencyScale = 10000.0;

// Raises EVariantTypeCastError naming the source type by its numeric code and the target by name;
// each As... conversion ends here when no case matches.
[[noreturn]] void RaiseCast(std::uint16_t AFrom, const char* ATo)
{
    throw EVariantTypeCastError("Variante des Typs (" + std::to_string(AFrom) + ") konnte nicht in Typ (" + ATo +
                                ") konvertiert werden");
}

bool TryTextToDouble(std::string_view AText, double& AResult)
{
    // Blanks around the number are dropped first; an empty or all-blank text is no number.
    const std::string Text = Trim(AText);
    if (Text.empty())
        return false;
    const char* Begin = Text.data();
    // from_chars takes a leading "-" but not "+", so a "+" is skipped by hand.
    if (*Begin == '+')
        ++Begin;
    const auto [End, Error] = std::from_chars(Begin, Text.data() + Text.size(), AResult);
    // The whole trimmed text must be consumed: "12abc" parses 12 but fails here.
    return Error == std::errc() && End == Text.data() + Text.size();
}

// The largest currency magnitudes in units of 1/10,000: 2^63 - 1 above zero, 2^63 below.
constexpr std::uint64_t CurrencyMaxPositive = 9223372036854775807ULL;
// The negative limit is one larger, as in two's complement; callers pick the limit by the sign of
// the value.
constexpr std::uint64_t CurrencyMaxNegative = 9223372036854775808ULL;

// Raises ERangeError quoting the value as text; used by the exact text path and by the integer and
// double paths of AsCurrencyScaled.
[[noreturn]] void RaiseCurrencyRange(std::string_view AValue)
{
    throw ERangeError("Wert '" + std::string(AValue) +
                      "' liegt außerhalb des Bereichs für Währungswerte (-922337203685477.5808 bis "
                      "922337203685477.5807)");
}

/// The parts of a decimal text: its digits without leading zeros and the power of ten they are to be
/// multiplied with.
struct TDecimalText
{
    bool Negative = false;
    // Significant digits only: leading zeros are never stored, so "007.50" keeps "750"; trailing
    // zeros stay.
    std::string Digits;
    // Power of ten for Digits; each digit after the point lowers it by one and an exponent part
    // adds to it.
    long Exponent = 0;
};

// Reads an optional sign, digits with at most one point and an optional exponent; true only when
// the whole text is used and at least one digit occurs. Example: "-012.50" gives Negative, Digits
// "1250", Exponent -2; "1.25E+3" gives "125" and 1. A text of zeros only leaves Digits empty.
bool ParseDecimalText(std::string_view AText, TDecimalText& AResult)
{
    std::size_t At = 0;
    if (At < AText.size() && (AText[At] == '+' || AText[At] == '-'))
        AResult.Negative = AText[At++] == '-';
    bool AnyDigit = false;
    bool InFraction = false;
    for (; At < AText.size(); ++At)
    {
        const char C = AText[At];
        // A second point ends the digit loop, so "1.2.3" fails at the final check.
        if (C == '.' && !InFraction)
            InFraction = true;
        else if (C >= '0' && C <= '9')
        {
            AnyDigit = true;
            if (!AResult.Digits.empty() || C != '0')
                AResult.Digits += C;
            // A fraction digit counts toward the exponent even when it is a dropped leading zero:
            // "0.05" gives Digits "5", Exponent -2.
            if (InFraction)
                --AResult.Exponent;
        }
        else
            break;
    }
    if (!AnyDigit)
        return false;
    if (At < AText.size() && (AText[At] == 'e' || AText[At] == 'E'))
    {
        long Exponent = 0;
        const char* Begin = AText.data() + At + 1;
        const char* End = AText.data() + AText.size();
        if (Begin != End && *Begin == '+')
            ++Begin;
        const auto [Ptr, Error] = std::from_chars(Begin, End, Exponent);
        // The exponent part must run to the end of the text, and its size is capped at 100000 so
        // later shifts stay small in a long.
        if (Error != std::errc() || Ptr != End || std::labs(Exponent) > 100000)
            return false;
        AResult.Exponent += Exponent;
        // Marks the text as consumed so the final check passes.
        At = AText.size();
    }
    return At == AText.size();
}

// The magnitude in units of 1/10,000, rounded half away from zero; false when it exceeds ALimit.
bool ScaledMagnitude(const TDecimalText& ADecimal, std::uint64_t ALimit, std::uint64_t& AResult)
{
    // Shift moves the point four places right to units of 1/10,000; Kept is how many digits, with
    // zeros appended past the end of Digits, form the integer part. Example "12.5": Digits "125",
    // Exponent -1, Shift 3, Kept 6, Value 125000.
    const long Shift = ADecimal.Exponent + 4;
    const long Kept = static_cast<long>(ADecimal.Digits.size()) + Shift; // digits left of the scaled point
    std::uint64_t Value = 0;
    for (long I = 0; I < Kept; ++I)
    {
        const char Digit = I < static_cast<long>(ADecimal.Digits.size()) ? ADecimal.Digits[I] : '0';
        const auto DigitValue = static_cast<std::uint64_t>(Digit - '0');
        // Overflow test before multiplying: Value * 10 + Digit exceeds ALimit exactly when Value >
        // (ALimit - Digit) / 10.
        if (Value > (ALimit - DigitValue) / 10)
            return false;
        Value = Value * 10 + DigitValue;
    }
    // Rounds on the first dropped digit only, which gives half away from zero: "0.00005" has Kept
    // 0, Value 0 and Digits[0] '5', so it becomes 1. With Kept negative, every digit lies at least
    // two places below 1/10,000 and the value stays 0.
    if (Kept >= 0 && Kept < static_cast<long>(ADecimal.Digits.size()) && ADecimal.Digits[Kept] >= '5')
    {
        // Rounding up past the limit counts as out of range.
        if (Value == ALimit)
            return false;
        ++Value;
    }
    AResult = Value;
    return true;
}

// Pads to two digits with a leading zero, for date and time fields.
std::string TwoDigits(int AValue)
{
    char Buffer[8];
    std::snprintf(Buffer, sizeof Buffer, "%02d", AValue);
    return Buffer;
}
} // namespace

std::string CurrencyToNeutralString(std::int64_t AScaled)
{
    // Negating in unsigned arithmetic keeps the minimum int64 exact, where negating the signed
    // value would overflow.
    const std::uint64_t Magnitude =
        AScaled < 0 ? 0 - static_cast<std::uint64_t>(AScaled) : static_cast<std::uint64_t>(AScaled);
    std::string Result = (AScaled < 0 ? "-" : "") + std::to_string(Magnitude / 10000);
    std::string Fraction = std::to_string(Magnitude % 10000);
    // Left-pads the four decimals, so a remainder of 5 becomes "0005" before the trailing zeros
    // go. Example: -125000 gives "-12" and "5000", then "-12.5"; 30000 gives "3".
    Fraction.insert(0, 4 - Fraction.size(), '0');
    while (!Fraction.empty() && Fraction.back() == '0')
        Fraction.pop_back();
    return Fraction.empty() ? Result : Result + "." + Fraction;
}

bool TryDecimalTextToCurrencyScaled(std::string_view AText, std::int64_t& AScaled)
{
    // A text that is no decimal number returns false, while one that parses but is out of range
    // raises, so callers can tell the two cases apart.
    const std::string Text = Trim(AText);
    TDecimalText Decimal;
    if (!ParseDecimalText(Text, Decimal))
        return false;
    std::uint64_t Magnitude = 0;
    if (!ScaledMagnitude(Decimal, Decimal.Negative ? CurrencyMaxNegative : CurrencyMaxPositive, Magnitude))
        RaiseCurrencyRange(Text);
    // 0 - Magnitude in unsigned arithmetic converts to the minimum int64 when Magnitude is 2^63.
    AScaled = Decimal.Negative ? static_cast<std::int64_t>(0 - Magnitude) : static_cast<std::int64_t>(Magnitude);
    return true;
}

namespace
{
/// A number text of to_chars with its exponent ("e+20", "e-07") in the run-time's form ("E20", "E-7").
std::string NeutralExponentForm(std::string_view AText)
{
    // Only an exponent marker changes the text, so "1.5" comes back as is. Example: "1.5e-07"
    // keeps its sign and strips leading zeros to "7", giving "1.5E-7"; at least one exponent digit
    // stays, so "e+00" gives "E0".
    const auto ExponentAt = AText.find('e');
    if (ExponentAt == std::string_view::npos)
        return std::string(AText);
    std::string_view Exponent = AText.substr(ExponentAt + 1);
    const bool Negative = Exponent.front() == '-';
    Exponent.remove_prefix(1);
    while (Exponent.size() > 1 && Exponent.front() == '0')
        Exponent.remove_prefix(1);
    return std::string(AText.substr(0, ExponentAt)) + "E" + (Negative ? "-" : "") + std::string(Exponent);
}

/// NAN, INF or -INF for a value that is not finite, else nothing.
std::optional<std::string> NonFiniteText(double AValue)
{
    if (std::isnan(AValue))
        return "NAN";
    if (std::isinf(AValue))
        return AValue > 0 ? "INF" : "-INF";
    return std::nullopt;
}

/// The significant digits ADigits (no point, no sign) with the decimal exponent AExponent in plain
/// digits: "5", -2 gives "0.05"; "11", 0 gives "1.1"; "1", 2 gives "100".
std::string PlainDigits(std::string_view ADigits, int AExponent)
{
    // A negative exponent puts -AExponent - 1 zeros between "0." and the digits.
    if (AExponent < 0)
        return "0." + std::string(static_cast<std::size_t>(-AExponent - 1), '0') + std::string(ADigits);
    const auto IntegerDigits = static_cast<std::size_t>(AExponent) + 1;
    // Digits that fit in the integer part are padded with zeros; otherwise the point goes after
    // IntegerDigits of them.
    if (ADigits.size() <= IntegerDigits)
        return std::string(ADigits) + std::string(IntegerDigits - ADigits.size(), '0');
    return std::string(ADigits.substr(0, IntegerDigits)) + "." + std::string(ADigits.substr(IntegerDigits));
}
} // namespace

std::string FloatToNeutralString(double AValue)
{
    if (auto Text = NonFiniteText(AValue))
        return *Text;
    // to_chars ignores the locale (printf would write the locale's decimal separator).
    char Buffer[64];
    // General format with precision 15 gives at most 15 significant digits and uses an exponent
    // only for very large or small magnitudes.
    const auto Result = std::to_chars(Buffer, Buffer + sizeof Buffer, AValue, std::chars_format::general, 15);
    return NeutralExponentForm(std::string_view(Buffer, Result.ptr));
}

std::string SingleToNeutralString(float AValue)
{
    if (auto Text = NonFiniteText(AValue))
        return *Text;
    // The shortest digits that read back as the same single ("5e-02", "3.4028235e+38"), then placed as
    // the double's text places them: plain digits unless the exponent is below -4 or above 14.
    char Buffer[64];
    // Scientific format without a precision gives the shortest digits that read back as the same
    // float.
    const auto Result = std::to_chars(Buffer, Buffer + sizeof Buffer, AValue, std::chars_format::scientific);
    const std::string_view Scientific(Buffer, Result.ptr);
    const auto ExponentAt = Scientific.find('e');
    std::string_view ExponentText = Scientific.substr(ExponentAt + 1);
    if (ExponentText.front() == '+')
        ExponentText.remove_prefix(1); // from_chars takes "-" but not "+"
    int Exponent = 0;
    std::from_chars(ExponentText.data(), Result.ptr, Exponent);
    // The boundary matches the general format at 15 digits: exponents from -4 to 14 get plain
    // digits. Example: 3.4028235e+38 keeps its exponent and becomes "3.4028235E38".
    if (Exponent < -4 || Exponent >= 15)
        return NeutralExponentForm(Scientific);
    std::string Digits;
    // Strips the sign and point to leave the bare significant digits: "-1.25e+01" gives "125" and
    // exponent 1, then "-12.5".
    for (const char C : Scientific.substr(0, ExponentAt))
        if (C != '-' && C != '.')
            Digits += C;
    return (AValue < 0 ? "-" : "") + PlainDigits(Digits, Exponent);
}

TVariant::TVariant(bool AValue) : FVarType(varBoolean), FValue(AValue) {}
// Narrower integers are widened to int64 in FValue; only FVarType records the width.
TVariant::TVariant(std::int16_t AValue) : FVarType(varSmallint), FValue(std::int64_t{AValue}) {}
TVariant::TVariant(std::int32_t AValue) : FVarType(varInteger), FValue(std::int64_t{AValue}) {}
TVariant::TVariant(std::int64_t AValue) : FVarType(varInt64), FValue(AValue) {}
TVariant::TVariant(double AValue) : FVarType(varDouble), FValue(AValue) {}
// A null pointer gives the empty text.
TVariant::TVariant(const char* AValue) : FVarType(varUString), FValue(std::string(AValue ? AValue : "")) {}
TVariant::TVariant(std::string AValue) : FVarType(varUString), FValue(std::move(AValue)) {}
TVariant::TVariant(std::string_view AValue) : FVarType(varUString), FValue(std::in_place_type<std::string>, AValue) {}

TVariant TVariant::Null()
{
    // The private tag constructor leaves FValue as monostate, so Null and empty differ only in
    // FVarType.
    return TVariant(varNull, 0);
}

TVariant TVariant::FromInteger(std::int64_t AValue, std::uint16_t AVarType)
{
    // The code is checked after the value is set; a non-integer code such as varDouble throws
    // instead of returning a tagged int64 of the wrong kind.
    TVariant Result(AVarType, 0);
    Result.FValue = AValue;
    if (!Result.IsOrdinal())
        throw EVariantTypeCastError("TVariant::FromInteger: kein ganzzahliger Typ " + std::to_string(AVarType));
    return Result;
}

TVariant TVariant::FromSingle(float AValue)
{
    TVariant Result(varSingle, 0);
    // A single is stored widened to double; AsString narrows it back to float to find its shortest
    // digits.
    Result.FValue = static_cast<double>(AValue);
    return Result;
}

TVariant TVariant::FromCurrency(double AValue)
{
    // Goes through the double path of AsCurrencyScaled: the value times 10,000 is rounded half
    // away from zero, and NaN or out-of-range values raise ERangeError.
    return FromCurrencyScaled(TVariant(AValue).AsCurrencyScaled());
}

TVariant TVariant::FromCurrencyScaled(std::int64_t AScaled)
{
    TVariant Result(varCurrency, 0);
    Result.FValue = AScaled;
    return Result;
}

TVariant TVariant::FromDateTime(TDateTime AValue)
{
    TVariant Result(varDate, 0);
    Result.FValue = AValue;
    return Result;
}

TVariant TVariant::FromArray(int ALowBound, std::vector<TVariant> AItems)
{
    // Arrays carry varArray combined with the element code 12; IsArray tests only the varArray
    // bit.
    constexpr std::uint16_t varVariant = 12;
    TVariant Result(varArray | varVariant, 0);
    // The items are moved into an immutable shared block that copies of the variant share.
    Result.FValue = std::make_shared<const TArray>(TArray{ALowBound, std::move(AItems)});
    return Result;
}

bool TVariant::IsOrdinal() const noexcept
{
    switch (FVarType)
    {
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
    case varUInt64:
        return true;
    default:
        return false;
    }
}

bool TVariant::IsNumeric() const noexcept
{
    // Date and boolean are not numeric here; AsBoolean tests varDate separately.
    return IsOrdinal() || FVarType == varSingle || FVarType == varDouble || FVarType == varCurrency;
}

std::int64_t TVariant::AsInt64() const
{
    // Every integer width is read from the same int64 slot.
    if (IsOrdinal())
        return std::get<std::int64_t>(FValue);
    switch (FVarType)
    {
    case varEmpty:
        return 0;
    case varBoolean:
        // True converts to -1, false to 0.
        return std::get<bool>(FValue) ? -1 : 0;
    case varCurrency:
        // Currency is divided into a double first and then rounded by llrint.
        return std::llrint(static_cast<double>(std::get<std::int64_t>(FValue)) / CurrencyScale);
    case varSingle:
    case varDouble:
    case varDate: {
        const double Value = std::get<double>(FValue);
        // The bound stays below 2^63 (about 9.223e18) so llrint cannot overflow; NaN fails the
        // comparison and raises too.
        if (!(std::fabs(Value) < 9.2e18))
            throw ERangeError("Variante außerhalb des gültigen Bereichs");
        return std::llrint(Value); // banker's rounding, as the run-time rounds
    }
    default:
        break;
    }
    // Texts try an exact integer read first, then a float read under the same bound; Null, arrays
    // and texts that match neither reach RaiseCast.
    if (IsString())
    {
        std::int64_t Result = 0;
        if (TryStrToInt64(std::get<std::string>(FValue), Result))
            return Result;
        double Float = 0;
        if (TryTextToDouble(std::get<std::string>(FValue), Float) && std::fabs(Float) < 9.2e18)
            return std::llrint(Float);
    }
    RaiseCast(FVarType, "Int64");
}

std::int32_t TVariant::AsInteger() const
{
    const std::int64_t Value = AsInt64();
    // AsInt64 does the conversion and rounding; this adds only the 32-bit range check.
    if (Value < std::numeric_limits<std::int32_t>::min() || Value > std::numeric_limits<std::int32_t>::max())
        throw ERangeError("Variante außerhalb des gültigen Bereichs für Integer");
    return static_cast<std::int32_t>(Value);
}

double TVariant::AsDouble() const
{
    if (IsOrdinal())
        return static_cast<double>(std::get<std::int64_t>(FValue));
    switch (FVarType)
    {
    case varEmpty:
        return 0;
    case varBoolean:
        return std::get<bool>(FValue) ? -1 : 0;
    case varCurrency:
        return static_cast<double>(std::get<std::int64_t>(FValue)) / CurrencyScale;
    case varSingle:
    case varDouble:
    case varDate:
        return std::get<double>(FValue);
    default:
        break;
    }
    double Result = 0;
    if (IsString() && TryTextToDouble(std::get<std::string>(FValue), Result))
        return Result;
    RaiseCast(FVarType, "Double");
}

bool TVariant::AsBoolean() const
{
    if (FVarType == varBoolean)
        return std::get<bool>(FValue);
    if (FVarType == varEmpty)
        return false;
    // Numbers and date-times are true when nonzero as read by AsDouble; texts accept true or false
    // compared by SameText, or any number.
    if (IsNumeric() || FVarType == varDate)
        return AsDouble() != 0;
    if (IsString())
    {
        const std::string Text = Trim(std::get<std::string>(FValue));
        if (SameText(Text, "true"))
            return true;
        if (SameText(Text, "false"))
            return false;
        double Number = 0;
        if (TryTextToDouble(Text, Number))
            return Number != 0;
    }
    RaiseCast(FVarType, "Boolean");
}

std::string TVariant::AsString() const
{
    if (IsOrdinal())
        return std::to_string(std::get<std::int64_t>(FValue));
    switch (FVarType)
    {
    case varEmpty:
    case varNull:
        return {};
    case varBoolean:
        return std::get<bool>(FValue) ? "True" : "False";
    case varSingle:
        // The stored double is narrowed back to float so the text shows the single's own shortest
        // digits.
        return SingleToNeutralString(static_cast<float>(std::get<double>(FValue)));
    case varDouble:
        return FloatToNeutralString(std::get<double>(FValue));
    case varCurrency:
        return CurrencyToNeutralString(std::get<std::int64_t>(FValue));
    case varDate: {
        const TDateTime Value = std::get<double>(FValue);
        // The time is written only when hour, minute or second is nonzero, so parts below a second
        // are not shown and midnight gives the date alone; the year is not padded.
        const TDateParts Date = DecodeDate(Value);
        const TTimeParts Time = DecodeTime(Value);
        std::string Text = std::to_string(Date.Year) + "-" + TwoDigits(Date.Month) + "-" + TwoDigits(Date.Day);
        if (Time.Hour != 0 || Time.Minute != 0 || Time.Second != 0)
            Text += " " + TwoDigits(Time.Hour) + ":" + TwoDigits(Time.Minute) + ":" + TwoDigits(Time.Second);
        return Text;
    }
    default:
        break;
    }
    if (IsString())
        return std::get<std::string>(FValue);
    RaiseCast(FVarType, "String");
}

TDateTime TVariant::AsDateTime() const
{
    // Texts are refused even when they hold a number; every other value goes through AsDouble, so
    // Null and arrays raise there.
    if (IsString())
        RaiseCast(FVarType, "Date");
    return AsDouble();
}

std::int64_t TVariant::AsCurrencyScaled() const
{
    if (FVarType == varCurrency)
        return std::get<std::int64_t>(FValue);
    if (IsOrdinal())
    {
        std::int64_t Scaled = 0;
        // Integers are scaled exactly; an int64 times 10,000 can overflow, which raises
        // ERangeError with the integer's text.
        if (__builtin_mul_overflow(std::get<std::int64_t>(FValue), std::int64_t{10000}, &Scaled))
            RaiseCurrencyRange(AsString());
        return Scaled;
    }
    if (IsString())
    {
        // Money given as text keeps all its digits: a double would hold only 15 of them.
        std::int64_t Scaled = 0;
        // The call raises ERangeError itself for an out-of-range number, so false here means the
        // text is no decimal number.
        if (TryDecimalTextToCurrencyScaled(std::get<std::string>(FValue), Scaled))
            return Scaled;
        RaiseCast(FVarType, "Currency");
    }
    // The remaining types (double, single, date, boolean, empty) scale through AsDouble, which
    // raises for Null and arrays.
    const double Scaled = AsDouble() * CurrencyScale;
    // 2^63 is the first double beyond the range; a NaN fails the comparison as well.
    if (!(Scaled >= -9223372036854775808.0 && Scaled < 9223372036854775808.0))
        RaiseCurrencyRange(AsString());
    // llround rounds halves away from zero, as ScaledMagnitude does for texts.
    return std::llround(Scaled);
}

int TVariant::ArrayLowBound() const
{
    if (!IsArray())
        RaiseCast(FVarType, "Array");
    return std::get<std::shared_ptr<const TArray>>(FValue)->LowBound;
}

int TVariant::ArrayHighBound() const
{
    // An empty array gives a high bound one below its low bound.
    return ArrayLowBound() + static_cast<int>(ArrayItems().size()) - 1;
}

const std::vector<TVariant>& TVariant::ArrayItems() const
{
    if (!IsArray())
        RaiseCast(FVarType, "Array");
    return std::get<std::shared_ptr<const TArray>>(FValue)->Items;
}

bool TVariant::operator==(const TVariant& AOther) const
{
    // Order matters: arrays, then Null, then empty are decided before any value is read, so Null
    // never reaches AsDouble.
    if (IsArray() || AOther.IsArray())
        return false;
    if (IsNull() || AOther.IsNull())
        return IsNull() && AOther.IsNull();
    if (IsEmpty() || AOther.IsEmpty())
        return IsEmpty() && AOther.IsEmpty();
    if (IsString() && AOther.IsString())
        return std::get<std::string>(FValue) == std::get<std::string>(AOther.FValue);
    if (FVarType == varBoolean && AOther.FVarType == varBoolean)
        return std::get<bool>(FValue) == std::get<bool>(AOther.FValue);
    if (IsOrdinal() && AOther.IsOrdinal())
        return std::get<std::int64_t>(FValue) == std::get<std::int64_t>(AOther.FValue);
    // Currency against an exact kind is compared in scaled units, so two 19-digit amounts that map
    // to the same double still differ here.
    if (FVarType == varCurrency || AOther.FVarType == varCurrency)
        if (const std::optional<bool> Equal = CurrencyEquals(*this, AOther))
            return *Equal;
    // The last resort compares as doubles across widths, booleans and dates; a text that is no
    // number raises EVariantTypeCastError from AsDouble.
    return AsDouble() == AOther.AsDouble();
}

std::optional<bool> TVariant::CurrencyEquals(const TVariant& A, const TVariant& B)
{
    // Exact where both sides have an exact currency form: currency, integers and decimal texts. A double
    // holds no more than its own approximation and compares as double.
    const auto Exact = [](const TVariant& AValue) {
        return AValue.FVarType == varCurrency || AValue.IsOrdinal() || AValue.IsString();
    };
    // Two texts never arrive here because operator== compares them first; at least one side is
    // currency.
    if (!Exact(A) || !Exact(B))
        return std::nullopt;
    try
    {
        return A.AsCurrencyScaled() == B.AsCurrencyScaled();
    }
    catch (const ERangeError&)
    {
        return false; // one side lies beyond every currency value
    }
    catch (const EVariantTypeCastError&)
    {
        return std::nullopt; // a text that is no decimal number: the usual conversion decides
    }
}

bool VarHasValue(const TVariant& AValue)
{
    return !AValue.IsEmpty() && !AValue.IsNull();
}

bool VarsAreEqual(const TVariant& A, const TVariant& B)
{
    // Plain values use operator==; arrays are handled here because operator== rejects them.
    if (!A.IsArray() && !B.IsArray())
        return A == B;
    if (A.IsArray() != B.IsArray())
        return false;
    // Equal bounds imply equal item counts, so the loop can index both vectors.
    if (A.ArrayLowBound() != B.ArrayLowBound() || A.ArrayHighBound() != B.ArrayHighBound())
        return false;
    const std::vector<TVariant>& ItemsA = A.ArrayItems();
    const std::vector<TVariant>& ItemsB = B.ArrayItems();
    for (std::size_t I = 0; I < ItemsA.size(); ++I)
        if (!VarsAreEqual(ItemsA[I], ItemsB[I]))
            return false;
    return true;
}

std::int32_t VarAsInteger(const TVariant& AValue, std::int32_t ADefault)
{
    // Empty and Null give ADefault; any other value goes through AsInteger, which can raise.
    return VarHasValue(AValue) ? AValue.AsInteger() : ADefault;
}

std::string VarAsString(const TVariant& AValue, const std::string& ADefault)
{
    return VarHasValue(AValue) ? AValue.AsString() : ADefault;
}

TVariant IfThen(bool AFlag, const TVariant& ATrue, const TVariant& AFalse)
{
    return AFlag ? ATrue : AFalse;
}

TnuvDatatype VarTypeToNuvDatatype(std::uint16_t AVarType)
{
    switch (AVarType)
    {
    case varSmallint:
    case varInteger:
    case varSingle: // single precision counts as integer, as the database field mapping does
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
        return TnuvDatatype::dtInteger;
    case varDouble:
    case varCurrency:
        return TnuvDatatype::dtFloat;
    case varDate:
        return TnuvDatatype::dtDateTime;
    case varOleStr:
    case varStrArg:
    case varString:
    case varUString:
        return TnuvDatatype::dtString;
    case varBoolean:
        return TnuvDatatype::dtBoolean;
    default:
        return TnuvDatatype::dtNone;
    }
}

TnuvDatatype nuvDatatypeFromVariant(const TVariant& AValue)
{
    // An array's code carries the varArray bit and so maps to dtNone.
    return VarTypeToNuvDatatype(AValue.VarType());
}

namespace
{

// The neutral scientific form of nFloatToStr ("9.2233720368547758070E+014"), made from the exact digits.
std::string CurrencyToScientificString(std::int64_t AScaled)
{
    // Zero has no leading digit to place, so the float formatter writes it.
    if (AScaled == 0)
        return nFloatToStr(0.0);
    const std::uint64_t Magnitude =
        AScaled < 0 ? 0 - static_cast<std::uint64_t>(AScaled) : static_cast<std::uint64_t>(AScaled);
    std::string Digits = std::to_string(Magnitude);
    // The exponent counts from the first digit, less the four scaled decimals: 9223372036854775807
    // has 19 digits and exponent 14.
    const int Exponent = static_cast<int>(Digits.size()) - 1 - 4;
    // Padded with zeros to 20 significant digits, one before the point and 19 after; the exponent
    // is signed and three digits wide, giving "9.2233720368547758070E+014".
    Digits.resize(20, '0');
    char ExponentText[16];
    std::snprintf(ExponentText, sizeof ExponentText, "%c%03d", Exponent < 0 ? '-' : '+', std::abs(Exponent));
    return (AScaled < 0 ? "-" : "") + Digits.substr(0, 1) + "." + Digits.substr(1) + "E" + ExponentText;
}

// A float text with more significant digits than a double keeps, whose value is an exact currency value,
// is read as currency; every other text as double.
TVariant FloatFromXMLString(const std::string& AText)
{
    TDecimalText Decimal;
    if (ParseDecimalText(Trim(AText), Decimal))
    {
        // Trailing zeros move into the exponent, so "1.5000000000000000" counts as two digits and
        // stays a double.
        while (!Decimal.Digits.empty() && Decimal.Digits.back() == '0')
        {
            Decimal.Digits.pop_back();
            ++Decimal.Exponent;
        }
        constexpr std::size_t DoubleDigits = 15;
        std::uint64_t Magnitude = 0;
        // Currency is chosen only with more than 15 significant digits, no more than four decimals
        // (Exponent at least -4) and a scaled value in range; any other text goes to nStrToFloat.
        if (Decimal.Digits.size() > DoubleDigits && Decimal.Exponent >= -4 &&
            ScaledMagnitude(Decimal, Decimal.Negative ? CurrencyMaxNegative : CurrencyMaxPositive, Magnitude))
            return TVariant::FromCurrencyScaled(Decimal.Negative ? static_cast<std::int64_t>(0 - Magnitude)
                                                                 : static_cast<std::int64_t>(Magnitude));
    }
    return TVariant(nStrToFloat(AText));
}

} // namespace

std::string VarAsXMLString(const TVariant& AValue)
{
    // Dispatches on the type code's classification; integers, singles, texts and unclassified
    // values fall through to AsString.
    switch (nuvDatatypeFromVariant(AValue))
    {
    case TnuvDatatype::dtBoolean:
        return nBooleanToStr(AValue.AsBoolean());
    case TnuvDatatype::dtFloat:
        // Currency takes its exact digits rather than AsDouble, which would keep only a double's
        // precision.
        return AValue.VarType() == varCurrency ? CurrencyToScientificString(AValue.AsCurrencyScaled())
                                               : nFloatToStr(AValue.AsDouble());
    case TnuvDatatype::dtDateTime:
        return nDateTimeToStr(AValue.AsDateTime());
    case TnuvDatatype::dtString:
    case TnuvDatatype::dtInteger:
    case TnuvDatatype::dtNone:
        break;
    }
    return AValue.AsString();
}

TVariant XMLStringAsVariant(const std::string& AText, TnuvDatatype ADatatype)
{
    // Blank input is Null for every datatype, before any parser sees it.
    if (Trim(AText).empty())
        return TVariant::Null();
    switch (ADatatype)
    {
    case TnuvDatatype::dtInteger:
        return TVariant(StrToInt(AText));
    case TnuvDatatype::dtBoolean:
        return TVariant(nStrToBoolean(AText));
    case TnuvDatatype::dtFloat:
        return FloatFromXMLString(AText);
    case TnuvDatatype::dtDateTime:
        return TVariant::FromDateTime(nStrToDateTime(AText));
    case TnuvDatatype::dtString:
    case TnuvDatatype::dtNone:
        break;
    }
    // The text is kept as given, untrimmed.
    return TVariant(AText);
}

} // namespace nuv
