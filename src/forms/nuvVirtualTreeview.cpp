/*
 * Holds the grid's nodes in a tree of owned nodes under an invisible root and shows them in a
 * QTreeView through a model whose indexes point straight at the nodes, with cell texts asked from
 * handlers only when Qt needs them. Structural changes between BeginUpdate and EndUpdate open one
 * model reset that stays open to the end. Calls that need valid indexes (focus, selection,
 * expansion, scrolling) are queued meanwhile and run after EndUpdate has closed the reset,
 * restored the column widths and re-sorted. A custom selection model lets a handler refuse a focus
 * change. The delegate adds grid lines and an unfocused selection colour, and copying, summaries
 * and sorting all work on the node tree rather than on Qt's rows.
 */
#include "forms/nuvVirtualTreeview.h"

#include "forms/nuvFSupport.h"
#include "forms/nuvFormsConsts.h"

#include <QAbstractItemModel>
#include <QClipboard>
#include <QCollator>
#include <QGuiApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_map>

namespace nuv
{

// The node model: indexes point at the grid's nodes; texts are asked for in data(), at paint time.
class TnuvVirtualTreeModel : public QAbstractItemModel
{
  public:
    // Parented to the grid, so Qt deletes the model with it; every lookup goes through FGrid's
    // root and columns.
    explicit TnuvVirtualTreeModel(TnuvVirtualTreeview* AGrid) : QAbstractItemModel(AGrid), FGrid(AGrid) {}

    QModelIndex index(int ARow, int AColumn, const QModelIndex& AParent = {}) const override
    {
        // An invalid parent stands for the grid's invisible root, which has no index of its own.
        const TnuvVirtualNode* LParent = AParent.isValid() ? Node(AParent) : &FGrid->FRoot;
        // Rows or columns out of range give an invalid index instead of reading past FChildren.
        if (ARow < 0 || ARow >= LParent->ChildCount() || AColumn < 0 || AColumn >= columnCount())
            return {};
        // The internal pointer is the child node itself, and the row is its position among its
        // siblings.
        return createIndex(ARow, AColumn, LParent->FChildren[ARow].get());
    }
    QModelIndex parent(const QModelIndex& AIndex) const override
    {
        if (!AIndex.isValid())
            return {};
        // Top-level nodes report an invalid parent, as Qt expects, because FRoot is never exposed
        // as an index.
        const TnuvVirtualNode* LParent = Node(AIndex)->FParent;
        return LParent == &FGrid->FRoot ? QModelIndex() : MakeIndex(LParent, 0);
    }
    int rowCount(const QModelIndex& AParent = {}) const override
    {
        // Only column 0 carries children, following Qt's tree convention; other columns report
        // none.
        if (AParent.column() > 0)
            return 0;
        return AParent.isValid() ? Node(AParent)->ChildCount() : FGrid->FRoot.ChildCount();
    }
    // At least one column, so nodes still appear in a grid with no columns defined; GridColumn
    // then hands handlers column -1.
    int columnCount(const QModelIndex& = {}) const override { return std::max(1, FGrid->ColumnCount()); }

    QVariant data(const QModelIndex& AIndex, int ARole) const override
    {
        TnuvVirtualNode* LNode = Node(AIndex);
        if (!LNode)
            return {};
        switch (ARole)
        {
        case Qt::DisplayRole: {
            std::string LText;
            // The text is fetched fresh on each paint from DoGetText; with no columns the handler
            // is asked for column -1.
            FGrid->DoGetText(LNode, GridColumn(AIndex.column()), LText);
            return ToQt(LText);
        }
        case Qt::TextAlignmentRole:
            // The column's horizontal alignment is combined with vertical centring.
            return QVariant::fromValue(ColumnAlignment(AIndex.column()) | Qt::AlignVCenter);
        case Qt::FontRole:
        case Qt::ForegroundRole: {
            // OnPaintText runs once per role, so twice per cell, each time starting from the grid
            // font and an invalid colour.
            if (!FGrid->OnPaintText)
                return {};
            QFont LFont = FGrid->font();
            QColor LColor;
            FGrid->OnPaintText(LNode, GridColumn(AIndex.column()), LFont, LColor);
            // Only values the handler changed are returned, so the style's defaults apply to all
            // other cells.
            if (ARole == Qt::FontRole)
                return LFont == FGrid->font() ? QVariant() : QVariant(LFont);
            return LColor.isValid() ? QVariant(LColor) : QVariant();
        }
        case Qt::CheckStateRole:
            // Only column 0 shows a check box, and only for nodes whose CheckType is not ctNone.
            if (AIndex.column() == 0 && LNode->CheckType != TnuvCheckType::ctNone)
                return ToQtCheckState(LNode->CheckState);
            return {};
        default:
            return {};
        }
    }
    bool setData(const QModelIndex& AIndex, const QVariant& AValue, int ARole) override
    {
        TnuvVirtualNode* LNode = Node(AIndex);
        // Only check-state changes on checkable nodes are accepted; the grid never edits cell
        // text.
        if (!LNode || ARole != Qt::CheckStateRole || LNode->CheckType == TnuvCheckType::ctNone)
            return false;
        const auto LState = static_cast<Qt::CheckState>(AValue.toInt());
        // Any state other than checked or partially checked, including an unexpected integer,
        // becomes unchecked.
        LNode->CheckState = LState == Qt::Checked            ? TnuvCheckState::csCheckedNormal
                            : LState == Qt::PartiallyChecked ? TnuvCheckState::csMixedNormal
                                                             : TnuvCheckState::csUncheckedNormal;
        // The view repaints the box before OnChecked runs, and the node already holds its new
        // state when the handler sees it.
        emit dataChanged(AIndex, AIndex, {Qt::CheckStateRole});
        if (FGrid->OnChecked)
            nuvRunGuarded([&] { FGrid->OnChecked(LNode); });
        return true;
    }
    Qt::ItemFlags flags(const QModelIndex& AIndex) const override
    {
        if (!AIndex.isValid())
            return Qt::NoItemFlags;
        // No ItemIsEditable flag: cells are only shown, never edited in place.
        Qt::ItemFlags LFlags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (AIndex.column() == 0 && Node(AIndex)->CheckType != TnuvCheckType::ctNone)
            LFlags |= Qt::ItemIsUserCheckable;
        return LFlags;
    }
    QVariant headerData(int ASection, Qt::Orientation AOrientation, int ARole) const override
    {
        // Vertical headers and sections past the defined columns have no data.
        if (AOrientation != Qt::Horizontal || ASection < 0 || ASection >= FGrid->ColumnCount())
            return {};
        // The tip shows a caption whole where the header clips it to its column.
        if (ARole == Qt::DisplayRole || ARole == Qt::ToolTipRole)
            return FGrid->FColumns[ASection].Text;
        if (ARole == Qt::TextAlignmentRole)
            return QVariant::fromValue(ColumnAlignment(ASection) | Qt::AlignVCenter);
        return {};
    }

