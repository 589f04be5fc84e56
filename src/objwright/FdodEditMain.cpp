/*
 * The main window of the data-object definition editor. It holds the editor workspace and a
 * problem-list dock, and handles new, open, save, save as and closing around the editor's own load
 * and save. dlgOpenDOD.FileName is the current document's path; an empty path means a new
 * definition not yet saved. New, open and close first ask CanReplaceDocument, and a successful
 * open or save goes on to UpdateTitle and WatchCurrentFile. Watcher signals restart the
 * single-shot tiFileCheck, whose CheckCurrentFile reports a file that is gone or asks whether to
 * reload a changed one.
 */
#include "objwright/FdodEditMain.h"

#include "app/nuvAppServiceProviderDB.h"
#include "forms/nuvFApplication.h"
#include "forms/nuvFCommon.h"
#include "objwright/DODEditTexts.h"
#include "objwright/FDODEditor.h"
#include "objwright/FDODProblemList.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include <stdexcept>
#include <utility>

namespace nuv
{

namespace
{
// Copies a dialog's folder, filter and default extension into a request; the file name goes to the
// execute call on its own.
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
    // Exit goes through close(), so closeEvent's save question applies to it as well.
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
    FFileWatcher = new QFileSystemWatcher(this);
    tiFileCheck = new QTimer(this);
    // Single-shot, and each watcher signal restarts it: a burst of changes within 200 ms leads to
    // one check.
    tiFileCheck->setSingleShot(true);
    tiFileCheck->setInterval(200);
    connect(tiFileCheck, &QTimer::timeout, this, [this] { nuvRunGuarded([this] { CheckCurrentFile(); }); });
    connect(FFileWatcher, &QFileSystemWatcher::fileChanged, tiFileCheck, qOverload<>(&QTimer::start));
    connect(FFileWatcher, &QFileSystemWatcher::directoryChanged, tiFileCheck, qOverload<>(&QTimer::start));

