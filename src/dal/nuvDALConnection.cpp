/*
 * Implements the database-independent part of a connection: a registry mapping connection type
 * names to classes, error kinds taken from SQLSTATE codes, case-insensitive parameter lists,
 * nested transaction counting and helpers that turn fields and values into SQL text.
 * TnuvDALConnection forwards most work to virtual Internal hooks whose defaults do nothing, return
 * empty or raise a not-supported error naming the method and class. Transactions nest through
 * FTranStartCount: only the outermost start and end reach the server, and the connection is kept
 * while any level is open. RetrieveTableFieldList combines the fields of a row-less query with the
 * column types a subclass reads from its catalogue.
 */
#include "dal/nuvDALConnection.h"
#include "foundation/nuvString.h"

#include "dal/nuvDALMessages.h"
#include "dal/nuvDALQuery.h"
#include "dataset/nuvDataSet.h"
#include "foundation/nuvDateTime.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace nuv
{

namespace
{

// Setup reads its switches through this: only text that SameText matches with "True" turns one on.
bool IsTrueText(std::string_view AValue)
{
    return SameText(AValue, "True");
}

struct TRegistryEntry
{
    std::string ConnectionTypeID;
    TnuvDALConnectionClass ConnectionClass;
};

// Created on the first registration, freed at program end.
std::unique_ptr<std::vector<TRegistryEntry>>& Registry()
{
    // Stays null until RegisterConnetion creates it; FindEntry and RetriveConnectionClass check
    // for null first.
    static std::unique_ptr<std::vector<TRegistryEntry>> Entries;
    return Entries;
}

const TRegistryEntry* FindEntry(std::string_view AConnectionTypeID)
{
    const auto& Entries = Registry();
    if (!Entries)
        return nullptr;
    // Linear and case-insensitive; the first match wins, so a name registered twice resolves to
    // its earlier entry.
    for (const TRegistryEntry& Entry : *Entries)
        if (SameText(Entry.ConnectionTypeID, AConnectionTypeID))
            return &Entry;
    return nullptr;
}

/// Length of the name part at the start of AText: a plain identifier, or one quoted by "..." (a doubled
/// quote inside) or [...]; 0 when AText does not start with one.
std::size_t NamePartLength(std::string_view AText)
{
    if (AText.empty())
        return 0;
    if (AText.front() == '"' || AText.front() == '[')
    {
        // A quoted part runs to its closing quote or bracket and counts both delimiters, e.g.
        // [Kunde] gives 7.
        const char Close = AText.front() == '"' ? '"' : ']';
        for (std::size_t At = 1; At < AText.size(); ++At)
            if (AText[At] == Close)
            {
                // A doubled quote is one quote inside the name, so the scan skips it and goes on;
                // an empty quoted part such as "" gives 0.
                if (Close == '"' && At + 1 < AText.size() && AText[At + 1] == '"')
                    ++At;
                else
                    return At > 1 ? At + 1 : 0;
            }
        // No closing delimiter: not a name.
        return 0;
    }
    // A plain part starts with a letter or underscore and goes on with letters, digits,
    // underscores or dollar signs.
    const auto IsStart = [](char C) { return std::isalpha(static_cast<unsigned char>(C)) || C == '_'; };
    const auto IsPart = [&](char C) { return IsStart(C) || std::isdigit(static_cast<unsigned char>(C)) || C == '$'; };
    if (!IsStart(AText.front()))
        return 0;
    std::size_t Length = 1;
    while (Length < AText.size() && IsPart(AText[Length]))
        ++Length;
    return Length;
}

/// True for a table name, plain or quoted, with its schema or database in front ("dbo.Kunde"): a name
/// typed by a user goes into a statement, so nothing else may pass.
bool IsTableName(std::string_view AName)
{
    while (true)
    {
        // Each pass takes one part and then needs the end or a dot before another part:
        // "dbo.Kunde" takes 3, the dot, then 5 and ends; an empty text, "dbo." and "Kunde x" all
        // fail.
        const std::size_t Length = NamePartLength(AName);
        if (Length == 0)
            return false;
        AName.remove_prefix(Length);
        if (AName.empty())
            return true;
        if (AName.front() != '.')
            return false;
        AName.remove_prefix(1);
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------

TnuvDatabaseErrorKind DatabaseErrorKindOf(std::string_view ASQLState) noexcept
{
    // 57P01-57P03: the server ended the session (an administrator's terminate, a shutdown, a restart).
    if (ASQLState.starts_with("08") || ASQLState == "57P01" || ASQLState == "57P02" || ASQLState == "57P03")
        return TnuvDatabaseErrorKind::ConnectionLost;
    // Class 23 is the SQL standard's class of integrity constraint violations.
    if (ASQLState.starts_with("23"))
        return TnuvDatabaseErrorKind::ConstraintViolated;
    // Only these two states count as update conflicts; every other state, an empty one included,
    // is Other.
    if (ASQLState == "40001" || ASQLState == "40P01")
        return TnuvDatabaseErrorKind::UpdateConflict;
    return TnuvDatabaseErrorKind::Other;
}

void RaiseDatabaseError(TnuvDatabaseErrorKind AKind, const std::string& AMessage, std::string ASQLState,
                        long AErrorCode, std::string AStatementText)
{
    // Always throws; Other and any kind without a class of its own end in EnuvDALDatabaseError.
    switch (AKind)
    {
    case TnuvDatabaseErrorKind::ConnectionLost:
        throw EnuvDALConnectionLost(AMessage, std::move(ASQLState), AErrorCode, std::move(AStatementText));
    case TnuvDatabaseErrorKind::ConstraintViolated:
        throw EnuvDALConstraintViolation(AMessage, std::move(ASQLState), AErrorCode, std::move(AStatementText));
    case TnuvDatabaseErrorKind::UpdateConflict:
        throw EnuvDALUpdateConflict(AMessage, std::move(ASQLState), AErrorCode, std::move(AStatementText));
    case TnuvDatabaseErrorKind::Other:
        break;
    }
    throw EnuvDALDatabaseError(AMessage, std::move(ASQLState), AErrorCode, std::move(AStatementText));
}

// ---------------------------------------------------------------------------------------------

void TnuvNativeDatabaseField::Assign(const TnuvNativeDatabaseField& AField)
{
    // Copies the name, data type, width and type text.
    FFieldName = AField.FFieldName;
    FDataType = AField.FDataType;
    FWidth = AField.FWidth;
    FTypeText = AField.FTypeText;
}

namespace
{
/// The general SQL word of a field type without length or precision; empty for the sized ones.
const char* PlainColumnTypeText(TFieldType AType) noexcept
{
    using enum TFieldType;
    switch (AType)
    {
    case ftSmallint:
    case ftShortint:
    case ftByte:
        return "SMALLINT";
    case ftLargeint:
    case ftLongWord:
        return "BIGINT";
    case ftSingle:
        return "REAL";
    case ftFloat:
    case ftExtended:
        return "DOUBLE PRECISION";
    case ftCurrency:
        return "MONEY";
    case ftDate:
        return "DATE";
    case ftTime:
        return "TIME";
    case ftDateTime:
    case ftTimeStamp:
        return "TIMESTAMP";
    case ftBoolean:
        return "BOOLEAN";
    case ftGuid:
        return "UUID";
    case ftMemo:
    case ftWideMemo:
    case ftFmtMemo:
    case ftOraClob:
        return "TEXT";
    case ftBlob:
    case ftGraphic:
    case ftTypedBinary:
    case ftOraBlob:
        return "BLOB";
    default:
        // Other integer types read INTEGER; an empty result tells ColumnTypeTextOf to fall back to
        // the type's name.
        return FieldTypeTraits(AType).Category == TFieldTypeCategory::ftcInteger ? "INTEGER" : "";
    }
}
} // namespace

std::string ColumnTypeTextOf(const TField& AField)
{
    using enum TFieldType;
    const std::string Size = std::to_string(AField.Size());
    switch (AField.DataType())
    {
    case ftBCD:
    case ftFMTBcd:
        // Expects ftBCD and ftFMTBcd fields to be TBCDField; Precision 9 and Size 2 give
        // "NUMERIC(9,2)".
        return "NUMERIC(" + std::to_string(static_cast<const TBCDField&>(AField).Precision()) + "," + Size + ")";
    case ftString:
    case ftWideString:
        return "VARCHAR(" + Size + ")";
    case ftFixedChar:
    case ftFixedWideChar:
        return "CHAR(" + Size + ")";
    case ftBytes:
        return "BINARY(" + Size + ")";
    case ftVarBytes:
        return "VARBINARY(" + Size + ")";
    default:
        break;
    }
    const char* Plain = PlainColumnTypeText(AField.DataType());
    // A type with neither a sized form nor a plain word gets FieldTypeName.
    return *Plain ? Plain : FieldTypeName(AField.DataType());
}

TnuvNativeDatabaseField& TnuvNativeDatabaseFieldList::operator[](int AIndex) const
{
    // CheckListIndex runs before indexing, so a bad index never reaches FItems.
    CheckListIndex(AIndex, Count());
    return *FItems[static_cast<std::size_t>(AIndex)];
}

TnuvNativeDatabaseField& TnuvNativeDatabaseFieldList::Add(std::unique_ptr<TnuvNativeDatabaseField> AField)
{
    FItems.push_back(std::move(AField));
    return *FItems.back();
}

std::string TnuvParameterList::Value(std::string_view AName) const
{
    // First case-insensitive match; an empty string when the name is absent.
    for (const auto& [Name, Value] : FLines)
        if (SameText(Name, AName))
            return Value;
    return {};
}

bool TnuvParameterList::Contains(std::string_view AName) const
{
    return std::any_of(FLines.begin(), FLines.end(), [&](const auto& ALine) { return SameText(ALine.first, AName); });
}

void TnuvParameterList::SetValue(std::string_view AName, std::string_view AValue)
{
    // Replaces the first case-insensitive match in place, otherwise appends, so a name keeps the
    // position it was first set at.
    for (auto& [Name, Value] : FLines)
        if (SameText(Name, AName))
        {
            Value = AValue;
            return;
        }
    FLines.emplace_back(AName, AValue);
}

// ---------------------------------------------------------------------------------------------

TnuvDALConnection::TnuvDALConnection() = default;

TnuvDALConnection::~TnuvDALConnection() = default;

void TnuvDALConnection::AfterConstruction()
{
    // Both hooks are empty here; subclasses fill them, InternalCreate first.
    InternalCreate();
    DoAfterInternalCreate();
}

const char* TnuvDALConnection::ClassName() const noexcept
{
    return "TnuvDALConnection";
}

void TnuvDALConnection::RaiseNotSupported(const char* AMethod) const
{
    throw EnuvDALConnectionNotSupported(nuvFormat(nuvdal::SNotSupported, {AMethod, ClassName()}));
}

void TnuvDALConnection::Setup()
{
    // Only the key spelled "KeepConntion" is read: configuration files in use carry that spelling.
    SetKeepConnection(IsTrueText(FParameters.Value("KeepConntion")));
    FTraceEnabled = IsTrueText(FParameters.Value("SQLTrace"));
    FDBMSName = FParameters.Value("DBMS");
    // InternalSetup runs last, so a subclass sees the keep, trace and DBMS settings already read.
    InternalSetup();
}

std::unique_ptr<TnuvDALQuery> TnuvDALConnection::DAOQueryCreate()
{
    std::unique_ptr<TnuvDALQuery> Query = GetDAOClass().Create();
    DAOQueryInit(*Query);
    return Query;
}

bool TnuvDALConnection::DatabaseExists(const std::string& AName)
{
    return InternalDatabaseExists(AName);
}

void TnuvDALConnection::DatabaseCreate(const std::string& AName)
{
    InternalDatabaseCreate(AName);
}

void TnuvDALConnection::DatabaseDrop(const std::string& AName)
{
    InternalDatabaseDrop(AName);
}

void TnuvDALConnection::SetKeepConnection(bool AKeep)
{
    // FKeepConnection is the setting restored after each outermost transaction;
    // SetActualKeepConnection applies it now.
    FKeepConnection = AKeep;
    SetActualKeepConnection(AKeep);
}

template <class TStart> bool TnuvDALConnection::TranBegin(TStart AStart)
{
    bool Result = false;
    // Only the outermost level starts a server transaction and returns true; the connection is
    // held open for it whatever KeepConnection says.
    if (FTranStartCount == 0)
    {
        SetActualKeepConnection(true);
        AStart();
        FRollbackOnly = false;
        Result = true;
    }
    // Counted at every level: two TranStart calls return true then false and leave the count at 2.
    ++FTranStartCount;
    return Result;
}

bool TnuvDALConnection::TranStart()
{
    return TranBegin([this] { InternalTranStart(); });
}

bool TnuvDALConnection::TranStartReadOnly()
{
    return TranBegin([this] { InternalTranStartReadOnly(); });
}

void TnuvDALConnection::InternalTranStartReadOnly()
{
    // Default: without a read-only start of its own, a subclass gets an ordinary one.
    InternalTranStart();
}

std::string TnuvDALConnection::DateLiteral(TDateTime ADate, const char* ASeparator)
{
    const TDateParts Date = DecodeDate(ADate);
    char Text[32];
    // Four-digit year, two-digit month and day, ASeparator between each part; with "-" the text
    // reads YYYY-MM-DD.
    std::snprintf(Text, sizeof Text, "%04d%s%02d%s%02d", Date.Year, ASeparator, Date.Month, ASeparator, Date.Day);
    return Text;
}

std::string TnuvDALConnection::DateTimeLiteral(TDateTime ADateTime)
{
    // The milliseconds belong to the value: without them the literal names another instant than the
    // bound value and finds other rows.
    return CVDate(ADateTime) + " " + nTimeToStr(ADateTime);
}

template <class TEnd> bool TnuvDALConnection::TranEnd(TEnd AEnd)
{
    // An end without a start does nothing and returns false.
    if (FTranStartCount <= 0)
        return false;
    bool Result = false;
    if (FTranStartCount == 1)
    {
        try
        {
            AEnd();
        }
        catch (...)
        {
            // The count stays: the transaction is still open and the caller's rollback must reach the server.
            SetActualKeepConnection(FKeepConnection);
            throw;
        }
        SetActualKeepConnection(FKeepConnection);
        Result = true;
    }
    // Inner levels only count down and return false, leaving the server transaction open.
    --FTranStartCount;
    return Result;
}

bool TnuvDALConnection::TranCommit()
{
    // Example: TranStart, TranStart, TranRollback (inner: flag set, count 1), TranCommit: the
    // server transaction is rolled back, the flag cleared and an error raised instead of a commit.
    if (FTranStartCount != 1 || !FRollbackOnly)
        return TranEnd([this] { InternalTranCommit(); });
    // An inner level rolled back: committing the rest would keep half of the work.
    TranEnd([this] { InternalTranRollback(nullptr); });
    FRollbackOnly = false;
    throw EnuvDALConnection(this, nuvFormat(nuvdal::SCommitAfterInnerRollback, {ClassName()}));
}

bool TnuvDALConnection::TranRollback(const std::exception* ACause)
{
    // An inner level cannot undo only its own part; the flag turns the outermost commit into a
    // rollback.
    if (FTranStartCount > 1)
        FRollbackOnly = true;
    return TranEnd([this, ACause] { InternalTranRollback(ACause); });
}

void TnuvDALConnection::InternalCreate() {}

void TnuvDALConnection::DoAfterInternalCreate() {}

std::string TnuvDALConnection::GetInitialDatabase()
{
    // This and the other default retrieval methods below raise EnuvDALConnectionNotSupported,
    // which names the method and ClassName().
    RaiseNotSupported("GetInitialDatabase");
}

std::string TnuvDALConnection::GetActiveDatabase()
{
    RaiseNotSupported("GetActiveDatabase");
}

void TnuvDALConnection::SetActiveDatabase(const std::string& /*ADatabase*/)
{
    RaiseNotSupported("SetActiveDatabase");
}

void TnuvDALConnection::DatasetInit(TDataSet& /*ADataSet*/) {}

void TnuvDALConnection::DAOQueryInit(TnuvDALQuery& AQuery)
{
    InternalDAOQueryInit(AQuery);
}

TVariant TnuvDALConnection::RetrieveIdentityValueAfterInsert(const std::string& /*AName*/)
{
    RaiseNotSupported("RetrieveIdentityValue");
}

TVariant TnuvDALConnection::RetrieveSequenceValue(const std::string& /*AName*/)
{
    RaiseNotSupported("RetrieveSequenceValue");
}

bool TnuvDALConnection::RetrieveTempTableExists(const std::string& /*ATableName*/)
{
    RaiseNotSupported("RetrieveTempTableExists");
}

void TnuvDALConnection::RetrieveTableList(std::vector<std::string>& /*AList*/)
{
    RaiseNotSupported("RetrieveTableList");
}

bool TnuvDALConnection::RetrieveSequenceExists(const std::string& /*AName*/)
{
    RaiseNotSupported("RetrieveSequenceExists");
}

void TnuvDALConnection::RetrieveSequenceList(std::vector<std::string>& AList)
{
    std::vector<std::string> LNames;
    InternalRetrieveSequenceList(LNames);
    // The subclass fills a fresh list that is sorted case-insensitively and then appended: entries
    // already in AList stay in front, unsorted.
    std::sort(LNames.begin(), LNames.end(),
              [](const std::string& A, const std::string& B) { return CompareText(A, B) < 0; });
    AList.insert(AList.end(), LNames.begin(), LNames.end());
}

void TnuvDALConnection::InternalRetrieveSequenceList(std::vector<std::string>& /*AList*/)
{
    RaiseNotSupported("RetrieveSequenceList");
}

void TnuvDALConnection::RetrieveTableFieldList(const std::string& ATableName, TnuvNativeDatabaseFieldList& AFieldList)
{
    // Checked before the name is pasted into the statement text; "dbo.Kunde" passes, "Kunde x" is
    // refused.
    if (!IsTableName(ATableName))
        throw EnuvDALConnection(this, nuvFormat(nuvdal::SNoTableName, {ClassName(), ATableName}));
    const std::unique_ptr<TnuvDALQuery> Query = DAOQueryCreate();
    // "where 1 = 0" fetches the columns without any row.
    Query->SetSQL("select * from " + ATableName + " where 1 = 0");
    Query->Open();
    const TFields& Fields = Query->DataSet().Fields();
    std::vector<std::unique_ptr<TnuvNativeDatabaseField>> Columns;
    for (int I = 0; I < Fields.Count(); ++I)
    {
        const TField& Field = Fields[I];
        // The type text is first derived from the field itself.
        Columns.push_back(std::make_unique<TnuvNativeDatabaseField>(Field.FieldName(), Field.DataType(), Field.Size(),
                                                                    ColumnTypeTextOf(Field)));
    }
    // The catalogue is read after the columns' statement is closed: some servers run one statement at a time.
    Query->Close();
    const std::vector<std::pair<std::string, std::string>> Declared = InternalRetrieveColumnTypes(ATableName);
    for (auto& Column : Columns)
    {
        // A declared type found by case-insensitive name replaces the derived text, while the
        // field's data type and width stay; the default catalogue list is empty, so every column
        // keeps its derived text.
        const auto Found = std::find_if(Declared.begin(), Declared.end(), [&](const auto& ADeclared) {
            return SameText(ADeclared.first, Column->FieldName());
        });
        if (Found != Declared.end())
            Column = std::make_unique<TnuvNativeDatabaseField>(Column->FieldName(), Column->DataType(), Column->Width(),
                                                               Found->second);
        AFieldList.Add(std::move(Column));
    }
}

std::vector<std::pair<std::string, std::string>> TnuvDALConnection::InternalRetrieveColumnTypes(
    const std::string& /*ATableName*/)
{
    return {};
}

std::string TnuvDALConnection::RetrieveInsertReturningKeySQL(const std::string& /*AInsertSQL*/,
                                                             const std::string& /*AKeyColumn*/)
{
    return {};
}

std::string TnuvDALConnection::CVToString(const TVariant& AValue)
{
    switch (AValue.VarType())
    {
    case varEmpty:
    case varNull:
        // Both become the unquoted SQL word null.
        return "null";
    case varSingle:
    case varDouble:
        return CVFloat(AValue.AsDouble());
    case varCurrency:
        return CurrencyToNeutralString(AValue.AsCurrencyScaled());
    case varDate:
        return "'" + CVDateTime(AValue.AsDateTime()) + "'";
    case varOleStr:
    case varString:
    case varUString: {
        std::string Result = "'";
        for (const char C : AValue.AsString())
        {
            Result += C;
            // A quote inside the text is doubled: O'Neil becomes 'O''Neil'.
            if (C == '\'')
                Result += '\'';
        }
        return Result + "'";
    }
    case varBoolean:
        return CVBoole(AValue.AsBoolean());
    default:
        // Other types, integers among them, go out unquoted as AsString gives them.
        return AValue.AsString();
    }
}

// ---------------------------------------------------------------------------------------------

void TnuvDALConnectionFactory::RegisterConnetion(std::string_view AConnectionTypeID,
                                                 const TnuvDALConnectionClass& AConnectionClass)
{
    auto& Entries = Registry();
    if (!Entries)
        Entries = std::make_unique<std::vector<TRegistryEntry>>();
    // No check for duplicates: RegisterFirebirdConnections asks IsRegistered first, and FindEntry
    // would return the earlier entry anyway.
    Entries->push_back(TRegistryEntry{std::string(AConnectionTypeID), AConnectionClass});
}

const TnuvDALConnectionClass& TnuvDALConnectionFactory::RetriveConnectionClass(std::string_view AConnectionTypeID)
{
    // An empty factory and an unknown name raise different messages.
    if (!Registry() || Registry()->empty())
        throw Exception(nuvdal::SFactoryEmpty);
    if (const TRegistryEntry* Entry = FindEntry(AConnectionTypeID))
        return Entry->ConnectionClass;
    throw Exception(nuvFormat(nuvdal::SFactoryNotRegistered, {AConnectionTypeID}));
}

std::unique_ptr<TnuvDALConnection> TnuvDALConnectionFactory::CreateInstance(void* /*AOwner*/,
                                                                            std::string_view AConnectionTypeID)
{
    // AOwner is not used; the caller owns the new connection.
    return RetriveConnectionClass(AConnectionTypeID).Create();
}

bool TnuvDALConnectionFactory::IsRegistered(std::string_view AConnectionTypeID)
{
    // Matches case-insensitively, as the lookup behind CreateInstance does.
    return FindEntry(AConnectionTypeID) != nullptr;
}

} // namespace nuv
