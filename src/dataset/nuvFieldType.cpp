#include "dataset/nuvFieldType.h"

#include <array>

namespace nuv
{

namespace
{
constexpr std::array<const char*, 52> FieldTypeNames{
    "Unknown",    "String",          "SmallInt",      "Integer",     "Word",         "Boolean",
    "Float",      "Currency",        "BCD",           "Date",        "Time",         "DateTime",
    "Bytes",      "VarBytes",        "AutoInc",       "Blob",        "Memo",         "Graphic",
    "FmtMemo",    "ParadoxOle",      "dBaseOle",      "TypedBinary", "Cursor",       "FixedChar",
    "WideString", "LargeInt",        "ADT",           "Array",       "Reference",    "DataSet",
    "OraBlob",    "OraClob",         "Variant",       "Interface",   "IDispatch",    "Guid",
    "TimeStamp",  "FMTBcd",          "FixedWideChar", "WideMemo",    "OraTimeStamp", "OraInterval",
    "LongWord",   "ShortInt",        "Byte",          "Extended",    "Connection",   "Params",
    "Stream",     "TimeStampOffset", "Object",        "Single"};
static_assert(FieldTypeNames.size() == static_cast<std::size_t>(TFieldType::ftSingle) + 1);
} // namespace

const char* FieldTypeName(TFieldType AType) noexcept
{
    const auto Index = static_cast<std::size_t>(AType);
    return Index < FieldTypeNames.size() ? FieldTypeNames[Index] : FieldTypeNames[0];
}

bool IsStringFieldType(TFieldType AType) noexcept
{
    using enum TFieldType;
    return AType == ftString || AType == ftFixedChar || AType == ftWideString || AType == ftFixedWideChar ||
           AType == ftGuid;
}

bool IsNumericFieldType(TFieldType AType) noexcept
{
    using enum TFieldType;
    switch (AType)
    {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint:
    case ftLongWord:
    case ftShortint:
    case ftByte:
    case ftFloat:
    case ftCurrency:
    case ftExtended:
    case ftSingle:
    case ftBCD:
    case ftFMTBcd:
        return true;
    default:
        return false;
    }
}

bool IsBlobFieldType(TFieldType AType) noexcept
{
    using enum TFieldType;
    switch (AType)
    {
    case ftBlob:
    case ftMemo:
    case ftGraphic:
    case ftFmtMemo:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary:
    case ftOraBlob:
    case ftOraClob:
    case ftWideMemo:
        return true;
    default:
        return false;
    }
}

} // namespace nuv
