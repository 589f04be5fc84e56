#include "dal/firebird/nuvFbQueryDataSet.h"
#include "foundation/nuvString.h"

#include "dal/firebird/nuvFbRowStorage.h"
#include "dal/nuvDALQuery.h"

#include "dal/nuvDALMessages.h"
#include "dal/firebird/nuvFbScript.h"
#include "dal/firebird/nuvFbStatement.h"
#include "dal/nuvSQLText.h"
#include "foundation/nuvException.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

namespace nuv
{

namespace
{

using nuvfb::AllocateRows;
using nuvfb::TFbColumn;
using nuvfb::TFbColumnKind;
using nuvfb::TRowStorage;
using nuvfb::TTextArena;

// Rows per batch when none is set: about 4 MB of messages, at least 64 rows.
constexpr std::size_t BatchBytes = 4u << 20;

} // namespace

// ---------------------------------------------------------------------------------------------

struct TnuvFbQueryDataSet::TImpl final : nuvfb::TFbTransactionUser
{
    nuvfb::TFbDatabase* Database = nullptr;
    std::string SQL;
    TnuvDALParamValues Params;
    /// Whether SQL is one statement with named placeholders, worked out once per text: the answer
    /// takes a pass over the text for the placeholders and another for the statements.
    mutable std::optional<bool> OneStatementWithPlaceholders;

    // The prepared statement stays prepared across Close/Open while the text does not change.
    std::unique_ptr<nuvfb::TFbStatement> Statement;
    std::vector<std::string> PlaceholderNames;
    bool Registered = false;
    /// The field definitions and the row layout are those of Statement: kept across Close and Open, and
    /// worked out anew for the next statement prepared.
    bool LaidOut = false;

    // Fetched rows, in batches of BatchRows rows. A row is the client's message with the varchar slots
    // (sized for the longest text, four bytes per character) replaced by offset and length into the
    // batch's texts, which keeps memory near the size of the data. A batch fetched while reading
    // forward-only has texts of its own, let go with it; the texts of the others lie in KeptTexts.
    struct TBatch
    {
        TRowStorage Rows;
        std::string OwnTexts;
        const char* KeptTexts = nullptr; ///< where the batch's texts begin in KeptTexts
        std::size_t TextsLength = 0;
        bool InKeptTexts = false;

        const char* Texts() const noexcept { return InKeptTexts ? KeptTexts : OwnTexts.data(); }
    };
    std::vector<TBatch> Batches;
    TTextArena KeptTexts;
    /// Held batches whose texts lie in KeptTexts: when the last is let go, so are KeptTexts.
    std::size_t BatchesInKeptTexts = 0;
    /// Batches before this one were let go by forward-only reading (their entries stay, empty, so that
    /// a row's batch is still found by its position).
    std::size_t FirstHeldBatch = 0;
    /// The last batch let go, kept for the next fetch: reading forward-only then reuses one buffer
    /// instead of handing a batch back to the allocator and asking for the next.
    TBatch Spare;
    std::size_t BatchRows = 0;
    std::size_t RequestedBatchRows = 0;
    std::int64_t RowCount = 0;
    std::vector<std::string> Blobs;
    bool AllFetched = true;
    // Kept apart from the statement: the rows stay readable after the statement is released.
    std::vector<TFbColumn> Stored; // the stored row layout
    std::size_t RowLength = 0;
    std::unique_ptr<unsigned char[]> Message;

    // How a message becomes a stored row, worked out when the dataset opens. Fixed-width values are
    // copied together with their null flags as they lie in the message, neighbours in one move; of a
    // text, the null flag is copied, the characters go to the batch's Texts and the row's slot holds
    // their offset and length.
    struct TBlockCopy
    {
        std::size_t From;
        std::size_t To;
        std::size_t Length;
    };
    struct TTextCopy
    {
        std::size_t From;
        std::size_t FromNull;
        std::size_t To;
        std::size_t ToNull;
    };
    std::vector<TBlockCopy> BlockCopies;
    std::vector<TTextCopy> TextCopies;
    /// A text's slot in the row: its place in the batch's texts (32 bits) and its length in bytes (16 bits,
    /// as the message gives it), followed by its null flag.
    static constexpr std::size_t TextSlotLength = 6;

