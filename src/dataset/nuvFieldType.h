#pragma once

#include <cstddef>
#include <cstdint>

namespace nuv
{

/// The data type of a dataset field. The order of the members is fixed, so stored or compared ordinals
/// keep their meaning. Adding a type: a member at the end, FieldTypeCount, its row in the field type table
/// (nuvFieldType.cpp), then the places the compiler names (switches list every member).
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

/// The number of members of TFieldType. A member is only ever added at the end, and then named here.
inline constexpr std::size_t FieldTypeCount = static_cast<std::size_t>(TFieldType::ftSingle) + 1;

/// The kind of value a field type holds.
enum class TFieldTypeCategory : std::uint8_t
{
    ftcOther,    // no field class: ftUnknown, ftCursor, ftADT, ...
    ftcText,     // text of a size: ftString, ftFixedChar, ftWideString, ftFixedWideChar, ftGuid
    ftcInteger,  // whole numbers
    ftcFloat,    // binary floating-point numbers
    ftcDecimal,  // exact decimals held as currency: ftCurrency, ftBCD, ftFMTBcd
    ftcDateTime, // dates, times and timestamps
    ftcBoolean,
    ftcBlob,   // blobs and memos
    ftcBytes,  // binary of a size: ftBytes, ftVarBytes
    ftcVariant // any value: ftVariant
};

/// What the code asks about a field type.
struct TFieldTypeTraits
{
    TFieldType Type;
    /// The display name as the forms and messages show it.
    const char* Name;
    TFieldTypeCategory Category;
    /// The variant type the field class converts its values to (varEmpty: they keep their own type).
    std::uint16_t VarType;
    /// Whether the field takes its size from the field definition (texts, BCD numbers, bytes).
    bool Sized;
};

/// The row of AType in the field type table; the row of ftUnknown for a value outside the enumeration.
const TFieldTypeTraits& FieldTypeTraits(TFieldType AType) noexcept;

/// The display name of a field type as the forms and messages show it ("String", "SmallInt", "BCD",
/// "Guid", ...); "Unknown" for ftUnknown and for a value outside the enumeration.
const char* FieldTypeName(TFieldType AType) noexcept;

/// True for the text types: ftString, ftFixedChar, ftWideString, ftFixedWideChar, ftGuid.
bool IsStringFieldType(TFieldType AType) noexcept;
/// True for the types whose fields derive from TNumericField (integers, floats, currency, BCD).
bool IsNumericFieldType(TFieldType AType) noexcept;
/// True for the whole-number types (ftSmallint, ftInteger, ftLargeint, ...).
bool IsIntegerFieldType(TFieldType AType) noexcept;
/// True for the exact decimal types held as currency: ftCurrency, ftBCD, ftFMTBcd.
bool IsExactDecimalFieldType(TFieldType AType) noexcept;
/// True for the date, time and timestamp types.
bool IsDateTimeFieldType(TFieldType AType) noexcept;
/// True for the blob and memo types.
bool IsBlobFieldType(TFieldType AType) noexcept;

} // namespace nuv
