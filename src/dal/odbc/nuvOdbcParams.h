#pragma once

// Private to the ODBC client: statement parameters, bound as real parameters ("?").

#include "foundation/nuvVariant.h"

#include <sql.h>
#include <sqlext.h>

#include <vector>

namespace nuv
{

namespace nuvodbc
{

// One bound parameter; the buffers live until the statement has run.
struct TParamBuffer
{
    SQLSMALLINT CType = SQL_C_CHAR;
    SQLSMALLINT SqlType = SQL_VARCHAR;
    SQLULEN ColumnSize = 0;
    SQLSMALLINT DecimalDigits = 0;
    std::vector<unsigned char> Data;
    SQLLEN Indicator = 0;
};

/// AValue as the parameter buffer it travels in; raises EVariantTypeCastError for an array.
TParamBuffer ParamOf(const TVariant& AValue);

} // namespace nuvodbc

} // namespace nuv
