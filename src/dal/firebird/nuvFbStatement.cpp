/*
 * Wraps one prepared Firebird statement. The constructor prepares the text in the database's
 * transaction and records the declared parameter types and each output column's layout. Open and
 * Execute first close any cursor, then BindInput turns the values into an input message, keeping
 * the previous layout while the value kinds match and every text fits. FetchNext copies each row
 * into a caller's buffer of the output message's length. It reads each non-null blob into the
 * caller's list and puts that blob's index in the list where the blob id was in the row. A
 * statement without a cursor runs at Open, and its single row waits for the first FetchNext.
 */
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
    // What the layout was built for: the kind of each value and, for a text, the bytes its slot holds.
    std::vector<TFbParamKind> Kinds;
    std::vector<std::size_t> TextRooms;
    // Of the values being bound, in the same order.
    std::vector<TFbParamKind> NextKinds;
    std::vector<std::string> Texts;

    // The message built by LayOutInput: its metadata, the offset of each parameter's value and
    // null indicator in Buffer, and the buffer itself.
    TFbRef<Firebird::IMessageMetadata> Metadata;
    std::vector<unsigned> Offsets;
    std::vector<unsigned> NullOffsets;
    std::vector<unsigned char> Buffer;
    // False until a layout has been fully built, so a layout that failed partway is rebuilt on the
    // next bind.
    bool LaidOut = false;

    // With no parameters nothing is ever laid out and the buffer stays empty, so the client gets a
    // null message.
    unsigned char* Data() noexcept { return Buffer.empty() ? nullptr : Buffer.data(); }
};

struct TFbStatement::TFetchStatus
{
    // Kept for the whole statement, so every FetchNext reuses this one status object instead of
    // making a new one for each row.
    TFbStatus Status; // each client call clears what the previous call left in it
};

TFbStatement::TFbStatement(TFbDatabase& ADatabase, std::string_view ASQL)
    : FFetchStatus(std::make_unique<TFetchStatus>()), FDatabase(ADatabase), FSQL(ASQL)
{
    // The transaction is taken before prepare, because prepare needs it as an argument.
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
    FDeclaredTypes.resize(FParamCount);
    for (unsigned I = 0; I < FParamCount; ++I)
        FDeclaredTypes[I] = Input->getType(&Status, I) & ~1u;
    Status.Check(FSQL);
    FInput = std::make_unique<TInput>();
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
        // The kind is derived from the base type, scale and subtype together, so a scaled integer
        // and a plain one of the same type can get different kinds.
        Column.Kind = KindOf(Column.SqlType, Column.Scale, SubType);
        // The byte length divided by the character set's bytes per character; for example, 40
        // bytes in a 4-byte set give 10 characters.
        Column.CharLength = Column.Length / BytesPerChar(Column.CharSet);
        // Blob columns are listed here so FetchNext can replace their ids without scanning every
        // column.
        if (Column.SqlType == SQL_BLOB)
            FBlobColumns.push_back(I);
    }
}

TFbStatement::~TFbStatement()
{
    // Closes the server cursor before the statement's interfaces are released.
    CloseCursor();
}

TFbStatement::TInput& TFbStatement::BindInput(const std::vector<TVariant>& AParams)
{
    TInput& Input = *FInput;
    if (FParamCount == 0)
        return Input;
    // Every declared placeholder needs exactly one value, in order; any other count fails before
    // anything is written.
    if (AParams.size() != FParamCount)
        throw EnuvDALDatabaseError("Anzahl der Parameterwerte passt nicht zur Anweisung", "07001", 0);
    Input.NextKinds.resize(FParamCount);
    Input.Texts.resize(FParamCount);
    for (unsigned I = 0; I < FParamCount; ++I)
    {
        const TFbParamKind Kind = ParamKindOf(AParams[I], FDeclaredTypes[I]);
        Input.NextKinds[I] = Kind;
        // Only texts and text blobs keep their string form: InputFits and LayOutInput need its
        // length, and WriteParam needs its bytes.
        if (Kind == TFbParamKind::Text || Kind == TFbParamKind::TextBlob)
            Input.Texts[I] = AParams[I].AsString();
        else
            Input.Texts[I].clear();
    }
    if (!InputFits())
        LayOutInput();
    unsigned char* Buffer = Input.Buffer.data();
    for (unsigned I = 0; I < FParamCount; ++I)
    {
        // Minus one in the null indicator marks the parameter as null; for other kinds it is zero.
        Store<short>(Buffer + Input.NullOffsets[I], Input.Kinds[I] == TFbParamKind::Null ? -1 : 0);
        WriteParam(FDatabase, Buffer + Input.Offsets[I], Input.Kinds[I], AParams[I], Input.Texts[I]);
    }
    return Input;
}

// True when the values about to be bound are of the kinds the message was laid out for, each text
// within its slot.
bool TFbStatement::InputFits() const
{
    const TInput& Input = *FInput;
    // A different kind at any position needs a new message, because each slot's declared type and
    // size depend on the kind.
    if (!Input.LaidOut || Input.NextKinds != Input.Kinds)
        return false;
    for (unsigned I = 0; I < FParamCount; ++I)
        if (Input.Kinds[I] == TFbParamKind::Text && Input.Texts[I].size() > Input.TextRooms[I])
            return false;
    return true;
}

