/*
 * Shows the tables of the definition in a grid with a titled toolbar. In InternalActionDisplay
 * each row gets a copy of its table. The shared DODRowObject, DODAddRow, DODFocusedRowKey and
 * DODSelectRowByKey helpers reach the rows, with TRow as the row type. Deleting a table first
 * asks, naming the table fields that go with it and the views that show them.
 */
#include "objwright/FDODTableList.h"

#include "dodedit/DODLibEditMessages.h"
#include "foundation/nuvString.h"
#include "dodedit/DODLibDataObjectDefinition.h"
#include "objwright/DODEditTexts.h"
#include "objwright/FDODTableEdit.h"

#include <QLabel>

#include <vector>

namespace nuv
{

using TRow = TDODLibEditTable;

TfrmDODTableList::TfrmDODTableList(QWidget* AOwner) : TfrmDODLibCommonList(AOwner)
{
    FEditStepObject = SDODEditObjectTable;
    setWindowTitle(ToQt(SDODTableListTitle));
    ShowToolBar({actNew, actEdit, actDelete, nullptr, actRefresh});
    lblTitel->setText(ToQt(SDODTableListTitle));
    pnlTitle->show();
}

void TfrmDODTableList::InternalInit()
{
    TfrmDODLibCommonList::InternalInit();
    // Column indexes follow the order of InternalActionInitGridMain.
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
        // Each row owns a copy, so edits in the definition show only after the next refresh.
        auto LCopy = std::make_shared<TRow>();
        LCopy->Assign(*LTable);
        DODAddRow(grdMain(), std::move(LCopy));
    }
}

namespace
{
/// The fields of the table AAlias, which a delete of the table takes with it, and the views using them;
/// empty for a table without fields.
std::string FieldsDeletedText(const TDODLibDataObjectDefinition& ADODMain, const std::string& AAlias)
{
    // Fields belong to the table when their table alias matches AAlias under SameText. Example:
    // fields KD_NAME and KD_ORT of table KD give the heading text followed by "KD_NAME, KD_ORT".
    // View names are appended only when some view uses one of these fields.
    std::vector<std::string> LAliases;
    for (const auto& LField : ADODMain.GetTableFields())
        if (SameText(LField->GetData().GetTblAlias(), AAlias))
            LAliases.push_back(LField->GetData().GetAlias());
    if (LAliases.empty())
        return {};
    std::string LText = SDODTableFieldsDeletedToo;
    for (std::size_t I = 0; I < LAliases.size(); ++I)
        LText += (I ? ", " : "") + LAliases[I];
    const std::string LViews = DODViewNamesUsing(ADODMain, LAliases);
    return LViews.empty() ? LText : LText + SDODDeletedFieldsUsedByViews + LViews;
}
} // namespace

void TfrmDODTableList::InternalActionDelete()
{
    // The inherited step runs first; deletion goes on only if the focused key converts to an ID of
    // a table still in the definition.
    TfrmDODLibCommonList::InternalActionDelete();
    std::int32_t LID = 0;
    if (!FDODMain || !DODKeyToID(GetPKValue(), LID))
        return;
    const int LIndex = FDODMain->GetTables().GetIndexByID(LID);
    if (LIndex < 0)
        return;
    // The alias is copied, and the question text is built before DeleteTable runs.
    const std::string LAlias = FDODMain->GetTables().GetItem(LIndex).GetData().GetAlias();
    if (DODConfirmDelete(SDODDeleteTableQuestion, LAlias, FieldsDeletedText(*FDODMain, LAlias)))
        FDODMain->DeleteTable(LIndex);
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
