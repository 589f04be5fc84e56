#pragma once

#include "dal/nuvDALQuery.h"
#include "dataset/nuvDataSet.h"

#include <memory>
#include <string>
#include <string_view>

namespace nuv
{

namespace nuvodbc
{
class TOdbcConnection;
}

/// The result set of a statement of the "ADO-MSSQL" connection type (the ADO dataset of this system):
/// a read-only, scrollable dataset over an ODBC statement. It reads the rows in blocks (an ODBC block
/// cursor) as the cursor needs them and keeps every row it read, so Prior, Last, bookmarks, Locate and
/// RecordCount work on a forward-only server cursor. Named parameters ":Name" travel as real ODBC
/// parameters, never as SQL text.
///
/// Column types map to field types as follows (Size is the width in characters for texts, the number
/// of decimals for BCD):
///
/// | ODBC column type                                   | TFieldType      | value                |
/// |----------------------------------------------------|-----------------|----------------------|
/// | SQL_CHAR / SQL_WCHAR                               | ftFixedChar / ftFixedWideChar | text   |
/// | SQL_VARCHAR / SQL_WVARCHAR                         | ftString / ftWideString | text         |
/// | SQL_LONGVARCHAR, varchar(max), xml                 | ftMemo          | text                 |
/// | SQL_WLONGVARCHAR, nvarchar(max)                    | ftWideMemo      | text                 |
/// | SQL_GUID                                           | ftGuid          | text                 |
/// | SQL_TINYINT                                        | ftByte          | integer              |
/// | SQL_SMALLINT                                       | ftSmallint      | integer              |
/// | SQL_INTEGER                                        | ftInteger       | integer              |
/// | SQL_BIGINT                                         | ftLargeint      | 64-bit integer       |
/// | SQL_BIT                                            | ftBoolean       | boolean              |
/// | SQL_REAL, SQL_FLOAT, SQL_DOUBLE                    | ftFloat         | double               |
/// | SQL_DECIMAL/SQL_NUMERIC, scale <= 4, precision <= 18 (money) | ftBCD | currency             |
/// | SQL_DECIMAL/SQL_NUMERIC, otherwise                 | ftFMTBcd        | currency or double   |
/// | SQL_TYPE_DATE                                      | ftDate          | date-time            |
/// | SQL_TYPE_TIME, time(n)                             | ftTime          | date-time            |
/// | SQL_TYPE_TIMESTAMP (datetime, datetime2)           | ftDateTime      | date-time            |
/// | SQL_BINARY / SQL_VARBINARY                         | ftBytes / ftVarBytes | bytes as text   |
/// | SQL_LONGVARBINARY, varbinary(max), image           | ftBlob          | bytes as text        |
/// | anything else                                      | ftWideString    | the driver's text    |
///
/// SQL_REAL columns are marked single precision (SinglePrecision), so their texts are those of the single.
class TnuvOdbcQueryDataSet : public TBufferedDataSet
{
  public:
    TnuvOdbcQueryDataSet();
    ~TnuvOdbcQueryDataSet() override;

    /// The connection object the statements run on (borrowed; set by the connection's DatasetInit).
    /// Nullptr detaches the dataset.
    void SetConnection(nuvodbc::TOdbcConnection* AConnection);
    nuvodbc::TOdbcConnection* Connection() const noexcept;

    const std::string& SQL() const noexcept;
    /// Sets the statement text; named parameters are written ":Name". An open dataset is closed and
    /// the parameter values are cleared when the text changes.
    void SetSQL(std::string AText);
    /// Sets the value of the named parameter (names without regard to the case of A-Z); used by the next
    /// Open or ExecSQL. A parameter of the text that has no value set goes as Null.
    void SetParamValue(std::string_view AName, const TVariant& AValue);
    /// Runs the statement with its parameters as a command without result set; returns the rows it
    /// changed (-1 when the driver cannot tell).
    std::int64_t ExecSQL();
    /// Has the driver prepare the statement and describe its result; runs nothing.
    void Prepare();

    /// Rows per block of the block cursor; 0 (the default) picks about 1 MB per block.
    void SetBlockRows(int ARows) noexcept;

  protected:
    void OpenCursor() override;
    bool FetchRow(std::vector<TVariant>& ARow) override;
    void CloseCursor() noexcept override;

  private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};

/// The query of the "ADO-MSSQL" connection type; its dataset is a TnuvOdbcQueryDataSet.
class TnuvDALQueryADO : public TnuvDALQuery
{
  public:
    ~TnuvDALQueryADO() override;
    const char* ClassName() const noexcept override;

    void SetActive(bool AActive) override;
    std::string GetSQL() const override;
    void SetSQL(const std::string& AText) override;

  protected:
    friend class TnuvDALQuery;
    TnuvDALQueryADO() = default;

    int GetRecordCount() override;
    bool GetActive() const override;
    /// Runs the statement text with the parameter values set as one command; no result set.
    void InternalExecute() override;
    void InternalSetParameterValue(std::string_view AName, const TVariant& AValue) override;
    std::unique_ptr<TDataSet> CreateDataset() override;
    void InternalPrepare() override;

  private:
    /// The dataset as a TnuvOdbcQueryDataSet; raises EnuvDALQuery for a dataset of another class.
    TnuvOdbcQueryDataSet& Query() const;
};

} // namespace nuv
