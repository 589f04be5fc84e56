#pragma once

#include <QMainWindow>

#include <string>

class QLabel;
class QStatusBar;

namespace nuv
{

class TfrmDODDevToolbox;

/// Opens the provider's main connection when it is not open; returns the reason when it cannot be opened
/// (the toolbox then works without the database), empty when it is open.
std::string DTBOpenMainConnection();

/// The toolbox's main window: the toolbox form fills it; the status bar shows the hint of the control or
/// action under the mouse. Its size is kept between runs (the first time it is as wide as the lists'
/// columns need). While it lives, SIGTERM and SIGINT end the program the normal way.
class TfrmDODDevToolboxMain : public QMainWindow
{
    Q_OBJECT

  public:
    explicit TfrmDODDevToolboxMain(QWidget* AOwner = nullptr);
    ~TfrmDODDevToolboxMain() override;

    TfrmDODDevToolbox* FrmDODDevToolbox() const noexcept { return FFrmDODDevToolbox; }
    /// Marks the window as working without the database: the status bar says so for good, and a note
    /// with AReason is shown once. An empty reason changes nothing.
    void SetOffline(const std::string& AReason);
    bool Offline() const noexcept { return FOfflineLabel != nullptr; }

    QStatusBar* sbMain = nullptr;

  private:
    TfrmDODDevToolbox* FFrmDODDevToolbox = nullptr;
    QLabel* FOfflineLabel = nullptr;
};

} // namespace nuv
