#pragma once

#include "objwright/FDODLibCommonEdit.h"

class QComboBox;

namespace nuv
{

/// The definition-wide settings: main table, primary-key field, key value mode with its generator or
/// sequence, and main view. Writes the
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
    /// The generator or sequence of the key mode Serial: the database's own in the list, any name typed.
    QComboBox* cboPKSequenceName = nullptr;

  protected:
    /// Offers the main connection's generators and sequences; none without a connection or when its type
    /// cannot list them.
    void FormCreate() override;
    void DataLoad() override;
    void DataDisplay() override;
    void DataStore() override;
    /// Refuses the key mode Serial without a generator or sequence.
    bool DataValidate(std::string& AMessage, TnuvProtocolList& AProtocol) override;
    /// Stores the four settings; with no main view chosen (possible after the main view was deleted) the
    /// main view stays as it was.
    void DataSave() override;
};

} // namespace nuv
