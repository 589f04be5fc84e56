#pragma once

#include "foundation/nuvTypes.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace nuv
{

/// Variant type codes. Their numbers are fixed: VarTypeToNuvDatatype and the database field mapping are
/// written against them.
inline constexpr std::uint16_t varEmpty = 0;
inline constexpr std::uint16_t varNull = 1;
inline constexpr std::uint16_t varSmallint = 2;
inline constexpr std::uint16_t varInteger = 3;
inline constexpr std::uint16_t varSingle = 4;
inline constexpr std::uint16_t varDouble = 5;
inline constexpr std::uint16_t varCurrency = 6;
inline constexpr std::uint16_t varDate = 7;
inline constexpr std::uint16_t varOleStr = 8;
inline constexpr std::uint16_t varBoolean = 11;
inline constexpr std::uint16_t varShortInt = 16;
inline constexpr std::uint16_t varByte = 17;
inline constexpr std::uint16_t varWord = 18;
inline constexpr std::uint16_t varLongWord = 19;
inline constexpr std::uint16_t varInt64 = 20;
inline constexpr std::uint16_t varUInt64 = 21;
inline constexpr std::uint16_t varStrArg = 72;
inline constexpr std::uint16_t varString = 256;
inline constexpr std::uint16_t varUString = 258;
inline constexpr std::uint16_t varArray = 0x2000;

/// A tagged value: empty (unassigned), Null, the integer widths, single, double, currency (a 64-bit
/// integer scaled by 10,000), date-time, UTF-8 text, boolean, or a one-dimensional array of variants.
/// Null is kept apart from the empty text. Conversions that cannot be made raise EVariantTypeCastError;
/// texts convert to numbers in the neutral form ("." as decimal separator) whatever the locale.
class TVariant
{
  public:
    /// An empty (unassigned) value.
    TVariant() = default;
    TVariant(bool AValue);
    TVariant(std::int16_t AValue);
    TVariant(std::int32_t AValue);
    TVariant(std::int64_t AValue);
    TVariant(double AValue);
    TVariant(const char* AValue);
    TVariant(std::string AValue);
    TVariant(std::string_view AValue);

    static TVariant Null();
    /// An integer value carrying one of the integer type codes (varSmallint ... varUInt64).
    static TVariant FromInteger(std::int64_t AValue, std::uint16_t AVarType);
    static TVariant FromSingle(float AValue);
    /// A currency value from a double, rounded to four decimals; ERangeError outside the currency range.
    static TVariant FromCurrency(double AValue);
    /// A currency value from its scaled form (units of 1/10,000).
    static TVariant FromCurrencyScaled(std::int64_t AScaled);
    static TVariant FromDateTime(TDateTime AValue);
    /// A one-dimensional array whose first element has the index ALowBound.
    static TVariant FromArray(int ALowBound, std::vector<TVariant> AItems);

    /// The type code: one of the var... constants, varArray | varVariant for arrays.
    std::uint16_t VarType() const noexcept { return FVarType; }
    bool IsEmpty() const noexcept { return FVarType == varEmpty; }
    bool IsNull() const noexcept { return FVarType == varNull; }
    bool IsArray() const noexcept { return (FVarType & varArray) != 0; }
    bool IsString() const noexcept { return FVarType == varUString || FVarType == varString || FVarType == varOleStr; }
    /// True for the integer codes (single precision not included).
    bool IsOrdinal() const noexcept;
    /// True for integers, single, double and currency.
    bool IsNumeric() const noexcept;

    /// Conversions to plain values. Empty converts to 0, "" or false; Null raises.
    std::int32_t AsInteger() const;
    std::int64_t AsInt64() const;
    double AsDouble() const;
    bool AsBoolean() const;
    /// Texts unchanged, integers in decimal digits, floats with up to 15 significant digits and ".",
    /// booleans as "True"/"False", date-times as "yyyy-mm-dd" plus " hh:nn:ss" when there is a time;
    /// empty and Null give the empty text.
    std::string AsString() const;
    /// The stored text of a text value without copying it; nullptr for every other value.
    const std::string* StringPtr() const noexcept { return IsString() ? std::get_if<std::string>(&FValue) : nullptr; }
    TDateTime AsDateTime() const;
    /// The value in currency units of 1/10,000: texts are read exactly as decimal numbers, integers
    /// exactly; raises ERangeError naming the value when it lies outside the currency range.
    std::int64_t AsCurrencyScaled() const;

    /// Bounds and items of an array; raise EVariantTypeCastError for a value that is not one.
    int ArrayLowBound() const;
    int ArrayHighBound() const;
    const std::vector<TVariant>& ArrayItems() const;

    /// Variant equality: Null equals only Null, empty only empty, numbers and date-times
    /// compare by value across widths, texts exactly, a text against a number as a number. Currency
    /// against currency, an integer or a decimal text compares exactly, to the last of its 19 digits.
    /// Arrays are never equal here; VarsAreEqual compares them element by element.
    bool operator==(const TVariant& AOther) const;

  private:
    struct TArray
    {
        int LowBound = 0;
        std::vector<TVariant> Items;
    };
    TVariant(std::uint16_t AVarType, int) : FVarType(AVarType) {}
    /// Exact equality when both values have an exact currency form and one is currency; nullopt when
    /// the comparison as double decides.
    static std::optional<bool> CurrencyEquals(const TVariant& A, const TVariant& B);

    std::uint16_t FVarType = varEmpty;
    // Shared: arrays are immutable once built, so copies of a variant may share them.
    std::variant<std::monostate, std::int64_t, double, bool, std::string, std::shared_ptr<const TArray>> FValue;
};

/// The currency value AScaled (units of 1/10,000) as an exact decimal with "." and no trailing zeros
/// ("-12.5", "922337203685477.5807", "3").
std::string CurrencyToNeutralString(std::int64_t AScaled);
/// Reads a decimal text ("-12.5", "+3", ".5808", "1.25E+3", blanks around allowed) exactly, never through a
/// double, into currency units of 1/10,000; digits beyond the fourth decimal round half away from zero.
/// False for a text that is no decimal number. Raises ERangeError naming the text when the value lies
/// outside the currency range (-922337203685477.5808 to 922337203685477.5807).
bool TryDecimalTextToCurrencyScaled(std::string_view AText, std::int64_t& AScaled);

/// Formats a double with up to 15 significant digits and "." as decimal separator, exponent as "E+nn"
/// only where the general format needs one ("1.5", "1E20", "1.5E-7").
std::string FloatToNeutralString(double AValue);
/// The shortest text that reads back as the same single-precision value ("0.05", "3.4028235E38"), in
/// the form of FloatToNeutralString: plain digits unless the exponent is below -4 or above 14.
std::string SingleToNeutralString(float AValue);

// Routines on variant values.

/// False for an empty (unassigned) or Null value; an empty text is a value.
bool VarHasValue(const TVariant& AValue);
/// The variant equality for plain values. An array equals only an array with the same bounds whose
/// elements are pairwise equal (by VarsAreEqual).
bool VarsAreEqual(const TVariant& A, const TVariant& B);
/// The value as integer when it has a value, else ADefault.
std::int32_t VarAsInteger(const TVariant& AValue, std::int32_t ADefault);
/// The value as text when it has a value, else ADefault.
std::string VarAsString(const TVariant& AValue, const std::string& ADefault);
/// A copy of ATrue when AFlag is set, else of AFalse.
TVariant IfThen(bool AFlag, const TVariant& ATrue, const TVariant& AFalse);
/// The classification of a type code: the integer codes and varSingle give dtInteger, double and currency
/// dtFloat, varDate dtDateTime, the text codes dtString, varBoolean dtBoolean, every other code dtNone.
TnuvDatatype VarTypeToNuvDatatype(std::uint16_t AVarType);
/// VarTypeToNuvDatatype of the value's type code.
TnuvDatatype nuvDatatypeFromVariant(const TVariant& AValue);
/// The attribute text of a value: booleans "true"/"false", floats and currency in the neutral scientific
/// form (currency with its exact digits), date-times in the neutral date-time form, everything else as
/// TVariant::AsString (Null and empty give the empty text).
std::string VarAsXMLString(const TVariant& AValue);
/// The value of an attribute text: a text that is empty or blanks only gives Null; dtInteger reads a
/// 32-bit integer (EConvertError otherwise), dtBoolean, dtFloat and dtDateTime the neutral forms;
/// dtString and dtNone keep the text unchanged. A dtFloat text with more significant digits than a
/// double holds that is an exact currency value (at most four decimals, in range) gives that currency
/// value, so that money written by VarAsXMLString reads back to the last digit.
TVariant XMLStringAsVariant(const std::string& AText, TnuvDatatype ADatatype);

} // namespace nuv
