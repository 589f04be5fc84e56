#pragma once

// Private to the Firebird client: statement parameters, bound as real parameters of the input message.

#include "foundation/nuvVariant.h"

#include <cstddef>
#include <string>

namespace Firebird
{
class IMetadataBuilder;
} // namespace Firebird

namespace nuv
{

namespace nuvfb
{

class TFbDatabase;

// How one value travels in the input message. The server converts it to the parameter's declared type,
// exactly as for a typed literal, but without any SQL text being built.
enum class TFbParamKind
{
    Null,      // the declared type, with the null flag set
    Boolean,   // SQL_BOOLEAN, one byte
    Int64,     // SQL_INT64, scale 0
    Currency,  // SQL_INT64, scale -4: four decimals without rounding through a double
    Double,    // SQL_DOUBLE
    Timestamp, // SQL_TIMESTAMP (date and time with 1/10000 s)
    Text,      // SQL_VARYING in UTF-8
    TextBlob   // a text blob written before the statement runs, for blob parameters and long texts
};

/// How AValue travels to a parameter declared as ADeclaredType (client type without the nullable bit).
TFbParamKind ParamKindOf(const TVariant& AValue, unsigned ADeclaredType);
/// The bytes a text parameter of ATextBytes is described with: rounded up, so that the texts of one
/// parameter, of varying length, mostly fit the message laid out for an earlier one.
std::size_t TextRoom(std::size_t ATextBytes);
/// Describes the parameter AIndex as the kind is sent; ATextBytes: the room for a text (at least its length).
void DescribeParam(Firebird::IMetadataBuilder* ABuilder, unsigned AIndex, TFbParamKind AKind, std::size_t ATextBytes);
/// Writes AValue (AText for texts) at AAt as the kind is sent; a text blob is written into the database.
void WriteParam(TFbDatabase& ADatabase, unsigned char* AAt, TFbParamKind AKind, const TVariant& AValue,
                const std::string& AText);

} // namespace nuvfb

} // namespace nuv
