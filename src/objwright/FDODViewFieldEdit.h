#pragma once

#include "objwright/FDODLibCommonEdit.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace nuv
{

class TDODLibEditView;
class TDODLibEditViewField;

/// The dialog of one view field ("View-Feld Bearbeiten"): its table field, aggregate, data type, caption,
/// column width and visibility. Works on a copy and writes it into the view (FDODView) when saved.
class TfrmDODViewFieldEdit : public TfrmDODLibCommonEdit
{
    Q_OBJECT

  public:
    explicit TfrmDODViewFieldEdit(QWidget* AOwner = nullptr);
    ~TfrmDODViewFieldEdit() override;

    /// The view whose field is edited (the definition's object; borrowed), set by the page before opening.
    TDODLibEditView* FDODView = nullptr;

    QComboBox* cboTableFields = nullptr;
    QComboBox* cboAggFunc = nullptr;
    QComboBox* cboDataType = nullptr;
    QLineEdit* txtCaptionTblField = nullptr;
    QLineEdit* txtCaption = nullptr;
    QLineEdit* txtColumnWidth = nullptr;
    QCheckBox* chkVisible = nullptr;

  protected:
    void DataLoad() override;
    void DataDisplay() override;
    /// Raises the model's error without a chosen table field and EConvertError for a non-numeric width.
    void DataStore() override;
    void DataSave() override;

    /// A table field was chosen: shows its caption, and takes its data type and caption where the user
    /// has not given them yet.
    void cboTableFieldsSelect();

    /// The working copy; created and freed with the dialog.
    std::unique_ptr<TDODLibEditViewField> FDODViewField;

  private:
    /// True once the user chose a data type in this dialog, or the field is edited (it has one).
    bool FDataTypeChosen = false;
    /// The caption proposed last; a caption the user typed is never replaced.
    QString FProposedCaption;
};

} // namespace nuv
