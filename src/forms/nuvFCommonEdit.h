#pragma once

#include "app/nuvProtocol.h"
#include "forms/nuvFCommon.h"
#include "foundation/nuvVariant.h"

#include <string>

namespace nuv
{

/// How an edit form is opened; the base treats the three alike, the derived form's steps decide.
enum TnuvEditMode
{
    emBrowse = 0,
    emEdit = 1,
    emNew = 2
};

/// Gives the focused control of AForm the focus anew, so that a pending change in it is taken over.
void nuvCommitPendingInput(QWidget* AForm);

/// The edit form: carries the key of the record it edits and the edit mode, and fixes the order of the
/// steps load, display, store, validate and save; a derived form implements the steps.
class TnuvFrmCommonEdit : public TfrmCommon
{
    Q_OBJECT

  public:
    explicit TnuvFrmCommonEdit(QWidget* AOwner = nullptr);

    void ActionBrowse();
    void ActionEdit();
    void ActionNew();
    /// Runs DataValidate inside the transaction hooks; AMessage is emptied first.
    bool ActionValidate(std::string& AMessage, TnuvProtocolList& AProtocol);
    /// Stores, validates and saves inside the transaction hooks. A refused validation raises
    /// EnuvProtocolList with "<class name>.Validate(): <message>" and the protocol's entries.
    void ActionSave();
    void ActionCancel() {}

    /// The key of the edited record; after saving a new record the save step puts the new key here.
    TVariant FPKValue;
    TnuvEditMode FEditMode = emBrowse;

  protected:
    /// Load and display inside the transaction hooks; on an error the rollback hook runs and the error continues.
    void InternalEdit();

    virtual void DataLoad() = 0;
    virtual void DataDisplay() = 0;
    virtual void DataStore() = 0;
    /// Sets AMessage to "Es wurden Fehler festgestellt" and returns true.
    virtual bool DataValidate(std::string& AMessage, TnuvProtocolList& AProtocol);
    virtual void DataSave() = 0;
    virtual void TransactionStart() {}
    virtual void TransactionCommit() {}
    virtual void TransactionRollback() {}
    virtual void DoBeforeDataLoad() {}
    virtual void DoAfterDataLoad() {}
    virtual void DoBeforeDataDisplay() {}
    virtual void DoAfterDataDisplay() {}
    virtual void DoBeforeDataEdit() {}
    virtual void DoAfterDataEdit() {}
    virtual void DoBeforeDataStore() {}
    virtual void DoAfterDataStore() {}
    virtual void DoBeforeDataSave() {}
    virtual void DoAfterDataSave() {}

  private:
    void StoreValidateSave();
};

} // namespace nuv
