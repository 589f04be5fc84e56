#pragma once

#include <QMainWindow>

class QStatusBar;

namespace nuv
{

class TfrmDODDevToolbox;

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

    QStatusBar* sbMain = nullptr;

  private:
    TfrmDODDevToolbox* FFrmDODDevToolbox = nullptr;
};

} // namespace nuv
