#pragma once

#include <QColor>
#include <QLocale>
#include <QTreeView>

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QCollator;
class QMenu;
class QPainter;

namespace nuv
{

class TnuvVirtualTreeModel;
class TnuvVirtualTreeview;

enum class TnuvCheckType : std::uint8_t
{
    ctNone,
    ctCheckBox
};

enum class TnuvCheckState : std::uint8_t
{
    csUncheckedNormal,
    csCheckedNormal,
    csMixedNormal
};

/// A node of the tree grid: its place in the tree, its check box and its per-node data. The grid owns
/// its nodes; a node pointer stays valid until the node is cleared.
class TnuvVirtualNode
{
  public:
    TnuvVirtualNode* Parent() const noexcept { return FParent; }
    /// The position among its siblings.
    int Index() const noexcept { return FIndex; }
    int ChildCount() const noexcept { return static_cast<int>(FChildren.size()); }
    TnuvVirtualNode* Child(int AIndex) const { return FChildren.at(AIndex).get(); }

    TnuvCheckType CheckType = TnuvCheckType::ctNone;
    TnuvCheckState CheckState = TnuvCheckState::csUncheckedNormal;
    /// The per-node data; read it with TnuvVirtualTreeview::GetNodeData<T>.
    std::any Data;

  private:
    friend class TnuvVirtualTreeview;
    friend class TnuvVirtualTreeModel;
    TnuvVirtualNode* FParent = nullptr;
    int FIndex = 0;
    /// The position it was added at: the order an unsorted grid shows.
    int FAddedIndex = 0;
    std::vector<std::unique_ptr<TnuvVirtualNode>> FChildren;
};

/// What a cell is sorted by: nothing (before everything else), a number, or a text (German collation, case
/// ignored, digit runs compared as numbers).
struct TnuvSortKey
{
    enum TKind : std::uint8_t
    {
        skNone,
        skNumber,
        skText
    };
    TKind Kind = skNone;
    double Number = 0;
    QString Text;
};

/// What the selected cells of a grid hold.
struct TnuvSelectionSummary
{
    /// The grid's root nodes.
    int RowCount = 0;
    /// The rows that hold a selected cell.
    int SelectedRowCount = 0;
    /// The selected cells that hold a number; empty and Null cells hold none.
    int NumberCount = 0;
    double Sum = 0;
    double Minimum = 0;
    double Maximum = 0;
};

/// A header column of the grid.
struct TnuvVirtualTreeColumn
{
    QString Text;
    int Width = 100;
    Qt::Alignment Alignment = Qt::AlignLeft;
};

/// The framework's tree grid: a QTreeView over its own node model. Cell texts are asked for when a cell
/// is painted (DoGetText / OnGetText); nothing is cached. Nodes are added between BeginUpdate and
/// EndUpdate as one model reset, or one by one outside an update.
/// Defaults: tooltips for cut-off cells, "Keine Daten geladen" in an empty grid, solid grid lines,
/// full-row selection, a clearly visible selection while unfocused, header double-click resize, flat list.
/// Keys beyond the tree view's own: Ctrl+C (also Ctrl+Shift+C, for lists that give Ctrl+C an action of
/// their own) copies the selection, F6 sorts by the focused column, Shift+Space widens selected cells to
/// their rows; the header's context menu copies a column and sorts by it.
class TnuvVirtualTreeview : public QTreeView
{
    Q_OBJECT

  public:
    enum THintMode
    {
        hmDefault,
        hmHint,
        hmTooltip
    };
    enum TLineStyle
    {
        lsDotted,
        lsSolid
    };
    enum TPaintOption : unsigned
    {
        toShowTreeLines = 1u << 0,
        toShowHorzGridLines = 1u << 1,
        toShowVertGridLines = 1u << 2,
        toGhostedIfUnfocused = 1u << 3
    };
    enum TSelectionOption : unsigned
    {
        toFullRowSelect = 1u << 0,
        toMultiSelect = 1u << 1
    };
    enum THeaderOption : unsigned
    {
        hoDblClickResize = 1u << 0,
        hoVisible = 1u << 1
    };

