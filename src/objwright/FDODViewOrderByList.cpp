/*
 * Lists a view's order-by entries through the clause list base and adds a direction column; new,
 * edit and delete open TfrmDODViewOrderByEdit.
 */
#include "objwright/FDODViewOrderByList.h"

#include "dodedit/DODLibEditMessages.h"
#include "objwright/DODEditTexts.h"
#include "objwright/FDODViewOrderByEdit.h"

namespace nuv
{

TfrmDODViewOrderByList::TfrmDODViewOrderByList(QWidget* AOwner)
    : TfrmDODViewClauseListOf(AOwner, SDODOrderByListCaption, SDODDeleteOrderByQuestion)
{
    FEditStepObject = SDODEditObjectOrderBy;
}

auto TfrmDODViewOrderByList::Entries(TDODLibEditView& AView) const -> TEntries&
{
    return AView.GetOrderByFields();
}

std::string TfrmDODViewOrderByList::ColumnText(const TDODLibEditViewOrderByField& AEntry, int AColumn) const
{
    // Column 1 shows the direction's text; every other column comes from the base.
    if (AColumn == 1)
        return std::string(DODefOrderByID(AEntry.GetData().GetDirection()));
    return TfrmDODViewClauseListOf::ColumnText(AEntry, AColumn);
}

void TfrmDODViewOrderByList::InternalActionInitGridMain()
{
    TfrmDODViewClauseListOf::InternalActionInitGridMain();
    // Appended after the base's columns with width 100; its cells come from ColumnText for column
    // 1.
    AddGridMainColumn(QStringLiteral("Sortierung"), 100);
}

const TnuvFormClass* TfrmDODViewOrderByList::RetrieveEditClass()
{
    return &nuvFormClass<TfrmDODViewOrderByEdit>();
}

} // namespace nuv
