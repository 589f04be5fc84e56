#include "dal/firebird/nuvFbStatement.h"

#include "dal/firebird/nuvFbClient.h"
#include "dal/firebird/nuvFbParams.h"

#include <cstring>

namespace nuv
{

namespace nuvfb
{

struct TFbStatement::TInput
{
    TFbRef<Firebird::IMessageMetadata> Metadata;
    std::vector<unsigned char> Buffer;
};

struct TFbStatement::TFetchStatus
{
    TFbStatus Status; // each client call clears what the previous call left in it
};

TFbStatement::TFbStatement(TFbDatabase& ADatabase, std::string_view ASQL)
    : FFetchStatus(std::make_unique<TFetchStatus>()), FDatabase(ADatabase), FSQL(ASQL)
{
    Firebird::ITransaction* Transaction = FDatabase.Transaction();
    {
        TFbStatus Status;
        Firebird::IStatement* Statement = FDatabase.Attachment()->prepare(
            &Status, Transaction, static_cast<unsigned>(ASQL.size()), ASQL.data(),
            static_cast<unsigned>(FDatabase.SQLDialect), Firebird::IStatement::PREPARE_PREFETCH_METADATA);
        Status.Check(FSQL);
        FStatement.reset(Statement);
    }
    TFbStatus Status;
    TFbRef<Firebird::IMessageMetadata> Input(FStatement->getInputMetadata(&Status));
    Status.Check(FSQL);
    FParamCount = Input->getCount(&Status);
    Status.Check(FSQL);
    FOutput.reset(FStatement->getOutputMetadata(&Status));
    Status.Check(FSQL);
    const unsigned Count = FOutput->getCount(&Status);
    FMessageLength = FOutput->getMessageLength(&Status);
    Status.Check(FSQL);
    FColumns.resize(Count);
    for (unsigned I = 0; I < Count; ++I)
    {
        TFbColumn& Column = FColumns[I];
        Column.Name = FOutput->getAlias(&Status, I);
        Column.SqlType = FOutput->getType(&Status, I) & ~1u;
        Column.Scale = FOutput->getScale(&Status, I);
        Column.Length = FOutput->getLength(&Status, I);
        Column.CharSet = FOutput->getCharSet(&Status, I);
        Column.Offset = FOutput->getOffset(&Status, I);
        Column.NullOffset = FOutput->getNullOffset(&Status, I);
        const int SubType = FOutput->getSubType(&Status, I);
        Column.NotNull = !FOutput->isNullable(&Status, I);
        Status.Check(FSQL);
        Column.Kind = KindOf(Column.SqlType, Column.Scale, SubType);
        Column.CharLength = Column.Length / BytesPerChar(Column.CharSet);
        if (Column.SqlType == SQL_BLOB)
            FBlobColumns.push_back(I);
    }
}

TFbStatement::~TFbStatement()
{
    CloseCursor();
}

std::unique_ptr<TFbStatement::TInput> TFbStatement::BuildInput(const std::vector<TVariant>& AParams)
{
    auto Input = std::make_unique<TInput>();
    if (FParamCount == 0)
        return Input;
    if (AParams.size() != FParamCount)
        throw EnuvDALDatabaseError("Anzahl der Parameterwerte passt nicht zur Anweisung", "07001", 0);
    TFbStatus Status;
    TFbRef<Firebird::IMessageMetadata> Declared(FStatement->getInputMetadata(&Status));
    Status.Check(FSQL);
    std::vector<TFbParamKind> Kinds(FParamCount);
    std::vector<std::string> Texts(FParamCount);
    Firebird::IMetadataBuilder* Builder = Declared->getBuilder(&Status);
    Status.Check(FSQL);
    try
    {
        for (unsigned I = 0; I < FParamCount; ++I)
        {
            const unsigned DeclaredType = Declared->getType(&Status, I) & ~1u;
            Status.Check(FSQL);
            Kinds[I] = ParamKindOf(AParams[I], DeclaredType);
            if (Kinds[I] == TFbParamKind::Text || Kinds[I] == TFbParamKind::TextBlob)
                Texts[I] = AParams[I].AsString();
            DescribeParam(Builder, I, Kinds[I], Texts[I].size());
        }
        Input->Metadata.reset(Builder->getMetadata(&Status));
        Status.Check(FSQL);
    }
    catch (...)
    {
        Builder->release();
        throw;
    }
    Builder->release();
    Firebird::IMessageMetadata* Meta = Input->Metadata.get();
    Input->Buffer.assign(Meta->getMessageLength(&Status), 0);
    Status.Check(FSQL);
    for (unsigned I = 0; I < FParamCount; ++I)
    {
        unsigned char* At = Input->Buffer.data() + Meta->getOffset(&Status, I);
        unsigned char* Null = Input->Buffer.data() + Meta->getNullOffset(&Status, I);
        Status.Check(FSQL);
        Store<short>(Null, Kinds[I] == TFbParamKind::Null ? -1 : 0);
        WriteParam(FDatabase, At, Kinds[I], AParams[I], Texts[I]);
    }
    return Input;
}

void TFbStatement::Open(const std::vector<TVariant>& AParams)
{
    CloseCursor();
    const auto Input = BuildInput(AParams);
    TFbStatus Status;
    const unsigned Flags = FStatement->getFlags(&Status);
    Status.Check(FSQL);
    if ((Flags & Firebird::IStatement::FLAG_HAS_CURSOR) == 0)
    {
        // A statement with one row of output and no cursor ("insert ... returning", "execute procedure"):
        // it runs now and its row is handed out by the first FetchNext.
        FSingleRow.assign(FMessageLength, 0);
        FStatement->execute(&Status, FDatabase.Transaction(), Input->Metadata.get(),
                            Input->Buffer.empty() ? nullptr : Input->Buffer.data(), FOutput.get(), FSingleRow.data());
        Status.Check(FSQL);
        FSingleRowPending = true;
        return;
    }
    Firebird::IResultSet* Cursor =
        FStatement->openCursor(&Status, FDatabase.Transaction(), Input->Metadata.get(),
                               Input->Buffer.empty() ? nullptr : Input->Buffer.data(), FOutput.get(), 0);
    Status.Check(FSQL);
    FCursor.reset(Cursor);
}

bool TFbStatement::FetchNext(unsigned char* ABuffer, std::vector<std::string>& ABlobs)
{
    if (FSingleRowPending)
    {
        std::memcpy(ABuffer, FSingleRow.data(), FMessageLength);
        FSingleRowPending = false;
    }
    else
    {
        if (!FCursor)
            return false;
        TFbStatus& Status = FFetchStatus->Status;
        const int Result = FCursor->fetchNext(&Status, ABuffer);
        Status.Check(FSQL);
        if (Result != Firebird::IStatus::RESULT_OK)
        {
            CloseCursor();
            return false;
        }
    }
    for (const std::size_t I : FBlobColumns)
    {
        const TFbColumn& Column = FColumns[I];
        if (Load<short>(ABuffer + Column.NullOffset) != 0)
            continue;
        ABlobs.push_back(ReadBlob(ABuffer + Column.Offset));
        Store<std::uint64_t>(ABuffer + Column.Offset, ABlobs.size() - 1);
    }
    return true;
}

std::string TFbStatement::ReadBlob(const unsigned char* ABlobId)
{
    ISC_QUAD Id;
    std::memcpy(&Id, ABlobId, sizeof Id);
    TFbStatus Status;
    Firebird::IBlob* Blob = FDatabase.Attachment()->openBlob(&Status, FDatabase.Transaction(), &Id, 0, nullptr);
    Status.Check(FSQL);
    std::string Result;
    char Segment[32768];
    while (true)
    {
        unsigned Length = 0;
        const int Code = Blob->getSegment(&Status, sizeof Segment, Segment, &Length);
        if (Status.Failed())
        {
            Blob->release();
            Status.Check(FSQL);
        }
        Result.append(Segment, Length);
        if (Code == Firebird::IStatus::RESULT_NO_DATA)
            break;
    }
    Blob->close(&Status);
    if (Status.Failed())
        Blob->release();
    Status.Check(FSQL);
    return Result;
}

void TFbStatement::CloseCursor() noexcept
{
    FSingleRowPending = false;
    if (!FCursor)
        return;
    TFbStatus Status;
    FCursor->close(&Status);
    if (!Status.Failed())
        (void)FCursor.release(); // close freed the interface
    FCursor.reset();
}

void TFbStatement::Execute(const std::vector<TVariant>& AParams)
{
    CloseCursor();
    const auto Input = BuildInput(AParams);
    TFbStatus Status;
    FRowsAffected = -1;
    FStatement->execute(&Status, FDatabase.Transaction(), Input->Metadata.get(),
                        Input->Buffer.empty() ? nullptr : Input->Buffer.data(), nullptr, nullptr);
    Status.Check(FSQL);
    const ISC_UINT64 Rows = FStatement->getAffectedRecords(&Status);
    if (!Status.Failed())
        FRowsAffected = static_cast<std::int64_t>(Rows);
}

} // namespace nuvfb

} // namespace nuv
