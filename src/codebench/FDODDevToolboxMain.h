#pragma once

#include <QMainWindow>
#include <QSize>

#include <functional>
#include <string>

class QMenu;
class QStatusBar;

namespace nuv
{

class TfrmDODDevToolbox;

/// Opens the provider's main connection when it is not open; returns the reason when it cannot be opened
/// (the toolbox then works without the database), empty when it is open.
std::string DTBOpenMainConnection();

/// The size of the window at its first start: what its lists want (AWanted, at least 800 x 548), but no
/// more than fits a screen of 1280 x 800 pixels, nor the available area AAvailable of the actual screen
/// (room left for the window's frame and title bar in both cases).
QSize DTBFirstStartSize(const QSize& AWanted, const QSize& AAvailable);

/// The toolbox's main window: the toolbox form fills it; the status bar shows the hint of the control or
/// action under the mouse. Its size is kept between runs (the first time it is as wide as the lists'
/// columns need, as far as a 1280 x 800 screen allows). While it lives, SIGTERM and SIGINT end the program the normal
/// way.
class TfrmDODDevToolboxMain : public QMainWindow
{
    Q_OBJECT

  public:
    explicit TfrmDODDevToolboxMain(QWidget* AOwner = nullptr);
    ~TfrmDODDevToolboxMain() override;

    TfrmDODDevToolbox* FrmDODDevToolbox() const noexcept { return FFrmDODDevToolbox; }
    /// Marks the window as working without the database: the status bar says so for good, and a note
    /// with AReason is shown once, over the window, as soon as the window is visible. An empty reason
    /// changes nothing.
    void SetOffline(const std::string& AReason);
    bool Offline() const noexcept { return FOffline; }
    /// Shows the offline note over AParent (a message box; tests set their own, an empty function restores it).
    static inline std::function<void(QWidget* AParent, const QString& ANote)> ShowNoteProc;

    QStatusBar* sbMain = nullptr;
    /// "Datei": open, add a folder, remove the missing entries, open in Objwright.
    QMenu* mnuFile = nullptr;

  protected:
    void showEvent(QShowEvent* AEvent) override;

  private:
    void ShowOfflineNote();
    void CreateFileMenu();

    TfrmDODDevToolbox* FFrmDODDevToolbox = nullptr;
    /// The offline note still to be shown; empty once shown.
    std::string FOfflineNote;
    bool FOffline = false;
};

} // namespace nuv
