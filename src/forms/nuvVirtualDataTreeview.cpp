/*
 * Adds dataset binding to the virtual tree grid. Each grid column gets a data column at the same
 * index. Binding a dataset links each data column to its field by name, takes the field's display
 * label and alignment, and afterwards supplies that field's text and value. Caption, width and
 * alignment are read from and written to the grid once a column belongs to one, otherwise to the
 * column's own fields.
 */
#include "forms/nuvVirtualDataTreeview.h"

#include "dataset/nuvDataSet.h"
#include "dataset/nuvField.h"
#include "forms/nuvFSupport.h"
#include "forms/nuvFormsConsts.h"
#include "foundation/nuvException.h"

namespace nuv
{

namespace
{
Qt::Alignment ToQtAlignment(TAlignment AAlignment)
{
    switch (AAlignment)
    {
    case TAlignment::taRightJustify:
        return Qt::AlignRight;
    case TAlignment::taCenter:
        return Qt::AlignHCenter;
    case TAlignment::taLeftJustify:
        break;
    }
    // Left is the result for taLeftJustify and for any value outside the listed cases.
    return Qt::AlignLeft;
}
} // namespace

void TnuvVirtualDataColumn::BindDBField(const TFields* AFields)
{
    // Cleared first, so a null field list leaves the column unbound, and so does a missing field
    // that throws.
    FDBField = nullptr;
    if (!AFields)
        return;
    TField* LField = AFields->FindField(FFieldName);
    if (!LField)
        throw EnuvException(this, std::string(SnuvDataColumnFieldMissing1) + FFieldName + SnuvDataColumnFieldMissing2);
    FDBField = LField;
    // Only a caption still equal to the field name is replaced by the display label, so an
    // explicitly set caption is kept; the alignment is always taken from the field.
    if (Caption() == ToQt(FFieldName))
        SetCaption(ToQt(LField->DisplayLabel()));
    SetAlignment(ToQtAlignment(LField->Alignment()));
}

std::string TnuvVirtualDataColumn::GetDBFieldText() const
{
    // An unbound column yields an empty text and a Null value.
    return FDBField ? FDBField->DisplayText() : std::string();
}

TVariant TnuvVirtualDataColumn::GetDBFieldValue() const
{
    return FDBField ? FDBField->AsVariant() : TVariant::Null();
}

QString TnuvVirtualDataColumn::Caption() const
{
    return FGrid ? FGrid->Column(FIndex).Text : FCaption;
}

void TnuvVirtualDataColumn::SetCaption(const QString& ACaption)
{
    if (FGrid)
        FGrid->SetColumnCaption(FIndex, ACaption);
    else
        FCaption = ACaption;
}

int TnuvVirtualDataColumn::Width() const
{
    return FGrid ? FGrid->ColumnWidth(FIndex) : FWidth;
}

void TnuvVirtualDataColumn::SetWidth(int AWidth)
{
    if (FGrid)
        FGrid->SetColumnWidth(FIndex, AWidth);
    else
        FWidth = AWidth;
}

Qt::Alignment TnuvVirtualDataColumn::Alignment() const
{
    return FGrid ? FGrid->Column(FIndex).Alignment : FAlignment;
}

void TnuvVirtualDataColumn::SetAlignment(Qt::Alignment AAlignment)
{
    if (FGrid)
        FGrid->SetColumnAlignment(FIndex, AAlignment);
    else
        FAlignment = AAlignment;
}

TnuvVirtualDataTreeview::TnuvVirtualDataTreeview(QWidget* AOwner) : TnuvVirtualTreeview(AOwner) {}

TnuvVirtualDataTreeview::~TnuvVirtualDataTreeview() = default;

int TnuvVirtualDataTreeview::AddColumn(const QString& ACaption, int AWidth)
{
    const int LIndex = TnuvVirtualTreeview::AddColumn(ACaption, AWidth);
    // Pads or trims the vector so the new entry lands exactly at the base grid's returned index.
    // For example, index 3 with three entries is a no-op, and the push makes four.
    FDataColumns.resize(static_cast<std::size_t>(LIndex));
    FDataColumns.push_back(std::make_unique<TnuvVirtualDataColumn>(this, LIndex));
    return LIndex;
}

void TnuvVirtualDataTreeview::ClearColumns()
{
    TnuvVirtualTreeview::ClearColumns();
    FDataColumns.clear();
}

TnuvVirtualDataColumn& TnuvVirtualDataTreeview::DataColumn(int AIndex) const
{
    return *FDataColumns.at(static_cast<std::size_t>(AIndex));
}

void TnuvVirtualDataTreeview::BindDataset(TDataSet* ADataSet)
{
    const TFields* LFields = ADataSet ? &ADataSet->Fields() : nullptr;
    // A null dataset unbinds every column. A missing field throws and stops the loop, leaving
    // later columns with their previous binding.
    for (const auto& LColumn : FDataColumns)
        LColumn->BindDBField(LFields);
}

} // namespace nuv