    TnuvVirtualNode* Node(const QModelIndex& AIndex) const
    {
        // Indexes of another model yield nullptr rather than a wrong cast of their internal
        // pointer.
        return AIndex.isValid() && AIndex.model() == this ? static_cast<TnuvVirtualNode*>(AIndex.internalPointer())
                                                          : nullptr;
    }
    QModelIndex MakeIndex(const TnuvVirtualNode* ANode, int AColumn) const
    {
        // The row comes from FIndex, so FIndex must match the node's position in its parent;
        // SortChildren renumbers after moving nodes.
        return ANode ? createIndex(ANode->FIndex, AColumn, const_cast<TnuvVirtualNode*>(ANode)) : QModelIndex();
    }
    void BeginReset() { beginResetModel(); }
    void EndReset() { endResetModel(); }
    void BeginInsert(const TnuvVirtualNode* AParent, int ARow, int ALastRow = -1)
    {
        // With the default ALastRow of -1 a single row is announced; for example ARow 3 and
        // ALastRow 7 announce rows 3 to 7.
        beginInsertRows(AParent == &FGrid->FRoot ? QModelIndex() : MakeIndex(AParent, 0), ARow,
                        std::max(ARow, ALastRow));
    }
    void EndInsert() { endInsertRows(); }
    // Tells the header that every section's caption or alignment may have changed.
    void HeaderChanged() { emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1); }
    /// Runs AReorder, which moves nodes among their siblings, as a layout change: indexes kept by the
    /// view (focus, selection) follow their nodes.
    void Reorder(const std::function<void()>& AReorder)
    {
        emit layoutAboutToBeChanged();
        // The persistent indexes still hold their node pointers, and those pointers survive the
        // reorder.
        const QModelIndexList LOld = persistentIndexList();
        AReorder();
        QModelIndexList LNew;
        LNew.reserve(LOld.size());
        for (const QModelIndex& LIndex : LOld)
            LNew.append(MakeIndex(Node(LIndex), LIndex.column()));
        changePersistentIndexList(LOld, LNew);
        emit layoutChanged();
    }

  private:
    // -1 tells handlers that the grid has no columns, even though the model shows one.
    int GridColumn(int AColumn) const { return FGrid->ColumnCount() == 0 ? -1 : AColumn; }
    Qt::Alignment ColumnAlignment(int AColumn) const
    {
        // The column shown for a grid without columns is left-aligned.
        return AColumn < FGrid->ColumnCount() ? FGrid->FColumns[AColumn].Alignment : Qt::AlignLeft;
    }
    static Qt::CheckState ToQtCheckState(TnuvCheckState AState)
    {
        // Any state other than checked or mixed is shown unchecked.
        return AState == TnuvCheckState::csCheckedNormal ? Qt::Checked
               : AState == TnuvCheckState::csMixedNormal ? Qt::PartiallyChecked
                                                         : Qt::Unchecked;
    }

    TnuvVirtualTreeview* FGrid;
};

// Lets the grid refuse a change of the focused node; a refused change also leaves the selection alone.
class TnuvVirtualSelectionModel : public QItemSelectionModel
{
  public:
    TnuvVirtualSelectionModel(QAbstractItemModel* AModel, TnuvVirtualTreeview* AGrid)
        : QItemSelectionModel(AModel, AGrid), FGrid(AGrid)
    {
    }
    using QItemSelectionModel::select;

    void setCurrentIndex(const QModelIndex& AIndex, QItemSelectionModel::SelectionFlags ACommand) override
    {
        // Both nodes are looked up before asking, because a change of column within the same node
        // is not a focus change.
        TnuvVirtualNode* LOld = FGrid->NodeOf(currentIndex());
        TnuvVirtualNode* LNew = FGrid->NodeOf(AIndex);
        bool LAllowed = true;
        // The handler runs only when the focused node changes, and runs guarded so an exception
        // there cannot escape into Qt.
        if (LOld != LNew)
            nuvRunGuarded([&] { LAllowed = FGrid->DoFocusChanging(LOld, LNew); });
        if (!LAllowed)
        {
            // A refused change sets the lock, so the selection calls that follow it are dropped as
            // well, the grid's own SetSelected included, until some later focus change is allowed.
            FLocked = true;
            return;
        }
        FLocked = false;
        QItemSelectionModel::setCurrentIndex(AIndex, ACommand);
    }
    void select(const QItemSelection& ASelection, QItemSelectionModel::SelectionFlags ACommand) override
    {
        // Selection requests are ignored while the last focus change stands refused.
        if (!FLocked)
            QItemSelectionModel::select(ASelection, ACommand);
    }

  private:
    TnuvVirtualTreeview* FGrid;
    bool FLocked = false;
};

// Paints a cell: the before-paint event, the unfocused selection colour, then the grid lines.
class TnuvVirtualTreeDelegate : public QStyledItemDelegate
{
  public:
    explicit TnuvVirtualTreeDelegate(TnuvVirtualTreeview* AGrid) : QStyledItemDelegate(AGrid), FGrid(AGrid) {}

