/*
 * Turns the bytes the driver writes for one column into a TVariant, and decides how each column is
 * read. KindOf picks a value kind from the type table and the reported size. BindingOf picks the C
 * type and buffer size for that kind, and ValueOf decodes a buffer filled under that binding.
 * Decimals and times arrive as text and are parsed here; dates and timestamps arrive as ODBC
 * structs.
 */
#include "dal/odbc/nuvOdbcValues.h"

#include "dal/odbc/nuvOdbcTypes.h"

#include "foundation/nuvDateTime.h"
#include "foundation/nuvException.h"
#include "foundation/nuvString.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

namespace nuv
{

namespace nuvodbc
{

namespace
{

// Example: date -2 with time 0.5 gives -2.5, while date 2 with time 0.5 gives 2.5.
TDateTime ComposeDateTime(TDateTime ADate, TDateTime ATime)
{
    // Days before 1899-12-30 count down, while the time of day still counts forward.
    return ADate < 0 ? ADate - ATime : ADate + ATime;
}

TDateTime DateOf(const SQL_DATE_STRUCT& AValue)
{
    return EncodeDate(AValue.year, AValue.month, AValue.day);
}

TDateTime TimeOf(int AHour, int AMinute, int ASecond, int AMillisecond)
{
    return EncodeTime(AHour, AMinute, ASecond, AMillisecond);
}

TDateTime TimestampOf(const SQL_TIMESTAMP_STRUCT& AValue)
{
    // Nanoseconds are divided down to milliseconds, truncating, and capped at 999.
    const int Millisecond = std::min<int>(static_cast<int>(AValue.fraction / 1000000u), 999);
    return ComposeDateTime(EncodeDate(AValue.year, AValue.month, AValue.day),
                           TimeOf(AValue.hour, AValue.minute, AValue.second, Millisecond));
}

// A time as the driver writes it: "hh:mm:ss", optionally followed by "." and fractions of a second
// (rounded to milliseconds). A driver that keeps a date before the time (SQLite's stores what it was
// given) has it skipped.
TDateTime TimeFromText(std::string_view AFullText)
{
    // Everything up to the last blank or 'T' is dropped, so a text holding a date and a time keeps
    // only the time part.
    const auto Blank = AFullText.find_last_of(" T");
    const std::string_view AText = Blank == std::string_view::npos ? AFullText : AFullText.substr(Blank + 1);
    int Parts[3] = {};
    std::size_t At = 0;
    for (int I = 0; I < 3; ++I)
    {
        // Hours and minutes must each be followed by a colon. Example: "13:05:07.1236" gives 13, 5
        // and 7, then fraction 0.1236, which rounds to 124 ms.
        const auto Result = std::from_chars(AText.data() + At, AText.data() + AText.size(), Parts[I]);
        const bool Separated = I == 2 || (Result.ptr < AText.data() + AText.size() && *Result.ptr == ':');
        if (Result.ec != std::errc() || !Separated)
            throw EConvertError("'" + std::string(AText) + "' ist keine gültige Uhrzeit");
        At = static_cast<std::size_t>(Result.ptr - AText.data()) + (I < 2 ? 1 : 0);
    }
    double Fraction = 0;
    if (At < AText.size() && AText[At] == '.')
        Fraction = std::stod("0" + std::string(AText.substr(At)));
    // Rounding reaches 1000 for fractions from .9995 up, hence the cap at 999.
    const int Millisecond = std::min(static_cast<int>(std::lround(Fraction * 1000)), 999);
    return TimeOf(Parts[0], Parts[1], Parts[2], Millisecond);
}

// A decimal text as the driver writes it ("-123.4500", ".5") as a currency value when it fits the
// four decimals of currency exactly, else as a double.
TVariant DecimalOf(std::string_view AText, int AScale)
{
    // Currency is tried only for a scale of at most four. At most 14 whole and 4 fraction digits
    // keep the scaled value below 10^18, within int64. Example: "-123.45" gives whole "123" and
    // fraction "45", padded to 4500, so the scaled value is 1234500, then negated.
    std::string_view Text = TrimSpaces(AText);
    if (AScale <= 4)
    {
        const bool Negative = !Text.empty() && Text.front() == '-';
        std::string_view Digits = Negative ? Text.substr(1) : Text;
        const auto Point = Digits.find('.');
        std::string_view Whole = Digits.substr(0, Point);
        std::string_view Fraction = Point == std::string_view::npos ? std::string_view() : Digits.substr(Point + 1);
        std::int64_t Scaled = 0;
        bool Exact = Fraction.size() <= 4 && Whole.size() <= 14;
        for (const char C : Whole)
            Exact = Exact && C >= '0' && C <= '9' && ((Scaled = Scaled * 10 + (C - '0')), true);
        for (std::size_t I = 0; I < 4; ++I)
        {
            const char C = I < Fraction.size() ? Fraction[I] : '0';
            Exact = Exact && C >= '0' && C <= '9' && ((Scaled = Scaled * 10 + (C - '0')), true);
        }
        if (Exact)
            return TVariant::FromCurrencyScaled(Negative ? -Scaled : Scaled);
    }
    double Value = 0;
    // Texts too long or too precise for currency are parsed as double. A text that does not parse
    // raises EConvertError.
    const auto Result = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
    if (Result.ec != std::errc())
        throw EConvertError("'" + std::string(AText) + "' ist kein gültiger Gleitkommawert");
    return TVariant(Value);
}

TVariant IntegerOf(std::int64_t AValue, int ASqlType)
{
    // The table's variant type keeps the column's integer width, for example varSmallint for
    // SQL_SMALLINT.
    return TVariant::FromInteger(AValue, OdbcTypeOf(ASqlType).VarType);
}

} // namespace

// Binary sizes count bytes and text sizes count characters, charged at four bytes each against
// MaxBoundBytes. A size of 0 means the driver gave no bound.
TOdbcValueKind KindOf(int ASqlType, std::uint64_t ASize)
{
    const TOdbcValueKind Kind = OdbcTypeOf(ASqlType).Kind;
    if (Kind == TOdbcValueKind::Binary && (ASize == 0 || ASize > MaxBoundBytes))
        return TOdbcValueKind::LongBinary;
    // Up to four UTF-8 bytes per character.
    if (Kind == TOdbcValueKind::Text && (ASize == 0 || ASize * 4 > MaxBoundBytes))
        return TOdbcValueKind::LongText;
    return Kind;
}

bool IsLong(TOdbcValueKind AKind)
{
    return AKind == TOdbcValueKind::LongText || AKind == TOdbcValueKind::LongBinary;
}

TCBinding BindingOf(const TOdbcColumn& AColumn)
{
    switch (AColumn.Kind)
    {
    case TOdbcValueKind::Integer:
        return {SQL_C_SBIGINT, sizeof(SQLBIGINT)};
    case TOdbcValueKind::Boolean:
        return {SQL_C_BIT, sizeof(SQLCHAR)};
    case TOdbcValueKind::Float:
        return {SQL_C_DOUBLE, sizeof(SQLDOUBLE)};
    case TOdbcValueKind::Decimal:
        // Digits, sign, point and terminator; read as text so that no digit is lost on the way.
        return {SQL_C_CHAR, static_cast<SQLLEN>(std::max<std::uint64_t>(AColumn.Size, 38) + 4)};
    case TOdbcValueKind::Date:
        return {SQL_C_TYPE_DATE, sizeof(SQL_DATE_STRUCT)};
    case TOdbcValueKind::Time:
        // As text: SQL_TIME_STRUCT has no fractions of a second, the text form keeps them.
        return {SQL_C_CHAR, 40};
    case TOdbcValueKind::Timestamp:
        return {SQL_C_TYPE_TIMESTAMP, sizeof(SQL_TIMESTAMP_STRUCT)};
    case TOdbcValueKind::Binary:
        return {SQL_C_BINARY, static_cast<SQLLEN>(std::max<std::uint64_t>(AColumn.Size, 1))};
    case TOdbcValueKind::LongBinary:
        // Zero element bytes marks a long kind: BindBlock never binds it, and GetDataValue reads
        // it in pieces.
        return {SQL_C_BINARY, 0};
    // Example: varchar(50) binds 50*4+1 = 201 bytes, and varchar(10) binds 36*4+1 = 145.
    case TOdbcValueKind::Text:
        // Up to four UTF-8 bytes per character, plus the terminator; GUIDs need 36 characters.
        return {SQL_C_CHAR, static_cast<SQLLEN>(std::max<std::uint64_t>(AColumn.Size, 36) * 4 + 1)};
    case TOdbcValueKind::LongText:
        return {SQL_C_CHAR, 0};
    }
    return {};
}

// AData must hold one element filled under BindingOf(AColumn). The indicator decides null and, for
// binaries, the length.
TVariant ValueOf(const TOdbcColumn& AColumn, const unsigned char* AData, SQLLEN AIndicator)
{
    if (AIndicator == SQL_NULL_DATA)
        return TVariant::Null();
    switch (AColumn.Kind)
    {
    case TOdbcValueKind::Integer: {
        SQLBIGINT Value;
        std::memcpy(&Value, AData, sizeof Value);
        return IntegerOf(Value, AColumn.SqlType);
    }
    case TOdbcValueKind::Boolean:
        return TVariant(*AData != 0);
    case TOdbcValueKind::Float: {
        SQLDOUBLE Value;
        std::memcpy(&Value, AData, sizeof Value);
        return TVariant(static_cast<double>(Value));
    }
    case TOdbcValueKind::Decimal:
        // The driver ends the decimal text with a zero byte, which bounds the view.
        return DecimalOf(reinterpret_cast<const char*>(AData), AColumn.DecimalDigits);
    case TOdbcValueKind::Date: {
        SQL_DATE_STRUCT Value;
        std::memcpy(&Value, AData, sizeof Value);
        return TVariant::FromDateTime(DateOf(Value));
    }
    case TOdbcValueKind::Time:
        return TVariant::FromDateTime(TimeFromText(reinterpret_cast<const char*>(AData)));
    case TOdbcValueKind::Timestamp: {
        SQL_TIMESTAMP_STRUCT Value;
        std::memcpy(&Value, AData, sizeof Value);
        return TVariant::FromDateTime(TimestampOf(Value));
    }
    case TOdbcValueKind::Binary:
    case TOdbcValueKind::LongBinary:
        // Binaries take their length from the indicator, since they may contain zero bytes.
        return TVariant(std::string(reinterpret_cast<const char*>(AData), static_cast<std::size_t>(AIndicator)));
    case TOdbcValueKind::Text:
    case TOdbcValueKind::LongText:
        break;
    }
    // Texts end at the first zero byte, the terminator the driver wrote.
    return TVariant(std::string(reinterpret_cast<const char*>(AData)));
}

} // namespace nuvodbc

} // namespace nuv
