#include "objwright/FDODViewGroupByEdit.h"

#include "dodedit/DODLibDataObjectDefinition.h"
#include "objwright/DODEditTexts.h"

#include <QComboBox>
#include <QGridLayout>

TfrmDODViewGroupByEdit::TfrmDODViewGroupByEdit(QWidget* AOwner)
    : TfrmDODLibCommonEdit(AOwner), FDODViewGroupField(std::make_unique<TDODLibEditViewGroupByField>())
{
    setWindowTitle(ToQt(SDODGroupByEditCaption));
    resize(503, 45);
    auto* LLayout = new QGridLayout(pnlFormMain);
    cboViewFields = new QComboBox(pnlFormMain);
    AddRow(LLayout, 0, "Zugeordnetes Viewfeld:", cboViewFields);
    LLayout->setColumnStretch(1, 1);
}

TfrmDODViewGroupByEdit::~TfrmDODViewGroupByEdit() = default;

void TfrmDODViewGroupByEdit::DataLoad()
{
    std::int32_t LID = 0;
    if (FEditMode != emNew && FDODView && DODKeyToID(FPKValue, LID))
        if (const auto* LEntry = FDODView->GetGroupByFields().GetItemByID(LID))
            FDODViewGroupField->Assign(*LEntry);
    cboViewFields->clear();
    if (FDODView)
        for (const auto& LField : FDODView->GetFields())
            cboViewFields->addItem(ToQt(LField->GetData().GetFieldName()), LField->GetID());
}

void TfrmDODViewGroupByEdit::DataDisplay()
{
    cboViewFields->setCurrentIndex(DODFindComboText(cboViewFields, FDODViewGroupField->GetData().GetTblFieldAlias()));
}

void TfrmDODViewGroupByEdit::DataStore()
{
    TDODLibViewFieldRefList LViewFields;
    if (FDODView)
        FDODView->GetFields().AssignToDODViewFieldList(LViewFields);
    // Raises the model's error when the view has no field of that name (an empty choice included).
    FDODViewGroupField->GetData().InitFieldAttributes(FromQt(cboViewFields->currentText()), LViewFields.GetList());
}

void TfrmDODViewGroupByEdit::DataSave()
{
    FPKValue = TVariant(FDODViewGroupField->GetID());
    if (!FDODView)
        return;
    auto& LEntries = FDODView->GetGroupByFields();
    if (FEditMode == emEdit)
    {
        if (auto* LEntry = LEntries.GetItemByID(FDODViewGroupField->GetID()))
            LEntry->Assign(*FDODViewGroupField);
    }
    else if (FEditMode == emNew)
    {
        auto LEntry = std::make_unique<TDODLibEditViewGroupByField>();
        LEntry->Assign(*FDODViewGroupField);
        LEntries.Add(std::move(LEntry));
    }
    DODNotifyChange(FDODMain, TDODObserverSenderOfEvent::dosView, TDODObserverTypeOfEvent::doeObjectUpdate,
                    FDODView->GetID());
}

namespace
{
[[maybe_unused]] const TnuvFormClass& GRegistered = nuvFormClass<TfrmDODViewGroupByEdit>();
} // namespace
