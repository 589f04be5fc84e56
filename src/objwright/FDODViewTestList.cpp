/*
 * Runs a view test's select statement and shows its rows while they are read. A refresh announces
 * the SQL and runs the query into a new memory table through ReadFirstRows. Only when that
 * succeeds does it swap the table in as FDatMain and rebuild the grid. Any remaining rows are
 * copied in growing steps by ReadNextRows, which the zero-interval single-shot FReadTimer starts
 * after waiting events are handled. FCopy is the state a read shares: IsReading is true while it
 * exists, and StopReading or FinishReading ends the read by dropping it and turning header clicks
 * and export back on. Filter history, the view-key lookup and CSV export work over the rows in the
 * grid's order.
 */
#include "objwright/FDODViewTestList.h"

#include "app/nuvAppServiceProviderDB.h"
#include "dataobject/nuvDataObjectCSV.h"
#include "dataobject/nuvDataObjectFields.h"
#include "dataobject/nuvMemTable.h"
#include "dataset/nuvDisplayFormat.h"
#include "dataset/nuvField.h"
#include "forms/nuvFApplication.h"
#include "forms/nuvFSupport.h"
#include "foundation/nuvException.h"
#include "foundation/nuvFileUtil.h"
#include "foundation/nuvString.h"
#include "objwright/DODEditGenericDataObject.h"

#include <QCheckBox>
#include <QDir>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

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
// CompleteStatus picks this text for exactly one row; it has no %1, so the count replacement
// leaves it as it is.
inline constexpr const char* SStatusOneRow = "1 Zeile in %2 s gelesen";
inline constexpr const char* SStatusReading = "%1 Zeilen gelesen ...";
inline constexpr const char* SStatusCancelled = "%1 Zeilen gelesen, abgebrochen";
inline constexpr const char* SStatusFailed = "Fehler: siehe Seite \"View SQL\"";
inline constexpr const char* SStatusFailedAfter = "Fehler nach %1 Zeilen: siehe Seite \"View SQL\"";
inline constexpr const char* SProgressRows = "%1 Zeilen gelesen ...";
inline constexpr const char* SProgressCancel = "Abbruch";
inline constexpr const char* SProgressTitle = "View Testen";
/// How long a read runs before the progress window shows.
inline constexpr qint64 ProgressDelayMs = 500;
/// The most rows one step of a read takes before the events waiting are handled.
inline constexpr std::int64_t MaxStepRows = 65536;

/// A row count as the status line shows it ("12.345").
QString RowCountText(std::int64_t ACount)
{
    // The German locale is fixed, so the grouping does not follow the system locale: 12345 always
    // shows as "12.345".
    return QLocale(QLocale::German).toString(static_cast<qlonglong>(ACount));
}
} // namespace

namespace
{
/// One CSV line: fields quoted when they hold the separator, a quote or a line break (RFC 4180).
void WriteCSVLine(std::ostream& AOut, const std::vector<std::string>& AFields, char ASeparator)
{
    // These characters force quoting: the chosen separator, a quote, CR and LF. With ';' as
    // separator, the field a;b is written as "a;b".
    const std::string LSpecial = std::string(1, ASeparator) + "\"\r\n";
    for (std::size_t I = 0; I < AFields.size(); ++I)
    {
        if (I > 0)
            AOut << ASeparator;
        // A field with none of them is written as it is, without quotes.
        if (AFields[I].find_first_of(LSpecial) == std::string::npos)
        {
            AOut << AFields[I];
            continue;
        }
        AOut << '"';
        // Inside the quotes each quote is doubled: the field say "x" is written as "say ""x""".
        for (const char C : AFields[I])
            AOut << (C == '"' ? "\"\"" : std::string(1, C));
        AOut << '"';
    }
    // Every line ends in CR LF, the caption line included.
    AOut << "\r\n";
}

/// The text of a column's value in the current row as AFormat asks for it.
std::string CSVValueText(const TnuvVirtualDataColumn& AColumn, TnuvDODefDataType ADataType,
                         const TViewTestCSVFormat& AFormat)
{
    // The raw value decides whether the number handling below applies. The text comes from the
    // grid's display, or from DataObjectValueText, which uses the field's data type.
    const TVariant LValue = AColumn.GetDBFieldValue();
    std::string LText =
        AFormat.AsShown ? AColumn.GetDBFieldText() : DataObjectValueText(LValue, ADataType, AColumn.FDBField);
    if (!LValue.IsNumeric())
        return LText;
    // Numbers get the chosen decimal separator; shown ones lose their digit grouping, which a reader
    // would take for a decimal separator.
    const TFormatSettings& LSettings = DisplayFormatSettings();
    // The character to replace is the display's decimal separator for shown text, and '.' for the
    // data object's text form.
    const char LDecimal = AFormat.AsShown ? LSettings.DecimalSeparator : '.';
    std::string LResult;
    for (const char C : LText)
    {
        // For example, with display grouping ',' and decimal '.', the shown text "1,234.5" with a
        // chosen ',' becomes "1234,5": the '.' is replaced and the grouping ',' is dropped.
        if (C == LDecimal)
            LResult += AFormat.DecimalSeparator;
        else if (!(AFormat.AsShown && C == LSettings.ThousandSeparator))
            LResult += C;
    }
    return LResult;
}
} // namespace

