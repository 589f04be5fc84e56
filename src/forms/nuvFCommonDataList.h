#pragma once

#include "forms/nuvFCommonList.h"
#include "forms/nuvVirtualDataTreeview.h"

#include <memory>
#include <optional>
#include <string>

namespace nuv
{

class TnuvMemTable;

/// The per-node data of a data list: only the key of the table row the node shows.
struct TnuvDataListNodeData
{
    TVariant PKValue;
    /// For derived lists; the data list neither sets nor frees it.
    void* CustomData = nullptr;
};

/// A list whose rows come from its memory table FDatMain. A derived list sets FPKName, calls the inherited
/// InternalActionRefresh first and then fills FDatMain, and adds its columns with AddDataColumn (each
/// names a field of FDatMain). The grid keeps one node per table row holding only the row's key; a cell's
/// text is read from the table, found by that key through the table's index, when the cell is painted.
/// A list whose rows have no key field sets FKeyedByPosition instead of FPKName: a node then keeps its
/// row's 1-based position in the order the rows were added, and the table stays without index. Rows whose
/// key is not unique (or missing, as after a left join) are told apart by position as well.
/// The grid is a result grid: cells are selected one by one or as a rectangle (several at once), and the
/// status line (ShowGridStatus) sums the selected cells whose fields hold numbers.
class TnuvFrmCommonDataList : public TnuvFrmCommonList
{
    Q_OBJECT

  public:
    explicit TnuvFrmCommonDataList(QWidget* AOwner = nullptr);
    ~TnuvFrmCommonDataList() override;

    /// The key of the focused node; Null when no node is focused.
    TVariant GetPKValue() override;
    /// Focuses the first node whose key equals AValue (arrays compared element by element); an unknown
    /// key leaves the focus as it is; a key without value clears the focus.
    void SetPKValue(const TVariant& AValue) override;

    /// Adds a data column for the field AFieldName with caption and width, unless DoBeforeAddDataColumn
    /// refuses it; returns the grid's column, or nullptr when refused.
    TnuvVirtualDataColumn* AddDataColumn(const std::string& AFieldName, const QString& ACaption, int AWidth);
    /// The node's data, or nullptr for no node.
    TnuvDataListNodeData* RetrieveNodeData(TnuvVirtualNode* ANode) const;

    TnuvVirtualDataTreeview* grdMainData() const;
    TnuvMemTable& GetDatMain() const noexcept { return *FDatMain; }

  protected:
    TnuvVirtualTreeviewClass GetGrdMainClass() override;
    void InternalAfterConstruction() override;
    /// Raises "<class>.InternalActionRefresh(): die Eigenschaft PKName ist nicht gesetzt, ..." when
    /// FPKName is empty and the rows are not keyed by position.
    void InternalActionRefresh() override;
    /// Binds every column to its field of FDatMain (raising for a missing field).
    void DoAfterRefresh() override;
    /// One root node per table row, in stored order; afterwards the table is indexed by FPKName (unless
    /// keyed by position, or the key is not unique in the rows).
    void InternalActionDisplay() override;
    /// Asked for every column AddDataColumn proposes, before it is placed into the grid (the column is
    /// detached then: caption, width and alignment may be changed). The base accepts.
    virtual void DoBeforeAddDataColumn(TnuvVirtualDataColumn& AColumn, bool& AAdd);

    void grdMainGetText(TnuvVirtualNode* ANode, int AColumn, std::string& ACellText);
    void grdMainFreeNode(TnuvVirtualNode* ANode);
    /// Sorts by the bound field's value: numbers, dates and booleans by value, texts as texts, Null first.
    void grdMainGetSortKey(TnuvVirtualNode* ANode, int AColumn, TnuvSortKey& AKey);
    /// The bound field's value when it is a number (integers, floats, currency); none for Null, dates,
    /// booleans and texts.
    void grdMainGetCellNumber(TnuvVirtualNode* ANode, int AColumn, std::optional<double>& ANumber);
    /// Makes the row of ANode the table's current row; false when the node has no row.
    bool GotoNodeRow(TnuvVirtualNode* ANode);

    std::unique_ptr<TnuvMemTable> FDatMain;
    std::string FPKName;
    /// Rows without key field: keyed by their position instead of FPKName.
    bool FKeyedByPosition = false;

  private:
    /// True when every row has a value for FPKName and no two rows share it.
    bool KeyIsUnique();
    /// The nodes of the last display hold positions: FKeyedByPosition, or a key that is not unique.
    bool FNodesByPosition = false;
};

} // namespace nuv
