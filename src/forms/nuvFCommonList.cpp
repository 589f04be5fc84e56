/*
 * Builds the list form's frame: stacked panels around a grid, the refresh, edit, new and delete
 * actions with their popup menu, a record count in the title bar, and an optional status line for
 * the selection. The grid is created in InternalAfterConstruction from the virtual
 * GetGrdMainClass, and everything that touches it runs after that. ActionRefresh drives the cycle:
 * hooks, filter, the derived fetch, ActionDisplay rebuilding the nodes, then restoring the focused
 * key. ActionEdit opens a modal edit host and refreshes once the host is closed. Enter in the
 * filter panel triggers a refresh.
 */
#include "forms/nuvFCommonList.h"

#include "forms/nuvFormsConsts.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace nuv
{

namespace
{
QWidget* NewPanel(QWidget* AParent, QBoxLayout* AParentLayout, int ABorder)
{
    auto* LPanel = new QWidget(AParent);
    auto* LLayout = new QHBoxLayout(LPanel);
    LLayout->setContentsMargins(ABorder, ABorder, ABorder, ABorder);
    LLayout->setSpacing(4);
    AParentLayout->addWidget(LPanel);
    return LPanel;
}

void SetBackground(QWidget* AWidget, const QColor& AColor)
{
    AWidget->setAutoFillBackground(true);
    QPalette LPalette = AWidget->palette();
    LPalette.setColor(QPalette::Window, AColor);
    AWidget->setPalette(LPalette);
}

QFont TahomaPixels(int APixels, bool ABold)
{
    QFont LFont(QStringLiteral("Tahoma"));
    LFont.setPixelSize(APixels);
    LFont.setBold(ABold);
    return LFont;
}

// Ends a grid update on every exit path.
struct TGridUpdate
{
    // The update begins in the constructor and ends in the destructor, so an exception from
    // InternalActionDisplay still ends it.
    explicit TGridUpdate(TnuvVirtualTreeview* AGrid) : FGrid(AGrid) { FGrid->BeginUpdate(); }
    ~TGridUpdate() { FGrid->EndUpdate(); }
    TGridUpdate(const TGridUpdate&) = delete;
    TGridUpdate& operator=(const TGridUpdate&) = delete;
    TnuvVirtualTreeview* FGrid;
};

const QColor clCream(0xFF, 0xFB, 0xF0);
const QColor clHotLight(0x00, 0x66, 0xCC);
} // namespace

TnuvFrmCommonList::TnuvFrmCommonList(QWidget* AOwner) : TfrmCommon(AOwner)
{
    CreateLayout();
    CreateActions();
    // The handle is kept for the destructor's disconnect.
    FFilterFocusConnection = connect(qApp, &QApplication::focusChanged, this, [this] { FilterFocusChanged(); });
}

TnuvFrmCommonList::~TnuvFrmCommonList()
{
    // The grid and the child widgets outlive this part of the object and may still report events.
    disconnect(FFilterFocusConnection);
    if (FgrdMain)
    {
        // These callbacks capture this; clearing them stops the grid from calling into the list.
        FgrdMain->OnNodeDblClick = nullptr;
        FgrdMain->OnFocusChanging = nullptr;
        FgrdMain->OnFocusChanged = nullptr;
        FgrdMain->OnKeyPress = nullptr;
        // The status line goes with this part of the object; the grid may still announce changes.
        FgrdMain->model()->disconnect(this);
        FgrdMain->selectionModel()->disconnect(this);
    }
}

void TnuvFrmCommonList::CreateLayout()
{
    auto* LLayout = new QVBoxLayout(pnlFormMain);
    LLayout->setContentsMargins(0, 0, 0, 0);
    LLayout->setSpacing(0);
    // The panels stack as top, filter, title, main and bottom; only pnlMain is visible and
    // stretches, and the rest stay hidden until a derived form shows them.
    pnlMainTop = NewPanel(pnlFormMain, LLayout, 0);
    pnlMainTop->hide();
    pnlFilter = NewPanel(pnlFormMain, LLayout, 3);
    pnlFilter->setFixedHeight(27);
    pnlFilter->setFont(TahomaPixels(11, false));
    SetBackground(pnlFilter, QColor(218, 211, 249));
    pnlFilter->hide();
    pnlTitle = NewPanel(pnlFormMain, LLayout, 3);
    pnlTitle->hide();

    pnlTitleBar = new QWidget(pnlTitle);
    pnlTitleBar->setFixedHeight(23);
    SetBackground(pnlTitleBar, clHotLight);
    pnlTitle->layout()->addWidget(pnlTitleBar);
    auto* LBarLayout = new QHBoxLayout(pnlTitleBar);
    LBarLayout->setContentsMargins(5, 0, 5, 0);
    lblTitel = new QLabel(ToQt(SnuvListTitle), pnlTitleBar);
    lblTitel->setFont(TahomaPixels(16, true));
    lblTitel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The label's text serves as the record count mask; InternalAfterConstruction reads it back
    // into FRecordCountMask.
    lblRecordCountInfo = new QLabel(ToQt(SnuvRecordCountMask), pnlTitleBar);
    lblRecordCountInfo->setFont(TahomaPixels(13, false));
    lblRecordCountInfo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (QLabel* LLabel : {lblTitel, lblRecordCountInfo})
    {
        QPalette LPalette = LLabel->palette();
        LPalette.setColor(QPalette::WindowText, clCream);
        LLabel->setPalette(LPalette);
    }
    LBarLayout->addWidget(lblTitel, 1);
    LBarLayout->addWidget(lblRecordCountInfo);

    pnlMain = new QWidget(pnlFormMain);
    auto* LMainLayout = new QVBoxLayout(pnlMain);
    LMainLayout->setContentsMargins(0, 0, 0, 0);
    LLayout->addWidget(pnlMain, 1);
    pnlBottom = NewPanel(pnlFormMain, LLayout, 0);
    pnlBottom->hide();
}

void TnuvFrmCommonList::CreateActions()
{
    actRefresh = alMain->Add(ToQt(SnuvActRefreshCaption), ToQt(SnuvActRefreshHint), QKeySequence(Qt::Key_F5),
                             [this] { ActionRefresh(); });
    actEdit = alMain->Add(ToQt(SnuvActEditCaption), ToQt(SnuvActEditHint), QKeySequence(Qt::CTRL | Qt::Key_E),
                          [this] { ActionEdit(emEdit); });
    actNew = alMain->Add(ToQt(SnuvActNewCaption), ToQt(SnuvActNewHint), QKeySequence(Qt::CTRL | Qt::Key_N),
                         [this] { ActionEdit(emNew); });
    actDelete =
        alMain->Add(ToQt(SnuvActDeleteCaption), ToQt(SnuvActDeleteHint), QKeySequence(), [this] { ActionDelete(); });
    // The popup menu shares the action objects, so its entries follow their captions, shortcuts
    // and enabled state.
    mnuPopGridMain = new QMenu(this);
    mnuPopGridMain->addAction(actEdit);
    mnuPopGridMain->addAction(actNew);
    mnuPopGridMain->addAction(actDelete);
    mnuPopGridMain->addSeparator();
    mnuPopGridMain->addAction(actRefresh);
}

TnuvVirtualTreeviewClass TnuvFrmCommonList::GetGrdMainClass()
{
    return &nuvNewGrid<TnuvVirtualTreeview>;
}

void TnuvFrmCommonList::InternalAfterConstruction()
{
    TfrmCommon::InternalAfterConstruction();
    FFilterPanelFocused = false;
    // The mask is read from the label, which SetRecordCountMask may have set before the grid
    // existed.
    FRecordCountMask = lblRecordCountInfo->text();
    // The grid is created here rather than in the constructor, where the virtual GetGrdMainClass
    // would resolve only to this class's version.
    FgrdMain = GetGrdMainClass()(this);
    FgrdMain->setParent(pnlMain);
    pnlMain->layout()->addWidget(FgrdMain);
    FgrdMain->SetPopupMenu(mnuPopGridMain);
    // The framework's grid defaults, repeated so that any grid class gets them.
    FgrdMain->HintMode = TnuvVirtualTreeview::hmTooltip;
    FgrdMain->ShowHint = true;
    FgrdMain->EmptyListMessage = ToQt(SnuvEmptyListMessage);
    FgrdMain->LineStyle = TnuvVirtualTreeview::lsSolid;
    FgrdMain->UnfocusedSelectionColor = QColor(0x99, 0xB4, 0xD1);
    FgrdMain->UnfocusedSelectionBorderColor = FgrdMain->UnfocusedSelectionColor;
    FgrdMain->SetHeaderOptions(FgrdMain->HeaderOptions() | TnuvVirtualTreeview::hoDblClickResize |
                               TnuvVirtualTreeview::hoVisible);
    // A derived list may clear this flag again; the data list does so to allow cell selection.
    FgrdMain->SetSelectionOptions(FgrdMain->SelectionOptions() | TnuvVirtualTreeview::toFullRowSelect);
    FgrdMain->SetPaintOptions((FgrdMain->PaintOptions() | TnuvVirtualTreeview::toShowHorzGridLines |
                               TnuvVirtualTreeview::toShowVertGridLines | TnuvVirtualTreeview::toGhostedIfUnfocused) &
                              ~TnuvVirtualTreeview::toShowTreeLines);
    BindGridEvents();
    ShowRecordCount(); // the empty grid's 0 until the first refresh, never the bare placeholder
}

void TnuvFrmCommonList::BindGridEvents()
{
    FgrdMain->OnNodeDblClick = [this](TnuvVirtualNode*) {
        if (FgrdMain->FocusedNode())
            actEdit->Execute();
    };
    FgrdMain->OnFocusChanging = [this](TnuvVirtualNode*, TnuvVirtualNode*, bool& AAllowed) {
        DoBeforeScroll(AAllowed);
    };
    FgrdMain->OnFocusChanged = [this](TnuvVirtualNode*) { DoAfterScroll(); };
    FgrdMain->OnKeyPress = [this](QChar& AKey) {
        if (AKey != QChar(u'\r'))
            return;
        // Enter opens the focused record for editing, as a double click does, but without the
        // focused-node check.
        AKey = QChar();
        ActionEdit(emEdit);
    };
}

void TnuvFrmCommonList::ActionRefresh()
{
    TnuvHourglass LHourglass;
    DoBeforeRefresh();
    // Columns are built only while the grid has none, that is, on the first refresh.
    if (FgrdMain->ColumnCount() == 0)
        ActionInitGridMain();
    // The key is read before the reload, while the nodes still belong to the old rows.
    const TVariant LKey = GetPKValue();
    FilterApply();
    InternalActionRefresh();
    DoAfterRefresh();
    ActionDisplay();
    // A focus set by the display itself wins. Otherwise the old key is searched for, and if it is
    // gone or was Null the first node is selected; an empty grid ends without focus.
    if (FgrdMain->FocusedNode())
        return;
    if (VarHasValue(LKey))
        SetPKValue(LKey);
    if (!FgrdMain->FocusedNode())
        SelectNode(FgrdMain->GetFirst());
}

void TnuvFrmCommonList::ActionDisplay()
{
    TnuvHourglass LHourglass;
    {
        TGridUpdate LUpdate(FgrdMain);
        // Clearing and refilling happen inside one update bracket, and the count is shown only
        // after the bracket closes.
        FgrdMain->Clear();
        InternalActionDisplay();
    }
    ShowRecordCount();
}

void TnuvFrmCommonList::ShowRecordCount()
{
    QString LCaption = FRecordCountMask;
    const QString LPlaceholder = ToQt(SnuvRecordCountPlaceholder);
    // Only the first occurrence of the placeholder is replaced by the number of root nodes; a mask
    // without it is shown unchanged.
    const qsizetype LAt = LCaption.indexOf(LPlaceholder, 0, Qt::CaseSensitive);
    if (LAt >= 0)
        LCaption.replace(LAt, LPlaceholder.size(), QString::number(FgrdMain->RootNodeCount()));
    lblRecordCountInfo->setText(LCaption);
}

void TnuvFrmCommonList::ActionEdit(TnuvEditMode AEditMode)
{
    const TnuvFormClass* LEditClass = RetrieveEditClass();
    if (!LEditClass)
        return;
    const TnuvFormClass* LHostClass = RetrieveEditHostClass();
    // The host is owned here and destroyed when this method ends, with the edit form it owns, also
    // on errors; a host of the wrong class is deleted by the unique pointer before the raise.
    std::unique_ptr<TfrmCommon> LForm(LHostClass && LHostClass->Create ? LHostClass->Create(this) : nullptr);
    auto* LHost = dynamic_cast<TnuvFrmCommonEditHost*>(LForm.get());
    if (!LHost)
        throw EnuvException(this, SnuvEditHostClassMissing);
    TnuvFrmCommonEdit* LEditForm = LHost->CreateEditForm(LEditClass);
    // The focused key goes in for browse and edit; after emNew the host hands back the new
    // record's key.
    LHost->FPKValue = GetPKValue();
    DoBeforeEdit(LEditForm, AEditMode);
    switch (AEditMode)
    {
    case emBrowse:
        LHost->ActionBrowse();
        break;
    case emEdit:
        LHost->ActionEdit();
        break;
    case emNew:
        LHost->ActionNew();
        break;
    }
    DoAfterEdit(LEditForm, AEditMode);
    // The list is refreshed after OK and after cancel alike, and then the host's key is focused.
    ActionRefresh();
    SetPKValue(LHost->FPKValue);
}

void TnuvFrmCommonList::ActionDelete()
{
    InternalActionDelete();
    // After the derived delete, the refresh moves the focus to the first node when the deleted key
    // is gone.
    ActionRefresh();
}

void TnuvFrmCommonList::ActionInitGridMain()
{
    FgrdMain->Clear();
    FgrdMain->ClearColumns();
    InternalActionInitGridMain();
}

int TnuvFrmCommonList::AddGridMainColumn(const QString& ACaption, int AWidth)
{
    return FgrdMain->AddColumn(ACaption, AWidth);
}

void TnuvFrmCommonList::SelectNode(TnuvVirtualNode* ANode)
{
    // A null node only clears the focus; any other node is also selected, expanded and scrolled
    // into view.
    FgrdMain->SetFocusedNode(ANode);
    if (!ANode)
        return;
    FgrdMain->SetSelected(ANode, true);
    FgrdMain->SetExpanded(ANode, true);
    FgrdMain->ScrollIntoView(ANode, false);
}

void TnuvFrmCommonList::DoBeforeScroll(bool& AAllowed)
{
    InternalBeforeScroll(AAllowed);
}

void TnuvFrmCommonList::DoAfterScroll()
{
    InternalAfterScroll();
}

void TnuvFrmCommonList::SetRecordCountMask(const QString& AMask)
{
    FRecordCountMask = AMask;
    // Before the construction is finished the caption is the mask, which the construction takes over.
    if (FgrdMain)
        ShowRecordCount();
    else
        lblRecordCountInfo->setText(AMask);
}

void TnuvFrmCommonList::ShowGridStatus()
{
    // The label, timer and connections are made on the first call only; later calls just show the
    // panel and update the text.
    if (!lblGridStatus)
    {
        lblGridStatus = new QLabel(pnlBottom);
        lblGridStatus->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        lblGridStatus->setTextInteractionFlags(Qt::TextSelectableByMouse); // a sum is often wanted elsewhere
        pnlBottom->layout()->setContentsMargins(4, 2, 4, 2);
        pnlBottom->layout()->addWidget(lblGridStatus);
        // A zero-interval single-shot timer gathers the bursts of model and selection signals into
        // one update once control returns to the event loop; each signal restarts it.
        FGridStatusTimer = new QTimer(this);
        FGridStatusTimer->setSingleShot(true);
        FGridStatusTimer->setInterval(0);
        connect(FGridStatusTimer, &QTimer::timeout, this, [this] { nuvRunGuarded([this] { UpdateGridStatus(); }); });
        const auto LChanged = [this] { FGridStatusTimer->start(); };
        QAbstractItemModel* LModel = FgrdMain->model();
        connect(LModel, &QAbstractItemModel::modelReset, this, LChanged);
        connect(LModel, &QAbstractItemModel::rowsInserted, this, LChanged);
        connect(LModel, &QAbstractItemModel::rowsRemoved, this, LChanged);
        connect(LModel, &QAbstractItemModel::dataChanged, this, LChanged);
        connect(FgrdMain->selectionModel(), &QItemSelectionModel::selectionChanged, this, LChanged);
    }
    pnlBottom->show();
    UpdateGridStatus();
}

void TnuvFrmCommonList::UpdateGridStatus()
{
    if (!lblGridStatus)
        return;
    const TnuvSelectionSummary LSummary = FgrdMain->SelectionSummary();
    const QLocale LGerman(QLocale::German, QLocale::Germany);
    // A single row uses its own string; every other count, zero included, fills the plural one.
    QString LText = LSummary.RowCount == 1
                        ? ToQt(SnuvGridStatusOneRow)
                        : ToQt(SnuvGridStatusRows).arg(LGerman.toString(static_cast<qlonglong>(LSummary.RowCount)));
    if (LSummary.SelectedRowCount > 0)
        LText += ToQt(SnuvGridStatusMarked).arg(LGerman.toString(static_cast<qlonglong>(LSummary.SelectedRowCount)));
    // The numbers part appears only when at least one selected cell holds a number, which also
    // keeps the average from dividing by zero.
    if (LSummary.NumberCount > 0)
    {
        // German, as the grid shows amounts ("50.694,28"), rounded to 15 significant digits, so that a sum of
        // 0,1 and 0,2 reads 0,3.
        const auto LNumber = [&LGerman](double AValue) {
            return LGerman.toString(QString::number(AValue, 'g', 15).toDouble(), 'f', QLocale::FloatingPointShortest);
        };
        LText += ToQt(SnuvGridStatusNumbers)
                     .arg(LGerman.toString(static_cast<qlonglong>(LSummary.NumberCount)), LNumber(LSummary.Sum),
                          LNumber(LSummary.Sum / LSummary.NumberCount), LNumber(LSummary.Minimum),
                          LNumber(LSummary.Maximum));
    }
    lblGridStatus->setText(LText);
}

void TnuvFrmCommonList::FilterFocusChanged()
{
    QWidget* LFocus = window()->focusWidget();
    const bool LInside = LFocus && pnlFilter->isAncestorOf(LFocus);
    // The flag and the watched control are recomputed on every focus change in the application,
    // not only on changes within this form.
    FFilterPanelFocused = LInside;
    // Enter is watched on the focused control itself, so that it is seen before the control handles it,
    // as a dialog key is.
    if (FFilterFocusWidget && FFilterFocusWidget != LFocus)
        FFilterFocusWidget->removeEventFilter(this);
    // The filter moves with the focus: it is removed from the control watched before and installed
    // on the new one only while that control lies in the filter panel.
    FFilterFocusWidget = LInside ? LFocus : nullptr;
    if (FFilterFocusWidget)
        FFilterFocusWidget->installEventFilter(this);
}

bool TnuvFrmCommonList::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    // Only key presses on the tracked control count, and only while the focus is in the filter
    // panel.
    if (AEvent->type() == QEvent::KeyPress && AWatched == FFilterFocusWidget && FFilterPanelFocused)
    {
        const int LKey = static_cast<QKeyEvent*>(AEvent)->key();
        if (LKey == Qt::Key_Return || LKey == Qt::Key_Enter)
        {
            nuvRunGuarded([this] { actRefresh->Execute(); });
            // Returning true consumes Enter, so the control itself does not receive it.
            return true;
        }
    }
    return TfrmCommon::eventFilter(AWatched, AEvent);
}

} // namespace nuv
