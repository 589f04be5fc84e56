/*
 * Main window of the toolbox: it hosts the toolbox form, a file menu made from the navigator's
 * actions and a status bar. It restores the stored geometry or picks a first-start size, and it
 * writes the geometry back on destruction. SetOffline marks the window and keeps a note, shown
 * once the window is visible.
 */
#include "codebench/FDODDevToolboxMain.h"

#include "codebench/DTBConsts.h"
#include "codebench/DTBLayout.h"
#include "codebench/DTBTerminationSignals.h"
#include "codebench/FDODDevToolbox.h"
#include "codebench/FDTBDODNavgator.h"

#include "app/nuvAppServiceProviderDB.h"
#include "forms/nuvFApplication.h"
#include "forms/nuvFSupport.h"
#include "foundation/nuvString.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <QStatusBar>

namespace nuv
{

namespace
{
const QString SGeometryKey = QStringLiteral("MainWindow/Geometry");
/// What the window manager's frame and title bar take around the client area, at most.
const QSize SFrameAllowance(16, 48);
} // namespace

// Example: wanting 600x400 on an available 1920x1080 gives the limit (1280-16)x(800-48) =
// 1264x752; the wanted size grows to 800x548 and fits within it.
QSize DTBFirstStartSize(const QSize& AWanted, const QSize& AAvailable)
{
    const QSize LLimit = AAvailable.boundedTo(QSize(1280, 800)) - SFrameAllowance;
    return AWanted.expandedTo(QSize(800, 548)).boundedTo(LLimit);
}

TfrmDODDevToolboxMain::TfrmDODDevToolboxMain(QWidget* AOwner) : QMainWindow(AOwner)
{
    setWindowTitle(ToQt(SDTBMainCaption));
    sbMain = new QStatusBar(this);
    sbMain->setMinimumWidth(50);
    setStatusBar(sbMain);

    auto* LClient = new QWidget(this);
    setCentralWidget(LClient);
    FFrmDODDevToolbox = nuvCreateForm<TfrmDODDevToolbox>(this);
    FFrmDODDevToolbox->DisplayInContainer(LClient);
    CreateFileMenu();
    // restoreGeometry fails when nothing or nothing usable is stored, which is when the
    // first-start size is used.
    if (!restoreGeometry(DTBReadSetting(SGeometryKey).toByteArray()))
        resize(DTBFirstStartSize(sizeHint(), screen()->availableSize()));
    new TDTBQuitOnTerminationSignals(this); // a child: it goes with the window
}

void TfrmDODDevToolboxMain::CreateFileMenu()
{
    // The navigator's file commands, also where a desktop program's user looks for them first.
    const TfrmDTBDODNavgator& LNavigator = *FFrmDODDevToolbox->FrmDODNavigator();
    mnuFile = menuBar()->addMenu(ToQt(SDTBFileMenu));
    // The actions belong to the navigator; they are added to this menu as well, so both places
    // trigger the same commands.
    for (QAction* LAction : std::initializer_list<QAction*>{LNavigator.actNew, LNavigator.actAddFolder,
                                                            LNavigator.actRemoveMissing, LNavigator.actOpenInObjwright})
        mnuFile->addAction(LAction);
}

// Returns empty on success, or when there is no service provider; otherwise it returns the problem
// formatted together with the connection's name.
std::string DTBOpenMainConnection()
{
    TnuvAppServiceProviderDB* LASP = GetASP();
    const std::string LProblem = LASP ? LASP->OpenMainConnection() : std::string();
    return LProblem.empty() ? LProblem : nuvFormat(SDTBOfflineNote, {LASP->ConnectionName(), LProblem});
}

void TfrmDODDevToolboxMain::SetOffline(const std::string& AReason)
{
    // Only the first non-empty reason counts; later calls change nothing.
    if (AReason.empty() || Offline())
        return;
    nuvMarkOffline(*this, ToQt(SDTBOfflineStatus), ToQt(AReason));
    FOffline = true;
    FOfflineNote = AReason;
    // The note is shown right away only if the window is already visible; otherwise showEvent
    // shows it.
    if (isVisible())
        QTimer::singleShot(0, this, [this] { ShowOfflineNote(); });
}

void TfrmDODDevToolboxMain::showEvent(QShowEvent* AEvent)
{
    QMainWindow::showEvent(AEvent);
    // Once the window is there: the note belongs over it, not alone on the screen before it.
    if (!FOfflineNote.empty())
        QTimer::singleShot(0, this, [this] { ShowOfflineNote(); });
}

void TfrmDODDevToolboxMain::ShowOfflineNote()
{
    if (FOfflineNote.empty())
        return;
    const QString LNote = ToQt(FOfflineNote);
    // Cleared before showing, so when both SetOffline and showEvent have queued a call, the note
    // appears only once.
    FOfflineNote.clear();
    if (ShowNoteProc)
        ShowNoteProc(this, LNote);
    else
        QMessageBox::information(this, QApplication::applicationName(), LNote, QMessageBox::Ok);
}

TfrmDODDevToolboxMain::~TfrmDODDevToolboxMain()
{
    // Saved here, so the next start's restoreGeometry finds the size and place the window had when
    // it closed.
    DTBWriteSetting(SGeometryKey, saveGeometry());
}

} // namespace nuv
