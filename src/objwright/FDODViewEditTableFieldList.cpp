/*
 * Implements the check list of table fields inside the view dialog. Each row is a table field of
 * the definition; it is linked to the view field of the same name and checked when there is one.
 * The list shows how saving would change the view and reports each check change. ActionSave
 * applies the checks to the borrowed FFields list in a fixed order inside one dosViewField batch.
 * ResultingFieldNames predicts the names that adding and removing fields would leave.
 */
#include "objwright/FDODViewEditTableFieldList.h"
#include "foundation/nuvString.h"

#include "dod/nuvDataObjectTypes.h"
#include "dodedit/DODLibDataObjectDefinition.h"

#include <QPalette>

#include <algorithm>

namespace nuv
{

namespace
{
bool IsChecked(const TnuvVirtualNode* ANode)
{
    // Only csCheckedNormal counts as checked; every other check state is treated as unchecked.
    return ANode->CheckState == TnuvCheckState::csCheckedNormal;
}

// Ends a batch of view field changes on every exit path.
class TViewFieldBatch
{
  public:
    // Sends dosViewField begin and end with ID -1; without a definition it sends nothing.
    explicit TViewFieldBatch(TDODLibDataObjectDefinition* ADODMain) : FDODMain(ADODMain)
    {
        Notify(TDODObserverTypeOfEvent::doeBeginBatchUpdate);
    }
    ~TViewFieldBatch()
    {
        try
        {
            Notify(TDODObserverTypeOfEvent::doeEndBatchUpdate);
        }
        catch (...)
        {
            // No listener subscribes to this notification; a destructor must not throw.
        }
    }
    TViewFieldBatch(const TViewFieldBatch&) = delete;
    TViewFieldBatch& operator=(const TViewFieldBatch&) = delete;

