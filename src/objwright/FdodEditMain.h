#pragma once

#include <QMainWindow>
#include <QString>

#include <functional>
#include <memory>

class QCloseEvent;
class QFileSystemWatcher;
class QMenu;
class QTimer;

namespace nuv
{

class TfrmDODEditor;
class TfrmDODProblemList;
class TnuvAction;
class TnuvActionList;
struct TnuvOpenFileRequest;

/// The state of one file dialog of the main window: the file name it holds (for the open dialog: the
/// document's current file), its folder, filter and default extension.
struct TDODFileDialog
{
    QString FileName;
    QString InitialDir;
    QString Filter; // "Caption (*.ext)|*.ext|..."
    QString DefaultExt;
};

/// The main window of the definition editor: the "&Datei" menu with new, open, save and save as, the
/// workspace in the client area, the problems pane docked below it, and the start-up timer that shows the open dialog
/// once. New, open and closing ask whether unsaved changes are saved first; the title names the current file and marks
/// unsaved changes. Given a start-up file (the program's argument, as a file manager passes it), the start-up timer
/// opens that file in place of the dialog.
class TfrmDODEditMain : public QMainWindow
{
    Q_OBJECT

  public:
    explicit TfrmDODEditMain(QWidget* AParent = nullptr);
    ~TfrmDODEditMain() override;

    void actDODNewExecute();
    void actDODOpenExecute();
    void actDODSaveExecute();
    void actDODSaveAsExecute();
    void tiStartupDelayTimer();
    /// The file the start-up timer opens instead of showing the open dialog; a relative name is taken from
    /// the current folder.
    void SetStartupFile(const QString& AFileName);
    /// Marks the window as working without the database: the status bar says so, and the start-up timer
    /// shows ANote (why, and what works without it) before anything else. An empty note does nothing.
    void SetOffline(const QString& ANote);
    bool Offline() const noexcept { return !FOfflineNote.isEmpty(); }

    TfrmDODEditor* FrmEditor() const noexcept { return FFrmEditor; }
    /// The problems pane, docked at the bottom; the View menu shows and hides it.
    TfrmDODProblemList* FrmProblems() const noexcept { return FFrmProblems; }

    QMenu* mnuFile = nullptr;
    /// Undo and redo of the definition's edit steps.
    QMenu* mnuEdit = nullptr;
    /// The workspace's view commands, as in the pages' popup menu, acting on the active page.
    QMenu* mnuView = nullptr;
    TnuvAction* actExit = nullptr;
    std::unique_ptr<TnuvActionList> alMain;
    TnuvAction* actDODNew = nullptr;
    TnuvAction* actDODOpen = nullptr;
    TnuvAction* actDODSave = nullptr;
    TnuvAction* actDODSaveAs = nullptr;
    TDODFileDialog dlgOpenDOD;
    TDODFileDialog dlgSaveDODAs;
    QTimer* tiStartupDelay = nullptr;
    /// Watches the current file and its folder for other programs' changes (see CheckCurrentFile).
    QFileSystemWatcher* FFileWatcher = nullptr;
    /// Gathers the watcher's signals, several for one save by another program, into one check.
    QTimer* tiFileCheck = nullptr;

  protected:
    /// Closes only when the definition has no unsaved changes or the user saved or discarded them; closing
    /// ends the program, view test windows included.
    void closeEvent(QCloseEvent* AEvent) override;

  private:
    void CreateEditMenu();
    void CreateViewMenu();
    /// Validates the definition; shows the refusal in an error box and returns false.
    bool ValidateOrShow();
    /// Saves to the current file, or asks for a file when there is none; true when the file was written.
    bool SaveDocument();
    /// Asks for a file, proposing the current one, and for permission to replace an existing file; true
    /// when the file was written, which then is the current file.
    bool SaveDocumentAs();
    /// Loads AFileName as the document and makes it the current file. An error propagates with the document,
    /// its current file and the title unchanged.
    void OpenDocument(const QString& AFileName);
    /// True when the definition may be replaced or closed: it has no unsaved changes, or the user saved
    /// them or chose to discard them. Errors of saving propagate.
    bool CanReplaceDocument();
    /// "DOD Editor", the current file's name in brackets and the mark for unsaved changes.
    void UpdateTitle();
    /// Watches the current file, none after new.
    void WatchCurrentFile();
    /// Asks once per outside change of the current file whether it is loaded again (saying that unsaved
    /// changes are lost then); keeping the editor's version leaves the question of the next save. Tells once
    /// when the file was deleted or renamed away. The editor's own saves are no outside change.
    void CheckCurrentFile();
    void AskReloadCurrentFile();

    TfrmDODEditor* FFrmEditor = nullptr;
    TfrmDODProblemList* FFrmProblems = nullptr;
    QString FStartupFile;
    QString FOfflineNote;
    bool FGoneTold = false;     // the current file's disappearance was told
    bool FCheckingFile = false; // a question of CheckCurrentFile is open
};

} // namespace nuv
