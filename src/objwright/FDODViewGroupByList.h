#pragma once

#include "objwright/FDODViewClauseList.h"

namespace nuv
{

/// The group-by entries of one view. New, edit and delete open TfrmDODViewGroupByEdit.
class TfrmDODViewGroupByList : public TfrmDODViewClauseListOf<TDODLibEditViewGroupByField>
{
    Q_OBJECT

  public:
    explicit TfrmDODViewGroupByList(QWidget* AOwner = nullptr);

  protected:
    TEntries& Entries(TDODLibEditView& AView) const override;
    const TnuvFormClass* RetrieveEditClass() override;
};

} // namespace nuv
