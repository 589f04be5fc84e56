/*
 * Implements the base dataset: its lists of field definitions and fields, opening and closing, a
 * cursor over rows that may be fetched in batches, bookmarks, locate, and editing through a
 * buffer, plus a buffered dataset that keeps fetched rows in memory. Open runs InternalOpen and
 * then BindFields, which ties each field to a definition by index. Cursor moves call EnsureRow,
 * which fetches more rows through FetchMore until the wanted row exists. For a forward-only
 * dataset, FetchMore first releases rows before the current one, and CheckRowHeld refuses moves
 * back to them. Edit, Insert and Append fill FEditBuffer, SetFieldValue writes into it, and Post
 * hands it to InternalPost, whose base version raises read-only.
 */
#include "dataset/nuvDataSet.h"
#include "foundation/nuvString.h"

#include "dataset/nuvDataSetConsts.h"
#include "foundation/nuvException.h"

#include <algorithm>

namespace nuv
{

namespace
{
bool IsEditing(TDataSetState AState)
{
    // Edit and insert both count as editing; CheckBrowseMode, Edit, Post and Cancel all branch on
    // this.
    return AState == TDataSetState::dsEdit || AState == TDataSetState::dsInsert;
}
} // namespace

// ---- TFieldDefs ----

const TFieldDef& TFieldDefs::operator[](int AIndex) const
{
    CheckListIndex(AIndex, Count());
    return FItems[AIndex];
}

TFieldDef& TFieldDefs::operator[](int AIndex)
{
    CheckListIndex(AIndex, Count());
    return FItems[AIndex];
}

TFieldDef& TFieldDefs::Add(std::string AName, TFieldType ADataType, int ASize, bool ARequired)
{
    // Duplicate names are not rejected; IndexOf and Find then return the first match.
    FItems.push_back(TFieldDef{std::move(AName), ADataType, ASize, 0, ARequired});
    return FItems.back();
}

int TFieldDefs::IndexOf(std::string_view AName) const noexcept
{
    // Names are compared with SameText, and the first match wins.
    for (std::size_t I = 0; I < FItems.size(); ++I)
        if (SameText(FItems[I].Name, AName))
            return static_cast<int>(I);
    return -1;
}

const TFieldDef* TFieldDefs::Find(std::string_view AName) const noexcept
{
    const int Index = IndexOf(AName);
    return Index < 0 ? nullptr : &FItems[Index];
}

// ---- TFields ----

TField* TFields::FindField(std::string_view AName) const noexcept
{
    for (const auto& Field : FItems)
        if (SameText(Field->FieldName(), AName))
            return Field.get();
    return nullptr;
}

int TFields::IndexOf(const TField* AField) const noexcept
{
    for (std::size_t I = 0; I < FItems.size(); ++I)
        if (FItems[I].get() == AField)
            return static_cast<int>(I);
    return -1;
}

void TFields::Clear()
{
    // Clearing goes through the owning dataset, so on an open dataset it raises as ClearFields
    // does.
    FOwner.ClearFields();
}

// ---- TDataSet: structure ----

TDataSet::~TDataSet() = default;

TField& TDataSet::AddField(std::unique_ptr<TField> AField)
{
    CheckInactive();
    // FieldNo stays -1 until BindFields at Open gives it the index of its definition.
    AField->FDataSet = this;
    AField->FFieldNo = -1;
    FFields.FItems.push_back(std::move(AField));
    // An added field makes the field list persistent, so Close keeps it instead of dropping it.
    FDefaultFields = false;
    return *FFields.FItems.back();
}

TField& TDataSet::ReplaceField(int AIndex, std::unique_ptr<TField> AField)
{
    CheckInactive();
    CheckListIndex(AIndex, FFields.Count());
    AField->FDataSet = this;
    AField->FFieldNo = -1;
    FFields.FItems[static_cast<std::size_t>(AIndex)] = std::move(AField);
    return *FFields.FItems[static_cast<std::size_t>(AIndex)];
}

void TDataSet::ClearFields()
{
    CheckInactive();
    FFields.FItems.clear();
    FDefaultFields = false;
}

TField& TDataSet::FieldByName(std::string_view AName) const
{
    TField* Field = FindField(AName);
    if (!Field)
        throw EDatabaseError(nuvFormat(SFieldNotFound, {AName}));
    return *Field;
}

void TDataSet::BindFields()
{
    // Without fields, one default field is made per definition in definition order, so FieldNo
    // equals the definition index; FDefaultFields marks them for removal at Close.
    if (FFields.FItems.empty())
    {
        for (int I = 0; I < FFieldDefs.Count(); ++I)
        {
            const TFieldDef& Def = FFieldDefs[I];
            auto Field = CreateField(Def.DataType);
            Field->SetFieldName(Def.Name);
            // The size is kept only for types whose traits say they are sized.
            Field->SetSize(FieldTypeTraits(Def.DataType).Sized ? Def.Size : 0);
            Field->SetRequired(Def.Required);
            if (auto* Bcd = dynamic_cast<TBCDField*>(Field.get()))
                Bcd->SetPrecision(Def.Precision);
            if (auto* Float = dynamic_cast<TFloatField*>(Field.get()))
                Float->SetSinglePrecision(Def.SinglePrecision);
            Field->FDataSet = this;
            Field->FFieldNo = I;
            FFields.FItems.push_back(std::move(Field));
        }
        FDefaultFields = true;
        return;
    }
    // Persistent fields are matched to definitions by name; a field without a definition raises,
    // and Open then undoes InternalOpen.
    for (auto& Field : FFields.FItems)
    {
        const int No = FFieldDefs.IndexOf(Field->FieldName());
        if (No < 0)
            throw EDatabaseError(nuvFormat(SFieldNotFound, {Field->FieldName()}));
        Field->FFieldNo = No;
    }
}

// ---- TDataSet: open and close ----

void TDataSet::Open()
{
    // Opening an open dataset does nothing; DoBeforeOpen is not called.
    if (Active())
        return;
    DoBeforeOpen();
    InternalOpen();
    try
    {
        BindFields();
    }
    catch (...)
    {
        // When binding fails, the internal cursor is closed again, so the dataset stays inactive.
        InternalClose();
        throw;
    }
    // The column count comes from the definitions, not the fields, so the edit buffer has a slot
    // for every definition even when persistent fields cover only some of them.
    FColumnCount = FFieldDefs.Count();
    FState = TDataSetState::dsBrowse;
    FModified = false;
    // EnsureRow(0) may fetch the first batch; an empty result leaves FRow at -1, with Bof and Eof
    // both true.
    FRow = EnsureRow(0) ? 0 : -1;
    FBof = true;
    FEof = FRow < 0;
    DoAfterOpen();
}

void TDataSet::Close()
{
    if (!Active())
        return;
    DoBeforeClose();
    FEditBuffer.clear();
    FState = TDataSetState::dsInactive;
    InternalClose();
    FRow = -1;
    FEof = FBof = true;
    FModified = false;
    FFirstHeldRow = 0;
    // Default fields are dropped so that the next Open rebuilds them from the definitions;
    // persistent fields stay, with FieldNo reset.
    if (FDefaultFields)
    {
        FFields.FItems.clear();
        FDefaultFields = false;
    }
    for (auto& Field : FFields.FItems)
        Field->FFieldNo = -1;
    DoAfterClose();
}

void TDataSet::CheckInactive() const
{
    if (Active())
        throw EDatabaseError(SDataSetOpen);
}

void TDataSet::CheckActive() const
{
    if (!Active())
        throw EDatabaseError(SDataSetClosed);
}

// ---- TDataSet: cursor ----

bool TDataSet::EnsureRow(std::int64_t ARow)
{
    if (ARow < 0)
        return false;
    // Fetches batches until the row exists or no more come. Example: with a batch size of 100,
    // asking for row 250 of an empty buffer takes three fetches, the count becomes 300, and the
    // result is true.
    while (ARow >= InternalRowCount())
        if (InternalAllFetched() || !FetchMore())
            return ARow < InternalRowCount();
    return true;
}

void TDataSet::FetchAll()
{
    while (!InternalAllFetched() && FetchMore())
    {
    }
}

bool TDataSet::FetchMore()
{
    // The current row stays: it is read until the cursor moves on.
    if (FForwardOnly && FRow > FFirstHeldRow)
        FFirstHeldRow = InternalReleaseRows(FRow);
    return InternalFetchMore();
}

void TDataSet::CheckRowHeld(std::int64_t ARow) const
{
    if (ARow < FFirstHeldRow)
        throw EDatabaseError(SRowReleased);
}

void TDataSet::SetCurrentRow(std::int64_t ARow)
{
    const std::int64_t Count = InternalRowCount();
    // Clamps to the existing rows: with 5 rows, 9 gives 4 and -3 gives 0; with none it gives -1.
    FRow = Count == 0 ? -1 : ARow < 0 ? 0 : ARow >= Count ? Count - 1 : ARow;
    FBof = FEof = FRow < 0;
}

void TDataSet::CheckBrowseMode()
{
    CheckActive();
    if (!IsEditing(FState))
        return;
    // Leaving edit mode posts when a value was set, else cancels silently.
    if (FModified)
        Post();
    else
        Cancel();
}

void TDataSet::First()
{
    CheckBrowseMode();
    // A forward-only dataset that released row 0 raises here instead of going back.
    CheckRowHeld(0);
    FRow = EnsureRow(0) ? 0 : -1;
    FBof = true;
    FEof = FRow < 0;
}

void TDataSet::Last()
{
    CheckBrowseMode();
    // Last fetches every row; on an empty dataset FRow becomes -1.
    FetchAll();
    const std::int64_t Count = InternalRowCount();
    FRow = Count - 1;
    FEof = true;
    FBof = Count == 0;
}

void TDataSet::Next()
{
    MoveBy(1);
}

void TDataSet::Prior()
{
    MoveBy(-1);
}

std::int64_t TDataSet::MoveBy(std::int64_t ADistance)
{
    CheckBrowseMode();
    FBof = FEof = false;
    if (FRow < 0)
    {
        // Without a current row nothing moves: Eof is set for a forward move, Bof for a backward
        // one.
        FEof = ADistance > 0 || FEof;
        FBof = ADistance < 0;
        return 0;
    }
    if (ADistance > 0)
    {
        if (EnsureRow(FRow + ADistance))
        {
            FRow += ADistance;
            return ADistance;
        }
        // Example: FRow 7 of 10 rows and MoveBy(5) fails EnsureRow(12), so Moved is 10 - 1 - 7 =
        // 2, FRow becomes 9, and Eof is set.
        const std::int64_t Moved = InternalRowCount() - 1 - FRow;
        FRow = InternalRowCount() - 1;
        FEof = true;
        return Moved;
    }
    if (ADistance < 0)
    {
        // The target row, clamped at 0, must still be held before the cursor moves back.
        CheckRowHeld(std::max<std::int64_t>(FRow + ADistance, 0));
        if (FRow + ADistance >= 0)
        {
            FRow += ADistance;
            return ADistance;
        }
        // Example: FRow 3 and MoveBy(-5) returns -3, leaving FRow 0 with Bof set.
        const std::int64_t Moved = -FRow;
        FRow = 0;
        FBof = true;
        return Moved;
    }
    return 0;
}

bool TDataSet::IsEmpty() const
{
    return !Active() || InternalRowCount() == 0;
}

std::int64_t TDataSet::RecNo() const noexcept
{
    // RecNo is one-based; it is 0 when there is no current row.
    return FRow < 0 ? 0 : FRow + 1;
}

std::int64_t TDataSet::RecordCount()
{
    CheckActive();
    return InternalRecordCount();
}

std::int64_t TDataSet::InternalRecordCount()
{
    // Counting fetches every row first.
    FetchAll();
    return InternalRowCount();
}

// ---- TDataSet: bookmarks and locate ----

TBookmark TDataSet::GetBookmark() const
{
    if (!Active() || FRow < 0)
        return TBookmark{};
    return InternalGetBookmark(FRow);
}

void TDataSet::GotoBookmark(const TBookmark& ABookmark)
{
    CheckBrowseMode();
    const std::int64_t Row = ABookmark.IsValid() ? InternalBookmarkRow(ABookmark) : -1;
    if (Row < 0)
        throw EDatabaseError(SRecordNotFound);
    CheckRowHeld(Row);
    FRow = Row;
    FBof = FEof = false;
}

bool TDataSet::BookmarkValid(const TBookmark& ABookmark) const
{
    // A bookmark to a released row is also invalid.
    return Active() && ABookmark.IsValid() && InternalBookmarkRow(ABookmark) >= FFirstHeldRow;
}

std::int64_t TDataSet::InternalBookmarkRow(const TBookmark& ABookmark) const
{
    // The base bookmark is the row number; it is valid only below the current row count.
    return ABookmark.Value < InternalRowCount() ? ABookmark.Value : -1;
}

bool TDataSet::Locate(std::string_view AFieldName, const TVariant& AValue)
{
    CheckBrowseMode();
    CheckRowHeld(0);
    const TField& Field = FieldByName(AFieldName);
    // A Null or empty key stays Null; any other value is converted to the field's type, so that it
    // compares equal to stored values.
    const TVariant Key = AValue.IsNull() || AValue.IsEmpty() ? TVariant::Null() : Field.ConvertValue(AValue);
    const std::int64_t Row = InternalLocate(Field.FieldNo(), Key);
    if (Row < 0)
        return false;
    FRow = Row;
    FBof = FEof = false;
    return true;
}

std::int64_t TDataSet::InternalLocate(int AFieldNo, const TVariant& AValue)
{
    // The base locate scans from row 0, fetching as it goes; the first equal row wins.
    for (std::int64_t Row = 0; EnsureRow(Row); ++Row)
        if (InternalGetValue(Row, AFieldNo) == AValue)
            return Row;
    return -1;
}

// ---- TDataSet: editing ----

void TDataSet::StartEdit(TDataSetState AState, std::int64_t AInsertBefore)
{
    if (!InternalCanModify())
        throw EDatabaseError(SDataSetReadOnly);
    // One Null slot per column; for an edit, the current row's values are then copied in.
    FEditBuffer.assign(FColumnCount, TVariant::Null());
    if (AState == TDataSetState::dsEdit)
        for (int I = 0; I < FColumnCount; ++I)
            FEditBuffer[I] = InternalGetValue(FRow, I);
    // -1 means at the end; Insert passes the current row.
    FInsertBefore = AInsertBefore;
    FState = AState;
    FModified = false;
}

void TDataSet::Append()
{
    CheckBrowseMode();
    StartEdit(TDataSetState::dsInsert, -1);
}

void TDataSet::Insert()
{
    CheckBrowseMode();
    StartEdit(TDataSetState::dsInsert, FRow);
}

void TDataSet::Edit()
{
    CheckActive();
    if (IsEditing(FState))
        return;
    // Edit on a dataset without a current row starts an insert.
    if (FRow < 0)
        StartEdit(TDataSetState::dsInsert, -1);
    else
        StartEdit(TDataSetState::dsEdit, -1);
}

void TDataSet::CheckRequiredFields() const
{
    // Only columns that have a field are checked, so a column without a field is never required.
    for (const TField& Field : FFields)
    {
        const TVariant& Value = FEditBuffer[Field.FieldNo()];
        if (Field.Required() && (Value.IsNull() || Value.IsEmpty()))
            throw EDatabaseError(nuvFormat(SFieldRequired, {Field.FieldName()}));
    }
}

void TDataSet::Post()
{
    CheckActive();
    if (!IsEditing(FState))
        return;
    CheckRequiredFields();
    // An edit passes the current row, an insert passes -1 with its position; the row that
    // InternalPost returns becomes current, since the values may land elsewhere.
    const std::int64_t Row = InternalPost(FState == TDataSetState::dsEdit ? FRow : -1, FInsertBefore, FEditBuffer);
    FState = TDataSetState::dsBrowse;
    FEditBuffer.clear();
    FModified = false;
    FRow = Row;
    FBof = FEof = false;
}

void TDataSet::Cancel()
{
    if (!IsEditing(FState))
        return;
    FState = TDataSetState::dsBrowse;
    FEditBuffer.clear();
    FModified = false;
    // The cursor stays where it was unless the dataset is empty.
    if (InternalRowCount() == 0)
    {
        FRow = -1;
        FBof = FEof = true;
    }
}

void TDataSet::Delete()
{
    CheckActive();
    // Deleting during an insert only discards the new row.
    if (FState == TDataSetState::dsInsert)
    {
        Cancel();
        return;
    }
    Cancel();
    if (!InternalCanModify())
        throw EDatabaseError(SDataSetReadOnly);
    if (FRow < 0)
        throw EDatabaseError(SDataSetEmpty);
    InternalDelete(FRow);
    // The cursor keeps its index, which now holds the next row; after deleting the last row it
    // moves to the new last, or to -1 when none are left.
    if (!EnsureRow(FRow))
        FRow = InternalRowCount() - 1;
    FBof = FRow < 0;
    FEof = FRow < 0;
}

std::int64_t TDataSet::InternalPost(std::int64_t, std::int64_t, const std::vector<TVariant>&)
{
    throw EDatabaseError(SDataSetReadOnly);
}

void TDataSet::InternalDelete(std::int64_t)
{
    throw EDatabaseError(SDataSetReadOnly);
}

// ---- TDataSet: values ----

TVariant TDataSet::TStoredValue::ToVariant() const
{
    // A currency value is rebuilt from its scaled integer; varEmpty and any unlisted type give
    // Null.
    switch (VarType)
    {
    case varUString:
        return TVariant(Text);
    case varCurrency:
        return TVariant::FromCurrencyScaled(Integer);
    case varDouble:
        return TVariant(Float);
    case varDate:
        return TVariant::FromDateTime(Float);
    case varBoolean:
        return TVariant(Boolean);
    case varSmallint:
    case varInteger:
    case varInt64:
        return TVariant::FromInteger(Integer, VarType);
    default:
        return TVariant::Null();
    }
}

void TDataSet::InternalGetStoredValues(std::int64_t, std::span<const int>, std::span<TStoredValue> AValues) const
{
    // The base class supplies no stored values; every slot is marked varEmpty.
    for (TStoredValue& Value : AValues)
        Value.VarType = varEmpty;
}

TVariant TDataSet::FieldValueOutsideRow(const TField& AField) const
{
    CheckActive();
    const int No = AField.FieldNo();
    // While editing, the buffer is read, including values not yet posted.
    if (IsEditing(FState))
        return FEditBuffer[No];
    if (FRow < 0)
        return TVariant::Null();
    return InternalGetValue(FRow, No);
}

void TDataSet::SetFieldValue(const TField& AField, const TVariant& AValue)
{
    CheckActive();
    if (!IsEditing(FState))
        throw EDatabaseError(SNotEditing);
    // The value is stored as given, without conversion, and marks the row as modified.
    FEditBuffer[AField.FieldNo()] = AValue;
    FModified = true;
}

void TDataSet::SetFieldValue(const TField& AField, TVariant&& AValue)
{
    CheckActive();
    if (!IsEditing(FState))
        throw EDatabaseError(SNotEditing);
    FEditBuffer[AField.FieldNo()] = std::move(AValue);
    FModified = true;
}

// ---- TBufferedDataSet ----

void TBufferedDataSet::InternalOpen()
{
    // The buffer and the definitions are reset before OpenCursor runs.
    FRows.clear();
    FFirstRow = 0;
    FAllFetched = false;
    FieldDefs().Clear();
    OpenCursor();
}

void TBufferedDataSet::InternalClose() noexcept
{
    CloseCursor();
    FRows.clear();
    // Shrinking gives the memory of the released buffer back.
    FRows.shrink_to_fit();
    FFirstRow = 0;
    FAllFetched = false;
}

bool TBufferedDataSet::InternalFetchMore()
{
    if (FAllFetched)
        return false;
    int Fetched = 0;
    // Fetches at most FBatchSize rows. A short last batch still returns true, and the next call
    // returns false because FAllFetched is set.
    for (; Fetched < FBatchSize; ++Fetched)
    {
        std::vector<TVariant> Row(ColumnCount());
        if (!FetchRow(Row))
        {
            FAllFetched = true;
            break;
        }
        FRows.push_back(std::move(Row));
    }
    return Fetched > 0;
}

std::int64_t TBufferedDataSet::InternalReleaseRows(std::int64_t ARow)
{
    // Drops rows from the front until FFirstRow reaches ARow or the buffer is empty.
    for (; FFirstRow < ARow && !FRows.empty(); ++FFirstRow)
        FRows.pop_front();
    return FFirstRow;
}

TVariant TBufferedDataSet::InternalGetValue(std::int64_t ARow, int AFieldNo) const
{
    // Rows are held from FFirstRow on, so with FFirstRow 200, row 205 is at position 5.
    return FRows[static_cast<std::size_t>(ARow - FFirstRow)][static_cast<std::size_t>(AFieldNo)];
}

} // namespace nuv
