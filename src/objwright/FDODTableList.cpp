#include "objwright/FDODTableList.h"

#include "dodedit/DODLibDataObjectDefinition.h"
#include "objwright/DODEditTexts.h"
#include "objwright/FDODTableEdit.h"

#include <QLabel>

namespace nuv
{

using TRow = TDODLibEditTable;

TfrmDODTableList::TfrmDODTableList(QWidget* AOwner) : TfrmDODLibCommonList(AOwner)
{
    setWindowTitle(ToQt(SDODTableListTitle));
    ShowToolBar({actNew, actEdit, actDelete, nullptr, actRefresh});
    lblTitel->setText(ToQt(SDODTableListTitle));
    pnlTitle->show();
}

void TfrmDODTableList::InternalInit()
{
    TfrmDODLibCommonList::InternalInit();
    grdMain()->OnGetText = [this](TnuvVirtualNode* ANode, int AColumn, std::string& AText) {
        const TRow* LRow = DODRowObject<TRow>(grdMain(), ANode);
        if (!LRow)
            return;
        const TnuvDODefTable& LTable = LRow->GetData();
        switch (AColumn)
        {
        case 0:
            AText = LTable.GetAlias();
            break;
        case 1:
            AText = LTable.GetName();
            break;
        case 2:
            AText = LTable.GetJoinType();
            break;
        case 3:
            AText = LTable.GetJoinCondition();
            break;
        case 4:
            AText = LTable.GetDescription();
            break;
        default:
            break;
        }
    };
}

void TfrmDODTableList::InternalActionInitGridMain()
{
    AddGridMainColumn(QStringLiteral("Alias"), 150);
    AddGridMainColumn(QStringLiteral("Name"), 200);
    AddGridMainColumn(QStringLiteral("Join-Typ"), 150);
    AddGridMainColumn(QStringLiteral("Join-Bedingung"), 250);
    AddGridMainColumn(QStringLiteral("Beschreibung"), 250);
}

void TfrmDODTableList::InternalActionDisplay()
{
    if (!FDODMain)
        return;
    for (const auto& LTable : FDODMain->GetTables())
    {
        auto LCopy = std::make_shared<TRow>();
        LCopy->Assign(*LTable);
        DODAddRow(grdMain(), std::move(LCopy));
    }
}

void TfrmDODTableList::InternalActionDelete()
{
    TfrmDODLibCommonList::InternalActionDelete();
    std::int32_t LID = 0;
    if (!FDODMain || !DODKeyToID(GetPKValue(), LID))
        return;
    const int LIndex = FDODMain->GetTables().GetIndexByID(LID);
    if (LIndex >= 0 &&
        DODConfirmDelete(SDODDeleteTableQuestion, FDODMain->GetTables().GetItem(LIndex).GetData().GetAlias()))
        FDODMain->GetTables().Delete(LIndex);
}

TVariant TfrmDODTableList::GetPKValue()
{
    return DODFocusedRowKey<TRow>(grdMain());
}

void TfrmDODTableList::SetPKValue(const TVariant& AValue)
{
    DODSelectRowByKey<TRow>(*this, AValue);
}

const TnuvFormClass* TfrmDODTableList::RetrieveEditClass()
{
    return &nuvFormClass<TfrmDODTableEdit>();
}

} // namespace nuv
