#pragma once

#include "forms/nuvFCommonContainer.h"

#include <iosfwd>
#include <string>
#include <string_view>

class TfrmDODViewTestList;
class TfrmDODViewTestSQL;

/// The window of a view test ("View Testformular"): the rows page and the SQL page.
class TfrmDODViewTestContainer : public TfrmCommonContainer
{
    Q_OBJECT

  public:
    explicit TfrmDODViewTestContainer(QWidget* AOwner = nullptr);

    /// Forwards to the rows page.
    void DODLoadFromStream(std::istream& AStream, std::string_view AActiveViewName);
    /// Activates the rows page, which runs the query the first time; errors propagate.
    void ActionRefresh();
    void OnViewListSQLChanged(const std::string& ASQL);

    TfrmDODViewTestList* FFrmViewList = nullptr;
    TfrmDODViewTestSQL* FFrmViewSQL = nullptr;

  protected:
    void FormCreate() override;
};
