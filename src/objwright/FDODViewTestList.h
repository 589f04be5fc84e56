#pragma once

#include "dataobject/nuvDataObject.h"
#include "forms/nuvFCommonDataList.h"
#include "objwright/FDODViewTestCSVExport.h"

#include <QElapsedTimer>

#include <functional>
#include <iosfwd>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressDialog;
class QTimer;

namespace nuv
{

class TDODEditGenericDataObject;
class TnuvAppServiceProviderDB;

/// Receives the select statement of a view test before it runs.
using TSQLChangedNotification = std::function<void(const std::string& ASQL)>;
/// Receives the message of a statement that failed (empty: the last one ran).
using TSQLFailedNotification = std::function<void(const std::string& AMessage)>;

/// The rows of a view test ("View Daten"): a data list over a generic data object on the main connection.
/// Every refresh rebuilds the columns from the data object's fields, applies the filter, announces the
/// SQL and copies the rows into the list's memory table. The list has no edit form. The window opens on
/// the unfiltered view.
///
/// The rows are shown while they are read: a refresh runs the query and reads a first batch of rows,
/// which take the place of the shown ones; the rest is read in steps on the GUI thread between events
/// (the connection serves one thread), each step appending its rows to the grid. A statement that fails
/// before the first rows leaves the rows, columns and sort shown before. While rows are read, the status
/// line counts them, sorting waits for the end (a sort set before is applied then) and the export is
/// off; a cancelled read or a fetch error keeps the rows read and says so. Rows are told apart by
/// position (a key cannot be checked for uniqueness before the end); GetPKValue and SetPKValue go by the
/// view's key field where it has one. ExportToCSV writes the rows as shown.
class TfrmDODViewTestList : public TnuvFrmCommonDataList
{
    Q_OBJECT

  public:
    /// Creates the data object on the service provider's main connection (none without one: loading then
    /// raises).
    explicit TfrmDODViewTestList(QWidget* AOwner = nullptr);
    ~TfrmDODViewTestList() override;

    /// Loads the definition from AStream, makes AActiveViewName active and takes its key field name.
    void DODLoadFromStream(std::istream& AStream, std::string_view AActiveViewName);
    /// The current select statement, filter included.
    std::string GetSQLText() const;
    static TnuvAppServiceProviderDB* GetASP() noexcept;
    TDODEditGenericDataObject* GetDOMain() const noexcept { return FDOMain.get(); }

    /// Writes the shown rows in their shown order to AFileName as CSV (RFC 4180 quoting, UTF-8, CR LF): a
    /// line of the column captions, then the values in the form AFormat asks for (by default the same
    /// text forms as the data object's CSV). The file is replaced in one step; on an error it stays as it
    /// was.
    void ExportToCSV(const std::string& AFileName, const TViewTestCSVFormat& AFormat = {});
    /// Asks for the form and the file name (the export dialog) and exports.
    void actExportCSVExecute();

    /// Called with the SQL before each query runs; may be empty.
    TSQLChangedNotification OnSQLChanged;
    /// Called with the message when the query fails, with an empty text when it ran; may be empty.
    TSQLFailedNotification OnSQLFailed;
    /// Writes the definition as the editor holds it now to AStream and returns the name of the view to
    /// test; asked before every refresh, so that the test runs the view as edited. Unset: the definition
    /// loaded last stays.
    std::function<std::string(std::ostream& AStream)> OnRetrieveDefinition;
    /// Asked after each step of a read that leaves rows to read, with the number read so far; false
    /// cancels the read (the rows read stay). Unset: the progress window of the list, shown half a second
    /// after the query started.
    std::function<bool(std::int64_t ARowsRead)> OnProgress;

    /// The rows of a read's first step; each further step reads twice as many as the one before, up to
    /// 65,536.
    void SetBatchRows(int ARows) noexcept;
    /// True while the rows of the last refresh are read.
    bool IsReading() const noexcept { return FCopy != nullptr; }
    /// Stops the read: the rows read so far stay and the status line says so.
    void CancelReading();
    /// The view's key value of the focused row; its position in a view without key field.
    TVariant GetPKValue() override;
    /// Focuses the first row whose key value (its position without key field) is AValue.
    void SetPKValue(const TVariant& AValue) override;

    QLabel* Label1 = nullptr;
    QLineEdit* txtFilter = nullptr;
    QCheckBox* chkVisibleFieldsOnly = nullptr;
    QLabel* lblStatus = nullptr;
    TnuvAction* actExportCSV = nullptr;

  signals:
    /// A read ended: all rows read, cancelled or failed part-way. A refresh that reads every row in its
    /// first step sends it before the rows are displayed.
    void ReadingFinished();

  protected:
    void DoBeforeRefresh() override;
    void InternalActionInitGridMain() override;
    void FilterApply() override;
    void InternalActionRefresh() override;
    const TnuvFormClass* RetrieveEditHostClass() override;
    const TnuvFormClass* RetrieveEditClass() override;
    /// Up and Down in the filter box step through the filters run before.
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

    std::unique_ptr<TDODEditGenericDataObject> FDOMain;

  private:
    /// Runs the query and reads the first step into ARows; false when all rows were read.
    bool ReadFirstRows(TnuvMemTable& ARows);
    /// One step of the read, called by FReadTimer.
    void ReadNextRows();
    /// Appends a node for each row read since the last call.
    void DisplayReadRows();
    /// Ends the read without a word: the copy and the progress window go, sorting and export come back.
    void StopReading();
    /// Ends the read: StopReading, the sort set applied to every row, AStatus shown, ReadingFinished.
    void FinishReading(const QString& AStatus);
    /// The status of a read that reached the end.
    QString CompleteStatus() const;
    bool ShowProgress(std::int64_t ARowsRead);
    void ShowStatus(const QString& AText);
    /// Date-times without display format show their time also at midnight (the default drops it then).
    static void ShowTimeOfDateTimes(TnuvMemTable& ARows);
    /// Remembers a filter that ran, the newest last, each once.
    void AddToFilterHistory(const QString& AFilter);
    void StepFilterHistory(int ADirection);
    QStringList FFilterHistory;
    /// The entry shown in the filter box; FFilterHistory.size() for the text typed.
    qsizetype FFilterHistoryPos = 0;
    std::unique_ptr<QProgressDialog> FProgress;
    /// Runs from the start of the query.
    QElapsedTimer FProgressClock;
    /// The read under way; declared after FDOMain, whose result it reads.
    std::unique_ptr<TnuvCustomDataObject::TDataCopy> FCopy;
    QTimer* FReadTimer = nullptr;
    int FBatchRows = 1000;
    std::int64_t FStepRows = 0;
    /// The sort set when the read began, applied at its end.
    int FSortColumn = -1;
    Qt::SortOrder FSortDirection = Qt::AscendingOrder;
};

} // namespace nuv
