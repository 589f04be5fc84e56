/*
 * Runs ODBC statements behind a read-only dataset and the DAL query that wraps it. TImpl holds the
 * borrowed connection, a statement created on first use, the SQL text and the parameter values.
 * Each run turns the ":Name" text into "?" text and passes the values in the order of the names
 * found. ExecSQL and Prepare give an idle connection up right after running, while OpenCursor
 * counts its open result on the connection until CloseCursor uncounts it. TnuvDALQueryADO forwards
 * every call to its dataset through Query().
 */
#include "dal/odbc/nuvDALQueryADO.h"
#include "foundation/nuvString.h"

#include "dal/nuvDALMessages.h"
#include "dal/odbc/nuvOdbc.h"
#include "dal/odbc/nuvOdbcTypes.h"
#include "dal/nuvSQLText.h"
#include "foundation/nuvException.h"

#include <algorithm>

namespace nuv
{

namespace
{

using nuvodbc::TOdbcColumn;
using nuvodbc::TOdbcValueKind;

// Format for Query() when the dataset belongs to another class; %s receives that class name.
constexpr const char* SADOQueryDataset = "ADO Query Dataset: das Dataset ist von der Klasse %s und kann nicht als "
                                         "TnuvDALQuery angesprochen werden";

// The field description of a result column (see the table in the header).
TFieldDef DefOf(const TOdbcColumn& AColumn)
{
    // The trait supplies both a regular and a long field type for the SQL type; Kind picks one and
    // decides whether Size or Precision mean anything.
    const nuvodbc::TOdbcTypeTrait& Type = nuvodbc::OdbcTypeOf(AColumn.SqlType);
    TFieldDef Def;
    Def.Name = AColumn.Name;
    Def.DataType = Type.FieldType;
    switch (AColumn.Kind)
    {
    case TOdbcValueKind::Text:
    case TOdbcValueKind::Binary:
        Def.Size = static_cast<int>(AColumn.Size);
        break;
    case TOdbcValueKind::LongText:
    case TOdbcValueKind::LongBinary:
        Def.DataType = Type.LongFieldType;
        break;
    case TOdbcValueKind::Decimal:
        // Example: numeric(18,2) keeps FieldType, while numeric(20,2) (precision over 18) or
        // numeric(10,6) (scale over 4) gets LongFieldType; Size then carries the scale and
        // Precision the digit count.
        Def.DataType = (AColumn.DecimalDigits <= 4 && AColumn.Size <= 18) ? Type.FieldType : Type.LongFieldType;
        Def.Size = AColumn.DecimalDigits;
        Def.Precision = static_cast<int>(AColumn.Size);
        break;
    case TOdbcValueKind::Float:
        Def.SinglePrecision = nuvodbc::IsSinglePrecisionType(AColumn.SqlType);
        break;
    case TOdbcValueKind::Integer:
    case TOdbcValueKind::Boolean:
    case TOdbcValueKind::Date:
    case TOdbcValueKind::Time:
    case TOdbcValueKind::Timestamp:
        break;
    }
    return Def;
}

} // namespace

// ---------------------------------------------------------------------------------------------

struct TnuvOdbcQueryDataSet::TImpl
{
    nuvodbc::TOdbcConnection* Connection = nullptr;
    // Kept across runs and reset only when the connection changes, because a statement stays bound
    // to the connection it was built on.
    std::unique_ptr<nuvodbc::TOdbcStatement> Statement;
    std::string SQL;
    TnuvDALParamValues Params;
    // Handed to the statement on every Bound call, so a SetBlockRows between runs applies to the
    // next run.
    int BlockRows = 0;
    // True from a successful OpenCursor until Uncount, so each open is subtracted from the
    // connection's count once.
    bool CountedOpen = false;

