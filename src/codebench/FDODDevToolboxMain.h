#pragma once

#include <QMainWindow>

class QStatusBar;
class TfrmDODDevToolbox;

/// The toolbox's main window: the toolbox form fills it; the status bar shows the hint of the control or
/// action under the mouse.
class TfrmDODDevToolboxMain : public QMainWindow
{
    Q_OBJECT

  public:
    explicit TfrmDODDevToolboxMain(QWidget* AOwner = nullptr);

    TfrmDODDevToolbox* FrmDODDevToolbox() const noexcept
    {
        return FFrmDODDevToolbox;
    }

    QStatusBar* sbMain = nullptr;

  private:
    TfrmDODDevToolbox* FFrmDODDevToolbox = nullptr;
};