    explicit TnuvVirtualTreeview(QWidget* AOwner = nullptr);
    ~TnuvVirtualTreeview() override;

    // Nodes
    /// Frees every node (OnFreeNode first); focus and selection go with them.
    void Clear();
    /// Appends a node under AParent (nullptr: the root) and returns it.
    TnuvVirtualNode* AddChild(TnuvVirtualNode* AParent);
    /// Appends ACount nodes under the root as one insertion and returns the first (nullptr for none): for
    /// a list that grows while it is shown, whose scroll position, focus and selection stay. Outside an
    /// update the new nodes are not sorted.
    TnuvVirtualNode* AddRootNodes(int ACount);
    TnuvVirtualNode* GetFirst() const;
    /// The next node in tree order (children first), or nullptr after the last.
    TnuvVirtualNode* GetNext(const TnuvVirtualNode* ANode) const;
    int RootNodeCount() const;
    TnuvVirtualNode* FocusedNode() const;
    /// Focuses ANode (nullptr clears the focus); OnFocusChanging may refuse the change.
    void SetFocusedNode(TnuvVirtualNode* ANode);
    bool Selected(const TnuvVirtualNode* ANode) const;
    void SetSelected(TnuvVirtualNode* ANode, bool ASelected);
    bool Expanded(const TnuvVirtualNode* ANode) const;
    void SetExpanded(TnuvVirtualNode* ANode, bool AExpanded);
    void ScrollIntoView(TnuvVirtualNode* ANode, bool ACenter);
    /// Repaints a node's cells, so that their texts are asked for again.
    void InvalidateNode(TnuvVirtualNode* ANode);
    void BeginUpdate();
    /// Ends an update; the last EndUpdate shows the changes and applies focus, selection and expansion
    /// that were set meanwhile.
    void EndUpdate();
    bool IsUpdating() const noexcept { return FUpdateCount > 0; }

    template <class T> T* GetNodeData(TnuvVirtualNode* ANode) const
    {
        return ANode ? std::any_cast<T>(&ANode->Data) : nullptr;
    }
    template <class T> T& SetNodeData(TnuvVirtualNode* ANode, T AValue)
    {
        return ANode->Data.emplace<T>(std::move(AValue));
    }

    // Header columns
    int ColumnCount() const noexcept { return static_cast<int>(FColumns.size()); }
    /// Appends a column and returns its index. Virtual so that a grid can keep its own column objects.
    virtual int AddColumn(const QString& ACaption, int AWidth);
    virtual void ClearColumns();
    const TnuvVirtualTreeColumn& Column(int AIndex) const { return FColumns.at(AIndex); }
    void SetColumnCaption(int AIndex, const QString& ACaption);
    void SetColumnWidth(int AIndex, int AWidth);
    int ColumnWidth(int AIndex) const;
    void SetColumnAlignment(int AIndex, Qt::Alignment AAlignment);

    // Options
    THintMode HintMode = hmDefault;
    bool ShowHint = false;
    QString EmptyListMessage;
    TLineStyle LineStyle = lsDotted;
    QColor GridLineColor{0xD8, 0xD8, 0xD8};
    unsigned PaintOptions() const noexcept { return FPaintOptions; }
    void SetPaintOptions(unsigned AOptions);
    unsigned SelectionOptions() const noexcept { return FSelectionOptions; }
    void SetSelectionOptions(unsigned AOptions);
    unsigned HeaderOptions() const noexcept { return FHeaderOptions; }
    void SetHeaderOptions(unsigned AOptions);
    QColor UnfocusedSelectionColor;
    QColor UnfocusedSelectionBorderColor;
    int Indent() const { return indentation(); }
    void SetIndent(int AIndent) { setIndentation(AIndent); }
    /// The indent as it was at construction; used when tree display is switched on.
    unsigned FDefaultTreeIndent = 0;
    bool DisplayAsTree() const;
    void SetDisplayAsTree(bool AValue);
    void SetPopupMenu(QMenu* AMenu) { FPopupMenu = AMenu; }
    QMenu* PopupMenu() const noexcept { return FPopupMenu; }

