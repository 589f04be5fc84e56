/*
 * Converts one variant into the data, C type, SQL type, size and length indicator that
 * SQLBindParameter takes. Null and empty become a one-byte varchar marked SQL_NULL_DATA. Booleans,
 * floats, dates and ordinals go as fixed-size binary values copied by Store. Currency goes as
 * exact decimal text, and any other value as its string form.
 */
#include "dal/odbc/nuvOdbcParams.h"

#include "foundation/nuvDateTime.h"
#include "foundation/nuvException.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

namespace nuv
{

namespace nuvodbc
{

namespace
{

// Copies the raw bytes of AValue and sets the indicator to their size. The caller sets the C and
// SQL types.
template <class T> void Store(TParamBuffer& ABuffer, const T& AValue)
{
    ABuffer.Data.resize(sizeof(T));
    std::memcpy(ABuffer.Data.data(), &AValue, sizeof(T));
    ABuffer.Indicator = sizeof(T);
}

// A zero byte is kept after the text, but the indicator holds the length without it. The column
// size is at least 1, so an empty string declares width 1 rather than 0.
void StoreText(TParamBuffer& ABuffer, const std::string& AText, SQLSMALLINT ASqlType)
{
    ABuffer.CType = SQL_C_CHAR;
    ABuffer.SqlType = ASqlType;
    ABuffer.Data.assign(AText.begin(), AText.end());
    ABuffer.Data.push_back(0);
    ABuffer.Indicator = static_cast<SQLLEN>(AText.size());
    ABuffer.ColumnSize = std::max<SQLULEN>(AText.size(), 1);
}

} // namespace

TParamBuffer ParamOf(const TVariant& AValue)
{
    TParamBuffer Buffer;
    const std::uint16_t Type = AValue.VarType();
    // Null keeps the default SQL_C_CHAR and SQL_VARCHAR types. The single zero byte gives the
    // driver a data pointer that is not null.
    if (Type == varEmpty || Type == varNull)
    {
        Buffer.SqlType = SQL_VARCHAR;
        Buffer.ColumnSize = 1;
        Buffer.Data.assign(1, 0);
        Buffer.Indicator = SQL_NULL_DATA;
    }
    else if (AValue.IsArray())
        throw EVariantTypeCastError("Ein Array kann nicht als Parameterwert übergeben werden");
    else if (Type == varBoolean)
    {
        Buffer.CType = SQL_C_BIT;
        Buffer.SqlType = SQL_BIT;
        // Stored as one byte, 0 or 1, as SQL_C_BIT expects.
        Store(Buffer, static_cast<SQLCHAR>(AValue.AsBoolean() ? 1 : 0));
    }
    else if (Type == varSingle || Type == varDouble)
    {
        Buffer.CType = SQL_C_DOUBLE;
        Buffer.SqlType = SQL_DOUBLE;
        Buffer.ColumnSize = 15;
        // Single-precision values are widened to double before being stored.
        Store(Buffer, static_cast<SQLDOUBLE>(AValue.AsDouble()));
    }
    else if (Type == varCurrency)
    {
        // Exactly four decimals, as text: no rounding through a double.
        const std::int64_t Scaled = AValue.AsCurrencyScaled();
        // Negation is done on the unsigned value, so the most negative scaled value does not
        // overflow. Example: scaled -12345 gives magnitude 12345, whole part 1 and fraction
        // "2345", so the text is -1.2345. Scaled 50 gives fraction "50", padded to "0050", so the
        // text is 0.0050.
        const std::uint64_t Magnitude = Scaled < 0 ? 0 - static_cast<std::uint64_t>(Scaled) : Scaled;
        std::string Fraction = std::to_string(Magnitude % 10000);
        Fraction.insert(0, 4 - Fraction.size(), '0');
        StoreText(Buffer, (Scaled < 0 ? "-" : "") + std::to_string(Magnitude / 10000) + "." + Fraction, SQL_DECIMAL);
        // Set after StoreText, which had set the size to the text length. 19 digits with 4
        // decimals cover any 64-bit scaled value.
        Buffer.ColumnSize = 19;
        Buffer.DecimalDigits = 4;
    }
    else if (Type == varDate)
    {
        const TDateTime Value = AValue.AsDateTime();
        const TDateParts Date = DecodeDate(Value);
        const TTimeParts Time = DecodeTime(Value);
        SQL_TIMESTAMP_STRUCT Stamp{};
        Stamp.year = static_cast<SQLSMALLINT>(Date.Year);
        Stamp.month = static_cast<SQLUSMALLINT>(Date.Month);
        Stamp.day = static_cast<SQLUSMALLINT>(Date.Day);
        Stamp.hour = static_cast<SQLUSMALLINT>(Time.Hour);
        Stamp.minute = static_cast<SQLUSMALLINT>(Time.Minute);
        Stamp.second = static_cast<SQLUSMALLINT>(Time.Second);
        // ODBC fractions count nanoseconds, so 250 ms becomes 250000000.
        Stamp.fraction = static_cast<SQLUINTEGER>(Time.Millisecond) * 1000000u;
        Buffer.CType = SQL_C_TYPE_TIMESTAMP;
        Buffer.SqlType = SQL_TYPE_TIMESTAMP;
        // 23 is the length of yyyy-mm-dd hh:mm:ss.fff; the 3 decimal digits carry the
        // milliseconds.
        Buffer.ColumnSize = 23;
        Buffer.DecimalDigits = 3;
        Store(Buffer, Stamp);
    }
    else if (AValue.IsOrdinal())
    {
        // Every ordinal type is widened to a signed 64-bit value. Booleans never reach this branch
        // because they are tested first.
        Buffer.CType = SQL_C_SBIGINT;
        Buffer.SqlType = SQL_BIGINT;
        Buffer.ColumnSize = 19;
        Store(Buffer, static_cast<SQLBIGINT>(AValue.AsInt64()));
    }
    else
        // Texts go as Unicode parameters, so the server keeps every character of nvarchar columns.
        StoreText(Buffer, AValue.AsString(), SQL_WVARCHAR);
    return Buffer;
}

} // namespace nuvodbc

} // namespace nuv