    void Layout(const std::vector<TFbColumn>& AColumns, std::size_t AMessageLength)
    {
        Stored = AColumns;
        BlockCopies.clear();
        TextCopies.clear();
        // Zero-filled once: a block also copies the padding between its values.
        Message.reset(new unsigned char[std::max<std::size_t>(AMessageLength, 1)]());
        std::size_t Pos = 0;
        PlaceFixedColumns(Pos);
        PlaceTextColumns(Pos);
        RowLength = std::max<std::size_t>(Pos, 1);
    }

    /// A fixed-width column spans its value and its null flag; spans in message order that lie less than
    /// a word apart share a block. Blocks and rows follow one another without padding: every value is read
    /// with a load that needs no alignment, and a row that touches less memory costs less to keep.
    void PlaceFixedColumns(std::size_t& APos)
    {
        std::vector<TFbColumn*> Fixed;
        for (TFbColumn& Column : Stored)
            if (Column.Kind != TFbColumnKind::Varchar)
                Fixed.push_back(&Column);
        auto SpanStart = [](const TFbColumn* AColumn) { return std::min(AColumn->Offset, AColumn->NullOffset); };
        std::sort(Fixed.begin(), Fixed.end(),
                  [&](const TFbColumn* A, const TFbColumn* B) { return SpanStart(A) < SpanStart(B); });
        for (TFbColumn* Column : Fixed)
        {
            const std::size_t Start = SpanStart(Column);
            const std::size_t End = std::max<std::size_t>(Column->Offset + Column->Length, Column->NullOffset + 2);
            if (BlockCopies.empty() || Start >= BlockCopies.back().From + BlockCopies.back().Length + 8)
            {
                BlockCopies.push_back(TBlockCopy{Start, APos, 0});
            }
            TBlockCopy& Block = BlockCopies.back();
            Block.Length = std::max(Block.Length, End - Block.From);
            Column->Offset = static_cast<unsigned>(Block.To + (Column->Offset - Block.From));
            Column->NullOffset = static_cast<unsigned>(Block.To + (Column->NullOffset - Block.From));
            APos = Block.To + Block.Length;
        }
    }

    void PlaceTextColumns(std::size_t& APos)
    {
        for (TFbColumn& Column : Stored)
        {
            if (Column.Kind != TFbColumnKind::Varchar)
                continue;
            TextCopies.push_back(TTextCopy{Column.Offset, Column.NullOffset, APos, APos + TextSlotLength});
            Column.Offset = static_cast<unsigned>(APos);
            Column.NullOffset = static_cast<unsigned>(APos + TextSlotLength);
            APos += TextSlotLength + 2;
        }
    }

    /// AAppendText(characters, length) stores a text and returns its place in the batch's texts.
    template <class TAppendText>
    void StoreRow(const unsigned char* AMessage, unsigned char* ARow, TAppendText&& AAppendText) const
    {
        for (const TBlockCopy& Block : BlockCopies)
            std::memcpy(ARow + Block.To, AMessage + Block.From, Block.Length);
        for (const TTextCopy& Text : TextCopies)
        {
            std::memcpy(ARow + Text.ToNull, AMessage + Text.FromNull, 2);
            if (AMessage[Text.FromNull] || AMessage[Text.FromNull + 1])
                continue;
            std::uint16_t Length;
            std::memcpy(&Length, AMessage + Text.From, 2);
            const std::uint32_t Place = AAppendText(AMessage + Text.From + 2, Length);
            std::memcpy(ARow + Text.To, &Place, sizeof Place);
            std::memcpy(ARow + Text.To + sizeof Place, &Length, sizeof Length);
        }
    }

    ~TImpl() { ReleaseStatement(); }

    void Register()
    {
        if (!Registered && Database)
        {
            Database->AddUser(this);
            Registered = true;
        }
    }
    void ReleaseStatement() noexcept
    {
        Statement.reset();
        LaidOut = false;
        if (Registered && Database)
            Database->RemoveUser(this);
        Registered = false;
    }

    void Prepare()
    {
        if (!Database)
            throw EDatabaseError("Datenbank nicht zugewiesen");
        if (Statement)
            return;
        nuvdal::TSQLParamText Text = nuvdal::TranslateNamedParams(SQL, nuvdal::FirebirdSQL);
        Register();
        Statement = std::make_unique<nuvfb::TFbStatement>(*Database, Text.SQL);
        PlaceholderNames = std::move(Text.Names);
    }

