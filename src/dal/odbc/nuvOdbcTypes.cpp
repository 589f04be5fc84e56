/*
 * Holds the table of SQL type codes the client knows, each with its value kind, field types and
 * variant type, and looks a code up in it. Lookup is a linear search. A code the table lacks gets
 * a text entry whose field types are wide string and memo.
 */
#include "dal/odbc/nuvOdbcTypes.h"

#include "foundation/nuvVariant.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <iterator>

namespace nuv
{

namespace nuvodbc
{

namespace
{

// SQL Server's own type codes as FreeTDS reports them.
constexpr int SqlSsTime2 = -154;
// Listed so that columns of these driver-specific codes read as time and long text, not through
// the text fallback.
constexpr int SqlSsXml = -152;

using K = TOdbcValueKind;
using F = TFieldType;

// The first entry whose SqlType matches is the one returned, so each code should appear once. The
// long field type applies where KindOf turns a kind into its long form.
constexpr TOdbcTypeTrait OdbcTypes[] = {
    {SQL_TINYINT, K::Integer, F::ftByte, F::ftByte, varByte},
    {SQL_SMALLINT, K::Integer, F::ftSmallint, F::ftSmallint, varSmallint},
    {SQL_INTEGER, K::Integer, F::ftInteger, F::ftInteger, varInteger},
    {SQL_BIGINT, K::Integer, F::ftLargeint, F::ftLargeint, varInt64},
    {SQL_BIT, K::Boolean, F::ftBoolean, F::ftBoolean, varBoolean},
    {SQL_REAL, K::Float, F::ftFloat, F::ftFloat, varDouble},
    {SQL_FLOAT, K::Float, F::ftFloat, F::ftFloat, varDouble},
    {SQL_DOUBLE, K::Float, F::ftFloat, F::ftFloat, varDouble},
    // Up to four decimals and 18 digits fit currency (ftBCD); the query's dataset decides per column.
    {SQL_DECIMAL, K::Decimal, F::ftBCD, F::ftFMTBcd, varCurrency},
    {SQL_NUMERIC, K::Decimal, F::ftBCD, F::ftFMTBcd, varCurrency},
    {SQL_TYPE_DATE, K::Date, F::ftDate, F::ftDate, varDate},
    {SQL_DATE, K::Date, F::ftDate, F::ftDate, varDate},
    {SQL_TYPE_TIME, K::Time, F::ftTime, F::ftTime, varDate},
    {SQL_TIME, K::Time, F::ftTime, F::ftTime, varDate},
    {SqlSsTime2, K::Time, F::ftTime, F::ftTime, varDate},
    {SQL_TYPE_TIMESTAMP, K::Timestamp, F::ftDateTime, F::ftDateTime, varDate},
    {SQL_TIMESTAMP, K::Timestamp, F::ftDateTime, F::ftDateTime, varDate},
    {SQL_BINARY, K::Binary, F::ftBytes, F::ftBlob, varString},
    {SQL_VARBINARY, K::Binary, F::ftVarBytes, F::ftBlob, varString},
    {SQL_LONGVARBINARY, K::LongBinary, F::ftBlob, F::ftBlob, varString},
    {SQL_CHAR, K::Text, F::ftFixedChar, F::ftMemo, varString},
    {SQL_WCHAR, K::Text, F::ftFixedWideChar, F::ftWideMemo, varString},
    {SQL_VARCHAR, K::Text, F::ftString, F::ftMemo, varString},
    {SQL_WVARCHAR, K::Text, F::ftWideString, F::ftWideMemo, varString},
    {SQL_GUID, K::Text, F::ftGuid, F::ftMemo, varString},
    {SQL_LONGVARCHAR, K::LongText, F::ftMemo, F::ftMemo, varString},
    {SQL_WLONGVARCHAR, K::LongText, F::ftWideMemo, F::ftWideMemo, varString},
    {SqlSsXml, K::LongText, F::ftMemo, F::ftMemo, varString},
};

// Whatever else the driver can hand over as characters.
constexpr TOdbcTypeTrait OtherType = {0, K::Text, F::ftWideString, F::ftMemo, varString};

} // namespace

// Returns a reference to a static entry, valid for the whole run.
const TOdbcTypeTrait& OdbcTypeOf(int ASqlType)
{
    const auto Found = std::find_if(std::begin(OdbcTypes), std::end(OdbcTypes),
                                    [&](const TOdbcTypeTrait& AType) { return AType.SqlType == ASqlType; });
    return Found != std::end(OdbcTypes) ? *Found : OtherType;
}

// Only SQL_REAL counts; SQL_FLOAT and SQL_DOUBLE are treated as double precision.
bool IsSinglePrecisionType(int ASqlType)
{
    return ASqlType == SQL_REAL;
}

} // namespace nuvodbc

} // namespace nuv
