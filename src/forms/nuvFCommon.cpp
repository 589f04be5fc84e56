/*
 * Implements the form base: a registry of form classes keyed by upper-cased name, the action list
 * attached to a form, and TfrmCommon itself. AfterConstruction finishes a form once, whether it is
 * reached from nuvCreateForm, DisplayInContainer, ShowModal or the first show event. Each form
 * watches the application's focus changes: when the focus leaves its client panel it takes its
 * actions' shortcuts away (kept in TDeactivatedActionShortcut entries), and it gives them back
 * when the focus returns. ShowModal runs a nested event loop that SetModalResult, closing the form
 * or destroying it ends.
 */
#include "forms/nuvFCommon.h"

#include "forms/nuvFormsConsts.h"
#include "foundation/nuvException.h"
#include "foundation/nuvString.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QVBoxLayout>

#include <cstdio>
#include <map>

namespace nuv
{

namespace
{
std::map<std::string, const TnuvFormClass*>& FormClasses()
{
    // Keys are upper-cased class names, so lookups ignore letter case; the values point to class
    // objects that the registrant keeps alive.
    static std::map<std::string, const TnuvFormClass*> Classes;
    return Classes;
}
} // namespace

void nuvRegisterFormClass(const TnuvFormClass& AClass)
{
    // operator[] overwrites an earlier class of the same name.
    FormClasses()[UpperCase(AClass.ClassName)] = &AClass;
}

const TnuvFormClass* nuvFindFormClass(std::string_view AClassName)
{
    const auto LFound = FormClasses().find(UpperCase(AClassName));
    return LFound == FormClasses().end() ? nullptr : LFound->second;
}

const TnuvFormClass& nuvGetFormClass(std::string_view AClassName)
{
    if (const TnuvFormClass* LClass = nuvFindFormClass(AClassName))
        return *LClass;
    // The first "%s" of the template is replaced by the name: "Class %s" with "TfrmX" gives "Class
    // TfrmX".
    const std::string LTemplate = SnuvFormClassNotRegistered;
    const auto LAt = LTemplate.find("%s");
    throw EnuvException(LTemplate.substr(0, LAt) + std::string(AClassName) + LTemplate.substr(LAt + 2));
}

TnuvAction* TnuvActionList::Add(const QString& ACaption, const QString& AHint, const QKeySequence& AShortcut,
                                std::function<void()> AOnExecute, const QString& ACategory)
{
    // The owner is the action's QObject parent and so deletes it.
    auto* LAction = new TnuvAction(FOwner);
    LAction->setText(ACaption);
    LAction->setToolTip(AHint);
    LAction->setStatusTip(AHint);
    LAction->setShortcut(AShortcut);
    LAction->setProperty("category", ACategory);
    LAction->OnExecute = std::move(AOnExecute);
    Append(LAction);
    return LAction;
}

void TnuvActionList::Append(QAction* AAction)
{
    // Attached to the owner, the action's shortcut works while the owner is visible in the active
    // window; FActions holds QPointers, so a deleted action reads as nullptr.
    FOwner->addAction(AAction);
    FActions.emplace_back(AAction);
}

TDeactivatedActionShortcut::TDeactivatedActionShortcut(QAction* AAction)
    : FAction(AAction), FShortcut(AAction->shortcuts())
{
    // Clears every shortcut of the action, not just the first; FShortcut keeps the whole list so
    // that it can be given back.
    AAction->setShortcuts(QList<QKeySequence>{});
}

TfrmCommon::TfrmCommon(QWidget* AOwner, Qt::WindowFlags AFlags)
    : QWidget(AOwner, AFlags), alMain(std::make_unique<TnuvActionList>(this))
{
    setWindowTitle(QStringLiteral("frmCommon"));
    resize(635, 336);
    QFont LFont(QStringLiteral("Tahoma"));
    LFont.setPixelSize(11);
    setFont(LFont);
    auto* LLayout = new QVBoxLayout(this);
    LLayout->setContentsMargins(0, 0, 0, 0);
    LLayout->setSpacing(0);
    pnlFormMain = new QWidget(this);
    pnlFormMain->setObjectName(QStringLiteral("pnlFormMain"));
    LLayout->addWidget(pnlFormMain);
    // The connection is kept so that the destructor can cut it before the child widgets go.
    FFocusConnection = connect(qApp, &QApplication::focusChanged, this, [this] { FocusChanged(); });
}

TfrmCommon::~TfrmCommon()
{
    // First of all: destroying the child widgets moves the focus, and this part of the object is gone by
    // then.
    disconnect(FFocusConnection);
    // A form destroyed while ShowModal waits ends that loop; ShowModal then finds LSelf null.
    if (FModalLoop)
        FModalLoop->quit();
}

void TfrmCommon::AfterConstruction()
{
    // Makes the later calls from embedding, showing and ShowModal do nothing.
    if (FConstructed)
        return;
    FConstructed = true;
    InternalAfterConstruction();
    FormCreate();
}

void TfrmCommon::FormCreate()
{
    InternalInit();
}

QString TfrmCommon::GetShortCaption() const
{
    return windowTitle();
}

std::string TfrmCommon::ClassName() const
{
    return nuvClassNameOf(typeid(*this));
}

void TfrmCommon::DisplayInContainer(QWidget* AParent)
{
    AfterConstruction();
    setParent(AParent); // a child widget has no border
    // The first form embedded in a parent creates a margin-free layout; later forms reuse it.
    if (!AParent->layout())
    {
        auto* LLayout = new QVBoxLayout(AParent);
        LLayout->setContentsMargins(0, 0, 0, 0);
        LLayout->setSpacing(0);
    }
    AParent->layout()->addWidget(this);
    show();
}

void TfrmCommon::FocusForm()
{
    // FActiveControl is a QPointer, so a deleted control reads as null; a control kept from before
    // must still be inside the panel, visible and enabled.
    if (FActiveControl && IsInside(FActiveControl) && FActiveControl->isVisible() && FActiveControl->isEnabled())
    {
        FActiveControl->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Walks the focus chain from the widget after the panel until it reaches the panel again or
    // null, and takes the first visible, enabled widget inside the panel that accepts Tab focus.
    for (QWidget* LWidget = pnlFormMain->nextInFocusChain(); LWidget && LWidget != pnlFormMain;
         LWidget = LWidget->nextInFocusChain())
    {
        if (IsInside(LWidget) && LWidget->isVisible() && LWidget->isEnabled() &&
            (LWidget->focusPolicy() & Qt::TabFocus))
        {
            LWidget->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    pnlFormMain->setFocus(Qt::OtherFocusReason);
}

bool TfrmCommon::IsInside(const QWidget* AWidget) const
{
    return AWidget && (AWidget == pnlFormMain || pnlFormMain->isAncestorOf(AWidget));
}

void TfrmCommon::FocusChanged()
{
    // The focus widget of the form's own window, active or not: switching between windows is no
    // enter or exit, because each form keeps its active control.
    QWidget* LFocus = window()->focusWidget();
    // A null focus widget counts as outside.
    const bool LInside = IsInside(LFocus);
    if (LInside)
        FActiveControl = LFocus;
    // Only entering or leaving the panel reaches the handlers; moves within the panel only update
    // FActiveControl.
    if (LInside == FFocusInside)
        return;
    FFocusInside = LInside;
    nuvRunGuarded([this, LInside] { LInside ? pnlFormMainEnter() : pnlFormMainExit(); });
}

void TfrmCommon::pnlFormMainExit()
{
    // Records only actions that still exist and have shortcuts; constructing each entry clears
    // that action's shortcuts.
    for (int I = 0; I < alMain->Count(); ++I)
    {
        QAction* LAction = alMain->Actions(I);
        if (LAction && !LAction->shortcuts().isEmpty())
            FDeactivatedActionShortcuts.push_back(std::make_unique<TDeactivatedActionShortcut>(LAction));
    }
    InternalDeactivateForm();
}

void TfrmCommon::pnlFormMainEnter()
{
    // Actions deleted since the exit are skipped through the QPointer; clearing afterwards keeps a
    // second enter from restoring anything twice.
    for (const auto& LEntry : FDeactivatedActionShortcuts)
        if (LEntry->FAction)
            LEntry->FAction->setShortcuts(LEntry->FShortcut);
    FDeactivatedActionShortcuts.clear();
    InternalActivateForm();
}

int TfrmCommon::ShowModal()
{
    AfterConstruction();
    // An embedded form gets the Dialog flag so that it shows as a window of its own.
    if (!isWindow())
        setWindowFlags(windowFlags() | Qt::Dialog);
    setWindowModality(Qt::ApplicationModal);
    if (QWidget* LOwner = parentWidget())
    {
        const QRect LArea = LOwner->window()->frameGeometry();
        // Centres on the owner window's frame: a frame at (100,100) sized 800x600 has its centre
        // at (499,399), so a 400x300 form moves to (299,249).
        move(LArea.center() - QPoint(width() / 2, height() / 2));
    }
    FModalResult = mrNone;
    const QPointer<QWidget> LPreviousWindow = QApplication::activeWindow();
    show();
    raise();
    activateWindow();
    QEventLoop LLoop;
    FModalLoop = &LLoop;
    // The form may be freed while its loop runs (its owner goes): the destructor ends the loop, and
    // nothing here may touch the form after that.
    const QPointer<TfrmCommon> LSelf(this);
    // A result already set while showing skips the loop altogether.
    if (FModalResult == mrNone)
        LLoop.exec(QEventLoop::DialogExec);
    if (!LSelf)
        return mrCancel;
    // Reached only while the form lives; the loop is a local that is about to go, so the pointer
    // is cleared.
    FModalLoop = nullptr;
    hide();
    // The window that was active before gets the focus back, as after any modal dialog.
    if (LPreviousWindow && LPreviousWindow != this && LPreviousWindow->isVisible())
        LPreviousWindow->activateWindow();
    return FModalResult;
}

void TfrmCommon::SetModalResult(int AModalResult)
{
    FModalResult = AModalResult;
    // mrNone is only stored; outside a modal loop any result is only stored.
    if (AModalResult != mrNone && FModalLoop)
        FModalLoop->quit();
}

void TfrmCommon::keyPressEvent(QKeyEvent* AEvent)
{
    // Esc without modifiers clicks the cancel button only while it is visible and enabled;
    // otherwise the key goes on to QWidget.
    if (AEvent->key() == Qt::Key_Escape && AEvent->modifiers() == Qt::NoModifier && FCancelButton &&
        FCancelButton->isVisible() && FCancelButton->isEnabled())
    {
        FCancelButton->click();
        AEvent->accept();
        return;
    }
    QWidget::keyPressEvent(AEvent);
}

void TfrmCommon::closeEvent(QCloseEvent* AEvent)
{
    // Closing a modal form that has no result yet counts as mrCancel.
    if (FModalLoop && FModalResult == mrNone)
        SetModalResult(mrCancel);
    QWidget::closeEvent(AEvent);
}

void TfrmCommon::showEvent(QShowEvent* AEvent)
{
    // Covers forms that are shown without nuvCreateForm; FConstructed makes later show events skip
    // the work.
    AfterConstruction();
    QWidget::showEvent(AEvent);
}

} // namespace nuv
