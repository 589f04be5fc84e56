#pragma once

#include "objwright/FDODLibCommonEdit.h"

#include <cstdint>
#include <memory>

class QComboBox;
class TDODLibEditView;
class TDODLibEditViewGroupByField;

/// The dialog of one group-by entry of a view: the view field (by name), which must exist in the view.
class TfrmDODViewGroupByEdit : public TfrmDODLibCommonEdit
{
    Q_OBJECT

  public:
    explicit TfrmDODViewGroupByEdit(QWidget* AOwner = nullptr);
    ~TfrmDODViewGroupByEdit() override;

    /// The view whose entry is edited (the definition's object; borrowed), set by the list before opening.
    TDODLibEditView* FDODView = nullptr;

    QComboBox* cboViewFields = nullptr;

  protected:
    void DataLoad() override;
    void DataDisplay() override;
    void DataStore() override;
    void DataSave() override;

    std::unique_ptr<TDODLibEditViewGroupByField> FDODViewGroupField;
};
