#pragma once

#include "dataset/nuvDataSet.h"

#include <utility>
#include <vector>

using namespace nuv;

/// A read-only dataset over fixed rows, fetched two at a time, so tests exercise lazy fetching.
class TVectorDataSet : public TBufferedDataSet
{
  public:
    TVectorDataSet(std::vector<TFieldDef> AColumns, std::vector<std::vector<TVariant>> ARows)
        : FColumns(std::move(AColumns)), FSource(std::move(ARows))
    {
        SetFetchBatchSize(2);
    }
    ~TVectorDataSet() override { Close(); }

    /// How many rows were handed out since the last open.
    std::size_t FetchedRows() const { return FNext; }

  protected:
    void OpenCursor() override
    {
        FNext = 0;
        for (const TFieldDef& Column : FColumns)
            FieldDefs().Add(Column.Name, Column.DataType, Column.Size, Column.Required);
    }
    bool FetchRow(std::vector<TVariant>& ARow) override
    {
        if (FNext >= FSource.size())
            return false;
        ARow = FSource[FNext++];
        return true;
    }
    void CloseCursor() noexcept override {}

  private:
    std::vector<TFieldDef> FColumns;
    std::vector<std::vector<TVariant>> FSource;
    std::size_t FNext = 0;
};

/// A one-column dataset that accepts edits, holding exactly the value it is given; for field tests.
class TSingleValueDataSet : public TDataSet
{
  public:
    explicit TSingleValueDataSet(std::unique_ptr<TField> AField)
    {
        AddField(std::move(AField));
        FieldDefs().Add(Fields()[0].FieldName(), Fields()[0].DataType(), Fields()[0].Size());
        Open();
    }
    ~TSingleValueDataSet() override { Close(); }

    TField& Field() { return Fields()[0]; }
    /// Stores AValue through the field, as a caller editing a row does.
    void Put(const TVariant& AValue)
    {
        Edit();
        Field().SetAsVariant(AValue);
        Post();
    }

  protected:
    void InternalOpen() override { FRows.assign(1, TVariant::Null()); }
    void InternalClose() noexcept override { FRows.clear(); }
    std::int64_t InternalRowCount() const override { return static_cast<std::int64_t>(FRows.size()); }
    TVariant InternalGetValue(std::int64_t ARow, int) const override { return FRows[ARow]; }
    bool InternalCanModify() const override { return true; }
    std::int64_t InternalPost(std::int64_t ARow, std::int64_t, const std::vector<TVariant>& AValues) override
    {
        FRows[ARow < 0 ? 0 : ARow] = AValues[0];
        return 0;
    }

  private:
    std::vector<TVariant> FRows;
};
