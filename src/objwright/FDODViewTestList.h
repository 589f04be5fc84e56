#pragma once

#include "forms/nuvFCommonDataList.h"

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

class QCheckBox;
class QLabel;
class QLineEdit;
class TDODEditGenericDataObject;
class TnuvAppServiceProviderDB;

/// Receives the select statement of a view test before it runs.
using TSQLChangedNotification = std::function<void(const std::string& ASQL)>;

/// The rows of a view test ("View Daten"): a data list over a generic data object on the main connection.
/// Every refresh rebuilds the columns from the data object's fields, applies the filter, announces the
/// SQL and copies the rows into the list's memory table. The list has no edit form.
class TfrmDODViewTestList : public TnuvFrmCommonDataList
{
    Q_OBJECT

  public:
    /// Creates the data object on the service provider's main connection (none without one: loading then
    /// raises).
    explicit TfrmDODViewTestList(QWidget* AOwner = nullptr);
    ~TfrmDODViewTestList() override;

    /// Loads the definition from AStream, makes AActiveViewName active and takes its key field name.
    void DODLoadFromStream(std::istream& AStream, std::string_view AActiveViewName);
    /// The current select statement, filter included.
    std::string GetSQLText() const;
    static TnuvAppServiceProviderDB* GetASP() noexcept;
    TDODEditGenericDataObject* GetDOMain() const noexcept
    {
        return FDOMain.get();
    }

    /// Called with the SQL before each query runs; may be empty.
    TSQLChangedNotification OnSQLChanged;

    QLabel* Label1 = nullptr;
    QLineEdit* txtFilter = nullptr;
    QCheckBox* chkVisibleFieldsOnly = nullptr;

  protected:
    void DoBeforeRefresh() override;
    void InternalActionInitGridMain() override;
    void FilterApply() override;
    void InternalActionRefresh() override;
    const TnuvFormClass* RetrieveEditHostClass() override;
    const TnuvFormClass* RetrieveEditClass() override;

    std::unique_ptr<TDODEditGenericDataObject> FDOMain;
};
