/*
 * Binds data object fields to dataset columns and reads their values as typed results.
 * TnuvDataObjectInternalField pairs a view field of the definition with the column it currently
 * reads, and it keeps the value read and a modified flag. It also converts between the values the
 * view shows and the values the table stores. TnuvDataObjectInternalFieldList binds, initialises
 * and copies the structure of all bindings together. TnuvDataObjectField is a facade that forwards
 * to its internal field; its Get and GetOptional templates turn the current value into one of the
 * readable types and raise EnuvDataObject messages that name the field. GetValue gives Null while
 * a binding is unbound, but SetValue and AddDBFieldToDataset need a bound column.
 */
#include "dataobject/nuvDataObjectFields.h"
#include "foundation/nuvString.h"

#include "dataobject/nuvDataObjectMessages.h"
#include "dataset/nuvDataSet.h"
#include "dataset/nuvField.h"
#include "dod/nuvDataObjectTypes.h"
#include "foundation/nuvException.h"

#include <limits>
#include <utility>

namespace nuv
{

namespace
{

// The field class of the edit table's copy: an auto-increment key must accept the value copied into it.
TFieldType EditFieldType(TFieldType AType) noexcept
{
    return AType == TFieldType::ftAutoInc ? TFieldType::ftInteger : AType;
}

void ApplyDisplayOption(TField& AField, const std::string& AOption)
{
    // An empty option leaves the field's default display settings untouched.
    if (AOption.empty())
        return;
    // Numeric fields take the option as their display format. Date-time fields take it only when
    // the column's data type is a date-time type. Boolean fields take it as their display values,
    // and every other field ignores it.
    if (auto* Numeric = dynamic_cast<TNumericField*>(&AField))
        Numeric->SetDisplayFormat(AOption);
    else if (auto* DateTime = dynamic_cast<TDateTimeField*>(&AField);
             DateTime && IsDateTimeFieldType(AField.DataType()))
        DateTime->SetDisplayFormat(AOption);
    else if (auto* Boolean = dynamic_cast<TBooleanField*>(&AField))
        Boolean->SetDisplayValues(AOption);
}

void ClearStructure(TDataSet& ADataSet)
{
    // Both the field objects and their definitions are cleared, so the structure added next is
    // built from nothing.
    ADataSet.ClearFields();
    ADataSet.FieldDefs().Clear();
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// TnuvDataObjectInternalField

TnuvDataObjectInternalField::TnuvDataObjectInternalField(TnuvDODefViewField* AViewField, TField* ADBField,
                                                         TOnValueChanged AOnValueChanged)
    : FOnValueChanged(std::move(AOnValueChanged)), FViewField(AViewField), FDBField(ADBField)
{
    if (FDBField && FViewField)
        FDBField->SetDisplayLabel(FViewField->GetCaption());
}

void TnuvDataObjectInternalField::InitFromDBField()
{
    // The value is kept exactly as the column stores it, without ConvertFromTableFieldValue. This
    // is the starting state that later SetValue calls mark as modified against.
    FValueOrig = FDBField ? FDBField->AsVariant() : TVariant::Null();
    FModified = false;
}

const std::string& TnuvDataObjectInternalField::GetFieldName() const
{
    return FViewField->GetFieldName();
}

int TnuvDataObjectInternalField::GetDBFieldIndex() const
{
    // -1 marks a binding that has no column.
    return FDBField ? FDBField->Index() : -1;
}

std::string TnuvDataObjectInternalField::GetTblAlias() const
{
    return FViewField ? FViewField->GetTblAlias() : std::string();
}

TVariant TnuvDataObjectInternalField::GetValue() const
{
    // Unbound between closing a result and binding the next one: there is no value to show.
    if (!FDBField)
        return TVariant::Null();
    TVariant Stored = FDBField->AsVariant();
    // Only IntDate and IntTime table types store a form that differs from the shown value, so only
    // they go through the table field's conversion.
    if (!PassesStoredValue())
        return ConvertFromTableFieldValue(Stored);
    // Other values pass unchanged: hand the value on instead of copying it (texts would be copied).
    if (!VarHasValue(Stored))
        return TVariant::Null();
    return Stored;
}

bool TnuvDataObjectInternalField::PassesStoredValue() const
{
    const TnuvDODefDataType DataType = FViewField->GetTblDataType();
    return DataType != TnuvDODefDataType::dodtIntDate && DataType != TnuvDODefDataType::dodtIntTime;
}

void TnuvDataObjectInternalField::SetValue(const TVariant& AValue)
{
    // The comparison uses the converted value, so a date set on an IntDate field is compared as a
    // date. Setting the value already shown leaves the field unmodified and runs no callback.
    if (VarsAreEqual(AValue, GetValue()))
        return;
    FModified = true;
    // A value is stored in the table's form, while Null or empty clears the column.
    if (VarHasValue(AValue))
        FDBField->SetAsVariant(ConvertToTableFieldValue(AValue));
    else
        FDBField->Clear();
    // The callback runs after the column already holds the new value, so a handler that reads
    // GetValue sees it.
    if (FOnValueChanged)
        FOnValueChanged(*this);
}

bool TnuvDataObjectInternalField::GetHasValue() const
{
    return FDBField && !FDBField->IsNull();
}

TVariant TnuvDataObjectInternalField::ConvertToTableFieldValue(const TVariant& AValue) const
{
    const TnuvDODefTableField* TblField = FViewField->GetTblField();
    // Without a table field the value passes through unchanged, and an empty value becomes Null.
    return TblField ? TblField->ConvertToTableFieldValue(AValue) : (VarHasValue(AValue) ? AValue : TVariant::Null());
}

TVariant TnuvDataObjectInternalField::ConvertFromTableFieldValue(const TVariant& AValue) const
{
    const TnuvDODefTableField* TblField = FViewField->GetTblField();
    return TblField ? TblField->ConvertFromTableFieldValue(AValue) : (VarHasValue(AValue) ? AValue : TVariant::Null());
}

TField& TnuvDataObjectInternalField::AddDBFieldToDataset(TDataSet& ADataSet) const
{
    // The copy takes the column's type (auto-increment becomes integer), its name and its label.
    // Only string types keep the column's size; others get 0. Visibility and the display option
    // come from the view field.
    std::unique_ptr<TField> Field = CreateField(EditFieldType(FDBField->DataType()));
    Field->SetFieldName(FDBField->FieldName());
    Field->SetDisplayLabel(FDBField->DisplayLabel());
    Field->SetSize(IsStringFieldType(Field->DataType()) ? FDBField->Size() : 0);
    Field->SetVisible(FViewField->GetVisibleInList());
    TField& Result = ADataSet.AddField(std::move(Field));
    ApplyDisplayOption(Result, FViewField->GetDisplayOption());
    return Result;
}

// ---------------------------------------------------------------------------------------------------------
// TnuvDataObjectInternalFieldList

TnuvDataObjectInternalField& TnuvDataObjectInternalFieldList::AddField(
    TnuvDODefViewField* AViewField, TField* ADBField, TnuvDataObjectInternalField::TOnValueChanged AOnValueChanged)
{
    return Add(std::make_unique<TnuvDataObjectInternalField>(AViewField, ADBField, std::move(AOnValueChanged)));
}

void TnuvDataObjectInternalFieldList::InitFieldsFromDataset()
{
    for (const auto& Field : *this)
        Field->InitFromDBField();
}

void TnuvDataObjectInternalFieldList::BindDataSetFields(TDataSet& ADataSet)
{
    // Columns are found by the view field's name, so the column order of the result does not
    // matter.
    for (const auto& Field : *this)
        Field->ExchangeDBField(&ADataSet.FieldByName(Field->GetFieldName()));
}

void TnuvDataObjectInternalFieldList::AddFieldsToDataset(TDataSet& ADataSet)
{
    ClearStructure(ADataSet);
    for (const auto& Field : *this)
        Field->GetViewField()->AddFieldToDataset(ADataSet);
}

void TnuvDataObjectInternalFieldList::AddDBFieldsToDataset(TDataSet& ADataSet)
{
    // Unlike AddFieldsToDataset, which builds columns from the view fields, this copies the
    // currently bound columns, so every binding must be bound.
    ClearStructure(ADataSet);
    for (const auto& Field : *this)
        Field->AddDBFieldToDataset(ADataSet);
}

TnuvDataObjectInternalField* TnuvDataObjectInternalFieldList::GetFieldByName(std::string_view AFieldName) const
{
    // An empty name is raised as a definition error. An unknown name gives nullptr, and the caller
    // decides what to do with it.
    if (AFieldName.empty())
        throw EnuvDataObjectDefinition(SDOFieldListEmptyName);
    for (const auto& Field : *this)
        if (SameText(Field->GetFieldName(), AFieldName))
            return Field.get();
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------------
// TnuvDataObjectField

const std::string& TnuvDataObjectField::GetFieldName() const
{
    return FInternalField->GetFieldName();
}

std::string TnuvDataObjectField::GetCaption() const
{
    const TnuvDODefViewField& ViewField = *FInternalField->GetViewField();
    // An empty view caption falls back to the table field's caption.
    return ViewField.GetCaption().empty() ? ViewField.GetTblFieldCaption() : ViewField.GetCaption();
}

std::int32_t TnuvDataObjectField::GetColumnWidth() const
{
    return FInternalField->GetViewField()->GetColumnWidth();
}

bool TnuvDataObjectField::GetVisibleInList() const
{
    return FInternalField->GetViewField()->GetVisibleInList();
}

TVariant TnuvDataObjectField::GetValue() const
{
    return FInternalField->GetValue();
}

void TnuvDataObjectField::SetValue(const TVariant& AValue)
{
    FInternalField->SetValue(AValue);
}

bool TnuvDataObjectField::GetHasValue() const
{
    return FInternalField->GetHasValue();
}

TVariant TnuvDataObjectField::ConvertToTableFieldValue(const TVariant& AValue) const
{
    return FInternalField->ConvertToTableFieldValue(AValue);
}

TVariant TnuvDataObjectField::ConvertFromTableFieldValue(const TVariant& AValue) const
{
    return FInternalField->ConvertFromTableFieldValue(AValue);
}

// ---------------------------------------------------------------------------------------------------------
// Typed reads

namespace
{

/// Raised inside a typed conversion when the value lies outside the type's range; Get turns it into the
/// message that names the field.
struct TOutOfRange
{
};

/// The type's name as a program writes it, for the messages.
template <class T> constexpr const char* TypeName()
{
    // Any type not matched above is named TCurrency.
    if constexpr (std::same_as<T, int>)
        return "int";
    else if constexpr (std::same_as<T, std::int64_t>)
        return "std::int64_t";
    else if constexpr (std::same_as<T, double>)
        return "double";
    else if constexpr (std::same_as<T, std::string>)
        return "std::string";
    else if constexpr (std::same_as<T, bool>)
        return "bool";
    else if constexpr (std::same_as<T, TLocalDateTime>)
        return "TLocalDateTime";
    else
        return "TCurrency";
}

/// AValue (never Null) as T, by the variant's conversions.
template <class T> T ReadAs(const TVariant& AValue)
{
    if constexpr (std::same_as<T, int>)
    {
        // The value is read at 64 bits and checked against the bounds of int. For example,
        // 3000000000 exceeds 2147483647 and throws TOutOfRange instead of wrapping.
        const std::int64_t Value = AValue.AsInt64();
        if (Value < std::numeric_limits<int>::min() || Value > std::numeric_limits<int>::max())
            throw TOutOfRange{};
        return static_cast<int>(Value);
    }
    else if constexpr (std::same_as<T, std::int64_t>)
        return AValue.AsInt64();
    else if constexpr (std::same_as<T, double>)
        return AValue.AsDouble();
    else if constexpr (std::same_as<T, std::string>)
        return AValue.AsString();
    else if constexpr (std::same_as<T, bool>)
        return AValue.AsBoolean();
    else if constexpr (std::same_as<T, TLocalDateTime>)
        return ToLocalDateTime(AValue.AsDateTime());
    else
        return TCurrency{AValue.AsCurrencyScaled()};
}

} // namespace

template <TnuvFieldReadable T> T TnuvDataObjectField::Get() const
{
    // Get is GetOptional with Null turned into an error that names the field and the requested
    // type.
    std::optional<T> Result = GetOptional<T>();
    if (!Result)
        throw EnuvDataObject(nuvFormat(SDOFieldValueNull, {GetFieldName(), TypeName<T>()}));
    return *std::move(Result);
}

template <TnuvFieldReadable T> std::optional<T> TnuvDataObjectField::GetOptional() const
{
    // The value is read through the binding's conversion, so an IntDate field reads as a date.
    const TVariant Value = GetValue();
    if (!VarHasValue(Value))
        return std::nullopt;
    try
    {
        // Both the local range check and ERangeError report the value as out of range. Any other
        // Exception reports it as not convertible and includes the original message. Exceptions
        // not derived from Exception pass through unchanged.
        return ReadAs<T>(Value);
    }
    catch (const TOutOfRange&)
    {
        throw EnuvDataObject(nuvFormat(SDOFieldValueOutOfRange, {GetFieldName(), Value.AsString(), TypeName<T>()}));
    }
    catch (const ERangeError&)
    {
        throw EnuvDataObject(nuvFormat(SDOFieldValueOutOfRange, {GetFieldName(), Value.AsString(), TypeName<T>()}));
    }
    catch (const Exception& Error)
    {
        throw EnuvDataObject(
            nuvFormat(SDOFieldValueNotConvertible, {GetFieldName(), Value.AsString(), TypeName<T>(), Error.what()}));
    }
}

// The types of TnuvFieldReadable, compiled once here.
template int TnuvDataObjectField::Get<int>() const;
template std::int64_t TnuvDataObjectField::Get<std::int64_t>() const;
template double TnuvDataObjectField::Get<double>() const;
template std::string TnuvDataObjectField::Get<std::string>() const;
template bool TnuvDataObjectField::Get<bool>() const;
template TLocalDateTime TnuvDataObjectField::Get<TLocalDateTime>() const;
template TCurrency TnuvDataObjectField::Get<TCurrency>() const;
// GetOptional is instantiated separately, even though Get uses it, so callers in other files can
// link to it as well.
template std::optional<int> TnuvDataObjectField::GetOptional<int>() const;
template std::optional<std::int64_t> TnuvDataObjectField::GetOptional<std::int64_t>() const;
template std::optional<double> TnuvDataObjectField::GetOptional<double>() const;
template std::optional<std::string> TnuvDataObjectField::GetOptional<std::string>() const;
template std::optional<bool> TnuvDataObjectField::GetOptional<bool>() const;
template std::optional<TLocalDateTime> TnuvDataObjectField::GetOptional<TLocalDateTime>() const;
template std::optional<TCurrency> TnuvDataObjectField::GetOptional<TCurrency>() const;

} // namespace nuv
