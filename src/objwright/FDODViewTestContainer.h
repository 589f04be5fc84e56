#pragma once

#include "forms/nuvFCommonContainer.h"

#include <iosfwd>
#include <string>
#include <string_view>

namespace nuv
{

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
    /// Names the view and the definition in the window title.
    void SetTitle(const std::string& AViewName, const std::string& ADefinitionName);
    /// Activates the rows page, which runs the query the first time; errors propagate (the SQL page then
    /// shows the statement and the message).
    void ActionRefresh();
    void OnViewListSQLChanged(const std::string& ASQL);
    /// A failed statement: the SQL page shows the message under it and becomes the active page; an empty
    /// message (the statement ran) clears it.
    void OnViewListSQLFailed(const std::string& AMessage);

    TfrmDODViewTestList* FFrmViewList = nullptr;
    TfrmDODViewTestSQL* FFrmViewSQL = nullptr;

  protected:
    void FormCreate() override;
};

} // namespace nuv
