#pragma once

#include "dataset/nuvFieldType.h"
#include "foundation/nuvException.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace nuv
{

/// Data type of a table field or view field, in ordinal order. Ordinal 8 is spelled without "t". Adding a
/// data type: a member at the end, DODefDataTypeCount, its row in DODefDataTypeTraitsArray, then the
/// places the compiler names (switches list every member).
enum class TnuvDODefDataType : std::uint8_t
{
    dodtString,
    dodtInteger,
    dodtIntDate,
    dodtIntTime,
    dodtDate,
    dodtTime,
    dodtDateTime,
    dodtBoolean,
    dodFloat,
    dodtMoney,
    dodtMemo
};

/// Aggregate function applied to a view field's column.
enum class TnuvDODefAggFunc : std::uint8_t
{
    doafNone,
    doafCount,
    doafSum,
    doafAvg,
    doafMin,
    doafMax
};

/// How new primary-key values of the main table are produced (interpreted by the data object).
enum class TnuvDOPKValueMode : std::uint8_t
{
    pkmCustom,
    pkmUIDBin,
    pkmUIDString,
    pkmSerial,
    pkmNone
};

/// Sort direction of an order-by item.
enum class TnuvOrderByDirection : std::uint8_t
{
    obdAscending,
    obdDescending
};

/// Join type of a table. Tables store the join as text (see TableJoinTypeArray); the enumeration only
/// indexes that table.
enum class TnuvDOTableJoinType : std::uint8_t
{
    dojtMasterTable,
    dojtJoin,
    dojtLeftJoin
};

/// State of a runtime data object; it has no text form.
enum class TnuvDataObjectState : std::uint8_t
{
    dosNone,
    dosBrowse,
    dosInsert,
    dosEdit
};

/// The number of members of TnuvDODefDataType. A member is only ever added at the end, and then named here.
inline constexpr std::size_t DODefDataTypeCount = static_cast<std::size_t>(TnuvDODefDataType::dodtMemo) + 1;

/// What the code asks about a definition data type.
struct TnuvDODefDataTypeTraits
{
    TnuvDODefDataType DataType;
    /// The text stored in definition files: never change it.
    std::string_view ID;
    /// The field type whose class shows its values in a dataset (ftDate for IntDate and Date).
    TFieldType FieldClass;
    /// The field type of its database column (ftInteger for IntDate and IntTime).
    TFieldType DBFieldClass;
    /// The data type whose columns hold its values: Int for IntDate and IntTime, which are stored as
    /// integers; Float for Money, as both need a column that holds fractions.
    TnuvDODefDataType StoredAs;
    /// The default list column width; 0 for String, whose width follows the field's width.
    std::int32_t ColumnWidth;
};

/// The row of AValue in the data type table; nullptr for a value outside the enumeration (cast from a bad
/// number).
const TnuvDODefDataTypeTraits* FindDODefDataTypeTraits(TnuvDODefDataType AValue) noexcept;

// Text tables, indexed by ordinal. These are the texts stored in definition files: never change them.
/// The IDs of the data type table.
extern const std::array<std::string_view, DODefDataTypeCount> DODefDataTypeIDArray;
inline constexpr std::array<std::string_view, 6> DODefAggFuncIDArray = {"", "count", "sum", "avg", "min", "max"};
inline constexpr std::array<std::string_view, 5> PKValueModeArray = {"CUSTM", "UIDBIN", "UIDSTR", "SERIL", ""};
/// Names of the PK value modes as the editor shows them.
inline constexpr std::array<std::string_view, 5> PKValueModeNameArray = {"DO spezifisch", "UID Hexzahl", "UID-String",
                                                                         "Serial", "Ohne"};
inline constexpr std::array<std::string_view, 2> DODefOrderByIDArray = {"ASC", "DESC"};
inline constexpr std::array<std::string_view, 3> TableJoinTypeArray = {"", "join", "left join"};

/// The stored text of a member; an ordinal outside the table (a value cast from a bad number) gives the
/// empty text.
std::string_view DODefDataTypeID(TnuvDODefDataType AValue) noexcept;
std::string_view DODefAggFuncID(TnuvDODefAggFunc AValue) noexcept;
std::string_view PKValueModeID(TnuvDOPKValueMode AValue) noexcept;
std::string_view PKValueModeName(TnuvDOPKValueMode AValue) noexcept;
std::string_view DODefOrderByID(TnuvOrderByDirection AValue) noexcept;
std::string_view TableJoinTypeID(TnuvDOTableJoinType AValue) noexcept;

/// The data type whose stored text matches AText (ASCII case-insensitively); dodtString for any other text.
TnuvDODefDataType DODefDataTypeFromString(std::string_view AText);
/// The aggregate whose stored text matches AText; the empty text gives doafNone. Any other text raises
/// Exception.
TnuvDODefAggFunc DODefAggFuncTypeFromString(std::string_view AText);
/// "ASC" or "DESC" in any letter case; any other text raises EnuvDataObject.
TnuvOrderByDirection DODefOrderByTypeFromString(std::string_view AText);
/// The PK value mode whose stored text matches AText; the empty text and any unknown text give pkmNone.
TnuvDOPKValueMode PKValueModeTypeFromString(std::string_view AText);
/// The data type that a database column of field type AFieldType is proposed with (single-precision
/// floats count as Integer, BCD as Money, FMTBcd as Float, Guid as String, binary columns as Memo). Types
/// without a data type (structured values, Variant, Unknown) raise Exception.
TnuvDODefDataType DODefDataTypeFromDBFieldType(TFieldType AFieldType);
/// DODefDataTypeFromDBFieldType without raising: none for a field type without a data type.
std::optional<TnuvDODefDataType> FindDODefDataTypeFromDBFieldType(TFieldType AFieldType) noexcept;
/// Whether a definition field of ADataType can live in a column of field type AFieldType: the data type
/// DODefDataTypeFromDBFieldType proposes for the column, IntDate and IntTime where it proposes Int (they
/// are stored as integers), and Money and Float alike on the number columns that hold fractions (Float,
/// Currency, BCD, FMTBcd).
bool DODefDataTypeFitsDBFieldType(TnuvDODefDataType ADataType, TFieldType AFieldType) noexcept;

/// Errors of data objects and their definitions.
class EnuvDataObject : public EnuvException
{
  public:
    using EnuvException::EnuvException;
    const char* ClassName() const noexcept override { return "EnuvDataObject"; }
};

/// Errors raised by a definition: look-ups, view fields, loading and SQL generation.
class EnuvDataObjectDefinition : public EnuvDataObject
{
  public:
    using EnuvDataObject::EnuvDataObject;
    const char* ClassName() const noexcept override { return "EnuvDataObjectDefinition"; }
};

/// Raised by a data object when a fetch returns another number of rows than expected.
class EnuvDOFetchCountMismatch : public EnuvDataObject
{
  public:
    using EnuvDataObject::EnuvDataObject;
    const char* ClassName() const noexcept override { return "EnuvDOFetchCountMismatch"; }
};

/// Raised by a data object's Post when the record it edits was changed or deleted by someone else since
/// it was read: the program reloads the record or gives up its changes.
class EnuvDORecordChanged : public EnuvDataObject
{
  public:
    using EnuvDataObject::EnuvDataObject;
    const char* ClassName() const noexcept override { return "EnuvDORecordChanged"; }
};

} // namespace nuv
