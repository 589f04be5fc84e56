#include "forms/nuvFCommonEditHost.h"

#include "forms/nuvFormsConsts.h"

namespace nuv
{

TnuvFrmCommonEditHost::TnuvFrmCommonEditHost(QWidget* AOwner) : TfrmCommon(AOwner, Qt::Dialog)
{
    resize(width(), 395);
    actOK = alMain->Add(ToQt(SnuvActOKCaption), {}, QKeySequence(Qt::Key_Return), [this] { actOKExecute(); });
    // Return and the keypad's Enter both confirm; Qt tells the two keys apart.
    actOK->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    actCancel = alMain->Add(ToQt(SnuvActCancelCaption), {}, {}, [this] { actCancelExecute(); });
}

void TnuvFrmCommonEditHost::CheckEditForm(const char* AMessage) const
{
    if (!FFrmEdit)
        throw EnuvException(this, AMessage);
}

TnuvFrmCommonEdit* TnuvFrmCommonEditHost::CreateEditForm(const TnuvFormClass* AEditClass)
{
    if (FFrmEdit)
        throw EnuvException(this, SnuvEditHostFormExists);
    if (!AEditClass || !AEditClass->Create)
        throw EnuvException(this, SnuvEditHostClassInvalid);
    TfrmCommon* LForm = AEditClass->Create(this);
    FFrmEdit = dynamic_cast<TnuvFrmCommonEdit*>(LForm);
    if (!FFrmEdit)
    {
        delete LForm;
        throw EnuvException(this, SnuvEditHostClassInvalid);
    }
    resize(RetrieveFormClientWidth(), height());
    resize(width(), RetrieveFormClientHeight());
    FFrmEdit->DisplayInContainer(RetrieveEditFormContainer());
    setWindowTitle(FFrmEdit->windowTitle());
    return FFrmEdit;
}

void TnuvFrmCommonEditHost::ActionBrowse()
{
    CheckEditForm(SnuvEditHostEditNoForm);
    FFrmEdit->FPKValue = FPKValue;
    FFrmEdit->ActionBrowse();
    ShowModal();
}

void TnuvFrmCommonEditHost::ActionEdit()
{
    CheckEditForm(SnuvEditHostEditNoForm);
    FFrmEdit->FPKValue = FPKValue;
    FFrmEdit->ActionEdit();
    ShowModal();
}

void TnuvFrmCommonEditHost::ActionNew()
{
    CheckEditForm(SnuvEditHostEditNoForm);
    FFrmEdit->ActionNew();
    ShowModal();
    FPKValue = FFrmEdit->FPKValue;
}

void TnuvFrmCommonEditHost::actOKExecute()
{
    CheckEditForm(SnuvEditHostSaveNoForm);
    nuvCommitPendingInput(this);
    FFrmEdit->ActionSave();
    FPKValue = FFrmEdit->FPKValue;
    SetModalResult(mrOk);
}

void TnuvFrmCommonEditHost::actCancelExecute()
{
    CheckEditForm(SnuvEditHostCancelNoForm);
    FFrmEdit->ActionCancel();
    SetModalResult(mrCancel);
}

void TnuvFrmCommonEditHost::showEvent(QShowEvent* AEvent)
{
    TfrmCommon::showEvent(AEvent);
    if (!FFrmEdit)
        return;
    FFrmEdit->show();
    // As a dialog activates its first control: the user can type at once.
    if (!isAncestorOf(focusWidget()))
        FFrmEdit->FocusForm();
}

} // namespace nuv
