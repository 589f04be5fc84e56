#pragma once

#include "objwright/FDODTableFieldList.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace nuv
{

class TDODLibEditViewFieldList;

/// The check list of the view dialog: every table field of the definition with a check box; a checked
/// row is a field of the view being edited (FFields, the working view's fields). ActionSave turns the
/// checks into view fields. No dialog of its own.
class TfrmDODViewEditTableFieldList : public TfrmDODTableFieldList
{
    Q_OBJECT

  public:
    explicit TfrmDODViewEditTableFieldList(QWidget* AOwner = nullptr);

    /// Applies the checks to FFields: removes fields whose table field is gone, appends fields for newly
    /// checked rows, removes fields of unchecked rows. Sends dosViewField begin and end of a batch update
    /// (-1), the end also when a step raises.
    void ActionSave();

    /// The names of the fields the view will have once the checks are applied: its fields except those of
    /// unchecked rows, in order, then the aliases of the newly checked rows.
    std::vector<std::string> ResultingFieldNames() const;

    /// The view fields being edited (borrowed; set by the view dialog).
    TDODLibEditViewFieldList* FFields = nullptr;
    /// Called after a row's check box changed; may be empty.
    std::function<void()> OnChecksChanged;

  protected:
    void InternalInit() override;
    void InternalActionInitGridMain() override;
    void InternalActionRefresh() override;
    void InternalActionDisplay() override;
    /// A check box per row, checked when FFields has a field named like the row's table field alias.
    void InitNodeData(TnuvVirtualNode* ANode, TDODTableFieldListNodeData& ANodeData) override;
    const TnuvFormClass* RetrieveEditClass() override;

    void DoSaveDeleteObsoleteReferences();
    void DoSaveCreateNewTableFields();
    void DoSaveUpdateExistingTableFields();
    void DoSaveDeleteUncheckedTableFields();

  private:
    void grdMainPaintText(TnuvVirtualNode* ANode, QFont& AFont, QColor& AColor);
    /// The IDs of the view fields of unchecked rows, taken before any field is removed, so that no row's
    /// reference to a removed field is followed.
    std::vector<std::int32_t> FUncheckedIDs;
};

} // namespace nuv
