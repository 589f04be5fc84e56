/*
 * Hosts the view test's two pages, the rows list and the SQL text, in one window. FormCreate
 * creates both pages and wires the list's callbacks, so it must run before DODLoadFromStream or
 * any callback, since these use those pages. The list reports each SQL statement and each failure;
 * the container forwards them to the SQL page and, on an error, switches to it.
 */
#include "objwright/FDODViewTestContainer.h"

#include "objwright/FDODViewTestList.h"
#include "objwright/FDODViewTestSQL.h"

#include <QShortcut>

namespace nuv
{

namespace
{
inline constexpr const char* SViewTestCaption = "View Testformular";
} // namespace

TfrmDODViewTestContainer::TfrmDODViewTestContainer(QWidget* AOwner) : TfrmCommonContainer(AOwner)
{
    setWindowTitle(ToQt(SViewTestCaption));
    resize(1053, 731);
    // Escape closes the test window, as it closes a dialog.
    auto* LClose = new QShortcut(QKeySequence(Qt::Key_Escape), this, this, &QWidget::close);
    LClose->setContext(Qt::WindowShortcut);
}

void TfrmDODViewTestContainer::FormCreate()
{
    TfrmCommonContainer::FormCreate();
    FFrmViewList = AddForm<TfrmDODViewTestList>(false);
    FFrmViewSQL = AddForm<TfrmDODViewTestSQL>(false);
    FFrmViewList->OnSQLChanged = [this](const std::string& ASQL) { OnViewListSQLChanged(ASQL); };
    FFrmViewList->OnSQLFailed = [this](const std::string& AMessage) { OnViewListSQLFailed(AMessage); };
}

void TfrmDODViewTestContainer::SetTitle(const std::string& AViewName, const std::string& ADefinitionName)
{
    // E.g. view "Orders" of definition "Shop" gives: View Testformular - View "Orders" - Shop.
    setWindowTitle(ToQt(SViewTestCaption + std::string(" - View \"") + AViewName + "\" - " + ADefinitionName));
}

void TfrmDODViewTestContainer::DODLoadFromStream(std::istream& AStream, std::string_view AActiveViewName)
{
    FFrmViewList->DODLoadFromStream(AStream, AActiveViewName);
}

void TfrmDODViewTestContainer::ActionRefresh()
{
    // Refreshing shows the rows page again.
    ActivateForm(FFrmViewList);
}

void TfrmDODViewTestContainer::OnViewListSQLChanged(const std::string& ASQL)
{
    FFrmViewSQL->SetSQL(ASQL);
}

void TfrmDODViewTestContainer::OnViewListSQLFailed(const std::string& AMessage)
{
    // Forwarded even when empty; an empty message leaves the current page shown.
    FFrmViewSQL->SetErrorMessage(AMessage);
    if (AMessage.empty())
        return;
    // The rows page counts as shown: coming back to it must not run the failing statement again.
    if (TnuvContainerForm* LEntry = RetrieveContainerForm(FFrmViewList))
        LEntry->FFormNeedsRefresh = false;
    ActivateForm(FFrmViewSQL);
}

namespace
{
[[maybe_unused]] const TnuvFormClass& GRegistered = nuvFormClass<TfrmDODViewTestContainer>();
} // namespace

} // namespace nuv
