#include "dataobject/nuvMemTable.h"
#include "foundation/nuvString.h"

#include "dataset/nuvDataSetConsts.h"
#include "foundation/nuvException.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace
{

enum class TColumnKind : std::uint8_t
{
    Int32,
    Int64,
    Float,
    Bool,
    Text,
    Variant
};

/// One column of the table: a typed array indexed by row slot plus a null mask.
struct TColumn
{
    TColumnKind Kind = TColumnKind::Variant;
    std::uint16_t VarType = varEmpty;
    std::vector<std::int32_t> Int32s;
    std::vector<std::int64_t> Int64s;
    std::vector<double> Floats;
    std::vector<std::uint8_t> Bools;
    /// Texts of all slots in a few large blocks: slot I holds TextLengths[I] characters at TextStarts[I]
    /// (the block's number in the high 32 bits, the offset in it in the low 32). A text that no longer
    /// fits its place is appended anew; the old characters stay unused until the table is emptied. Blocks
    /// instead of a string per row keep a million short texts small; blocks instead of one buffer are
    /// never moved, so a growing table never holds its texts twice while copying them over.
    std::vector<std::string> TextBlocks;
    std::vector<std::uint64_t> TextStarts;
    std::vector<std::uint32_t> TextLengths;
    std::vector<TVariant> Variants;
    std::vector<bool> Nulls;

    void Grow()
    {
        Nulls.push_back(true);
        switch (Kind)
        {
        case TColumnKind::Int32:
            Int32s.push_back(0);
            break;
        case TColumnKind::Int64:
            Int64s.push_back(0);
            break;
        case TColumnKind::Float:
            Floats.push_back(0);
            break;
        case TColumnKind::Bool:
            Bools.push_back(0);
            break;
        case TColumnKind::Text:
            TextStarts.push_back(0);
            TextLengths.push_back(0);
            break;
        case TColumnKind::Variant:
            Variants.emplace_back();
            break;
        }
    }

    void Write(std::size_t ASlot, const TVariant& AValue)
    {
        const bool Null = AValue.IsNull() || AValue.IsEmpty();
        Nulls[ASlot] = Null;
        switch (Kind)
        {
        case TColumnKind::Int32:
            Int32s[ASlot] = Null ? 0 : static_cast<std::int32_t>(AValue.AsInt64());
            break;
        case TColumnKind::Int64:
            Int64s[ASlot] = Null ? 0 : VarType == varCurrency ? AValue.AsCurrencyScaled() : AValue.AsInt64();
            break;
        case TColumnKind::Float:
            Floats[ASlot] = Null ? 0.0 : AValue.AsDouble();
            break;
        case TColumnKind::Bool:
            Bools[ASlot] = !Null && AValue.AsBoolean();
            break;
        case TColumnKind::Text:
            if (Null)
                SetText(ASlot, std::string_view());
            else if (const std::string* Stored = AValue.StringPtr())
                SetText(ASlot, *Stored);
            else
                SetText(ASlot, AValue.AsString());
            break;
        case TColumnKind::Variant:
            Variants[ASlot] = Null ? TVariant() : AValue;
            break;
        }
    }

    std::string_view Text(std::size_t ASlot) const
    {
        if (TextLengths[ASlot] == 0)
            return {};
        const std::uint64_t Start = TextStarts[ASlot];
        return std::string_view(TextBlocks[Start >> 32]).substr(Start & 0xFFFFFFFFu, TextLengths[ASlot]);
    }

    /// Appends AText to the last block, or to a new one when it does not fit; returns its place.
    std::uint64_t AppendText(std::string_view AText)
    {
        constexpr std::size_t BlockSize = 1u << 20;
        if (TextBlocks.empty() || TextBlocks.back().capacity() - TextBlocks.back().size() < AText.size())
        {
            TextBlocks.emplace_back();
            TextBlocks.back().reserve(std::max(BlockSize, AText.size()));
        }
        std::string& Block = TextBlocks.back();
        const std::uint64_t Start = (static_cast<std::uint64_t>(TextBlocks.size() - 1) << 32) | Block.size();
        Block += AText; // fits the room reserved: the block does not move
        return Start;
    }

    void SetText(std::size_t ASlot, std::string_view AText)
    {
        if (AText.size() > std::numeric_limits<std::uint32_t>::max())
            throw ERangeError("Text ist für die Speichertabelle zu lang");
        // Edits rarely make a text longer: reuse the place when the new text fits it.
        if (AText.size() > TextLengths[ASlot])
            TextStarts[ASlot] = AppendText(AText);
        else if (!AText.empty())
            TextBlocks[TextStarts[ASlot] >> 32].replace(TextStarts[ASlot] & 0xFFFFFFFFu, AText.size(), AText);
        TextLengths[ASlot] = static_cast<std::uint32_t>(AText.size());
    }

    TVariant Read(std::size_t ASlot) const
    {
        if (Nulls[ASlot])
            return TVariant::Null();
        switch (Kind)
        {
        case TColumnKind::Int32:
            return TVariant::FromInteger(Int32s[ASlot], VarType);
        case TColumnKind::Int64:
            return VarType == varCurrency ? TVariant::FromCurrencyScaled(Int64s[ASlot])
                                          : TVariant::FromInteger(Int64s[ASlot], VarType);
        case TColumnKind::Float:
            return VarType == varDate ? TVariant::FromDateTime(Floats[ASlot]) : TVariant(Floats[ASlot]);
        case TColumnKind::Bool:
            return TVariant(Bools[ASlot] != 0);
        case TColumnKind::Text:
            return TVariant(Text(ASlot));
        case TColumnKind::Variant:
            return Variants[ASlot];
        }
        return TVariant::Null();
    }
};

void SetKind(TColumn& AColumn, TFieldType AType)
{
    using enum TFieldType;
    auto Set = [&](TColumnKind AKind, std::uint16_t AVarType) {
        AColumn.Kind = AKind;
        AColumn.VarType = AVarType;
    };
    switch (AType)
    {
    case ftSmallint:
        Set(TColumnKind::Int32, varSmallint);
        break;
    case ftShortint:
        Set(TColumnKind::Int32, varShortInt);
        break;
    case ftByte:
        Set(TColumnKind::Int32, varByte);
        break;
    case ftWord:
        Set(TColumnKind::Int32, varWord);
        break;
    case ftInteger:
    case ftAutoInc:
        Set(TColumnKind::Int32, varInteger);
        break;
    case ftLongWord:
        Set(TColumnKind::Int64, varLongWord);
        break;
    case ftLargeint:
        Set(TColumnKind::Int64, varInt64);
        break;
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
        Set(TColumnKind::Int64, varCurrency);
        break;
    case ftFloat:
    case ftExtended:
    case ftSingle:
        Set(TColumnKind::Float, varDouble);
        break;
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp:
    case ftOraTimeStamp:
        Set(TColumnKind::Float, varDate);
        break;
    case ftBoolean:
        Set(TColumnKind::Bool, varBoolean);
        break;
    default:
        if (IsStringFieldType(AType) || IsBlobFieldType(AType) || AType == ftBytes || AType == ftVarBytes)
            Set(TColumnKind::Text, varUString);
        else
            Set(TColumnKind::Variant, varEmpty);
    }
}

/// A search value in the representation of one column, so that comparisons do not build variants.
struct TKey
{
    bool Null = true;
    std::int64_t Int = 0;
    double Float = 0;
    std::string Text;
    TVariant Variant;
};

TKey MakeKey(const TColumn& AColumn, const TVariant& AValue)
{
    TKey Key;
    Key.Null = AValue.IsNull() || AValue.IsEmpty();
    if (Key.Null)
        return Key;
    switch (AColumn.Kind)
    {
    case TColumnKind::Int32:
        Key.Int = AValue.AsInt64();
        break;
    case TColumnKind::Int64:
        Key.Int = AColumn.VarType == varCurrency ? AValue.AsCurrencyScaled() : AValue.AsInt64();
        break;
    case TColumnKind::Float:
        Key.Float = AValue.AsDouble();
        break;
    case TColumnKind::Bool:
        Key.Int = AValue.AsBoolean() ? 1 : 0;
        break;
    case TColumnKind::Text:
        Key.Text = AValue.AsString();
        break;
    case TColumnKind::Variant:
        Key.Variant = AValue;
        break;
    }
    return Key;
}

template <class T> int Compare3(const T& A, const T& B)
{
    return A < B ? -1 : (B < A ? 1 : 0);
}

/// Orders variants of a variant column: numbers by value, everything else by its text.
int CompareVariants(const TVariant& A, const TVariant& B)
{
    if (A.IsNumeric() && B.IsNumeric())
        return Compare3(A.AsDouble(), B.AsDouble());
    return Compare3(A.AsString(), B.AsString());
}

/// Compares the value in ASlot with AKey; Null sorts before every value.
int CompareSlotKey(const TColumn& AColumn, std::uint32_t ASlot, const TKey& AKey)
{
    const bool Null = AColumn.Nulls[ASlot];
    if (Null || AKey.Null)
        return Null == AKey.Null ? 0 : (Null ? -1 : 1);
    switch (AColumn.Kind)
    {
    case TColumnKind::Int32:
        return Compare3<std::int64_t>(AColumn.Int32s[ASlot], AKey.Int);
    case TColumnKind::Int64:
        return Compare3(AColumn.Int64s[ASlot], AKey.Int);
    case TColumnKind::Float:
        return Compare3(AColumn.Floats[ASlot], AKey.Float);
    case TColumnKind::Bool:
        return Compare3<std::int64_t>(AColumn.Bools[ASlot], AKey.Int);
    case TColumnKind::Text:
        return Compare3(AColumn.Text(ASlot), std::string_view(AKey.Text));
    case TColumnKind::Variant:
        return CompareVariants(AColumn.Variants[ASlot], AKey.Variant);
    }
    return 0;
}

int CompareSlots(const TColumn& AColumn, std::uint32_t A, std::uint32_t B)
{
    const bool NullA = AColumn.Nulls[A], NullB = AColumn.Nulls[B];
    if (NullA || NullB)
        return NullA == NullB ? 0 : (NullA ? -1 : 1);
    switch (AColumn.Kind)
    {
    case TColumnKind::Int32:
        return Compare3(AColumn.Int32s[A], AColumn.Int32s[B]);
    case TColumnKind::Int64:
        return Compare3(AColumn.Int64s[A], AColumn.Int64s[B]);
    case TColumnKind::Float:
        return Compare3(AColumn.Floats[A], AColumn.Floats[B]);
    case TColumnKind::Bool:
        return Compare3(AColumn.Bools[A], AColumn.Bools[B]);
    case TColumnKind::Text:
        return Compare3(AColumn.Text(A), AColumn.Text(B));
    case TColumnKind::Variant:
        return CompareVariants(AColumn.Variants[A], AColumn.Variants[B]);
    }
    return 0;
}

} // namespace

