/*
 * Builds the shared frame of the view-clause dialogs: a window title, a given height and one
 * view-field combo in row 0. FillViewFields and SelectViewField move the view's fields and the
 * chosen name into that combo; DataStore hands the chosen text and the view's fields to the
 * derived dialog's StoreEntry.
 */
#include "objwright/FDODViewClauseEdit.h"

#include "dodedit/DODLibDataObjectDefinition.h"

#include <QComboBox>
#include <QGridLayout>

namespace nuv
{

TfrmDODViewClauseEdit::TfrmDODViewClauseEdit(QWidget* AOwner, const char* ACaption, int AHeight)
    : TfrmDODLibCommonEdit(AOwner)
{
    setWindowTitle(ToQt(ACaption));
    resize(503, AHeight);
    FLayout = new QGridLayout(pnlFormMain);
    cboViewFields = new QComboBox(pnlFormMain);
    AddRow(FLayout, 0, "Zugeordnetes Viewfeld:", cboViewFields);
    FLayout->setColumnStretch(1, 1);
}

void TfrmDODViewClauseEdit::FillViewFields()
{
    // Cleared first so that a second load does not list the fields twice; with no view the combo
    // stays empty.
    cboViewFields->clear();
    if (FDODView)
        for (const auto& LField : FDODView->GetFields())
            cboViewFields->addItem(ToQt(LField->GetData().GetFieldName()), LField->GetID());
}

void TfrmDODViewClauseEdit::SelectViewField(const std::string& AName)
{
    cboViewFields->setCurrentIndex(DODFindComboText(cboViewFields, AName));
}

void TfrmDODViewClauseEdit::DataStore()
{
    // Stays empty when there is no view, so StoreEntry then gets an empty field list.
    TDODLibViewFieldRefList LViewFields;
    if (FDODView)
        FDODView->GetFields().AssignToDODViewFieldList(LViewFields);
    StoreEntry(FromQt(cboViewFields->currentText()), LViewFields.GetList());
}

void DODNotifyViewChange(TDODLibDataObjectDefinition* ADODMain, const TDODLibEditView& AView)
{
    DODNotifyChange(ADODMain, TDODObserverSenderOfEvent::dosView, TDODObserverTypeOfEvent::doeObjectUpdate,
                    AView.GetID());
}

} // namespace nuv
