#pragma once

#include "forms/nuvVirtualTreeview.h"
#include "foundation/nuvVariant.h"

#include <memory>
#include <string>
#include <vector>

namespace nuv
{

class TDataSet;
class TField;
class TFields;
class TnuvVirtualDataTreeview;

/// A grid column bound by name to a dataset field. The column belongs to its grid; the field belongs to
/// its dataset and must outlive the binding (BindDataset again, or with nullptr, when the fields change).
class TnuvVirtualDataColumn
{
  public:
    /// A column of AGrid at AIndex; with AGrid nullptr a detached column that keeps caption, width and
    /// alignment itself (a column proposed to a list before it is placed into the grid).
    TnuvVirtualDataColumn(TnuvVirtualDataTreeview* AGrid, int AIndex) : FGrid(AGrid), FIndex(AIndex) {}

    /// Binds the field named FFieldName (ASCII case ignored) of AFields; nullptr unbinds. When found, a
    /// caption equal to FFieldName becomes the field's display label and the alignment the field's. A
    /// missing field raises EnuvException "TDataColumn.BindDBField(): das Feld "<name>" ist in der
    /// Datenmenge nicht enthalten" and leaves the column unbound.
    void BindDBField(const TFields* AFields);
    /// The bound field's display text for its dataset's current row; empty when unbound.
    std::string GetDBFieldText() const;
    /// The bound field's value; Null when unbound.
    TVariant GetDBFieldValue() const;

    /// The column's position in its grid.
    int Index() const noexcept { return FIndex; }
    QString Caption() const;
    void SetCaption(const QString& ACaption);
    int Width() const;
    void SetWidth(int AWidth);
    Qt::Alignment Alignment() const;
    void SetAlignment(Qt::Alignment AAlignment);

    std::string FFieldName;
    /// The bound field, or nullptr; not owned.
    TField* FDBField = nullptr;

  private:
    TnuvVirtualDataTreeview* FGrid;
    int FIndex;
    QString FCaption; // the detached column's own values
    int FWidth = 100;
    Qt::Alignment FAlignment = Qt::AlignLeft;
};

/// The tree grid whose columns are data columns: every column it creates gets a TnuvVirtualDataColumn.
class TnuvVirtualDataTreeview : public TnuvVirtualTreeview
{
    Q_OBJECT

  public:
    explicit TnuvVirtualDataTreeview(QWidget* AOwner = nullptr);
    ~TnuvVirtualDataTreeview() override;

    int AddColumn(const QString& ACaption, int AWidth) override;
    void ClearColumns() override;
    /// The data column at AIndex (raises std::out_of_range outside 0..ColumnCount()-1).
    TnuvVirtualDataColumn& DataColumn(int AIndex) const;

    /// BindDBField on every column in index order with ADataSet's fields (nullptr: unbinds all).
    void BindDataset(TDataSet* ADataSet);

  private:
    std::vector<std::unique_ptr<TnuvVirtualDataColumn>> FDataColumns;
};

} // namespace nuv
