/*
 * Converts values between the Firebird client's message buffers and the program's variants, stored
 * values and dataset field definitions. KindOf classifies a column once from its SQL type, scale
 * and blob sub-type using the FbTypes table, and FieldDefOf turns that kind into a dataset field
 * through FieldMappings plus per-kind adjustments. For each fetched row, ReadColumn or
 * ReadStoredColumn reads the 16-bit null flag at NullOffset and then decodes the bytes at Offset
 * by kind, using Load so no alignment is assumed. Exact numbers become currency when they have at
 * most four decimals and doubles otherwise. ToIscDateTime and FromIscDate shift days by DateOffset
 * and scale the time of day by TimeUnitsPerDay.
 */
#include "dal/firebird/nuvFbValues.h"

#include <firebird/Interface.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string_view>

namespace nuv
{

namespace nuvfb
{

namespace
{

// Days between the client's day zero (1858-11-17) and ours (1899-12-30).
constexpr int DateOffset = 15018;
// One day in the client's time units: 86400 seconds times 10000 units per second, so 864000000
// units make a day.
constexpr double TimeUnitsPerDay = 86400.0 * 10000.0;

// The first ACount characters of a UTF-8 text (CHAR columns arrive padded to their byte length).
std::string_view FirstChars(std::string_view AText, unsigned ACount)
{
    std::size_t Pos = 0;
    // Each pass steps over one character by its UTF-8 lead byte: below 0x80 one byte, below 0xE0
    // two, below 0xF0 three, otherwise four. Example: CHAR(3) in a 4-byte character set arrives as
    // 12 bytes, "abc" plus nine padding spaces; three passes end at Pos 3, so the padding is cut.
    for (unsigned Chars = 0; Pos < AText.size() && Chars < ACount; ++Chars)
    {
        const auto Lead = static_cast<unsigned char>(AText[Pos]);
        Pos += Lead < 0x80 ? 1 : Lead < 0xE0 ? 2 : Lead < 0xF0 ? 3 : 4;
    }
    // The min stops a last multi-byte step that ends past the text from reaching beyond it.
    return AText.substr(0, std::min(Pos, AText.size()));
}

// Counts only upward, so an exponent of zero or less gives 1; callers pass -AScale, e.g. Scale -6
// gives 1000000.
double Pow10(int AExponent)
{
    double Result = 1;
    for (int I = 0; I < AExponent; ++I)
        Result *= 10;
    return Result;
}

// Up to four decimals fit the currency type exactly, so such values keep every digit.
bool FitsCurrency(int AScale)
{
    return AScale >= -4;
}

// Rescales a value with -AScale decimals to the currency's four implied decimals: Scale -2 and
// 12345 (123.45) loop twice and give 1234500.
std::int64_t ScaledToCurrency(std::int64_t AValue, int AScale)
{
    for (int I = 0; I < 4 + AScale; ++I)
        AValue *= 10;
    return AValue;
}

// Both overloads follow FitsCurrency: up to four decimals go to currency exactly, more go to a
// double divided by 10 to the number of decimals.
TVariant ReadScaled(std::int64_t AValue, int AScale)
{
    if (FitsCurrency(AScale))
        return TVariant::FromCurrencyScaled(ScaledToCurrency(AValue, AScale));
    return TVariant(static_cast<double>(AValue) / Pow10(-AScale));
}

void ReadScaled(std::int64_t AValue, int AScale, TDataSet::TStoredValue& AStored)
{
    if (FitsCurrency(AScale))
    {
        AStored.VarType = varCurrency;
        AStored.Integer = ScaledToCurrency(AValue, AScale);
        return;
    }
    AStored.VarType = varDouble;
    AStored.Float = static_cast<double>(AValue) / Pow10(-AScale);
}

TDateTime FromIscDate(int ADate, unsigned ATime)
{
    // For a day before our day zero the time of day is subtracted, so the whole part stays the day
    // and the fraction's magnitude is the time, the inverse of ToIscDateTime. Example: client day
    // 15017 with 216000000 units gives Day -1, Fraction 0.25, result -1.25.
    const double Day = ADate - DateOffset;
    const double Fraction = ATime / TimeUnitsPerDay;
    return Day >= 0 ? Day + Fraction : Day - Fraction;
}

// What a column of one of the client's SQL types holds: its kind, and its kind with a scale (an exact
// number). A new type is one row here, plus the places the compiler names when it brings a new kind.
struct TFbTypeTrait
{
    unsigned SqlType;
    TFbColumnKind Kind;
    TFbColumnKind ScaledKind;
};

// KindOf searches this table linearly; the second kind is used only for a non-zero scale, so only
// the three integer types turn into Numeric.
constexpr TFbTypeTrait FbTypes[] = {
    {SQL_SHORT, TFbColumnKind::Smallint, TFbColumnKind::Numeric},
    {SQL_LONG, TFbColumnKind::Integer, TFbColumnKind::Numeric},
    {SQL_INT64, TFbColumnKind::Bigint, TFbColumnKind::Numeric},
    {SQL_FLOAT, TFbColumnKind::Float, TFbColumnKind::Float},
    {SQL_DOUBLE, TFbColumnKind::Double, TFbColumnKind::Double},
    {SQL_D_FLOAT, TFbColumnKind::Double, TFbColumnKind::Double},
    {SQL_TEXT, TFbColumnKind::Char, TFbColumnKind::Char},
    {SQL_VARYING, TFbColumnKind::Varchar, TFbColumnKind::Varchar},
    {SQL_TYPE_DATE, TFbColumnKind::Date, TFbColumnKind::Date},
    {SQL_TYPE_TIME, TFbColumnKind::Time, TFbColumnKind::Time},
    {SQL_TIMESTAMP, TFbColumnKind::Timestamp, TFbColumnKind::Timestamp},
    {SQL_BOOLEAN, TFbColumnKind::Boolean, TFbColumnKind::Boolean},
    {SQL_BLOB, TFbColumnKind::BinaryBlob, TFbColumnKind::BinaryBlob}, // sub-type text: TextBlob
};

constexpr int BlobSubTypeText = 1;

struct TFieldMapping
{
    TFbColumnKind Kind;
    TFieldType FieldType;
};

// How the client's column kinds appear as dataset fields (see the table in the header).
constexpr TFieldMapping FieldMappings[] = {
    {TFbColumnKind::Smallint, TFieldType::ftSmallint},  {TFbColumnKind::Integer, TFieldType::ftInteger},
    {TFbColumnKind::Bigint, TFieldType::ftLargeint},    {TFbColumnKind::Numeric, TFieldType::ftBCD},
    {TFbColumnKind::Float, TFieldType::ftFloat},        {TFbColumnKind::Double, TFieldType::ftFloat},
    {TFbColumnKind::Char, TFieldType::ftFixedWideChar}, {TFbColumnKind::Varchar, TFieldType::ftWideString},
    {TFbColumnKind::Date, TFieldType::ftDate},          {TFbColumnKind::Time, TFieldType::ftTime},
    {TFbColumnKind::Timestamp, TFieldType::ftDateTime}, {TFbColumnKind::Boolean, TFieldType::ftBoolean},
    {TFbColumnKind::TextBlob, TFieldType::ftWideMemo},  {TFbColumnKind::BinaryBlob, TFieldType::ftBlob},
};

// Text columns in this character set become byte fields in FieldDefOf; ReadColumn compares with
// the same value 1 and then keeps CHAR bytes untrimmed.
constexpr unsigned CharSetOctets = 1;

} // namespace

TFieldDef FieldDefOf(const TFbColumn& AColumn)
{
    TFieldDef Def;
    Def.Name = AColumn.Name;
    // Stays ftVariant for a kind with no FieldMappings entry, which is only Other.
    Def.DataType = TFieldType::ftVariant;
    for (const TFieldMapping& Mapping : FieldMappings)
        if (Mapping.Kind == AColumn.Kind)
            Def.DataType = Mapping.FieldType;
    switch (AColumn.Kind)
    {
    case TFbColumnKind::Numeric:
        // Same limit as FitsCurrency: more than four decimals cannot be held exactly, so such
        // columns become floats. Otherwise Size holds the decimals and Precision follows the
        // storage width: 2 bytes give 4 digits, 4 give 9, any other 18; e.g. a 4-byte column with
        // Scale -2 gets Size 2 and Precision 9.
        if (AColumn.Scale < -4)
            Def.DataType = TFieldType::ftFloat;
        else
        {
            Def.Size = -AColumn.Scale;
            Def.Precision = AColumn.Length == 2 ? 4 : AColumn.Length == 4 ? 9 : 18;
        }
        break;
    case TFbColumnKind::Char:
    case TFbColumnKind::Varchar:
        // Octet text is raw bytes: CHAR becomes ftBytes and VARCHAR ftVarBytes, with Size the
        // length in characters either way.
        if (AColumn.CharSet == CharSetOctets)
            Def.DataType = AColumn.Kind == TFbColumnKind::Char ? TFieldType::ftBytes : TFieldType::ftVarBytes;
        Def.Size = static_cast<int>(AColumn.CharLength);
        break;
    case TFbColumnKind::Float:
        Def.SinglePrecision = true;
        break;
    case TFbColumnKind::Smallint:
    case TFbColumnKind::Integer:
    case TFbColumnKind::Bigint:
    case TFbColumnKind::Double:
    case TFbColumnKind::Date:
    case TFbColumnKind::Time:
    case TFbColumnKind::Timestamp:
    case TFbColumnKind::Boolean:
    case TFbColumnKind::TextBlob:
    case TFbColumnKind::BinaryBlob:
    case TFbColumnKind::Other:
        break;
    }
    return Def;
}

unsigned BytesPerChar(unsigned ACharSet)
{
    switch (ACharSet)
    {
    case 3: // UNICODE_FSS
        return 3;
    case 4: // UTF8
        return 4;
    // Any id not listed counts as one byte per character.
    default:
        return 1;
    }
}

TFbColumnKind KindOf(unsigned ASqlType, int AScale, int ASubType)
{
    const auto Found = std::find_if(std::begin(FbTypes), std::end(FbTypes),
                                    [&](const TFbTypeTrait& AType) { return AType.SqlType == ASqlType; });
    if (Found == std::end(FbTypes))
        return TFbColumnKind::Other;
    // The text sub-type is checked before the scale, so a text blob is TextBlob whatever its
    // scale.
    if (Found->Kind == TFbColumnKind::BinaryBlob && ASubType == BlobSubTypeText)
        return TFbColumnKind::TextBlob;
    return AScale != 0 ? Found->ScaledKind : Found->Kind;
}

// The whole part is the day and the fraction's magnitude, also for negative values, is the time of
// day, so FromIscDate gives the value back. Example: -1.25 gives ADate 15017 and ATime 216000000.
void ToIscDateTime(TDateTime AValue, int& ADate, unsigned& ATime)
{
    const double Day = std::trunc(AValue);
    double Fraction = std::fabs(AValue - Day);
    auto Units = static_cast<std::int64_t>(std::llround(Fraction * TimeUnitsPerDay));
    // A fraction just below 1 can round to a full day of units; clamping to the last unit keeps
    // ATime within the day instead of carrying into the next.
    if (Units >= static_cast<std::int64_t>(TimeUnitsPerDay))
        Units = static_cast<std::int64_t>(TimeUnitsPerDay) - 1;
    ADate = static_cast<int>(Day) + DateOffset;
    ATime = static_cast<unsigned>(Units);
}

// The fixed-width kinds of ReadColumn, decoded alike into a kept value (ReadColumn builds each variant
// directly: reading values one by one is the query's most frequent work).
void ReadStoredColumn(const TFbColumn& AColumn, const unsigned char* AMessage, TDataSet::TStoredValue& AValue)
{
    // A non-zero flag means Null, and the value bytes are not read then.
    if (Load<short>(AMessage + AColumn.NullOffset) != 0)
    {
        AValue.VarType = varNull;
        return;
    }
    const unsigned char* At = AMessage + AColumn.Offset;
    auto SetInteger = [&](std::int64_t AInteger, std::uint16_t AVarType) {
        AValue.VarType = AVarType;
        AValue.Integer = AInteger;
    };
    auto SetFloat = [&](double AFloat, std::uint16_t AVarType) {
        AValue.VarType = AVarType;
        AValue.Float = AFloat;
    };
    switch (AColumn.Kind)
    {
    case TFbColumnKind::Smallint:
        return SetInteger(Load<std::int16_t>(At), varSmallint);
    case TFbColumnKind::Integer:
        return SetInteger(Load<std::int32_t>(At), varInteger);
    case TFbColumnKind::Bigint:
        return SetInteger(Load<std::int64_t>(At), varInt64);
    case TFbColumnKind::Numeric:
        if (AColumn.SqlType == SQL_SHORT)
            return ReadScaled(Load<std::int16_t>(At), AColumn.Scale, AValue);
        if (AColumn.SqlType == SQL_LONG)
            return ReadScaled(Load<std::int32_t>(At), AColumn.Scale, AValue);
        return ReadScaled(Load<std::int64_t>(At), AColumn.Scale, AValue);
    case TFbColumnKind::Float:
        // A float widens to double and is kept as varDouble, as ReadColumn does.
        return SetFloat(static_cast<double>(Load<float>(At)), varDouble);
    case TFbColumnKind::Double:
        return SetFloat(Load<double>(At), varDouble);
    case TFbColumnKind::Date:
        return SetFloat(FromIscDate(Load<int>(At), 0), varDate);
    case TFbColumnKind::Time:
        // A time alone is only a fraction of a day, without a day number.
        return SetFloat(Load<unsigned>(At) / TimeUnitsPerDay, varDate);
    case TFbColumnKind::Timestamp:
        // A timestamp is the day number followed by the time of day 4 bytes later.
        return SetFloat(FromIscDate(Load<int>(At), Load<unsigned>(At + 4)), varDate);
    case TFbColumnKind::Boolean:
        AValue.VarType = varBoolean;
        AValue.Boolean = *At != 0;
        return;
    case TFbColumnKind::Char:
    // These kinds are not decoded here; varEmpty tells the caller to use ReadColumn for them.
    case TFbColumnKind::Varchar:
    case TFbColumnKind::TextBlob:
    case TFbColumnKind::BinaryBlob:
    case TFbColumnKind::Other:
        AValue.VarType = varEmpty;
        return;
    }
}

TVariant ReadColumn(const TFbColumn& AColumn, const unsigned char* AMessage, const std::vector<std::string>& ABlobs)
{
    if (Load<short>(AMessage + AColumn.NullOffset) != 0)
        return TVariant::Null();
    const unsigned char* At = AMessage + AColumn.Offset;
    switch (AColumn.Kind)
    {
    case TFbColumnKind::Smallint:
        return TVariant::FromInteger(Load<std::int16_t>(At), varSmallint);
    case TFbColumnKind::Integer:
        return TVariant(Load<std::int32_t>(At));
    case TFbColumnKind::Bigint:
        return TVariant(Load<std::int64_t>(At));
    case TFbColumnKind::Numeric:
        if (AColumn.SqlType == SQL_SHORT)
            return ReadScaled(Load<std::int16_t>(At), AColumn.Scale);
        if (AColumn.SqlType == SQL_LONG)
            return ReadScaled(Load<std::int32_t>(At), AColumn.Scale);
        return ReadScaled(Load<std::int64_t>(At), AColumn.Scale);
    case TFbColumnKind::Float:
        return TVariant(static_cast<double>(Load<float>(At)));
    case TFbColumnKind::Double:
        return TVariant(Load<double>(At));
    case TFbColumnKind::Char: {
        // Length is the byte length of the column; text in any character set but octets is cut to
        // CharLength characters to drop the padding.
        const std::string_view Text(reinterpret_cast<const char*>(At), AColumn.Length);
        return TVariant(std::string(AColumn.CharSet == 1 ? Text : FirstChars(Text, AColumn.CharLength)));
    }
    case TFbColumnKind::Varchar:
        // A VARCHAR value is a 16-bit byte count followed by that many bytes.
        return TVariant(std::string(reinterpret_cast<const char*>(At) + 2, Load<std::uint16_t>(At)));
    case TFbColumnKind::Date:
        return TVariant::FromDateTime(FromIscDate(Load<int>(At), 0));
    case TFbColumnKind::Time:
        return TVariant::FromDateTime(Load<unsigned>(At) / TimeUnitsPerDay);
    case TFbColumnKind::Timestamp:
        return TVariant::FromDateTime(FromIscDate(Load<int>(At), Load<unsigned>(At + 4)));
    case TFbColumnKind::Boolean:
        return TVariant(*At != 0);
    case TFbColumnKind::TextBlob:
    case TFbColumnKind::BinaryBlob:
        // The message holds the blob's index as a 64-bit integer; at() throws std::out_of_range if
        // the index is not in ABlobs.
        return TVariant(ABlobs.at(Load<std::uint64_t>(At)));
    case TFbColumnKind::Other:
        // Other kinds fall through to Null.
        break;
    }
    return TVariant::Null();
}

} // namespace nuvfb

} // namespace nuv
