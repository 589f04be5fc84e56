#include "dod/nuvDataObjectTypes.h"
#include "foundation/nuvString.h"

#include "dod/nuvDODMessages.h"

namespace nuv
{

namespace
{
using enum TnuvDODefDataType;
using enum TFieldType;

// One row per data type, in ordinal order. Adding a data type: its member at the end of TnuvDODefDataType,
// DODefDataTypeCount, its row at the end here; then the compiler names the switches that must learn it
// (the literal of a value in SQL, its CSV form, ...).
// clang-format off
constexpr std::array<TnuvDODefDataTypeTraits, DODefDataTypeCount> DODefDataTypeTable{{
    // DataType     ID          FieldClass  DBFieldClass StoredAs      ColumnWidth
    {dodtString,    "String",   ftString,   ftString,    dodtString,   0},
    {dodtInteger,   "Int",      ftInteger,  ftInteger,   dodtInteger,  75},
    {dodtIntDate,   "IntDate",  ftDate,     ftInteger,   dodtInteger,  75},
    {dodtIntTime,   "IntTime",  ftTime,     ftInteger,   dodtInteger,  75},
    {dodtDate,      "Date",     ftDate,     ftDate,      dodtDate,     75},
    {dodtTime,      "Time",     ftTime,     ftTime,      dodtTime,     50},
    {dodtDateTime,  "DateTime", ftDateTime, ftDateTime,  dodtDateTime, 125},
    {dodtBoolean,   "Boolean",  ftBoolean,  ftBoolean,   dodtBoolean,  35},
    {dodFloat,      "Float",    ftFloat,    ftFloat,     dodFloat,     100},
    {dodtMoney,     "Money",    ftCurrency, ftCurrency,  dodFloat,     100},
    {dodtMemo,      "Memo",     ftMemo,     ftMemo,      dodtMemo,     100},
}};
// clang-format on

constexpr bool RowsFollowTheOrdinals()
{
    for (std::size_t I = 0; I < DODefDataTypeTable.size(); ++I)
        if (static_cast<std::size_t>(DODefDataTypeTable[I].DataType) != I || DODefDataTypeTable[I].ID.empty())
            return false;
    return true;
}
static_assert(RowsFollowTheOrdinals(), "every data type has its row, at its ordinal");

template <class TEnum, std::size_t N>
std::string_view TextOf(const std::array<std::string_view, N>& ATable, TEnum AValue) noexcept
{
    const auto Ordinal = static_cast<std::size_t>(AValue);
    return Ordinal < N ? ATable[Ordinal] : std::string_view();
}

/// The ordinal of the first entry that matches AText, or N when none does.
template <std::size_t N>
std::size_t IndexOfText(const std::array<std::string_view, N>& ATable, std::string_view AText) noexcept
{
    // Length and first letter first: definition files name these thousands of times while loading.
    for (std::size_t I = 0; I < N; ++I)
        if (ATable[I].size() == AText.size() &&
            (AText.empty() || LowerCase(ATable[I].front()) == LowerCase(AText.front())) && SameText(ATable[I], AText))
            return I;
    return N;
}
} // namespace

constexpr std::array<std::string_view, DODefDataTypeCount> DODefDataTypeIDArray = [] {
    std::array<std::string_view, DODefDataTypeCount> Result;
    for (std::size_t I = 0; I < Result.size(); ++I)
        Result[I] = DODefDataTypeTable[I].ID;
    return Result;
}();

const TnuvDODefDataTypeTraits* FindDODefDataTypeTraits(TnuvDODefDataType AValue) noexcept
{
    const auto Ordinal = static_cast<std::size_t>(AValue);
    return Ordinal < DODefDataTypeTable.size() ? &DODefDataTypeTable[Ordinal] : nullptr;
}

std::string_view DODefDataTypeID(TnuvDODefDataType AValue) noexcept
{
    return TextOf(DODefDataTypeIDArray, AValue);
}

std::string_view DODefAggFuncID(TnuvDODefAggFunc AValue) noexcept
{
    return TextOf(DODefAggFuncIDArray, AValue);
}

std::string_view PKValueModeID(TnuvDOPKValueMode AValue) noexcept
{
    return TextOf(PKValueModeArray, AValue);
}

std::string_view PKValueModeName(TnuvDOPKValueMode AValue) noexcept
{
    return TextOf(PKValueModeNameArray, AValue);
}

std::string_view DODefOrderByID(TnuvOrderByDirection AValue) noexcept
{
    return TextOf(DODefOrderByIDArray, AValue);
}

std::string_view TableJoinTypeID(TnuvDOTableJoinType AValue) noexcept
{
    return TextOf(TableJoinTypeArray, AValue);
}

TnuvDODefDataType DODefDataTypeFromString(std::string_view AText)
{
    const std::size_t Index = IndexOfText(DODefDataTypeIDArray, AText);
    return Index < DODefDataTypeIDArray.size() ? static_cast<TnuvDODefDataType>(Index) : TnuvDODefDataType::dodtString;
}

TnuvDODefAggFunc DODefAggFuncTypeFromString(std::string_view AText)
{
    const std::size_t Index = IndexOfText(DODefAggFuncIDArray, AText);
    if (Index == DODefAggFuncIDArray.size())
        throw Exception(nuvFormat(SDODAggFuncUnsupported, {AText}));
    return static_cast<TnuvDODefAggFunc>(Index);
}

TnuvOrderByDirection DODefOrderByTypeFromString(std::string_view AText)
{
    const std::size_t Index = IndexOfText(DODefOrderByIDArray, AText);
    if (Index == DODefOrderByIDArray.size())
        throw EnuvDataObject(nuvFormat(SDODOrderByUnsupported, {AText}));
    return static_cast<TnuvOrderByDirection>(Index);
}

TnuvDOPKValueMode PKValueModeTypeFromString(std::string_view AText)
{
    const std::size_t Index = IndexOfText(PKValueModeArray, AText);
    return Index < PKValueModeArray.size() ? static_cast<TnuvDOPKValueMode>(Index) : TnuvDOPKValueMode::pkmNone;
}

std::optional<TnuvDODefDataType> FindDODefDataTypeFromDBFieldType(TFieldType AFieldType) noexcept
{
    using enum TFieldType;
    using enum TnuvDODefDataType;
    switch (AFieldType)
    {
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftFixedWideChar:
    case ftGuid:
        return dodtString;
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint:
    case ftLongWord:
    case ftShortint:
    case ftByte:
    case ftSingle:
        return dodtInteger;
    case ftBoolean:
        return dodtBoolean;
    case ftFloat:
    case ftExtended:
    // The connections report exact numbers with a scale of at most 4 as BCD, larger scales as FMTBcd.
    case ftFMTBcd:
        return dodFloat;
    case ftCurrency:
    case ftBCD:
        return dodtMoney;
    case ftDate:
        return dodtDate;
    case ftTime:
        return dodtTime;
    case ftDateTime:
    case ftTimeStamp:
        return dodtDateTime;
    case ftMemo:
    case ftWideMemo:
    case ftFmtMemo:
    case ftOraClob:
    // Binary columns (blobs, binary and varbinary) have no data type of their own: their bytes are carried
    // whole, as a memo's are.
    case ftBytes:
    case ftVarBytes:
    case ftBlob:
    case ftGraphic:
    case ftTypedBinary:
    case ftOraBlob:
        return dodtMemo;
    // Structured values and values of no known type have no data type.
    case ftUnknown:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftCursor:
    case ftADT:
    case ftArray:
    case ftReference:
    case ftDataSet:
    case ftVariant:
    case ftInterface:
    case ftIDispatch:
    case ftOraTimeStamp:
    case ftOraInterval:
    case ftConnection:
    case ftParams:
    case ftStream:
    case ftTimeStampOffset:
    case ftObject:
        break;
    }
    return std::nullopt;
}

TnuvDODefDataType DODefDataTypeFromDBFieldType(TFieldType AFieldType)
{
    if (const std::optional<TnuvDODefDataType> Result = FindDODefDataTypeFromDBFieldType(AFieldType))
        return *Result;
    throw Exception(nuvFormat(SDODDBFieldTypeUnmapped, {FieldTypeName(AFieldType)}));
}

namespace
{
/// The data type a value of ADataType is stored as in its column.
TnuvDODefDataType StoredDataType(TnuvDODefDataType ADataType) noexcept
{
    const TnuvDODefDataTypeTraits* Traits = FindDODefDataTypeTraits(ADataType);
    return Traits ? Traits->StoredAs : ADataType;
}
} // namespace

bool DODefDataTypeFitsDBFieldType(TnuvDODefDataType ADataType, TFieldType AFieldType) noexcept
{
    const std::optional<TnuvDODefDataType> Proposed = FindDODefDataTypeFromDBFieldType(AFieldType);
    return Proposed && StoredDataType(*Proposed) == StoredDataType(ADataType);
}

} // namespace nuv