    // Checks the connection, creates the statement on first use, and refuses one whose connection
    // object was destroyed.
    nuvodbc::TOdbcStatement& Bound()
    {
        if (!Connection)
            throw EDatabaseError("Datenbank nicht zugewiesen");
        if (!Statement)
            Statement = std::make_unique<nuvodbc::TOdbcStatement>(*Connection);
        // A connection object that was destroyed detached its statements.
        if (!Statement->Connection())
            throw EDatabaseError("Datenbank nicht zugewiesen");
        Statement->SetBlockRows(BlockRows);
        return *Statement;
    }

    // Skips the decrement when nothing was counted or the connection is gone; it always clears the
    // flag, so a second call does nothing.
    void Uncount() noexcept
    {
        if (CountedOpen && Statement && Statement->Connection())
            Statement->Connection()->RemoveOpenResult();
        CountedOpen = false;
    }
};

namespace
{
/// Runs AStep on AStatement, then gives the server connection up when nothing else needs it, also after
/// a failure.
template <class TStep> void RunThenRelease(nuvodbc::TOdbcStatement& AStatement, TStep AStep)
{
    // Releasing on both paths keeps a failed statement from holding an otherwise idle server
    // connection.
    try
    {
        AStep(AStatement);
    }
    catch (...)
    {
        AStatement.Connection()->ReleaseIfIdle();
        throw;
    }
    AStatement.Connection()->ReleaseIfIdle();
}
} // namespace

TnuvOdbcQueryDataSet::TnuvOdbcQueryDataSet() : FImpl(std::make_unique<TImpl>()) {}

TnuvOdbcQueryDataSet::~TnuvOdbcQueryDataSet()
{
    Close();
}

void TnuvOdbcQueryDataSet::SetConnection(nuvodbc::TOdbcConnection* AConnection)
{
    if (AConnection == FImpl->Connection)
        return;
    // Close and drop the statement before switching; Bound then builds a new one on the new
    // connection.
    Close();
    FImpl->Statement.reset();
    FImpl->Connection = AConnection;
}

nuvodbc::TOdbcConnection* TnuvOdbcQueryDataSet::Connection() const noexcept
{
    return FImpl->Connection;
}

const std::string& TnuvOdbcQueryDataSet::SQL() const noexcept
{
    return FImpl->SQL;
}

void TnuvOdbcQueryDataSet::SetSQL(std::string AText)
{
    // Close runs even for an unchanged text; the parameter values survive only in that case.
    Close();
    if (AText == FImpl->SQL)
        return;
    FImpl->SQL = std::move(AText);
    FImpl->Params.Clear();
}

void TnuvOdbcQueryDataSet::SetParamValue(std::string_view AName, const TVariant& AValue)
{
    FImpl->Params.Set(AName, AValue);
}

std::int64_t TnuvOdbcQueryDataSet::ExecSQL()
{
    Close();
    // Translating on every call picks up a SetSQL made since the last run; ValuesFor supplies one
    // value for each translated name.
    const nuvdal::TSQLParamText Text = nuvdal::TranslateNamedParams(FImpl->SQL, nuvdal::OdbcSQL);
    std::int64_t Rows = -1;
    RunThenRelease(FImpl->Bound(), [&](nuvodbc::TOdbcStatement& AStatement) {
        // No cursor stays open, so RunThenRelease may give the connection up right after.
        AStatement.Execute(Text.SQL, FImpl->Params.ValuesFor(Text.Names), false);
        Rows = AStatement.RowsAffected();
    });
    return Rows;
}

void TnuvOdbcQueryDataSet::Prepare()
{
    Close();
    const nuvdal::TSQLParamText Text = nuvdal::TranslateNamedParams(FImpl->SQL, nuvdal::OdbcSQL);
    // Prepare frees its handle itself, so nothing is left open to keep the connection.
    RunThenRelease(FImpl->Bound(), [&](nuvodbc::TOdbcStatement& AStatement) { AStatement.Prepare(Text.SQL); });
}

void TnuvOdbcQueryDataSet::SetBlockRows(int ARows) noexcept
{
    FImpl->BlockRows = ARows > 0 ? ARows : 0;
}

void TnuvOdbcQueryDataSet::OpenCursor()
{
    const nuvdal::TSQLParamText Text = nuvdal::TranslateNamedParams(FImpl->SQL, nuvdal::OdbcSQL);
    nuvodbc::TOdbcStatement& Statement = FImpl->Bound();
    bool HasResult = false;
    try
    {
        HasResult = Statement.Execute(Text.SQL, FImpl->Params.ValuesFor(Text.Names), true);
    }
    catch (...)
    {
        Statement.Connection()->ReleaseIfIdle();
        throw;
    }
    // A statement without a result set has already run when this rejects it; nothing was counted,
    // so the connection is released here.
    if (!HasResult)
    {
        Statement.Connection()->ReleaseIfIdle();
        throw EDatabaseError("Die Anweisung liefert keine Ergebnismenge");
    }
    // Counting the result keeps the server connection while rows remain; CloseCursor gives it back
    // through Uncount.
    Statement.Connection()->AddOpenResult();
    FImpl->CountedOpen = true;
    for (const TOdbcColumn& Column : Statement.Columns())
    {
        const TFieldDef Def = DefOf(Column);
        TFieldDef& Added = FieldDefs().Add(Def.Name, Def.DataType, Def.Size, Column.NotNull);
        // Add takes only name, type, size and NotNull, so Precision and SinglePrecision are copied
        // onto the new definition afterwards.
        Added.Precision = Def.Precision;
        Added.SinglePrecision = Def.SinglePrecision;
    }
    // One dataset batch takes one block of the cursor.
    SetFetchBatchSize(std::max(Statement.BlockRows(), 1));
}

bool TnuvOdbcQueryDataSet::FetchRow(std::vector<TVariant>& ARow)
{
    if (!FImpl->Statement)
        return false;
    return FImpl->Statement->FetchRow(ARow);
}

void TnuvOdbcQueryDataSet::CloseCursor() noexcept
{
    if (FImpl->Statement)
        FImpl->Statement->CloseCursor();
    // Uncount comes after the cursor is closed, so the connection is released only once the
    // statement handle is freed.
    FImpl->Uncount();
}

// ---------------------------------------------------------------------------------------------

TnuvDALQueryADO::~TnuvDALQueryADO() = default;

const char* TnuvDALQueryADO::ClassName() const noexcept
{
    return "TnuvDALQueryADO";
}

TnuvOdbcQueryDataSet& TnuvDALQueryADO::Query() const
{
    return DataSetAs<TnuvOdbcQueryDataSet>(SADOQueryDataset);
}

std::unique_ptr<TDataSet> TnuvDALQueryADO::CreateDataset()
{
    return std::make_unique<TnuvOdbcQueryDataSet>();
}

int TnuvDALQueryADO::GetRecordCount()
{
    // RecordCount reads every row; the current row stays current.
    return static_cast<int>(Query().RecordCount());
}

bool TnuvDALQueryADO::GetActive() const
{
    return Query().Active();
}

void TnuvDALQueryADO::SetActive(bool AActive)
{
    Query().SetActive(AActive);
}

void TnuvDALQueryADO::InternalExecute()
{
    FRowsAffected = -1; // a failed command changed nothing that counts
    FRowsAffected = Query().ExecSQL();
}

void TnuvDALQueryADO::InternalPrepare()
{
    Query().Prepare();
}

void TnuvDALQueryADO::InternalSetParameterValue(std::string_view AName, const TVariant& AValue)
{
    Query().SetParamValue(AName, AValue);
}

std::string TnuvDALQueryADO::GetSQL() const
{
    return Query().SQL();
}

void TnuvDALQueryADO::SetSQL(const std::string& AText)
{
    Query().SetSQL(AText);
}

} // namespace nuv
