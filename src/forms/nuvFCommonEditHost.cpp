#include "forms/nuvFCommonEditHost.h"

#include "forms/nuvFormsConsts.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace nuv
{

namespace
{
bool IsEnter(const QKeyEvent& AEvent) noexcept
{
    return AEvent.key() == Qt::Key_Return || AEvent.key() == Qt::Key_Enter;
}

QComboBox* EditableCombo(QWidget* AWidget)
{
    for (QWidget* LWidget = AWidget; LWidget; LWidget = LWidget->parentWidget())
        if (auto* LCombo = qobject_cast<QComboBox*>(LWidget))
            return LCombo->isEditable() ? LCombo : nullptr;
    return nullptr;
}

bool IsMultiLineBox(QWidget* AWidget)
{
    if (const auto* LPlain = qobject_cast<QPlainTextEdit*>(AWidget))
        return !LPlain->isReadOnly();
    if (const auto* LRich = qobject_cast<QTextEdit*>(AWidget))
        return !LRich->isReadOnly();
    return false;
}

/// Keeps Enter (without Ctrl) from confirming the dialog where it means something in the box that has the
/// focus: an editable combo box takes the typed text as leaving it does (its exit handlers run, the focus
/// stays), a multi-line box makes a new line. Ctrl+Enter still confirms from both.
class TEnterKeyGuard : public QObject
{
  public:
    explicit TEnterKeyGuard(QWidget* AHost) : QObject(AHost), FHost(AHost) {}

  protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override
    {
        if (AEvent->type() != QEvent::ShortcutOverride)
            return QObject::eventFilter(AWatched, AEvent);
        auto* LKey = static_cast<QKeyEvent*>(AEvent);
        if (!IsEnter(*LKey) || (LKey->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        QWidget* LFocus = QApplication::focusWidget();
        if (!LFocus || !FHost->isAncestorOf(LFocus))
            return false;
        if (EditableCombo(LFocus))
        {
            LKey->accept();
            nuvCommitPendingInput(FHost);
            return true;
        }
        if (IsMultiLineBox(LFocus))
        {
            LKey->accept();
            return true;
        }
        return false;
    }

  private:
    QWidget* FHost;
};
} // namespace

TnuvFrmCommonEditHost::TnuvFrmCommonEditHost(QWidget* AOwner) : TfrmCommon(AOwner, Qt::Dialog)
{
    resize(width(), 395);
    actOK = alMain->Add(ToQt(SnuvActOKCaption), {}, QKeySequence(Qt::Key_Return), [this] { actOKExecute(); });
    // Return and the keypad's Enter both confirm; Qt tells the two keys apart.
    // Ctrl+Enter confirms also from a box where Enter belongs to the box (TEnterKeyGuard).
    actOK->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter),
                         QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    installEventFilter(new TEnterKeyGuard(this));
    actCancel = alMain->Add(ToQt(SnuvActCancelCaption), {}, {}, [this] { actCancelExecute(); });
}

void TnuvFrmCommonEditHost::CheckEditForm(const char* AMessage) const
{
    if (!FFrmEdit)
        throw EnuvException(this, AMessage);
}

TnuvFrmCommonEdit* TnuvFrmCommonEditHost::CreateEditForm(const TnuvFormClass* AEditClass)
{
    if (FFrmEdit)
        throw EnuvException(this, SnuvEditHostFormExists);
    if (!AEditClass || !AEditClass->Create)
        throw EnuvException(this, SnuvEditHostClassInvalid);
    TfrmCommon* LForm = AEditClass->Create(this);
    FFrmEdit = dynamic_cast<TnuvFrmCommonEdit*>(LForm);
    if (!FFrmEdit)
    {
        delete LForm;
        throw EnuvException(this, SnuvEditHostClassInvalid);
    }
    resize(RetrieveFormClientWidth(), height());
    resize(width(), RetrieveFormClientHeight());
    FFrmEdit->DisplayInContainer(RetrieveEditFormContainer());
    setWindowTitle(FFrmEdit->windowTitle());
    return FFrmEdit;
}

void TnuvFrmCommonEditHost::ActionBrowse()
{
    CheckEditForm(SnuvEditHostEditNoForm);
    FFrmEdit->FPKValue = FPKValue;
    FFrmEdit->ActionBrowse();
    ShowModal();
}

void TnuvFrmCommonEditHost::ActionEdit()
{
    CheckEditForm(SnuvEditHostEditNoForm);
    FFrmEdit->FPKValue = FPKValue;
    FFrmEdit->ActionEdit();
    ShowModal();
}

void TnuvFrmCommonEditHost::ActionNew()
{
    CheckEditForm(SnuvEditHostEditNoForm);
    FFrmEdit->ActionNew();
    ShowModal();
    FPKValue = FFrmEdit->FPKValue;
}

void TnuvFrmCommonEditHost::actOKExecute()
{
    CheckEditForm(SnuvEditHostSaveNoForm);
    nuvCommitPendingInput(this);
    FFrmEdit->ActionSave();
    FPKValue = FFrmEdit->FPKValue;
    SetModalResult(mrOk);
}

void TnuvFrmCommonEditHost::actCancelExecute()
{
    CheckEditForm(SnuvEditHostCancelNoForm);
    FFrmEdit->ActionCancel();
    SetModalResult(mrCancel);
}

void TnuvFrmCommonEditHost::showEvent(QShowEvent* AEvent)
{
    TfrmCommon::showEvent(AEvent);
    if (!FFrmEdit)
        return;
    FFrmEdit->show();
    // As a dialog activates its first control: the user can type at once.
    if (!isAncestorOf(focusWidget()))
        FFrmEdit->FocusForm();
}

} // namespace nuv
