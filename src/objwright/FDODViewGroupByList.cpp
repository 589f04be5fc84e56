#include "objwright/FDODViewGroupByList.h"

#include "dodedit/DODLibDataObjectDefinition.h"
#include "objwright/DODEditTexts.h"
#include "objwright/FDODViewGroupByEdit.h"

#include <QLabel>

using TRow = TDODLibEditViewGroupByField;

TfrmDODViewGroupByList::TfrmDODViewGroupByList(QWidget* AOwner) : TfrmDODLibCommonList(AOwner)
{
    setWindowTitle(ToQt(SDODGroupByListCaption));
    ShowToolBar({actNew, actEdit, actDelete});
    // The base's "Titel" would tell the user nothing beside the view's other lists.
    lblTitel->setText(ToQt(SDODGroupByListCaption));
    pnlTitle->show();
}

void TfrmDODViewGroupByList::SetDODView(const TDODLibEditView* ADODView)
{
    FDODViewID = ADODView ? ADODView->GetID() : -1;
}

TDODLibEditView* TfrmDODViewGroupByList::GetDODView() const
{
    return FDODMain && FDODViewID >= 0 ? FDODMain->GetViews().GetItemByID(FDODViewID) : nullptr;
}

void TfrmDODViewGroupByList::InternalInit()
{
    TfrmDODLibCommonList::InternalInit();
    grdMain()->OnGetText = [this](TnuvVirtualNode* ANode, int AColumn, std::string& AText) {
        const TRow* LRow = DODRowObject<TRow>(grdMain(), ANode);
        if (LRow && AColumn == 0)
            AText = LRow->GetData().GetTblFieldAlias();
    };
}

void TfrmDODViewGroupByList::InternalActionInitGridMain()
{
    AddGridMainColumn(QStringLiteral("Tabellenfeld Name"), 150);
}

void TfrmDODViewGroupByList::InternalActionDisplay()
{
    const TDODLibEditView* LView = GetDODView();
    if (!LView)
        return;
    for (const auto& LEntry : LView->GetGroupByFields())
    {
        auto LCopy = std::make_shared<TRow>();
        LCopy->Assign(*LEntry);
        DODAddRow(grdMain(), std::move(LCopy));
    }
}

void TfrmDODViewGroupByList::InternalActionDelete()
{
    TfrmDODLibCommonList::InternalActionDelete();
    std::int32_t LID = 0;
    TDODLibEditView* LView = GetDODView();
    if (!LView || !DODKeyToID(GetPKValue(), LID))
        return;
    const int LIndex = LView->GetGroupByFields().GetIndexByID(LID);
    if (LIndex < 0 || !DODConfirmDelete(SDODDeleteGroupByQuestion,
                                        LView->GetGroupByFields().GetItem(LIndex).GetData().GetTblFieldAlias()))
        return;
    LView->GetGroupByFields().Delete(LIndex);
    DODNotifyChange(FDODMain, TDODObserverSenderOfEvent::dosView, TDODObserverTypeOfEvent::doeObjectUpdate,
                    LView->GetID());
}

void TfrmDODViewGroupByList::DoBeforeEdit(TnuvFrmCommonEdit* AEditForm, TnuvEditMode AEditMode)
{
    TfrmDODLibCommonList::DoBeforeEdit(AEditForm, AEditMode);
    if (auto* LEdit = dynamic_cast<TfrmDODViewGroupByEdit*>(AEditForm))
        LEdit->FDODView = GetDODView();
}

TVariant TfrmDODViewGroupByList::GetPKValue()
{
    return DODFocusedRowKey<TRow>(grdMain());
}

void TfrmDODViewGroupByList::SetPKValue(const TVariant& AValue)
{
    DODSelectRowByKey<TRow>(*this, AValue);
}

const TnuvFormClass* TfrmDODViewGroupByList::RetrieveEditClass()
{
    return &nuvFormClass<TfrmDODViewGroupByEdit>();
}
