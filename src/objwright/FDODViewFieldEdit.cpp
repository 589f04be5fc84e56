/*
 * Edits one view field through a working copy, FDODViewField. DataLoad copies the stored field
 * into it when editing and fills the table field and aggregate combos. DataDisplay then selects
 * combo entries by their text, so it needs those combos filled first. cboTableFieldsSelect reacts
 * to the user's choice of table field. DataStore writes the widgets back into the copy, and
 * DataSave copies the result into the view's field list and reports the change with the field's
 * ID.
 */
#include "objwright/FDODViewFieldEdit.h"

#include "dodedit/DODLibEditMessages.h"
#include "dod/nuvDataObjectTypes.h"
#include "dodedit/DODLibDataObjectDefinition.h"
#include "foundation/nuvString.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>

namespace nuv
{

namespace
{
inline constexpr const char* SViewFieldEditCaption = "View-Feld Bearbeiten";

std::string ComboText(const QComboBox* ACombo)
{
    return FromQt(ACombo->currentText());
}
} // namespace

TfrmDODViewFieldEdit::TfrmDODViewFieldEdit(QWidget* AOwner)
    : TfrmDODLibCommonEdit(AOwner), FDODViewField(std::make_unique<TDODLibEditViewField>())
{
    FEditStepObject = SDODEditObjectViewField;
    setWindowTitle(ToQt(SViewFieldEditCaption));
    resize(503, 188);
    auto* LLayout = new QGridLayout(pnlFormMain);
    cboTableFields = new QComboBox(pnlFormMain);
    cboAggFunc = new QComboBox(pnlFormMain);
    cboDataType = new QComboBox(pnlFormMain);
    txtCaptionTblField = new QLineEdit(pnlFormMain);
    txtCaptionTblField->setReadOnly(true);
    txtCaptionTblField->setFocusPolicy(Qt::ClickFocus);
    // The read-only caption takes the window colour as its background so it does not look
    // editable; ClickFocus keeps it out of the Tab order while still letting it be clicked and
    // selected.
    QPalette LPalette = txtCaptionTblField->palette();
    LPalette.setColor(QPalette::Base, LPalette.color(QPalette::Window));
    txtCaptionTblField->setPalette(LPalette);
    txtCaption = new QLineEdit(pnlFormMain);
    txtColumnWidth = new QLineEdit(pnlFormMain);
    chkVisible = new QCheckBox(QStringLiteral("&Sichtbar in Listen"), pnlFormMain);
    AddRow(LLayout, 0, "&Zugeordnetes Tabellenfeld:", cboTableFields);
    AddRow(LLayout, 1, "&Aggregatfunktion:", cboAggFunc);
    AddRow(LLayout, 2, "Logischer Daten&typ:", cboDataType);
    AddRow(LLayout, 3, "Beschriftung aus Tabellenfeld:", txtCaptionTblField);
    AddRow(LLayout, 4, "&Beschriftung:", txtCaption);
    AddRow(LLayout, 5, "Spaltenbreite Liste (&Pixel):", txtColumnWidth);
    LLayout->addWidget(chkVisible, 6, 1);
    LLayout->setColumnStretch(1, 1);
    for (std::string_view LText : DODefDataTypeIDArray)
        cboDataType->addItem(ToQt(std::string(LText)));
    // activated fires only on a user choice, not on setCurrentIndex, so the automatic selections
    // in DataDisplay and cboTableFieldsSelect never mark the data type as chosen.
    connect(cboDataType, &QComboBox::activated, this, [this] { FDataTypeChosen = true; });
    connect(cboTableFields, &QComboBox::activated, this, [this] { nuvRunGuarded([this] { cboTableFieldsSelect(); }); });
}

TfrmDODViewFieldEdit::~TfrmDODViewFieldEdit() = default;

void TfrmDODViewFieldEdit::DataLoad()
{
    TDODLibTableFieldRefList LTableFields;
    if (FDODMain)
        FDODMain->GetTableFields().AssignToDODTableFieldList(LTableFields);
    std::int32_t LID = 0;
    // Only an edited field is copied in, and a new field keeps the default working copy; a key
    // that is no ID, or an ID not in the view, also leaves the copy unchanged.
    if (FEditMode != emNew && FDODView && DODKeyToID(FPKValue, LID))
        if (const auto* LField = FDODView->GetFields().GetItemByID(LID))
            FDODViewField->Assign(*LField, LTableFields);
    // Cleared first so a repeated load does not append duplicates; each item carries the table
    // field ID, which cboTableFieldsSelect reads back instead of the alias.
    cboTableFields->clear();
    if (FDODMain)
        for (const auto& LTableField : FDODMain->GetTableFields())
            cboTableFields->addItem(ToQt(LTableField->GetData().GetAlias()), LTableField->GetID());
    cboAggFunc->clear();
    for (std::string_view LText : DODefAggFuncIDArray)
        cboAggFunc->addItem(ToQt(std::string(LText)));
}

void TfrmDODViewFieldEdit::DataDisplay()
{
    const TnuvDODefViewField& LField = FDODViewField->GetData();
    cboTableFields->setCurrentIndex(DODFindComboText(cboTableFields, LField.GetTblFieldAlias()));
    // The aggregate enum's number indexes the text array, and that text is then looked up in the
    // combo DataLoad filled.
    cboAggFunc->setCurrentIndex(
        DODFindComboText(cboAggFunc, DODefAggFuncIDArray.at(static_cast<std::size_t>(LField.GetAggFunc()))));
    cboDataType->setCurrentIndex(
        DODFindComboText(cboDataType, DODefDataTypeIDArray.at(static_cast<std::size_t>(LField.GetDataType()))));
    txtCaptionTblField->setText(ToQt(LField.GetTblFieldCaption()));
    txtCaption->setText(ToQt(LField.GetCaption()));
    txtColumnWidth->setText(QString::number(LField.GetColumnWidth()));
    chkVisible->setChecked(LField.GetVisibleInList());
    // For a new field the data type keeps following the chosen table field until the user picks
    // one.
    FDataTypeChosen = FEditMode != emNew;
}

void TfrmDODViewFieldEdit::cboTableFieldsSelect()
{
    // The table field is found by the ID stored with the item; with no selection (index -1) or no
    // definition the handler does nothing.
    const TDODLibEditTableField* LTableField =
        FDODMain && cboTableFields->currentIndex() >= 0
            ? FDODMain->GetTableFields().GetItemByID(cboTableFields->currentData().toInt())
            : nullptr;
    if (!LTableField)
        return;
    const TnuvDODefTableField& LData = LTableField->GetData();
    // Falls back to the alias, e.g. alias "Amount" with an empty caption shows "Amount".
    const std::string LCaption = LData.GetCaption().empty() ? LData.GetAlias() : LData.GetCaption();
    txtCaptionTblField->setText(ToQt(LCaption));
    // Replaced only while empty or still the last proposal: choosing A proposes "A", then choosing
    // B finds "A" equal to FProposedCaption and writes "B"; had the user typed "Total", it would
    // stay.
    if (txtCaption->text().isEmpty() || txtCaption->text() == FProposedCaption)
    {
        FProposedCaption = ToQt(LCaption);
        txtCaption->setText(FProposedCaption);
    }
    if (!FDataTypeChosen)
        cboDataType->setCurrentIndex(DODFindComboText(cboDataType, DODefDataTypeID(LData.GetDataType())));
}

void TfrmDODViewFieldEdit::DataStore()
{
    TnuvDODefViewField& LField = FDODViewField->GetData();
    const TnuvDODefAggFunc LAggFunc = DODefAggFuncTypeFromString(ComboText(cboAggFunc));
    TDODLibTableFieldRefList LTableFields;
    if (FDODMain)
        FDODMain->GetTableFields().AssignToDODTableFieldList(LTableFields);
    LField.InitFieldAttributes(ComboText(cboTableFields), LAggFunc, LTableFields.GetList());
    // With no data type selected (index -1) the field falls back to dodtString.
    LField.SetDataType(cboDataType->currentIndex() < 0 ? TnuvDODefDataType::dodtString
                                                       : DODefDataTypeFromString(ComboText(cboDataType)));
    LField.SetCaption(FromQt(txtCaption->text()));
    LField.SetColumnWidth(StrToInt(FromQt(txtColumnWidth->text())));
    LField.SetVisibleInList(chkVisible->isChecked());
}

void TfrmDODViewFieldEdit::DataSave()
{
    // The key is set to the copy's ID first, so it is updated even when no view is set and nothing
    // is written.
    FPKValue = TVariant(FDODViewField->GetID());
    if (!FDODView)
        return;
    TDODLibTableFieldRefList LTableFields;
    if (FDODMain)
        FDODMain->GetTableFields().AssignToDODTableFieldList(LTableFields);
    auto& LFields = FDODView->GetFields();
    // Editing copies into the stored field with the same ID; a new field gets its own object
    // filled from the copy, because the copy stays owned by the dialog.
    if (FEditMode == emEdit)
    {
        if (auto* LField = LFields.GetItemByID(FDODViewField->GetID()))
            LField->Assign(*FDODViewField, LTableFields);
    }
    else if (FEditMode == emNew)
    {
        auto LField = std::make_unique<TDODLibEditViewField>();
        LField->Assign(*FDODViewField, LTableFields);
        LFields.Add(std::move(LField));
    }
    // Reported as an add for a new field and as an update otherwise, keyed by the field's ID.
    DODNotifyChange(FDODMain, TDODObserverSenderOfEvent::dosViewField,
                    FEditMode == emNew ? TDODObserverTypeOfEvent::doeObjectAdd
                                       : TDODObserverTypeOfEvent::doeObjectUpdate,
                    FDODViewField->GetID());
}

namespace
{
// Bound at namespace scope, so nuvFormClass for this dialog is called during static
// initialization.
[[maybe_unused]] const TnuvFormClass& GRegistered = nuvFormClass<TfrmDODViewFieldEdit>();
} // namespace

} // namespace nuv
