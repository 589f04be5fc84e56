#pragma once

// Private to the Firebird client: prepared statements, their parameters and their cursors.

#include "dal/firebird/nuvFbDatabase.h"
#include "dal/firebird/nuvFbValues.h"
#include "foundation/nuvVariant.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace nuv
{

namespace nuvfb
{

/// A prepared statement with its input and output descriptions and, while open, its cursor.
class TFbStatement
{
  public:
    /// Prepares ASQL (named placeholders already translated) in the database's default transaction.
    TFbStatement(TFbDatabase& ADatabase, std::string_view ASQL);
    TFbStatement(const TFbStatement&) = delete;
    TFbStatement& operator=(const TFbStatement&) = delete;
    ~TFbStatement();

    const std::vector<TFbColumn>& Columns() const noexcept { return FColumns; }
    unsigned MessageLength() const noexcept { return FMessageLength; }
    unsigned ParamCount() const noexcept { return FParamCount; }
    /// True when the statement returns rows (a select or a selectable procedure).
    bool HasResult() const noexcept { return !FColumns.empty(); }

    /// Opens the cursor with one value per placeholder, bound as real parameters. A statement without
    /// cursor that returns one row ("insert ... returning") runs here; FetchNext then yields its row.
    void Open(const std::vector<TVariant>& AParams);
    /// Fetches the next row into ABuffer (MessageLength bytes); blobs are read at once, stored in
    /// ABlobs and replaced in the message by their index. False at the end (the cursor is then closed).
    bool FetchNext(unsigned char* ABuffer, std::vector<std::string>& ABlobs);
    bool CursorOpen() const noexcept { return FCursor != nullptr || FSingleRowPending; }
    void CloseCursor() noexcept;
    /// Runs a statement without result set.
    void Execute(const std::vector<TVariant>& AParams);
    /// The rows the last Execute inserted, changed or deleted.
    std::int64_t RowsAffected() const noexcept { return FRowsAffected; }

  private:
    // The input message, laid out for the kinds of values last bound and kept while they recur: a
    // layout built through the client's metadata builder costs more than the rest of binding the values.
    struct TInput;
    TInput& BindInput(const std::vector<TVariant>& AParams);
    bool InputFits() const;
    void LayOutInput();
    std::unique_ptr<TInput> FInput;
    std::string ReadBlob(const unsigned char* ABlobId);
    // The status of the row fetches, kept as long as the statement: a status taken from the client for
    // every row would cost an allocation per row.
    struct TFetchStatus;
    std::unique_ptr<TFetchStatus> FFetchStatus;

    TFbDatabase& FDatabase;
    std::string FSQL; // named in the errors of the statement
    TFbRef<Firebird::IStatement> FStatement;
    TFbRef<Firebird::IMessageMetadata> FOutput;
    TFbRef<Firebird::IResultSet> FCursor;
    std::vector<TFbColumn> FColumns;
    std::vector<std::size_t> FBlobColumns; // positions in FColumns, read at each fetch
    unsigned FMessageLength = 0;
    std::int64_t FRowsAffected = -1;
    unsigned FParamCount = 0;
    std::vector<unsigned> FDeclaredTypes; // of the parameters, without the nullable bit
    std::vector<unsigned char> FSingleRow; // the output of a statement without cursor
    bool FSingleRowPending = false;
};

} // namespace nuvfb

} // namespace nuv
