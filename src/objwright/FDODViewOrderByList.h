#pragma once

#include "objwright/FDODLibCommonList.h"

#include <cstdint>

class TDODLibEditView;

/// The order-by entries of one view (the definition's view object, looked up by its ID each time, so that
/// a deleted view is never touched). Embed it with nuvCreateForm + DisplayInContainer, then SetDODMain and
/// SetDODView; ActionRefresh shows the entries. New, edit and delete open TfrmDODViewOrderByEdit.
class TfrmDODViewOrderByList : public TfrmDODLibCommonList
{
    Q_OBJECT

  public:
    explicit TfrmDODViewOrderByList(QWidget* AOwner = nullptr);

    /// The view whose entries are shown; nullptr: none. Only its ID is kept.
    void SetDODView(const TDODLibEditView* ADODView);
    /// The shown view in the definition, or nullptr when there is none (no definition, no view, deleted).
    TDODLibEditView* GetDODView() const;

    TVariant GetPKValue() override;
    void SetPKValue(const TVariant& AValue) override;

  protected:
    void InternalInit() override;
    void InternalActionInitGridMain() override;
    void InternalActionDisplay() override;
    void InternalActionDelete() override;
    void DoBeforeEdit(TnuvFrmCommonEdit* AEditForm, TnuvEditMode AEditMode) override;
    const TnuvFormClass* RetrieveEditClass() override;

    std::int32_t FDODViewID = -1;
};
