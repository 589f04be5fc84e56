/*
 * Routes errors to the user and keeps exceptions out of Qt's event loop. nuvHandleException turns
 * an exception into a message and passes it to a replaceable show procedure, or to a message box
 * when none is set. TnuvApplication::notify and nuvRunGuarded feed it exceptions from event
 * delivery and action handlers. Each TnuvAction records itself in a creation-ordered registry, and
 * an ambiguous shortcut is given to one registered action. nuvBindButtonToAction keeps a button in
 * step with an action.
 */
#include "forms/nuvFSupport.h"

#include "forms/nuvFormsConsts.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QGuiApplication>
#include <QMessageBox>
#include <QShortcutEvent>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace nuv
{

namespace
{
TnuvShowErrorProc& ShowErrorProc()
{
    // Initialised on first use and empty until nuvSetShowErrorProc assigns it; while it is empty,
    // the message box is used.
    static TnuvShowErrorProc Proc;
    return Proc;
}

// Room a window manager takes in the title bar beside the title: the icon and the window buttons.
constexpr int TitleBarButtonsWidth = 160;

void ShowErrorBox(const std::string& AMessage, QWidget* AParent)
{
    // The box is modal to AParent's top-level window, or to the active window when no parent is
    // given.
    QMessageBox LBox(QMessageBox::Critical, QApplication::applicationDisplayName(), ToQt(AMessage), QMessageBox::Ok,
                     AParent ? AParent->window() : QApplication::activeWindow());
    // A box sized for a short message is narrower than its title, which the window manager then cuts; a
    // spacer across the box's grid keeps it at least as wide as the title and its buttons.
    const int LTitleWidth = LBox.fontMetrics().horizontalAdvance(LBox.windowTitle()) + TitleBarButtonsWidth;
    // The spacer goes on a new last row spanning every column. For example, a title 200 pixels
    // wide gives a minimum width of 360.
    if (auto* LGrid = qobject_cast<QGridLayout*>(LBox.layout()))
        LGrid->addItem(new QSpacerItem(LTitleWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), LGrid->rowCount(), 0,
                       1, LGrid->columnCount());
    LBox.exec();
}

// Every live TnuvAction in creation order; the oldest wins an ambiguous shortcut that no focused form claims.
std::vector<TnuvAction*>& LiveActions()
{
    // The constructor appends each action and the destructor removes it, so the vector only ever
    // holds existing actions, oldest first.
    static std::vector<TnuvAction*> Actions;
    return Actions;
}

QWidget* ActionWidget(const QAction* AAction)
{
    // Returns the first associated object that is a widget, or nullptr when the action is attached
    // to no widget.
    for (QObject* LObject : AAction->associatedObjects())
        if (auto* LWidget = qobject_cast<QWidget*>(LObject))
            return LWidget;
    return nullptr;
}

bool IsLiveCandidate(const TnuvAction* AAction, const QKeySequence& AKey)
{
    if (!AAction->isEnabled() || !AAction->isVisible() || !AAction->shortcuts().contains(AKey))
        return false;
    const QWidget* LWidget = ActionWidget(AAction);
    // An action whose widget is hidden, disabled or in another window cannot receive the shortcut.
    return LWidget && LWidget->isVisible() && LWidget->isEnabled() && LWidget->window() == QApplication::activeWindow();
}

int Depth(const QWidget* AWidget)
{
    // Counts the widget and each of its parents, so a top-level widget has depth 1.
    int LDepth = 0;
    for (; AWidget; AWidget = AWidget->parentWidget())
        ++LDepth;
    return LDepth;
}
} // namespace

TnuvHourglass::TnuvHourglass()
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

TnuvHourglass::~TnuvHourglass()
{
    QGuiApplication::restoreOverrideCursor();
}

void nuvSetShowErrorProc(TnuvShowErrorProc AProc)
{
    ShowErrorProc() = std::move(AProc);
}

void nuvHandleException(const std::exception_ptr& AException, QWidget* AParent) noexcept
{
    try
    {
        std::string LMessage = SnuvUnknownException;
        try
        {
            // EnuvAbort returns without any message. A std::exception shows its what() text.
            // Anything else keeps the generic unknown-exception text.
            std::rethrow_exception(AException);
        }
        catch (const EnuvAbort&)
        {
            return; // the user declined; there is nothing to report
        }
        catch (const std::exception& E)
        {
            LMessage = E.what();
        }
        catch (...)
        {
        }
        if (ShowErrorProc())
            ShowErrorProc()(LMessage);
        else
            ShowErrorBox(LMessage, AParent);
    }
    catch (...)
    {
        // Swallowed: the handler is the last resort; a failure to show the box must not end the program.
    }
}

bool TnuvApplication::notify(QObject* AReceiver, QEvent* AEvent)
{
    // Exceptions thrown while an event is delivered are reported here and the event counts as
    // unhandled, so the event loop keeps running.
    try
    {
        return QApplication::notify(AReceiver, AEvent);
    }
    catch (...)
    {
        nuvHandleException(std::current_exception());
        return false;
    }
}

TnuvAction::TnuvAction(QObject* AOwner) : QAction(AOwner)
{
    LiveActions().push_back(this);
    // Triggering from a menu, shortcut or button goes through nuvRunGuarded. Execute below calls
    // the handler directly, so its exceptions reach the caller.
    connect(this, &QAction::triggered, this, [this] {
        if (OnExecute)
            nuvRunGuarded(OnExecute);
    });
}

TnuvAction::~TnuvAction()
{
    auto& LActions = LiveActions();
    LActions.erase(std::remove(LActions.begin(), LActions.end(), this), LActions.end());
}

bool TnuvAction::Execute()
{
    // A disabled action returns false without running the handler. An enabled action with no
    // handler still returns true.
    if (!isEnabled())
        return false;
    if (OnExecute)
        OnExecute();
    return true;
}

bool TnuvAction::event(QEvent* AEvent)
{
    if (AEvent->type() == QEvent::Shortcut)
    {
        auto* LEvent = static_cast<QShortcutEvent*>(AEvent);
        // Qt marks a shortcut ambiguous when several actions claim the same key. The event is
        // consumed and exactly one candidate, if any exists, is triggered.
        if (LEvent->isAmbiguous())
        {
            ResolveAmbiguousShortcut(LEvent->key());
            return true;
        }
    }
    return QAction::event(AEvent);
}

void TnuvAction::ResolveAmbiguousShortcut(const QKeySequence& AKey)
{
    const QWidget* LFocus = QApplication::focusWidget();
    TnuvAction* LFirst = nullptr;
    TnuvAction* LFocused = nullptr;
    int LFocusedDepth = -1;
    for (TnuvAction* LAction : LiveActions())
    {
        if (!IsLiveCandidate(LAction, AKey))
            continue;
        if (!LFirst)
            LFirst = LAction;
        const QWidget* LWidget = ActionWidget(LAction);
        // Example: a main-window action at depth 2 and a list-form action at depth 4 both contain
        // the focus widget, so the depth-4 one wins. The strict comparison gives a tie to the
        // older action. If neither contains the focus, the oldest candidate is triggered.
        const bool LHoldsFocus = LFocus && (LWidget == LFocus || LWidget->isAncestorOf(LFocus));
        if (LHoldsFocus && Depth(LWidget) > LFocusedDepth)
        {
            LFocused = LAction;
            LFocusedDepth = Depth(LWidget);
        }
    }
    if (TnuvAction* LWinner = LFocused ? LFocused : LFirst)
        LWinner->trigger();
}

void nuvBindButtonToAction(QAbstractButton* AButton, QAction* AAction)
{
    auto Update = [AButton, AAction] {
        AButton->setText(AAction->text());
        AButton->setToolTip(AAction->toolTip());
        AButton->setEnabled(AAction->isEnabled());
        AButton->setVisible(AAction->isVisible());
    };
    // Update runs once now and again on every changed signal. Because AButton is the connection's
    // context object, the connection ends when the button is destroyed.
    Update();
    QObject::connect(AAction, &QAction::changed, AButton, Update);
    QObject::connect(AButton, &QAbstractButton::clicked, AAction, [AAction] { AAction->trigger(); });
}

} // namespace nuv