    std::vector<TVariant> ParamValues() const { return Params.ValuesFor(PlaceholderNames); }

    void ClearRows() noexcept
    {
        ForgetCachedRow();
        Batches.clear();
        FirstHeldBatch = 0;
        Spare = TBatch{};
        KeptTexts.Clear();
        BatchesInKeptTexts = 0;
        Blobs.clear();
        RowCount = 0;
        AllFetched = true;
    }

    /// An empty batch: the spare one when there is one, else a new one.
    TBatch TakeSpareBatch()
    {
        TBatch Batch = std::move(Spare);
        Spare = TBatch{};
        if (!Batch.Rows)
            Batch.Rows = AllocateRows(BatchRows * RowLength, !Batches.empty());
        Batch.OwnTexts.clear();
        Batch.InKeptTexts = false;
        return Batch;
    }

    /// Fetches up to BatchRows rows into ABatch; returns their number.
    template <class TAppendText> std::size_t FetchRows(TBatch& ABatch, TAppendText&& AAppendText)
    {
        std::size_t Rows = 0;
        for (; Rows < BatchRows; ++Rows)
        {
            if (!Statement->FetchNext(Message.get(), Blobs))
            {
                AllFetched = true;
                break;
            }
            StoreRow(Message.get(), ABatch.Rows.get() + Rows * RowLength, AAppendText);
        }
        return Rows;
    }

    /// Fetches the next batch; AOwnTexts (reading forward-only) gives it texts of its own, as the first
    /// batch has: a small result then holds no huge page, nor does a dataset that is read forward-only
    /// after it opened (as the data object's copy reads).
    bool FetchBatch(bool AOwnTexts)
    {
        if (AllFetched)
            return false;
        if (!Statement || !Statement->CursorOpen())
        {
            AllFetched = true; // the cursor went with its transaction or attachment
            return false;
        }
        TBatch Batch = TakeSpareBatch();
        const std::size_t Rows = AOwnTexts || Batches.empty() ? FetchOwnTexts(Batch) : FetchKeptTexts(Batch);
        if (Rows == 0)
            return false;
        ForgetCachedRow(); // a batch's short texts move with it
        Batches.push_back(std::move(Batch));
        RowCount += static_cast<std::int64_t>(Rows);
        return true;
    }

    std::size_t FetchOwnTexts(TBatch& ABatch)
    {
        std::string& Texts = ABatch.OwnTexts;
        // Batches hold texts of similar length: room for the previous batch's texts and an eighth more
        // spares growing the buffer step by step.
        if (!Batches.empty())
            Texts.reserve(Batches.back().TextsLength + Batches.back().TextsLength / 8);
        const std::size_t Rows = FetchRows(ABatch, [&](const unsigned char* AText, std::size_t ALength) {
            const auto Place = static_cast<std::uint32_t>(Texts.size());
            Texts.append(reinterpret_cast<const char*>(AText), ALength);
            return Place;
        });
        if (Rows < BatchRows)
            Texts.shrink_to_fit(); // the last batch: give back the room its few rows did not use
        ABatch.TextsLength = Texts.size();
        return Rows;
    }

    std::size_t FetchKeptTexts(TBatch& ABatch)
    {
        KeptTexts.BeginBatch();
        const std::size_t Rows = FetchRows(
            ABatch, [&](const unsigned char* AText, std::size_t ALength) { return KeptTexts.Append(AText, ALength); });
        ABatch.KeptTexts = KeptTexts.BatchTexts();
        ABatch.TextsLength = KeptTexts.BatchLength();
        ABatch.InKeptTexts = true;
        if (Rows > 0)
            ++BatchesInKeptTexts;
        return Rows;
    }

    /// Lets go of the batches that lie wholly before ARow; returns the first row still held.
    std::int64_t ReleaseRows(std::int64_t ARow) noexcept
    {
        const std::size_t Before = std::min(static_cast<std::size_t>(ARow) / BatchRows, Batches.size());
        ForgetCachedRow();
        for (; FirstHeldBatch < Before; ++FirstHeldBatch)
        {
            if (Batches[FirstHeldBatch].InKeptTexts && --BatchesInKeptTexts == 0)
                KeptTexts.Clear();
            Spare = std::move(Batches[FirstHeldBatch]);
        }
        return static_cast<std::int64_t>(FirstHeldBatch * BatchRows);
    }

