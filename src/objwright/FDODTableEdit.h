#pragma once

#include "objwright/FDODLibCommonEdit.h"

#include <memory>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

namespace nuv
{

class TDODLibEditTable;
class TfrmDODTableNativeFieldList;

/// The dialog of one table: alias, database table (offered from the main connection), field prefix, join
/// and description, and below them the table's columns as a check list. Confirming it stores the table
/// and synchronises the table's fields with the checked columns.
class TfrmDODTableEdit : public TfrmDODLibCommonEdit
{
    Q_OBJECT

  public:
    explicit TfrmDODTableEdit(QWidget* AOwner = nullptr);
    ~TfrmDODTableEdit() override;

    /// Hands the three texts to the column list and reloads its columns.
    void DoRefreshNativeFields();

    QWidget* pnlTable = nullptr;
    QWidget* pnlNativeFields = nullptr;
    QLineEdit* txtAlias = nullptr;
    QComboBox* cboTableName = nullptr;
    QLineEdit* txtFieldPrefix = nullptr;
    QComboBox* cboJoinType = nullptr;
    QLineEdit* txtJoinCondition = nullptr;
    QPlainTextEdit* txtDescription = nullptr;
    TfrmDODTableNativeFieldList* FFrmNativeFields = nullptr;

  protected:
    void FormCreate() override;
    void DataLoad() override;
    void DataDisplay() override;
    void DataStore() override;
    /// Refuses an empty alias or table name, an alias another table has, and checked columns without a
    /// definition data type; reads the columns again when they are not those of the stored texts (a
    /// database error propagates); last asks before fields are deleted. Nothing is changed before.
    bool DataValidate(std::string& AMessage, TnuvProtocolList& AProtocol) override;
    void DataSave() override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

    void txtAliasExit();
    void cboTableNameExit();
    void txtFieldPrefixExit();
    /// Asks before the fields of unchecked columns are deleted, naming them and the views that show them;
    /// raises EnuvAbort when the answer is "Nein".
    void ConfirmDeleteUncheckedFields() const;

    std::unique_ptr<TDODLibEditTable> FDODTable;
};

} // namespace nuv