/// The rows: columns indexed by slot, and the order of the slots (by the index, or by appending).
/// Deleted slots are cleared and never reused until the table is emptied, so a bookmark (a slot)
/// never points to another row.
struct TnuvMemTable::TImpl
{
    std::vector<TColumn> Columns;
    std::vector<std::uint32_t> Order;
    std::uint32_t Slots = 0;
    int IndexColumn = -1;
    /// True while Order lists the slots in ascending order (no row was inserted in the middle).
    bool OrderBySlot = true;

    void Reset()
    {
        for (TColumn& Column : Columns)
        {
            const TColumnKind Kind = Column.Kind;
            const std::uint16_t VarType = Column.VarType;
            Column = TColumn{};
            Column.Kind = Kind;
            Column.VarType = VarType;
        }
        std::vector<std::uint32_t>().swap(Order);
        Slots = 0;
        OrderBySlot = true;
    }

    bool Less(std::uint32_t A, std::uint32_t B) const
    {
        const int Result = CompareSlots(Columns[IndexColumn], A, B);
        return Result < 0 || (Result == 0 && A < B);
    }

    void Sort()
    {
        if (IndexColumn < 0)
            std::sort(Order.begin(), Order.end());
        else
            std::sort(Order.begin(), Order.end(), [this](std::uint32_t A, std::uint32_t B) { return Less(A, B); });
        OrderBySlot = IndexColumn < 0;
    }

