/*
 * Offers the columns of one database table as a check list and turns the checks into table fields
 * of the definition. FTableName, FTableAlias and FTableFieldPrefix select the table.
 * InternalActionRefresh reads the columns from the main connection into FTableFields, links each
 * column to the table field with that alias and column name, and records the name and alias it
 * read for, which ColumnsMatch compares. Rows hold pointers into FTableFields and start checked
 * where a field exists. Inside one batch notification, ActionSave adds fields for newly checked
 * columns and then deletes the fields of unchecked ones.
 */
#include "objwright/FDODTableNativeFieldList.h"
#include "foundation/nuvString.h"

#include "app/nuvAppServiceProviderDB.h"
#include "dataset/nuvFieldType.h"
#include "dod/nuvDataObjectTypes.h"
#include "dodedit/DODLibDataObjectDefinition.h"
#include "objwright/DODEditTexts.h"


namespace nuv
{

namespace
{
/// Texts of a length show it in "Zeichen"; long texts and other columns have none worth showing.
bool HasWidth(const TDatabaseField& AField) noexcept
{
    // Example: a string column of width 0 shows nothing in the width column.
    return IsStringFieldType(AField.DataType()) && AField.Width() > 0;
}

/// The column's declared type; the field type's name where the connection could not tell it.
std::string TypeTextOf(const TDatabaseField& AField)
{
    return AField.TypeText().empty() ? FieldTypeName(AField.DataType()) : AField.TypeText();
}
} // namespace

TfrmDODTableNativeFieldList::TfrmDODTableNativeFieldList(QWidget* AOwner) : TfrmDODLibCommonList(AOwner)
{
    setWindowTitle(ToQt(SDODNativeFieldListCaption));
}

TfrmDODTableNativeFieldList::~TfrmDODTableNativeFieldList()
{
    // The rows refer to the columns; they go first.
    if (grdMain())
        grdMain()->Clear();
}

void TfrmDODTableNativeFieldList::InternalInit()
{
    TfrmDODLibCommonList::InternalInit();
    grdMain()->OnGetText = [this](TnuvVirtualNode* ANode, int AColumn, std::string& AText) {
        const TDatabaseField* LField = RowField(ANode);
        if (!LField)
            return;
        if (AColumn == 0)
            AText = LField->FieldName();
        else if (AColumn == 1)
            AText = TypeTextOf(*LField);
        else if (AColumn == 2 && HasWidth(*LField))
            AText = std::to_string(LField->Width());
    };
    // Redrawing the row on each check lets RowLook show the changed state at once.
    grdMain()->OnChecked = [this](TnuvVirtualNode* ANode) { grdMain()->InvalidateNode(ANode); };
    // RowLook compares whether the column has a field with whether it is checked, so added and
    // removed columns can look different before saving.
    DODInstallRowLook(grdMain(), [this](TnuvVirtualNode* ANode) { return RowLook(ANode); });
}

void TfrmDODTableNativeFieldList::InternalActionInitGridMain()
{
    AddGridMainColumn(QStringLiteral("Feldname"), 150);
    AddGridMainColumn(QStringLiteral("Datentype"), 150);
    AddGridMainColumn(QStringLiteral("Zeichen"), 150);
}

void TfrmDODTableNativeFieldList::InternalActionRefresh()
{
    grdMain()->Clear(); // the rows refer to the columns that are freed now
    FTableFields.clear();
    // FColumnsReadFor is recorded even when nothing could be read (no table name or no
    // connection); it stays reset only if RetrieveTableFieldList throws.
    FColumnsReadFor.reset();
    if (FTableName.empty() || !GetASP() || !GetASP()->Connection())
    {
        FColumnsReadFor.emplace(FTableName, FTableAlias);
        return;
    }
    TnuvNativeDatabaseFieldList LColumns;
    GetASP()->Connection()->RetrieveTableFieldList(FTableName, LColumns);
    for (const auto& LColumn : LColumns)
    {
        auto LField = std::make_unique<TDatabaseField>();
        LField->Assign(*LColumn);
        // Without a definition no column is linked, so every row starts unchecked.
        if (FDODMain)
            LField->SetDODTableField(
                FDODMain->GetTableFields().FindFieldByTableAlias(FTableAlias, LColumn->FieldName()));
        FTableFields.push_back(std::move(LField));
    }
    FColumnsReadFor.emplace(FTableName, FTableAlias);
}

bool TfrmDODTableNativeFieldList::ColumnsMatch() const noexcept
{
    // False before any refresh, after a failed read, or after the table name or alias changed
    // since the last read.
    return FColumnsReadFor && FColumnsReadFor->first == FTableName && FColumnsReadFor->second == FTableAlias;
}

std::vector<TDODLibEditTableField*> TfrmDODTableNativeFieldList::UncheckedTableFields() const
{
    std::vector<TDODLibEditTableField*> LFields;
    // Only unchecked rows that are still linked count; these are the fields that ActionSave would
    // delete.
    for (TnuvVirtualNode* LNode = grdMain()->GetFirst(); LNode; LNode = grdMain()->GetNext(LNode))
        if (const TDatabaseField* LColumn = RowField(LNode); LColumn && !IsChecked(LNode) && LColumn->DODTableField())
            LFields.push_back(LColumn->DODTableField());
    return LFields;
}

void TfrmDODTableNativeFieldList::CheckColumnTypes(std::vector<std::string>& AErrors) const
{
    for (TnuvVirtualNode* LNode = grdMain()->GetFirst(); LNode; LNode = grdMain()->GetNext(LNode))
    {
        const TDatabaseField* LColumn = RowField(LNode);
        if (!LColumn || !IsChecked(LNode))
            continue;
        // The conversion is called only for its exception. A checked column whose type has no
        // definition data type adds "name: message" to AErrors instead of ending the check.
        try
        {
            DODefDataTypeFromDBFieldType(LColumn->DataType());
        }
        catch (const std::exception& E)
        {
            AErrors.push_back(LColumn->FieldName() + ": " + E.what());
        }
    }
}

void TfrmDODTableNativeFieldList::InternalActionDisplay()
{
    for (const auto& LField : FTableFields)
    {
        TnuvVirtualNode* LNode = grdMain()->AddChild(nullptr);
        // The row data is a raw pointer into FTableFields, valid until the next refresh clears
        // both.
        grdMain()->SetNodeData<TDatabaseField*>(LNode, LField.get());
        LNode->CheckType = TnuvCheckType::ctCheckBox;
        LNode->CheckState =
            LField->DODTableField() ? TnuvCheckState::csCheckedNormal : TnuvCheckState::csUncheckedNormal;
    }
}

TDatabaseField* TfrmDODTableNativeFieldList::RowField(TnuvVirtualNode* ANode) const
{
    TDatabaseField* const* LField = grdMain()->GetNodeData<TDatabaseField*>(ANode);
    return LField ? *LField : nullptr;
}

// Only csCheckedNormal counts as checked.
bool TfrmDODTableNativeFieldList::IsChecked(const TnuvVirtualNode* ANode) noexcept
{
    return ANode->CheckState == TnuvCheckState::csCheckedNormal;
}

TDODRowLook TfrmDODTableNativeFieldList::RowLook(TnuvVirtualNode* ANode) const
{
    const TDatabaseField* LField = RowField(ANode);
    return LField ? DODRowLook(LField->DODTableField() != nullptr, IsChecked(ANode)) : TDODRowLook::rlNormal;
}

TVariant TfrmDODTableNativeFieldList::GetPKValue()
{
    const TDatabaseField* LField = RowField(grdMain()->FocusedNode());
    // The key is the column name; SetPKValue matches it by exact string comparison.
    return LField ? TVariant(LField->FieldName()) : TVariant::Null();
}

void TfrmDODTableNativeFieldList::SetPKValue(const TVariant& AValue)
{
    if (AValue.IsEmpty() || AValue.IsNull())
        return;
    const std::string LName = AValue.AsString();
    for (TnuvVirtualNode* LNode = grdMain()->GetFirst(); LNode; LNode = grdMain()->GetNext(LNode))
        if (const TDatabaseField* LField = RowField(LNode); LField && LField->FieldName() == LName)
        {
            SelectNode(LNode);
            return;
        }
}

const TnuvFormClass* TfrmDODTableNativeFieldList::RetrieveEditClass()
{
    // The columns have no edit dialog.
    return nullptr;
}

void TfrmDODTableNativeFieldList::ActionSave()
{
    if (!FDODMain)
        return;
    using enum TDODObserverTypeOfEvent;
    // Listeners get exactly one begin and one end for the whole save.
    FDODMain->NotifyObservers(TDODObserverSenderOfEvent::dosTableField, doeBeginBatchUpdate, -1);
    try
    {
        // The two steps touch different rows: creation takes checked rows without a field, and
        // deletion takes unchecked rows that have one.
        DoSaveCreateNewTableFields();
        DoSaveDeleteUncheckedTableFields();
    }
    catch (...)
    {
        // The listeners refresh on the end of the batch, also after a failed step.
        FDODMain->NotifyObservers(TDODObserverSenderOfEvent::dosTableField, doeEndBatchUpdate, -1);
        throw;
    }
    FDODMain->NotifyObservers(TDODObserverSenderOfEvent::dosTableField, doeEndBatchUpdate, -1);
}

void TfrmDODTableNativeFieldList::DoSaveCreateNewTableFields()
{
    for (TnuvVirtualNode* LNode = grdMain()->GetFirst(); LNode; LNode = grdMain()->GetNext(LNode))
    {
        const TDatabaseField* LColumn = RowField(LNode);
        if (!LColumn || !IsChecked(LNode) || LColumn->DODTableField())
            continue;
        auto LTableField = std::make_unique<TDODLibEditTableField>();
        UpdateTableFieldProperties(*LTableField, *LColumn);
        // A field without a caption is shown and saved with its alias (prefix and column name); it gets the
        // column's name, as the table field dialog proposes it.
        LTableField->GetData().SetCaption(LColumn->FieldName());
        // The row stays unlinked to the new field until the next refresh reads the columns again.
        FDODMain->GetTableFields().Add(std::move(LTableField));
    }
}

void TfrmDODTableNativeFieldList::DoSaveDeleteUncheckedTableFields()
{
    auto& LFields = FDODMain->GetTableFields();
    for (TnuvVirtualNode* LNode = grdMain()->GetFirst(); LNode; LNode = grdMain()->GetNext(LNode))
    {
        TDatabaseField* LColumn = RowField(LNode);
        if (!LColumn || IsChecked(LNode) || !LColumn->DODTableField())
            continue;
        const std::int32_t LID = LColumn->DODTableField()->GetID();
        // The search runs from the end to find the index that DeleteTableField needs. A field that
        // is no longer in the definition is skipped, and the row keeps its link.
        for (int LIndex = LFields.GetCount() - 1; LIndex >= 0; --LIndex)
            if (LFields.GetItem(LIndex).GetID() == LID)
            {
                LColumn->SetDODTableField(nullptr); // the row no longer refers to the freed field
                FDODMain->DeleteTableField(LIndex);
                break;
            }
    }
}

void TfrmDODTableNativeFieldList::UpdateTableFieldProperties(TDODLibEditTableField& ATableField,
                                                             const TDatabaseField& AColumn) const
{
    TnuvDODefTableField& LField = ATableField.GetData();
    LField.SetTblAlias(FTableAlias);
    LField.SetName(AColumn.FieldName());
    // Example: prefix KD and column NAME give alias KD_NAME, the same proposal as in the table
    // field dialog.
    LField.SetAlias(FTableFieldPrefix + "_" + AColumn.FieldName());
    // This throws for a column type that has no definition data type; CheckColumnTypes reports
    // such columns in advance.
    const TnuvDODefDataType LDataType = DODefDataTypeFromDBFieldType(AColumn.DataType());
    LField.SetDataType(LDataType);
    // The width is taken for every type, not only for strings.
    LField.SetWidth(AColumn.Width());
    // Boolean fields get a fixed display option; other types keep that of a new field.
    if (LDataType == TnuvDODefDataType::dodtBoolean)
        LField.SetDisplayOption("x;-");
}

} // namespace nuv
