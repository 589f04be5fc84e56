#pragma once

#include <QMainWindow>
#include <QString>

#include <functional>
#include <memory>

class QMenu;
class QTimer;
class TfrmDODEditor;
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
/// workspace in the whole client area, and the start-up timer that shows the open dialog once.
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

    TfrmDODEditor* FrmEditor() const noexcept
    {
        return FFrmEditor;
    }

    QMenu* mnuFile = nullptr;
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

  private:
    void CreateViewMenu();
    /// Validates the definition; shows the refusal in an error box and returns false.
    bool ValidateOrShow();

    TfrmDODEditor* FFrmEditor = nullptr;
};
