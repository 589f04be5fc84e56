#include "dataobject/nuvMemTable.h"
#include "foundation/nuvString.h"

#include "dataset/nuvDataSetConsts.h"
#include "foundation/nuvException.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <numeric>
#include <span>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <type_traits>
#include <typeinfo>

namespace nuv
{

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

// A copy of many rows writes tens of megabytes of new memory, and the kernel's work at the first touch
// of each 4 KB page costs more than writing the page (on a virtual machine many times more). Once an
// array has grown past its first pieces (all a small table uses), its memory therefore comes in blocks
// of 2 MB advised for huge pages, of which the kernel sets up a whole block at the first touch.
constexpr std::size_t HugePage = std::size_t{2} << 20;

struct TFreeBlock
{
    void operator()(char* ABlock) const noexcept { std::free(ABlock); }
};
using TBlock = std::unique_ptr<char[], TFreeBlock>;

/// ABytes, not zero-filled; in huge pages where the system offers them when AHuge (ABytes is then a
/// multiple of HugePage).
TBlock AllocateBlock(std::size_t ABytes, bool AHuge)
{
    void* Block = AHuge ? std::aligned_alloc(HugePage, ABytes) : std::malloc(ABytes);
    if (!Block)
        throw std::bad_alloc();
    if (AHuge)
        madvise(Block, ABytes, MADV_HUGEPAGE); // a hint: the memory works the same without huge pages
    return TBlock(static_cast<char*>(Block));
}

/// The allocator of the rows' order: from 2 MB on, in huge pages (see AllocateBlock).
template <class T> struct TLargeAllocator
{
    using value_type = T;
    TLargeAllocator() = default;
    template <class U> explicit TLargeAllocator(const TLargeAllocator<U>&) noexcept {}
    T* allocate(std::size_t ACount)
    {
        const std::size_t Bytes = ACount * sizeof(T);
        const bool Huge = Bytes >= HugePage;
        return reinterpret_cast<T*>(
            AllocateBlock(Huge ? (Bytes + HugePage - 1) / HugePage * HugePage : Bytes, Huge).release());
    }
    void deallocate(T* AValues, std::size_t) noexcept { std::free(AValues); }
    bool operator==(const TLargeAllocator&) const = default;
};

/// An array of plain values that grows by fixed chunks instead of reallocating: appending never
/// copies what is there, never holds the values twice while growing, and leaves at most one chunk of
/// unused room, or of a large array the rest of a 2 MB block. New elements are zero.
template <class T> class TChunkedArray
{
    static_assert(std::is_trivially_copyable_v<T> && sizeof(T) <= 8);
    static constexpr unsigned ChunkBits = 13;

  public:
    /// Elements per chunk.
    static constexpr std::size_t ChunkSize = std::size_t{1} << ChunkBits;

    T& operator[](std::size_t AIndex) noexcept { return FChunks[AIndex >> ChunkBits][AIndex & ChunkMask]; }
    const T& operator[](std::size_t AIndex) const noexcept { return FChunks[AIndex >> ChunkBits][AIndex & ChunkMask]; }
    /// Makes room for indexes below ACount.
    void Reserve(std::size_t ACount)
    {
        while (FChunks.size() << ChunkBits < ACount)
        {
            if (FChunks.size() < SmallChunks)
            {
                FBlocks.push_back(AllocateBlock(ChunkBytes, false));
                FRoom = {FBlocks.back().get(), ChunkBytes};
            }
            else if (FRoom.empty())
            {
                FBlocks.push_back(AllocateBlock(HugePage, true));
                FRoom = {FBlocks.back().get(), HugePage};
            }
            std::memset(FRoom.data(), 0, ChunkBytes);
            FChunks.push_back(reinterpret_cast<T*>(FRoom.data()));
            FRoom = FRoom.subspan(ChunkBytes);
        }
    }

  private:
    static constexpr std::size_t ChunkMask = ChunkSize - 1;
    static constexpr std::size_t ChunkBytes = ChunkSize * sizeof(T);
    /// Chunks allocated one by one, up to 256 KB; later ones are cut from 2 MB blocks.
    static constexpr std::size_t SmallChunks = (std::size_t{256} << 10) / ChunkBytes;
    std::vector<TBlock> FBlocks;
    std::vector<T*> FChunks;
    /// What is left of the last block.
    std::span<char> FRoom;
};

/// The texts of one column, each stored once with its length in front (seven bits a byte, the high bit
/// set on all but the last). A place is a 32-bit number: position + 1 in a space of 1 MB pages, 0 for
/// no text. A text and its length never cross a block, so a longer text gets a block of several pages.
/// Blocks are never moved, so a growing column never holds its texts twice.
class TTextStore
{
  public:
    std::string_view At(std::uint32_t APlace) const noexcept
    {
        if (APlace == 0)
            return {};
        const char* Entry = Address(APlace - 1);
        std::size_t Length = 0;
        unsigned Shift = 0;
        for (;; Shift += 7)
        {
            const auto Byte = static_cast<unsigned char>(*Entry++);
            Length |= static_cast<std::size_t>(Byte & 0x7F) << Shift;
            if (Byte < 0x80)
                break;
        }
        return {Entry, Length};
    }

