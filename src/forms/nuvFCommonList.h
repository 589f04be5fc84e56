#pragma once

#include "forms/nuvFCommonEditHost.h"
#include "forms/nuvVirtualTreeview.h"

#include <QPointer>

class QLabel;
class QMenu;
class QTimer;

namespace nuv
{

/// The base of every list: rows in a tree grid, the actions refresh (F5), edit (Ctrl+E), new (Ctrl+N)
/// and delete, a popup menu on the grid, optional title bar with record count, filter panel and top and
/// bottom panels. Refresh, display, edit and delete run in a fixed order; a derived list implements the
/// data-specific steps.
///
/// A derived list: put controls on pnlMainTop / pnlFilter / pnlBottom (their layouts are there) and show
/// the panels, set lblTitel's text; implement GetPKValue, SetPKValue, RetrieveEditHostClass and
/// RetrieveEditClass; add columns in InternalActionInitGridMain, load in InternalActionRefresh, add nodes
/// in InternalActionDisplay (grdMain()->AddChild, SetNodeData) and answer the texts through
/// grdMain()->OnGetText (bound in InternalInit, for instance). Create it with nuvCreateForm or a form class.
class TnuvFrmCommonList : public TfrmCommon
{
    Q_OBJECT

  public:
    explicit TnuvFrmCommonList(QWidget* AOwner = nullptr);
    ~TnuvFrmCommonList() override;

    /// The key of the focused row; empty or Null when no row is focused.
    virtual TVariant GetPKValue() = 0;
    /// Focuses the row with the given key (through SelectNode).
    virtual void SetPKValue(const TVariant& AValue) = 0;

    void ActionRefresh();
    void ActionDisplay();
    void ActionEdit(TnuvEditMode AEditMode);
    void ActionDelete();
    void ActionInitGridMain();
    int AddGridMainColumn(const QString& ACaption, int AWidth);
    /// Focuses, selects, expands and scrolls the node into view; nullptr clears the focus.
    void SelectNode(TnuvVirtualNode* ANode);
    void DoBeforeScroll(bool& AAllowed);
    void DoAfterScroll();
    /// Sets the record-count caption and the mask it is made from ("$RecordCount" is the placeholder).
    void SetRecordCountMask(const QString& AMask);
    /// Shows the status line lblGridStatus at the right of pnlBottom (and pnlBottom): the grid's row count,
    /// how many rows hold selected cells, and the count, sum, average, minimum and maximum of the selected
    /// cells that hold numbers, in the form the grid shows numbers. It follows the grid's rows and selection
    /// by itself, once the events that change them are handled. Call it once the grid exists (InternalInit).
    void ShowGridStatus();
    /// Sets lblGridStatus's text from the grid now.
    void UpdateGridStatus();

    TnuvVirtualTreeview* grdMain() const noexcept { return FgrdMain; }
    bool FilterPanelFocused() const noexcept { return FFilterPanelFocused; }

    QWidget* pnlMainTop = nullptr;
    QWidget* pnlFilter = nullptr;
    QWidget* pnlTitle = nullptr;
    QWidget* pnlTitleBar = nullptr;
    QLabel* lblTitel = nullptr;
    QLabel* lblRecordCountInfo = nullptr;
    QWidget* pnlBottom = nullptr;
    /// The status line; nullptr until ShowGridStatus.
    QLabel* lblGridStatus = nullptr;
    QWidget* pnlMain = nullptr;
    TnuvAction* actRefresh = nullptr;
    TnuvAction* actEdit = nullptr;
    TnuvAction* actNew = nullptr;
    TnuvAction* actDelete = nullptr;
    QMenu* mnuPopGridMain = nullptr;

  protected:
    /// The grid class; called once, when the form is constructed.
    virtual TnuvVirtualTreeviewClass GetGrdMainClass();
    virtual void FilterApply() {}
    virtual void InternalActionInitGridMain() {}
    virtual void InternalActionRefresh() {}
    /// Adds the nodes; the grid is empty and in update mode.
    virtual void InternalActionDisplay() {}
    /// Shows the number of root nodes in the title bar's record count.
    void ShowRecordCount();
    virtual void InternalActionDelete() {}
    virtual void InternalBeforeScroll(bool& /*AAllowed*/) {}
    virtual void InternalAfterScroll() {}
    virtual void DoBeforeRefresh() {}
    virtual void DoAfterRefresh() {}
    virtual void DoBeforeEdit(TnuvFrmCommonEdit* /*AEditForm*/, TnuvEditMode /*AEditMode*/) {}
    virtual void DoAfterEdit(TnuvFrmCommonEdit* /*AEditForm*/, TnuvEditMode /*AEditMode*/) {}
    virtual const TnuvFormClass* RetrieveEditHostClass() = 0;
    /// The edit form class of the records, or nullptr: then edit and new do nothing.
    virtual const TnuvFormClass* RetrieveEditClass() = 0;

    void InternalAfterConstruction() override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

    TnuvVirtualTreeview* FgrdMain = nullptr;
    bool FFilterPanelFocused = false;
    QString FRecordCountMask;

  private:
    void CreateLayout();
    void CreateActions();
    void BindGridEvents();
    void FilterFocusChanged();
    QPointer<QWidget> FFilterFocusWidget;
    /// Gathers the changes of one event into one update of the status line: a selection dragged over
    /// thousands of rows changes with every mouse move.
    QTimer* FGridStatusTimer = nullptr;
    QMetaObject::Connection FFilterFocusConnection;
};

} // namespace nuv
