#pragma once

// Private to the Firebird client: how values travel in the client's messages. Result columns are
// described once and decoded from each fetched message; dates and times are converted between the
// client's day count and ours.

#include "dataset/nuvDataSet.h"
#include "foundation/nuvDateTime.h"
#include "foundation/nuvVariant.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace nuv
{

namespace nuvfb
{

/// The kind of a result column, decided once from the client's metadata.
enum class TFbColumnKind : std::uint8_t
{
    Smallint,
    Integer,
    Bigint,
    Numeric, // an exact number stored as a scaled 16-, 32- or 64-bit integer
    Float,
    Double,
    Char,
    Varchar,
    Date,
    Time,
    Timestamp,
    Boolean,
    TextBlob,
    BinaryBlob,
    Other
};

/// One column of a result as the client describes it.
struct TFbColumn
{
    std::string Name; ///< the column's alias (the name a query's caller uses)
    TFbColumnKind Kind = TFbColumnKind::Other;
    unsigned SqlType = 0;    ///< the client's SQL_... code without the nullable bit
    int Scale = 0;           ///< negative number of decimals for exact numbers
    unsigned Length = 0;     ///< bytes in the message
    unsigned CharSet = 0;    ///< character set id of text columns
    unsigned CharLength = 0; ///< length in characters of text columns
    unsigned Offset = 0;     ///< of the value in the message
    unsigned NullOffset = 0; ///< of the 16-bit null flag in the message
    bool NotNull = false;    ///< the column is declared NOT NULL
};

/// Decodes one column of a fetched message. Blobs were replaced by an index into ABlobs at fetch time.
TVariant ReadColumn(const TFbColumn& AColumn, const unsigned char* AMessage, const std::vector<std::string>& ABlobs);
/// Decodes a fixed-width column (numbers, date-times, booleans) or its Null, as ReadColumn does, without a
/// variant; AValue.VarType is varEmpty for the other kinds.
void ReadStoredColumn(const TFbColumn& AColumn, const unsigned char* AMessage, TDataSet::TStoredValue& AValue);

/// The kind of a column of client type ASqlType (without the nullable bit), scale and sub-type.
TFbColumnKind KindOf(unsigned ASqlType, int AScale, int ASubType);
/// The dataset field a column appears as (see the table of TnuvFbQueryDataSet).
TFieldDef FieldDefOf(const TFbColumn& AColumn);
/// Bytes one character takes at most in the character set with id ACharSet.
unsigned BytesPerChar(unsigned ACharSet);
/// Our date-time as the client's day number and time of day (1/10000 s).
void ToIscDateTime(TDateTime AValue, int& ADate, unsigned& ATime);

/// A value of type T read from or written to a message, which has no alignment guarantee.
template <class T> T Load(const unsigned char* AAt)
{
    T Value;
    std::memcpy(&Value, AAt, sizeof Value);
    return Value;
}
template <class T> void Store(unsigned char* AAt, T AValue)
{
    std::memcpy(AAt, &AValue, sizeof AValue);
}

} // namespace nuvfb

} // namespace nuv