    // The row last read and where it lies: the fields of a row are read one after the other, so finding
    // the row (a division by the batch size) is done once per row, not once per value. Forgotten whenever
    // the batches change.
    mutable std::int64_t CachedRow = -1;
    mutable const unsigned char* CachedRowData = nullptr;
    mutable const char* CachedTexts = nullptr;

    void ForgetCachedRow() const noexcept { CachedRow = -1; }

    void FindRow(std::int64_t ARow) const
    {
        const auto Index = static_cast<std::size_t>(ARow);
        const TBatch& Batch = Batches[Index / BatchRows];
        CachedRowData = Batch.Rows.get() + (Index % BatchRows) * RowLength;
        CachedTexts = Batch.Texts();
        CachedRow = ARow;
    }

    TVariant Value(std::int64_t ARow, int AFieldNo) const
    {
        if (ARow != CachedRow)
            FindRow(ARow);
        const TFbColumn& Column = Stored[static_cast<std::size_t>(AFieldNo)];
        std::string_view Text;
        if (Column.Kind == TFbColumnKind::Varchar && KeptText(Column, Text))
            return TVariant(Text);
        return nuvfb::ReadColumn(Column, CachedRowData, Blobs);
    }

    /// In the cached row: a VARCHAR value as the characters kept in the row's texts, a fixed-width value
    /// as decoded from the row; every other column is varEmpty.
    void StoredValue(int AFieldNo, TDataSet::TStoredValue& AValue) const
    {
        const TFbColumn& Column = Stored[static_cast<std::size_t>(AFieldNo)];
        if (Column.Kind != TFbColumnKind::Varchar)
            nuvfb::ReadStoredColumn(Column, CachedRowData, AValue);
        else if (KeptText(Column, AValue.Text))
            AValue.VarType = varUString;
        else
            AValue.VarType = varNull;
    }

    /// The characters of the VARCHAR column AColumn in the cached row, as the row's texts keep them; false
    /// for Null.
    bool KeptText(const TFbColumn& AColumn, std::string_view& AText) const
    {
        const unsigned char* Row = CachedRowData;
        if (Row[AColumn.NullOffset] || Row[AColumn.NullOffset + 1])
            return false;
        std::uint32_t Place;
        std::uint16_t Length;
        std::memcpy(&Place, Row + AColumn.Offset, sizeof Place);
        std::memcpy(&Length, Row + AColumn.Offset + sizeof Place, sizeof Length);
        AText = std::string_view(CachedTexts + Place, Length);
        return true;
    }

    void StoredValues(std::int64_t ARow, std::span<const int> AFieldNos,
                      std::span<TDataSet::TStoredValue> AValues) const
    {
        if (ARow != CachedRow)
            FindRow(ARow);
        for (std::size_t I = 0; I < AFieldNos.size(); ++I)
            StoredValue(AFieldNos[I], AValues[I]);
    }

