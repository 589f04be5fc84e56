/*
 * Sets up the shared frame of a view's order-by and group-by lists: caption, tool bar, title bar
 * and the view field column. Only the view's ID is kept and is resolved through the definition on
 * each use; DoBeforeEdit hands the resolved view to the dialog before it opens.
 */
#include "objwright/FDODViewClauseList.h"

#include "dodedit/DODLibDataObjectDefinition.h"

#include <QLabel>

namespace nuv
{

TfrmDODViewClauseList::TfrmDODViewClauseList(QWidget* AOwner, const char* ACaption, const char* ADeleteQuestion)
    : TfrmDODLibCommonList(AOwner), FDeleteQuestion(ADeleteQuestion)
{
    setWindowTitle(ToQt(ACaption));
    ShowToolBar({actNew, actEdit, actDelete});
    // The base's "Titel" would tell the user nothing beside the view's other lists.
    lblTitel->setText(ToQt(ACaption));
    pnlTitle->show();
}

void TfrmDODViewClauseList::SetDODView(const TDODLibEditView* ADODView)
{
    // -1 stands for no view; GetDODView then returns nullptr without a lookup.
    FDODViewID = ADODView ? ADODView->GetID() : -1;
}

TDODLibEditView* TfrmDODViewClauseList::GetDODView() const
{
    // A view deleted from the definition is no longer found by its ID, so the result becomes
    // nullptr.
    return FDODMain && FDODViewID >= 0 ? FDODMain->GetViews().GetItemByID(FDODViewID) : nullptr;
}

void TfrmDODViewClauseList::InternalActionInitGridMain()
{
    AddGridMainColumn(QStringLiteral("Tabellenfeld Name"), 150);
}

void TfrmDODViewClauseList::DoBeforeEdit(TnuvFrmCommonEdit* AEditForm, TnuvEditMode AEditMode)
{
    // The base preparation runs first; only dialogs derived from TfrmDODViewClauseEdit are given
    // the view.
    TfrmDODLibCommonList::DoBeforeEdit(AEditForm, AEditMode);
    if (auto* LEdit = dynamic_cast<TfrmDODViewClauseEdit*>(AEditForm))
        LEdit->FDODView = GetDODView();
}

bool TfrmDODViewClauseList::ConfirmDeleteEntry(const std::string& AName) const
{
    return DODConfirmDelete(FDeleteQuestion, AName);
}

} // namespace nuv
