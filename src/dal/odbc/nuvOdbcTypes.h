#pragma once

// Private to the ODBC client: the one table of the driver's SQL types. A new type is one row here, plus
// the places the compiler names when it brings a new value kind.

#include "dal/odbc/nuvOdbc.h"
#include "dataset/nuvFieldType.h"

#include <cstdint>

namespace nuv
{

namespace nuvodbc
{

/// What the client makes of one of the driver's SQL types.
struct TOdbcTypeTrait
{
    int SqlType;
    /// The kind of value its columns deliver; a text or binary kind becomes the long one when the column
    /// has no bounded size (KindOf).
    TOdbcValueKind Kind;
    /// The field type of its columns, and of its columns without bounded size (texts and binaries).
    TFieldType FieldType;
    TFieldType LongFieldType;
    /// The variant type of its values where the kind leaves a choice (integers).
    std::uint16_t VarType;
};

/// The row of ASqlType; a type the table does not know is read as text.
const TOdbcTypeTrait& OdbcTypeOf(int ASqlType);
/// Whether columns of ASqlType hold single-precision floats (SQL_REAL: SQL Server's real, PostgreSQL's
/// float4), which are read widened to double.
bool IsSinglePrecisionType(int ASqlType);

} // namespace nuvodbc

} // namespace nuv
