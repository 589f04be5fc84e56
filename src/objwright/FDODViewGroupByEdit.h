#pragma once

#include "objwright/FDODViewClauseEdit.h"

namespace nuv
{

/// The dialog of one group-by entry of a view: the view field (by name), which must exist in the view.
class TfrmDODViewGroupByEdit : public TfrmDODViewClauseEditOf<TDODLibEditViewGroupByField>
{
    Q_OBJECT

  public:
    explicit TfrmDODViewGroupByEdit(QWidget* AOwner = nullptr);

  protected:
    TEntries& Entries(TDODLibEditView& AView) const override;
    /// Raises the model's error when the view has no field named AName (an empty choice included).
    void StoreEntry(const std::string& AName, TnuvDODefViewFieldList& AViewFields) override;

    /// The working entry.
    TDODLibEditViewGroupByField& FDODViewGroupField = *FDODViewEntry;
};

} // namespace nuv
