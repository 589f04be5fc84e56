#pragma once

// What both desktop programs share around their forms: the service provider as forms reach it, the
// replaceable message and file dialogs, and the program main block.

#include <QString>

#include <cstdint>
#include <functional>

class QMainWindow;
class QWidget;

namespace nuv
{

class TnuvAppServiceProviderDB;

/// The process-wide service provider (RetrieveASP) as the database programs' provider; nullptr when none
/// is stored. Forms reach the folders and the main connection through it.
TnuvAppServiceProviderDB* GetASP() noexcept;

/// Shows an information message with an OK button. The default shows a message box; tests replace it.
using TnuvShowInformationProc = std::function<void(const QString& AMessage)>;
/// Replaces the information box; an empty function restores the message box.
void nuvSetShowInformationProc(TnuvShowInformationProc AProc);
void nuvShowInformation(const QString& AMessage);

/// Marks a program's main window as working without the database: a permanent label AStatus in its status
/// bar, with AReason (why the main connection could not be opened) as its tool tip.
void nuvMarkOffline(QMainWindow& AWindow, const QString& AStatus, const QString& AReason);

/// The answers to the question whether unsaved changes are to be saved.
enum class TnuvSaveAnswer : std::uint8_t
{
    saSave,
    saDiscard,
    saCancel
};
/// Asks AQuestion in a message box with the buttons "Speichern" (the default), "Verwerfen" and "Abbruch";
/// Escape and closing the box answer "Abbruch".
TnuvSaveAnswer nuvAskSaveChanges(const QString& AQuestion);
/// Asks AQuestion in a message box with the buttons "Ja" and "Nein"; true for "Ja". ADefaultYes decides which
/// button Enter presses; Escape and closing the box answer "Nein".
bool nuvConfirm(const QString& AQuestion, bool ADefaultYes);

/// What a file dialog is asked: its parent, title, folder, filter and the extension added to a name
/// typed without one.
struct TnuvOpenFileRequest
{
    QWidget* Parent = nullptr;
    QString Title;
    QString InitialDir;
    QString Filter; // "Caption (*.ext)|*.ext|...": caption and pattern in turn, separated by "|"
    QString DefaultExt;
};
/// A file dialog: true with the chosen full file name in AFileName, false when the user cancelled.
using TnuvFileDialogProc = std::function<bool(const TnuvOpenFileRequest& ARequest, QString& AFileName)>;
using TnuvOpenFileProc = TnuvFileDialogProc;

/// Asks the user for an existing file. nuvSetOpenFileProc replaces the dialog (tests return a chosen
/// file); an empty function restores it.
void nuvSetOpenFileProc(TnuvFileDialogProc AProc);
bool nuvExecuteOpenFile(const TnuvOpenFileRequest& ARequest, QString& AFileName);

/// Asks the user for a file to save to: AFileName holds the proposed name on entry. An existing file is
/// not confirmed (the caller decides). nuvSetSaveFileProc replaces the dialog; an empty function restores it.
void nuvSetSaveFileProc(TnuvFileDialogProc AProc);
bool nuvExecuteSaveFile(const TnuvOpenFileRequest& ARequest, QString& AFileName);

/// The main block of both programs: creates the application object (with the application-level error
/// handler) titled ATitle, lets QueryKeyPressedStatus ask Qt for held keys, registers the connection
/// types, creates the main data module and runs its start-up. A start-up failure shows its message in an
/// error box and ends the program without a main window (result 1); a start-up that returns false ends
/// quietly (0). Otherwise ACreateMainForm makes the main window, which is shown, and the event loop runs
/// until it closes; the window is destroyed before the data module. Returns the loop's result.
/// With AOpenMainConnection false the start-up leaves the main connection closed: the program opens it itself
/// and may go on without it.
int nuvRunProgram(int& AArgc, char** AArgv, const QString& ATitle, const std::function<QWidget*()>& ACreateMainForm,
                  bool AOpenMainConnection = true);

/// Lets QueryKeyPressedStatus answer from Qt's keyboard state (Shift, Ctrl, Alt); the application object
/// must exist. nuvRunProgram calls it.
void nuvInstallQtKeyState();

} // namespace nuv
