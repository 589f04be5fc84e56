#pragma once

#include "forms/nuvFSupport.h"
#include "foundation/nuvException.h"

#include <QAbstractButton>
#include <QKeySequence>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QEventLoop;

namespace nuv
{

class TfrmCommon;

/// Results of a modal form.
inline constexpr int mrNone = 0;
inline constexpr int mrOk = 1;
inline constexpr int mrCancel = 2;

/// A class reference for forms: the class name and a factory that creates a fully constructed form
/// with the given owner. Obtained from nuvFormClass<T>() or, by name, from nuvFindFormClass.
struct TnuvFormClass
{
    std::string ClassName;
    std::function<TfrmCommon*(QWidget* AOwner)> Create;
};

/// Registers a form class under its name; a later class of the same name takes the name over. The
/// class object is not copied and must live as long as the program (nuvFormClass<T>() keeps its own).
void nuvRegisterFormClass(const TnuvFormClass& AClass);
/// The form class registered under AClassName (ASCII letter case ignored), or nullptr.
const TnuvFormClass* nuvFindFormClass(std::string_view AClassName);
/// As nuvFindFormClass, but raises EnuvException when no class of that name is registered.
const TnuvFormClass& nuvGetFormClass(std::string_view AClassName);

/// Creates a form of class T with the given owner and finishes its construction (the steps that need
/// the final class, then the create event). Every form is created this way or through a form class.
template <class T> T* nuvCreateForm(QWidget* AOwner)
{
    auto* LForm = new T(AOwner);
    LForm->AfterConstruction();
    return LForm;
}

/// The class reference of T, registered under T's class name at its first use.
template <class T> const TnuvFormClass& nuvFormClass()
{
    static const TnuvFormClass LClass{nuvClassNameOf(typeid(T)),
                                      [](QWidget* AOwner) -> TfrmCommon* { return nuvCreateForm<T>(AOwner); }};
    static const bool LRegistered = (nuvRegisterFormClass(LClass), true);
    (void)LRegistered;
    return LClass;
}

/// The action list of a form: actions in the order they were added. The actions are children of the
/// form and are attached to it, so that their shortcuts work while the form is visible in the active window.
class TnuvActionList
{
  public:
    explicit TnuvActionList(QWidget* AOwner) : FOwner(AOwner) {}

    /// Creates an action with caption, hint (tool tip and status tip), shortcut and handler, and appends it.
    TnuvAction* Add(const QString& ACaption, const QString& AHint, const QKeySequence& AShortcut,
                    std::function<void()> AOnExecute, const QString& ACategory = {});
    /// Appends an action made elsewhere; the list does not take ownership.
    void Append(QAction* AAction);

    int Count() const noexcept { return static_cast<int>(FActions.size()); }
    QAction* Actions(int AIndex) const { return FActions.at(AIndex); }

  private:
    QWidget* FOwner;
    std::vector<QPointer<QAction>> FActions;
};

/// An action whose shortcut was taken away while its form does not hold the focus.
class TDeactivatedActionShortcut
{
  public:
    /// Records the action's shortcut and takes it away.
    explicit TDeactivatedActionShortcut(QAction* AAction);

    QPointer<QAction> FAction;
    QList<QKeySequence> FShortcut;
};

/// The base of every form except the main windows: one client panel holding all content, one action
/// list, embedding into any parent widget, and shortcuts that follow the focus (taken away when the
/// focus leaves the client panel, given back when it enters).
class TfrmCommon : public QWidget
{
    Q_OBJECT

  public:
    explicit TfrmCommon(QWidget* AOwner = nullptr, Qt::WindowFlags AFlags = {});
    ~TfrmCommon() override;

    /// Finishes construction: InternalAfterConstruction, then the create event (FormCreate). Runs once;
    /// nuvCreateForm calls it, and embedding or showing a form calls it if that was forgotten.
    void AfterConstruction();

    /// The form's caption; the container uses it as page title. A derived form may return a shorter text.
    virtual QString GetShortCaption() const;
    /// The form's C++ class name.
    std::string ClassName() const;

    /// Embeds the form: no border, parent AParent, shown, filling the parent's whole client area.
    void DisplayInContainer(QWidget* AParent);
    /// Gives the focus to the form: to the control that had it last, else to its first focusable control.
    void FocusForm();

    /// Shows the form as a modal dialog, centred on its owner's window, and returns its modal result.
    int ShowModal();
    /// Sets the modal result; a result other than mrNone closes a modal form.
    void SetModalResult(int AModalResult);
    int ModalResult() const noexcept { return FModalResult; }
    /// The button that Esc presses, or nullptr.
    void SetCancelButton(QAbstractButton* AButton) { FCancelButton = AButton; }

    QWidget* pnlFormMain = nullptr;
    std::unique_ptr<TnuvActionList> alMain;

  protected:
    /// Construction steps that need the final class (virtual calls); overrides call the base first.
    virtual void InternalAfterConstruction() {}
    /// The create event; calls InternalInit. Overrides call the base first.
    virtual void FormCreate();
    virtual void InternalInit() {}
    /// Called when the focus entered the form, after its shortcuts were given back.
    virtual void InternalActivateForm() {}
    /// Called when the focus left the form, after its shortcuts were taken away.
    virtual void InternalDeactivateForm() {}

    void pnlFormMainEnter();
    void pnlFormMainExit();

    void keyPressEvent(QKeyEvent* AEvent) override;
    void closeEvent(QCloseEvent* AEvent) override;
    void showEvent(QShowEvent* AEvent) override;

  private:
    bool IsInside(const QWidget* AWidget) const;
    void FocusChanged();

    std::vector<std::unique_ptr<TDeactivatedActionShortcut>> FDeactivatedActionShortcuts;
    QMetaObject::Connection FFocusConnection;
    QPointer<QWidget> FActiveControl;
    QPointer<QAbstractButton> FCancelButton;
    QEventLoop* FModalLoop = nullptr;
    int FModalResult = mrNone;
    bool FFocusInside = false;
    bool FConstructed = false;
};

} // namespace nuv
