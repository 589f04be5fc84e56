#include "dal/nuvDALQueryFB_IB.h"
#include "foundation/nuvString.h"

#include "dal/nuvDALMessages.h"
#include "dal/nuvFbClient.h"
#include "dal/nuvSQLText.h"
#include "foundation/nuvException.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/mman.h>
#include <vector>

namespace
{

using nuvfb::TFbColumn;
using nuvfb::TFbColumnKind;

struct TFieldMapping
{
    TFbColumnKind Kind;
    TFieldType FieldType;
};

// How the client's column kinds appear as dataset fields (see the table in the header).
constexpr TFieldMapping FieldMappings[] = {
    {TFbColumnKind::Smallint, TFieldType::ftSmallint},  {TFbColumnKind::Integer, TFieldType::ftInteger},
    {TFbColumnKind::Bigint, TFieldType::ftLargeint},    {TFbColumnKind::Numeric, TFieldType::ftBCD},
    {TFbColumnKind::Float, TFieldType::ftFloat},        {TFbColumnKind::Double, TFieldType::ftFloat},
    {TFbColumnKind::Char, TFieldType::ftFixedWideChar}, {TFbColumnKind::Varchar, TFieldType::ftWideString},
    {TFbColumnKind::Date, TFieldType::ftDate},          {TFbColumnKind::Time, TFieldType::ftTime},
    {TFbColumnKind::Timestamp, TFieldType::ftDateTime}, {TFbColumnKind::Boolean, TFieldType::ftBoolean},
    {TFbColumnKind::TextBlob, TFieldType::ftWideMemo},  {TFbColumnKind::BinaryBlob, TFieldType::ftBlob},
};

constexpr unsigned CharSetOctets = 1;

TFieldDef DefOf(const TFbColumn& AColumn)
{
    TFieldDef Def;
    Def.Name = AColumn.Name;
    Def.DataType = TFieldType::ftVariant;
    for (const TFieldMapping& Mapping : FieldMappings)
        if (Mapping.Kind == AColumn.Kind)
            Def.DataType = Mapping.FieldType;
    switch (AColumn.Kind)
    {
    case TFbColumnKind::Numeric:
        if (AColumn.Scale < -4)
            Def.DataType = TFieldType::ftFloat;
        else
        {
            Def.Size = -AColumn.Scale;
            Def.Precision = AColumn.Length == 2 ? 4 : AColumn.Length == 4 ? 9 : 18;
        }
        break;
    case TFbColumnKind::Char:
    case TFbColumnKind::Varchar:
        if (AColumn.CharSet == CharSetOctets)
            Def.DataType = AColumn.Kind == TFbColumnKind::Char ? TFieldType::ftBytes : TFieldType::ftVarBytes;
        Def.Size = static_cast<int>(AColumn.CharLength);
        break;
    default:
        break;
    }
    return Def;
}

// Rows per batch when none is set: about 4 MB of messages, at least 64 rows.
constexpr std::size_t BatchBytes = 4u << 20;

// Copies a value of a fixed width. The widths of numbers, dates and flags are copied as single moves:
// a call of memcpy for each of them would cost more than the copy.
void CopyValue(unsigned char* ATo, const unsigned char* AFrom, std::size_t ALength)
{
    switch (ALength)
    {
    case 1:
        *ATo = *AFrom;
        break;
    case 2:
        std::memcpy(ATo, AFrom, 2);
        break;
    case 4:
        std::memcpy(ATo, AFrom, 4);
        break;
    case 8:
        std::memcpy(ATo, AFrom, 8);
        break;
    default:
        std::memcpy(ATo, AFrom, ALength);
        break;
    }
}

struct TFreeRows
{
    void operator()(unsigned char* ARows) const noexcept { std::free(ARows); }
};
using TRowStorage = std::unique_ptr<unsigned char[], TFreeRows>;

// A batch's rows are written once, front to back, right after the storage is taken. In ordinary 4 KB
// pages the kernel's fault on the first touch of each page costs about as much as storing the rows, so
// a batch that follows a full one (the result is large) is taken in huge pages where the system offers
// them. The first batch is not: a small result would hold a whole huge page. Not zero-filled: every
// byte read is written first.
TRowStorage AllocateRows(std::size_t ABytes, bool AInHugePages)
{
    constexpr std::size_t HugePage = 2u << 20;
    const bool Huge = AInHugePages && ABytes >= HugePage;
    const std::size_t Bytes = Huge ? (ABytes + HugePage - 1) / HugePage * HugePage : std::max<std::size_t>(ABytes, 1);
    void* Storage = Huge ? std::aligned_alloc(HugePage, Bytes) : std::malloc(Bytes);
    if (!Storage)
        throw std::bad_alloc();
    if (Huge)
        madvise(Storage, Bytes, MADV_HUGEPAGE); // a hint: the storage works the same without huge pages
    return TRowStorage(static_cast<unsigned char*>(Storage));
}

} // namespace

