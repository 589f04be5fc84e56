/*
 * Describes every TFieldType by one row of a compile-time table: display name, category, the
 * variant type its values convert to, and whether it takes a size. The row index is the type's
 * ordinal, and a static_assert checks at compile time that each row sits at its ordinal. Every
 * lookup goes through FieldTypeTraits, which sends an ordinal past the table to the ftUnknown row.
 * The Is... predicates only compare that row's category, so for such a value they all return
 * false, since ftUnknown is ftcOther.
 */
#include "dataset/nuvFieldType.h"

#include "foundation/nuvVariant.h"

#include <array>

namespace nuv
{

namespace
{
using enum TFieldType;
using enum TFieldTypeCategory;

// One row per field type, in ordinal order. Adding a field type: its member at the end of TFieldType,
// FieldTypeCount, its row at the end here; then the compiler names the switches that must learn it (the
// field factory, the definition data type a column of the type is proposed with, ...).
// clang-format off
constexpr std::array<TFieldTypeTraits, FieldTypeCount> FieldTypeTable{{
    // Type             Name               Category     VarType      Sized
    {ftUnknown,         "Unknown",         ftcOther,    varEmpty,    false},
    {ftString,          "String",          ftcText,     varUString,  true},
    {ftSmallint,        "SmallInt",        ftcInteger,  varSmallint, false},
    {ftInteger,         "Integer",         ftcInteger,  varInteger,  false},
    {ftWord,            "Word",            ftcInteger,  varWord,     false},
    {ftBoolean,         "Boolean",         ftcBoolean,  varBoolean,  false},
    {ftFloat,           "Float",           ftcFloat,    varDouble,   false},
    {ftCurrency,        "Currency",        ftcDecimal,  varCurrency, false},
    {ftBCD,             "BCD",             ftcDecimal,  varCurrency, true},
    {ftDate,            "Date",            ftcDateTime, varDate,     false},
    {ftTime,            "Time",            ftcDateTime, varDate,     false},
    {ftDateTime,        "DateTime",        ftcDateTime, varDate,     false},
    {ftBytes,           "Bytes",           ftcBytes,    varUString,  true},
    {ftVarBytes,        "VarBytes",        ftcBytes,    varUString,  true},
    {ftAutoInc,         "AutoInc",         ftcInteger,  varInteger,  false},
    {ftBlob,            "Blob",            ftcBlob,     varUString,  false},
    {ftMemo,            "Memo",            ftcBlob,     varUString,  false},
    {ftGraphic,         "Graphic",         ftcBlob,     varUString,  false},
    {ftFmtMemo,         "FmtMemo",         ftcBlob,     varUString,  false},
    {ftParadoxOle,      "ParadoxOle",      ftcBlob,     varUString,  false},
    {ftDBaseOle,        "dBaseOle",        ftcBlob,     varUString,  false},
    {ftTypedBinary,     "TypedBinary",     ftcBlob,     varUString,  false},
    {ftCursor,          "Cursor",          ftcOther,    varEmpty,    false},
    {ftFixedChar,       "FixedChar",       ftcText,     varUString,  true},
    {ftWideString,      "WideString",      ftcText,     varUString,  true},
    {ftLargeint,        "LargeInt",        ftcInteger,  varInt64,    false},
    {ftADT,             "ADT",             ftcOther,    varEmpty,    false},
    {ftArray,           "Array",           ftcOther,    varEmpty,    false},
    {ftReference,       "Reference",       ftcOther,    varEmpty,    false},
    {ftDataSet,         "DataSet",         ftcOther,    varEmpty,    false},
    {ftOraBlob,         "OraBlob",         ftcBlob,     varUString,  false},
    {ftOraClob,         "OraClob",         ftcBlob,     varUString,  false},
    {ftVariant,         "Variant",         ftcVariant,  varEmpty,    false},
    {ftInterface,       "Interface",       ftcOther,    varEmpty,    false},
    {ftIDispatch,       "IDispatch",       ftcOther,    varEmpty,    false},
    {ftGuid,            "Guid",            ftcText,     varUString,  true},
    {ftTimeStamp,       "TimeStamp",       ftcDateTime, varDate,     false},
    {ftFMTBcd,          "FMTBcd",          ftcDecimal,  varCurrency, true},
    {ftFixedWideChar,   "FixedWideChar",   ftcText,     varUString,  true},
    {ftWideMemo,        "WideMemo",        ftcBlob,     varUString,  false},
    {ftOraTimeStamp,    "OraTimeStamp",    ftcDateTime, varDate,     false},
    {ftOraInterval,     "OraInterval",     ftcOther,    varEmpty,    false},
    {ftLongWord,        "LongWord",        ftcInteger,  varLongWord, false},
    {ftShortint,        "ShortInt",        ftcInteger,  varShortInt, false},
    {ftByte,            "Byte",            ftcInteger,  varByte,     false},
    {ftExtended,        "Extended",        ftcFloat,    varDouble,   false},
    {ftConnection,      "Connection",      ftcOther,    varEmpty,    false},
    {ftParams,          "Params",          ftcOther,    varEmpty,    false},
    {ftStream,          "Stream",          ftcOther,    varEmpty,    false},
    {ftTimeStampOffset, "TimeStampOffset", ftcOther,    varEmpty,    false},
    {ftObject,          "Object",          ftcOther,    varEmpty,    false},
    {ftSingle,          "Single",          ftcFloat,    varDouble,   false},
}};
// clang-format on

constexpr bool RowsFollowTheOrdinals()
{
    // A row whose Type differs from its index is out of order. A null Name marks a row the
    // initializer left out, because std::array value-initializes missing trailing rows to
    // {ftUnknown, nullptr, ...}. Dropping the ftSingle row would leave row 51 like that and fail
    // here.
    for (std::size_t I = 0; I < FieldTypeTable.size(); ++I)
        if (static_cast<std::size_t>(FieldTypeTable[I].Type) != I || FieldTypeTable[I].Name == nullptr)
            return false;
    return true;
}
// A table out of step with TFieldType stops the build here, instead of giving a wrong name or
// category at run time.
static_assert(RowsFollowTheOrdinals(), "every field type has its row, at its ordinal");

// Inherits the fallback of FieldTypeTraits, so a type outside the enumeration is ftcOther.
TFieldTypeCategory CategoryOf(TFieldType AType) noexcept
{
    return FieldTypeTraits(AType).Category;
}
} // namespace

const TFieldTypeTraits& FieldTypeTraits(TFieldType AType) noexcept
{
    const auto Index = static_cast<std::size_t>(AType);
    // The bound check keeps a value cast from outside the enumeration off the table.
    // static_cast<TFieldType>(200) gives index 200, which is not below 52, so the ftUnknown row
    // comes back; ftSingle gives 51 and its own row. The reference stays valid because the table
    // is a namespace-scope constant.
    return Index < FieldTypeTable.size() ? FieldTypeTable[Index] : FieldTypeTable[0];
}

const char* FieldTypeName(TFieldType AType) noexcept
{
    // Never null, because the static_assert has proven every row's Name set.
    return FieldTypeTraits(AType).Name;
}

bool IsStringFieldType(TFieldType AType) noexcept
{
    return CategoryOf(AType) == ftcText;
}

bool IsNumericFieldType(TFieldType AType) noexcept
{
    const TFieldTypeCategory Category = CategoryOf(AType);
    // ftBoolean is left out, being ftcBoolean. ftAutoInc counts as ftcInteger, and ftCurrency,
    // ftBCD and ftFMTBcd count through ftcDecimal.
    return Category == ftcInteger || Category == ftcFloat || Category == ftcDecimal;
}

bool IsIntegerFieldType(TFieldType AType) noexcept
{
    return CategoryOf(AType) == ftcInteger;
}

bool IsExactDecimalFieldType(TFieldType AType) noexcept
{
    return CategoryOf(AType) == ftcDecimal;
}

bool IsDateTimeFieldType(TFieldType AType) noexcept
{
    // Covers ftOraTimeStamp but not ftTimeStampOffset, which the table files under ftcOther.
    return CategoryOf(AType) == ftcDateTime;
}

bool IsBlobFieldType(TFieldType AType) noexcept
{
    // ftBytes and ftVarBytes answer false, being ftcBytes.
    return CategoryOf(AType) == ftcBlob;
}

} // namespace nuv
