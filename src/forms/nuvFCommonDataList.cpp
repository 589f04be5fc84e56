#include "forms/nuvFCommonDataList.h"

#include "dataobject/nuvMemTable.h"
#include "dataset/nuvField.h"
#include "forms/nuvFormsConsts.h"
#include "foundation/nuvException.h"

TnuvFrmCommonDataList::TnuvFrmCommonDataList(QWidget* AOwner)
    : TnuvFrmCommonList(AOwner), FDatMain(std::make_unique<TnuvMemTable>())
{
}

TnuvFrmCommonDataList::~TnuvFrmCommonDataList()
{
    // Why: the grid outlives this part of the object; its nodes must not read the table once it is gone.
    if (FgrdMain)
    {
        FgrdMain->OnGetText = nullptr;
        FgrdMain->OnFreeNode = nullptr;
    }
}

TnuvVirtualTreeviewClass TnuvFrmCommonDataList::GetGrdMainClass()
{
    return &nuvNewGrid<TnuvVirtualDataTreeview>;
}

void TnuvFrmCommonDataList::InternalAfterConstruction()
{
    TnuvFrmCommonList::InternalAfterConstruction();
    FgrdMain->OnGetText = [this](TnuvVirtualNode* ANode, int AColumn, std::string& AText) {
        grdMainGetText(ANode, AColumn, AText);
    };
    FgrdMain->OnFreeNode = [this](TnuvVirtualNode* ANode) { grdMainFreeNode(ANode); };
}

TnuvVirtualDataTreeview* TnuvFrmCommonDataList::grdMainData() const
{
    return static_cast<TnuvVirtualDataTreeview*>(FgrdMain);
}

void TnuvFrmCommonDataList::InternalActionRefresh()
{
    TnuvFrmCommonList::InternalActionRefresh();
    if (FPKName.empty())
        throw EnuvException(this, ClassName() + SnuvDataListPKNameMissing);
}

void TnuvFrmCommonDataList::DoAfterRefresh()
{
    TnuvFrmCommonList::DoAfterRefresh();
    grdMainData()->BindDataset(FDatMain.get());
}

void TnuvFrmCommonDataList::InternalActionDisplay()
{
    TnuvFrmCommonList::InternalActionDisplay();
    FDatMain->SetIndexFieldNames("");
    try
    {
        const TField& LPKField = FDatMain->FieldByName(FPKName);
        FDatMain->First();
        while (!FDatMain->Eof())
        {
            FgrdMain->SetNodeData(FgrdMain->AddChild(nullptr), TnuvDataListNodeData{LPKField.AsVariant(), nullptr});
            FDatMain->Next();
        }
    }
    catch (...)
    {
        try
        {
            FDatMain->SetIndexFieldNames(FPKName);
        }
        catch (...)
        {
            // The first error is the one to report; a missing key field fails here as well.
        }
        throw;
    }
    FDatMain->SetIndexFieldNames(FPKName);
}

TVariant TnuvFrmCommonDataList::GetPKValue()
{
    const TnuvDataListNodeData* LData = RetrieveNodeData(FgrdMain->FocusedNode());
    return LData ? LData->PKValue : TVariant::Null();
}

void TnuvFrmCommonDataList::SetPKValue(const TVariant& AValue)
{
    TnuvHourglass LHourglass;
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
    TnuvVirtualDataColumn LProposed(nullptr, -1);
    LProposed.FFieldName = AFieldName;
    LProposed.SetCaption(ACaption);
    LProposed.SetWidth(AWidth);
    bool LAdd = true;
    DoBeforeAddDataColumn(LProposed, LAdd);
    if (!LAdd)
        return nullptr;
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
    const TnuvDataListNodeData* LData = RetrieveNodeData(ANode);
    if (!LData || !FDatMain->Active() || !VarHasValue(LData->PKValue) || AColumn < 0)
        return;
    if (FDatMain->FindKey(LData->PKValue))
        ACellText = grdMainData()->DataColumn(AColumn).GetDBFieldText();
}

void TnuvFrmCommonDataList::grdMainFreeNode(TnuvVirtualNode* ANode)
{
    if (TnuvDataListNodeData* LData = RetrieveNodeData(ANode))
        LData->PKValue = TVariant::Null();
}