// ---------------------------------------------------------------------------------------------

struct TnuvFbQueryDataSet::TImpl final : nuvfb::TFbTransactionUser
{
    nuvfb::TFbDatabase* Database = nullptr;
    std::string SQL;
    TnuvDALParamValues Params;

    // The prepared statement stays prepared across Close/Open while the text does not change.
    std::unique_ptr<nuvfb::TFbStatement> Statement;
    std::vector<std::string> PlaceholderNames;
    bool Registered = false;

    // Fetched rows, in batches of BatchRows rows. A row is the client's message with the varchar slots
    // (sized for the longest text, four bytes per character) replaced by offset and length into the
    // batch's Texts, which keeps memory near the size of the data.
    struct TBatch
    {
        TRowStorage Rows;
        std::string Texts;
    };
    std::vector<TBatch> Batches;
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
    std::vector<TFbColumn> Columns; // the message layout
    std::vector<TFbColumn> Stored;  // the stored row layout
    std::size_t MessageLength = 0;
    std::size_t RowLength = 0;
    std::unique_ptr<unsigned char[]> Message;

    void Layout(const std::vector<TFbColumn>& AColumns, std::size_t AMessageLength)
    {
        Columns = AColumns;
        Stored = AColumns;
        MessageLength = AMessageLength;
        Message.reset(new unsigned char[std::max<std::size_t>(MessageLength, 1)]);
        std::size_t Pos = 0;
        auto Place = [&Pos](std::size_t ASize) {
            const std::size_t Align = ASize >= 8 ? 8 : ASize >= 4 ? 4 : ASize >= 2 ? 2 : 1;
            Pos = (Pos + Align - 1) / Align * Align;
            const std::size_t At = Pos;
            Pos += ASize;
            return static_cast<unsigned>(At);
        };
        for (TFbColumn& Column : Stored)
        {
            const bool Compact = Column.Kind == TFbColumnKind::Varchar;
            Column.Offset = Place(Compact ? 8 : Column.Length);
        }
        for (TFbColumn& Column : Stored)
            Column.NullOffset = Place(2);
        RowLength = std::max<std::size_t>((Pos + 7) / 8 * 8, 8);
    }

