#pragma once

#include "dataset/nuvDataSet.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace nuv
{

/// An in-memory table on the dataset model. Its structure is its field definitions and fields; its rows
/// live in memory only, in typed columns (one array per column plus a null mask), so a million rows of
/// a handful of columns take tens of megabytes. An optional index on one field (IndexFieldNames) orders
/// the rows by that field and makes FindKey and Locate on it binary searches.
class TnuvMemTable : public TDataSet
{
  public:
    TnuvMemTable();
    ~TnuvMemTable() override;

    /// Closes the table when open, then creates it empty from the current field definitions; field
    /// definitions are taken from the fields when there are fields but no definitions.
    void Open();
    /// The same as Open.
    void CreateDataSet() { Open(); }

    /// Copies the rows of ASource from its current row to its end (the source is not moved to its first
    /// row) and returns how many were copied; the table stays on the last row appended. With
    /// ACreateStructure the table is closed and takes a copy of every source field first (class, name,
    /// display label, size, display format, display values); otherwise the fields are matched by index.
    /// A value the table's field cannot hold raises EConvertError; rows copied before stay.
    int LoadFromDataset(TDataSet& ASource, bool ACreateStructure);

    /// Replaces the rows of this open table by the rows of ASource, an open table whose fields have the
    /// same types in the same order, without copying them; ASource is left open and empty. The rows keep
    /// ASource's order unless this table has an index, which then orders them. The last row becomes
    /// current. A table of another structure raises EDatabaseError and nothing changes.
    void TakeRowsFrom(TnuvMemTable& ASource);

    /// Appends rows straight into the columns, without the edit buffer, for copies of many rows: BeginRow
    /// starts a row of Nulls, SetValue and SetStoredValues give the values of fields (each field at most
    /// once a row),
    /// PostRow adds the row at the end, or at its place in the index, and makes it current. Values are
    /// converted and checked as Append, SetAsVariant and Post do and raise as they do; a row that is not
    /// posted is never seen, and the next BeginRow starts a new one. The table must stay open and in
    /// browse mode.
    class TAppender
    {
      public:
        explicit TAppender(TnuvMemTable& ATable);
        ~TAppender();
        TAppender(const TAppender&) = delete;
        TAppender& operator=(const TAppender&) = delete;
        void BeginRow();
        /// Gives the value of the field at AIndex (Fields()).
        void SetValue(int AIndex, const TVariant& AValue);
        /// SetValue with the values as a row source keeps them (TDataSet::GetStoredValues), each for the
        /// field at the same place of AIndexes, written without building a variant where the field takes
        /// it as it is. Values that are varEmpty are left out.
        void SetStoredValues(std::span<const int> AIndexes, std::span<const TDataSet::TStoredValue> AValues);
        void PostRow();

      private:
        struct TTarget;
        TnuvMemTable& FTable;
        std::vector<TTarget> FTargets;
        /// The fields that must have a value.
        std::vector<const TTarget*> FRequired;
        std::uint32_t FSlot = 0;
    };

    /// Deletes every row of an open table, which stays open; a closed table is not touched.
    void EmptyTable();

    /// Makes the 32- or 16-bit integer field at AIndex a 64-bit one with the same name, label, visibility,
    /// formats and flags, for a column that holds wider values than its declared type; other fields stay.
    /// The table must be closed.
    void WidenIntegerField(int AIndex);
    /// Marks the float field (ftFloat) at AIndex as holding single-precision values (its texts are those
    /// of the single, TFloatField::SinglePrecision); any other field, or an index outside the fields,
    /// stays as it is.
    void MarkSinglePrecision(int AIndex);

    /// The field the rows are ordered by, "" for the order of appending. Setting a name the table has no
    /// field for raises as FieldByName (on an open table at once, else at Open).
    const std::string& IndexFieldNames() const noexcept { return FIndexFieldNames; }
    void SetIndexFieldNames(std::string_view ANames);

    /// Goes to the first row whose index field equals AKey and returns true; returns false and stays
    /// when there is none. Requires an index (EDatabaseError otherwise). Never scans the rows.
    bool FindKey(const TVariant& AKey);

  protected:
    void InternalOpen() override;
    void InternalClose() noexcept override;
    std::int64_t InternalRowCount() const override;
    TVariant InternalGetValue(std::int64_t ARow, int AFieldNo) const override;
    bool InternalCanModify() const override { return true; }
    std::int64_t InternalPost(std::int64_t ARow, std::int64_t AInsertBefore,
                              const std::vector<TVariant>& AValues) override;
    void InternalDelete(std::int64_t ARow) override;
    TBookmark InternalGetBookmark(std::int64_t ARow) const override;
    std::int64_t InternalBookmarkRow(const TBookmark& ABookmark) const override;
    std::int64_t InternalLocate(int AFieldNo, const TVariant& AValue) override;

  private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
    std::string FIndexFieldNames;
};

} // namespace nuv