  private:
    void Notify(TDODObserverTypeOfEvent AEvent)
    {
        if (FDODMain)
            FDODMain->NotifyObservers(TDODObserverSenderOfEvent::dosViewField, AEvent, -1);
    }
    TDODLibDataObjectDefinition* FDODMain;
};
} // namespace

TfrmDODViewEditTableFieldList::TfrmDODViewEditTableFieldList(QWidget* AOwner) : TfrmDODTableFieldList(AOwner) {}

void TfrmDODViewEditTableFieldList::InternalInit()
{
    TfrmDODTableFieldList::InternalInit();
    grdMain()->OnPaintText = [this](TnuvVirtualNode* ANode, int, QFont& AFont, QColor& AColor) {
        grdMainPaintText(ANode, AFont, AColor);
    };
    grdMain()->OnChecked = [this](TnuvVirtualNode* ANode) {
        // Repainted at once because a row's font and colour depend on its check.
        grdMain()->InvalidateNode(ANode);
        if (OnChecksChanged)
            OnChecksChanged();
    };
}

// Keeps the existing view fields in their order, drops the linked ones whose check was removed,
// then appends the aliases of newly checked table fields in row order. Example: fields A, B, C
// with B unchecked and table field D newly checked give A, C, D.
std::vector<std::string> TfrmDODViewEditTableFieldList::ResultingFieldNames() const
{
    std::vector<const TDODLibEditViewField*> LUnchecked;
    std::vector<std::string> LAdded;
    for (TnuvVirtualNode* LNode = grdMain()->GetFirst(); LNode; LNode = grdMain()->GetNext(LNode))
    {
        const TDODTableFieldListNodeData* LData = NodeData(LNode);
        // Rows without node data add nothing.
        if (!LData)
            continue;
        if (LData->ViewField && !IsChecked(LNode))
            LUnchecked.push_back(LData->ViewField);
        else if (!LData->ViewField && IsChecked(LNode) && LData->TableField)
            LAdded.push_back(LData->TableField->GetData().GetAlias());
    }
    std::vector<std::string> LNames;
    if (FFields)
        for (const auto& LField : *FFields)
            if (std::find(LUnchecked.begin(), LUnchecked.end(), LField.get()) == LUnchecked.end())
                LNames.push_back(LField->GetData().GetFieldName());
    LNames.insert(LNames.end(), LAdded.begin(), LAdded.end());
    return LNames;
}

void TfrmDODViewEditTableFieldList::InternalActionInitGridMain()
{
    TfrmDODTableFieldList::InternalActionInitGridMain();
}

void TfrmDODViewEditTableFieldList::InternalActionRefresh()
{
    TfrmDODTableFieldList::InternalActionRefresh();
}

void TfrmDODViewEditTableFieldList::InternalActionDisplay()
{
    TfrmDODTableFieldList::InternalActionDisplay();
}

void TfrmDODViewEditTableFieldList::InitNodeData(TnuvVirtualNode* ANode, TDODTableFieldListNodeData& ANodeData)
{
    TfrmDODTableFieldList::InitNodeData(ANode, ANodeData);
    // Every row starts as an unchecked check box without a link; only a match below changes that.
    ANode->CheckType = TnuvCheckType::ctCheckBox;
    ANode->CheckState = TnuvCheckState::csUncheckedNormal;
    ANodeData.ViewField = nullptr;
    // Without the view's fields or a table field, the row stays unchecked and unlinked.
    if (!FFields || !ANodeData.TableField)
        return;
    const std::string& LAlias = ANodeData.TableField->GetData().GetAlias();
    for (const auto& LField : *FFields)
        if (SameText(LField->GetData().GetFieldName(), LAlias))
        {
            ANodeData.ViewField = LField.get();
            ANode->CheckState = TnuvCheckState::csCheckedNormal;
            return;
        }
}

const TnuvFormClass* TfrmDODViewEditTableFieldList::RetrieveEditClass()
{
    // No edit form class is offered for the rows of this list.
    return nullptr;
}

void TfrmDODViewEditTableFieldList::grdMainPaintText(TnuvVirtualNode* ANode, QFont& AFont, QColor& AColor)
{
    const TDODTableFieldListNodeData* LData = NodeData(ANode);
    if (!LData)
        return;
    // Focused and selected rows keep the grid's highlight colour, so that their text stays
    // readable.
    const bool LHighlighted = ANode == grdMain()->FocusedNode() || grdMain()->Selected(ANode);
    if (LData->ViewField)
    {
        AFont.setBold(true);
        if (!IsChecked(ANode))
        {
            AFont.setItalic(true);
            AFont.setStrikeOut(true);
            if (!LHighlighted)
                AColor = grdMain()->palette().color(QPalette::Disabled, QPalette::Text);
        }
    }
    else if (IsChecked(ANode))
    {
        // A checked table field not yet in the view is bold and blue, showing that saving adds it.
        AFont.setBold(true);
        if (!LHighlighted)
            AColor = QColor(Qt::blue);
    }
}

void TfrmDODViewEditTableFieldList::ActionSave()
{
    TViewFieldBatch LBatch(FDODMain);
    // IDs are collected before any deletion; the node data holds raw pointers into FFields, which
    // the steps below may invalidate, while IDs stay comparable.
    FUncheckedIDs.clear();
    for (TnuvVirtualNode* LNode = grdMain()->GetFirst(); LNode; LNode = grdMain()->GetNext(LNode))
        if (const TDODTableFieldListNodeData* LData = NodeData(LNode); LData && LData->ViewField && !IsChecked(LNode))
            FUncheckedIDs.push_back(LData->ViewField->GetID());
    // Order: obsolete references go first, then new fields are appended. Their fresh IDs are not
    // among FUncheckedIDs, so the last step only removes fields unchecked by the user.
    DoSaveDeleteObsoleteReferences();
    DoSaveCreateNewTableFields();
    DoSaveUpdateExistingTableFields();
    DoSaveDeleteUncheckedTableFields();
}

void TfrmDODViewEditTableFieldList::DoSaveDeleteObsoleteReferences()
{
    if (!FFields || !FDODMain)
        return;
    const auto& LTableFields = FDODMain->GetTableFields();
    int LIndex = 0;
    // The count is read on every pass because Delete shrinks the list.
    while (LIndex < FFields->GetCount())
    {
        const std::string& LAlias = FFields->GetItem(LIndex).GetData().GetTblFieldAlias();
        bool LKnown = false;
        // A view field is kept only when some table field of the definition has its table-field
        // alias, ignoring case.
        for (const auto& LTableField : LTableFields)
            LKnown = LKnown || SameText(LTableField->GetData().GetAlias(), LAlias);
        if (LKnown)
            ++LIndex;
        else
            FFields->Delete(LIndex);
    }
}

void TfrmDODViewEditTableFieldList::DoSaveCreateNewTableFields()
{
    if (!FFields || !FDODMain)
        return;
    TDODLibTableFieldRefList LTableFields;
    FDODMain->GetTableFields().AssignToDODTableFieldList(LTableFields);
    for (TnuvVirtualNode* LNode = grdMain()->GetFirst(); LNode; LNode = grdMain()->GetNext(LNode))
    {
        const TDODTableFieldListNodeData* LData = NodeData(LNode);
        // Only checked rows that have a table field and no linked view field become new view
        // fields.
        if (!LData || LData->ViewField || !IsChecked(LNode) || !LData->TableField)
            continue;
        auto LField = std::make_unique<TDODLibEditViewField>();
        const TnuvDODefTableField& LTableField = LData->TableField->GetData();
        // The definition's table fields are passed so that the new field can be linked to the one
        // with this alias; no aggregate function is set.
        LField->GetData().InitFieldAttributes(LTableField.GetAlias(), TnuvDODefAggFunc::doafNone,
                                              LTableFields.GetList());
        LField->GetData().SetDataType(LTableField.GetDataType());
        LField->GetData().SetVisibleInList(true);
        FFields->Add(std::move(LField));
    }
}

void TfrmDODViewEditTableFieldList::DoSaveUpdateExistingTableFields()
{
    // Fields that stay checked keep caption, width, visibility and data type.
}

void TfrmDODViewEditTableFieldList::DoSaveDeleteUncheckedTableFields()
{
    if (!FFields)
        return;
    // An ID whose field was already removed as obsolete finds nothing, and the search moves on.
    for (const std::int32_t LID : FUncheckedIDs)
        for (int I = FFields->GetCount() - 1; I >= 0; --I)
            if (FFields->GetItem(I).GetID() == LID)
            {
                FFields->Delete(I);
                // Stops after the first match from the end, so each ID deletes at most one field.
                break;
            }
}

namespace
{
// Calls nuvFormClass for this list during static initialisation of this translation unit; the
// variable itself is never read.
[[maybe_unused]] const TnuvFormClass& GRegistered = nuvFormClass<TfrmDODViewEditTableFieldList>();
} // namespace

} // namespace nuv