// Builds the filter bar (visible-columns check box, filter box, export button) and the status line
// on the inherited panels, and wires the read timer. The data object exists only when a service
// provider with a main connection is found; otherwise FDOMain stays null and loading or refreshing
// raises.
TfrmDODViewTestList::TfrmDODViewTestList(QWidget* AOwner) : TnuvFrmCommonDataList(AOwner)
{
    setWindowTitle(ToQt(SViewTestListCaption));
    chkVisibleFieldsOnly = new QCheckBox(QStringLiteral("Nur sichtbare Spalten anzeigen"), pnlFilter);
    chkVisibleFieldsOnly->setChecked(true);
    chkVisibleFieldsOnly->setFocusPolicy(Qt::ClickFocus);
    Label1 = new QLabel(QStringLiteral("&Filter:"), pnlFilter);
    txtFilter = new QLineEdit(pnlFilter);
    Label1->setBuddy(txtFilter);
    // Key presses in the filter box pass through eventFilter, which takes Up and Down for the
    // filter history.
    txtFilter->installEventFilter(this);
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
    // The grid's context menu offers the export too; this entry follows actExportCSV's enabled
    // state.
    mnuPopGridMain->addSeparator();
    mnuPopGridMain->addAction(actExportCSV);
    lblStatus = new QLabel(pnlBottom);
    pnlBottom->layout()->setContentsMargins(4, 2, 4, 2);
    pnlBottom->layout()->addWidget(lblStatus);
    pnlBottom->show();
    // Parented to the form, so Qt deletes it together with the form.
    FReadTimer = new QTimer(this);
    FReadTimer->setSingleShot(true);
    FReadTimer->setInterval(0); // the next step once the events waiting (painting, input) are handled
    connect(FReadTimer, &QTimer::timeout, this, [this] { ReadNextRows(); });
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
    // Without a data object there is nothing to load into.
    if (!FDOMain)
        throw EnuvException(this, SViewTestNoConnection);
    FDOMain->LoadFromStream(AStream);
    FDOMain->SelectActiveView(AActiveViewName);
    // The view's own key field: a view without one cannot be listed by key (the data object would fall
    // back to the main table's key, which a grouped view does not even contain).
    const TnuvDODefView* LView = FDOMain->GetDODef().GetActiveView();
    // Empty when no view is active or the view has no key field; GetPKValue and SetPKValue then
    // fall back to the base class's positions.
    FPKName = LView ? LView->GetViewPKName() : std::string();
    // The grid grows while the rows are read: its nodes hold positions (see GetPKValue).
    FKeyedByPosition = true;
}

void TfrmDODViewTestList::SetBatchRows(int ARows) noexcept
{
    // A zero or negative count becomes 1, so every step reads at least one row. The doubling in
    // ReadNextRows starts from this value.
    FBatchRows = std::max(1, ARows);
}

TVariant TfrmDODViewTestList::GetPKValue()
{
    // Falls back to the base value when the view has no key field or the focused node has no row
    // to go to.
    if (FPKName.empty() || !GotoNodeRow(FgrdMain->FocusedNode()))
        return TnuvFrmCommonDataList::GetPKValue();
    return FDatMain->FieldByName(FPKName).AsVariant();
}

