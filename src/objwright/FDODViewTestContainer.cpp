#include "objwright/FDODViewTestContainer.h"

#include "objwright/FDODViewTestList.h"
#include "objwright/FDODViewTestSQL.h"

TfrmDODViewTestContainer::TfrmDODViewTestContainer(QWidget* AOwner) : TfrmCommonContainer(AOwner)
{
    setWindowTitle(QStringLiteral("View Testformular"));
    resize(1053, 731);
}

void TfrmDODViewTestContainer::FormCreate()
{
    TfrmCommonContainer::FormCreate();
    FFrmViewList = AddForm<TfrmDODViewTestList>(false);
    FFrmViewSQL = AddForm<TfrmDODViewTestSQL>(false);
    FFrmViewList->OnSQLChanged = [this](const std::string& ASQL) { OnViewListSQLChanged(ASQL); };
}

void TfrmDODViewTestContainer::DODLoadFromStream(std::istream& AStream, std::string_view AActiveViewName)
{
    FFrmViewList->DODLoadFromStream(AStream, AActiveViewName);
}

void TfrmDODViewTestContainer::ActionRefresh()
{
    ActivateForm(FFrmViewList);
}

void TfrmDODViewTestContainer::OnViewListSQLChanged(const std::string& ASQL)
{
    FFrmViewSQL->SetSQL(ASQL);
}

namespace
{
[[maybe_unused]] const TnuvFormClass& GRegistered = nuvFormClass<TfrmDODViewTestContainer>();
} // namespace
