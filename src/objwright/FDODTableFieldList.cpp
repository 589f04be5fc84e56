/*
 * Lists all table fields of the definition in a grid and keeps the grid current. SetDODMain
 * registers OnEndUpdateNotification for the end of table field batches, and that notification
 * refreshes the list; the destructor and each later SetDODMain remove the registration.
 * InternalActionDisplay gives each row its own copy of the field, and rows are keyed by field ID
 * in GetPKValue and SetPKValue. Delete asks for confirmation, naming any views that show the
 * field, before the definition deletes it.
 */
#include "objwright/FDODTableFieldList.h"

#include "dodedit/DODLibEditMessages.h"
#include "dodedit/DODLibDataObjectDefinition.h"
#include "objwright/DODEditTexts.h"
#include "foundation/nuvString.h"
#include "objwright/FDODTableFieldEdit.h"

#include <algorithm>

namespace nuv
{

namespace
{
/// The sentence that names the views whose fields show the table field AAlias; empty when no view does.
std::string ViewsUsingText(const TDODLibDataObjectDefinition& ADODMain, const std::string& AAlias)
{
    // Example: an alias that no view shows gives an empty text, so the confirmation adds nothing
    // about views.
    const std::string LNames = DODViewNamesUsing(ADODMain, {AAlias});
    return LNames.empty() ? std::string() : SDODTableFieldUsedByViews + LNames;
}
} // namespace

TfrmDODTableFieldList::TfrmDODTableFieldList(QWidget* AOwner) : TfrmDODLibCommonList(AOwner)
{
    FEditStepObject = SDODEditObjectTableField;
    setWindowTitle(ToQt(SDODTableFieldListCaption));
}

TfrmDODTableFieldList::~TfrmDODTableFieldList()
{
    // Without this, the definition would keep a binding to this list after the list is destroyed.
    Unregister();
}

void TfrmDODTableFieldList::Unregister() noexcept
{
    if (FDODMain)
        FDODMain->UnRegisterObserver(TDODObserverEvent::Bind<&TfrmDODTableFieldList::OnEndUpdateNotification>(this));
}

void TfrmDODTableFieldList::SetDODMain(TDODLibDataObjectDefinition* ADODMain)
{
    // This happens before FDODMain changes, so the registration is removed from the old
    // definition, not the new one.
    Unregister();
    TfrmDODLibCommonList::SetDODMain(ADODMain);
    // The object ID -1 matches the batch notifications that FDODTableNativeFieldList sends.
    if (FDODMain)
        FDODMain->RegisterObserver(TDODObserverSenderOfEvent::dosTableField, TDODObserverTypeOfEvent::doeEndBatchUpdate,
                                   -1, TDODObserverEvent::Bind<&TfrmDODTableFieldList::OnEndUpdateNotification>(this));
}

void TfrmDODTableFieldList::OnEndUpdateNotification(TDODObserverSenderOfEvent, TDODObserverTypeOfEvent, std::int32_t)
{
    // The refresh runs once at the end of a batch rather than once per change, so many additions
    // and deletions redraw the list once.
    ActionRefresh();
}

TDODTableFieldListNodeData* TfrmDODTableFieldList::NodeData(TnuvVirtualNode* ANode) const
{
    return grdMain()->GetNodeData<TDODTableFieldListNodeData>(ANode);
}

void TfrmDODTableFieldList::InitNodeData(TnuvVirtualNode*, TDODTableFieldListNodeData&) {}

void TfrmDODTableFieldList::InternalInit()
{
    TfrmDODLibCommonList::InternalInit();
    // Column indexes follow the order of InternalActionInitGridMain. The width column shows a
    // number only for string fields, for example 40, and stays empty for all other types.
    grdMain()->OnGetText = [this](TnuvVirtualNode* ANode, int AColumn, std::string& AText) {
        const TDODTableFieldListNodeData* LData = NodeData(ANode);
        if (!LData || !LData->TableField)
            return;
        const TnuvDODefTableField& LField = LData->TableField->GetData();
        switch (AColumn)
        {
        case 0:
            AText = LField.GetAlias();
            break;
        case 1:
            AText = LField.GetTblAlias();
            break;
        case 2:
            AText = LField.GetName();
            break;
        case 3:
            AText = LField.GetCaption();
            break;
        case 4:
            if (LField.GetDataType() == TnuvDODefDataType::dodtString)
                AText = std::to_string(LField.GetWidth());
            break;
        case 5:
            AText = LField.GetDisplayOption();
            break;
        case 6:
            AText = DODefDataTypeID(LField.GetDataType());
            break;
        case 7:
            AText = LField.GetExpression();
            break;
        default:
            break;
        }
    };
}

void TfrmDODTableFieldList::InternalActionInitGridMain()
{
    AddGridMainColumn(QStringLiteral("Feldalias"), 200);
    AddGridMainColumn(QStringLiteral("Tabellenalias"), 100);
    AddGridMainColumn(QStringLiteral("Feldname"), 150);
    AddGridMainColumn(QStringLiteral("Beschriftung"), 150);
    AddGridMainColumn(QStringLiteral("Zeichen"), 50);
    AddGridMainColumn(QStringLiteral("Anz.Optionen"), 75);
    AddGridMainColumn(QStringLiteral("Datentyp"), 75);
    AddGridMainColumn(QStringLiteral("Expression"), 150);
}

void TfrmDODTableFieldList::InternalActionDisplay()
{
    if (!FDODMain)
        return;
    for (const auto& LField : FDODMain->GetTableFields())
    {
        // The row owns its copy, so later changes in the definition appear only after the next
        // refresh.
        auto LCopy = std::make_shared<TDODLibEditTableField>();
        LCopy->Assign(*LField);
        TnuvVirtualNode* LNode = grdMain()->AddChild(nullptr);
        TDODTableFieldListNodeData& LData =
            grdMain()->SetNodeData<TDODTableFieldListNodeData>(LNode, {std::move(LCopy), nullptr});
        // The hook runs after the row's record is stored, so a derived list can fill ViewField in
        // place.
        InitNodeData(LNode, LData);
    }
}

void TfrmDODTableFieldList::InternalActionDelete()
{
    // The inherited step runs first; deletion goes on only if the focused row's key converts to an
    // ID that the definition still has.
    TfrmDODLibCommonList::InternalActionDelete();
    std::int32_t LID = 0;
    if (!FDODMain || !DODKeyToID(GetPKValue(), LID))
        return;
    const int LIndex = FDODMain->GetTableFields().GetIndexByID(LID);
    if (LIndex < 0)
        return;
    // LAlias refers into the stored field, which stays alive until DeleteTableField runs after the
    // question.
    const std::string& LAlias = FDODMain->GetTableFields().GetItem(LIndex).GetData().GetAlias();
    if (DODConfirmDelete(SDODDeleteTableFieldQuestion, LAlias, ViewsUsingText(*FDODMain, LAlias)))
        FDODMain->DeleteTableField(LIndex);
}

TVariant TfrmDODTableFieldList::GetPKValue()
{
    const TDODTableFieldListNodeData* LData = NodeData(grdMain()->FocusedNode());
    // Null when no row is focused or the row has no field.
    return LData && LData->TableField ? TVariant(LData->TableField->GetID()) : TVariant::Null();
}

void TfrmDODTableFieldList::SetPKValue(const TVariant& AValue)
{
    std::int32_t LID = 0;
    if (!DODKeyToID(AValue, LID))
        return;
    // This is a linear search over the rows by ID; an ID that is not present leaves the selection
    // unchanged.
    for (TnuvVirtualNode* LNode = grdMain()->GetFirst(); LNode; LNode = grdMain()->GetNext(LNode))
    {
        const TDODTableFieldListNodeData* LData = NodeData(LNode);
        if (LData && LData->TableField && LData->TableField->GetID() == LID)
        {
            SelectNode(LNode);
            return;
        }
    }
}

const TnuvFormClass* TfrmDODTableFieldList::RetrieveEditClass()
{
    return &nuvFormClass<TfrmDODTableFieldEdit>();
}

} // namespace nuv