    QSize sizeHint(const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override
    {
        // Two pixels more than the text needs: the grid line at a row's bottom would hide underscores.
        return QStyledItemDelegate::sizeHint(AOption, AIndex) + QSize(0, 2);
    }

    void paint(QPainter* APainter, const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override
    {
        // The handler paints first, so whatever it draws lies beneath the text and selection
        // painted next.
        FGrid->DoBeforeCellPaint(*APainter, FGrid->NodeOf(AIndex), AIndex.column(), AOption.rect);
        QStyleOptionViewItem LOption(AOption);
        // Applies only while the grid lacks focus, the cell is selected and a colour is set; black
        // text keeps it readable on the lighter colour.
        if (!FGrid->hasFocus() && (LOption.state & QStyle::State_Selected) && FGrid->UnfocusedSelectionColor.isValid())
        {
            LOption.palette.setColor(QPalette::All, QPalette::Highlight, FGrid->UnfocusedSelectionColor);
            LOption.palette.setColor(QPalette::All, QPalette::HighlightedText, Qt::black);
        }
        QStyledItemDelegate::paint(APainter, LOption, AIndex);
        // Lines go on top of the cell's content, using its unchanged rectangle.
        PaintGridLines(*APainter, AOption.rect);
    }

  private:
    void PaintGridLines(QPainter& APainter, const QRect& ARect) const
    {
        // Nothing is drawn unless at least one grid-line option is set.
        const unsigned LOptions = FGrid->PaintOptions();
        if (!(LOptions & (TnuvVirtualTreeview::toShowHorzGridLines | TnuvVirtualTreeview::toShowVertGridLines)))
            return;
        APainter.save();
        // A one-pixel pen in GridLineColor, solid for lsSolid and dotted for any other style.
        APainter.setPen(QPen(FGrid->GridLineColor, 1,
                             FGrid->LineStyle == TnuvVirtualTreeview::lsSolid ? Qt::SolidLine : Qt::DotLine));
        // Each cell draws only its bottom and right edges, so neighbouring cells meet without
        // doubled lines.
        if (LOptions & TnuvVirtualTreeview::toShowHorzGridLines)
            APainter.drawLine(ARect.bottomLeft(), ARect.bottomRight());
        if (LOptions & TnuvVirtualTreeview::toShowVertGridLines)
            APainter.drawLine(ARect.topRight(), ARect.bottomRight());
        APainter.restore();
    }

    TnuvVirtualTreeview* FGrid;
};

TnuvVirtualTreeview::TnuvVirtualTreeview(QWidget* AOwner) : QTreeView(AOwner)
{
    // The model, selection model and delegate are all children of the grid, so they live exactly
    // as long as it does.
    FModel = new TnuvVirtualTreeModel(this);
    setModel(FModel);
    // Must come after setModel, because setModel installs a default selection model of its own.
    setSelectionModel(new TnuvVirtualSelectionModel(FModel, this));
    setItemDelegate(new TnuvVirtualTreeDelegate(this));
    // Uniform heights let the view lay out many rows without measuring each one.
    setUniformRowHeights(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setAllColumnsShowFocus(true);
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    header()->setSectionsClickable(true);
    header()->setSortIndicatorShown(true);
    header()->setSortIndicatorClearable(true);
    // Starts unsorted; -1 hides the indicator.
    header()->setSortIndicator(-1, Qt::AscendingOrder);
    // A header click changes the indicator, and the grid re-sorts its nodes itself rather than
    // through a proxy model.
    connect(header(), &QHeaderView::sortIndicatorChanged, this,
            [this](int ASection, Qt::SortOrder AOrder) { nuvRunGuarded([&] { SortTree(ASection, AOrder); }); });
    // Qt resizes on a double-click of the section handle by itself; the header option decides here.
    disconnect(header(), SIGNAL(sectionHandleDoubleClicked(int)), this, SLOT(resizeColumnToContents(int)));
    connect(header(), &QHeaderView::sectionHandleDoubleClicked, this, [this](int ASection) {
        if (FHeaderOptions & hoDblClickResize)
            resizeColumnToContents(ASection);
    });
    // Keeps FColumns in step with the header, so widths set by dragging survive the resets after
    // which ApplyColumnWidths restores them.
    connect(header(), &QHeaderView::sectionResized, this, [this](int ASection, int, int ANewSize) {
        if (ASection < ColumnCount())
            FColumns[ASection].Width = ANewSize;
    });
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& ACurrent, const QModelIndex& APrevious) {
                // Fires only when the node changes; moving between columns of the same row does
                // not.
                if (NodeOf(ACurrent) != NodeOf(APrevious) && OnFocusChanged)
                    nuvRunGuarded([&] { OnFocusChanged(NodeOf(ACurrent)); });
            });
    header()->setContextMenuPolicy(Qt::CustomContextMenu);
    // The header menu offers copy and sort for the column under the mouse.
    connect(header(), &QWidget::customContextMenuRequested, this, [this](const QPoint& APos) { ShowHeaderMenu(APos); });
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& APos) {
        // Without a popup menu, right clicks in the rows show nothing.
        if (FPopupMenu)
            FPopupMenu->popup(viewport()->mapToGlobal(APos));
    });

    // The framework's defaults.
    HintMode = hmTooltip;
    ShowHint = true;
    EmptyListMessage = ToQt(SnuvEmptyListMessage);
    LineStyle = lsSolid;
    // Whole rows are selected by default.
    SetSelectionOptions(FSelectionOptions | toFullRowSelect);
    // The colour of an active window's caption, so that the selection stays visible without focus.
    UnfocusedSelectionColor = QColor(0x99, 0xB4, 0xD1);
    // The border uses the same colour as the unfocused selection.
    UnfocusedSelectionBorderColor = UnfocusedSelectionColor;
    SetHeaderOptions(FHeaderOptions | hoDblClickResize | hoVisible);
    // Qt's default indentation is saved before SetDisplayAsTree(false) sets it to 0, so switching
    // to tree display later can restore it.
    FDefaultTreeIndent = static_cast<unsigned>(indentation());
    SetDisplayAsTree(false);
}

TnuvVirtualTreeview::~TnuvVirtualTreeview()
{
    // No OnFreeNode here: the handlers belong to the owner, which may be half destroyed already.
    OnFocusChanging = nullptr;
    // Focus handlers are cleared so that tearing down the view cannot call back into the owner.
    OnFocusChanged = nullptr;
    // Detaches the view from the model before the model, a child of the grid, is destroyed.
    setModel(nullptr);
}

void TnuvVirtualTreeview::FreeChildren(TnuvVirtualNode& ANode)
{
    // Depth first: each child's descendants are handed to OnFreeNode before the child itself.
    for (auto& LChild : ANode.FChildren)
    {
        FreeChildren(*LChild);
        DoFreeNode(LChild.get());
    }
    // The nodes are released only after every handler call, so a handler can still read each node
    // it is given.
    ANode.FChildren.clear();
}

void TnuvVirtualTreeview::Clear()
{
    // Queued operations and the pending focus refer to nodes about to be freed, so they are
    // dropped first.
    FDeferred.clear();
    FPendingFocus = nullptr;
    // An empty grid needs no reset.
    if (FRoot.FChildren.empty())
        return;
    // Inside an update the reset is opened here if needed and left open for EndUpdate to close.
    if (FUpdateCount > 0)
    {
        if (!FResetOpen)
        {
            FModel->BeginReset();
            FResetOpen = true;
        }
        FreeChildren(FRoot);
        return;
    }
    FModel->BeginReset();
    FreeChildren(FRoot);
    FModel->EndReset();
}

TnuvVirtualNode* TnuvVirtualTreeview::AddChild(TnuvVirtualNode* AParent)
{
    // nullptr stands for the top level.
    TnuvVirtualNode* LParent = AParent ? AParent : &FRoot;
    auto LNode = std::make_unique<TnuvVirtualNode>();
    LNode->FParent = LParent;
    // A new node is appended, so its index is its parent's child count before the append.
    LNode->FIndex = LParent->ChildCount();
    // FAddedIndex keeps the adding order, which breaks ties when sorting.
    LNode->FAddedIndex = LNode->FIndex;
    // The first structural change inside an update opens one reset; every later change in that
    // update then goes without notifications.
    if (FUpdateCount > 0 && !FResetOpen)
    {
        FModel->BeginReset();
        FResetOpen = true;
    }
    if (FResetOpen)
        return LParent->FChildren.emplace_back(std::move(LNode)).get();
    // Outside an update each node is announced as a single inserted row.
    FModel->BeginInsert(LParent, LNode->FIndex);
    TnuvVirtualNode* LResult = LParent->FChildren.emplace_back(std::move(LNode)).get();
    FModel->EndInsert();
    return LResult;
}

