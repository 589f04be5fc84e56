/*
 * Edits one order-by entry: the clause edit base handles the view field name, and this class adds
 * a direction combo that is displayed and stored with it.
 */
#include "objwright/FDODViewOrderByEdit.h"

#include "dodedit/DODLibEditMessages.h"
#include "objwright/DODEditTexts.h"

#include <QComboBox>
#include <QGridLayout>

namespace nuv
{

TfrmDODViewOrderByEdit::TfrmDODViewOrderByEdit(QWidget* AOwner)
    : TfrmDODViewClauseEditOf(AOwner, SDODOrderByEditCaption, 69)
{
    FEditStepObject = SDODEditObjectOrderBy;
    cboDirection = new QComboBox(pnlFormMain);
    AddRow(FLayout, 1, "Sortierung:", cboDirection);
    for (std::string_view LText : DODefOrderByIDArray)
        cboDirection->addItem(ToQt(std::string(LText)));
}

auto TfrmDODViewOrderByEdit::Entries(TDODLibEditView& AView) const -> TEntries&
{
    return AView.GetOrderByFields();
}

void TfrmDODViewOrderByEdit::DataDisplay()
{
    // The base displays the name first; then the working entry's direction text is selected.
    TfrmDODViewClauseEditOf::DataDisplay();
    cboDirection->setCurrentIndex(
        DODFindComboText(cboDirection, DODefOrderByID(FDODViewOrderField.GetData().GetDirection())));
}

void TfrmDODViewOrderByEdit::StoreEntry(const std::string& AName, TnuvDODefViewFieldList& AViewFields)
{
    // The direction is parsed back from the combo text, one of the texts the constructor added
    // from DODefOrderByIDArray.
    const TnuvOrderByDirection LDirection = DODefOrderByTypeFromString(FromQt(cboDirection->currentText()));
    FDODViewOrderField.GetData().InitFieldAttributes(AName, AViewFields, LDirection);
}

namespace
{
[[maybe_unused]] const TnuvFormClass& GRegistered = nuvFormClass<TfrmDODViewOrderByEdit>();
} // namespace

} // namespace nuv
