#pragma once

#include "forms/nuvFCommonEdit.h"

namespace nuv
{

/// The modal dialog that hosts exactly one edit form: creates it from a class, embeds it, takes its size
/// and caption, and provides "OK" (Enter) and "Abbruch". A derived host says where the edit form goes.
/// Calling order: create the host (owner: the calling form), CreateEditForm, configure the edit form and
/// set FPKValue, one of ActionBrowse / ActionEdit / ActionNew (returns when the dialog is closed), read
/// FPKValue, destroy the host (and with it the edit form).
class TnuvFrmCommonEditHost : public TfrmCommon
{
    Q_OBJECT

  public:
    explicit TnuvFrmCommonEditHost(QWidget* AOwner = nullptr);

    /// Creates the edit form of AEditClass (owned by the host), sizes the host to it, embeds it and
    /// takes its caption. Raises EnuvException when there is an edit form already, or when the class is
    /// missing or not an edit form.
    TnuvFrmCommonEdit* CreateEditForm(const TnuvFormClass* AEditClass);
    void ActionBrowse();
    void ActionEdit();
    void ActionNew();

    TnuvFrmCommonEdit* FrmEdit() const noexcept { return FFrmEdit; }

    TnuvAction* actOK = nullptr;
    TnuvAction* actCancel = nullptr;
    /// The key passed in by the caller and handed back after OK and after a new record.
    TVariant FPKValue;

  protected:
    virtual QWidget* RetrieveEditFormContainer() = 0;
    virtual int RetrieveFormClientWidth() = 0;
    virtual int RetrieveFormClientHeight() = 0;

    void actOKExecute();
    void actCancelExecute();
    void showEvent(QShowEvent* AEvent) override;

    TnuvFrmCommonEdit* FFrmEdit = nullptr;

  private:
    void CheckEditForm(const char* AMessage) const;
};

} // namespace nuv
