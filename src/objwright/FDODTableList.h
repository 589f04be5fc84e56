#pragma once

#include "objwright/FDODLibCommonList.h"

namespace nuv
{

/// The tables of the definition with alias, database table, join type and condition, description; each row
/// holds a display copy. New and edit open TfrmDODTableEdit; delete asks nothing and leaves the table's
/// fields in the definition.
class TfrmDODTableList : public TfrmDODLibCommonList
{
    Q_OBJECT

  public:
    explicit TfrmDODTableList(QWidget* AOwner = nullptr);

    TVariant GetPKValue() override;
    void SetPKValue(const TVariant& AValue) override;

  protected:
    void InternalInit() override;
    void InternalActionInitGridMain() override;
    void InternalActionDisplay() override;
    void InternalActionDelete() override;
    const TnuvFormClass* RetrieveEditClass() override;
};

} // namespace nuv
