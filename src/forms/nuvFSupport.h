#pragma once

#include <QAction>
#include <QApplication>
#include <QString>

#include <exception>
#include <functional>
#include <string>

class QAbstractButton;

namespace nuv
{

/// The one conversion between the library's UTF-8 texts and Qt's texts.
inline QString ToQt(const std::string& AText)
{
    return QString::fromUtf8(AText.data(), static_cast<qsizetype>(AText.size()));
}
inline std::string FromQt(const QString& AText)
{
    return AText.toStdString();
}

/// Shows the hourglass for its lifetime and restores the previous cursor on every exit path.
class TnuvHourglass
{
  public:
    TnuvHourglass();
    ~TnuvHourglass();
    TnuvHourglass(const TnuvHourglass&) = delete;
    TnuvHourglass& operator=(const TnuvHourglass&) = delete;
};

/// Shows an error message to the user. The default shows a critical message box; tests replace it so
/// that nothing blocks.
using TnuvShowErrorProc = std::function<void(const std::string& AMessage)>;
/// Replaces the error box; an empty function restores the message box.
void nuvSetShowErrorProc(TnuvShowErrorProc AProc);
/// The application-level handler: shows the message of the given exception and returns, so that the
/// program goes on. The box belongs to AParent's window, by default to the active window.
void nuvHandleException(const std::exception_ptr& AException, QWidget* AParent = nullptr) noexcept;

/// Ends an operation the user declined (a question answered "Nein"): the application-level handler shows
/// nothing, and a dialog whose confirmation raised it stays open unchanged.
class EnuvAbort : public std::exception
{
  public:
    const char* what() const noexcept override { return "EnuvAbort"; }
};

/// Runs AProc and hands any exception to the application-level handler. Used where Qt calls our code
/// (signals and event handlers), so that no exception unwinds through Qt's frames.
template <class F> void nuvRunGuarded(F&& AProc) noexcept
{
    try
    {
        AProc();
    }
    catch (...)
    {
        nuvHandleException(std::current_exception());
    }
}

/// The application object of both programs: any exception that escapes an event handler is shown by
/// the application-level handler and the event loop goes on.
class TnuvApplication : public QApplication
{
  public:
    TnuvApplication(int& AArgc, char** AArgv) : QApplication(AArgc, AArgv) {}
    bool notify(QObject* AReceiver, QEvent* AEvent) override;
};

/// An action of an action list: a QAction with an execute handler.
/// Triggering it from the user interface (menu, shortcut, button) runs the handler under the
/// application-level handler; Execute() runs it directly, so its exceptions reach the caller.
/// When several visible actions of the active window share a shortcut, the one whose form holds the
/// focus wins; if none does, the oldest one.
class TnuvAction : public QAction
{
  public:
    explicit TnuvAction(QObject* AOwner);
    ~TnuvAction() override;

    /// Runs the handler when the action is enabled; returns whether it ran.
    bool Execute();

    std::function<void()> OnExecute;

  protected:
    bool event(QEvent* AEvent) override;

  private:
    void ResolveAmbiguousShortcut(const QKeySequence& AKey);
};

/// Binds a button to an action: caption, hint, enabled and visible follow the action, a click triggers
/// it.
void nuvBindButtonToAction(QAbstractButton* AButton, QAction* AAction);

} // namespace nuv
