/*
 * Shows the fields of one data-object view in a multi-select grid, one row per field. Each row's
 * node data is a pointer into that view. SetDODView swaps the view and empties the grid,
 * InternalActionDisplay refills it on refresh, and grdMainGetText draws each cell from the row's
 * field. The select actions only change which rows are marked. RetrieveFieldsToUse turns the marks
 * into the field set (the marked rows, or every row when none is marked), which both the clipboard
 * copy and the code generator dialog consume. The inherited refresh, edit, new and delete actions
 * are switched off, so the list only reads the view.
 */
#include "codebench/FDTBDODViewFieldList.h"

#include "codebench/DTBConsts.h"
#include "codebench/DTBLayout.h"

#include "dod/nuvDataObjectDefinition.h"
#include "dod/nuvDataObjectTypes.h"
#include "forms/libFCommonEditHost.h"
#include "forms/nuvFApplication.h"
#include "forms/modMainGui.h"
#include "foundation/nuvOSProcedures.h"
#include "foundation/nuvString.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

#include <filesystem>
#include <memory>

namespace nuv
{

TfrmDTBDODViewFieldList::TfrmDTBDODViewFieldList(QWidget* AOwner) : TlibFrmCommonList(AOwner)
{
    setWindowTitle(ToQt(SDTBFieldListCaption));
    pnlTitle->show();
    lblTitel->setText(ToQt(SDTBFieldListCaption));
    SetRecordCountMask(ToQt(SDTBFieldListCountMask));
    // Disabled as well as hidden: the list has no edit form, and its rows point into a view it
    // does not own.
    for (TnuvAction* LAction : {actRefresh, actEdit, actNew, actDelete})
    {
        LAction->setEnabled(false);
        LAction->setVisible(false);
    }
    // Needs alMain, tbMain and mnuPopGridMain, which the base constructor has already built.
    CreateFieldListActions();
}

void TfrmDTBDODViewFieldList::CreateFieldListActions()
{
    // Ctrl+C copies field names while the grid has focus; the generator gets Ctrl+G below.
    actCopyFieldNames = alMain->Add(
        ToQt(SDTBCopyFieldNamesCaption), ToQt(SDTBCopyFieldNamesHint), QKeySequence(Qt::CTRL | Qt::Key_C),
        [this] { actCopyFieldNamesExecute(); }, ToQt(SDTBCategorySimpleCopy));
    actSelectAll = alMain->Add(
        ToQt(SDTBSelectAllCaption), ToQt(SDTBSelectAllHint), QKeySequence(), [this] { actSelectAllExecute(); },
        ToQt(SDTBCategorySelect));
    actSelectAllTblAlias = alMain->Add(
        ToQt(SDTBSelectAliasCaption), ToQt(SDTBSelectAliasHint), QKeySequence(),
        [this] { actSelectAllTblAliasExecute(); }, ToQt(SDTBCategorySelect));
    actSelectInvert = alMain->Add(
        ToQt(SDTBSelectInvertCaption), ToQt(SDTBSelectInvertHint), QKeySequence(), [this] { actSelectInvertExecute(); },
        ToQt(SDTBCategorySelect));
    actSelectClear = alMain->Add(
        ToQt(SDTBSelectClearCaption), ToQt(SDTBSelectClearHint), QKeySequence(), [this] { actSelectClearExecute(); },
        ToQt(SDTBCategorySelect));
    actCodeGenerateFielsAssignment = alMain->Add(
        ToQt(SDTBGenerateCaption), ToQt(SDTBGenerateHint), QKeySequence(Qt::CTRL | Qt::Key_G),
        [this] { actCodeGenerateFielsAssignmentExecute(); }, ToQt(SDTBCategoryGenerateCode));
    actCopyFieldNames->setIcon(nuvImage(iiCopy));
    actSelectAll->setIcon(nuvImage(iiSelectAll));
    actSelectAllTblAlias->setIcon(nuvImage(iiSelectAlias));
    actSelectInvert->setIcon(nuvImage(iiSelectInvert));
    actSelectClear->setIcon(nuvImage(iiSelectClear));
    actCodeGenerateFielsAssignment->setIcon(nuvImage(iiRun));

    // Toolbar order: the four select actions, a separator, then the split button for copy and
    // generate.
    for (QAction* LAction : {actSelectAll, actSelectAllTblAlias, actSelectInvert, actSelectClear})
        tbMain->addAction(LAction);
    tbMain->addSeparator();
    mnuPopSimpleCopy = new QMenu(this);
    mnuPopSimpleCopy->addAction(actCopyFieldNames);
    mnuPopSimpleCopy->addAction(actCodeGenerateFielsAssignment);
    tbSimpleCopy = new QToolButton(tbMain);
    tbSimpleCopy->setObjectName(QStringLiteral("tbSimpleCopy"));
    tbSimpleCopy->setIcon(nuvImage(iiCopy));
    tbSimpleCopy->setText(ToQt(SDTBCopyFieldNamesCaption));
    tbSimpleCopy->setToolTip(ToQt(SDTBCopyFieldNamesHint));
    tbSimpleCopy->setMenu(mnuPopSimpleCopy);
    // With MenuButtonPopup the arrow opens the menu. The clicked handler below opens the same
    // menu, so both parts of the button show the choices.
    tbSimpleCopy->setPopupMode(QToolButton::MenuButtonPopup);
    connect(tbSimpleCopy, &QToolButton::clicked, this, [this] { nuvRunGuarded([this] { tbSimpleCopyClick(); }); });
    tbMain->addWidget(tbSimpleCopy);

    mnuPopGridMain->addAction(actSelectAll);
    mnuPopGridMain->addAction(actSelectAllTblAlias);
    mnuPopGridMain->addAction(actSelectInvert);
    mnuPopGridMain->addAction(actSelectClear);
    mnuPopGridMain->addSeparator();
    mnuPopGridMain->addAction(actCopyFieldNames);
    // The generator is one right click (or Ctrl+G) away from the fields it works on.
    mnuPopGridMain->addAction(actCodeGenerateFielsAssignment);
    mnuPopGridMain->addSeparator();
}

void TfrmDTBDODViewFieldList::InternalInit()
{
    TlibFrmCommonList::InternalInit();
    // ORs multi-select into the base options so the inherited selection flags stay as they are.
    grdMain()->SetSelectionOptions(grdMain()->SelectionOptions() | TnuvVirtualTreeview::toMultiSelect);
    ShowGridStatus();
    // On the left: the list is often wider than its half of the window, and its right edge then hidden.
    lblGridStatus->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Bound after the base init, so each cell's text comes from grdMainGetText.
    grdMain()->OnGetText = [this](TnuvVirtualNode* ANode, int AColumn, std::string& ACellText) {
        grdMainGetText(ANode, AColumn, ACellText);
    };
}

void TfrmDTBDODViewFieldList::InternalActionInitGridMain()
{
    TlibFrmCommonList::InternalActionInitGridMain();
    // Column order must match the case numbers in grdMainGetText: 0 name, 1 data type, 2 table
    // data type, 3 SQL expression, 4 caption.
    AddGridMainColumn(ToQt(SDTBColFieldName), 200);
    AddGridMainColumn(ToQt(SDTBColDataType), 100);
    AddGridMainColumn(ToQt(SDTBColTblDataType), 100);
    AddGridMainColumn(ToQt(SDTBColSQLExpression), 100);
    AddGridMainColumn(ToQt(SDTBColCaption), 200);
    DTBFitColumnsToCaptions(*grdMain());
}

void TfrmDTBDODViewFieldList::SetDODView(TnuvDODefView* AView)
{
    // The same view keeps its rows. Any other view, nullptr included, clears them before FDODView
    // changes, so no row outlives the view its pointer targets.
    if (AView != FDODView)
        grdMain()->Clear();
    FDODView = AView;
}

void TfrmDTBDODViewFieldList::SetShownTitle(const std::string& ADefinitionName, const std::string& AViewName,
                                            const std::string& AFileName)
{
    if (ADefinitionName.empty())
    {
        lblTitel->setText(ToQt(SDTBFieldListCaption));
        lblTitel->setToolTip(QString());
        return;
    }
    // Only the last path part goes into the title, e.g. "/defs/orders.dod" gives "orders.dod"; the
    // whole path goes into the tooltip.
    const std::string LFileName = std::filesystem::path(AFileName).filename().string();
    lblTitel->setText(ToQt(nuvFormat(SDTBFieldListTitleMask, {ADefinitionName, AViewName, LFileName})));
    lblTitel->setToolTip(ToQt(AFileName));
}

void TfrmDTBDODViewFieldList::InternalActionDisplay()
{
    TlibFrmCommonList::InternalActionDisplay();
    // Without a view the list stays empty after the base display.
    if (!FDODView)
        return;
    for (int I = 0; I < FDODView->GetFieldCount(); ++I)
        grdMain()->SetNodeData<TnuvDODefViewField*>(grdMain()->AddChild(nullptr), &FDODView->GetField(I));
}

TnuvDODefViewField* TfrmDTBDODViewFieldList::RetrieveViewField(TnuvVirtualNode* ANode) const
{
    // A row without data yields nullptr, which every caller checks before use.
    TnuvDODefViewField* const* LData = grdMain()->GetNodeData<TnuvDODefViewField*>(ANode);
    return LData ? *LData : nullptr;
}

void TfrmDTBDODViewFieldList::grdMainGetText(TnuvVirtualNode* ANode, int AColumn, std::string& ACellText) const
{
    const TnuvDODefViewField* LField = RetrieveViewField(ANode);
    if (!LField)
        return;
    switch (AColumn)
    {
    case 0:
        ACellText = LField->GetFieldName();
        break;
    case 1:
        // Data types are shown as their DODefDataTypeID text, not as numbers.
        ACellText = DODefDataTypeID(LField->GetDataType());
        break;
    case 2:
        ACellText = DODefDataTypeID(LField->GetTblDataType());
        break;
    case 3:
        // A count over nothing has no expression; the cell then stays empty instead of failing to paint.
        try
        {
            ACellText = LField->GetSQLExpressionText();
        }
        catch (const std::exception&)
        {
            ACellText.clear();
        }
        break;
    case 4:
        ACellText = LField->GetCaption();
        break;
    default:
        break;
    }
}

TVariant TfrmDTBDODViewFieldList::GetPKValue()
{
    // An empty variant when no row is focused or the row has no field.
    const TnuvDODefViewField* LField = RetrieveViewField(grdMain()->FocusedNode());
    return LField ? TVariant(LField->GetFieldName()) : TVariant();
}

void TfrmDTBDODViewFieldList::SetPKValue(const TVariant& /*AValue*/) {}

const TnuvFormClass* TfrmDTBDODViewFieldList::RetrieveEditHostClass()
{
    return &nuvFormClass<TlibFrmCommonEditHost>();
}

const TnuvFormClass* TfrmDTBDODViewFieldList::RetrieveEditClass()
{
    // No edit class: the edit action is hidden, so nothing opens a field for editing.
    return nullptr;
}

void TfrmDTBDODViewFieldList::RetrieveMarkedFieldNames(std::vector<std::string>& AList) const
{
    // GetFirst/GetNext walk the rows top to bottom, so names come in display order.
    for (TnuvVirtualNode* LNode = grdMain()->GetFirst(); LNode; LNode = grdMain()->GetNext(LNode))
        if (grdMain()->Selected(LNode))
            if (const TnuvDODefViewField* LField = RetrieveViewField(LNode))
                AList.push_back(LField->GetFieldName());
}

std::vector<const TnuvDODefViewField*> TfrmDTBDODViewFieldList::RetrieveFieldsToUse() const
{
    std::vector<const TnuvDODefViewField*> LMarked;
    std::vector<const TnuvDODefViewField*> LAll;
    // One pass collects every field and the marked ones together.
    for (TnuvVirtualNode* LNode = grdMain()->GetFirst(); LNode; LNode = grdMain()->GetNext(LNode))
        if (const TnuvDODefViewField* LField = RetrieveViewField(LNode))
        {
            LAll.push_back(LField);
            if (grdMain()->Selected(LNode))
                LMarked.push_back(LField);
        }
    // The notice appears only for an empty grid; LAll is then empty, and so is the result.
    if (LAll.empty())
        nuvShowInformation(ToQt(SDTBNoFields));
    // Example: 5 rows with 2 marked return those 2; 5 rows with none marked return all 5.
    return LMarked.empty() ? LAll : LMarked;
}

std::vector<std::string> TfrmDTBDODViewFieldList::RetrieveFieldNamesToUse() const
{
    std::vector<std::string> LNames;
    for (const TnuvDODefViewField* LField : RetrieveFieldsToUse())
        LNames.push_back(LField->GetFieldName());
    return LNames;
}

void TfrmDTBDODViewFieldList::actCopyFieldNamesExecute()
{
    const std::vector<std::string> LNames = RetrieveFieldNamesToUse();
    if (LNames.empty())
        return; // the clipboard keeps what it has
    std::string LText;
    // A single name is copied bare so it can be pasted inside a line. Several names each end with
    // SDTBLineBreak, the last one included.
    if (LNames.size() == 1)
        LText = LNames.front();
    else
        for (const std::string& LName : LNames)
            LText += LName + SDTBLineBreak;
    QGuiApplication::clipboard()->setText(ToQt(LText));
}

void TfrmDTBDODViewFieldList::actSelectAllExecute()
{
    for (TnuvVirtualNode* LNode = grdMain()->GetFirst(); LNode; LNode = grdMain()->GetNext(LNode))
        grdMain()->SetSelected(LNode, true);
}

void TfrmDTBDODViewFieldList::actSelectClearExecute()
{
    for (TnuvVirtualNode* LNode = grdMain()->GetFirst(); LNode; LNode = grdMain()->GetNext(LNode))
        grdMain()->SetSelected(LNode, false);
}

void TfrmDTBDODViewFieldList::actSelectInvertExecute()
{
    for (TnuvVirtualNode* LNode = grdMain()->GetFirst(); LNode; LNode = grdMain()->GetNext(LNode))
        grdMain()->SetSelected(LNode, !grdMain()->Selected(LNode));
}

void TfrmDTBDODViewFieldList::actSelectAllTblAliasExecute()
{
    const TnuvDODefViewField* LFocused = RetrieveViewField(grdMain()->FocusedNode());
    if (!LFocused)
        return;
    // The alias comparison below uses SameText against this copy.
    const std::string LAlias = LFocused->GetTblAlias();
    // Asked once, now: Shift held keeps the rows of other aliases as they are.
    const bool LKeepOthers = QueryKeyPressedStatus(VK_SHIFT);
    for (TnuvVirtualNode* LNode = grdMain()->GetFirst(); LNode; LNode = grdMain()->GetNext(LNode))
    {
        const TnuvDODefViewField* LField = RetrieveViewField(LNode);
        // A row without a field counts as another alias.
        const bool LSameAlias = LField && SameText(LField->GetTblAlias(), LAlias);
        if (LSameAlias)
            grdMain()->SetSelected(LNode, true);
        else if (!LKeepOthers)
            grdMain()->SetSelected(LNode, false);
    }
}

void TfrmDTBDODViewFieldList::actCodeGenerateFielsAssignmentExecute()
{
    // Empty only when the grid has no fields; RetrieveFieldsToUse has then already shown its
    // notice.
    const std::vector<const TnuvDODefViewField*> LFields = RetrieveFieldsToUse();
    if (LFields.empty())
        return;
    // The unique_ptr destroys the dialog once ShowModal returns.
    std::unique_ptr<TfrmDTBGenerateCodeAssignFieldsValues> LDialog(
        nuvCreateForm<TfrmDTBGenerateCodeAssignFieldsValues>(this));
    // Context and fields go in before ShowModal, because the dialog's showEvent generates the
    // first text from them.
    LDialog->SetCodeContext(FCodeContext);
    for (const TnuvDODefViewField* LField : LFields)
        LDialog->AddField(TDTBCodeField{LField->GetFieldName(),
                                        LField->GetTblField() ? LField->GetTblFieldAlias() : std::string(),
                                        LField->GetDataType(), LField->GetTblDataType()});
    LDialog->ShowModal();
}

void TfrmDTBDODViewFieldList::tbSimpleCopyClick()
{
    // mapToGlobal turns the button's bottom-left corner into screen coordinates, so the menu opens
    // just under the button.
    mnuPopSimpleCopy->popup(tbSimpleCopy->mapToGlobal(tbSimpleCopy->rect().bottomLeft()));
}

} // namespace nuv