void TfrmDODViewTestList::SetPKValue(const TVariant& AValue)
{
    // The base class's lookup is used without a key field, for an empty value, for an inactive
    // table, or for a table that lacks the key column.
    if (FPKName.empty() || !VarHasValue(AValue) || !FDatMain->Active() || !FDatMain->FindField(FPKName))
        return TnuvFrmCommonDataList::SetPKValue(AValue);
    const TField& LKey = FDatMain->FieldByName(FPKName);
    // A linear scan in shown order: with duplicate keys the topmost match is focused, and no match
    // leaves the focus where it was.
    for (TnuvVirtualNode* LNode = FgrdMain->GetFirst(); LNode; LNode = FgrdMain->GetNext(LNode))
        if (GotoNodeRow(LNode) && VarsAreEqual(LKey.AsVariant(), AValue))
            return SelectNode(LNode);
}

std::string TfrmDODViewTestList::GetSQLText() const
{
    // Empty without a data object.
    return FDOMain ? FDOMain->GetSQLText() : std::string();
}

void TfrmDODViewTestList::DoBeforeRefresh()
{
    // The read under way goes first (its sort is kept for the next): the data object is loaded and run anew.
    StopReading();
    // After the base step, the definition is taken fresh from OnRetrieveDefinition, so the coming
    // query runs the view as the editor holds it now.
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
    if (!FDOMain)
        return;
    // Unchecked, every field of the data object gets a column, hidden ones included.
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
    // The old filter is cleared first so filters do not pile up over refreshes. A blank box leaves
    // the view unfiltered.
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
    // Announced before the query runs, so the SQL page shows the statement even when it fails.
    if (OnSQLChanged)
        OnSQLChanged(GetSQLText());
    // The rows go into a new table: if the query fails, FDatMain and the grid keep the rows shown
    // before.
    auto LRows = std::make_unique<TnuvMemTable>();
    bool LMore = false;
    try
    {
        LMore = ReadFirstRows(*LRows);
    }
    catch (const std::exception& E)
    {
        // The copy may already read into LRows, which is about to go; dropping it also keeps
        // IsReading false.
        FCopy.reset();
        ShowStatus(ToQt(SStatusFailed));
        if (OnSQLFailed)
            OnSQLFailed(E.what());
        // Rethrown after the status line and the SQL page are told, so the refresh itself still
        // fails.
        throw;
    }
    // An empty message clears the failure shown from an earlier run.
    if (OnSQLFailed)
        OnSQLFailed({});
    // Every refresh rebuilds the columns; the nodes that read the old rows go with them.
    FgrdMain->Clear();
    ActionInitGridMain();
    // Only date-time fields without a display format of their own are changed.
    ShowTimeOfDateTimes(*LRows);
    FDatMain.swap(LRows); // the read goes on into the same table, now the shown one
    // Only a filter whose query ran enters the history.
    AddToFilterHistory(txtFilter->text());
    // All rows came in the first step: FinishReading drops the copy, applies any sort and sets the
    // final status.
    if (!LMore)
        return FinishReading(CompleteStatus());
    // Sorting waits for the end; the rows come in the query's order until then.
    if (FgrdMain->SortColumn() >= 0)
    {
        FSortColumn = FgrdMain->SortColumn();
        FSortDirection = FgrdMain->SortDirection();
        FgrdMain->SortTree(-1, Qt::AscendingOrder);
    }
    // Header clicks and export stay off until StopReading turns them back on.
    FgrdMain->header()->setSectionsClickable(false);
    actExportCSV->setEnabled(false);
    ShowStatus(ToQt(SStatusReading).replace(QStringLiteral("%1"), RowCountText(FCopy->Copied())));
    // The next step runs once the events already waiting are handled.
    FReadTimer->start();
}

bool TfrmDODViewTestList::ReadFirstRows(TnuvMemTable& ARows)
{
    // The half second until the progress window shows counts from the start of the query.
    FProgressClock.start();
    FDOMain->Refresh();
    // The copy reads FDOMain's result into ARows, so it has to go before FDOMain is reloaded, as
    // DoBeforeRefresh does through StopReading.
    FCopy = std::make_unique<TnuvCustomDataObject::TDataCopy>(*FDOMain, ARows);
    FStepRows = FBatchRows;
    // The first step takes FBatchRows rows, 1000 unless SetBatchRows changed it.
    return FCopy->CopyNext(FStepRows);
}