    /// The column the nodes are sorted by, -1 for the order they were added in.
    int SortColumn() const noexcept { return FSortColumn; }
    Qt::SortOrder SortDirection() const noexcept { return FSortDirection; }
    /// Sorts the nodes of every level by AColumn (-1: the order they were added in); nodes with equal keys
    /// keep that order. Focus and selection stay on their nodes. The sort is kept: nodes added in an
    /// update are sorted when it ends. A click on a column header sorts by that column, a second click
    /// descending, a third back to the order of adding.
    void SortTree(int AColumn, Qt::SortOrder ADirection);
    /// The locale whose collation sorts texts: the system's when it is German, else German (Germany).
    static QLocale SortLocale();

    /// The selection as tab-separated text, as the grid shows it: a line of the captions of the columns that
    /// hold a selected cell, then one line per row that holds one, in the order shown; a cell of such a row
    /// and column that is not selected itself stays empty. Without selection the focused row (the focused
    /// cell where cells are selected one by one). A single cell selected on its own is copied bare: its text
    /// without caption or line break. Tabs and line breaks inside a cell become blanks. Empty without any.
    QString SelectionAsText() const;
    /// Puts SelectionAsText on the clipboard (Ctrl+C); nothing when it is empty.
    void CopySelectionToClipboard() const;
    /// The column's caption, then its text in every row, in the order shown.
    QString ColumnAsText(int AColumn) const;
    /// Puts ColumnAsText on the clipboard (the header's context menu).
    void CopyColumnToClipboard(int AColumn) const;
    /// Sorts by the focused cell's column (the first one without focus), ascending, or descending when the
    /// grid is sorted ascending by that column already (F6).
    void SortByFocusedColumn();
    /// The row count and what the selected cells hold; the numbers as OnGetCellNumber tells them.
    TnuvSelectionSummary SelectionSummary();

    /// The full text of a cell when it does not fit its cell, else an empty text (the tooltip shown).
    QString CutOffCellText(TnuvVirtualNode* ANode, int AColumn) const;
    /// The model index of a node's cell (invalid for nullptr).
    QModelIndex IndexOf(const TnuvVirtualNode* ANode, int AColumn = 0) const;
    TnuvVirtualNode* NodeOf(const QModelIndex& AIndex) const;

    // Events, one handler each.
    std::function<void(TnuvVirtualNode* ANode, int AColumn, std::string& ACellText)> OnGetText;
    std::function<void(TnuvVirtualNode* ANode)> OnFreeNode;
    std::function<void(TnuvVirtualNode* AOldNode, TnuvVirtualNode* ANewNode, bool& AAllowed)> OnFocusChanging;
    std::function<void(TnuvVirtualNode* ANode)> OnFocusChanged;
    std::function<void(TnuvVirtualNode* ANode)> OnNodeDblClick;
    /// Set AKey to a null character to consume the key.
    std::function<void(QChar& AKey)> OnKeyPress;
    /// Set AKey to 0 to consume the key.
    std::function<void(int& AKey, Qt::KeyboardModifiers AShift)> OnKeyDown;
    std::function<void(Qt::MouseButton AButton, Qt::KeyboardModifiers AShift, const QPoint& APos)> OnMouseUp;
    std::function<void(QPainter& APainter, TnuvVirtualNode* ANode, int AColumn, const QRect& ACellRect)>
        OnBeforeCellPaint;
    std::function<void(TnuvVirtualNode* ANode)> OnChecked;
    /// What a cell is sorted by; without a handler the cell's text.
    std::function<void(TnuvVirtualNode* ANode, int AColumn, TnuvSortKey& AKey)> OnGetSortKey;
    /// The number a cell holds, asked for the selection summary (ANumber left empty: none). Without a
    /// handler the cell's text read as a German number ("1.234,5").
    std::function<void(TnuvVirtualNode* ANode, int AColumn, std::optional<double>& ANumber)> OnGetCellNumber;
    /// The look of a cell's text, asked for at paint time: change AFont or set AColor (left invalid: the
    /// default colour).
    std::function<void(TnuvVirtualNode* ANode, int AColumn, QFont& AFont, QColor& AColor)> OnPaintText;

