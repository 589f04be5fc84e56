#include "dataobject/nuvDataObjectFields.h"
#include "foundation/nuvString.h"

#include "dataobject/nuvDataObjectMessages.h"
#include "dataset/nuvDataSet.h"
#include "dataset/nuvField.h"
#include "dod/nuvDataObjectTypes.h"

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

bool IsDateTimeFieldType(TFieldType AType) noexcept
{
    return AType == TFieldType::ftDate || AType == TFieldType::ftTime || AType == TFieldType::ftDateTime ||
           AType == TFieldType::ftTimeStamp;
}

void ApplyDisplayOption(TField& AField, const std::string& AOption)
{
    if (AOption.empty())
        return;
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
    FValueOrig = FDBField ? FDBField->AsVariant() : TVariant::Null();
    FModified = false;
}

const std::string& TnuvDataObjectInternalField::GetFieldName() const
{
    return FViewField->GetFieldName();
}

int TnuvDataObjectInternalField::GetDBFieldIndex() const
{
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
    if (VarsAreEqual(AValue, GetValue()))
        return;
    FModified = true;
    if (VarHasValue(AValue))
        FDBField->SetAsVariant(ConvertToTableFieldValue(AValue));
    else
        FDBField->Clear();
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
    return TblField ? TblField->ConvertToTableFieldValue(AValue) : (VarHasValue(AValue) ? AValue : TVariant::Null());
}

TVariant TnuvDataObjectInternalField::ConvertFromTableFieldValue(const TVariant& AValue) const
{
    const TnuvDODefTableField* TblField = FViewField->GetTblField();
    return TblField ? TblField->ConvertFromTableFieldValue(AValue) : (VarHasValue(AValue) ? AValue : TVariant::Null());
}

TField& TnuvDataObjectInternalField::AddDBFieldToDataset(TDataSet& ADataSet) const
{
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
    ClearStructure(ADataSet);
    for (const auto& Field : *this)
        Field->AddDBFieldToDataset(ADataSet);
}

TnuvDataObjectInternalField* TnuvDataObjectInternalFieldList::GetFieldByName(std::string_view AFieldName) const
{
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

} // namespace nuv
