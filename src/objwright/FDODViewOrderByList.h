#pragma once

#include "objwright/FDODViewClauseList.h"

namespace nuv
{

/// The order-by entries of one view, with their direction. New, edit and delete open TfrmDODViewOrderByEdit.
class TfrmDODViewOrderByList : public TfrmDODViewClauseListOf<TDODLibEditViewOrderByField>
{
    Q_OBJECT

  public:
    explicit TfrmDODViewOrderByList(QWidget* AOwner = nullptr);

  protected:
    TEntries& Entries(TDODLibEditView& AView) const override;
    std::string ColumnText(const TDODLibEditViewOrderByField& AEntry, int AColumn) const override;
    void InternalActionInitGridMain() override;
    const TnuvFormClass* RetrieveEditClass() override;
};

} // namespace nuv
