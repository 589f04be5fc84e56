#pragma once

#include "objwright/FDODLibCommonEdit.h"

class QComboBox;

namespace nuv
{

/// The definition-wide settings: main table, primary-key field, key value mode and main view. Writes the
/// settings in its save step and announces them (dosDOD/doeObjectUpdate).
class TfrmDODDataEdit : public TfrmDODLibCommonEdit
{
    Q_OBJECT

  public:
    explicit TfrmDODDataEdit(QWidget* AOwner = nullptr);

    QComboBox* cboMainTable = nullptr;
    QComboBox* cboPKField = nullptr;
    QComboBox* cboPKValueMode = nullptr;
    QComboBox* cboMainView = nullptr;

  protected:
    void DataLoad() override;
    void DataDisplay() override;
    void DataStore() override;
    /// Stores the four settings; with no main view chosen (possible after the main view was deleted) the
    /// main view stays as it was.
    void DataSave() override;
};

} // namespace nuv
