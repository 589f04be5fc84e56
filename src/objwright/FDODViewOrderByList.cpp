#include "objwright/FDODViewOrderByList.h"

#include "dodedit/DODLibDataObjectDefinition.h"
#include "objwright/DODEditTexts.h"
#include "objwright/FDODViewOrderByEdit.h"

#include <QLabel>

using TRow = TDODLibEditViewOrderByField;

TfrmDODViewOrderByList::TfrmDODViewOrderByList(QWidget* AOwner) : TfrmDODLibCommonList(AOwner)
{
    setWindowTitle(ToQt(SDODOrderByListCaption));
    ShowToolBar({actNew, actEdit, actDelete});
    // The base's "Titel" would tell the user nothing beside the view's other lists.
    lblTitel->setText(ToQt(SDODOrderByListCaption));
    pnlTitle->show();
}

void TfrmDODViewOrderByList::SetDODView(const TDODLibEditView* ADODView)
{
    FDODViewID = ADODView ? ADODView->GetID() : -1;
}

TDODLibEditView* TfrmDODViewOrderByList::GetDODView() const
{
    return FDODMain && FDODViewID >= 0 ? FDODMain->GetViews().GetItemByID(FDODViewID) : nullptr;
}

void TfrmDODViewOrderByList::InternalInit()
{
    TfrmDODLibCommonList::InternalInit();
    grdMain()->OnGetText = [this](TnuvVirtualNode* ANode, int AColumn, std::string& AText) {
        const TRow* LRow = DODRowObject<TRow>(grdMain(), ANode);
        if (!LRow)
            return;
        if (AColumn == 0)
            AText = LRow->GetData().GetTblFieldAlias();
        else if (AColumn == 1)
            AText = DODefOrderByID(LRow->GetData().GetDirection());
    };
}

void TfrmDODViewOrderByList::InternalActionInitGridMain()
{
    AddGridMainColumn(QStringLiteral("Tabellenfeld Name"), 150);
    AddGridMainColumn(QStringLiteral("Sortierung"), 100);
}

void TfrmDODViewOrderByList::InternalActionDisplay()
{
    const TDODLibEditView* LView = GetDODView();
    if (!LView)
        return;
    for (const auto& LEntry : LView->GetOrderByFields())
    {
        auto LCopy = std::make_shared<TRow>();
        LCopy->Assign(*LEntry);
        DODAddRow(grdMain(), std::move(LCopy));
    }
}

void TfrmDODViewOrderByList::InternalActionDelete()
{
    TfrmDODLibCommonList::InternalActionDelete();
    std::int32_t LID = 0;
    TDODLibEditView* LView = GetDODView();
    if (!LView || !DODKeyToID(GetPKValue(), LID))
        return;
    const int LIndex = LView->GetOrderByFields().GetIndexByID(LID);
    if (LIndex < 0 || !DODConfirmDelete(SDODDeleteOrderByQuestion,
                                        LView->GetOrderByFields().GetItem(LIndex).GetData().GetTblFieldAlias()))
        return;
    LView->GetOrderByFields().Delete(LIndex);
    DODNotifyChange(FDODMain, TDODObserverSenderOfEvent::dosView, TDODObserverTypeOfEvent::doeObjectUpdate,
                    LView->GetID());
}

void TfrmDODViewOrderByList::DoBeforeEdit(TnuvFrmCommonEdit* AEditForm, TnuvEditMode AEditMode)
{
    TfrmDODLibCommonList::DoBeforeEdit(AEditForm, AEditMode);
    if (auto* LEdit = dynamic_cast<TfrmDODViewOrderByEdit*>(AEditForm))
        LEdit->FDODView = GetDODView();
}

TVariant TfrmDODViewOrderByList::GetPKValue()
{
    return DODFocusedRowKey<TRow>(grdMain());
}

void TfrmDODViewOrderByList::SetPKValue(const TVariant& AValue)
{
    DODSelectRowByKey<TRow>(*this, AValue);
}

const TnuvFormClass* TfrmDODViewOrderByList::RetrieveEditClass()
{
    return &nuvFormClass<TfrmDODViewOrderByEdit>();
}
