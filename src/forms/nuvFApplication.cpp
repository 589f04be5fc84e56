/*
 * Wraps the desktop programs' user dialogs and their main block. Information and file dialogs go
 * through function-local static hooks: each public call checks its hook and falls back to a Qt
 * dialog when the hook is empty, so tests can swap them in with the nuvSet*Proc functions. The two
 * question boxes share AskQuestion, which turns the clicked button back into an answer.
 * nuvRunProgram builds the application object, installs the German Qt translator and the Qt
 * key-state query, runs the data module's start-up and then the main window's event loop, and
 * clears the key-state function before each of its returns.
 */
#include "forms/nuvFApplication.h"

#include "forms/modMainGui.h"
#include "forms/nuvFSupport.h"

#include "app/nuvAppServiceProviderDB.h"
#include "foundation/nuvOSProcedures.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QStringList>
#include <QTranslator>
#include <QLocale>
#include <QLibraryInfo>

#include <initializer_list>
#include <memory>
#include <utility>

namespace nuv
{

namespace
{
// The hook nuvShowInformation consults; as a function-local static it exists at first use and
// stays empty until nuvSetShowInformationProc fills it.
TnuvShowInformationProc& ShowInformationProc()
{
    static TnuvShowInformationProc Proc;
    return Proc;
}

/// The replacements of the open and the save dialog; empty: the file dialog itself.
TnuvFileDialogProc& FileDialogProc(bool ASave)
{
    // Index 0 holds the open hook and index 1 the save hook; both start empty.
    static TnuvFileDialogProc Procs[2];
    return Procs[ASave ? 1 : 0];
}

/// A question box over the active window with the given buttons, each with its German caption; AEscape answers
/// Escape and closing the box.
QMessageBox::StandardButton AskQuestion(
    const QString& AQuestion, std::initializer_list<std::pair<QMessageBox::StandardButton, const char*>> AButtons,
    QMessageBox::StandardButton ADefault, QMessageBox::StandardButton AEscape)
{
    // NoButton here so that the box starts with no buttons; only the ones in AButtons are added
    // below.
    QMessageBox LBox(QMessageBox::Question, QApplication::applicationName(), AQuestion, QMessageBox::NoButton,
                     QApplication::activeWindow());
    for (const auto& [LButton, LCaption] : AButtons)
        LBox.addButton(LButton)->setText(QString::fromUtf8(LCaption));
    LBox.setDefaultButton(ADefault);
    LBox.setEscapeButton(AEscape);
    LBox.exec();
    // When no standard button comes back for the click, NoButton is turned into AEscape, so the
    // caller gets one of its own buttons rather than NoButton.
    const auto LAnswer = LBox.standardButton(LBox.clickedButton());
    return LAnswer == QMessageBox::NoButton ? AEscape : LAnswer;
}

/// "A (*.a)|*.a|B (*.*)|*.*" becomes Qt's "A (*.a);;B (*.*)": the captions already name the patterns.
QString QtFilter(const QString& AFilter)
{
    // Example: "A (*.a)|*.a|B (*.*)|*.*" splits into four parts; the even indexes 0 and 2 are the
    // captions "A (*.a)" and "B (*.*)", joined as "A (*.a);;B (*.*)". The patterns at odd indexes
    // are dropped.
    const QStringList LParts = AFilter.split(QLatin1Char('|'));
    QStringList LCaptions;
    for (int I = 0; I < LParts.size(); I += 2)
        LCaptions << LParts.at(I);
    return LCaptions.join(QStringLiteral(";;"));
}

/// The file dialog for an existing file (open) or any file name (save, with AFileName proposed and an
/// existing file not confirmed: the caller decides about overwriting).
bool ExecuteFileDialog(bool ASave, const TnuvOpenFileRequest& ARequest, QString& AFileName)
{
    QFileDialog LDialog(ARequest.Parent, ARequest.Title, ARequest.InitialDir, QtFilter(ARequest.Filter));
    LDialog.setAcceptMode(ASave ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    LDialog.setFileMode(ASave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    LDialog.setDefaultSuffix(ARequest.DefaultExt);
    if (ASave)
    {
        // Overwriting is left to the caller, so the dialog must not ask first.
        LDialog.setOption(QFileDialog::DontConfirmOverwrite, true);
        if (!AFileName.isEmpty())
            LDialog.selectFile(AFileName);
    }
    // A cancelled dialog and an accepted one without a selection both give false and leave
    // AFileName as it was.
    if (LDialog.exec() != QDialog::Accepted || LDialog.selectedFiles().isEmpty())
        return false;
    AFileName = LDialog.selectedFiles().constFirst();
    return true;
}

bool ExecuteFile(bool ASave, const TnuvOpenFileRequest& ARequest, QString& AFileName)
{
    // A non-empty hook replaces the dialog entirely and then sets AFileName and the result itself.
    const TnuvFileDialogProc& LProc = FileDialogProc(ASave);
    return LProc ? LProc(ARequest, AFileName) : ExecuteFileDialog(ASave, ARequest, AFileName);
}
} // namespace

TnuvAppServiceProviderDB* GetASP() noexcept
{
    return RetrieveASPDB();
}

void nuvSetShowInformationProc(TnuvShowInformationProc AProc)
{
    ShowInformationProc() = std::move(AProc);
}

void nuvShowInformation(const QString& AMessage)
{
    // With an empty hook: a plain information box over the active window, titled with the
    // application name that nuvRunProgram sets.
    if (ShowInformationProc())
        ShowInformationProc()(AMessage);
    else
        QMessageBox::information(QApplication::activeWindow(), QApplication::applicationName(), AMessage,
                                 QMessageBox::Ok);
}

void nuvMarkOffline(QMainWindow& AWindow, const QString& AStatus, const QString& AReason)
{
    // The status bar becomes the label's parent and so deletes it; each call adds a further label.
    auto* LLabel = new QLabel(AStatus, AWindow.statusBar());
    LLabel->setObjectName("lblOffline");
    LLabel->setToolTip(AReason);
    AWindow.statusBar()->addPermanentWidget(LLabel);
}

TnuvSaveAnswer nuvAskSaveChanges(const QString& AQuestion)
{
    // Save answers Enter; Cancel answers Escape and closing the box.
    switch (AskQuestion(
        AQuestion,
        {{QMessageBox::Save, "&Speichern"}, {QMessageBox::Discard, "&Verwerfen"}, {QMessageBox::Cancel, "&Abbruch"}},
        QMessageBox::Save, QMessageBox::Cancel))
    {
    case QMessageBox::Save:
        return TnuvSaveAnswer::saSave;
    case QMessageBox::Discard:
        return TnuvSaveAnswer::saDiscard;
    default:
        return TnuvSaveAnswer::saCancel;
    }
}

bool nuvConfirm(const QString& AQuestion, bool ADefaultYes)
{
    // Escape always answers No, whichever button ADefaultYes makes the default.
    return AskQuestion(AQuestion, {{QMessageBox::Yes, "&Ja"}, {QMessageBox::No, "&Nein"}},
                       ADefaultYes ? QMessageBox::Yes : QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

void nuvSetOpenFileProc(TnuvFileDialogProc AProc)
{
    FileDialogProc(false) = std::move(AProc);
}

bool nuvExecuteOpenFile(const TnuvOpenFileRequest& ARequest, QString& AFileName)
{
    return ExecuteFile(false, ARequest, AFileName);
}

void nuvSetSaveFileProc(TnuvFileDialogProc AProc)
{
    FileDialogProc(true) = std::move(AProc);
}

bool nuvExecuteSaveFile(const TnuvOpenFileRequest& ARequest, QString& AFileName)
{
    return ExecuteFile(true, ARequest, AFileName);
}

void nuvInstallQtKeyState()
{
    // Maps the virtual key codes to Qt modifiers from queryKeyboardModifiers, which reads the
    // keyboard now rather than the last event; every other key reads as not pressed.
    SetKeyStateFunction([](int AVirtualKey) {
        const Qt::KeyboardModifiers LHeld = QGuiApplication::queryKeyboardModifiers();
        switch (AVirtualKey)
        {
        case VK_SHIFT:
            return LHeld.testFlag(Qt::ShiftModifier);
        case VK_CONTROL:
            return LHeld.testFlag(Qt::ControlModifier);
        case VK_MENU:
            return LHeld.testFlag(Qt::AltModifier);
        default:
            return false;
        }
    });
}

int nuvRunProgram(int& AArgc, char** AArgv, const QString& ATitle, const std::function<QWidget*()>& ACreateMainForm,
                  bool AOpenMainConnection)
{
    // Declared first in this frame, so every Qt object below is created after the application and
    // destroyed before it.
    TnuvApplication LApplication(AArgc, AArgv);
    // The title names message boxes; it is not the display name, which Qt would append to window captions.
    QApplication::setApplicationName(ATitle);
    // The programs speak German: Qt's own dialogs (file dialogs, message box buttons) should too.
    QTranslator LQtTranslator;
    // If loading fails, the program runs with Qt's own texts; the translator is a local here, so
    // it stays installed until the event loop has ended.
    if (LQtTranslator.load(QLocale(QLocale::German, QLocale::Germany), "qtbase", "_",
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&LQtTranslator);
    nuvInstallQtKeyState();

    // Declared after the application, so it is destroyed before it.
    TdmMainGui LModule(&LApplication);
    LModule.SetAutoConnect(AOpenMainConnection);
    bool LStarted = false;
    try
    {
        // A thrown start-up error is shown by nuvHandleException and ends with 1; false from
        // ActionStartup skips the main window, and the result stays 0.
        LStarted = LModule.ActionStartup();
    }
    catch (...)
    {
        nuvHandleException(std::current_exception());
        // Reset before returning, so no key-state function is left that asks Qt once the
        // application is gone.
        SetKeyStateFunction({});
        return 1;
    }
    int LResult = 0;
    if (LStarted)
    {
        // Destroyed before the data module: the main window may still need the provider while it closes.
        std::unique_ptr<QWidget> LMainForm;
        try
        {
            LMainForm.reset(ACreateMainForm());
        }
        catch (...)
        {
            nuvHandleException(std::current_exception());
            SetKeyStateFunction({});
            return 1;
        }
        LMainForm->show();
        // The event loop's result becomes the program's result.
        LResult = QApplication::exec();
    }
    SetKeyStateFunction({});
    return LResult;
}

} // namespace nuv