    // The cursor lives in the default transaction: before that ends, keep what is left of the result.
    void BeforeTransactionEnd() override
    {
        if (Statement && Statement->CursorOpen())
        {
            while (FetchBatch(false))
            {
            }
            Statement->CloseCursor();
        }
    }
    void BeforeDisconnect() override
    {
        BeforeTransactionEnd();
        ReleaseStatement();
    }
};

TnuvFbQueryDataSet::TnuvFbQueryDataSet() : FImpl(std::make_unique<TImpl>()) {}

TnuvFbQueryDataSet::~TnuvFbQueryDataSet()
{
    Close();
}

void TnuvFbQueryDataSet::SetDatabase(nuvfb::TFbDatabase* ADatabase)
{
    if (ADatabase == FImpl->Database)
        return;
    Close();
    FImpl->ReleaseStatement();
    FImpl->Database = ADatabase;
}

nuvfb::TFbDatabase* TnuvFbQueryDataSet::Database() const noexcept
{
    return FImpl->Database;
}

const std::string& TnuvFbQueryDataSet::SQL() const noexcept
{
    return FImpl->SQL;
}

void TnuvFbQueryDataSet::SetSQL(std::string AText)
{
    Close();
    if (AText == FImpl->SQL)
        return;
    FImpl->ReleaseStatement();
    FImpl->SQL = std::move(AText);
    FImpl->OneStatementWithPlaceholders.reset();
    FImpl->Params.Clear();
}

void TnuvFbQueryDataSet::SetParamValue(std::string_view AName, const TVariant& AValue)
{
    FImpl->Params.Set(AName, AValue);
}

std::int64_t TnuvFbQueryDataSet::ExecSQL()
{
    Close();
    FImpl->Prepare();
    nuvfb::TFbDatabase& Database = *FImpl->Database;
    // Outside an explicit transaction a command is committed at once, as a script's statements are.
    const bool Explicit = Database.InExplicitTransaction();
    try
    {
        FImpl->Statement->Execute(FImpl->ParamValues());
        if (!Explicit)
            Database.CommitRetaining();
        return FImpl->Statement->RowsAffected();
    }
    catch (...)
    {
        if (!Explicit)
        {
            try
            {
                Database.RollbackRetaining();
            }
            catch (...)
            {
                // The statement's own error is the one to report.
            }
        }
        throw;
    }
}

bool TnuvFbQueryDataSet::HasParamValuesToBind() const
{
    if (FImpl->Params.IsEmpty())
        return false;
    std::optional<bool>& Answer = FImpl->OneStatementWithPlaceholders;
    if (!Answer)
        Answer = !nuvdal::TranslateNamedParams(FImpl->SQL, nuvdal::FirebirdSQL).Names.empty() &&
                 nuvfb::SplitScript(FImpl->SQL).size() == 1;
    return *Answer;
}

void TnuvFbQueryDataSet::Prepare()
{
    FImpl->Prepare();
}

void TnuvFbQueryDataSet::SetFetchBatchRows(int ARows) noexcept
{
    FImpl->RequestedBatchRows = ARows > 0 ? static_cast<std::size_t>(ARows) : 0;
}

void TnuvFbQueryDataSet::InternalOpen()
{
    TImpl& Impl = *FImpl;
    Impl.Prepare();
    if (!Impl.Statement->HasResult())
        throw EDatabaseError("Die Anweisung liefert keine Ergebnismenge");
    const std::vector<TFbColumn>& Columns = Impl.Statement->Columns();
    if (!Impl.LaidOut || FieldDefs().Count() != static_cast<int>(Columns.size()))
    {
        FieldDefs().Clear();
        for (const TFbColumn& Column : Columns)
        {
            const TFieldDef Def = nuvfb::FieldDefOf(Column);
            TFieldDef& Added = FieldDefs().Add(Def.Name, Def.DataType, Def.Size, Column.NotNull);
            Added.Precision = Def.Precision;
            Added.SinglePrecision = Def.SinglePrecision;
        }
        Impl.Layout(Columns, Impl.Statement->MessageLength());
        Impl.LaidOut = true;
    }
    const std::size_t Length = Impl.RowLength;
    Impl.BatchRows = Impl.RequestedBatchRows ? Impl.RequestedBatchRows : std::max<std::size_t>(64, BatchBytes / Length);
    Impl.ClearRows();
    Impl.Statement->Open(Impl.ParamValues());
    Impl.AllFetched = false;
}

void TnuvFbQueryDataSet::InternalClose() noexcept
{
    if (FImpl->Statement)
        FImpl->Statement->CloseCursor();
    FImpl->ClearRows();
}

std::int64_t TnuvFbQueryDataSet::InternalRowCount() const
{
    return FImpl->RowCount;
}

bool TnuvFbQueryDataSet::InternalFetchMore()
{
    return FImpl->FetchBatch(ForwardOnly());
}

bool TnuvFbQueryDataSet::InternalAllFetched() const
{
    return FImpl->AllFetched;
}

std::int64_t TnuvFbQueryDataSet::InternalReleaseRows(std::int64_t ARow)
{
    return FImpl->ReleaseRows(ARow);
}

TVariant TnuvFbQueryDataSet::InternalGetValue(std::int64_t ARow, int AFieldNo) const
{
    return FImpl->Value(ARow, AFieldNo);
}

void TnuvFbQueryDataSet::InternalGetStoredValues(std::int64_t ARow, std::span<const int> AFieldNos,
                                                 std::span<TStoredValue> AValues) const
{
    FImpl->StoredValues(ARow, AFieldNos, AValues);
}

} // namespace nuv
