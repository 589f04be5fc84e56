#pragma once

#include "objwright/FDODLibCommonEdit.h"

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSplitter;

namespace nuv
{

class TDODLibEditView;
class TfrmDODViewEditTableFieldList;

/// The view dialog: name, key field and description of a view, and which table fields it contains (a
/// check list). Works on a copy of the whole view (FDODView) and writes it back in one step, announced as
/// a batch update of the view (dosView begin, update or add, end; the end also after an error).
class TfrmDODViewEdit : public TfrmDODLibCommonEdit
{
    Q_OBJECT

  public:
    explicit TfrmDODViewEdit(QWidget* AOwner = nullptr);
    ~TfrmDODViewEdit() override;

    QSplitter* spViewHeight = nullptr;
    QWidget* pnlView = nullptr;
    QLineEdit* txtName = nullptr;
    QComboBox* cboPKField = nullptr;
    /// Shown while the chosen key field is not the main table's key field: such a key may repeat in the
    /// view's rows.
    QLabel* lblPKWarning = nullptr;
    QPlainTextEdit* txtDescription = nullptr;
    QWidget* pnlDODFields = nullptr;
    TfrmDODViewEditTableFieldList* FFrmDODFields = nullptr;

    /// The working view, with a fresh ID until an existing view is loaded into it.
    TDODLibEditView& GetDODView() const noexcept { return *FDODView; }

  protected:
    void FormCreate() override;
    void DataLoad() override;
    void DataDisplay() override;
    void DataStore() override;
    /// Refuses an empty name and one another object of the definition has (ignoring case).
    bool DataValidate(std::string& AMessage, TnuvProtocolList& AProtocol) override;
    void DataSave() override;

    std::unique_ptr<TDODLibEditView> FDODView;

  private:
    void WriteBack();
    /// Offers the fields the view will have with the current checks as key fields; the chosen one stays
    /// chosen while it is among them.
    void UpdatePKFieldList();
    void ShowPKWarning();
};

} // namespace nuv
