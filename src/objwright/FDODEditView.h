#pragma once

// The page of one view in the definition workspace: the view's name and description, its fields, and its
// order-by and group-by entries side by side below them, and the view's select statement under those.
// Fields are edited one by one in the view field dialog (FDODViewFieldEdit); "View Testen" runs the view
// against the database (FDODViewTestContainer).

#include "dodedit/DODLibObserver.h"
#include "objwright/FDODLibCommonList.h"

#include <cstdint>
#include <memory>
#include <string>

class QLineEdit;
class QPlainTextEdit;
class QSplitter;
class QToolBar;

namespace nuv
{

class TDODLibEditView;
class TDODLibEditViewField;
class TfrmDODViewOrderByList;
class TfrmDODViewGroupByList;

/// The view page (caption "View"). Works directly on the definition's view object; it neither owns nor
/// frees the view, which may be deleted before the page (the workspace closes the page then). Each row
/// holds a display copy of a view field (TDODRowData<TDODLibEditViewField>).
///
/// A view field whose table field no longer exists fails the display with the model's error, as before,
/// but its row is still shown (unlinked, named by its field name) after the rows before it, so that the
/// user can focus it and delete it.
///
/// Use: create it with nuvCreateForm / a container's AddForm, then SetDODMain(definition) and
/// SetDODView(view). The page refreshes itself when the view dialog ends a batch update of its view. The
/// SQL pane (txtSQL) shows the view's select as the definition stands, written anew after every change
/// the definition announces; a definition the select cannot be built from shows the message instead.
class TfrmDODViewFieldList : public TfrmDODLibCommonList
{
    Q_OBJECT

  public:
    explicit TfrmDODViewFieldList(QWidget* AOwner = nullptr);
    /// Unregisters the page's observer; the view is not touched.
    ~TfrmDODViewFieldList() override;

    TVariant GetPKValue() override;
    void SetPKValue(const TVariant& AValue) override;

    /// Stores the definition and hands it to the order-by and group-by lists.
    void SetDODMain(TDODLibDataObjectDefinition* ADODMain) override;
    /// The view shown (borrowed); registers the page for the end of the view's batch updates.
    void SetDODView(TDODLibEditView* ADODView);
    TDODLibEditView* GetDODView() const noexcept { return FDODView; }

    /// Observer callback: refreshes the page.
    void OnEndUpdateViewNotification(TDODObserverSenderOfEvent ASenderOfEvent, TDODObserverTypeOfEvent ATypeOfEvent,
                                     std::int32_t AObjectID);
    /// Observer callback for any change of the definition: writes the SQL pane anew.
    void OnDefinitionChangeNotification(TDODObserverSenderOfEvent ASenderOfEvent, TDODObserverTypeOfEvent ATypeOfEvent,
                                        std::int32_t AObjectID);
    /// Writes the view's select as the definition stands into the SQL pane.
    void ShowSQL();

    /// "View Testen": opens a test window on the view (not modal, owned by the page) and runs it. An error
    /// before the window shows propagates and leaves no window; an error of the first run is shown in a box
    /// over the window, which stays.
    void actViewTestExecute();
    /// Keeps the order-by and group-by lists at half of the bottom panel each.
    void pnlFieldListBottomResize();

    QWidget* pnlViewData = nullptr;
    QLineEdit* txtName = nullptr;
    QPlainTextEdit* txtDescription = nullptr;
    QSplitter* spFieldListBottomHeight = nullptr;
    QWidget* pnlFieldListBottom = nullptr;
    QSplitter* spOrderByWidth = nullptr;
    QWidget* pnlOrderByList = nullptr;
    QWidget* pnlGroupByList = nullptr;
    QWidget* pnlSQL = nullptr;
    QPlainTextEdit* txtSQL = nullptr;
    TnuvAction* actViewTest = nullptr;

    TfrmDODViewOrderByList* FFrmOrderBy = nullptr;
    TfrmDODViewGroupByList* FFrmGroupBy = nullptr;
    TDODLibEditView* FDODView = nullptr;

  protected:
    void InternalAfterConstruction() override;
    void InternalActionInitGridMain() override;
    void InternalActionRefresh() override;
    void InternalActionDisplay() override;
    void InternalActionDelete() override;
    void DoBeforeEdit(TnuvFrmCommonEdit* AEditForm, TnuvEditMode AEditMode) override;
    const TnuvFormClass* RetrieveEditClass() override;

    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

  private:
    void grdMainGetText(TnuvVirtualNode* ANode, int AColumn, std::string& ACellText);
    void CreateLayout();
};

/// The name the workspace uses for the view page.
using TfrmDODEditView = TfrmDODViewFieldList;

} // namespace nuv
