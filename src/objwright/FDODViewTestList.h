#pragma once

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
/// SQL and copies the rows into the list's memory table. The list has no edit form.
///
/// A view without key field is listed by row position. The rows are read into a new table and take the
/// place of the shown ones only when all were read: a failing statement or a cancelled read leaves the
/// rows, columns and sort shown before. A status line tells the row count and the time the query took;
/// ExportToCSV writes the rows as shown.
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
    /// Asked every 1,000 rows read with the number read so far; false cancels the refresh (the rows shown
    /// before stay). Unset: the progress window of the list.
    std::function<bool(std::int64_t ARowsRead)> OnProgress;

    QLabel* Label1 = nullptr;
    QLineEdit* txtFilter = nullptr;
    QCheckBox* chkVisibleFieldsOnly = nullptr;
    QLabel* lblStatus = nullptr;
    TnuvAction* actExportCSV = nullptr;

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
    /// Runs the query and reads its rows into ARows; false when the read was cancelled.
    bool ReadRows(TnuvMemTable& ARows);
    bool ShowProgress(std::int64_t ARowsRead);
    void ShowStatus(const QString& AText);
    /// Date-times without display format show their time also at midnight (the default drops it then).
    static void ShowTimeOfDateTimes(TnuvMemTable& ARows);
    /// The filter of the rows shown, put back into the filter box when a refresh was cancelled.
    QString FShownFilter;
    /// Remembers a filter that ran, the newest last, each once.
    void AddToFilterHistory(const QString& AFilter);
    void StepFilterHistory(int ADirection);
    QStringList FFilterHistory;
    /// The entry shown in the filter box; FFilterHistory.size() for the text typed.
    qsizetype FFilterHistoryPos = 0;
    std::unique_ptr<QProgressDialog> FProgress;
    /// Runs from the start of the query.
    QElapsedTimer FProgressClock;
};

} // namespace nuv
