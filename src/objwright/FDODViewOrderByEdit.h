#pragma once

#include "objwright/FDODViewClauseEdit.h"

namespace nuv
{

/// The dialog of one order-by entry of a view: the view field (by name) and the direction.
class TfrmDODViewOrderByEdit : public TfrmDODViewClauseEditOf<TDODLibEditViewOrderByField>
{
    Q_OBJECT

  public:
    explicit TfrmDODViewOrderByEdit(QWidget* AOwner = nullptr);

    QComboBox* cboDirection = nullptr;

  protected:
    TEntries& Entries(TDODLibEditView& AView) const override;
    void DataDisplay() override;
    /// An empty name, or one that no view field has, is stored unlinked.
    void StoreEntry(const std::string& AName, TnuvDODefViewFieldList& AViewFields) override;

    /// The working entry.
    TDODLibEditViewOrderByField& FDODViewOrderField = *FDODViewEntry;
};

} // namespace nuv
