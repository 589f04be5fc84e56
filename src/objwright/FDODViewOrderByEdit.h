#pragma once

#include "objwright/FDODLibCommonEdit.h"

#include <cstdint>
#include <memory>

class QComboBox;
class TDODLibEditView;
class TDODLibEditViewOrderByField;

/// The dialog of one order-by entry of a view: the view field (by name) and the direction.
class TfrmDODViewOrderByEdit : public TfrmDODLibCommonEdit
{
    Q_OBJECT

  public:
    explicit TfrmDODViewOrderByEdit(QWidget* AOwner = nullptr);
    ~TfrmDODViewOrderByEdit() override;

    /// The view whose entry is edited (the definition's object; borrowed), set by the list before opening.
    TDODLibEditView* FDODView = nullptr;

    QComboBox* cboViewFields = nullptr;
    QComboBox* cboDirection = nullptr;

  protected:
    void DataLoad() override;
    void DataDisplay() override;
    void DataStore() override;
    void DataSave() override;

    std::unique_ptr<TDODLibEditViewOrderByField> FDODViewOrderField;
};
