#include "objwright/FDODViewTestList.h"

#include "app/nuvAppServiceProviderDB.h"
#include "dataobject/nuvDataObjectCSV.h"
#include "dataobject/nuvDataObjectFields.h"
#include "dataobject/nuvMemTable.h"
#include "forms/nuvFApplication.h"
#include "foundation/nuvException.h"
#include "foundation/nuvFileUtil.h"
#include "foundation/nuvString.h"
#include "objwright/DODEditGenericDataObject.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>

#include <chrono>
#include <sstream>
#include <vector>

namespace nuv
{

namespace
{
inline constexpr const char* SViewTestListCaption = "View Daten";
inline constexpr const char* SViewTestNoConnection =
    "TfrmDODViewTestList: es ist keine Hauptverbindung zur Datenbank vorhanden";
inline constexpr const char* SActExportCSVCaption = "&CSV Export...";
inline constexpr const char* SActExportCSVHint = "Speichert die angezeigten Zeilen als CSV-Datei";
inline constexpr const char* SExportCSVFilter = "CSV Datei (*.csv)|*.csv|Alle Dateien (*)|*.*";
inline constexpr const char* SStatusRows = "%1 Zeilen in %2 s gelesen";
inline constexpr const char* SStatusOneRow = "1 Zeile in %2 s gelesen";
inline constexpr const char* SStatusCancelled = "Abgebrochen: die zuvor gelesenen Zeilen werden angezeigt";
inline constexpr const char* SStatusFailed = "Fehler: siehe Seite \"View SQL\"";
inline constexpr const char* SProgressRows = "%1 Zeilen gelesen ...";
inline constexpr const char* SProgressCancel = "Abbrechen";
} // namespace

TfrmDODViewTestList::TfrmDODViewTestList(QWidget* AOwner) : TnuvFrmCommonDataList(AOwner)
{
    setWindowTitle(ToQt(SViewTestListCaption));
    chkVisibleFieldsOnly = new QCheckBox(QStringLiteral("Nur sichtbare Spalten anzeigen"), pnlFilter);
    chkVisibleFieldsOnly->setChecked(true);
    chkVisibleFieldsOnly->setFocusPolicy(Qt::ClickFocus);
    Label1 = new QLabel(QStringLiteral("&Filter:"), pnlFilter);
    txtFilter = new QLineEdit(pnlFilter);
    Label1->setBuddy(txtFilter);
    txtFilter->setText(QStringLiteral("1 = 0"));
    pnlFilter->layout()->addWidget(chkVisibleFieldsOnly);
    pnlFilter->layout()->addWidget(Label1);
    pnlFilter->layout()->addWidget(txtFilter);
    actExportCSV = alMain->Add(ToQt(SActExportCSVCaption), ToQt(SActExportCSVHint), QKeySequence(),
                               [this] { actExportCSVExecute(); });
    auto* LExportButton = new QPushButton(pnlFilter);
    nuvBindButtonToAction(LExportButton, actExportCSV);
    pnlFilter->layout()->addWidget(LExportButton);
    pnlFilter->show();
    mnuPopGridMain->addSeparator();
    mnuPopGridMain->addAction(actExportCSV);
    lblStatus = new QLabel(pnlBottom);
    pnlBottom->layout()->setContentsMargins(4, 2, 4, 2);
    pnlBottom->layout()->addWidget(lblStatus);
    pnlBottom->show();
    if (TnuvAppServiceProviderDB* LASP = GetASP(); LASP && LASP->Connection())
        FDOMain = TnuvCustomDataObject::Create<TDODEditGenericDataObject>(*LASP->Connection());
}

TfrmDODViewTestList::~TfrmDODViewTestList() = default;

TnuvAppServiceProviderDB* TfrmDODViewTestList::GetASP() noexcept
{
    return RetrieveASPDB();
}

void TfrmDODViewTestList::DODLoadFromStream(std::istream& AStream, std::string_view AActiveViewName)
{
    if (!FDOMain)
        throw EnuvException(this, SViewTestNoConnection);
    FDOMain->LoadFromStream(AStream);
    FDOMain->SelectActiveView(AActiveViewName);
    // The view's own key field: a view without one cannot be listed by key (the data object would fall
    // back to the main table's key, which a grouped view does not even contain).
    const TnuvDODefView* LView = FDOMain->GetDODef().GetActiveView();
    FPKName = LView ? LView->GetViewPKName() : std::string();
    // Aggregates and groupings have no key field: their rows are told apart by position.
    FKeyedByPosition = FPKName.empty();
}

std::string TfrmDODViewTestList::GetSQLText() const
{
    return FDOMain ? FDOMain->GetSQLText() : std::string();
}

void TfrmDODViewTestList::InternalActionInitGridMain()
{
    TnuvFrmCommonDataList::InternalActionInitGridMain();
    if (!FDOMain)
        return;
    const bool LVisibleOnly = chkVisibleFieldsOnly->isChecked();
    for (int I = 0; I < FDOMain->GetFieldCount(); ++I)
    {
        const TnuvDataObjectField LField = FDOMain->GetFieldByIndex(I);
        if (LVisibleOnly && !LField.GetVisibleInList())
            continue;
        AddDataColumn(LField.GetFieldName(), ToQt(LField.GetCaption()), LField.GetColumnWidth());
    }
}

void TfrmDODViewTestList::FilterApply()
{
    TnuvFrmCommonDataList::FilterApply();
    if (!FDOMain)
        return;
    FDOMain->FilterClear();
    // The filter is SQL typed by the developer testing the view: running it is the purpose of this form.
    const std::string LFilter = Trim(FromQt(txtFilter->text()));
    if (!LFilter.empty())
        FDOMain->FilterAdd(LFilter);
}

void TfrmDODViewTestList::InternalActionRefresh()
{
    TnuvFrmCommonDataList::InternalActionRefresh();
    if (!FDOMain)
        throw EnuvException(this, SViewTestNoConnection);
    if (OnSQLChanged)
        OnSQLChanged(GetSQLText());
    auto LRows = std::make_unique<TnuvMemTable>();
    const auto LStart = std::chrono::steady_clock::now();
    try
    {
        if (!ReadRows(*LRows))
        {
            // The rows shown stay; a list that had none gets the structure, so that its columns bind.
            if (!FDatMain->Active())
                FDOMain->DataCreateDatasetStructure(*FDatMain);
            ShowStatus(ToQt(SStatusCancelled));
            return;
        }
    }
    catch (const std::exception& E)
    {
        ShowStatus(ToQt(SStatusFailed));
        if (OnSQLFailed)
            OnSQLFailed(E.what());
        throw;
    }
    const std::chrono::duration<double> LTime = std::chrono::steady_clock::now() - LStart;
    if (OnSQLFailed)
        OnSQLFailed({});
    // Every refresh rebuilds the columns; the nodes that read the old rows go with them.
    ActionInitGridMain();
    FDatMain.swap(LRows);
    const std::int64_t LCount = FDatMain->RecordCount();
    ShowStatus(ToQt(LCount == 1 ? SStatusOneRow : SStatusRows)
                   .replace(QStringLiteral("%1"), QLocale(QLocale::German).toString(static_cast<qlonglong>(LCount)))
                   .replace(QStringLiteral("%2"), QLocale(QLocale::German).toString(LTime.count(), 'f', 2)));
}

bool TfrmDODViewTestList::ReadRows(TnuvMemTable& ARows)
{
    struct TProgressEnd
    {
        std::unique_ptr<QProgressDialog>& FProgress;
        ~TProgressEnd() { FProgress.reset(); }
    } LProgressEnd{FProgress};
    FDOMain->Refresh();
    return FDOMain->DataCopyToDataset(
        ARows, [this](std::int64_t ARowsRead) { return OnProgress ? OnProgress(ARowsRead) : ShowProgress(ARowsRead); });
}

bool TfrmDODViewTestList::ShowProgress(std::int64_t ARowsRead)
{
    if (!FProgress)
    {
        FProgress = std::make_unique<QProgressDialog>(window());
        FProgress->setWindowTitle(window()->windowTitle());
        FProgress->setWindowModality(Qt::WindowModal);
        FProgress->setCancelButtonText(ToQt(SProgressCancel));
        FProgress->setRange(0, 0);
        FProgress->setMinimumDuration(500);
        FProgress->setAutoReset(false);
        FProgress->setValue(0);
    }
    FProgress->setLabelText(
        ToQt(SProgressRows)
            .replace(QStringLiteral("%1"), QLocale(QLocale::German).toString(static_cast<qlonglong>(ARowsRead))));
    // Until the window shows (it blocks the test window then), no user input may start another refresh.
    QCoreApplication::processEvents(FProgress->isVisible() ? QEventLoop::AllEvents
                                                           : QEventLoop::ExcludeUserInputEvents);
    return !FProgress->wasCanceled();
}

void TfrmDODViewTestList::ShowStatus(const QString& AText)
{
    lblStatus->setText(AText);
}

void TfrmDODViewTestList::ExportToCSV(const std::string& AFileName)
{
    TnuvHourglass LHourglass;
    TnuvVirtualDataTreeview* LGrid = grdMainData();
    std::vector<std::string> LCells(static_cast<std::size_t>(LGrid->ColumnCount()));
    std::vector<TnuvDODefDataType> LDataTypes(LCells.size(), TnuvDODefDataType::dodtString);
    for (std::size_t I = 0; I < LCells.size(); ++I)
    {
        const TnuvVirtualDataColumn& LColumn = LGrid->DataColumn(static_cast<int>(I));
        LCells[I] = FromQt(LColumn.Caption());
        if (FDOMain)
            LDataTypes[I] = DataObjectFieldDataType(FDOMain->GetField(LColumn.FFieldName));
    }
    std::ostringstream LOut;
    WriteCsvRecord(LOut, LCells);
    for (TnuvVirtualNode* LNode = LGrid->GetFirst(); LNode; LNode = LGrid->GetNext(LNode))
    {
        if (!GotoNodeRow(LNode))
            continue;
        for (std::size_t I = 0; I < LCells.size(); ++I)
            LCells[I] = DataObjectValueText(LGrid->DataColumn(static_cast<int>(I)).GetDBFieldValue(), LDataTypes[I]);
        WriteCsvRecord(LOut, LCells);
    }
    SaveTextFileAtomically(AFileName, LOut.str());
}

void TfrmDODViewTestList::actExportCSVExecute()
{
    TnuvOpenFileRequest LRequest;
    LRequest.Parent = this;
    LRequest.Filter = ToQt(SExportCSVFilter);
    LRequest.DefaultExt = QStringLiteral("csv");
    QString LFileName;
    if (nuvExecuteSaveFile(LRequest, LFileName))
        ExportToCSV(FromQt(LFileName));
}

const TnuvFormClass* TfrmDODViewTestList::RetrieveEditHostClass()
{
    return nullptr;
}

const TnuvFormClass* TfrmDODViewTestList::RetrieveEditClass()
{
    return nullptr;
}

namespace
{
[[maybe_unused]] const TnuvFormClass& GRegistered = nuvFormClass<TfrmDODViewTestList>();
} // namespace

} // namespace nuv
