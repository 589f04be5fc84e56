#pragma once

#include "dal/nuvDALConnection.h"
#include "objwright/FDODLibCommonEdit.h"

#include <memory>
#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;

namespace nuv
{

class TDODLibEditTableField;
class TnuvDODefTable;

/// The dialog of one table field: a column of a table (the columns offered from the main connection, with
/// the alias and width proposed when one is chosen) or a computed field given by an SQL expression.
class TfrmDODTableFieldEdit : public TfrmDODLibCommonEdit
{
    Q_OBJECT

  public:
    explicit TfrmDODTableFieldEdit(QWidget* AOwner = nullptr);
    ~TfrmDODTableFieldEdit() override;

    /// Empties the column list; when a table is selected, offers the columns of ATableName.
    void UpdateCboTableFields(const std::string& ATableName);

    QComboBox* cboTable = nullptr;
    QRadioButton* optFieldTypeField = nullptr;
    QComboBox* cboTableField = nullptr;
    QRadioButton* optFieldTypeExpression = nullptr;
    QLabel* lblExpression = nullptr;
    QPlainTextEdit* txtExpression = nullptr;
    QLineEdit* txtAlias = nullptr;
    QLineEdit* txtCaption = nullptr;
    QLineEdit* txtWidth = nullptr;
    QLineEdit* txtDisplayOptions = nullptr;
    QComboBox* cboDataType = nullptr;

  protected:
    void DataLoad() override;
    void DataDisplay() override;
    void DataStore() override;
    /// Refuses an empty name and one another object of the definition has (ignoring case).
    bool DataValidate(std::string& AMessage, TnuvProtocolList& AProtocol) override;
    void DataSave() override;

    void cboTableSelect();
    void cboTableFieldSelect();
    void optFieldTypeFieldClick();
    void optFieldTypeExpressionClick();

    std::unique_ptr<TDODLibEditTableField> FDODTableField;
    TnuvNativeDatabaseFieldList FTableFieldList;
    std::string FTableFieldPrefix;

  private:
    const TnuvDODefTable* SelectedTable() const;
    /// Proposes alias and width from the column, and its data type and caption where the user has not
    /// given them yet.
    void ProposeFromColumn(int AColumnIndex);
    /// True once the user chose a data type in this dialog, or the field is edited (it has one).
    bool FDataTypeChosen = false;
    /// The caption proposed last; a caption the user typed is never replaced.
    QString FProposedCaption;
};

} // namespace nuv