    /// Position where ASlot belongs in the index order (after rows with an equal key).
    std::size_t IndexPosition(std::uint32_t ASlot) const
    {
        const auto It = std::upper_bound(Order.begin(), Order.end(), ASlot,
                                         [this](std::uint32_t A, std::uint32_t B) { return Less(A, B); });
        return static_cast<std::size_t>(It - Order.begin());
    }

    /// Position of the first row whose index key equals AKey, or -1.
    std::int64_t FindKey(const TKey& AKey) const
    {
        const TColumn& Column = Columns[IndexColumn];
        const auto It = std::lower_bound(Order.begin(), Order.end(), AKey, [&](std::uint32_t ASlot, const TKey& K) {
            return CompareSlotKey(Column, ASlot, K) < 0;
        });
        if (It == Order.end() || CompareSlotKey(Column, *It, AKey) != 0)
            return -1;
        return It - Order.begin();
    }

    std::uint32_t NewSlot()
    {
        if (Slots == std::numeric_limits<std::uint32_t>::max())
            throw EDatabaseError("Die Speichertabelle kann keine weiteren Zeilen aufnehmen");
        for (TColumn& Column : Columns)
            Column.Grow();
        return Slots++;
    }
};

TnuvMemTable::TnuvMemTable() : FImpl(std::make_unique<TImpl>()) {}

