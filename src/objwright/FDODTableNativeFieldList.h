#pragma once

#include "dal/nuvDALConnection.h"
#include "objwright/FDODLibCommonList.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace nuv
{

class TDODLibEditTableField;

/// A column of the database table and the definition's table field mapped to it (borrowed), or none.
class TDatabaseField : public TnuvNativeDatabaseField
{
  public:
    using TnuvNativeDatabaseField::TnuvNativeDatabaseField;

    TDODLibEditTableField* DODTableField() const noexcept { return FDODTableField; }
    void SetDODTableField(TDODLibEditTableField* AValue) noexcept { FDODTableField = AValue; }

  private:
    TDODLibEditTableField* FDODTableField = nullptr;
};

/// Owning list of TDatabaseField in column order.
using TDatabaseFieldList = std::vector<std::unique_ptr<TDatabaseField>>;

/// The columns of one database table as a check list: a checked column is (or becomes) a table field of the
/// definition. The table dialog sets FTableName, FTableAlias and FTableFieldPrefix, refreshes the list, and
/// calls ActionSave when it is confirmed, which synchronises the table's fields with the checks.
class TfrmDODTableNativeFieldList : public TfrmDODLibCommonList
{
    Q_OBJECT

  public:
    explicit TfrmDODTableNativeFieldList(QWidget* AOwner = nullptr);
    ~TfrmDODTableNativeFieldList() override;

    TVariant GetPKValue() override;
    void SetPKValue(const TVariant& AValue) override;

    /// Synchronises the table's fields with the checks, between dosTableField begin and end batch
    /// notifications; the end notification is sent also when a step raises. Fields whose column is not
    /// shown (an expression, another table's, a column the database no longer reports) stay as they are.
    void ActionSave();
    /// True when the rows are the columns of FTableName matched against FTableAlias: the last refresh read
    /// them for exactly these texts without an error.
    bool ColumnsMatch() const noexcept;
    /// The mapped fields whose check has been removed: ActionSave deletes them.
    std::vector<TDODLibEditTableField*> UncheckedTableFields() const;
    /// Appends to AErrors one message for each checked column whose field type has no definition data type.
    void CheckColumnTypes(std::vector<std::string>& AErrors) const;
    /// Fills a new field from AColumn: table alias, column name, alias (prefix "_" column), data type, width
    /// and, for booleans, the display option "x;-". Fields that exist already are left as they are (their
    /// alias, data type, width and display option are the field dialog's), so that confirming the dialog
    /// without a change changes nothing.
    void UpdateTableFieldProperties(TDODLibEditTableField& ATableField, const TDatabaseField& AColumn) const;

    /// The column of a row, or nullptr.
    TDatabaseField* RowField(TnuvVirtualNode* ANode) const;
    /// The row's look from its mapping and its check.
    TDODRowLook RowLook(TnuvVirtualNode* ANode) const;

    std::string FTableName;
    std::string FTableAlias;
    std::string FTableFieldPrefix;
    TDatabaseFieldList FTableFields;

  protected:
    void InternalInit() override;
    void InternalActionInitGridMain() override;
    void InternalActionRefresh() override;
    void InternalActionDisplay() override;
    const TnuvFormClass* RetrieveEditClass() override;

    void DoSaveCreateNewTableFields();
    void DoSaveDeleteUncheckedTableFields();

  private:
    /// The texts the rows were read for; empty after a failed refresh.
    std::optional<std::pair<std::string, std::string>> FColumnsReadFor;

    static bool IsChecked(const TnuvVirtualNode* ANode) noexcept;
};

} // namespace nuv
