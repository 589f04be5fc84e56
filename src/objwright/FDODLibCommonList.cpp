/*
 * Supplies the shared behaviour of the definition editor's lists. The constructor builds an
 * icon-only tool bar in the top panel. DoBeforeEdit passes the list's definition to each edit form
 * before that form opens. A delete closes the running edit step and names the next one. The
 * row-look helpers wrap a grid's item delegate: DODRowLook turns the mapped and checked flags into
 * one of four looks, and the wrapper changes font and colour before the grid's earlier delegate
 * paints the cell.
 */
#include "objwright/FDODLibCommonList.h"

#include "app/nuvAppServiceProviderDB.h"
#include "dodedit/DODLibDataObjectDefinition.h"
#include "dodedit/DODLibEditMessages.h"
#include "foundation/nuvString.h"
#include "forms/libFCommonEditHost.h"
#include "forms/modMainGui.h"
#include "objwright/FDODLibCommonEdit.h"

#include <QApplication>
#include <QLayout>
#include <QStyledItemDelegate>
#include <QToolBar>

namespace nuv
{

TfrmDODLibCommonList::TfrmDODLibCommonList(QWidget* AOwner)
    : TnuvFrmCommonList(AOwner), FEditStepObject(SDODEditObjectDOD)
{
    tbMain = new QToolBar(pnlMainTop);
    tbMain->setFixedHeight(29);
    tbMain->setIconSize(QSize(16, 16));
    tbMain->setToolButtonStyle(Qt::ToolButtonIconOnly);
    pnlMainTop->layout()->addWidget(tbMain);
    actRefresh->setIcon(nuvImage(iiRefresh));
    actEdit->setIcon(nuvImage(iiEdit));
    actNew->setIcon(nuvImage(iiNew));
    actDelete->setIcon(nuvImage(iiDelete));
}

void TfrmDODLibCommonList::SetDODMain(TDODLibDataObjectDefinition* ADODMain)
{
    FDODMain = ADODMain;
}

TnuvAppServiceProviderDB* TfrmDODLibCommonList::GetASP() noexcept
{
    return RetrieveASPDB();
}

void TfrmDODLibCommonList::ShowToolBar(std::initializer_list<QAction*> AActions)
{
    // The order of AActions is kept, and a nullptr becomes a separator; for example {actNew,
    // actEdit, nullptr, actDelete} gives two groups of buttons.
    for (QAction* LAction : AActions)
    {
        if (LAction)
            tbMain->addAction(LAction);
        else
            tbMain->addSeparator();
    }
    pnlMainTop->show();
}

void TfrmDODLibCommonList::DoBeforeEdit(TnuvFrmCommonEdit* AEditForm, TnuvEditMode AEditMode)
{
    TnuvFrmCommonList::DoBeforeEdit(AEditForm, AEditMode);
    // The dynamic_cast lets edit forms of other kinds open too; they simply get no definition.
    if (auto* LEdit = dynamic_cast<TfrmDODLibCommonEdit*>(AEditForm))
        LEdit->FDODMain = FDODMain;
}

void TfrmDODLibCommonList::InternalActionDelete()
{
    TnuvFrmCommonList::InternalActionDelete();
    // Without a definition there is no edit step to close. With one, the running step is closed
    // and the next step is named from FEditStepObject.
    if (!FDODMain)
        return;
    FDODMain->EndEditStep();
    FDODMain->SetEditStepName(nuvFormat(SDODEditStepDelete, {FEditStepObject}));
}

const TnuvFormClass* TfrmDODLibCommonList::RetrieveEditHostClass()
{
    return &nuvFormClass<TlibFrmCommonEditHost>();
}

namespace
{
// Applies the row look to the cell's style option, then lets the grid's own delegate draw the cell.
class TDODRowLookDelegate : public QStyledItemDelegate
{
  public:
    // FInner is taken when the wrapper is built, so it is whatever delegate the grid had before;
    // the grid becomes the wrapper's parent.
    TDODRowLookDelegate(TnuvVirtualTreeview* AGrid, std::function<TDODRowLook(TnuvVirtualNode*)> ALook)
        : QStyledItemDelegate(AGrid), FGrid(AGrid), FInner(AGrid->itemDelegate()), FLook(std::move(ALook))
    {
    }

    void paint(QPainter* APainter, const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override
    {
        QStyleOptionViewItem LOption(AOption);
        TnuvVirtualNode* LNode = FGrid->NodeOf(AIndex);
        // Without a node or a look function, the cell keeps its normal look. The focused row
        // counts as highlighted even when it is not selected, so grey and blue are never drawn
        // over the highlight.
        const TDODRowLook LLook = LNode && FLook ? FLook(LNode) : TDODRowLook::rlNormal;
        const bool LHighlighted = (AOption.state & QStyle::State_Selected) || LNode == FGrid->FocusedNode();
        if (LLook != TDODRowLook::rlNormal)
            LOption.font.setBold(true);
        if (LLook == TDODRowLook::rlMappedUnchecked)
        {
            LOption.font.setItalic(true);
            LOption.font.setStrikeOut(true);
            if (!LHighlighted)
                LOption.palette.setColor(QPalette::Text,
                                         QApplication::palette().color(QPalette::Disabled, QPalette::Text));
        }
        if (LLook == TDODRowLook::rlUnmappedChecked && !LHighlighted)
            LOption.palette.setColor(QPalette::Text, Qt::blue);
        // The grid's earlier delegate draws the cell with the changed option; sizeHint passes
        // straight through, so row sizes stay as they were.
        FInner->paint(APainter, LOption, AIndex);
    }
    QSize sizeHint(const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override
    {
        return FInner->sizeHint(AOption, AIndex);
    }

  private:
    TnuvVirtualTreeview* FGrid;
    QAbstractItemDelegate* FInner; // the grid's delegate, owned by the grid
    std::function<TDODRowLook(TnuvVirtualNode*)> FLook;
};
} // namespace

// Mapped and checked gives rlMapped; mapped and unchecked gives rlMappedUnchecked; unmapped and
// checked gives rlUnmappedChecked; neither gives rlNormal.
TDODRowLook DODRowLook(bool AMapped, bool AChecked) noexcept
{
    if (AMapped)
        return AChecked ? TDODRowLook::rlMapped : TDODRowLook::rlMappedUnchecked;
    return AChecked ? TDODRowLook::rlUnmappedChecked : TDODRowLook::rlNormal;
}

void DODInstallRowLook(TnuvVirtualTreeview* AGrid, std::function<TDODRowLook(TnuvVirtualNode* ANode)> ALook)
{
    // Calling this twice on one grid wraps the first wrapper, because the new delegate captures
    // the grid's current one.
    AGrid->setItemDelegate(new TDODRowLookDelegate(AGrid, std::move(ALook)));
}

} // namespace nuv
