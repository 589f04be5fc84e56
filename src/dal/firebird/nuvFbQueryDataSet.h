#pragma once

#include "dataset/nuvDataSet.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace nuv
{

namespace nuvfb
{
class TFbDatabase;
}

/// The result set of a Firebird statement: a read-only, scrollable dataset that fetches the rows in
/// large batches as the cursor needs them and keeps every row it fetched, so Prior, Last, bookmarks,
/// Locate and RecordCount work on a forward-only server cursor. Read forward-only, it lets go of each
/// batch the cursor has left. Values are decoded when a field is read.
/// Text blobs are read as memo values when their row is fetched.
///
/// Column types map to field types as follows (FieldDefs; Size is the width in characters for texts,
/// the number of decimals for BCD):
///
/// | Firebird column                          | TFieldType        | value            |
/// |------------------------------------------|-------------------|------------------|
/// | smallint                                 | ftSmallint        | integer          |
/// | integer                                  | ftInteger         | integer          |
/// | bigint                                   | ftLargeint        | 64-bit integer   |
/// | numeric/decimal, up to 4 decimals        | ftBCD             | currency         |
/// | numeric/decimal, more than 4 decimals    | ftFloat           | double           |
/// | float, double precision                  | ftFloat           | double           |
/// | char(n)                                  | ftFixedWideChar   | text, n chars    |
/// | varchar(n)                               | ftWideString      | text             |
/// | date                                     | ftDate            | date-time        |
/// | time                                     | ftTime            | date-time        |
/// | timestamp                                | ftDateTime        | date-time        |
/// | boolean                                  | ftBoolean         | boolean          |
/// | blob sub_type text                       | ftWideMemo        | text             |
/// | blob of any other sub_type               | ftBlob            | bytes as text    |
///
/// Character columns of the character sets OCTETS come as ftBytes/ftVarBytes with their bytes. Float
/// columns are marked single precision (SinglePrecision), so their texts are those of the single.
class TnuvFbQueryDataSet : public TDataSet
{
  public:
    TnuvFbQueryDataSet();
    ~TnuvFbQueryDataSet() override;

    /// The database component the statements run on (borrowed; set by the connection's DatasetInit).
    void SetDatabase(nuvfb::TFbDatabase* ADatabase);
    nuvfb::TFbDatabase* Database() const noexcept;

    const std::string& SQL() const noexcept;
    /// Sets the statement text; named parameters are written ":Name". An open dataset is closed.
    void SetSQL(std::string AText);
    /// Sets the value of the named parameter for the next Open; names are matched without regard to
    /// case. Values travel as real parameters, never as SQL text.
    void SetParamValue(std::string_view AName, const TVariant& AValue);
    /// Runs the statement with its parameters as a command without result set; outside an explicit
    /// transaction it is committed at once (undone when it fails). Returns the rows it changed.
    std::int64_t ExecSQL();
    /// True when the text is one statement with named placeholders and values were set for it: then
    /// Execute binds them (ExecSQL) instead of running the text as a script.
    bool HasParamValuesToBind() const;
    /// Prepares the statement on the server (kept prepared for the next Open or ExecSQL); runs nothing.
    void Prepare();

    /// Rows fetched per batch; 0 (the default) picks about 4 MB of rows per batch.
    void SetFetchBatchRows(int ARows) noexcept;

  protected:
    void InternalOpen() override;
    void InternalClose() noexcept override;
    std::int64_t InternalRowCount() const override;
    bool InternalFetchMore() override;
    bool InternalAllFetched() const override;
    std::int64_t InternalReleaseRows(std::int64_t ARow) override;
    TVariant InternalGetValue(std::int64_t ARow, int AFieldNo) const override;
    void InternalGetStoredValues(std::int64_t ARow, std::span<const int> AFieldNos,
                                 std::span<TStoredValue> AValues) const override;

  private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};

} // namespace nuv
