#pragma once

// Private to the ODBC client: how result columns are classified, bound and read into values.

#include "dal/odbc/nuvOdbc.h"

#include <sql.h>
#include <sqlext.h>

#include <cstddef>
#include <cstdint>

namespace nuv
{

namespace nuvodbc
{

// Text and binary columns up to this many bytes per value are bound into the block buffer; longer or
// unbounded ones are read with SQLGetData.
constexpr std::uint64_t MaxBoundBytes = 16000;
constexpr std::size_t BlockBytes = 1u << 20;
constexpr int MaxBlockRows = 1000;

/// The kind of value a column of the driver's type ASqlType and size ASize delivers (see OdbcTypeOf).
TOdbcValueKind KindOf(int ASqlType, std::uint64_t ASize);
/// True for the kinds read with SQLGetData, in pieces.
bool IsLong(TOdbcValueKind AKind);

// The C type a column is read as, and the bytes one value takes in the bound buffer.
struct TCBinding
{
    SQLSMALLINT CType = SQL_C_CHAR;
    SQLLEN ElementBytes = 0;
};

TCBinding BindingOf(const TOdbcColumn& AColumn);
/// One value of a bound buffer (AData points at the element) as a variant.
TVariant ValueOf(const TOdbcColumn& AColumn, const unsigned char* AData, SQLLEN AIndicator);

} // namespace nuvodbc

} // namespace nuv