void TfrmDODViewTestList::ReadNextRows()
{
    if (!FCopy)
        return;
    // Each step doubles, capped at MaxStepRows or at FBatchRows when that is larger. From 1000 the
    // steps are 2000, 4000 and so on up to 64000, then 65536 each; with 100000 batch rows every
    // step takes 100000.
    FStepRows = std::min(FStepRows * 2, std::max<std::int64_t>(MaxStepRows, FBatchRows));
    bool LMore = false;
    try
    {
        LMore = FCopy->CopyNext(FStepRows);
    }
    catch (const std::exception& E)
    {
        // The rows read stay; the message goes where a failing statement's goes.
        DisplayReadRows();
        FinishReading(ToQt(SStatusFailedAfter).replace(QStringLiteral("%1"), RowCountText(FDatMain->RecordCount())));
        if (OnSQLFailed)
            OnSQLFailed(E.what());
        // The error also goes to the application's handler, because this runs from the timer and
        // has no caller to rethrow to.
        nuvHandleException(std::current_exception());
        return;
    }
    DisplayReadRows();
    if (!LMore)
        return FinishReading(CompleteStatus());
    const std::int64_t LRead = FCopy->Copied();
    // OnProgress, when set, replaces the progress window. Either one returning false cancels the
    // read, and the rows read so far stay.
    if (!(OnProgress ? OnProgress(LRead) : ShowProgress(LRead)))
        return CancelReading();
    ShowStatus(ToQt(SStatusReading).replace(QStringLiteral("%1"), RowCountText(LRead)));
    FReadTimer->start();
}

void TfrmDODViewTestList::DisplayReadRows()
{
    // Nodes already in the grid stay, and only rows beyond them get nodes, each holding its
    // 1-based row number. With 1000 shown and 3000 read, nodes 1001 to 3000 are added.
    const int LShown = FgrdMain->RootNodeCount();
    std::int64_t LRecNo = LShown;
    for (TnuvVirtualNode* LNode = FgrdMain->AddRootNodes(static_cast<int>(FDatMain->RecordCount() - LShown)); LNode;
         LNode = FgrdMain->GetNext(LNode))
        FgrdMain->SetNodeData(LNode, TnuvDataListNodeData{TVariant(++LRecNo), nullptr});
    ShowRecordCount();
}

void TfrmDODViewTestList::CancelReading()
{
    // Does nothing without a read under way, so a second cancel leaves the status as it is.
    if (IsReading())
        FinishReading(ToQt(SStatusCancelled).replace(QStringLiteral("%1"), RowCountText(FDatMain->RecordCount())));
}

void TfrmDODViewTestList::StopReading()
{
    // The timer stops first, so a queued step cannot run; ReadNextRows also returns at once once
    // FCopy is gone.
    FReadTimer->stop();
    FCopy.reset();
    FProgress.reset();
    FgrdMain->header()->setSectionsClickable(true);
    actExportCSV->setEnabled(true);
}

void TfrmDODViewTestList::FinishReading(const QString& AStatus)
{
    StopReading();
    // A sort set before or during the read takes in every row now.
    if (FgrdMain->SortColumn() >= 0)
        FgrdMain->SortTree(FgrdMain->SortColumn(), FgrdMain->SortDirection());
    else if (FSortColumn >= 0)
        FgrdMain->SortTree(FSortColumn, FSortDirection);
    // Cleared so that a later read does not apply an old sort again.
    FSortColumn = -1;
    ShowStatus(AStatus);
    emit ReadingFinished();
}

QString TfrmDODViewTestList::CompleteStatus() const
{
    const std::int64_t LCount = FDatMain->RecordCount();
    // Seconds since the query started, to two decimals in German form: 1234 ms shows as "1,23".
    const double LSeconds = static_cast<double>(FProgressClock.elapsed()) / 1000.0;
    return ToQt(LCount == 1 ? SStatusOneRow : SStatusRows)
        .replace(QStringLiteral("%1"), RowCountText(LCount))
        .replace(QStringLiteral("%2"), QLocale(QLocale::German).toString(LSeconds, 'f', 2));
}