    /// Stores AText anew and returns its place; 0 for the empty text.
    std::uint32_t Append(std::string_view AText)
    {
        if (AText.empty())
            return 0;
        const std::size_t Needed = PrefixLength(AText.size()) + AText.size();
        if (FEnd + Needed > FBlockEnd)
            NewBlock(Needed);
        const std::uint64_t Position = FEnd;
        Write(Address(Position), AText);
        FEnd += Needed;
        return static_cast<std::uint32_t>(Position + 1);
    }

    /// Stores AText at APlace when it is not longer than the text there (it then fits: a shorter length
    /// never takes more bytes) and returns APlace; else stores it anew.
    std::uint32_t Replace(std::uint32_t APlace, std::string_view AText)
    {
        if (AText.empty() || AText.size() > At(APlace).size())
            return Append(AText);
        Write(Address(APlace - 1), AText);
        return APlace;
    }

  private:
    static constexpr unsigned PageBits = 20;
    static constexpr std::size_t PageSize = std::size_t{1} << PageBits;

    static std::size_t PrefixLength(std::size_t ALength) noexcept
    {
        std::size_t Bytes = 1;
        for (; ALength >= 0x80; ALength >>= 7)
            ++Bytes;
        return Bytes;
    }

    static void Write(char* AEntry, std::string_view AText) noexcept
    {
        std::size_t Length = AText.size();
        for (; Length >= 0x80; Length >>= 7)
            *AEntry++ = static_cast<char>((Length & 0x7F) | 0x80);
        *AEntry++ = static_cast<char>(Length);
        std::memcpy(AEntry, AText.data(), AText.size());
    }

    char* Address(std::uint64_t APosition) const noexcept
    {
        return FPages[APosition >> PageBits] + (APosition & (PageSize - 1));
    }

    void NewBlock(std::size_t ANeeded)
    {
        std::size_t Pages = (ANeeded + PageSize - 1) / PageSize;
        // The first block takes a page; later ones are 2 MB blocks (see AllocateBlock).
        const bool Huge = !FBlocks.empty();
        if (Huge)
            Pages = (Pages + 1) / 2 * 2;
        // Places are 32-bit numbers, and the last one is kept free for "position + 1".
        if ((FPages.size() + Pages) * PageSize > std::numeric_limits<std::uint32_t>::max())
            throw ERangeError("Die Texte einer Spalte der Speichertabelle überschreiten 4 GB");
        FBlocks.push_back(AllocateBlock(Pages * PageSize, Huge));
        for (std::size_t I = 0; I < Pages; ++I)
            FPages.push_back(FBlocks.back().get() + I * PageSize);
        FEnd = (FPages.size() - Pages) * PageSize;
        FBlockEnd = FPages.size() * PageSize;
    }

    std::vector<TBlock> FBlocks;
    /// The memory of each page: a block of several pages appears once per page.
    std::vector<char*> FPages;
    std::uint64_t FEnd = 0;
    std::uint64_t FBlockEnd = 0;
};

/// One column of the table: a typed array indexed by row slot plus a bit per slot that is set when the
/// slot has a value, so that new slots are Null.
struct TColumn
{
    TColumnKind Kind = TColumnKind::Variant;
    std::uint16_t VarType = varEmpty;
    TChunkedArray<std::int32_t> Int32s;
    TChunkedArray<std::int64_t> Int64s;
    TChunkedArray<double> Floats;
    TChunkedArray<std::uint8_t> Bools;
    /// Text columns: the place of each slot's text in Texts. Texts edited to a longer text are stored
    /// anew; the old characters stay unused until the table is emptied.
    TChunkedArray<std::uint32_t> TextPlaces;
    TTextStore Texts;
    std::vector<TVariant> Variants;
    TChunkedArray<std::uint64_t> ValueBits;