    void StoreRow(const unsigned char* AMessage, unsigned char* ARow, std::string& ATexts) const
    {
        for (std::size_t I = 0; I < Columns.size(); ++I)
        {
            const TFbColumn& From = Columns[I];
            const TFbColumn& To = Stored[I];
            std::memcpy(ARow + To.NullOffset, AMessage + From.NullOffset, 2);
            if (AMessage[From.NullOffset] || AMessage[From.NullOffset + 1])
                continue;
            if (From.Kind != TFbColumnKind::Varchar)
            {
                CopyValue(ARow + To.Offset, AMessage + From.Offset, From.Length);
                continue;
            }
            std::uint16_t Length;
            std::memcpy(&Length, AMessage + From.Offset, 2);
            const auto Place = static_cast<std::uint32_t>(ATexts.size());
            ATexts.append(reinterpret_cast<const char*>(AMessage + From.Offset + 2), Length);
            const std::uint32_t Slot[2] = {Place, Length};
            std::memcpy(ARow + To.Offset, Slot, sizeof Slot);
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
        Batches.clear();
        FirstHeldBatch = 0;
        Spare = TBatch{};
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
        Batch.Texts.clear();
        return Batch;
    }

    bool FetchBatch()
    {
        if (AllFetched)
            return false;
        if (!Statement || !Statement->CursorOpen())
        {
            AllFetched = true; // the cursor went with its transaction or attachment
            return false;
        }
        TBatch Batch = TakeSpareBatch();
        // Batches hold texts of similar length: room for the previous batch's texts and an eighth more
        // spares growing the buffer step by step.
        if (!Batches.empty())
            Batch.Texts.reserve(Batches.back().Texts.size() + Batches.back().Texts.size() / 8);
        std::size_t Rows = 0;
        while (Rows < BatchRows)
        {
            if (!Statement->FetchNext(Message.get(), Blobs))
            {
                AllFetched = true;
                break;
            }
            StoreRow(Message.get(), Batch.Rows.get() + Rows * RowLength, Batch.Texts);
            ++Rows;
        }
        if (Rows == 0)
            return false;
        if (Rows < BatchRows)
            Batch.Texts.shrink_to_fit(); // the last batch: give back the room its few rows did not use
        Batches.push_back(std::move(Batch));
        RowCount += static_cast<std::int64_t>(Rows);
        return true;
    }

    /// Lets go of the batches that lie wholly before ARow; returns the first row still held.
    std::int64_t ReleaseRows(std::int64_t ARow) noexcept
    {
        const std::size_t Before = std::min(static_cast<std::size_t>(ARow) / BatchRows, Batches.size());
        for (; FirstHeldBatch < Before; ++FirstHeldBatch)
            Spare = std::move(Batches[FirstHeldBatch]);
        return static_cast<std::int64_t>(FirstHeldBatch * BatchRows);
    }

    TVariant Value(std::int64_t ARow, int AFieldNo) const
    {
        const auto Index = static_cast<std::size_t>(ARow);
        const TBatch& Batch = Batches[Index / BatchRows];
        const unsigned char* Row = Batch.Rows.get() + (Index % BatchRows) * RowLength;
        const TFbColumn& Column = Stored[static_cast<std::size_t>(AFieldNo)];
        if (Column.Kind != TFbColumnKind::Varchar || Row[Column.NullOffset] || Row[Column.NullOffset + 1])
            return nuvfb::ReadColumn(Column, Row, Blobs);
        std::uint32_t Slot[2];
        std::memcpy(Slot, Row + Column.Offset, sizeof Slot);
        return TVariant(std::string(Batch.Texts, Slot[0], Slot[1]));
    }

    // The cursor lives in the default transaction: before that ends, keep what is left of the result.
    void BeforeTransactionEnd() override
    {
        if (Statement && Statement->CursorOpen())
        {
            while (FetchBatch())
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
    FImpl->Params.Clear();
}

void TnuvFbQueryDataSet::SetParamValue(std::string_view AName, const TVariant& AValue)
{
    FImpl->Params.Set(AName, AValue);
}

void TnuvFbQueryDataSet::ExecSQL()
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
    return !nuvdal::TranslateNamedParams(FImpl->SQL, nuvdal::FirebirdSQL).Names.empty() &&
           nuvfb::SplitScript(FImpl->SQL).size() == 1;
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
    FieldDefs().Clear();
    for (const TFbColumn& Column : Impl.Statement->Columns())
    {
        const TFieldDef Def = DefOf(Column);
        TFieldDef& Added = FieldDefs().Add(Def.Name, Def.DataType, Def.Size, Column.NotNull);
        Added.Precision = Def.Precision;
    }
    Impl.Layout(Impl.Statement->Columns(), Impl.Statement->MessageLength());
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
    return FImpl->FetchBatch();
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

// ---------------------------------------------------------------------------------------------

TnuvDALQueryFB_IB::~TnuvDALQueryFB_IB() = default;

const char* TnuvDALQueryFB_IB::ClassName() const noexcept
{
    return "TnuvDALQueryFB_IB";
}

TnuvFbQueryDataSet& TnuvDALQueryFB_IB::Query() const
{
    return DataSetAs<TnuvFbQueryDataSet>(nuvdal::SIBQueryDataset);
}

std::unique_ptr<TDataSet> TnuvDALQueryFB_IB::CreateDataset()
{
    return std::make_unique<TnuvFbQueryDataSet>();
}

int TnuvDALQueryFB_IB::GetRecordCount()
{
    TnuvFbQueryDataSet& Data = Query();
    // RecordCount fetches every row; the current row stays current.
    return static_cast<int>(Data.RecordCount());
}

bool TnuvDALQueryFB_IB::GetActive() const
{
    return Query().Active();
}

void TnuvDALQueryFB_IB::SetActive(bool AActive)
{
    Query().SetActive(AActive);
}

void TnuvDALQueryFB_IB::InternalExecute()
{
    TnuvFbQueryDataSet& Data = Query();
    nuvfb::TFbDatabase* Database = Data.Database();
    if (!Database)
        throw EDatabaseError("Datenbank nicht zugewiesen");
    if (Data.HasParamValuesToBind())
        Data.ExecSQL();
    else
        nuvfb::RunScript(*Database, Data.SQL());
}

void TnuvDALQueryFB_IB::InternalPrepare()
{
    Query().Prepare();
}

void TnuvDALQueryFB_IB::InternalSetParameterValue(std::string_view AName, const TVariant& AValue)
{
    Query().SetParamValue(AName, AValue);
}

std::string TnuvDALQueryFB_IB::GetSQL() const
{
    return Query().SQL();
}

void TnuvDALQueryFB_IB::SetSQL(const std::string& AText)
{
    Query().SetSQL(AText);
}
