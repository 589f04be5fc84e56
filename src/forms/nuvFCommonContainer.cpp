/*
 * A tabbed container of forms: each page is a bare widget holding one embedded form, and FFormList
 * pairs the form with its page. All activations take one path: the form on the page being left may
 * refuse, then the new page is shown, its form is focused, a list form marked for refresh is
 * refreshed, and InternalAfterContainerChanged runs. FLastPage remembers the page accepted last,
 * so that a refused tab switch can go back to it. Changes made in code block the tab widget's
 * signals, so PageChanged does not run for them again. A context menu moves or closes the clicked
 * page.
 */
#include "forms/nuvFCommonContainer.h"

#include "forms/nuvFCommonList.h"
#include "forms/nuvFormsConsts.h"

#include <QMenu>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace nuv
{

TfrmCommonContainer::TfrmCommonContainer(QWidget* AOwner) : TfrmCommon(AOwner)
{
    // A hidden 41-pixel top strip, then the tab widget taking all remaining height through stretch
    // 1.
    auto* LLayout = new QVBoxLayout(pnlFormMain);
    LLayout->setContentsMargins(0, 0, 0, 0);
    LLayout->setSpacing(0);
    pnlTop = new QWidget(pnlFormMain);
    pnlTop->setFixedHeight(41);
    pnlTop->hide();
    LLayout->addWidget(pnlTop);
    pgcMain = new QTabWidget(pnlFormMain);
    LLayout->addWidget(pgcMain, 1);

    const QString LCategory = ToQt(SnuvContainerNavigation);
    // These actions have no shortcut or hint; the user reaches them through the page menu.
    actPageClose = alMain->Add(
        ToQt(SnuvPageClose), {}, {}, [this] { actPageCloseExecute(); }, LCategory);
    actPageMoveRight = alMain->Add(
        ToQt(SnuvPageMoveRight), {}, {}, [this] { actPageMoveRightExecute(); }, LCategory);
    actPageMoveLeft = alMain->Add(
        ToQt(SnuvPageMoveLeft), {}, {}, [this] { actPageMoveLeftExecute(); }, LCategory);
    mnuPopPages = new QMenu(this);
    mnuPopPages->addAction(actPageMoveLeft);
    mnuPopPages->addAction(actPageMoveRight);
    mnuPopPages->addSeparator();
    mnuPopPages->addAction(actPageClose);
    pgcMain->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(pgcMain, &QWidget::customContextMenuRequested, this, [this](const QPoint& APos) { PopupPagesAt(APos); });
    // Cleared later: a chosen command runs after the menu has hidden; it still has to find the clicked page.
    connect(mnuPopPages, &QMenu::aboutToHide, this,
            [this] { QTimer::singleShot(0, this, [this] { FPopupPage = nullptr; }); });
    // Each page change whose signal is not blocked goes through PageChanged.
    connect(pgcMain, &QTabWidget::currentChanged, this, [this] { nuvRunGuarded([this] { PageChanged(); }); });
}

TfrmCommon* TfrmCommonContainer::AddForm(const TnuvFormClass& AFormClass, bool AActivate)
{
    auto* LPage = new QWidget;
    {
        // The first page becomes the active one without change events; later ones stay in the background.
        const QSignalBlocker LBlocker(pgcMain);
        pgcMain->addTab(LPage, QString());
    }
    // The first page becomes current without a change signal, so FLastPage is set here for the
    // first switch to compare against.
    if (pgcMain->count() == 1)
        FLastPage = LPage;
    TfrmCommon* LForm = nullptr;
    try
    {
        // The container becomes the form's owner; DisplayInContainer then moves the form into the
        // page.
        LForm = AFormClass.Create(this);
    }
    catch (...)
    {
        // A form that cannot be created leaves no empty page behind.
        const QSignalBlocker LBlocker(pgcMain);
        // Blocked so that removing the page fires no page change.
        delete LPage;
        throw;
    }
    LForm->DisplayInContainer(LPage);
    // The entry is appended after embedding, so InternalAfterFormAdd already finds the form
    // registered.
    TnuvContainerForm* LEntry = FFormList.emplace_back(std::make_unique<TnuvContainerForm>(LForm, LPage)).get();
    InternalAfterFormAdd(LForm);
    // The tab text is read after InternalAfterFormAdd, so a caption set there is used.
    pgcMain->setTabText(pgcMain->indexOf(LPage), LForm->GetShortCaption());
    if (AActivate)
        DoActivateContainerForm(LEntry);
    return LForm;
}

void TfrmCommonContainer::ActivateForm(const TfrmCommon* AForm)
{
    ActivateContainerForm(RetrieveContainerForm(AForm));
}

void TfrmCommonContainer::ActivateContainer(const QWidget* APage)
{
    ActivateContainerForm(RetrieveContainerForm(APage));
}

bool TfrmCommonContainer::ActivateContainerForm(TnuvContainerForm* AEntry)
{
    // The current page's form must agree to be left; a current page without an entry gives false
    // and blocks the change.
    if (!AEntry || !DoBeforeContainerFormChanged(RetrieveContainerForm(pgcMain->currentWidget())))
        return false;
    return DoActivateContainerForm(AEntry);
}

bool TfrmCommonContainer::DoBeforeContainerFormChanged(TnuvContainerForm* AEntry)
{
    // A null entry answers false.
    return AEntry && InternalBeforeContainerChanged(AEntry->FForm);
}

void TfrmCommonContainer::ShowPage(QWidget* APage)
{
    // Blocked so that a page chosen in code does not run PageChanged again.
    if (pgcMain->currentWidget() != APage)
    {
        const QSignalBlocker LBlocker(pgcMain);
        pgcMain->setCurrentWidget(APage);
    }
    FLastPage = APage;
}

bool TfrmCommonContainer::DoActivateContainerForm(TnuvContainerForm* AEntry)
{
    if (!AEntry)
        return false;
    ShowPage(AEntry->FContainer);
    if (AEntry->FForm)
        AEntry->FForm->FocusForm();
    DoAfterContainerFormChanged(AEntry);
    return true;
}

void TfrmCommonContainer::DoAfterContainerFormChanged(TnuvContainerForm* AEntry)
{
    // Only list forms are refreshed and cleared of the flag; for other forms the flag stays set.
    if (AEntry->FFormNeedsRefresh)
    {
        if (auto* LList = dynamic_cast<TnuvFrmCommonList*>(AEntry->FForm.data()))
        {
            LList->ActionRefresh();
            AEntry->FFormNeedsRefresh = false;
        }
    }
    InternalAfterContainerChanged(AEntry->FForm);
}

TnuvContainerForm* TfrmCommonContainer::RetrieveContainerForm(const TfrmCommon* AForm) const
{
    const auto LFound = std::find_if(FFormList.begin(), FFormList.end(),
                                     [AForm](const auto& AEntry) { return AForm && AEntry->FForm == AForm; });
    return LFound == FFormList.end() ? nullptr : LFound->get();
}

TnuvContainerForm* TfrmCommonContainer::RetrieveContainerForm(const QWidget* APage) const
{
    const auto LFound = std::find_if(FFormList.begin(), FFormList.end(),
                                     [APage](const auto& AEntry) { return APage && AEntry->FContainer == APage; });
    return LFound == FFormList.end() ? nullptr : LFound->get();
}

bool TfrmCommonContainer::DeleteContainerForm(TnuvContainerForm* AEntry)
{
    const auto LFound = std::find_if(FFormList.begin(), FFormList.end(),
                                     [AEntry](const auto& AItem) { return AEntry && AItem.get() == AEntry; });
    if (LFound == FFormList.end())
        return false;
    QWidget* LOldCurrent = pgcMain->currentWidget();
    // Only the current page's form can refuse to close; background pages close without asking.
    if (AEntry->FContainer == LOldCurrent && !DoBeforeContainerFormChanged(AEntry))
        return false;
    {
        const QSignalBlocker LBlocker(pgcMain);
        // The form goes before its page, with signals blocked so that Qt's choice of the next
        // current page does not run PageChanged.
        delete AEntry->FForm.data();
        delete AEntry->FContainer.data();
    }
    FFormList.erase(LFound);
    // The page that the page control shows now is shown to the user: activate it like a page change, so
    // that a list on it is loaded the first time it appears.
    QWidget* LNewCurrent = pgcMain->currentWidget();
    FLastPage = LNewCurrent;
    // Closing a background page leaves the current page as it was; closing the current page
    // activates the page Qt shows next.
    if (LNewCurrent && LNewCurrent != LOldCurrent)
        DoActivateContainerForm(RetrieveContainerForm(LNewCurrent));
    return true;
}

void TfrmCommonContainer::PageChanged()
{
    QWidget* LNewPage = pgcMain->currentWidget();
    // Refused only when the previous page still exists, differs from the new one, is still a tab,
    // and its form says no.
    if (FLastPage && FLastPage != LNewPage && pgcMain->indexOf(FLastPage) >= 0 &&
        !DoBeforeContainerFormChanged(RetrieveContainerForm(FLastPage.data())))
    {
        ShowPage(FLastPage); // the change is refused: back to the page that was active
        return;
    }
    FLastPage = LNewPage;
    DoActivateContainerForm(RetrieveContainerForm(LNewPage));
}

QWidget* TfrmCommonContainer::TargetPage() const
{
    // The page right-clicked for the running menu command, else the current page; a page removed
    // in the meantime falls back to the current one.
    return FPopupPage && pgcMain->indexOf(FPopupPage) >= 0 ? FPopupPage.data() : pgcMain->currentWidget();
}

void TfrmCommonContainer::PopupPagesAt(const QPoint& APos)
{
    // The position is mapped from pgcMain into the tab bar; tabAt gives -1 off the tabs, for
    // example over page content, and then the current page is the target.
    const int LTab = pgcMain->tabBar()->tabAt(pgcMain->tabBar()->mapFrom(pgcMain, APos));
    FPopupPage = LTab >= 0 ? pgcMain->widget(LTab) : pgcMain->currentWidget();
    mnuPopPages->popup(pgcMain->mapToGlobal(APos));
}

void TfrmCommonContainer::actPageCloseExecute()
{
    QWidget* LPage = TargetPage();
    if (!LPage)
        return;
    if (TnuvContainerForm* LEntry = RetrieveContainerForm(LPage))
    {
        DeleteContainerForm(LEntry);
        return;
    }
    delete LPage; // a page that a derived container made without AddForm
}

void TfrmCommonContainer::actPageMoveRightExecute()
{
    const int LIndex = pgcMain->indexOf(TargetPage());
    // The last tab cannot move right; index -1, no target, is ignored.
    if (LIndex >= 0 && LIndex < pgcMain->count() - 1)
    {
        const QSignalBlocker LBlocker(pgcMain);
        pgcMain->tabBar()->moveTab(LIndex, LIndex + 1);
    }
}

void TfrmCommonContainer::actPageMoveLeftExecute()
{
    const int LIndex = pgcMain->indexOf(TargetPage());
    // The first tab cannot move left, and -1 is excluded as well.
    if (LIndex > 0)
    {
        const QSignalBlocker LBlocker(pgcMain);
        pgcMain->tabBar()->moveTab(LIndex, LIndex - 1);
    }
}

} // namespace nuv
