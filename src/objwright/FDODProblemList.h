#pragma once

#include "dod/nuvDODCheck.h"

#include <QDockWidget>

#include <vector>

class QLabel;
class QPushButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace nuv
{

class TfrmDODEditor;

/// The problems pane of the main window, dockable like an IDE's problem list: the open definition's
/// problems, one row each with severity, message and place. The checks without a database run shortly after
/// every change of the definition; the checks against the main connection's database ("Datenbank prüfen")
/// run on demand and after the definition was loaded or saved, and their findings are dropped by the next
/// change. A double-click on a row opens its place (TfrmDODEditor::OpenPlace).
class TfrmDODProblemList : public QDockWidget
{
    Q_OBJECT

  public:
    /// Follows AEditor's definition; AEditor must outlive the pane.
    TfrmDODProblemList(TfrmDODEditor& AEditor, QWidget* AParent);

    /// Runs the checks without a database now and shows the problems.
    void RefreshProblems();
    /// Runs the checks against the main connection's database now, in a read-only transaction that is rolled
    /// back; nothing without a main connection. A failure of the connection is shown in the status line.
    void CheckDatabase();
    /// Opens the place of the problem in row ARow.
    void OpenProblem(int ARow);

    QTreeWidget* grdProblems = nullptr;
    QPushButton* cmdCheckDatabase = nullptr;
    QLabel* lblStatus = nullptr;

  private:
    void ShowProblems();
    void DefinitionChanged();

    TfrmDODEditor& FEditor;
    /// Gathers the changes of one edit: the checks run once, when the editor is idle again.
    QTimer* FRefreshTimer = nullptr;
    std::vector<TDODFinding> FStaticFindings;
    std::vector<TDODFinding> FDatabaseFindings;
    std::vector<TDODFinding> FShown;
    bool FDatabaseChecked = false;
};

} // namespace nuv