bool TfrmDODViewTestList::ShowProgress(std::int64_t ARowsRead)
{
    if (!FProgress)
    {
        // Created on the first step that leaves rows to read, and kept until StopReading drops it.
        FProgress = std::make_unique<QProgressDialog>(window());
        // A short title: the long one of the test window would be cut in the small progress window.
        FProgress->setWindowTitle(ToQt(SProgressTitle));
        // Not modal: the rows read can be looked at meanwhile.
        FProgress->setWindowModality(Qt::NonModal);
        FProgress->setCancelButtonText(ToQt(SProgressCancel));
        // A range of 0 to 0 shows a busy bar, since the total row count is not known.
        FProgress->setRange(0, 0);
        FProgress->setMinimumDuration(std::numeric_limits<int>::max()); // shown below, by the query's clock
        // Without auto reset, setting the value 0, which equals the maximum, does not reset the
        // dialog.
        FProgress->setAutoReset(false);
        FProgress->setValue(0);
    }
    FProgress->setLabelText(ToQt(SProgressRows).replace(QStringLiteral("%1"), RowCountText(ARowsRead)));
    // Shown only after half a second since the query began, so a quick read never shows it.
    if (!FProgress->isVisible() && FProgressClock.elapsed() >= ProgressDelayMs)
        FProgress->show();
    // False once Cancel was pressed; ReadNextRows then ends the read.
    return !FProgress->wasCanceled();
}

void TfrmDODViewTestList::AddToFilterHistory(const QString& AFilter)
{
    // Trimmed, so "a=1 " and "a=1" are one entry; running a filter again moves it to the end.
    const QString LFilter = AFilter.trimmed();
    if (!LFilter.isEmpty())
    {
        FFilterHistory.removeAll(LFilter);
        FFilterHistory.append(LFilter);
    }
    // Even after an empty filter, the position moves past the last entry, which stands for the
    // typed text.
    FFilterHistoryPos = FFilterHistory.size();
}

void TfrmDODViewTestList::StepFilterHistory(int ADirection)
{
    // Clamped to 0 through size: with three entries at position 3, Up gives 2, while Down stays at
    // 3 and changes nothing.
    const qsizetype LPos = std::clamp<qsizetype>(FFilterHistoryPos + ADirection, 0, FFilterHistory.size());
    if (LPos == FFilterHistoryPos)
        return;
    FFilterHistoryPos = LPos;
    // The position after the last entry shows an empty box.
    txtFilter->setText(LPos < FFilterHistory.size() ? FFilterHistory[LPos] : QString());
}

bool TfrmDODViewTestList::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AWatched == txtFilter && AEvent->type() == QEvent::KeyPress)
    {
        const auto* LKey = static_cast<QKeyEvent*>(AEvent);
        // Only Up or Down without modifiers is taken; returning true keeps the line edit from
        // seeing the key.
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
        // The dynamic_cast skips fields of other kinds, and a display format already set is kept.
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
    // One cell per grid column, so only the columns the grid shows are exported, in column order.
    std::vector<std::string> LCells(static_cast<std::size_t>(LGrid->ColumnCount()));
    // Without a data object every column is written as a string.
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
    // Rows follow the grid's node order, so the file matches the shown sort; nodes without a row
    // are skipped.
    for (TnuvVirtualNode* LNode = LGrid->GetFirst(); LNode; LNode = LGrid->GetNext(LNode))
    {
        if (!GotoNodeRow(LNode))
            continue;
        for (std::size_t I = 0; I < LCells.size(); ++I)
            LCells[I] = CSVValueText(LGrid->DataColumn(static_cast<int>(I)), LDataTypes[I], AFormat);
        WriteCSVLine(LOut, LCells, AFormat.Separator);
    }
    // The whole text is built in memory first and saved in one call.
    SaveTextFileAtomically(AFileName, LOut.str());
}

void TfrmDODViewTestList::actExportCSVExecute()
{
    // The proposed file is the active view's name in the home folder, or "View.csv" without an
    // active view.
    const TnuvDODefView* LView = FDOMain ? FDOMain->GetDODef().GetActiveView() : nullptr;
    const QString LProposed =
        QDir(QDir::homePath()).filePath(ToQt(LView ? LView->GetName() : std::string("View")) + QStringLiteral(".csv"));
    TfrmDODViewTestCSVExport LDialog(this, LProposed);
    // A cancelled dialog writes nothing.
    if (LDialog.exec() == QDialog::Accepted)
        ExportToCSV(FromQt(LDialog.FileName()), LDialog.Format());
}

// The list has no edit host form.
const TnuvFormClass* TfrmDODViewTestList::RetrieveEditHostClass()
{
    return nullptr;
}

// The list has no edit form either.
const TnuvFormClass* TfrmDODViewTestList::RetrieveEditClass()
{
    return nullptr;
}

namespace
{
// Registers the form class during static initialization.
[[maybe_unused]] const TnuvFormClass& GRegistered = nuvFormClass<TfrmDODViewTestList>();
} // namespace

} // namespace nuv
