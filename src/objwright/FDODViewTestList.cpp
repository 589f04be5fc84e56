#include "objwright/FDODViewTestList.h"

#include "app/nuvAppServiceProviderDB.h"
#include "dataobject/nuvDataObjectCSV.h"
#include "dataobject/nuvDataObjectFields.h"
#include "dataobject/nuvMemTable.h"
#include "dataset/nuvDisplayFormat.h"
#include "dataset/nuvField.h"
#include "forms/nuvFApplication.h"
#include "foundation/nuvException.h"
#include "foundation/nuvFileUtil.h"
#include "foundation/nuvString.h"
#include "objwright/DODEditGenericDataObject.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>

#include <algorithm>
#include <chrono>
#include <limits>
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
inline constexpr const char* SStatusRows = "%1 Zeilen in %2 s gelesen";
inline constexpr const char* SStatusOneRow = "1 Zeile in %2 s gelesen";
inline constexpr const char* SStatusCancelled = "Abgebrochen: die zuvor gelesenen Zeilen werden angezeigt";
inline constexpr const char* SStatusFailed = "Fehler: siehe Seite \"View SQL\"";
inline constexpr const char* SProgressRows = "%1 Zeilen gelesen ...";
inline constexpr const char* SProgressCancel = "Abbruch";
inline constexpr const char* SProgressTitle = "View Testen";
/// How long a read runs before the progress window shows.
inline constexpr qint64 ProgressDelayMs = 500;
} // namespace