    /// Makes room for slots below ACount; new slots are Null (their values read as zero or empty).
    void Reserve(std::size_t ACount)
    {
        ValueBits.Reserve((ACount + 63) / 64);
        switch (Kind)
        {
        case TColumnKind::Int32:
            Int32s.Reserve(ACount);
            break;
        case TColumnKind::Int64:
            Int64s.Reserve(ACount);
            break;
        case TColumnKind::Float:
            Floats.Reserve(ACount);
            break;
        case TColumnKind::Bool:
            Bools.Reserve(ACount);
            break;
        case TColumnKind::Text:
            TextPlaces.Reserve(ACount);
            break;
        case TColumnKind::Variant:
            if (Variants.size() < ACount)
                Variants.resize(ACount);
            break;
        }
    }

    bool IsNull(std::size_t ASlot) const noexcept { return ((ValueBits[ASlot >> 6] >> (ASlot & 63)) & 1) == 0; }
    void SetNull(std::size_t ASlot, bool ANull) noexcept
    {
        const std::uint64_t Bit = std::uint64_t{1} << (ASlot & 63);
        std::uint64_t& Word = ValueBits[ASlot >> 6];
        Word = ANull ? Word & ~Bit : Word | Bit;
    }
    /// SetNull(ASlot, false) for a slot known to be Null.
    void MarkValue(std::size_t ASlot) noexcept { ValueBits[ASlot >> 6] |= std::uint64_t{1} << (ASlot & 63); }

