#pragma once

#include "dodedit/DODLibObserver.h"
#include "objwright/FDODLibCommonList.h"

#include <memory>

namespace nuv
{

class TDODLibEditTableField;
class TDODLibEditViewField;

/// The record of one row of the table field list.
struct TDODTableFieldListNodeData
{
    /// The row's display copy, owned by the row (shared only because row data must be copyable).
    std::shared_ptr<TDODLibEditTableField> TableField;
    /// A view field associated with the row by a derived check list; none here. Borrowed.
    TDODLibEditViewField* ViewField = nullptr;
};

/// All table fields of the definition, of all tables, in definition order. Refreshes itself at the end of
/// every batch of table field changes (dosTableField/doeEndBatchUpdate). New and edit open
/// TfrmDODTableFieldEdit; delete asks nothing.
class TfrmDODTableFieldList : public TfrmDODLibCommonList
{
    Q_OBJECT

  public:
    explicit TfrmDODTableFieldList(QWidget* AOwner = nullptr);
    /// Removes the list's observer registration.
    ~TfrmDODTableFieldList() override;

    /// The inherited step, then registers OnEndUpdateNotification on the definition (the registration on a
    /// previous definition is removed first).
    void SetDODMain(TDODLibDataObjectDefinition* ADODMain) override;
    /// Refreshes the list.
    void OnEndUpdateNotification(TDODObserverSenderOfEvent ASenderOfEvent, TDODObserverTypeOfEvent ATypeOfEvent,
                                 std::int32_t AObjectID);

    TVariant GetPKValue() override;
    void SetPKValue(const TVariant& AValue) override;

    /// The record of a row, or nullptr.
    TDODTableFieldListNodeData* NodeData(TnuvVirtualNode* ANode) const;

  protected:
    /// Called for each row after it was added, with its record; does nothing here.
    virtual void InitNodeData(TnuvVirtualNode* ANode, TDODTableFieldListNodeData& ANodeData);

    void InternalInit() override;
    void InternalActionInitGridMain() override;
    void InternalActionDisplay() override;
    void InternalActionDelete() override;
    const TnuvFormClass* RetrieveEditClass() override;

  private:
    void Unregister() noexcept;
};

} // namespace nuv
