#pragma once

#include "forms/nuvFCommon.h"

#include <QPointer>

#include <memory>
#include <vector>

class QMenu;
class QTabWidget;

namespace nuv
{

/// One page of a container: the embedded form and the page that holds it (neither owned by the entry).
class TnuvContainerForm
{
  public:
    TnuvContainerForm(TfrmCommon* AForm, QWidget* AContainer) : FForm(AForm), FContainer(AContainer) {}

    QPointer<TfrmCommon> FForm;
    QPointer<QWidget> FContainer;
    /// True until a list form on the page was refreshed the first time its page was shown.
    bool FFormNeedsRefresh = true;
};

/// A form whose client area is a page control; each page holds one embedded form. The pages' popup menu
/// moves and closes pages; a list form is refreshed the first time its page is shown.
/// Derived containers override FormCreate (calling the base first) and add their pages with AddForm.
class TfrmCommonContainer : public TfrmCommon
{
    Q_OBJECT

  public:
    explicit TfrmCommonContainer(QWidget* AOwner = nullptr);

    /// Creates a page and a form of the given class on it; AActivate makes it the active page at once.
    TfrmCommon* AddForm(const TnuvFormClass& AFormClass, bool AActivate);
    template <class T> T* AddForm(bool AActivate) { return static_cast<T*>(AddForm(nuvFormClass<T>(), AActivate)); }
    void ActivateForm(const TfrmCommon* AForm);
    void ActivateContainer(const QWidget* APage);
    /// Asks the before-change check for the current page, then activates the entry.
    bool ActivateContainerForm(TnuvContainerForm* AEntry);
    /// Removes a page with its form and its entry; false when the entry is not in the list.
    bool DeleteContainerForm(TnuvContainerForm* AEntry);
    /// Makes the entry's page active without asking; false for no entry.
    bool DoActivateContainerForm(TnuvContainerForm* AEntry);
    bool DoBeforeContainerFormChanged(TnuvContainerForm* AEntry);
    bool InternalBeforeContainerChanged(TfrmCommon* /*ACurrentForm*/) { return true; }
    TnuvContainerForm* RetrieveContainerForm(const TfrmCommon* AForm) const;
    TnuvContainerForm* RetrieveContainerForm(const QWidget* APage) const;
    /// The page the pages' commands act on: while the pages' popup menu is open the page whose tab was
    /// clicked, otherwise the active page.
    QWidget* TargetPage() const;
    /// Opens the pages' popup menu for the page whose tab is at APos (in the page control's coordinates;
    /// the active page when no tab is there).
    void PopupPagesAt(const QPoint& APos);

    QWidget* pnlTop = nullptr;
    QTabWidget* pgcMain = nullptr;
    TnuvAction* actPageClose = nullptr;
    TnuvAction* actPageMoveRight = nullptr;
    TnuvAction* actPageMoveLeft = nullptr;
    QMenu* mnuPopPages = nullptr;
    std::vector<std::unique_ptr<TnuvContainerForm>> FFormList;

  protected:
    virtual void DoAfterContainerFormChanged(TnuvContainerForm* AEntry);
    virtual void InternalAfterFormAdd(TfrmCommon* /*AForm*/) {}
    virtual void InternalAfterContainerChanged(TfrmCommon* /*ANewForm*/) {}

    void actPageCloseExecute();
    void actPageMoveRightExecute();
    void actPageMoveLeftExecute();

  private:
    void PageChanged();
    void ShowPage(QWidget* APage);

    QPointer<QWidget> FLastPage;
    QPointer<QWidget> FPopupPage;
};

} // namespace nuv