TnuvVirtualNode* TnuvVirtualTreeview::AddRootNodes(int ACount)
{
    // A count of zero or less adds nothing and returns nullptr.
    if (ACount <= 0)
        return nullptr;
    if (FUpdateCount > 0 && !FResetOpen)
    {
        FModel->BeginReset();
        FResetOpen = true;
    }
    const int LFirst = FRoot.ChildCount();
    // Outside an update the whole block is announced as one insertion; with 3 rows present and
    // ACount 2 that is rows 3 to 4.
    if (!FResetOpen)
        FModel->BeginInsert(&FRoot, LFirst, LFirst + ACount - 1);
    for (int I = 0; I < ACount; ++I)
    {
        auto& LNode = FRoot.FChildren.emplace_back(std::make_unique<TnuvVirtualNode>());
        LNode->FParent = &FRoot;
        LNode->FIndex = LFirst + I;
        LNode->FAddedIndex = LNode->FIndex;
    }
    if (!FResetOpen)
        FModel->EndInsert();
    // Returns the first of the new nodes, at index LFirst.
    return FRoot.FChildren[static_cast<std::size_t>(LFirst)].get();
}

TnuvVirtualNode* TnuvVirtualTreeview::GetFirst() const
{
    return FRoot.FChildren.empty() ? nullptr : FRoot.FChildren.front().get();
}

// Walks in pre-order, collapsed nodes included: first child, else the next sibling of the node or
// of its nearest ancestor that has one.
TnuvVirtualNode* TnuvVirtualTreeview::GetNext(const TnuvVirtualNode* ANode) const
{
    if (!ANode)
        return nullptr;
    if (!ANode->FChildren.empty())
        return ANode->FChildren.front().get();
    // Climbs until a level with a later sibling is found; reaching the root means the node was the
    // last one.
    for (; ANode && ANode != &FRoot; ANode = ANode->FParent)
    {
        const TnuvVirtualNode* LParent = ANode->FParent;
        if (ANode->FIndex + 1 < LParent->ChildCount())
            return LParent->FChildren[ANode->FIndex + 1].get();
    }
    return nullptr;
}

int TnuvVirtualTreeview::RootNodeCount() const
{
    return FRoot.ChildCount();
}

QModelIndex TnuvVirtualTreeview::IndexOf(const TnuvVirtualNode* ANode, int AColumn) const
{
    return FModel->MakeIndex(ANode, AColumn);
}

TnuvVirtualNode* TnuvVirtualTreeview::NodeOf(const QModelIndex& AIndex) const
{
    return FModel->Node(AIndex);
}

TnuvVirtualNode* TnuvVirtualTreeview::FocusedNode() const
{
    // While a reset is open no index can be read, so the node set through SetFocusedNode stands
    // in.
    return FResetOpen ? FPendingFocus : NodeOf(selectionModel()->currentIndex());
}

void TnuvVirtualTreeview::RunOrDefer(std::function<void()> AOperation)
{
    // Queued operations run in order of arrival at EndUpdate, after the reset is closed.
    if (FResetOpen)
        FDeferred.push_back(std::move(AOperation));
    else
        AOperation();
}

void TnuvVirtualTreeview::SetFocusedNode(TnuvVirtualNode* ANode)
{
    // Recorded so FocusedNode can already answer during the update.
    if (FResetOpen)
        FPendingFocus = ANode;
    // NoUpdate moves the focus without touching the selection; the selection model may still
    // refuse the change.
    RunOrDefer([this, ANode] { selectionModel()->setCurrentIndex(IndexOf(ANode), QItemSelectionModel::NoUpdate); });
}

bool TnuvVirtualTreeview::Selected(const TnuvVirtualNode* ANode) const
{
    // During an open reset nothing counts as selected.
    return ANode && !FResetOpen && selectionModel()->isSelected(IndexOf(ANode));
}

void TnuvVirtualTreeview::SetSelected(TnuvVirtualNode* ANode, bool ASelected)
{
    RunOrDefer([this, ANode, ASelected] {
        // The Rows flag extends the request to the node's whole row, even where cells are selected
        // one by one.
        QItemSelectionModel::SelectionFlags LCommand = QItemSelectionModel::Rows;
        if (!ASelected)
            LCommand |= QItemSelectionModel::Deselect;
        else
            LCommand |=
                (FSelectionOptions & toMultiSelect) ? QItemSelectionModel::Select : QItemSelectionModel::ClearAndSelect;
        selectionModel()->select(IndexOf(ANode), LCommand);
    });
}

bool TnuvVirtualTreeview::Expanded(const TnuvVirtualNode* ANode) const
{
    // During an open reset nothing counts as expanded.
    return ANode && !FResetOpen && isExpanded(IndexOf(ANode));
}

void TnuvVirtualTreeview::SetExpanded(TnuvVirtualNode* ANode, bool AExpanded)
{
    RunOrDefer([this, ANode, AExpanded] { setExpanded(IndexOf(ANode), AExpanded); });
}

void TnuvVirtualTreeview::ScrollIntoView(TnuvVirtualNode* ANode, bool ACenter)
{
    RunOrDefer([this, ANode, ACenter] {
        scrollTo(IndexOf(ANode), ACenter ? QAbstractItemView::PositionAtCenter : QAbstractItemView::EnsureVisible);
    });
}

void TnuvVirtualTreeview::InvalidateNode(TnuvVirtualNode* ANode)
{
    // Skipped during an open reset, whose end repaints everything anyway.
    if (!ANode || FResetOpen)
        return;
    // Repaints every column of the node's row.
    emit FModel->dataChanged(IndexOf(ANode, 0), IndexOf(ANode, FModel->columnCount() - 1), {Qt::DisplayRole});
}

void TnuvVirtualTreeview::BeginUpdate()
{
    // Updates nest; only the outermost EndUpdate finishes one.
    ++FUpdateCount;
}

void TnuvVirtualTreeview::EndUpdate()
{
    // An EndUpdate without a matching BeginUpdate is ignored.
    if (FUpdateCount == 0 || --FUpdateCount > 0)
        return;
    // Nothing changed structurally, so no queued operations exist either.
    if (!FResetOpen)
        return;
    FResetOpen = false;
    FPendingFocus = nullptr;
    FModel->EndReset();
    // Widths are restored from FColumns because the reset can leave the header's sections at other
    // sizes.
    ApplyColumnWidths();
    // Guarded: an update often ends in a destructor; a failing sort leaves the nodes as they were.
    nuvRunGuarded([this] { ApplySort(); });
    // The queue is taken over before running; the reset is closed by now, so operations run at
    // once instead of queuing again.
    auto LDeferred = std::move(FDeferred);
    FDeferred.clear();
    for (auto& LOperation : LDeferred)
        LOperation();
}

