/*
 * Turns one variant into a real parameter of a statement's input message. ParamKindOf picks how
 * the value travels from the value and the declared type, DescribeParam gives the message builder
 * the matching type, scale and length, and WriteParam then writes the bytes at the parameter's
 * place in the built message. The same kind must be passed to DescribeParam and WriteParam, and
 * text room comes from TextRoom. Text blobs are created in the database's default transaction
 * while the value is written, so that transaction is started if none runs.
 */
#include "dal/firebird/nuvFbParams.h"

#include "dal/firebird/nuvFbClient.h"
#include "dal/firebird/nuvFbDatabase.h"
#include "dal/firebird/nuvFbValues.h"

#include <algorithm>
#include <bit>
#include <cstdint>

namespace nuv
{

namespace nuvfb
{

namespace
{

// Writes AText into a new blob of the database's default transaction and stores its id at AAt.
void WriteTextBlob(TFbDatabase& ADatabase, const std::string& AText, unsigned char* AAt)
{
    ISC_QUAD Id{};
    TFbStatus Status;
    Firebird::IBlob* Blob = ADatabase.Attachment()->createBlob(&Status, ADatabase.Transaction(), &Id, 0, nullptr);
    Status.Check();
    constexpr std::size_t SegmentBytes = 32768;
    // Sends the text in chunks of at most 32768 bytes and stops at the first failure; an empty
    // text writes no segment and leaves an empty blob.
    for (std::size_t At = 0; At < AText.size() && !Status.Failed(); At += SegmentBytes)
        Blob->putSegment(&Status, static_cast<unsigned>(std::min(SegmentBytes, AText.size() - At)), AText.data() + At);
    if (!Status.Failed())
        Blob->close(&Status);
    // After a failed write or close the interface is still held, so it is released before the
    // error is raised.
    if (Status.Failed())
    {
        Blob->release();
        Status.Check();
    }
    Store<ISC_QUAD>(AAt, Id); // close freed the interface
}

} // namespace

// A VARYING parameter holds at most this many bytes; longer texts travel as blobs.
constexpr std::size_t MaxVaryingBytes = 32765;

std::size_t TextRoom(std::size_t ATextBytes)
{
    // Rounds up to a power of two, at least 32 and at most the VARYING limit: 20 gives 32, 100
    // gives 128, and 20000 gives 32768, which is cut to 32765.
    return std::min(std::bit_ceil(std::max<std::size_t>(ATextBytes, 32)), MaxVaryingBytes);
}

TFbParamKind ParamKindOf(const TVariant& AValue, unsigned ADeclaredType)
{
    if (AValue.IsNull() || AValue.IsEmpty())
        return TFbParamKind::Null;
    // A declared blob always takes a text blob, whatever the value's type.
    if (ADeclaredType == SQL_BLOB)
        return TFbParamKind::TextBlob;
    // Tested before IsOrdinal, so a boolean value never reaches the ordinal case.
    if (AValue.VarType() == varBoolean)
        // A boolean into a numeric or text column goes as 1 or 0, which the server can convert.
        return ADeclaredType == SQL_BOOLEAN ? TFbParamKind::Boolean : TFbParamKind::Int64;
    if (AValue.IsOrdinal())
        return TFbParamKind::Int64;
    // Tested before IsNumeric, so currency keeps its exact scaled form instead of becoming a
    // double.
    if (AValue.VarType() == varCurrency)
        return TFbParamKind::Currency;
    if (AValue.IsNumeric())
        return TFbParamKind::Double;
    if (AValue.VarType() == varDate)
        return TFbParamKind::Timestamp;
    // Text longer than a VARYING parameter can hold goes as a blob even into a non-blob column.
    return AValue.AsString().size() > MaxVaryingBytes ? TFbParamKind::TextBlob : TFbParamKind::Text;
}

// Describes the parameter AIndex as the kind is sent; type, scale and length always change together,
// so the message has room for what is written into it.
void DescribeParam(Firebird::IMetadataBuilder* ABuilder, unsigned AIndex, TFbParamKind AKind, std::size_t ATextBytes)
{
    struct TLayout
    {
        unsigned SqlType;
        int Scale;
        unsigned Length;
    };
    TLayout Layout{};
    switch (AKind)
    {
    case TFbParamKind::Null:
        // A null leaves the declared type in place; only its null flag is set.
        return;
    case TFbParamKind::Boolean:
        Layout = {SQL_BOOLEAN, 0, 1};
        break;
    case TFbParamKind::Int64:
        Layout = {SQL_INT64, 0, 8};
        break;
    case TFbParamKind::Currency:
        Layout = {SQL_INT64, -4, 8};
        break;
    case TFbParamKind::Double:
        Layout = {SQL_DOUBLE, 0, 8};
        break;
    case TFbParamKind::Timestamp:
        Layout = {SQL_TIMESTAMP, 0, 8};
        break;
    case TFbParamKind::Text:
        // Room of at least one byte, so an empty text still gets a valid length.
        Layout = {SQL_VARYING, 0, static_cast<unsigned>(std::max<std::size_t>(ATextBytes, 1))};
        break;
    case TFbParamKind::TextBlob:
        Layout = {SQL_BLOB, 0, 8};
        break;
    }
    TFbStatus Status;
    // Adding one sets the nullable bit, so every described parameter can carry a null flag.
    ABuilder->setType(&Status, AIndex, Layout.SqlType + 1);
    ABuilder->setScale(&Status, AIndex, Layout.Scale);
    ABuilder->setLength(&Status, AIndex, Layout.Length);
    if (AKind == TFbParamKind::Text || AKind == TFbParamKind::TextBlob)
    {
        ABuilder->setSubType(&Status, AIndex, AKind == TFbParamKind::TextBlob ? 1 : 0);
        ABuilder->setCharSet(&Status, AIndex, 4); // UTF8, the connection's character set
    }
    Status.Check();
}

void WriteParam(TFbDatabase& ADatabase, unsigned char* AAt, TFbParamKind AKind, const TVariant& AValue,
                const std::string& AText)
{
    switch (AKind)
    {
    case TFbParamKind::Null:
        break;
    case TFbParamKind::Boolean:
        *AAt = AValue.AsBoolean() ? 1 : 0;
        break;
    case TFbParamKind::Int64:
        // A boolean sent into a numeric or text column becomes 1 or 0 here.
        Store<std::int64_t>(AAt, AValue.VarType() == varBoolean ? (AValue.AsBoolean() ? 1 : 0) : AValue.AsInt64());
        break;
    case TFbParamKind::Currency:
        // The scaled value matches the scale of -4 set in DescribeParam, so four decimals arrive
        // without loss.
        Store<std::int64_t>(AAt, AValue.AsCurrencyScaled());
        break;
    case TFbParamKind::Double:
        Store<double>(AAt, AValue.AsDouble());
        break;
    case TFbParamKind::Timestamp: {
        int Date = 0;
        unsigned Time = 0;
        ToIscDateTime(AValue.AsDateTime(), Date, Time);
        Store<int>(AAt, Date);
        Store<unsigned>(AAt + 4, Time);
        break;
    }
    case TFbParamKind::Text:
        // A 16-bit length comes first, then the bytes. The room described for this parameter must
        // hold at least AText.size() bytes.
        Store<std::uint16_t>(AAt, static_cast<std::uint16_t>(AText.size()));
        std::memcpy(AAt + 2, AText.data(), AText.size());
        break;
    case TFbParamKind::TextBlob:
        // Only the 8-byte blob id lands in the message.
        WriteTextBlob(ADatabase, AText, AAt);
        break;
    }
}

} // namespace nuvfb

} // namespace nuv
