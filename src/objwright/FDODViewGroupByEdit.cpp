/*
 * Edits one group-by entry of a view: the clause edit base supplies the name choice and the
 * working entry, and this class points it at the view's group-by list and links the chosen name to
 * a view field.
 */
#include "objwright/FDODViewGroupByEdit.h"

#include "dodedit/DODLibEditMessages.h"
#include "objwright/DODEditTexts.h"

namespace nuv
{

TfrmDODViewGroupByEdit::TfrmDODViewGroupByEdit(QWidget* AOwner)
    : TfrmDODViewClauseEditOf(AOwner, SDODGroupByEditCaption, 45)
{
    FEditStepObject = SDODEditObjectGroupBy;
}

auto TfrmDODViewGroupByEdit::Entries(TDODLibEditView& AView) const -> TEntries&
{
    return AView.GetGroupByFields();
}

void TfrmDODViewGroupByEdit::StoreEntry(const std::string& AName, TnuvDODefViewFieldList& AViewFields)
{
    FDODViewGroupField.GetData().InitFieldAttributes(AName, AViewFields);
}

namespace
{
[[maybe_unused]] const TnuvFormClass& GRegistered = nuvFormClass<TfrmDODViewGroupByEdit>();
} // namespace

} // namespace nuv