void TnuvVirtualTreeview::ChangeColumns(const std::function<void()>& AChange)
{
    // A reset: the column count is part of every index; the columns change rarely, before the nodes.
    if (FResetOpen)
    {
        // A reset already open covers the column change too.
        AChange();
        return;
    }
    FModel->BeginReset();
    AChange();
    FModel->EndReset();
    // After the reset the header gets the stored widths back and the sort indicator is shown again
    // in range of the new columns.
    ApplyColumnWidths();
    ShowSortIndicator();
}

int TnuvVirtualTreeview::AddColumn(const QString& ACaption, int AWidth)
{
    ChangeColumns([&] { FColumns.push_back(TnuvVirtualTreeColumn{ACaption, AWidth, Qt::AlignLeft}); });
    // The new column is always the last one.
    return ColumnCount() - 1;
}

void TnuvVirtualTreeview::ClearColumns()
{
    // No reset when there are no columns to clear.
    if (!FColumns.empty())
        ChangeColumns([&] { FColumns.clear(); });
}

void TnuvVirtualTreeview::SetColumnCaption(int AIndex, const QString& ACaption)
{
    // at() raises std::out_of_range for an index outside the columns.
    FColumns.at(AIndex).Text = ACaption;
    FModel->HeaderChanged();
}

void TnuvVirtualTreeview::SetColumnWidth(int AIndex, int AWidth)
{
    FColumns.at(AIndex).Width = AWidth;
    // The header reports the new size back through sectionResized, which stores the same value
    // again.
    header()->resizeSection(AIndex, AWidth);
}

int TnuvVirtualTreeview::ColumnWidth(int AIndex) const
{
    return FColumns.at(AIndex).Width;
}

void TnuvVirtualTreeview::SetColumnAlignment(int AIndex, Qt::Alignment AAlignment)
{
    FColumns.at(AIndex).Alignment = AAlignment;
    FModel->HeaderChanged();
    viewport()->update();
}

void TnuvVirtualTreeview::ApplyColumnWidths()
{
    for (int I = 0; I < ColumnCount(); ++I)
    {
        // The width is read before resizing, since the resize itself writes back into FColumns.
        const int LWidth = FColumns[I].Width; // resizeSection reports back through sectionResized
        header()->resizeSection(I, LWidth);
    }
}

void TnuvVirtualTreeview::SetPaintOptions(unsigned AOptions)
{
    FPaintOptions = AOptions;
    // Tree lines map onto Qt's branch decoration at the root.
    setRootIsDecorated((AOptions & toShowTreeLines) != 0);
    viewport()->update();
}