void TnuvMemTable::TakeRowsFrom(TnuvMemTable& ASource)
{
    CheckBrowseMode();
    ASource.CheckBrowseMode();
    TImpl& Impl = *FImpl;
    TImpl& Source = *ASource.FImpl;
    const auto SameKind = [](const TColumn& A, const TColumn& B) { return A.Kind == B.Kind && A.VarType == B.VarType; };
    if (!std::equal(Impl.Columns.begin(), Impl.Columns.end(), Source.Columns.begin(), Source.Columns.end(), SameKind))
        throw EDatabaseError("Die Zeilen einer Speichertabelle anderer Struktur können nicht übernommen werden");
    std::swap(Impl.Columns, Source.Columns);
    std::swap(Impl.Order, Source.Order);
    std::swap(Impl.Slots, Source.Slots);
    std::swap(Impl.OrderBySlot, Source.OrderBySlot);
    Source.Reset();
    if (Impl.IndexColumn >= 0)
        Impl.Sort();
    ASource.SetCurrentRow(-1);
    SetCurrentRow(InternalRowCount() - 1);
}

TnuvMemTable::~TnuvMemTable()
{
    try
    {
        Close();
    }
    catch (...)
    {
        // A destructor must not throw; closing only releases memory.
    }
}

void TnuvMemTable::Open()
{
    Close();
    TDataSet::Open();
}

