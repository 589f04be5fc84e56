/*
 * A dialog for the definition-wide settings, each held in one combo box. The constructor builds
 * the boxes and fills the fixed list of key value modes. FormCreate adds the connection's
 * sequences. DataLoad fills the table, field and view lists from FDODMain. DataDisplay then
 * selects the stored values among those entries, so it relies on DataLoad having run first.
 * DataSave writes the choices back to FDODMain and notifies its observers.
 */
#include "objwright/FDODDataEdit.h"

#include "app/nuvAppServiceProviderDB.h"
#include "dal/nuvDALConnection.h"
#include "dod/nuvDataObjectTypes.h"
#include "dodedit/DODLibDataObjectDefinition.h"
#include "foundation/nuvString.h"
#include "objwright/DODEditTexts.h"

#include <QComboBox>
#include <QGridLayout>

namespace nuv
{

TfrmDODDataEdit::TfrmDODDataEdit(QWidget* AOwner) : TfrmDODLibCommonEdit(AOwner)
{
    setWindowTitle(ToQt(SDODDataEditCaption));
    resize(422, 130);
    auto* LLayout = new QGridLayout(pnlFormMain);
    cboMainTable = new QComboBox(pnlFormMain);
    cboPKField = new QComboBox(pnlFormMain);
    cboPKValueMode = new QComboBox(pnlFormMain);
    cboMainView = new QComboBox(pnlFormMain);
    cboPKSequenceName = new QComboBox(pnlFormMain);
    cboPKSequenceName->setEditable(true);
    // A name typed is kept as typed, not added to the list or replaced by an entry of other letter case.
    cboPKSequenceName->setInsertPolicy(QComboBox::NoInsert);
    // With no completer, typing a prefix of a listed sequence does not complete it to that name.
    cboPKSequenceName->setCompleter(nullptr);
    AddRow(LLayout, 0, "Haupttabelle:", cboMainTable);
    AddRow(LLayout, 1, "PK-Feld:", cboPKField);
    AddRow(LLayout, 2, "PK-Value-Modus:", cboPKValueMode);
    AddRow(LLayout, 3, "PK-&Sequenz:", cboPKSequenceName);
    AddRow(LLayout, 4, "Haupt View:", cboMainView);
    for (QComboBox* LCombo : {cboMainTable, cboPKField, cboPKValueMode, cboPKSequenceName, cboMainView})
        LCombo->setFixedWidth(281);
    LLayout->setColumnStretch(2, 1);
    // Modes are added in array order, so a found index is used as the TnuvDOPKValueMode value in
    // DataValidate and DataSave.
    for (std::string_view LName : PKValueModeNameArray)
        cboPKValueMode->addItem(ToQt(std::string(LName)));
}

void TfrmDODDataEdit::FormCreate()
{
    TfrmDODLibCommonEdit::FormCreate();
    // Without a service provider or connection the list stays empty and the name can only be
    // typed.
    TnuvDALConnection* LConnection = GetASP() ? GetASP()->Connection() : nullptr;
    if (!LConnection)
        return;
    std::vector<std::string> LNames;
    try
    {
        // Any exception other than the one caught below propagates out of FormCreate.
        LConnection->RetrieveSequenceList(LNames);
    }
    catch (const EnuvDALConnectionNotSupported&)
    {
        // A connection type without a catalogue of sequences: the name is typed.
    }
    for (const std::string& LName : LNames)
        cboPKSequenceName->addItem(ToQt(LName));
}

void TfrmDODDataEdit::DataLoad()
{
    cboMainTable->clear();
    cboPKField->clear();
    cboMainView->clear();
    if (!FDODMain)
        return;
    for (const auto& LTable : FDODMain->GetTables())
        cboMainTable->addItem(ToQt(LTable->GetData().GetAlias()));
    for (const auto& LField : FDODMain->GetTableFields())
        cboPKField->addItem(ToQt(LField->GetData().GetAlias()));
    for (const auto& LView : FDODMain->GetViews())
        cboMainView->addItem(ToQt(LView->GetName()), LView->GetID());
}

void TfrmDODDataEdit::DataDisplay()
{
    if (!FDODMain)
        return;
    cboMainTable->setCurrentIndex(DODFindComboText(cboMainTable, FDODMain->GetMainTableAlias()));
    cboPKField->setCurrentIndex(DODFindComboText(cboPKField, FDODMain->GetMainTablePKName()));
    cboPKValueMode->setCurrentIndex(
        DODFindComboText(cboPKValueMode, PKValueModeName(FDODMain->GetMainTableKKValueMode())));
    cboMainView->setCurrentIndex(DODFindComboText(cboMainView, FDODMain->GetMainViewName()));
    // On an editable box this sets the edit text even when the name is not in the list.
    cboPKSequenceName->setCurrentText(ToQt(FDODMain->GetMainTablePKSequenceName()));
}

void TfrmDODDataEdit::DataStore() {}

bool TfrmDODDataEdit::DataValidate(std::string& AMessage, TnuvProtocolList& AProtocol)
{
    TfrmDODLibCommonEdit::DataValidate(AMessage, AProtocol);
    std::vector<std::string> LErrors;
    // The mode is found by its shown text, and its index stands for the enum value.
    const int LMode = DODFindComboText(cboPKValueMode, FromQt(cboPKValueMode->currentText()));
    // For example, mode Serial with a sequence of "  " trims to empty and is refused.
    if (LMode == static_cast<int>(TnuvDOPKValueMode::pkmSerial) &&
        Trim(FromQt(cboPKSequenceName->currentText())).empty())
        LErrors.emplace_back(SDODSequenceNameEmpty);
    return DODReportErrors(LErrors, AMessage, AProtocol);
}

void TfrmDODDataEdit::DataSave()
{
    if (!FDODMain)
        return;
    const int LMode = DODFindComboText(cboPKValueMode, FromQt(cboPKValueMode->currentText()));
    // A negative index means the text matched no mode, and the stored mode is kept.
    if (LMode >= 0)
        FDODMain->SetMainTableKKValueMode(static_cast<TnuvDOPKValueMode>(LMode));
    FDODMain->SetMainTableAlias(FromQt(cboMainTable->currentText()));
    FDODMain->SetMainTablePKName(FromQt(cboPKField->currentText()));
    // The name is trimmed, so a name of only blanks is stored as empty.
    FDODMain->SetMainTablePKSequenceName(Trim(FromQt(cboPKSequenceName->currentText())));
    if (cboMainView->currentIndex() >= 0)
        FDODMain->SetMainViewID(cboMainView->currentData().toInt());
    // View pages register for dosDOD updates with ID -1 and rebuild their SQL after this call.
    FDODMain->NotifyObservers(TDODObserverSenderOfEvent::dosDOD, TDODObserverTypeOfEvent::doeObjectUpdate, -1);
}

namespace
{
[[maybe_unused]] const TnuvFormClass& GRegistered = nuvFormClass<TfrmDODDataEdit>();
} // namespace

} // namespace nuv
