#pragma once

#include <cstdint>
#include <string_view>

namespace nuv
{

/// The data type of a dataset field. The order of the members is fixed, so stored or compared ordinals
/// keep their meaning.
enum class TFieldType : std::uint8_t
{
    ftUnknown,
    ftString,
    ftSmallint,
    ftInteger,
    ftWord,
    ftBoolean,
    ftFloat,
    ftCurrency,
    ftBCD,
    ftDate,
    ftTime,
    ftDateTime,
    ftBytes,
    ftVarBytes,
    ftAutoInc,
    ftBlob,
    ftMemo,
    ftGraphic,
    ftFmtMemo,
    ftParadoxOle,
    ftDBaseOle,
    ftTypedBinary,
    ftCursor,
    ftFixedChar,
    ftWideString,
    ftLargeint,
    ftADT,
    ftArray,
    ftReference,
    ftDataSet,
    ftOraBlob,
    ftOraClob,
    ftVariant,
    ftInterface,
    ftIDispatch,
    ftGuid,
    ftTimeStamp,
    ftFMTBcd,
    ftFixedWideChar,
    ftWideMemo,
    ftOraTimeStamp,
    ftOraInterval,
    ftLongWord,
    ftShortint,
    ftByte,
    ftExtended,
    ftConnection,
    ftParams,
    ftStream,
    ftTimeStampOffset,
    ftObject,
    ftSingle
};

/// The display name of a field type as the forms and messages show it ("String", "SmallInt", "BCD",
/// "Guid", ...); "Unknown" for ftUnknown and for a value outside the enumeration.
const char* FieldTypeName(TFieldType AType) noexcept;

/// True for the text types: ftString, ftFixedChar, ftWideString, ftFixedWideChar, ftGuid.
bool IsStringFieldType(TFieldType AType) noexcept;
/// True for the types whose fields derive from TNumericField (integers, floats, currency, BCD).
bool IsNumericFieldType(TFieldType AType) noexcept;
/// True for the blob and memo types.
bool IsBlobFieldType(TFieldType AType) noexcept;

} // namespace nuv
