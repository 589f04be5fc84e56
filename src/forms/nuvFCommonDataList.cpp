/*
 * Shows a memory table in a virtual grid with one node per row, where each node holds only a way
 * back to its row. That is the row's key value, or its 1-based position when the list is keyed by
 * position or the key is not unique. Cell text, sort keys and numbers for the status sum are all
 * read on demand, by moving the table to the node's row through GotoNodeRow. A refresh fills
 * FDatMain in the derived list, binds the columns to it, then lets InternalActionDisplay build the
 * nodes and choose between key and position.
 */
#include "forms/nuvFCommonDataList.h"

#include "dataobject/nuvMemTable.h"
#include "dataset/nuvField.h"
#include "forms/nuvFormsConsts.h"
#include "foundation/nuvException.h"

namespace nuv
{

TnuvFrmCommonDataList::TnuvFrmCommonDataList(QWidget* AOwner)
    : TnuvFrmCommonList(AOwner), FDatMain(std::make_unique<TnuvMemTable>())
{
}

TnuvFrmCommonDataList::~TnuvFrmCommonDataList()
{
    // The grid outlives this part of the object; its nodes must not read the table once it is gone.
    if (FgrdMain)
    {
        // Each callback set in InternalAfterConstruction captures this, so each is cleared here.
        FgrdMain->OnGetText = nullptr;
        FgrdMain->OnFreeNode = nullptr;
        FgrdMain->OnGetSortKey = nullptr;
        FgrdMain->OnGetCellNumber = nullptr;
    }
}

TnuvVirtualTreeviewClass TnuvFrmCommonDataList::GetGrdMainClass()
{
    return &nuvNewGrid<TnuvVirtualDataTreeview>;
}

void TnuvFrmCommonDataList::InternalAfterConstruction()
{
    // The base call creates FgrdMain and switches full-row selection on, so it must come before
    // the lines below, which use the grid and clear that flag again.
    TnuvFrmCommonList::InternalAfterConstruction();
    FgrdMain->OnGetText = [this](TnuvVirtualNode* ANode, int AColumn, std::string& AText) {
        grdMainGetText(ANode, AColumn, AText);
    };
    FgrdMain->OnFreeNode = [this](TnuvVirtualNode* ANode) { grdMainFreeNode(ANode); };
    FgrdMain->OnGetSortKey = [this](TnuvVirtualNode* ANode, int AColumn, TnuvSortKey& AKey) {
        grdMainGetSortKey(ANode, AColumn, AKey);
    };
    FgrdMain->OnGetCellNumber = [this](TnuvVirtualNode* ANode, int AColumn, std::optional<double>& ANumber) {
        grdMainGetCellNumber(ANode, AColumn, ANumber);
    };
    FgrdMain->SetSelectionOptions((FgrdMain->SelectionOptions() | TnuvVirtualTreeview::toMultiSelect) &
                                  ~TnuvVirtualTreeview::toFullRowSelect);
    ShowGridStatus();
}

TnuvVirtualDataTreeview* TnuvFrmCommonDataList::grdMainData() const
{
    // The cast holds only while GetGrdMainClass creates a TnuvVirtualDataTreeview; a derived list
    // that overrides it must keep returning one.
    return static_cast<TnuvVirtualDataTreeview*>(FgrdMain);
}

void TnuvFrmCommonDataList::InternalActionRefresh()
{
    TnuvFrmCommonList::InternalActionRefresh();
    // This runs after the base refresh but before the derived list fills FDatMain, so a list with
    // neither a key field nor position keying fails before loading rows.
    if (FPKName.empty() && !FKeyedByPosition)
        throw EnuvException(this, ClassName() + SnuvDataListPKNameMissing);
}

void TnuvFrmCommonDataList::DoAfterRefresh()
{
    TnuvFrmCommonList::DoAfterRefresh();
    // This runs after the derived fill, so the columns are bound to the rows just loaded.
    grdMainData()->BindDataset(FDatMain.get());
}

void TnuvFrmCommonDataList::InternalActionDisplay()
{
    TnuvFrmCommonList::InternalActionDisplay();
    // KeyIsUnique runs only when there is a key field, and it leaves the table indexed by FPKName;
    // the next line clears that index so both loops walk the stored order. Example: keys 7, 3, 7
    // sort to 3, 7, 7, and the repeated 7 makes the nodes hold the positions 1, 2, 3.
    FNodesByPosition = FKeyedByPosition || !KeyIsUnique();
    FDatMain->SetIndexFieldNames("");
    if (FNodesByPosition)
    {
        for (FDatMain->First(); !FDatMain->Eof(); FDatMain->Next())
            FgrdMain->SetNodeData(FgrdMain->AddChild(nullptr),
                                  TnuvDataListNodeData{TVariant(FDatMain->RecNo()), nullptr});
        return;
    }
    // The key is unique: the table stays indexed by it, and every node finds its row through the index.
    const TField& LPKField = FDatMain->FieldByName(FPKName);
    for (FDatMain->First(); !FDatMain->Eof(); FDatMain->Next())
        FgrdMain->SetNodeData(FgrdMain->AddChild(nullptr), TnuvDataListNodeData{LPKField.AsVariant(), nullptr});
    // The index is set only after the walk, so the nodes keep the stored order while FindKey in
    // GotoNodeRow can still reach rows by key.
    FDatMain->SetIndexFieldNames(FPKName);
}

bool TnuvFrmCommonDataList::KeyIsUnique()
{
    // Sorted by the key, equal keys are neighbours. A row without key cannot be found by it either.
    FDatMain->SetIndexFieldNames(FPKName);
    const TField& LPKField = FDatMain->FieldByName(FPKName);
    TVariant LPrevious;
    for (FDatMain->First(); !FDatMain->Eof(); FDatMain->Next())
    {
        TVariant LKey = LPKField.AsVariant();
        // On the first row LPrevious is still empty, so RecNo() > 1 skips the comparison there.
        if (!VarHasValue(LKey) || (FDatMain->RecNo() > 1 && VarsAreEqual(LKey, LPrevious)))
            return false;
        LPrevious = std::move(LKey);
    }
    return true;
}

TVariant TnuvFrmCommonDataList::GetPKValue()
{
    const TnuvDataListNodeData* LData = RetrieveNodeData(FgrdMain->FocusedNode());
    // With nodes by position this is the row's position number, not a field value.
    return LData ? LData->PKValue : TVariant::Null();
}

void TnuvFrmCommonDataList::SetPKValue(const TVariant& AValue)
{
    TnuvHourglass LHourglass;
    // Otherwise the nodes are walked in order and the first equal key wins, so with repeated keys
    // the earlier node gets the focus.
    if (!VarHasValue(AValue))
    {
        SelectNode(nullptr);
        return;
    }
    for (TnuvVirtualNode* LNode = FgrdMain->GetFirst(); LNode; LNode = FgrdMain->GetNext(LNode))
    {
        const TnuvDataListNodeData* LData = RetrieveNodeData(LNode);
        if (LData && VarsAreEqual(LData->PKValue, AValue))
        {
            SelectNode(LNode);
            return;
        }
    }
}

TnuvVirtualDataColumn* TnuvFrmCommonDataList::AddDataColumn(const std::string& AFieldName, const QString& ACaption,
                                                            int AWidth)
{
    // The proposal is detached (no grid, index -1), so the hook can change it before any grid
    // column exists.
    TnuvVirtualDataColumn LProposed(nullptr, -1);
    LProposed.FFieldName = AFieldName;
    LProposed.SetCaption(ACaption);
    LProposed.SetWidth(AWidth);
    bool LAdd = true;
    DoBeforeAddDataColumn(LProposed, LAdd);
    if (!LAdd)
        return nullptr;
    // The grid column takes the proposal's possibly changed caption and width; the field name and
    // alignment are copied afterwards.
    TnuvVirtualDataColumn& LColumn =
        grdMainData()->DataColumn(AddGridMainColumn(LProposed.Caption(), LProposed.Width()));
    LColumn.FFieldName = LProposed.FFieldName;
    if (LProposed.Alignment() != LColumn.Alignment())
        LColumn.SetAlignment(LProposed.Alignment());
    return &LColumn;
}

void TnuvFrmCommonDataList::DoBeforeAddDataColumn(TnuvVirtualDataColumn& /*AColumn*/, bool& AAdd)
{
    AAdd = true;
}

TnuvDataListNodeData* TnuvFrmCommonDataList::RetrieveNodeData(TnuvVirtualNode* ANode) const
{
    return FgrdMain->GetNodeData<TnuvDataListNodeData>(ANode);
}

void TnuvFrmCommonDataList::grdMainGetText(TnuvVirtualNode* ANode, int AColumn, std::string& ACellText)
{
    if (AColumn >= 0 && GotoNodeRow(ANode))
        ACellText = grdMainData()->DataColumn(AColumn).GetDBFieldText();
}

bool TnuvFrmCommonDataList::GotoNodeRow(TnuvVirtualNode* ANode)
{
    const TnuvDataListNodeData* LData = RetrieveNodeData(ANode);
    if (!LData || !FDatMain->Active() || !VarHasValue(LData->PKValue))
        return false;
    if (!FNodesByPosition)
        return FDatMain->FindKey(LData->PKValue);
    const std::int64_t LRecNo = LData->PKValue.AsInt64();
    // When the table reports position 0, it is moved to its first row so the relative move has a
    // base. Example: current row 5 and node position 2 give MoveBy(-3).
    if (FDatMain->RecNo() == 0)
        FDatMain->First();
    FDatMain->MoveBy(LRecNo - FDatMain->RecNo());
    return FDatMain->RecNo() == LRecNo;
}

void TnuvFrmCommonDataList::grdMainGetSortKey(TnuvVirtualNode* ANode, int AColumn, TnuvSortKey& AKey)
{
    if (AColumn < 0 || !GotoNodeRow(ANode))
        return;
    const TVariant LValue = grdMainData()->DataColumn(AColumn).GetDBFieldValue();
    if (!VarHasValue(LValue))
        return;
    const std::uint16_t LType = LValue.VarType();
    // A date sorts by its AsDouble value, true as 1 and false as 0; a Null value leaves AKey as it
    // was passed in.
    if (LValue.IsNumeric() || LType == varDate || LType == varBoolean)
    {
        AKey.Kind = TnuvSortKey::skNumber;
        AKey.Number = LType == varBoolean ? (LValue.AsBoolean() ? 1.0 : 0.0) : LValue.AsDouble();
        return;
    }
    AKey.Kind = TnuvSortKey::skText;
    AKey.Text = ToQt(LValue.AsString());
}

void TnuvFrmCommonDataList::grdMainGetCellNumber(TnuvVirtualNode* ANode, int AColumn, std::optional<double>& ANumber)
{
    if (AColumn < 0 || !GotoNodeRow(ANode))
        return;
    const TVariant LValue = grdMainData()->DataColumn(AColumn).GetDBFieldValue();
    // Dates and booleans sort as numbers but are not counted as numbers here.
    if (LValue.IsNumeric())
        ANumber = LValue.AsDouble();
}

void TnuvFrmCommonDataList::grdMainFreeNode(TnuvVirtualNode* ANode)
{
    // Only the key is reset; CustomData stays with the derived list.
    if (TnuvDataListNodeData* LData = RetrieveNodeData(ANode))
        LData->PKValue = TVariant::Null();
}

} // namespace nuv
