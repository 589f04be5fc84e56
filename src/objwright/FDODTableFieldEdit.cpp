/*
 * Edits one table field of the definition in a dialog. DataLoad copies the stored field, found by
 * its ID, into the working copy FDODTableField and fills the table combo with the definition's
 * tables. DataDisplay shows that copy and reads the chosen table's columns from the main
 * connection. DataStore writes the controls back into the copy, and DataSave either assigns the
 * copy onto the stored field, renaming its alias where it is used, or adds the copy as a new
 * field. Choosing a table or column proposes alias, width, data type and caption through
 * ProposeFromColumn; FDataTypeChosen and FProposedCaption keep what the user chose.
 */
#include "objwright/FDODTableFieldEdit.h"

#include "dodedit/DODLibEditMessages.h"
#include "app/nuvAppServiceProviderDB.h"
#include "dod/nuvDataObjectTypes.h"
#include "dodedit/DODLibDataObjectDefinition.h"
#include "foundation/nuvString.h"
#include "objwright/DODEditTexts.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>

#include <vector>

namespace nuv
{

// The working copy exists from construction, so DataDisplay and DataStore can work on a new field
// that DataLoad leaves untouched.
TfrmDODTableFieldEdit::TfrmDODTableFieldEdit(QWidget* AOwner)
    : TfrmDODLibCommonEdit(AOwner), FDODTableField(std::make_unique<TDODLibEditTableField>())
{
    FEditStepObject = SDODEditObjectTableField;
    setWindowTitle(ToQt(SDODTableFieldEditCaption));
    resize(377, 281);
    auto* LLayout = new QGridLayout(pnlFormMain);
    cboTable = new QComboBox(pnlFormMain);
    optFieldTypeField = new QRadioButton(QStringLiteral("Feld zuordnen"), pnlFormMain);
    cboTableField = new QComboBox(pnlFormMain);
    optFieldTypeExpression = new QRadioButton(QStringLiteral("Berechnetes Feld"), pnlFormMain);
    txtExpression = new QPlainTextEdit(pnlFormMain);
    txtExpression->setFixedHeight(48);
    txtExpression->setTabChangesFocus(true);
    txtAlias = new QLineEdit(pnlFormMain);
    txtCaption = new QLineEdit(pnlFormMain);
    txtWidth = new QLineEdit(pnlFormMain);
    txtDisplayOptions = new QLineEdit(pnlFormMain);
    cboDataType = new QComboBox(pnlFormMain);
    AddRow(LLayout, 0, "Tabelle:", cboTable);
    LLayout->addWidget(optFieldTypeField, 1, 0, 1, 2);
    AddRow(LLayout, 2, "Tabellenfeld:", cboTableField);
    LLayout->addWidget(optFieldTypeExpression, 3, 0, 1, 2);
    // The label is kept so that optFieldTypeFieldClick can enable and disable it together with the
    // expression editor.
    lblExpression = AddRow(LLayout, 4, "SQL Ausrdruck:", txtExpression);
    AddRow(LLayout, 5, "Aliasname:", txtAlias);
    AddRow(LLayout, 6, "Feld&beschriftung:", txtCaption);
    AddRow(LLayout, 7, "Anzahl Zeichen:", txtWidth);
    AddRow(LLayout, 8, "Anzeigeeigenschaften:", txtDisplayOptions);
    AddRow(LLayout, 9, "Logischer Daten&typ:", cboDataType);
    LLayout->setColumnStretch(1, 1);
    // The data type combo lists the IDs of DODefDataTypeIDArray in their order; DataDisplay may
    // append an unknown type text after them.
    for (std::string_view LText : DODefDataTypeIDArray)
        cboDataType->addItem(ToQt(std::string(LText)));

    // Only activated, which Qt emits on a user's choice, triggers proposals, so the
    // setCurrentIndex calls in DataDisplay and cboTableSelect do not run these handlers again.
    connect(cboTable, &QComboBox::activated, this, [this] { nuvRunGuarded([this] { cboTableSelect(); }); });
    connect(cboTableField, &QComboBox::activated, this, [this] { nuvRunGuarded([this] { cboTableFieldSelect(); }); });
    // Any user choice of a data type, even the one already shown, stops ProposeFromColumn from
    // replacing it afterwards.
    connect(cboDataType, &QComboBox::activated, this, [this] { FDataTypeChosen = true; });
    connect(optFieldTypeField, &QRadioButton::clicked, this, [this] { optFieldTypeFieldClick(); });
    connect(optFieldTypeExpression, &QRadioButton::clicked, this, [this] { optFieldTypeExpressionClick(); });
}

TfrmDODTableFieldEdit::~TfrmDODTableFieldEdit() = default;

// The table combo's item data is the table ID set in DataLoad. The result is nullptr when there is
// no definition, no selection, or the ID is no longer among the tables.
const TnuvDODefTable* TfrmDODTableFieldEdit::SelectedTable() const
{
    if (!FDODMain || cboTable->currentIndex() < 0)
        return nullptr;
    const TDODLibEditTable* LTable = FDODMain->GetTables().GetItemByID(cboTable->currentData().toInt());
    return LTable ? &LTable->GetData() : nullptr;
}

void TfrmDODTableFieldEdit::UpdateCboTableFields(const std::string& ATableName)
{
    // Both the combo and the column list are cleared first, so without a selected table or
    // connection the combo is empty rather than stale. Each item's data is its index into
    // FTableFieldList, which cboTableFieldSelect hands to ProposeFromColumn.
    cboTableField->clear();
    FTableFieldList.Clear();
    if (cboTable->currentIndex() < 0 || !GetASP() || !GetASP()->Connection())
        return;
    GetASP()->Connection()->RetrieveTableFieldList(ATableName, FTableFieldList);
    for (int LIndex = 0; LIndex < FTableFieldList.Count(); ++LIndex)
        cboTableField->addItem(ToQt(FTableFieldList[LIndex].FieldName()), LIndex);
}

// AColumnIndex must be a valid index into FTableFieldList. Example: prefix KD and column NAME give
// alias KD_NAME; a string column of width 40 sets the width to 40, while for other types the width
// text is left as it was.
void TfrmDODTableFieldEdit::ProposeFromColumn(int AColumnIndex)
{
    const TnuvNativeDatabaseField& LColumn = FTableFieldList[AColumnIndex];
    txtAlias->setText(ToQt(FTableFieldPrefix + "_" + LColumn.FieldName()));
    const TnuvDODefDataType LDataType = DODefDataTypeFromDBFieldType(LColumn.DataType());
    if (LDataType == TnuvDODefDataType::dodtString)
        txtWidth->setText(QString::number(LColumn.Width()));
    if (!FDataTypeChosen)
        cboDataType->setCurrentIndex(DODFindComboText(cboDataType, DODefDataTypeID(LDataType)));
    // A user's caption is kept. Example: the proposal NAME is replaced when the column ORT is
    // picked, but a typed Kunde stays.
    if (txtCaption->text().isEmpty() || txtCaption->text() == FProposedCaption)
    {
        FProposedCaption = ToQt(LColumn.FieldName());
        txtCaption->setText(FProposedCaption);
    }
}

// A table without columns, or no connection, leaves the column combo empty and the alias, width,
// type and caption untouched.
void TfrmDODTableFieldEdit::cboTableSelect()
{
    const TnuvDODefTable* LTable = SelectedTable();
    FTableFieldPrefix = LTable ? LTable->GetFieldPrefix() : std::string();
    UpdateCboTableFields(LTable ? LTable->GetName() : std::string());
    if (FTableFieldList.Count() == 0)
        return;
    cboTableField->setCurrentIndex(0);
    ProposeFromColumn(0);
}

void TfrmDODTableFieldEdit::cboTableFieldSelect()
{
    if (cboTableField->currentIndex() >= 0)
        ProposeFromColumn(cboTableField->currentData().toInt());
}

// This is the shared handler of both radio buttons: the expression label and editor are enabled
// only while the expression option is checked.
void TfrmDODTableFieldEdit::optFieldTypeFieldClick()
{
    lblExpression->setEnabled(optFieldTypeExpression->isChecked());
    txtExpression->setEnabled(optFieldTypeExpression->isChecked());
}

void TfrmDODTableFieldEdit::optFieldTypeExpressionClick()
{
    optFieldTypeFieldClick();
}

// Outside new mode, FPKValue must convert to the ID of an existing table field; otherwise the
// working copy stays as constructed. The table combo shows each table's alias with its ID as item
// data.
void TfrmDODTableFieldEdit::DataLoad()
{
    std::int32_t LID = 0;
    if (FEditMode != emNew && FDODMain && DODKeyToID(FPKValue, LID))
        if (const TDODLibEditTableField* LField = FDODMain->GetTableFields().GetItemByID(LID))
            FDODTableField->Assign(*LField);
    cboTable->clear();
    if (FDODMain)
        for (const auto& LTable : FDODMain->GetTables())
            cboTable->addItem(ToQt(LTable->GetData().GetAlias()), LTable->GetID());
}

void TfrmDODTableFieldEdit::DataDisplay()
{
    const TnuvDODefTableField& LField = FDODTableField->GetData();
    // The table is found by its alias text. When no combo text matches, no table is selected,
    // SelectedTable returns nullptr, and no columns are read.
    cboTable->setCurrentIndex(DODFindComboText(cboTable, LField.GetTblAlias()));
    txtAlias->setText(ToQt(LField.GetAlias()));
    txtExpression->setPlainText(ToQt(LField.GetExpression()));
    txtCaption->setText(ToQt(LField.GetCaption()));
    txtWidth->setText(QString::number(LField.GetWidth()));
    txtDisplayOptions->setText(ToQt(LField.GetDisplayOption()));
    // A data type text of the file that names no data type is shown as it stands and kept unless another is
    // chosen.
    const std::string& LUnknownType = LField.GetUnknownDataType().Text;
    if (!LUnknownType.empty() && DODFindComboText(cboDataType, LUnknownType) < 0)
        cboDataType->addItem(ToQt(LUnknownType));
    cboDataType->setCurrentIndex(DODFindComboText(cboDataType, std::string(LField.GetDataTypeText())));
    // A new field starts without a chosen type, so the first column choice proposes one; an edited
    // field keeps its type.
    FDataTypeChosen = FEditMode != emNew;
    if (const TnuvDODefTable* LTable = SelectedTable())
    {
        FTableFieldPrefix = LTable->GetFieldPrefix();
        UpdateCboTableFields(LTable->GetName());
        // The columns are read fresh, so a stored name no longer present in the table leaves no
        // column selected.
        cboTableField->setCurrentIndex(DODFindComboText(cboTableField, LField.GetName()));
    }
    const bool LExpression = LField.GetIsExpression();
    optFieldTypeExpression->setChecked(LExpression);
    optFieldTypeField->setChecked(!LExpression);
    optFieldTypeFieldClick();
}

void TfrmDODTableFieldEdit::DataStore()
{
    TnuvDODefTableField& LField = FDODTableField->GetData();
    LField.SetTblAlias(FromQt(cboTable->currentText()));
    LField.SetAlias(FromQt(txtAlias->text()));
    LField.SetCaption(FromQt(txtCaption->text()));
    LField.SetWidth(StrToInt(FromQt(txtWidth->text())));
    LField.SetDisplayOption(FromQt(txtDisplayOptions->text()));
    // The type is rewritten unless the field holds an unknown type text and the combo still shows
    // the field's type text, so an untouched unknown type survives the save.
    if (LField.GetUnknownDataType().Text.empty() || FromQt(cboDataType->currentText()) != LField.GetDataTypeText())
        LField.SetDataType(DODefDataTypeFromString(FromQt(cboDataType->currentText())));
    // Only the chosen kind is written: an expression field keeps its stored name, and a column
    // field keeps its stored expression.
    if (optFieldTypeExpression->isChecked())
        LField.SetExpression(FromQt(txtExpression->toPlainText()));
    else
        LField.SetName(DODKeepLetterCase(LField.GetName(), FromQt(cboTableField->currentText())));
}

bool TfrmDODTableFieldEdit::DataValidate(std::string& AMessage, TnuvProtocolList& AProtocol)
{
    // The inherited return value is discarded; the result comes from DODReportErrors on the errors
    // collected here.
    TfrmDODLibCommonEdit::DataValidate(AMessage, AProtocol);
    // The field itself is skipped by its ID, so an unchanged alias of an edited field does not
    // count as a duplicate.
    std::vector<std::string> LOthers;
    if (FDODMain)
        for (const auto& LOther : FDODMain->GetTableFields())
            if (LOther->GetID() != FDODTableField->GetID())
                LOthers.push_back(LOther->GetData().GetAlias());
    std::vector<std::string> LErrors;
    DODCheckName(LErrors, SDODTableFieldAliasWhat, FDODTableField->GetData().GetAlias(), LOthers, true);
    return DODReportErrors(LErrors, AMessage, AProtocol);
}

void TfrmDODTableFieldEdit::DataSave()
{
    // FPKValue is set before the check for a definition, so it holds the field's ID also when
    // nothing is saved.
    FPKValue = TVariant(FDODTableField->GetID());
    if (!FDODMain)
        return;
    if (FEditMode == emEdit)
    {
        if (TDODLibEditTableField* LField = FDODMain->GetTableFields().GetItemByID(FDODTableField->GetID()))
        {
            // The old alias is taken before Assign overwrites it, so RenameTableFieldAlias gets
            // both the old and the new name.
            const std::string LOldAlias = LField->GetData().GetAlias();
            LField->Assign(*FDODTableField);
            FDODMain->RenameTableFieldAlias(LOldAlias, LField->GetData().GetAlias());
            DODNotifyChange(FDODMain, TDODObserverSenderOfEvent::dosTableField,
                            TDODObserverTypeOfEvent::doeObjectUpdate, LField->GetID());
        }
    }
    else if (FEditMode == emNew)
    {
        // A new field is added as a fresh copy; unlike the edit path, no change notification is
        // sent here.
        auto LField = std::make_unique<TDODLibEditTableField>();
        LField->Assign(*FDODTableField);
        FDODMain->GetTableFields().Add(std::move(LField));
    }
}

namespace
{
// Calling nuvFormClass for this dialog at namespace scope runs it during the program's static
// initialization, before any list asks for the class.
[[maybe_unused]] const TnuvFormClass& GRegistered = nuvFormClass<TfrmDODTableFieldEdit>();
} // namespace

} // namespace nuv