namespace
{
/// One CSV line: fields quoted when they hold the separator, a quote or a line break (RFC 4180).
void WriteCSVLine(std::ostream& AOut, const std::vector<std::string>& AFields, char ASeparator)
{
    const std::string LSpecial = std::string(1, ASeparator) + "\"\r\n";
    for (std::size_t I = 0; I < AFields.size(); ++I)
    {
        if (I > 0)
            AOut << ASeparator;
        if (AFields[I].find_first_of(LSpecial) == std::string::npos)
        {
            AOut << AFields[I];
            continue;
        }
        AOut << '"';
        for (const char C : AFields[I])
            AOut << (C == '"' ? "\"\"" : std::string(1, C));
        AOut << '"';
    }
    AOut << "\r\n";
}

/// The text of a column's value in the current row as AFormat asks for it.
std::string CSVValueText(const TnuvVirtualDataColumn& AColumn, TnuvDODefDataType ADataType,
                         const TViewTestCSVFormat& AFormat)
{
    const TVariant LValue = AColumn.GetDBFieldValue();
    std::string LText = AFormat.AsShown ? AColumn.GetDBFieldText() : DataObjectValueText(LValue, ADataType);
    if (!LValue.IsNumeric())
        return LText;
    // Numbers get the chosen decimal separator; shown ones lose their digit grouping, which a reader
    // would take for a decimal separator.
    const TFormatSettings& LSettings = DisplayFormatSettings();
    const char LDecimal = AFormat.AsShown ? LSettings.DecimalSeparator : '.';
    std::string LResult;
    for (const char C : LText)
    {
        if (C == LDecimal)
            LResult += AFormat.DecimalSeparator;
        else if (!(AFormat.AsShown && C == LSettings.ThousandSeparator))
            LResult += C;
    }
    return LResult;
}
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
    txtFilter->installEventFilter(this);
    txtFilter->setText(QStringLiteral("1 = 0"));
    // Ctrl+Enter runs the view as well, as in the SQL tools users know.
    actRefresh->setShortcuts(
        {QKeySequence(Qt::Key_F5), QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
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

void TfrmDODViewTestList::DoBeforeRefresh()
{
    TnuvFrmCommonDataList::DoBeforeRefresh();
    if (!OnRetrieveDefinition || !FDOMain)
        return;
    std::stringstream LStream;
    const std::string LViewName = OnRetrieveDefinition(LStream);
    DODLoadFromStream(LStream, LViewName);
}

void TfrmDODViewTestList::InternalActionInitGridMain()
{
    TnuvFrmCommonDataList::InternalActionInitGridMain();
    // Rows are selected to be copied (Ctrl+A, Ctrl+C).
    FgrdMain->SetSelectionOptions(FgrdMain->SelectionOptions() | TnuvVirtualTreeview::toMultiSelect);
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
            else
                txtFilter->setText(FShownFilter); // the filter box names the rows shown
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
    ShowTimeOfDateTimes(*LRows);
    FDatMain.swap(LRows);
    FShownFilter = txtFilter->text();
    AddToFilterHistory(FShownFilter);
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
    // The half second until the progress window shows counts from the start of the query, not from the
    // first rows read.
    FProgressClock.start();
    FDOMain->Refresh();
    return FDOMain->DataCopyToDataset(
        ARows, [this](std::int64_t ARowsRead) { return OnProgress ? OnProgress(ARowsRead) : ShowProgress(ARowsRead); });
}

bool TfrmDODViewTestList::ShowProgress(std::int64_t ARowsRead)
{
    if (!FProgress)
    {
        FProgress = std::make_unique<QProgressDialog>(window());
        // A short title: the long one of the test window would be cut in the small progress window.
        FProgress->setWindowTitle(ToQt(SProgressTitle));
        FProgress->setWindowModality(Qt::WindowModal);
        FProgress->setCancelButtonText(ToQt(SProgressCancel));
        FProgress->setRange(0, 0);
        FProgress->setMinimumDuration(std::numeric_limits<int>::max()); // shown below, by the query's clock
        FProgress->setAutoReset(false);
        FProgress->setValue(0);
    }
    FProgress->setLabelText(
        ToQt(SProgressRows)
            .replace(QStringLiteral("%1"), QLocale(QLocale::German).toString(static_cast<qlonglong>(ARowsRead))));
    if (!FProgress->isVisible() && FProgressClock.elapsed() >= ProgressDelayMs)
        FProgress->show();
    // Until the window shows (it blocks the test window then), no user input may start another refresh.
    QCoreApplication::processEvents(FProgress->isVisible() ? QEventLoop::AllEvents
                                                           : QEventLoop::ExcludeUserInputEvents);
    return !FProgress->wasCanceled();
}

void TfrmDODViewTestList::AddToFilterHistory(const QString& AFilter)
{
    const QString LFilter = AFilter.trimmed();
    if (!LFilter.isEmpty())
    {
        FFilterHistory.removeAll(LFilter);
        FFilterHistory.append(LFilter);
    }
    FFilterHistoryPos = FFilterHistory.size();
}

void TfrmDODViewTestList::StepFilterHistory(int ADirection)
{
    const qsizetype LPos = std::clamp<qsizetype>(FFilterHistoryPos + ADirection, 0, FFilterHistory.size());
    if (LPos == FFilterHistoryPos)
        return;
    FFilterHistoryPos = LPos;
    txtFilter->setText(LPos < FFilterHistory.size() ? FFilterHistory[LPos] : QString());
}

bool TfrmDODViewTestList::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AWatched == txtFilter && AEvent->type() == QEvent::KeyPress)
    {
        const auto* LKey = static_cast<QKeyEvent*>(AEvent);
        if (LKey->modifiers() == Qt::NoModifier && (LKey->key() == Qt::Key_Up || LKey->key() == Qt::Key_Down))
        {
            StepFilterHistory(LKey->key() == Qt::Key_Up ? -1 : 1);
            return true;
        }
    }
    return TnuvFrmCommonDataList::eventFilter(AWatched, AEvent);
}

void TfrmDODViewTestList::ShowTimeOfDateTimes(TnuvMemTable& ARows)
{
    for (int I = 0; I < ARows.Fields().Count(); ++I)
    {
        auto* LField = dynamic_cast<TDateTimeField*>(&ARows.Fields()[I]);
        if (LField && LField->DisplayFormat().empty() &&
            (LField->DataType() == TFieldType::ftDateTime || LField->DataType() == TFieldType::ftTimeStamp))
            LField->SetDisplayFormat("ddddd tt");
    }
}

void TfrmDODViewTestList::ShowStatus(const QString& AText)
{
    lblStatus->setText(AText);
}

void TfrmDODViewTestList::ExportToCSV(const std::string& AFileName, const TViewTestCSVFormat& AFormat)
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
    WriteCSVLine(LOut, LCells, AFormat.Separator);
    for (TnuvVirtualNode* LNode = LGrid->GetFirst(); LNode; LNode = LGrid->GetNext(LNode))
    {
        if (!GotoNodeRow(LNode))
            continue;
        for (std::size_t I = 0; I < LCells.size(); ++I)
            LCells[I] = CSVValueText(LGrid->DataColumn(static_cast<int>(I)), LDataTypes[I], AFormat);
        WriteCSVLine(LOut, LCells, AFormat.Separator);
    }
    SaveTextFileAtomically(AFileName, LOut.str());
}

void TfrmDODViewTestList::actExportCSVExecute()
{
    const TnuvDODefView* LView = FDOMain ? FDOMain->GetDODef().GetActiveView() : nullptr;
    const QString LProposed =
        QDir(QDir::homePath()).filePath(ToQt(LView ? LView->GetName() : std::string("View")) + QStringLiteral(".csv"));
    TfrmDODViewTestCSVExport LDialog(this, LProposed);
    if (LDialog.exec() == QDialog::Accepted)
        ExportToCSV(FromQt(LDialog.FileName()), LDialog.Format());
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
