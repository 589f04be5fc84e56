/*
 * Lists a view's group-by entries through the clause list base, which takes them from the view's
 * group-by list and opens TfrmDODViewGroupByEdit for new, edit and delete.
 */
#include "objwright/FDODViewGroupByList.h"

#include "dodedit/DODLibEditMessages.h"
#include "objwright/DODEditTexts.h"
#include "objwright/FDODViewGroupByEdit.h"

namespace nuv
{

TfrmDODViewGroupByList::TfrmDODViewGroupByList(QWidget* AOwner)
    : TfrmDODViewClauseListOf(AOwner, SDODGroupByListCaption, SDODDeleteGroupByQuestion)
{
    FEditStepObject = SDODEditObjectGroupBy;
}

auto TfrmDODViewGroupByList::Entries(TDODLibEditView& AView) const -> TEntries&
{
    return AView.GetGroupByFields();
}

const TnuvFormClass* TfrmDODViewGroupByList::RetrieveEditClass()
{
    return &nuvFormClass<TfrmDODViewGroupByEdit>();
}

} // namespace nuv