  protected:
    /// The text of a cell, asked for at paint time; the base asks OnGetText. AColumn is -1 without columns.
    virtual void DoGetText(TnuvVirtualNode* ANode, int AColumn, std::string& ACellText);
    /// What a cell is sorted by; the base asks OnGetSortKey, else takes the cell's text.
    virtual void DoGetSortKey(TnuvVirtualNode* ANode, int AColumn, TnuvSortKey& AKey);
    /// The number a cell holds; the base asks OnGetCellNumber, else reads the cell's text.
    virtual std::optional<double> DoGetCellNumber(TnuvVirtualNode* ANode, int AColumn);
    /// Called for every node before it is freed; the base calls OnFreeNode.
    virtual void DoFreeNode(TnuvVirtualNode* ANode);
    virtual bool DoFocusChanging(TnuvVirtualNode* AOldNode, TnuvVirtualNode* ANewNode);
    virtual void DoBeforeCellPaint(QPainter& APainter, TnuvVirtualNode* ANode, int AColumn, const QRect& ACellRect);

    void keyPressEvent(QKeyEvent* AEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;
    void paintEvent(QPaintEvent* AEvent) override;
    bool viewportEvent(QEvent* AEvent) override;

  private:
    struct TSelectedCells;
    friend class TnuvVirtualTreeModel;
    friend class TnuvVirtualTreeDelegate;
    friend class TnuvVirtualSelectionModel;
    void FreeChildren(TnuvVirtualNode& ANode);
    void ApplyColumnWidths();
    void ChangeColumns(const std::function<void()>& AChange);
    void RunOrDefer(std::function<void()> AOperation);
    void SortChildren(TnuvVirtualNode& AParent, int AColumn, const QCollator& ACollator);
    void ApplySort();
    /// Toggles the check box of the focused node; false when it has none.
    bool ToggleFocusedCheckBox();
    void ShowSortIndicator();
    /// The selected cells; with AOrFocused the focused row or cell when nothing is selected.
    TSelectedCells SelectedCells(bool AOrFocused) const;
    QString CellText(TnuvVirtualNode* ANode, int AColumn) const;
    /// Selects every column of the rows that hold a selected cell.
    void SelectRowsOfSelection();
    void ShowHeaderMenu(const QPoint& APos);
    /// The grid's own keys (copy, sort, rows of the selection); false for any other key.
    bool HandleGridKey(const QKeyEvent& AEvent);

    TnuvVirtualTreeModel* FModel = nullptr;
    TnuvVirtualNode FRoot;
    std::vector<TnuvVirtualTreeColumn> FColumns;
    unsigned FPaintOptions = 0;
    unsigned FSelectionOptions = 0;
    unsigned FHeaderOptions = hoVisible;
    QMenu* FPopupMenu = nullptr;
    int FSortColumn = -1;
    Qt::SortOrder FSortDirection = Qt::AscendingOrder;
    int FUpdateCount = 0;
    bool FResetOpen = false;
    TnuvVirtualNode* FPendingFocus = nullptr;
    std::vector<std::function<void()>> FDeferred;
};

/// A class reference for grids.
using TnuvVirtualTreeviewClass = TnuvVirtualTreeview* (*)(QWidget* AOwner);
template <class T> TnuvVirtualTreeview* nuvNewGrid(QWidget* AOwner)
{
    return new T(AOwner);
}

} // namespace nuv