void TFbStatement::LayOutInput()
{
    TInput& Input = *FInput;
    Input.LaidOut = false; // until the new layout is complete
    // The new layout is taken from the values currently being bound, so once it is built they fit
    // it by construction.
    Input.Kinds = Input.NextKinds;
    Input.TextRooms.assign(FParamCount, 0);
    TFbStatus Status;
    TFbRef<Firebird::IMessageMetadata> Declared(FStatement->getInputMetadata(&Status));
    Status.Check(FSQL);
    // The builder starts from the declared input metadata, so DescribeParam changes only what each
    // parameter's kind requires.
    Firebird::IMetadataBuilder* Builder = Declared->getBuilder(&Status);
    Status.Check(FSQL);
    try
    {
        for (unsigned I = 0; I < FParamCount; ++I)
        {
            if (Input.Kinds[I] == TFbParamKind::Text)
                Input.TextRooms[I] = TextRoom(Input.Texts[I].size());
            DescribeParam(Builder, I, Input.Kinds[I], Input.TextRooms[I]);
        }
        Input.Metadata.reset(Builder->getMetadata(&Status));
        Status.Check(FSQL);
    }
    catch (...)
    {
        // The builder is released on both the failing and the succeeding path, because it is not
        // held by a TFbRef.
        Builder->release();
        throw;
    }
    Builder->release();
    Firebird::IMessageMetadata* Meta = Input.Metadata.get();
    // The buffer is zero-filled to the new message's length. Each bind writes every value and null
    // indicator at the offsets read below.
    Input.Buffer.assign(Meta->getMessageLength(&Status), 0);
    Status.Check(FSQL);
    Input.Offsets.resize(FParamCount);
    Input.NullOffsets.resize(FParamCount);
    for (unsigned I = 0; I < FParamCount; ++I)
    {
        Input.Offsets[I] = Meta->getOffset(&Status, I);
        Input.NullOffsets[I] = Meta->getNullOffset(&Status, I);
    }
    Status.Check(FSQL);
    Input.LaidOut = true;
}

void TFbStatement::Open(const std::vector<TVariant>& AParams)
{
    CloseCursor();
    TInput& Input = BindInput(AParams);
    TFbStatus Status;
    const unsigned Flags = FStatement->getFlags(&Status);
    Status.Check(FSQL);
    // The statement's flags decide whether it opens a cursor or runs at once and returns one
    // output row.
    if ((Flags & Firebird::IStatement::FLAG_HAS_CURSOR) == 0)
    {
        // A statement with one row of output and no cursor ("insert ... returning", "execute procedure"):
        // it runs now and its row is handed out by the first FetchNext.
        FSingleRow.assign(FMessageLength, 0);
        FStatement->execute(&Status, FDatabase.Transaction(), Input.Metadata.get(), Input.Data(),
                            FOutput.get(), FSingleRow.data());
        Status.Check(FSQL);
        FSingleRowPending = true;
        return;
    }
    Firebird::IResultSet* Cursor =
        FStatement->openCursor(&Status, FDatabase.Transaction(), Input.Metadata.get(), Input.Data(),
                               FOutput.get(), 0);
    // Status is checked before the cursor is stored, so a failed open leaves FCursor empty.
    Status.Check(FSQL);
    FCursor.reset(Cursor);
}

bool TFbStatement::FetchNext(unsigned char* ABuffer, std::vector<std::string>& ABlobs)
{
    if (FSingleRowPending)
    {
        // The pending row is handed over once. After that the cursor is empty, so the next call
        // returns false.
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
        // At the end of the data the cursor is closed, so later calls return false without calling
        // the client.
        if (Result != Firebird::IStatus::RESULT_OK)
        {
            CloseCursor();
            return false;
        }
    }
    for (const std::size_t I : FBlobColumns)
    {
        const TFbColumn& Column = FColumns[I];
        // A null blob has no id to read; its value slot is left as the client wrote it.
        if (Load<short>(ABuffer + Column.NullOffset) != 0)
            continue;
        ABlobs.push_back(ReadBlob(ABuffer + Column.Offset));
        // The 8-byte blob id slot now holds the blob's index in ABlobs. For example, with three
        // entries already in the list, the new blob is entry 3.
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
        // Segments are read up to 32 KB at a time and appended until the client reports no more
        // data. The final call may still deliver bytes, so they are appended before the loop
        // stops.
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
    // Any pending single row is dropped as well, so a new Open or Execute never hands out the
    // previous run's row.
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
    TInput& Input = BindInput(AParams);
    TFbStatus Status;
    // Stays at minus one when the affected-row count cannot be read; that failure is not raised.
    FRowsAffected = -1;
    // Passes no output message, so any row the statement would return is not taken.
    FStatement->execute(&Status, FDatabase.Transaction(), Input.Metadata.get(), Input.Data(), nullptr, nullptr);
    Status.Check(FSQL);
    const ISC_UINT64 Rows = FStatement->getAffectedRecords(&Status);
    if (!Status.Failed())
        FRowsAffected = static_cast<std::int64_t>(Rows);
}

} // namespace nuvfb

} // namespace nuv
