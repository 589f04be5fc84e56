#pragma once

#include "dataset/nuvField.h"
#include "dataset/nuvFieldType.h"
#include "foundation/nuvException.h"
#include "foundation/nuvVariant.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace nuv
{

/// The description of one column of a dataset's row source.
struct TFieldDef
{
    std::string Name;
    TFieldType DataType = TFieldType::ftUnknown;
    /// Width of text columns in characters, decimals of BCD columns, else 0.
    int Size = 0;
    /// Digits of BCD columns, else 0.
    int Precision = 0;
    bool Required = false;
    /// A float column whose values the source holds in single precision (widened to double when read).
    bool SinglePrecision = false;
};

/// The column descriptions of a dataset, in column order.
class TFieldDefs
{
  public:
    int Count() const noexcept { return static_cast<int>(FItems.size()); }
    /// Raises EListError for an index outside 0..Count-1.
    const TFieldDef& operator[](int AIndex) const;
    TFieldDef& operator[](int AIndex);
    /// Appends a description and returns it.
    TFieldDef& Add(std::string AName, TFieldType ADataType, int ASize = 0, bool ARequired = false);
    void Clear() noexcept { FItems.clear(); }
    /// Index of the description named AName (ASCII case-insensitive), -1 when none.
    int IndexOf(std::string_view AName) const noexcept;
    const TFieldDef* Find(std::string_view AName) const noexcept;

    auto begin() const noexcept { return FItems.begin(); }
    auto end() const noexcept { return FItems.end(); }

  private:
    std::vector<TFieldDef> FItems;
};

/// The fields of a dataset, in order; owns them.
class TFields
{
  public:
    int Count() const noexcept { return static_cast<int>(FItems.size()); }
    /// Raises EListError for an index outside 0..Count-1.
    TField& operator[](int AIndex) const
    {
        CheckListIndex(AIndex, Count());
        return *FItems[static_cast<std::size_t>(AIndex)];
    }
    /// The first field named AName (ASCII case-insensitive), or nullptr.
    TField* FindField(std::string_view AName) const noexcept;
    /// Position of AField, -1 when it is not in the list.
    int IndexOf(const TField* AField) const noexcept;
    /// Removes and frees every field, as TDataSet::ClearFields (the dataset must be closed).
    void Clear();

    class TIterator
    {
      public:
        using It = std::vector<std::unique_ptr<TField>>::const_iterator;
        explicit TIterator(It AIt) : FIt(AIt) {}
        TField& operator*() const { return **FIt; }
        TIterator& operator++()
        {
            ++FIt;
            return *this;
        }
        bool operator!=(const TIterator& AOther) const { return FIt != AOther.FIt; }

      private:
        It FIt;
    };
    TIterator begin() const noexcept { return TIterator(FItems.begin()); }
    TIterator end() const noexcept { return TIterator(FItems.end()); }

  private:
    friend class TDataSet;
    explicit TFields(TDataSet& AOwner) : FOwner(AOwner) {}
    TDataSet& FOwner;
    std::vector<std::unique_ptr<TField>> FItems;
};

/// What a dataset is doing: closed, browsing rows, editing the current row, or building a new row.
enum class TDataSetState : std::uint8_t
{
    dsInactive,
    dsBrowse,
    dsEdit,
    dsInsert
};

/// A position in a dataset that can be returned to; its meaning belongs to the dataset that gave it.
struct TBookmark
{
    std::int64_t Value = -1;
    bool IsValid() const noexcept { return Value >= 0; }
    bool operator==(const TBookmark&) const = default;
};

/// A scrollable cursor over rows with fields. TDataSet fixes the behaviour of the cursor (navigation,
/// end and beginning flags, edit buffer, post and cancel, locate, bookmarks); a concrete dataset only
/// supplies the rows through the protected row-source interface below. Rows are addressed by their
/// position 0..RowCount-1 in the dataset's current order; a row source that fetches lazily reports the
/// rows it has so far and fetches more on request.
///
/// Errors are EDatabaseError with the texts of the platform ("Feld 'X' nicht gefunden", ...).
/// Fields created by Open from the column descriptions (no fields added before) are freed by Close;
/// fields added with AddField stay. A concrete dataset calls Close in its own destructor, because the
/// row source is gone by the time the base destructor runs.
class TDataSet
{
  public:
    TDataSet() = default;
    virtual ~TDataSet();
    TDataSet(const TDataSet&) = delete;
    TDataSet& operator=(const TDataSet&) = delete;

    /// Opens the row source, creates a field per column description unless fields were added before
    /// (then every field must match a column by name), and goes to the first row. Nothing when open.
    void Open();
    /// Discards a pending edit and closes the row source; fields and field definitions stay.
    void Close();
    bool Active() const noexcept { return FState != TDataSetState::dsInactive; }
    void SetActive(bool AActive) { AActive ? Open() : Close(); }
    TDataSetState State() const noexcept { return FState; }

    TFieldDefs& FieldDefs() noexcept { return FFieldDefs; }
    const TFieldDefs& FieldDefs() const noexcept { return FFieldDefs; }
    const TFields& Fields() const noexcept { return FFields; }
    TFields& Fields() noexcept { return FFields; }
    /// Takes ownership of AField and makes it a field of this dataset (appended at the end); the dataset
    /// must be closed. Returns the field.
    TField& AddField(std::unique_ptr<TField> AField);
    /// Puts AField in the place of the field at AIndex, which is freed; the dataset must be closed.
    TField& ReplaceField(int AIndex, std::unique_ptr<TField> AField);
    /// Removes and frees every field; the dataset must be closed.
    void ClearFields();
    /// The first field named AName (ASCII case-insensitive), or nullptr.
    TField* FindField(std::string_view AName) const noexcept { return FFields.FindField(AName); }
    /// As FindField, but a missing field raises EDatabaseError "Feld '<name>' nicht gefunden".
    TField& FieldByName(std::string_view AName) const;

    void First();
    void Next();
    void Prior();
    void Last();
    /// Moves ADistance rows forward (negative: back); returns the rows actually moved.
    std::int64_t MoveBy(std::int64_t ADistance);
    /// True after a move past the last row, and in an empty dataset.
    bool Eof() const noexcept { return FEof; }
    /// True after First or a move before the first row, and in an empty dataset.
    bool Bof() const noexcept { return FBof; }
    bool IsEmpty() const;
    /// 1-based position of the current row; 0 when there is none.
    std::int64_t RecNo() const noexcept;
    /// Number of rows; a lazily fetching dataset fetches all of them first unless it knows the count.
    std::int64_t RecordCount();

    /// Forward-only reading: while on, a lazily fetching source may let go of the rows before the
    /// current one whenever it fetches more, so that a pass over a large result holds only about one
    /// batch of rows. Rows let go are gone until the dataset is closed: moving to one of them (First,
    /// Prior, a bookmark, Locate) raises EDatabaseError. Counting (RecordCount, RecNo) is not affected.
    void SetForwardOnly(bool AForwardOnly) noexcept { FForwardOnly = AForwardOnly; }
    bool ForwardOnly() const noexcept { return FForwardOnly; }

    TBookmark GetBookmark() const;
    /// Goes to the row of the bookmark; raises EDatabaseError when the row no longer exists.
    void GotoBookmark(const TBookmark& ABookmark);
    bool BookmarkValid(const TBookmark& ABookmark) const;

    /// Goes to the first row whose field AFieldName equals AValue (variant equality; Null finds Null)
    /// and returns true; returns false and stays when no row matches. Field name: case-insensitive;
    /// a missing field raises as FieldByName.
    bool Locate(std::string_view AFieldName, const TVariant& AValue);

    /// Whether rows can be appended, edited and deleted.
    bool CanModify() const { return Active() && InternalCanModify(); }
    /// Starts a new row after the last one (Append) or before the current one (Insert), all fields Null.
    void Append();
    void Insert();
    /// Starts editing the current row; in an empty dataset starts a new row instead.
    void Edit();
    /// Writes the row being edited or inserted and returns to browsing on it. A required field
    /// without value raises "Feld '<name>' muss einen Wert haben" and keeps the edit.
    void Post();
    /// Discards the row being edited or inserted.
    void Cancel();
    /// Deletes the current row; the next row (or the new last row) becomes current.
    void Delete();
    /// Whether a field was set since Edit/Append/Insert.
    bool Modified() const noexcept { return FModified; }

    /// Counter for grids that follow the cursor; the dataset itself only counts.
    void DisableControls() noexcept { ++FDisableCount; }
    void EnableControls() noexcept
    {
        if (FDisableCount > 0)
            --FDisableCount;
    }
    bool ControlsDisabled() const noexcept { return FDisableCount > 0; }

    /// The value of AField in the row being edited, else in the current row; Null without current row.
    /// Used by TField; row sources are asked at every call.
    TVariant GetFieldValue(const TField& AField) const
    {
        // Reading the current row while browsing is by far the most frequent read: straight to the source.
        if (FState == TDataSetState::dsBrowse && FRow >= 0)
            return InternalGetValue(FRow, AField.FieldNo());
        return FieldValueOutsideRow(AField);
    }
    /// A value of the current row as the row source keeps it (GetStoredValues), read without building a
    /// variant. VarType tells what it holds: varEmpty when the source does not offer the value so (read
    /// GetFieldValue instead), varNull, varUString (Text), an integer code (varSmallint, varInteger,
    /// varInt64) or varCurrency (Integer, currency scaled by 10,000), varDouble or varDate (Float),
    /// varBoolean (Boolean).
    struct TStoredValue
    {
        std::uint16_t VarType = varEmpty;
        /// The characters as the source keeps them, until the cursor moves.
        std::string_view Text;
        std::int64_t Integer = 0;
        double Float = 0;
        bool Boolean = false;

        /// The value as GetFieldValue gives it (not for varEmpty).
        TVariant ToVariant() const;
    };
    /// The values of the fields numbered AFieldNos (FieldNo) in the current row as the row source keeps
    /// them, into AValues (as many), without building variants: for copying many rows. Every value is
    /// varEmpty when no row is browsed.
    void GetStoredValues(std::span<const int> AFieldNos, std::span<TStoredValue> AValues) const
    {
        if (FState == TDataSetState::dsBrowse && FRow >= 0)
            return InternalGetStoredValues(FRow, AFieldNos, AValues);
        for (TStoredValue& Value : AValues)
            Value.VarType = varEmpty;
    }
    /// Stores an already converted value of AField in the row being edited; raises when not editing.
    void SetFieldValue(const TField& AField, const TVariant& AValue);
    /// As above, taking over AValue (a converted text is moved, not copied).
    void SetFieldValue(const TField& AField, TVariant&& AValue);

  protected:
    // ---- Row source: what a concrete dataset supplies ----

    /// Opens the source; fills FieldDefs() when the source itself knows its columns.
    virtual void InternalOpen() = 0;
    /// Releases the source's rows; must not throw.
    virtual void InternalClose() noexcept = 0;
    /// Number of rows available now.
    virtual std::int64_t InternalRowCount() const = 0;
    /// Fetches further rows of a lazy source; false when the source had no more.
    virtual bool InternalFetchMore() { return false; }
    /// Whether InternalRowCount() is already the complete count.
    virtual bool InternalAllFetched() const { return true; }
    /// Lets go of rows before ARow (forward-only reading); returns the first row still held, which is
    /// never after ARow. Row positions stay as they were. Default: keeps every row.
    virtual std::int64_t InternalReleaseRows(std::int64_t /*ARow*/) { return 0; }
    /// What RecordCount reports; default: fetches every row and counts them.
    virtual std::int64_t InternalRecordCount();
    /// The value of column AFieldNo (index into FieldDefs) in row ARow (0 <= ARow < InternalRowCount()).
    virtual TVariant InternalGetValue(std::int64_t ARow, int AFieldNo) const = 0;
    /// The values of the columns AFieldNos in row ARow as the source keeps them (GetStoredValues), each
    /// where it is the value InternalGetValue gives, else varEmpty. Default: every value varEmpty.
    virtual void InternalGetStoredValues(std::int64_t ARow, std::span<const int> AFieldNos,
                                         std::span<TStoredValue> AValues) const;

    /// Whether the source accepts appended, changed and deleted rows.
    virtual bool InternalCanModify() const { return false; }
    /// Writes a row: ARow is the position of the edited row, or -1 for a new row that should stand
    /// before position AInsertBefore (-1: at the end). AValues has one value per column (Null for none).
    /// Returns the position of the written row in the current order.
    virtual std::int64_t InternalPost(std::int64_t ARow, std::int64_t AInsertBefore,
                                      const std::vector<TVariant>& AValues);
    /// Removes the row at ARow.
    virtual void InternalDelete(std::int64_t ARow);

    /// Bookmark of the row at ARow; default: its position.
    virtual TBookmark InternalGetBookmark(std::int64_t ARow) const { return TBookmark{ARow}; }
    /// Position of the bookmarked row, -1 when it no longer exists.
    virtual std::int64_t InternalBookmarkRow(const TBookmark& ABookmark) const;
    /// Position of the first row whose column AFieldNo equals AValue (a value already converted by the
    /// field), -1 when none. The default reads row by row, fetching as it goes; an indexed source can
    /// do better.
    virtual std::int64_t InternalLocate(int AFieldNo, const TVariant& AValue);

    // ---- Hooks ----
    virtual void DoBeforeOpen() {}
    virtual void DoAfterOpen() {}
    virtual void DoBeforeClose() {}
    virtual void DoAfterClose() {}

    // ---- Helpers for concrete datasets ----

    /// Number of columns of the open row source (FieldDefs().Count() when it opened).
    int ColumnCount() const noexcept { return FColumnCount; }
    /// Position of the current row (-1 when none).
    std::int64_t CurrentRow() const noexcept { return FRow; }
    /// Makes ARow current (clamped to the rows there are), clearing Eof and Bof; for key searches.
    void SetCurrentRow(std::int64_t ARow);
    /// Raises EDatabaseError unless the dataset is closed / open.
    void CheckInactive() const;
    void CheckActive() const;
    /// Posts a modified edit, cancels an unmodified one; nothing in browse state.
    void CheckBrowseMode();
    /// Fetches until row ARow exists or the source is exhausted; true when it exists.
    bool EnsureRow(std::int64_t ARow);
    /// Fetches all rows.
    void FetchAll();

  private:
    void BindFields();
    void StartEdit(TDataSetState AState, std::int64_t AInsertBefore);
    void CheckRequiredFields() const;
    /// Fetches further rows, first letting go of those behind the cursor when reading forward-only.
    bool FetchMore();
    /// Raises EDatabaseError when ARow was let go by forward-only reading.
    void CheckRowHeld(std::int64_t ARow) const;
    /// GetFieldValue when not browsing a row: closed (raises), editing (the edit buffer) or no row (Null).
    TVariant FieldValueOutsideRow(const TField& AField) const;

    TFieldDefs FFieldDefs;
    TFields FFields{*this};
    TDataSetState FState = TDataSetState::dsInactive;
    std::int64_t FRow = -1;
    bool FEof = true;
    bool FBof = true;
    bool FModified = false;
    bool FDefaultFields = false;
    std::int64_t FInsertBefore = -1;
    std::vector<TVariant> FEditBuffer;
    /// Columns of the row source while open (FieldDefs may be changed by callers meanwhile).
    int FColumnCount = 0;
    int FDisableCount = 0;
    bool FForwardOnly = false;
    /// Rows before this one were let go by forward-only reading.
    std::int64_t FFirstHeldRow = 0;
};

/// A read-only dataset that keeps every row it fetched, fetching in batches as the cursor needs them,
/// so it scrolls back and forth over a forward-only source (unless reading forward-only, which lets
/// the rows behind the cursor go). A query dataset derives from it and
/// supplies OpenCursor (run the statement, fill FieldDefs), FetchRow and CloseCursor.
class TBufferedDataSet : public TDataSet
{
  public:
    /// Rows fetched per batch (at least 1).
    int FetchBatchSize() const noexcept { return FBatchSize; }
    void SetFetchBatchSize(int ASize) noexcept { FBatchSize = ASize < 1 ? 1 : ASize; }

  protected:
    /// Opens the forward-only source and fills FieldDefs().
    virtual void OpenCursor() = 0;
    /// Reads the next row into ARow (one value per column, already sized); false at the end.
    virtual bool FetchRow(std::vector<TVariant>& ARow) = 0;
    /// Releases the source; must not throw.
    virtual void CloseCursor() noexcept = 0;

    void InternalOpen() override;
    void InternalClose() noexcept override;
    std::int64_t InternalRowCount() const override { return FFirstRow + static_cast<std::int64_t>(FRows.size()); }
    bool InternalFetchMore() override;
    bool InternalAllFetched() const override { return FAllFetched; }
    std::int64_t InternalReleaseRows(std::int64_t ARow) override;
    TVariant InternalGetValue(std::int64_t ARow, int AFieldNo) const override;

  private:
    /// The rows held, from row FFirstRow on.
    std::deque<std::vector<TVariant>> FRows;
    std::int64_t FFirstRow = 0;
    bool FAllFetched = false;
    int FBatchSize = 100;
};

} // namespace nuv