void TnuvMemTable::InternalOpen()
{
    if (FieldDefs().Count() == 0)
        for (const TField& Field : Fields())
            FieldDefs().Add(Field.FieldName(), Field.DataType(), Field.Size(), Field.Required());
    int IndexColumn = -1;
    if (!FIndexFieldNames.empty())
    {
        IndexColumn = FieldDefs().IndexOf(FIndexFieldNames);
        if (IndexColumn < 0)
            throw EDatabaseError(nuvFormat(SFieldNotFound, {FIndexFieldNames}));
    }
    FImpl->Columns.assign(FieldDefs().Count(), TColumn{});
    for (int I = 0; I < FieldDefs().Count(); ++I)
        SetKind(FImpl->Columns[I], FieldDefs()[I].DataType);
    FImpl->Reset();
    FImpl->IndexColumn = IndexColumn;
}

void TnuvMemTable::InternalClose() noexcept
{
    FImpl->Columns.clear();
    FImpl->Reset();
    FImpl->IndexColumn = -1;
}

std::int64_t TnuvMemTable::InternalRowCount() const
{
    return static_cast<std::int64_t>(FImpl->Order.size());
}

TVariant TnuvMemTable::InternalGetValue(std::int64_t ARow, int AFieldNo) const
{
    return FImpl->Columns[AFieldNo].Read(FImpl->Order[static_cast<std::size_t>(ARow)]);
}

std::int64_t TnuvMemTable::InternalPost(std::int64_t ARow, std::int64_t AInsertBefore,
                                        const std::vector<TVariant>& AValues)
{
    TImpl& Impl = *FImpl;
    const bool NewRow = ARow < 0;
    const std::uint32_t Slot = NewRow ? Impl.NewSlot() : Impl.Order[static_cast<std::size_t>(ARow)];
    for (std::size_t I = 0; I < Impl.Columns.size(); ++I)
        Impl.Columns[I].Write(Slot, AValues[I]);
    if (!NewRow)
    {
        if (Impl.IndexColumn < 0)
            return ARow;
        Impl.Order.erase(Impl.Order.begin() + ARow);
    }
    std::size_t Position = Impl.Order.size();
    if (Impl.IndexColumn >= 0)
        Position = Impl.IndexPosition(Slot);
    else if (AInsertBefore >= 0 && AInsertBefore < static_cast<std::int64_t>(Impl.Order.size()))
    {
        Position = static_cast<std::size_t>(AInsertBefore);
        Impl.OrderBySlot = false;
    }
    Impl.Order.insert(Impl.Order.begin() + static_cast<std::ptrdiff_t>(Position), Slot);
    return static_cast<std::int64_t>(Position);
}

void TnuvMemTable::InternalDelete(std::int64_t ARow)
{
    TImpl& Impl = *FImpl;
    const std::uint32_t Slot = Impl.Order[static_cast<std::size_t>(ARow)];
    for (TColumn& Column : Impl.Columns)
        Column.Write(Slot, TVariant::Null());
    Impl.Order.erase(Impl.Order.begin() + ARow);
}

TBookmark TnuvMemTable::InternalGetBookmark(std::int64_t ARow) const
{
    return TBookmark{FImpl->Order[static_cast<std::size_t>(ARow)]};
}

std::int64_t TnuvMemTable::InternalBookmarkRow(const TBookmark& ABookmark) const
{
    const TImpl& Impl = *FImpl;
    if (ABookmark.Value < 0 || ABookmark.Value >= Impl.Slots)
        return -1;
    const auto Slot = static_cast<std::uint32_t>(ABookmark.Value);
    auto First = Impl.Order.begin();
    auto Last = Impl.Order.end();
    if (Impl.IndexColumn >= 0)
    {
        // Rows with equal keys are ordered by slot, so the slot's place is found by the same ordering.
        First = std::lower_bound(First, Last, Slot, [&](std::uint32_t A, std::uint32_t B) { return Impl.Less(A, B); });
        Last = First == Last ? Last : First + 1;
    }
    else if (Impl.OrderBySlot)
    {
        First = std::lower_bound(First, Last, Slot);
        Last = First == Last ? Last : First + 1;
    }
    const auto It = std::find(First, Last, Slot);
    return It == Last ? -1 : It - Impl.Order.begin();
}

