#include "objwright/FdodEditMain.h"

#include "app/nuvAppServiceProviderDB.h"
#include "forms/nuvFApplication.h"
#include "forms/nuvFCommon.h"
#include "objwright/DODEditTexts.h"
#include "objwright/FDODEditor.h"

#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include <stdexcept>

namespace
{
TnuvOpenFileRequest Request(QWidget* AParent, const TDODFileDialog& ADialog)
{
    TnuvOpenFileRequest LRequest;
    LRequest.Parent = AParent;
    LRequest.InitialDir = ADialog.InitialDir;
    LRequest.Filter = ADialog.Filter;
    LRequest.DefaultExt = ADialog.DefaultExt;
    return LRequest;
}
} // namespace

TfrmDODEditMain::TfrmDODEditMain(QWidget* AParent)
    : QMainWindow(AParent), alMain(std::make_unique<TnuvActionList>(this))
{
    setWindowTitle(ToQt(SDODMainCaption));
    QFont LFont(QStringLiteral("Tahoma"));
    LFont.setPointSize(8);
    setFont(LFont);
    resize(916, 761);

    actDODNew = alMain->Add(ToQt(SDODActNew), {}, {}, [this] { actDODNewExecute(); });
    actDODOpen = alMain->Add(ToQt(SDODActOpen), ToQt(SDODActOpenHint), QKeySequence(Qt::CTRL | Qt::Key_O),
                             [this] { actDODOpenExecute(); });
    actDODSave =
        alMain->Add(ToQt(SDODActSave), {}, QKeySequence(Qt::CTRL | Qt::Key_S), [this] { actDODSaveExecute(); });
    actDODSaveAs =
        alMain->Add(ToQt(SDODActSaveAs), {}, QKeySequence(Qt::CTRL | Qt::Key_U), [this] { actDODSaveAsExecute(); });
    mnuFile = menuBar()->addMenu(ToQt(SDODMenuFile));
    for (QAction* LAction : {actDODNew, actDODOpen, actDODSave, actDODSaveAs})
        mnuFile->addAction(LAction);
    actExit = alMain->Add(ToQt(SDODActExit), {}, QKeySequence(Qt::CTRL | Qt::Key_Q), [this] { close(); });
    mnuFile->addSeparator();
    mnuFile->addAction(actExit);

    dlgOpenDOD.Filter = ToQt(SDODOpenFilter);
    dlgOpenDOD.DefaultExt = ToQt(SDODDefaultExt);
    dlgSaveDODAs.Filter = ToQt(SDODSaveFilter);
    dlgSaveDODAs.DefaultExt = ToQt(SDODDefaultExt);
    tiStartupDelay = new QTimer(this);
    tiStartupDelay->setInterval(100);
    connect(tiStartupDelay, &QTimer::timeout, this, [this] { nuvRunGuarded([this] { tiStartupDelayTimer(); }); });

    // Window creation: the dialogs' folder, the workspace in the client area, then the start-up timer.
    if (const TnuvAppServiceProviderDB* LASP = RetrieveASPDB())
        dlgOpenDOD.InitialDir = dlgSaveDODAs.InitialDir = ToQt(LASP->DOCfgPath());
    auto* LClient = new QWidget(this);
    setCentralWidget(LClient);
    FFrmEditor = nuvCreateForm<TfrmDODEditor>(this);
    FFrmEditor->DisplayInContainer(LClient);
    CreateViewMenu();
    tiStartupDelay->start();
}

void TfrmDODEditMain::CreateViewMenu()
{
    mnuView = menuBar()->addMenu(ToQt(SDODMenuView));
    for (QAction* LAction : {FFrmEditor->actNewView, FFrmEditor->actEditView, FFrmEditor->actDeleteView})
        mnuView->addAction(LAction);
    mnuView->addSeparator();
    mnuView->addAction(FFrmEditor->actViewTest);
    mnuView->addMenu(FFrmEditor->mnuOpenView);
    mnuView->addAction(FFrmEditor->actPageClose);
    mnuView->addSeparator();
    mnuView->addAction(FFrmEditor->actEditDOD);
    connect(mnuView, &QMenu::aboutToShow, this, [this] { FFrmEditor->mnuPopPagesPopup(); });
}

TfrmDODEditMain::~TfrmDODEditMain()
{
    // Why: the workspace is a child widget; free it while the window's members still exist.
    delete FFrmEditor;
}

void TfrmDODEditMain::tiStartupDelayTimer()
{
    tiStartupDelay->stop();
    actDODOpen->Execute();
    if (!FFrmEditor->FDODIsLoaded)
        FFrmEditor->NewDOD();
}

void TfrmDODEditMain::actDODNewExecute()
{
    dlgOpenDOD.FileName.clear();
    dlgSaveDODAs.FileName.clear();
    FFrmEditor->NewDOD();
}

void TfrmDODEditMain::actDODOpenExecute()
{
    QString LFileName = dlgOpenDOD.FileName;
    if (!nuvExecuteOpenFile(Request(this, dlgOpenDOD), LFileName))
        return;
    dlgOpenDOD.FileName = LFileName;
    setWindowTitle(ToQt(SDODMainCaption));
    FFrmEditor->LoadFromFile(FromQt(LFileName));
    setWindowTitle(ToQt(SDODMainCaption) + QStringLiteral(" [") + QFileInfo(LFileName).fileName() +
                   QStringLiteral("]"));
}

bool TfrmDODEditMain::ValidateOrShow()
{
    std::string LMessage;
    if (FFrmEditor->Validate(LMessage))
        return true;
    nuvHandleException(std::make_exception_ptr(std::runtime_error(LMessage)));
    return false;
}

void TfrmDODEditMain::actDODSaveExecute()
{
    if (!ValidateOrShow())
        return;
    if (!dlgOpenDOD.FileName.isEmpty())
        FFrmEditor->SaveToFile(FromQt(dlgOpenDOD.FileName));
    else
        actDODSaveAs->Execute();
}

void TfrmDODEditMain::actDODSaveAsExecute()
{
    if (!ValidateOrShow())
        return;
    if (dlgSaveDODAs.FileName.isEmpty())
        dlgSaveDODAs.FileName = QFileInfo(dlgOpenDOD.FileName).fileName();
    QString LFileName = dlgSaveDODAs.FileName;
    if (!nuvExecuteSaveFile(Request(this, dlgSaveDODAs), LFileName))
        return;
    dlgSaveDODAs.FileName = LFileName;
    FFrmEditor->SaveToFile(FromQt(LFileName));
    dlgOpenDOD.FileName = LFileName;
}
