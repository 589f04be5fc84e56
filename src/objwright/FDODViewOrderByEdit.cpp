#include "objwright/FDODViewOrderByEdit.h"

#include "dodedit/DODLibDataObjectDefinition.h"
#include "objwright/DODEditTexts.h"

#include <QComboBox>
#include <QGridLayout>

TfrmDODViewOrderByEdit::TfrmDODViewOrderByEdit(QWidget* AOwner)
    : TfrmDODLibCommonEdit(AOwner), FDODViewOrderField(std::make_unique<TDODLibEditViewOrderByField>())
{
    setWindowTitle(ToQt(SDODOrderByEditCaption));
    resize(503, 69);
    auto* LLayout = new QGridLayout(pnlFormMain);
    cboViewFields = new QComboBox(pnlFormMain);
    cboDirection = new QComboBox(pnlFormMain);
    AddRow(LLayout, 0, "Zugeordnetes Viewfeld:", cboViewFields);
    AddRow(LLayout, 1, "Sortierung:", cboDirection);
    LLayout->setColumnStretch(1, 1);
    for (std::string_view LText : DODefOrderByIDArray)
        cboDirection->addItem(ToQt(std::string(LText)));
}

TfrmDODViewOrderByEdit::~TfrmDODViewOrderByEdit() = default;

void TfrmDODViewOrderByEdit::DataLoad()
{
    std::int32_t LID = 0;
    if (FEditMode != emNew && FDODView && DODKeyToID(FPKValue, LID))
        if (const auto* LEntry = FDODView->GetOrderByFields().GetItemByID(LID))
            FDODViewOrderField->Assign(*LEntry);
    cboViewFields->clear();
    if (FDODView)
        for (const auto& LField : FDODView->GetFields())
            cboViewFields->addItem(ToQt(LField->GetData().GetFieldName()), LField->GetID());
}

void TfrmDODViewOrderByEdit::DataDisplay()
{
    cboViewFields->setCurrentIndex(DODFindComboText(cboViewFields, FDODViewOrderField->GetData().GetTblFieldAlias()));
    cboDirection->setCurrentIndex(
        DODFindComboText(cboDirection, DODefOrderByID(FDODViewOrderField->GetData().GetDirection())));
}

void TfrmDODViewOrderByEdit::DataStore()
{
    const TnuvOrderByDirection LDirection = DODefOrderByTypeFromString(FromQt(cboDirection->currentText()));
    TDODLibViewFieldRefList LViewFields;
    if (FDODView)
        FDODView->GetFields().AssignToDODViewFieldList(LViewFields);
    FDODViewOrderField->GetData().InitFieldAttributes(FromQt(cboViewFields->currentText()), LViewFields.GetList(),
                                                      LDirection);
}

void TfrmDODViewOrderByEdit::DataSave()
{
    FPKValue = TVariant(FDODViewOrderField->GetID());
    if (!FDODView)
        return;
    auto& LEntries = FDODView->GetOrderByFields();
    if (FEditMode == emEdit)
    {
        if (auto* LEntry = LEntries.GetItemByID(FDODViewOrderField->GetID()))
            LEntry->Assign(*FDODViewOrderField);
    }
    else if (FEditMode == emNew)
    {
        auto LEntry = std::make_unique<TDODLibEditViewOrderByField>();
        LEntry->Assign(*FDODViewOrderField);
        LEntries.Add(std::move(LEntry));
    }
    DODNotifyChange(FDODMain, TDODObserverSenderOfEvent::dosView, TDODObserverTypeOfEvent::doeObjectUpdate,
                    FDODView->GetID());
}

namespace
{
[[maybe_unused]] const TnuvFormClass& GRegistered = nuvFormClass<TfrmDODViewOrderByEdit>();
} // namespace