std::int64_t TnuvMemTable::InternalLocate(int AFieldNo, const TVariant& AValue)
{
    const TImpl& Impl = *FImpl;
    const TColumn& Column = Impl.Columns[AFieldNo];
    const TKey Key = MakeKey(Column, AValue);
    if (AFieldNo == Impl.IndexColumn)
        return Impl.FindKey(Key);
    for (std::size_t Row = 0; Row < Impl.Order.size(); ++Row)
        if (CompareSlotKey(Column, Impl.Order[Row], Key) == 0)
            return static_cast<std::int64_t>(Row);
    return -1;
}

void TnuvMemTable::SetIndexFieldNames(std::string_view ANames)
{
    if (ANames.find(';') != std::string_view::npos)
        throw EDatabaseError(nuvFormat(SIndexOneField, {ANames}));
    if (!Active())
    {
        FIndexFieldNames = ANames;
        return;
    }
    CheckBrowseMode();
    int Column = -1;
    if (!ANames.empty())
    {
        Column = FieldDefs().IndexOf(ANames);
        if (Column < 0)
            throw EDatabaseError(nuvFormat(SFieldNotFound, {ANames}));
    }
    FIndexFieldNames = ANames;
    const TBookmark Current = GetBookmark();
    FImpl->IndexColumn = Column;
    FImpl->Sort();
    SetCurrentRow(Current.IsValid() ? InternalBookmarkRow(Current) : 0);
}

bool TnuvMemTable::FindKey(const TVariant& AKey)
{
    CheckBrowseMode();
    if (FImpl->IndexColumn < 0)
        throw EDatabaseError(SNoIndexActive);
    TVariant Key = AKey;
    if (const TField* Field = FindField(FIndexFieldNames); Field && !AKey.IsNull() && !AKey.IsEmpty())
        Key = Field->ConvertValue(AKey);
    const std::int64_t Row = FImpl->FindKey(MakeKey(FImpl->Columns[FImpl->IndexColumn], Key));
    if (Row < 0)
        return false;
    SetCurrentRow(Row);
    return true;
}

void TnuvMemTable::EmptyTable()
{
    if (!Active())
        return;
    First();
    FImpl->Reset();
    SetCurrentRow(-1);
}

namespace
{

std::unique_ptr<TField> CopyFieldShape(const TField& ASource)
{
    auto Field = CreateField(ASource.DataType());
    Field->SetFieldName(ASource.FieldName());
    Field->SetDisplayLabel(ASource.DisplayLabel());
    Field->SetSize(ASource.Size());
    const auto* SourceNumber = dynamic_cast<const TNumericField*>(&ASource);
    if (auto* Number = dynamic_cast<TNumericField*>(Field.get()); Number && SourceNumber)
        Number->SetDisplayFormat(SourceNumber->DisplayFormat());
    const auto* SourceBool = dynamic_cast<const TBooleanField*>(&ASource);
    if (auto* Bool = dynamic_cast<TBooleanField*>(Field.get()); Bool && SourceBool)
        Bool->SetDisplayValues(SourceBool->DisplayValues());
    return Field;
}

} // namespace

int TnuvMemTable::LoadFromDataset(TDataSet& ASource, bool ACreateStructure)
{
    if (ACreateStructure)
    {
        Close();
        ClearFields();
        FieldDefs().Clear();
        for (const TField& Field : ASource.Fields())
            AddField(CopyFieldShape(Field));
    }
    if (!Active())
        Open();
    const TFields& Target = Fields();
    const TFields& Source = ASource.Fields();
    int Count = 0;
    while (!ASource.Eof())
    {
        Append();
        try
        {
            for (int I = 0; I < Target.Count(); ++I)
                Target[I].SetAsVariant(Source[I].AsVariant());
            Post();
        }
        catch (...)
        {
            Cancel(); // the rows copied so far stay; the half-filled one is dropped
            throw;
        }
        ASource.Next();
        ++Count;
    }
    return Count;
}