    // Window creation: the dialogs' folder, the workspace in the client area, then the start-up timer.
    if (const TnuvAppServiceProviderDB* LASP = RetrieveASPDB())
        dlgOpenDOD.InitialDir = dlgSaveDODAs.InitialDir = ToQt(LASP->DOCfgPath());
    auto* LClient = new QWidget(this);
    setCentralWidget(LClient);
    FFrmEditor = nuvCreateForm<TfrmDODEditor>(this);
    FFrmEditor->DisplayInContainer(LClient);
    // The problem list is built over the editor, so the editor has to exist first.
    FFrmProblems = new TfrmDODProblemList(*FFrmEditor, this);
    addDockWidget(Qt::BottomDockWidgetArea, FFrmProblems);
    // A few rows: the definition's pages keep most of the window.
    resizeDocks({FFrmProblems}, {150}, Qt::Vertical);
    CreateEditMenu();
    CreateViewMenu();
    // The title follows the editor's modified state.
    connect(FFrmEditor, &TfrmDODEditor::ModifiedChanged, this, [this] { UpdateTitle(); });
    tiStartupDelay->start();
}

void TfrmDODEditMain::CreateEditMenu()
{
    mnuEdit = menuBar()->addMenu(ToQt(SDODMenuEdit));
    mnuEdit->addAction(FFrmEditor->actUndo);
    mnuEdit->addAction(FFrmEditor->actRedo);
    // Opening the Edit menu ends the editor's current edit step before Undo and Redo are shown.
    connect(mnuEdit, &QMenu::aboutToShow, this, [this] { nuvRunGuarded([this] { FFrmEditor->EndEditStep(); }); });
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
    mnuView->addSeparator();
    mnuView->addAction(FFrmProblems->toggleViewAction());
    connect(mnuView, &QMenu::aboutToShow, this, [this] { FFrmEditor->mnuPopPagesPopup(); });
}

TfrmDODEditMain::~TfrmDODEditMain()
{
    // The workspace is a child widget; free it while the window's members still exist, after the pane that
    // follows it.
    delete FFrmProblems;
    delete FFrmEditor;
}

void TfrmDODEditMain::SetOffline(const QString& ANote)
{
    // Only the first non-empty note counts; later calls while offline are ignored.
    if (ANote.isEmpty() || Offline())
        return;
    FOfflineNote = ANote;
    nuvMarkOffline(*this, ToQt(SDODOfflineStatus), ANote);
}

void TfrmDODEditMain::tiStartupDelayTimer()
{
    // Stopped first, so the start-up work runs once even while its dialogs run an event loop of
    // their own.
    tiStartupDelay->stop();
    if (Offline())
        nuvShowInformation(FOfflineNote);
    // A file that cannot be opened is reported, and the program starts with a new definition all the same.
    if (FStartupFile.isEmpty())
        nuvRunGuarded([this] { actDODOpen->Execute(); });
    else
        nuvRunGuarded([this] { OpenDocument(FStartupFile); });
    // When the open failed or was cancelled, the editor starts with a new definition.
    if (!FFrmEditor->FDODIsLoaded)
        FFrmEditor->NewDOD();
    UpdateTitle();
}

void TfrmDODEditMain::SetStartupFile(const QString& AFileName)
{
    // Made absolute against the current directory at the time of the call.
    FStartupFile = QFileInfo(AFileName).absoluteFilePath();
}

void TfrmDODEditMain::closeEvent(QCloseEvent* AEvent)
{
    bool LCanClose = false;
    // LCanClose starts false, so unless the check finishes with true, the window stays open.
    nuvRunGuarded([this, &LCanClose] { LCanClose = CanReplaceDocument(); });
    if (!LCanClose)
    {
        AEvent->ignore();
        return;
    }
    AEvent->accept();
    // The program ends with its editor: a view test window left open would otherwise keep an invisible
    // program and its database attachment running once it is hidden.
    QCoreApplication::quit();
}

void TfrmDODEditMain::UpdateTitle()
{
    QString LTitle = ToQt(SDODMainCaption);
    if (!dlgOpenDOD.FileName.isEmpty())
        LTitle += QStringLiteral(" [") + QFileInfo(dlgOpenDOD.FileName).fileName() + QStringLiteral("]");
    if (FFrmEditor->FDODIsLoaded && FFrmEditor->IsModified())
        LTitle += ToQt(SDODModifiedMark);
    setWindowTitle(LTitle);
}

bool TfrmDODEditMain::CanReplaceDocument()
{
    // There is nothing to lose when no definition is loaded or nothing has changed.
    if (!FFrmEditor->FDODIsLoaded || !FFrmEditor->IsModified())
        return true;
    const QString LQuestion = dlgOpenDOD.FileName.isEmpty()
                                  ? ToQt(SDODSaveNewChangesQuestion)
                                  : ToQt(SDODSaveChangesQuestion1) + QFileInfo(dlgOpenDOD.FileName).fileName() +
                                        ToQt(SDODSaveChangesQuestion2);
    // Save answers with SaveDocument's result, so a failed or declined save keeps the document;
    // Cancel gives false.
    switch (nuvAskSaveChanges(LQuestion))
    {
    case TnuvSaveAnswer::saSave:
        return SaveDocument();
    case TnuvSaveAnswer::saDiscard:
        return true;
    case TnuvSaveAnswer::saCancel:
        break;
    }
    return false;
}

void TfrmDODEditMain::actDODNewExecute()
{
    if (!CanReplaceDocument())
        return;
    // Both names are cleared, so the next save becomes Save As with no proposed name.
    dlgOpenDOD.FileName.clear();
    dlgSaveDODAs.FileName.clear();
    FFrmEditor->NewDOD();
    UpdateTitle();
    WatchCurrentFile();
}

void TfrmDODEditMain::actDODOpenExecute()
{
    if (!CanReplaceDocument())
        return;
    // The dialog starts from the current file name.
    QString LFileName = dlgOpenDOD.FileName;
    if (!nuvExecuteOpenFile(Request(this, dlgOpenDOD), LFileName))
        return;
    OpenDocument(LFileName);
}

void TfrmDODEditMain::OpenDocument(const QString& AFileName)
{
    // The name is taken only after the load; a load that raises keeps the previous file name and
    // watch.
    FFrmEditor->LoadFromFile(FromQt(AFileName));
    dlgOpenDOD.FileName = AFileName;
    UpdateTitle();
    WatchCurrentFile();
}

void TfrmDODEditMain::WatchCurrentFile()
{
    // Old paths are dropped first, and FGoneTold is reset so that a missing new file is reported
    // again.
    if (const QStringList LWatched = FFileWatcher->files() + FFileWatcher->directories(); !LWatched.isEmpty())
        FFileWatcher->removePaths(LWatched);
    FGoneTold = false;
    if (dlgOpenDOD.FileName.isEmpty())
        return;
    // The folder too: a file replaced by renaming another one over it (as many editors save, and this one)
    // leaves the watch of the file, and a file renamed away may come back.
    FFileWatcher->addPath(QFileInfo(dlgOpenDOD.FileName).absolutePath());
    // A file that does not exist yet is watched only through its folder; CheckCurrentFile adds it
    // once it appears.
    if (QFileInfo::exists(dlgOpenDOD.FileName))
        FFileWatcher->addPath(dlgOpenDOD.FileName);
}

void TfrmDODEditMain::CheckCurrentFile()
{
    // FCheckingFile keeps this from running again while the reload question is open.
    if (FCheckingFile || dlgOpenDOD.FileName.isEmpty())
        return;
    if (!QFileInfo::exists(dlgOpenDOD.FileName))
    {
        // std::exchange returns the old value, so the gone-file notice shows once until the file
        // is seen again.
        if (!std::exchange(FGoneTold, true))
            nuvShowInformation(ToQt(SDODGoneOutside1) + dlgOpenDOD.FileName + ToQt(SDODGoneOutside2));
        return;
    }
    FGoneTold = false;
    // Adds back the file watch lost when the file was replaced by a rename.
    if (!FFileWatcher->files().contains(dlgOpenDOD.FileName))
        FFileWatcher->addPath(dlgOpenDOD.FileName);
    if (FFrmEditor->HasUnnotedOutsideChange(FromQt(dlgOpenDOD.FileName)))
        AskReloadCurrentFile();
}

void TfrmDODEditMain::AskReloadCurrentFile()
{
    // The change is noted first, so the same change is not asked about again.
    FFrmEditor->NoteOutsideChange(FromQt(dlgOpenDOD.FileName));
    QString LQuestion = ToQt(SDODChangedOutsideQuestion1) + dlgOpenDOD.FileName + ToQt(SDODChangedOutsideQuestion2);
    if (FFrmEditor->IsModified())
        LQuestion += ToQt(SDODChangedOutsideLosesEdits);
    // Watcher checks that fire while the question is open return early because of this flag.
    FCheckingFile = true;
    const bool LReload = nuvConfirm(LQuestion, false);
    FCheckingFile = false;
    tiFileCheck->start(); // for a change made while the question was open
    if (LReload)
        OpenDocument(dlgOpenDOD.FileName);
}

bool TfrmDODEditMain::ValidateOrShow()
{
    std::string LMessage;
    if (FFrmEditor->Validate(LMessage))
        return true;
    // The validation message is shown through the common exception handler, as if it had been
    // raised.
    nuvHandleException(std::make_exception_ptr(std::runtime_error(LMessage)));
    return false;
}

void TfrmDODEditMain::actDODSaveExecute()
{
    SaveDocument();
}

void TfrmDODEditMain::actDODSaveAsExecute()
{
    SaveDocumentAs();
}

bool TfrmDODEditMain::SaveDocument()
{
    if (!ValidateOrShow())
        return false;
    // A new definition has no file yet, so saving becomes Save As.
    if (dlgOpenDOD.FileName.isEmpty())
        return SaveDocumentAs();
    const std::string LFileName = FromQt(dlgOpenDOD.FileName);
    // Another program's change is never overwritten unasked.
    if (FFrmEditor->FileChangedOnDisk(LFileName) &&
        !nuvConfirm(ToQt(SDODChangedOnDiskQuestion1 + LFileName + SDODChangedOnDiskQuestion2), false))
        return false;
    FFrmEditor->SaveToFile(LFileName);
    UpdateTitle();
    WatchCurrentFile();
    return true;
}

bool TfrmDODEditMain::SaveDocumentAs()
{
    if (!ValidateOrShow())
        return false;
    // The dialog proposes the current file itself, in its own folder; after new it proposes no name.
    dlgSaveDODAs.FileName = dlgOpenDOD.FileName;
    if (!dlgOpenDOD.FileName.isEmpty())
        dlgSaveDODAs.InitialDir = QFileInfo(dlgOpenDOD.FileName).absolutePath();
    QString LFileName = dlgSaveDODAs.FileName;
    if (!nuvExecuteSaveFile(Request(this, dlgSaveDODAs), LFileName))
        return false;
    // Replacing an existing file needs a confirmation; declining saves nothing.
    if (QFileInfo::exists(LFileName) &&
        !nuvConfirm(ToQt(SDODOverwriteQuestion1) + LFileName + ToQt(SDODOverwriteQuestion2), false))
        return false;
    FFrmEditor->SaveToFile(FromQt(LFileName));
    // After saving, the chosen name becomes the current document for both dialogs.
    dlgSaveDODAs.FileName = dlgOpenDOD.FileName = LFileName;
    UpdateTitle();
    WatchCurrentFile();
    return true;
}

} // namespace nuv
