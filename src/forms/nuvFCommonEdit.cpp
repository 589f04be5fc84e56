/*
 * Runs an edit form's steps in a fixed order, each sequence between the TransactionStart and
 * TransactionCommit hooks, with TransactionRollback and a rethrow on any error. Opening an edit
 * loads and displays the record; saving takes over pending input, then stores, validates and
 * saves.
 */
#include "forms/nuvFCommonEdit.h"

#include "forms/nuvFormsConsts.h"

#include <QApplication>

namespace nuv
{

void nuvCommitPendingInput(QWidget* AForm)
{
    QWidget* LFocus = QApplication::focusWidget();
    // Only focus inside AForm is cycled; focus elsewhere, or none at all, is left alone.
    if (!LFocus || !AForm->isAncestorOf(LFocus))
        return;
    LFocus->clearFocus();
    LFocus->setFocus(Qt::OtherFocusReason);
}

TnuvFrmCommonEdit::TnuvFrmCommonEdit(QWidget* AOwner) : TfrmCommon(AOwner)
{
    resize(331, 196);
}

void TnuvFrmCommonEdit::ActionBrowse()
{
    FEditMode = emBrowse;
    InternalEdit();
}

void TnuvFrmCommonEdit::ActionEdit()
{
    FEditMode = emEdit;
    InternalEdit();
}

void TnuvFrmCommonEdit::ActionNew()
{
    FEditMode = emNew;
    InternalEdit();
}

void TnuvFrmCommonEdit::InternalEdit()
{
    TnuvHourglass LHourglass;
    TransactionStart();
    try
    {
        DoBeforeDataLoad();
        DataLoad();
        DoAfterDataLoad();
        DoBeforeDataDisplay();
        DataDisplay();
        DoAfterDataDisplay();
        DoBeforeDataEdit();
        TransactionCommit();
    }
    catch (...)
    {
        TransactionRollback();
        throw;
    }
}

bool TnuvFrmCommonEdit::DataValidate(std::string& AMessage, TnuvProtocolList&)
{
    // The message is used only when validation returns false, as StoreValidateSave raises it then.
    AMessage = SnuvValidateErrors;
    return true;
}

bool TnuvFrmCommonEdit::ActionValidate(std::string& AMessage, TnuvProtocolList& AProtocol)
{
    AMessage.clear();
    TnuvHourglass LHourglass;
    // When called from ActionSave, this start and commit pair runs nested inside the save's own
    // pair.
    TransactionStart();
    try
    {
        const bool LResult = DataValidate(AMessage, AProtocol);
        TransactionCommit();
        return LResult;
    }
    catch (...)
    {
        TransactionRollback();
        throw;
    }
}

void TnuvFrmCommonEdit::ActionSave()
{
    TnuvHourglass LHourglass;
    TransactionStart();
    try
    {
        StoreValidateSave();
        TransactionCommit();
    }
    catch (...)
    {
        TransactionRollback();
        throw;
    }
}

void TnuvFrmCommonEdit::StoreValidateSave()
{
    // Pending input is taken over first, so DataStore reads the controls' latest values.
    nuvCommitPendingInput(this);
    DoAfterDataEdit();
    DoBeforeDataStore();
    DataStore();
    DoAfterDataStore();
    {
        TnuvProtocolList LProtocol;
        std::string LMessage;
        // Validation follows DataStore, so it checks the stored values. A refusal raises,
        // ActionSave's catch rolls back, and DataSave does not run.
        if (!ActionValidate(LMessage, LProtocol))
            throw EnuvProtocolList(this, ClassName() + SnuvValidateInfix + LMessage, LProtocol);
    }
    DoBeforeDataSave();
    DataSave();
    DoAfterDataSave();
}

} // namespace nuv