    void Write(std::size_t ASlot, const TVariant& AValue)
    {
        const bool Null = AValue.IsNull() || AValue.IsEmpty();
        SetNull(ASlot, Null);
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

    std::string_view Text(std::size_t ASlot) const noexcept { return Texts.At(TextPlaces[ASlot]); }

    /// SetText for a slot that has no text yet.
    void AppendText(std::size_t ASlot, std::string_view AText)
    {
        CheckTextLength(AText);
        TextPlaces[ASlot] = Texts.Append(AText);
    }

    void SetText(std::size_t ASlot, std::string_view AText)
    {
        CheckTextLength(AText);
        // Edits rarely make a text longer: the place is reused when the new text fits it.
        TextPlaces[ASlot] = Texts.Replace(TextPlaces[ASlot], AText);
    }

    static void CheckTextLength(std::string_view AText)
    {
        if (AText.size() > std::numeric_limits<std::uint32_t>::max())
            throw ERangeError("Text ist für die Speichertabelle zu lang");
    }

    TVariant Read(std::size_t ASlot) const
    {
        if (IsNull(ASlot))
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

/// The column kind that holds values of the variant type AVarType; a variant column for a field type
/// whose values keep their own type (varEmpty).
TColumnKind ColumnKindOf(std::uint16_t AVarType) noexcept
{
    switch (AVarType)
    {
    case varSmallint:
    case varShortInt:
    case varByte:
    case varWord:
    case varInteger:
        return TColumnKind::Int32;
    case varLongWord:
    case varInt64:
    case varCurrency:
        return TColumnKind::Int64;
    case varDouble:
    case varDate:
        return TColumnKind::Float;
    case varBoolean:
        return TColumnKind::Bool;
    case varUString:
        return TColumnKind::Text;
    default:
        return TColumnKind::Variant;
    }
}

void SetKind(TColumn& AColumn, TFieldType AType)
{
    // A column holds what the field class converts to, so a new field type needs no case here.
    AColumn.VarType = FieldTypeTraits(AType).VarType;
    AColumn.Kind = ColumnKindOf(AColumn.VarType);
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
    const bool Null = AColumn.IsNull(ASlot);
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
    const bool NullA = AColumn.IsNull(A), NullB = AColumn.IsNull(B);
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

/// The slots of the rows in their order. While the rows are the slots 0, 1, 2, ... (a table that was
/// only appended to, as a copy fills it) the order is kept as the number of rows alone, so that a large
/// copy neither writes nor holds an array of its order; the first change of another kind lists the
/// slots.
class TRowOrder
{
  public:
    using TSlots = std::vector<std::uint32_t, TLargeAllocator<std::uint32_t>>;

    std::size_t Size() const noexcept { return FListed ? FSlots.size() : FCount; }
    std::uint32_t operator[](std::size_t ARow) const noexcept
    {
        return FListed ? FSlots[ARow] : static_cast<std::uint32_t>(ARow);
    }
    /// True while row n is slot n.
    bool BySlotNumber() const noexcept { return !FListed; }
    /// The listed slots, when not BySlotNumber().
    const TSlots& Listed() const noexcept { return FSlots; }

    void Append(std::uint32_t ASlot)
    {
        if (!FListed && ASlot == FCount)
            ++FCount;
        else
            Slots().push_back(ASlot);
    }

    /// The slots as an array, for changes other than appending the next slot.
    TSlots& Slots()
    {
        if (!FListed)
        {
            FSlots.resize(FCount);
            std::iota(FSlots.begin(), FSlots.end(), std::uint32_t{0});
            FListed = true;
        }
        return FSlots;
    }

  private:
    bool FListed = false;
    std::size_t FCount = 0;
    TSlots FSlots;
};

} // namespace

/// The rows: columns indexed by slot, and the order of the slots (by the index, or by appending).
/// Deleted slots are cleared and never reused until the table is emptied, so a bookmark (a slot)
/// never points to another row.
struct TnuvMemTable::TImpl
{
    std::vector<TColumn> Columns;
    TRowOrder Order;
    std::uint32_t Slots = 0;
    /// Slots the columns have room for; they grow by a chunk at a time.
    std::size_t Capacity = 0;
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
        Order = TRowOrder();
        Slots = 0;
        Capacity = 0;
        OrderBySlot = true;
    }

    bool Less(std::uint32_t A, std::uint32_t B) const
    {
        const int Result = CompareSlots(Columns[IndexColumn], A, B);
        return Result < 0 || (Result == 0 && A < B);
    }

    void Sort()
    {
        OrderBySlot = IndexColumn < 0;
        if (OrderBySlot && Order.BySlotNumber())
            return; // slot order already, and kept as a count
        TRowOrder::TSlots& Listed = Order.Slots();
        if (OrderBySlot)
            std::sort(Listed.begin(), Listed.end());
        else
            std::sort(Listed.begin(), Listed.end(), [this](std::uint32_t A, std::uint32_t B) { return Less(A, B); });
    }

    /// Position where ASlot belongs in the index order (after rows with an equal key).
    std::size_t IndexPosition(std::uint32_t ASlot)
    {
        const TRowOrder::TSlots& Listed = Order.Slots();
        const auto It = std::upper_bound(Listed.begin(), Listed.end(), ASlot,
                                         [this](std::uint32_t A, std::uint32_t B) { return Less(A, B); });
        return static_cast<std::size_t>(It - Listed.begin());
    }

    /// Position of the first row whose index key equals AKey, or -1.
    std::int64_t FindKey(const TKey& AKey)
    {
        const TColumn& Column = Columns[IndexColumn];
        const TRowOrder::TSlots& Listed = Order.Slots();
        const auto It = std::lower_bound(Listed.begin(), Listed.end(), AKey, [&](std::uint32_t ASlot, const TKey& K) {
            return CompareSlotKey(Column, ASlot, K) < 0;
        });
        if (It == Listed.end() || CompareSlotKey(Column, *It, AKey) != 0)
            return -1;
        return It - Listed.begin();
    }

    std::uint32_t NewSlot()
    {
        if (Slots == std::numeric_limits<std::uint32_t>::max())
            throw EDatabaseError("Die Speichertabelle kann keine weiteren Zeilen aufnehmen");
        if (Slots == Capacity)
        {
            Capacity += TChunkedArray<std::int32_t>::ChunkSize;
            for (TColumn& Column : Columns)
                Column.Reserve(Capacity);
        }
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
    std::swap(Impl.Capacity, Source.Capacity);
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
    FImpl->Columns.clear();
    FImpl->Columns.resize(static_cast<std::size_t>(FieldDefs().Count()));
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
    return static_cast<std::int64_t>(FImpl->Order.Size());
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
        Impl.Order.Slots().erase(Impl.Order.Slots().begin() + ARow);
    }
    std::size_t Position = Impl.Order.Size();
    if (Impl.IndexColumn >= 0)
        Position = Impl.IndexPosition(Slot);
    else if (AInsertBefore >= 0 && AInsertBefore < static_cast<std::int64_t>(Impl.Order.Size()))
    {
        Position = static_cast<std::size_t>(AInsertBefore);
        Impl.OrderBySlot = false;
    }
    if (Impl.IndexColumn < 0 && Position == Impl.Order.Size())
        Impl.Order.Append(Slot);
    else
        Impl.Order.Slots().insert(Impl.Order.Slots().begin() + static_cast<std::ptrdiff_t>(Position), Slot);
    return static_cast<std::int64_t>(Position);
}

void TnuvMemTable::InternalDelete(std::int64_t ARow)
{
    TImpl& Impl = *FImpl;
    const std::uint32_t Slot = Impl.Order[static_cast<std::size_t>(ARow)];
    for (TColumn& Column : Impl.Columns)
        Column.Write(Slot, TVariant::Null());
    Impl.Order.Slots().erase(Impl.Order.Slots().begin() + ARow);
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
    if (Impl.Order.BySlotNumber())
        return Slot < Impl.Order.Size() ? static_cast<std::int64_t>(Slot) : -1;
    const TRowOrder::TSlots& Listed = Impl.Order.Listed();
    auto First = Listed.begin();
    auto Last = Listed.end();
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
    return It == Last ? -1 : It - Listed.begin();
}

std::int64_t TnuvMemTable::InternalLocate(int AFieldNo, const TVariant& AValue)
{
    TImpl& Impl = *FImpl;
    const TColumn& Column = Impl.Columns[AFieldNo];
    const TKey Key = MakeKey(Column, AValue);
    if (AFieldNo == Impl.IndexColumn)
        return Impl.FindKey(Key);
    for (std::size_t Row = 0; Row < Impl.Order.Size(); ++Row)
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

namespace
{

/// How a value of a field's own kind goes into its column without the field converting it: the
/// conversion the field's class applies to such a value is known and done here.
enum class TDirectWrite : std::uint8_t
{
    None,
    Text,     // a text into a text field
    Integer,  // a whole number into a 32-bit integer field
    Currency, // a currency value into a currency or BCD field
    Double,   // a double into a float field
    DateTime, // a date-time into a date-time field
    Date,     // a date-time into a date field: the day
    Boolean   // a boolean into a boolean field
};

/// True when AField is of the class the factory makes for its type.
bool IsStandardField(const TField& AField)
{
    try
    {
        return typeid(AField) == typeid(*CreateField(AField.DataType()));
    }
    catch (const EDatabaseError&)
    {
        return false; // a type the factory does not make
    }
}

TDirectWrite DirectWriteOf(const TField& AField, TColumnKind AKind)
{
    // Only a field of the standard class for its type converts as known here.
    if (!IsStandardField(AField))
        return TDirectWrite::None;
    if (AKind == TColumnKind::Text)
        return TDirectWrite::Text;
    switch (AField.DataType())
    {
    case TFieldType::ftInteger:
        return TDirectWrite::Integer;
    case TFieldType::ftCurrency:
    case TFieldType::ftBCD:
        return TDirectWrite::Currency;
    case TFieldType::ftFloat:
        return TDirectWrite::Double;
    case TFieldType::ftDateTime:
    case TFieldType::ftTimeStamp:
        return TDirectWrite::DateTime;
    case TFieldType::ftDate:
        return TDirectWrite::Date;
    case TFieldType::ftBoolean:
        return TDirectWrite::Boolean;
    case TFieldType::ftUnknown:
    case TFieldType::ftString:
    case TFieldType::ftSmallint:
    case TFieldType::ftWord:
    case TFieldType::ftTime:
    case TFieldType::ftBytes:
    case TFieldType::ftVarBytes:
    case TFieldType::ftAutoInc:
    case TFieldType::ftBlob:
    case TFieldType::ftMemo:
    case TFieldType::ftGraphic:
    case TFieldType::ftFmtMemo:
    case TFieldType::ftParadoxOle:
    case TFieldType::ftDBaseOle:
    case TFieldType::ftTypedBinary:
    case TFieldType::ftCursor:
    case TFieldType::ftFixedChar:
    case TFieldType::ftWideString:
    case TFieldType::ftLargeint:
    case TFieldType::ftADT:
    case TFieldType::ftArray:
    case TFieldType::ftReference:
    case TFieldType::ftDataSet:
    case TFieldType::ftOraBlob:
    case TFieldType::ftOraClob:
    case TFieldType::ftVariant:
    case TFieldType::ftInterface:
    case TFieldType::ftIDispatch:
    case TFieldType::ftGuid:
    case TFieldType::ftFMTBcd:
    case TFieldType::ftFixedWideChar:
    case TFieldType::ftWideMemo:
    case TFieldType::ftOraTimeStamp:
    case TFieldType::ftOraInterval:
    case TFieldType::ftLongWord:
    case TFieldType::ftShortint:
    case TFieldType::ftByte:
    case TFieldType::ftExtended:
    case TFieldType::ftConnection:
    case TFieldType::ftParams:
    case TFieldType::ftStream:
    case TFieldType::ftTimeStampOffset:
    case TFieldType::ftObject:
    case TFieldType::ftSingle:
        break;
    }
    return TDirectWrite::None; // the field converts every value
}

bool IsIntegerOfInt32(std::uint16_t AType) noexcept
{
    return AType == varInteger || AType == varSmallint || AType == varShortInt || AType == varByte || AType == varWord;
}

/// Writes AValue (neither Null nor varEmpty) into ASlot, a new slot, when it is of the kind ADirect
/// takes; false when the field must convert it. Inlined: a copy makes this call for every value.
[[gnu::always_inline]] inline bool WriteDirect(TColumn& AColumn, std::size_t ASlot, TDirectWrite ADirect,
                                               const TDataSet::TStoredValue& AValue)
{
    const std::uint16_t Type = AValue.VarType;
    switch (ADirect)
    {
    case TDirectWrite::None:
        return false;
    case TDirectWrite::Text:
        if (Type != varUString)
            return false;
        AColumn.AppendText(ASlot, AValue.Text);
        break;
    case TDirectWrite::Integer:
        if (!IsIntegerOfInt32(Type) || AValue.Integer < std::numeric_limits<std::int32_t>::min() ||
            AValue.Integer > std::numeric_limits<std::int32_t>::max())
            return false; // the field converts, or raises its range error
        AColumn.Int32s[ASlot] = static_cast<std::int32_t>(AValue.Integer);
        break;
    case TDirectWrite::Currency:
        if (Type != varCurrency)
            return false;
        AColumn.Int64s[ASlot] = AValue.Integer;
        break;
    case TDirectWrite::Double:
        if (Type != varDouble)
            return false;
        AColumn.Floats[ASlot] = AValue.Float;
        break;
    case TDirectWrite::DateTime:
    case TDirectWrite::Date:
        if (Type != varDate)
            return false;
        AColumn.Floats[ASlot] = ADirect == TDirectWrite::Date ? std::trunc(AValue.Float) : AValue.Float;
        break;
    case TDirectWrite::Boolean:
        if (Type != varBoolean)
            return false;
        AColumn.Bools[ASlot] = AValue.Boolean;
        break;
    }
    AColumn.MarkValue(ASlot);
    return true;
}

/// AValue (neither Null nor empty) in the form WriteDirect takes, as far as it is of a kind WriteDirect
/// writes; varEmpty for every other kind.
TDataSet::TStoredValue StoredOf(const TVariant& AValue)
{
    TDataSet::TStoredValue Stored;
    const std::uint16_t Type = AValue.VarType();
    if (const std::string* Text = AValue.StringPtr())
    {
        Stored.VarType = varUString;
        Stored.Text = *Text;
    }
    else if (IsIntegerOfInt32(Type))
    {
        Stored.VarType = Type;
        Stored.Integer = AValue.AsInt64();
    }
    else if (Type == varCurrency)
    {
        Stored.VarType = Type;
        Stored.Integer = AValue.AsCurrencyScaled();
    }
    else if (Type == varDouble || Type == varDate)
    {
        Stored.VarType = Type;
        Stored.Float = Type == varDate ? AValue.AsDateTime() : AValue.AsDouble();
    }
    else if (Type == varBoolean)
    {
        Stored.VarType = Type;
        Stored.Boolean = AValue.AsBoolean();
    }
    return Stored;
}

} // namespace

struct TnuvMemTable::TAppender::TTarget
{
    const TField* Field;
    TColumn* Column;
    TDirectWrite Direct;
};

TnuvMemTable::TAppender::TAppender(TnuvMemTable& ATable) : FTable(ATable)
{
    FTable.CheckBrowseMode();
    for (const TField& Field : FTable.Fields())
    {
        TColumn& Column = FTable.FImpl->Columns[static_cast<std::size_t>(Field.FieldNo())];
        FTargets.push_back({&Field, &Column, DirectWriteOf(Field, Column.Kind)});
    }
    for (const TTarget& Target : FTargets)
        if (Target.Field->Required())
            FRequired.push_back(&Target);
}

TnuvMemTable::TAppender::~TAppender() = default;

void TnuvMemTable::TAppender::BeginRow()
{
    FSlot = FTable.FImpl->NewSlot();
}

// A new slot is Null in every column, so a Null value needs no write.

void TnuvMemTable::TAppender::SetValue(int AIndex, const TVariant& AValue)
{
    if (AValue.IsNull() || AValue.IsEmpty())
        return;
    const TTarget& Target = FTargets[static_cast<std::size_t>(AIndex)];
    if (!WriteDirect(*Target.Column, FSlot, Target.Direct, StoredOf(AValue)))
        Target.Column->Write(FSlot, Target.Field->ConvertValue(AValue));
}

void TnuvMemTable::TAppender::SetStoredValues(std::span<const int> AIndexes,
                                              std::span<const TDataSet::TStoredValue> AValues)
{
    for (std::size_t I = 0; I < AIndexes.size(); ++I)
    {
        const TDataSet::TStoredValue& Value = AValues[I];
        if (Value.VarType == varNull || Value.VarType == varEmpty)
            continue;
        const TTarget& Target = FTargets[static_cast<std::size_t>(AIndexes[I])];
        if (!WriteDirect(*Target.Column, FSlot, Target.Direct, Value))
            Target.Column->Write(FSlot, Target.Field->ConvertValue(Value.ToVariant()));
    }
}

void TnuvMemTable::TAppender::PostRow()
{
    TImpl& Impl = *FTable.FImpl;
    for (const TTarget* Target : FRequired)
        if (Target->Column->IsNull(FSlot))
            throw EDatabaseError(nuvFormat(SFieldRequired, {Target->Field->FieldName()}));
    std::size_t Position = Impl.Order.Size();
    if (Impl.IndexColumn < 0)
        Impl.Order.Append(FSlot);
    else
    {
        Position = Impl.IndexPosition(FSlot);
        Impl.Order.Slots().insert(Impl.Order.Slots().begin() + static_cast<std::ptrdiff_t>(Position), FSlot);
    }
    FTable.SetCurrentRow(static_cast<std::int64_t>(Position));
}

void TnuvMemTable::MarkSinglePrecision(int AIndex)
{
    auto* Float = AIndex >= 0 && AIndex < Fields().Count() ? dynamic_cast<TFloatField*>(&Fields()[AIndex]) : nullptr;
    if (Float && Float->DataType() == TFieldType::ftFloat)
        Float->SetSinglePrecision(true);
}

void TnuvMemTable::WidenIntegerField(int AIndex)
{
    const auto* Narrow =
        AIndex >= 0 && AIndex < Fields().Count() ? dynamic_cast<const TIntegerField*>(&Fields()[AIndex]) : nullptr;
    if (!Narrow)
        return;
    auto Wide = std::make_unique<TLargeintField>();
    Wide->SetFieldName(Narrow->FieldName());
    Wide->SetDisplayLabel(Narrow->DisplayLabel());
    Wide->SetVisible(Narrow->Visible());
    Wide->SetRequired(Narrow->Required());
    Wide->SetReadOnly(Narrow->ReadOnly());
    Wide->SetDisplayFormat(Narrow->DisplayFormat());
    Wide->SetEditFormat(Narrow->EditFormat());
    ReplaceField(AIndex, std::move(Wide));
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
    const TFields& Source = ASource.Fields();
    TAppender Appender(*this);
    int Count = 0;
    while (!ASource.Eof())
    {
        // A row that raises is not added; the rows copied so far stay.
        Appender.BeginRow();
        for (int I = 0; I < Fields().Count(); ++I)
            Appender.SetValue(I, Source[I].AsVariant());
        Appender.PostRow();
        ASource.Next();
        ++Count;
    }
    return Count;
}

} // namespace nuv
