#pragma once

#include "forms/nuvFCommonEditHost.h"
#include "forms/nuvVirtualTreeview.h"

#include <QPointer>

class QLabel;
class QMenu;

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

    TnuvVirtualTreeview* grdMain() const noexcept { return FgrdMain; }
    bool FilterPanelFocused() const noexcept { return FFilterPanelFocused; }

    QWidget* pnlMainTop = nullptr;
    QWidget* pnlFilter = nullptr;
    QWidget* pnlTitle = nullptr;
    QWidget* pnlTitleBar = nullptr;
    QLabel* lblTitel = nullptr;
    QLabel* lblRecordCountInfo = nullptr;
    QWidget* pnlBottom = nullptr;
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
    QMetaObject::Connection FFilterFocusConnection;
};

} // namespace nuv