void TnuvVirtualTreeview::SetSelectionOptions(unsigned AOptions)
{
    FSelectionOptions = AOptions;
    // toFullRowSelect makes clicks select whole rows; without it single cells are selected.
    setSelectionBehavior((AOptions & toFullRowSelect) ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    // Where cells are selected one by one, the focus frame marks the focused cell rather than its row.
    setAllColumnsShowFocus((AOptions & toFullRowSelect) != 0);
    // toMultiSelect allows Ctrl and Shift selection; otherwise one item at a time.
    setSelectionMode((AOptions & toMultiSelect) ? QAbstractItemView::ExtendedSelection
                                                : QAbstractItemView::SingleSelection);
}

void TnuvVirtualTreeview::SetHeaderOptions(unsigned AOptions)
{
    FHeaderOptions = AOptions;
    // hoVisible alone decides whether the header is shown.
    header()->setVisible((AOptions & hoVisible) != 0);
}

bool TnuvVirtualTreeview::DisplayAsTree() const
{
    // Both the option and a non-zero indentation are needed; the list mode sets the indentation to
    // 0.
    return (FPaintOptions & toShowTreeLines) && indentation() != 0;
}

void TnuvVirtualTreeview::SetDisplayAsTree(bool AValue)
{
    if (AValue)
    {
        // Restores the indentation saved in the constructor.
        setIndentation(static_cast<int>(FDefaultTreeIndent));
        SetPaintOptions(FPaintOptions | toShowTreeLines);
    }
    else
    {
        setIndentation(0);
        SetPaintOptions(FPaintOptions & ~toShowTreeLines);
    }
}

// The cells a copy or a summary works on: rows in the order shown, columns in index order.
struct TnuvVirtualTreeview::TSelectedCells
{
    // Nodes in display order, ancestors before descendants.
    std::vector<TnuvVirtualNode*> Rows;
    // Only columns selected in at least one row.
    std::vector<int> Columns;
    /// Per row, which columns are selected.
    std::unordered_map<const TnuvVirtualNode*, std::vector<bool>> Cells;

    bool Selected(const TnuvVirtualNode* ANode, int AColumn) const
    {
        const auto LFound = Cells.find(ANode);
        // Each row's vector has one entry per column, so AColumn must lie within the grid's
        // columns.
        return LFound != Cells.end() && LFound->second[static_cast<std::size_t>(AColumn)];
    }
    std::size_t CellCount() const
    {
        std::size_t LCount = 0;
        for (const auto& [LNode, LColumns] : Cells)
            LCount += static_cast<std::size_t>(std::count(LColumns.begin(), LColumns.end(), true));
        return LCount;
    }
};

TnuvVirtualTreeview::TSelectedCells TnuvVirtualTreeview::SelectedCells(bool AOrFocused) const
{
    TSelectedCells LResult;
    // At least one column, so a grid without columns still works on column 0.
    const int LColumns = std::max(1, ColumnCount());
    // Each row's vector is sized the first time the row is marked, then the cell is set.
    const auto LMark = [&](const TnuvVirtualNode* ANode, int AColumn) {
        auto& LRow = LResult.Cells[ANode];
        LRow.resize(static_cast<std::size_t>(LColumns));
        LRow[static_cast<std::size_t>(AColumn)] = true;
    };
    // Selections can't be read during an open reset, so only the focused fallback below can apply
    // then.
    if (!FResetOpen)
        for (const QModelIndex& LIndex : selectionModel()->selectedIndexes())
            if (const TnuvVirtualNode* LNode = NodeOf(LIndex); LNode && LIndex.column() < LColumns)
                LMark(LNode, LIndex.column());
    // With nothing selected and AOrFocused, the focused node stands in: its whole row in full-row
    // mode, else its current column clamped to the grid's columns.
    if (LResult.Cells.empty() && AOrFocused && FocusedNode())
    {
        const bool LWholeRow = (FSelectionOptions & toFullRowSelect) != 0;
        const int LColumn = std::clamp(currentIndex().column(), 0, LColumns - 1);
        for (int I = LWholeRow ? 0 : LColumn; I <= (LWholeRow ? LColumns - 1 : LColumn); ++I)
            LMark(FocusedNode(), I);
    }
    if (LResult.Cells.empty())
        return LResult;
    // Rows come from a pre-order walk so they follow the tree's order, not the order in which
    // cells were selected.
    for (TnuvVirtualNode* LNode = GetFirst(); LNode; LNode = GetNext(LNode))
        if (LResult.Cells.count(LNode))
            LResult.Rows.push_back(LNode);
    // For example, row A with columns 0 and 2 and row B with column 1 give columns 0, 1 and 2, and
    // A's column 1 is left blank.
    for (int I = 0; I < LColumns; ++I)
        if (std::any_of(LResult.Cells.begin(), LResult.Cells.end(),
                        [I](const auto& ARow) { return ARow.second[static_cast<std::size_t>(I)]; }))
            LResult.Columns.push_back(I);
    return LResult;
}

namespace
{
/// A copied text stays one cell of one line: tabs and line breaks become blanks.
QString OneCell(QString AText)
{
    return AText.replace(QLatin1Char('\t'), QLatin1Char(' '))
        .replace(QLatin1Char('\r'), QLatin1Char(' '))
        .replace(QLatin1Char('\n'), QLatin1Char(' '));
}
} // namespace

QString TnuvVirtualTreeview::CellText(TnuvVirtualNode* ANode, int AColumn) const
{
    // Reads through the model, so the copied text is exactly the displayed text.
    return OneCell(IndexOf(ANode, AColumn).data(Qt::DisplayRole).toString());
}

QString TnuvVirtualTreeview::SelectionAsText() const
{
    const TSelectedCells LCells = SelectedCells(true);
    // Nothing selected and no focused node: empty, so callers copy nothing.
    if (LCells.Rows.empty())
        return {};
    // One value picked from a grid of cells is wanted as it is, to be pasted into a filter or a cell.
    if (!(FSelectionOptions & toFullRowSelect) && LCells.CellCount() == 1)
        return CellText(LCells.Rows.front(), LCells.Columns.front());
    QStringList LLines;
    QStringList LFields;
    // A caption line comes first, but only when columns are defined.
    if (ColumnCount() > 0)
    {
        for (const int LColumn : LCells.Columns)
            LFields.append(OneCell(FColumns[static_cast<std::size_t>(LColumn)].Text));
        LLines.append(LFields.join(QLatin1Char('\t')));
    }
    for (TnuvVirtualNode* LNode : LCells.Rows)
    {
        LFields.clear();
        for (const int LColumn : LCells.Columns)
            LFields.append(LCells.Selected(LNode, LColumn) ? CellText(LNode, LColumn) : QString());
        LLines.append(LFields.join(QLatin1Char('\t')));
    }
    // Every line ends in a line break; for example two rows with captions Name and Qty give
    // "Name\tQty\nA\t1\nB\t2\n".
    return LLines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

void TnuvVirtualTreeview::CopySelectionToClipboard() const
{
    const QString LText = SelectionAsText();
    // An empty selection leaves the clipboard as it was.
    if (!LText.isEmpty())
        QGuiApplication::clipboard()->setText(LText);
}

QString TnuvVirtualTreeview::ColumnAsText(int AColumn) const
{
    // An index outside the columns gives an empty text, so CopyColumnToClipboard then copies
    // nothing.
    if (AColumn < 0 || AColumn >= ColumnCount())
        return {};
    QStringList LLines{OneCell(FColumns[static_cast<std::size_t>(AColumn)].Text)};
    // Every node in pre-order, children of collapsed nodes included, one line each under the
    // caption.
    for (TnuvVirtualNode* LNode = GetFirst(); LNode; LNode = GetNext(LNode))
        LLines.append(CellText(LNode, AColumn));
    return LLines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

void TnuvVirtualTreeview::CopyColumnToClipboard(int AColumn) const
{
    const QString LText = ColumnAsText(AColumn);
    if (!LText.isEmpty())
        QGuiApplication::clipboard()->setText(LText);
}

void TnuvVirtualTreeview::SelectRowsOfSelection()
{
    const TSelectedCells LCells = SelectedCells(true);
    QItemSelection LRows;
    // Each affected row is selected from its first to its last column.
    for (TnuvVirtualNode* LNode : LCells.Rows)
        LRows.select(IndexOf(LNode, 0), IndexOf(LNode, std::max(1, ColumnCount()) - 1));
    // Select keeps the cells already selected; the selection model drops the request while a focus
    // change stands refused.
    selectionModel()->select(LRows, QItemSelectionModel::Select);
}

void TnuvVirtualTreeview::SortByFocusedColumn()
{
    // Without columns there is nothing to sort by.
    if (ColumnCount() == 0)
        return;
    const int LColumn = std::clamp(currentIndex().column(), 0, ColumnCount() - 1);
    // The same column sorted ascending turns descending; anything else sorts ascending, so
    // repeated presses alternate between the two orders.
    const bool LDescending = FSortColumn == LColumn && FSortDirection == Qt::AscendingOrder;
    SortTree(LColumn, LDescending ? Qt::DescendingOrder : Qt::AscendingOrder);
    if (currentIndex().isValid())
        scrollTo(currentIndex());
}

TnuvSelectionSummary TnuvVirtualTreeview::SelectionSummary()
{
    TnuvSelectionSummary LSummary;
    // Only top-level nodes are counted as rows.
    LSummary.RowCount = RootNodeCount();
    // No focused fallback: the summary covers only what is really selected.
    const TSelectedCells LCells = SelectedCells(false);
    LSummary.SelectedRowCount = static_cast<int>(LCells.Rows.size());
    for (TnuvVirtualNode* LNode : LCells.Rows)
        for (const int LColumn : LCells.Columns)
        {
            if (!LCells.Selected(LNode, LColumn))
                continue;
            const std::optional<double> LNumber = DoGetCellNumber(LNode, LColumn);
            // Cells without a number neither count nor change minimum and maximum.
            if (!LNumber)
                continue;
            // The first number sets minimum and maximum; for example 3, "x" and 5 give count 2,
            // sum 8, minimum 3 and maximum 5.
            LSummary.Minimum = LSummary.NumberCount == 0 ? *LNumber : std::min(LSummary.Minimum, *LNumber);
            LSummary.Maximum = LSummary.NumberCount == 0 ? *LNumber : std::max(LSummary.Maximum, *LNumber);
            LSummary.Sum += *LNumber;
            ++LSummary.NumberCount;
        }
    return LSummary;
}

std::optional<double> TnuvVirtualTreeview::DoGetCellNumber(TnuvVirtualNode* ANode, int AColumn)
{
    std::optional<double> LNumber;
    if (OnGetCellNumber)
    {
        // A handler, when set, decides alone; leaving the value empty marks the cell as holding no
        // number.
        OnGetCellNumber(ANode, AColumn, LNumber);
        return LNumber;
    }
    std::string LText;
    DoGetText(ANode, AColumn, LText);
    bool LOk = false;
    // German number format after trimming blanks, so "1,5" reads as 1.5, while text with a unit
    // such as "12 kg" is no number.
    const double LValue = QLocale(QLocale::German, QLocale::Germany).toDouble(ToQt(LText).trimmed(), &LOk);
    // "nan" and "inf" read as numbers, but no one shows them to be added up.
    if (LOk && std::isfinite(LValue))
        LNumber = LValue;
    return LNumber;
}

void TnuvVirtualTreeview::ShowHeaderMenu(const QPoint& APos)
{
    const int LColumn = header()->logicalIndexAt(APos);
    // Clicks beside the last column open no menu.
    if (LColumn < 0 || LColumn >= ColumnCount())
        return;
    auto* LMenu = new QMenu(this);
    // The menu deletes itself when closed, so nothing holds on to it.
    LMenu->setAttribute(Qt::WA_DeleteOnClose);
    LMenu->addAction(ToQt(SnuvGridCopyColumn).arg(FColumns[static_cast<std::size_t>(LColumn)].Text), this,
                     [this, LColumn] { CopyColumnToClipboard(LColumn); });
    LMenu->addSeparator();
    const auto LSort = [this](int ASortColumn, Qt::SortOrder AOrder) {
        return [this, ASortColumn, AOrder] { nuvRunGuarded([&] { SortTree(ASortColumn, AOrder); }); };
    };
    LMenu->addAction(ToQt(SnuvGridSortAscending), this, LSort(LColumn, Qt::AscendingOrder));
    LMenu->addAction(ToQt(SnuvGridSortDescending), this, LSort(LColumn, Qt::DescendingOrder));
    // Column -1 removes the sort, returning the nodes to the order in which they were added.
    LMenu->addAction(ToQt(SnuvGridSortNone), this, LSort(-1, Qt::AscendingOrder));
    LMenu->popup(header()->viewport()->mapToGlobal(APos));
}

QString TnuvVirtualTreeview::CutOffCellText(TnuvVirtualNode* ANode, int AColumn) const
{
    const QModelIndex LIndex = IndexOf(ANode, AColumn);
    // A point outside the rows gives no index and so no text.
    if (!LIndex.isValid())
        return {};
    QStyleOptionViewItem LOption;
    initViewItemOption(&LOption);
    LOption.rect = visualRect(LIndex);
    // The width the delegate wants for the full text is compared with the cell's visible width.
    const int LNeeded = itemDelegateForIndex(LIndex)->sizeHint(LOption, LIndex).width();
    // Only a clipped text is returned, so tips appear for clipped cells alone.
    return LNeeded > LOption.rect.width() ? LIndex.data(Qt::DisplayRole).toString() : QString();
}

void TnuvVirtualTreeview::DoGetText(TnuvVirtualNode* ANode, int AColumn, std::string& ACellText)
{
    // Without OnGetText every cell stays empty.
    if (OnGetText)
        OnGetText(ANode, AColumn, ACellText);
}

void TnuvVirtualTreeview::DoGetSortKey(TnuvVirtualNode* ANode, int AColumn, TnuvSortKey& AKey)
{
    // A handler, when set, supplies the key alone, for example a number so that numeric columns
    // sort by value.
    if (OnGetSortKey)
    {
        OnGetSortKey(ANode, AColumn, AKey);
        return;
    }
    std::string LText;
    DoGetText(ANode, AColumn, LText);
    // Without a handler the displayed text is the key.
    AKey.Kind = TnuvSortKey::skText;
    AKey.Text = ToQt(LText);
}

void TnuvVirtualTreeview::SortTree(int AColumn, Qt::SortOrder ADirection)
{
    // Any negative column means unsorted.
    FSortColumn = AColumn < 0 ? -1 : AColumn;
    FSortDirection = ADirection;
    ShowSortIndicator();
    // Inside an update only the choice is stored; EndUpdate applies it once the nodes are
    // complete.
    if (FUpdateCount == 0 && !FResetOpen)
        ApplySort();
}

void TnuvVirtualTreeview::ShowSortIndicator()
{
    // Signals are blocked so that setting the indicator does not come back through
    // sortIndicatorChanged and sort again.
    const QSignalBlocker LBlocker(header());
    // A stored column past the current columns shows no indicator.
    header()->setSortIndicator(FSortColumn < ColumnCount() ? FSortColumn : -1, FSortDirection);
}

QLocale TnuvVirtualTreeview::SortLocale()
{
    // The user interface is German: texts sort as a German reader expects ("Bäcker" before "Brückner"),
    // in the system's own German variant where it has one. The C locale would compare code points.
    const QLocale LSystem = QLocale::system();
    // A system locale in another language falls back to German for Germany.
    return LSystem.language() == QLocale::German ? LSystem : QLocale(QLocale::German, QLocale::Germany);
}

void TnuvVirtualTreeview::ApplySort()
{
    // An empty grid has nothing to sort.
    if (FRoot.FChildren.empty())
        return;
    TnuvHourglass LHourglass;
    QCollator LCollator(SortLocale());
    // Case is ignored and digit runs compare as numbers, so "Teil 9" sorts before "Teil 10".
    LCollator.setCaseSensitivity(Qt::CaseInsensitive);
    LCollator.setNumericMode(true);
    // A sort column that no longer exists leaves every key at its default, so the nodes return to
    // the order of adding.
    const int LColumn = FSortColumn < ColumnCount() ? FSortColumn : -1;
    // Run as a layout change, so focus and selection follow their nodes to the new rows.
    FModel->Reorder([&] { SortChildren(FRoot, LColumn, LCollator); });
}

void TnuvVirtualTreeview::SortChildren(TnuvVirtualNode& AParent, int AColumn, const QCollator& ACollator)
{
    struct TEntry
    {
        TnuvSortKey::TKind Kind;
        double Number;
        std::optional<QCollatorSortKey> Text;
        TnuvVirtualNode* Node;
    };
    // The keys first: a key that cannot be had leaves every node where it was.
    std::vector<TEntry> LEntries;
    LEntries.reserve(AParent.FChildren.size());
    for (const auto& LChild : AParent.FChildren)
    {
        TnuvSortKey LKey;
        // Column -1 leaves every key default-constructed, so all nodes tie and the adding order
        // decides.
        if (AColumn >= 0)
            DoGetSortKey(LChild.get(), AColumn, LKey);
        std::optional<QCollatorSortKey> LText;
        if (LKey.Kind == TnuvSortKey::skText)
            LText = ACollator.sortKey(LKey.Text);
        LEntries.push_back(TEntry{LKey.Kind, LKey.Number, std::move(LText), LChild.get()});
    }
    // Negative: A before B in ascending order.
    const auto LCompare = [](const TEntry& A, const TEntry& B) {
        // Keys of different kinds are grouped by kind, in the order of the kind's values.
        if (A.Kind != B.Kind)
            return A.Kind < B.Kind ? -1 : 1;
        // Equal numbers fall through to a tie.
        if (A.Kind == TnuvSortKey::skNumber && A.Number != B.Number)
            return A.Number < B.Number ? -1 : 1;
        if (A.Kind == TnuvSortKey::skText)
            return A.Text->compare(*B.Text);
        return 0;
    };
    // Ties keep the order of adding, in both directions.
    const int LSign = FSortDirection == Qt::DescendingOrder ? -1 : 1;
    std::sort(LEntries.begin(), LEntries.end(), [&](const TEntry& A, const TEntry& B) {
        const int LResult = LSign * LCompare(A, B);
        // For example, keys 2, 1 and 2 added in that order sort descending as the first 2, the
        // second 2, then 1.
        return LResult != 0 ? LResult < 0 : A.Node->FAddedIndex < B.Node->FAddedIndex;
    });
    std::vector<std::unique_ptr<TnuvVirtualNode>> LSorted(AParent.FChildren.size());
    for (std::size_t I = 0; I < LEntries.size(); ++I)
        LSorted[I] = std::move(AParent.FChildren[static_cast<std::size_t>(LEntries[I].Node->FIndex)]);
    AParent.FChildren = std::move(LSorted);
    for (std::size_t I = 0; I < AParent.FChildren.size(); ++I)
    {
        // Renumbering keeps FIndex equal to the position that MakeIndex relies on, and each level
        // is sorted in turn all the way down.
        AParent.FChildren[I]->FIndex = static_cast<int>(I);
        SortChildren(*AParent.FChildren[I], AColumn, ACollator);
    }
}

bool TnuvVirtualTreeview::ToggleFocusedCheckBox()
{
    TnuvVirtualNode* LNode = FocusedNode();
    if (!LNode || LNode->CheckType == TnuvCheckType::ctNone)
        return false;
    // A checked box turns unchecked; an unchecked or mixed one turns checked.
    const bool LChecked = LNode->CheckState == TnuvCheckState::csCheckedNormal;
    // Goes through the model, so the view repaints and OnChecked fires just as for a click.
    FModel->setData(IndexOf(LNode), LChecked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    return true;
}

void TnuvVirtualTreeview::DoFreeNode(TnuvVirtualNode* ANode)
{
    if (OnFreeNode)
        OnFreeNode(ANode);
}

bool TnuvVirtualTreeview::DoFocusChanging(TnuvVirtualNode* AOldNode, TnuvVirtualNode* ANewNode)
{
    // Without a handler every focus change is allowed.
    bool LAllowed = true;
    if (OnFocusChanging)
        OnFocusChanging(AOldNode, ANewNode, LAllowed);
    return LAllowed;
}

void TnuvVirtualTreeview::DoBeforeCellPaint(QPainter& APainter, TnuvVirtualNode* ANode, int AColumn,
                                            const QRect& ACellRect)
{
    if (OnBeforeCellPaint)
        OnBeforeCellPaint(APainter, ANode, AColumn, ACellRect);
}

void TnuvVirtualTreeview::keyPressEvent(QKeyEvent* AEvent)
{
    // Space toggles the focused node's check box; when there is none it falls through to the other
    // handlers.
    if (AEvent->key() == Qt::Key_Space && AEvent->modifiers() == Qt::NoModifier && ToggleFocusedCheckBox())
    {
        AEvent->accept();
        return;
    }
    if (HandleGridKey(*AEvent))
    {
        AEvent->accept();
        return;
    }
    if (OnKeyDown)
    {
        int LKey = AEvent->key();
        // The handler can set the key to 0 to consume the event before the view sees it.
        nuvRunGuarded([&] { OnKeyDown(LKey, AEvent->modifiers()); });
        if (LKey == 0)
        {
            AEvent->accept();
            return;
        }
    }
    // The view's own handling, such as moving the focus, runs before OnKeyPress.
    QTreeView::keyPressEvent(AEvent);
    if (OnKeyPress && !AEvent->text().isEmpty())
    {
        QChar LKey = AEvent->text().at(0);
        nuvRunGuarded([&] { OnKeyPress(LKey); });
        // Setting the character to null only marks the event accepted; the view has already acted
        // on it.
        if (LKey.isNull())
            AEvent->accept();
    }
}

bool TnuvVirtualTreeview::HandleGridKey(const QKeyEvent& AEvent)
{
    // The keypad modifier is ignored, so keys on the number pad count like the others.
    const Qt::KeyboardModifiers LModifiers = AEvent.modifiers() & ~Qt::KeypadModifier;
    // The platform's copy shortcut or Ctrl+Shift+C copies the selection.
    if (AEvent.matches(QKeySequence::Copy) ||
        (AEvent.key() == Qt::Key_C && LModifiers == (Qt::ControlModifier | Qt::ShiftModifier)))
        CopySelectionToClipboard();
    else if (AEvent.key() == Qt::Key_F6 && LModifiers == Qt::NoModifier)
        nuvRunGuarded([this] { SortByFocusedColumn(); });
    else if (AEvent.key() == Qt::Key_Space && LModifiers == Qt::ShiftModifier &&
             selectionMode() == QAbstractItemView::ExtendedSelection && !(FSelectionOptions & toFullRowSelect))
        SelectRowsOfSelection();
    else
        return false;
    return true;
}

void TnuvVirtualTreeview::mouseDoubleClickEvent(QMouseEvent* AEvent)
{
    // The view handles the click first, so expansion or focus have already changed when the
    // handler runs.
    QTreeView::mouseDoubleClickEvent(AEvent);
    TnuvVirtualNode* LNode = NodeOf(indexAt(AEvent->position().toPoint()));
    // Double clicks on empty space below the rows fire no handler.
    if (LNode && OnNodeDblClick)
        nuvRunGuarded([&] { OnNodeDblClick(LNode); });
}

void TnuvVirtualTreeview::mouseReleaseEvent(QMouseEvent* AEvent)
{
    QTreeView::mouseReleaseEvent(AEvent);
    if (OnMouseUp)
        nuvRunGuarded([&] { OnMouseUp(AEvent->button(), AEvent->modifiers(), AEvent->position().toPoint()); });
}

void TnuvVirtualTreeview::paintEvent(QPaintEvent* AEvent)
{
    QTreeView::paintEvent(AEvent);
    // The message shows only while there are no nodes, drawn over the empty view and inset by 4
    // pixels.
    if (FRoot.FChildren.empty() && !EmptyListMessage.isEmpty())
    {
        QPainter LPainter(viewport());
        LPainter.setPen(palette().color(QPalette::Text));
        LPainter.drawText(viewport()->rect().adjusted(4, 4, -4, -4), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                          EmptyListMessage);
    }
}

bool TnuvVirtualTreeview::viewportEvent(QEvent* AEvent)
{
    // Any other event, or another hint mode, goes to the view unchanged.
    if (AEvent->type() != QEvent::ToolTip || HintMode != hmTooltip)
        return QTreeView::viewportEvent(AEvent);
    auto* LEvent = static_cast<QHelpEvent*>(AEvent);
    const QModelIndex LIndex = indexAt(LEvent->pos());
    // With ShowHint off no tip is shown, but the event is still consumed.
    const QString LText = ShowHint ? CutOffCellText(NodeOf(LIndex), LIndex.column()) : QString();
    if (LText.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(LEvent->globalPos(), LText, viewport(), visualRect(LIndex));
    return true;
}

} // namespace nuv
