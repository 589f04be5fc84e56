#include "dal/odbc/nuvDALConnectionADO_MSSQL.h"
#include "foundation/nuvString.h"

#include "dal/nuvDALMessages.h"
#include "dal/nuvDALQuery.h"
#include "dataset/nuvDataSet.h"

#include <algorithm>
#include <cstdlib>

namespace nuv
{

namespace
{

constexpr const char* SRollbackFailed = "%s\r\nFehler in TranRollback(): %s";
constexpr const char* SBadObjectName = "TnuvDALConnectionADO_MSSQL: \"%s\" ist kein gültiger Objektname";

// The eight keys of the connection string, in their fixed order.
constexpr const char* ConnectionKeys[] = {"Provider",          "Integrated Security", "Persist Security Info",
                                          "User ID",           "Initial Catalog",     "Data Source",
                                          "Initial File Name", "Server SPN"};

// A text inside '...': every quote doubled, so the name cannot end the literal.
std::string LiteralText(std::string_view AName)
{
    std::string Result;
    for (const char C : AName)
    {
        Result += C;
        if (C == '\'')
            Result += '\'';
    }
    return Result;
}

// A name as a bracket-quoted identifier, "]" doubled.
std::string QuotedIdentifier(std::string_view AName)
{
    std::string Result = "[";
    for (const char C : AName)
    {
        Result += C;
        if (C == ']')
            Result += ']';
    }
    return Result + "]";
}

bool IsIdentifierStart(unsigned char C)
{
    return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || C == '_' || C == '@' || C == '#' || C >= 0x80;
}

bool IsIdentifierChar(unsigned char C)
{
    return IsIdentifierStart(C) || (C >= '0' && C <= '9') || C == '$';
}

// Length of one part of a multi-part name at AAt: a regular identifier or a bracketed one; 0 if none.
std::size_t NamePartLength(std::string_view AName, std::size_t AAt)
{
    if (AAt >= AName.size())
        return 0;
    if (AName[AAt] == '[')
    {
        for (std::size_t I = AAt + 1; I < AName.size(); ++I)
            if (AName[I] == ']')
            {
                if (I + 1 < AName.size() && AName[I + 1] == ']')
                    ++I;
                else
                    return I + 1 - AAt;
            }
        return 0;
    }
    if (!IsIdentifierStart(static_cast<unsigned char>(AName[AAt])))
        return 0;
    std::size_t I = AAt + 1;
    while (I < AName.size() && IsIdentifierChar(static_cast<unsigned char>(AName[I])))
        ++I;
    return I - AAt;
}

// Whether AName is an object name of up to four parts separated by ".".
bool IsObjectName(std::string_view AName)
{
    std::size_t At = 0;
    for (int Part = 0; Part < 4; ++Part)
    {
        const std::size_t Length = NamePartLength(AName, At);
        if (Length == 0)
            return false;
        At += Length;
        if (At == AName.size())
            return true;
        if (AName[At] != '.')
            return false;
        ++At;
    }
    return false;
}

// Raises a new exception of the class of ACause (the nearest class this layer knows) with AMessage
// alone. C++ cannot create an object of a dynamic type it does not know; classes of higher layers
// come out as their nearest known base.
[[noreturn]] void RaiseLike(const std::exception& ACause, const std::string& AMessage)
{
    if (const auto* E = dynamic_cast<const EnuvDALDatabaseError*>(&ACause))
        throw EnuvDALDatabaseError(AMessage, E->SQLState(), E->ErrorCode());
    if (dynamic_cast<const EnuvDALConnectionNotSupported*>(&ACause))
        throw EnuvDALConnectionNotSupported(AMessage);
    if (dynamic_cast<const EnuvDALConnection*>(&ACause))
        throw EnuvDALConnection(AMessage);
    if (dynamic_cast<const EnuvDALQuery*>(&ACause))
        throw EnuvDALQuery(AMessage);
    if (dynamic_cast<const EnuvException*>(&ACause))
        throw EnuvException(AMessage);
    if (dynamic_cast<const EDatabaseError*>(&ACause))
        throw EDatabaseError(AMessage);
    if (dynamic_cast<const EConvertError*>(&ACause))
        throw EConvertError(AMessage);
    if (dynamic_cast<const ERangeError*>(&ACause))
        throw ERangeError(AMessage);
    if (dynamic_cast<const EIntOverflow*>(&ACause))
        throw EIntOverflow(AMessage);
    if (dynamic_cast<const EListError*>(&ACause))
        throw EListError(AMessage);
    if (dynamic_cast<const EVariantTypeCastError*>(&ACause))
        throw EVariantTypeCastError(AMessage);
    if (dynamic_cast<const EOSError*>(&ACause))
        throw EOSError(AMessage);
    throw Exception(AMessage);
}

} // namespace

// ---------------------------------------------------------------------------------------------

TnuvDALConnectionADO_MSSQL::TnuvDALConnectionADO_MSSQL() = default;

TnuvDALConnectionADO_MSSQL::~TnuvDALConnectionADO_MSSQL() = default;

const char* TnuvDALConnectionADO_MSSQL::ClassName() const noexcept
{
    return "TnuvDALConnectionADO_MSSQL";
}

std::string TnuvDALConnectionADO_MSSQL::RetrievePassword() const
{
    // As the Firebird connection takes ISC_PASSWORD: the section stays free of secrets.
    const char* Password = std::getenv("MSSQL_PASSWORD");
    return Password ? Password : "";
}

std::string TnuvDALConnectionADO_MSSQL::RetrieveConnectionString()
{
    std::string Result;
    for (const char* Key : ConnectionKeys)
    {
        if (!Result.empty())
            Result += ';';
        Result.append(Key).append("=").append(FParameters.Value(Key));
    }
    return Result;
}

std::string TnuvDALConnectionADO_MSSQL::GetInitialDatabase()
{
    return FParameters.Value("Initial Catalog");
}

void TnuvDALConnectionADO_MSSQL::ExecuteInternal(const std::string& ASQL)
{
    Fq->Close();
    Fq->SetSQL(ASQL);
    Fq->Execute();
}

TDataSet& TnuvDALConnectionADO_MSSQL::OpenInternal(const std::string& ASQL)
{
    Fq->Close();
    Fq->SetSQL(ASQL);
    Fq->Open();
    return Fq->DataSet();
}

void TnuvDALConnectionADO_MSSQL::InternalTranStart()
{
    ExecuteInternal("begin tran");
}

void TnuvDALConnectionADO_MSSQL::InternalTranCommit()
{
    ExecuteInternal("commit tran");
}

void TnuvDALConnectionADO_MSSQL::InternalTranRollback(const std::exception* ACause)
{
    try
    {
        ExecuteInternal("rollback tran");
    }
    catch (const EnuvDALConnectionLost&)
    {
        // The server rolls back the transaction of a connection it lost: nothing is left to undo.
    }
    catch (const std::exception& Failure)
    {
        if (!ACause)
            throw;
        RaiseLike(*ACause, nuvFormat(SRollbackFailed, {ACause->what(), Failure.what()}));
    }
}

bool TnuvDALConnectionADO_MSSQL::InternalDatabaseExists(const std::string& AName)
{
    TDataSet& Data = OpenInternal("select case when db_id('" + LiteralText(AName) +
                                  "') is not null then 1 else 0 end as DatabaseExists");
    const bool Result = Data.FieldByName("DatabaseExists").AsInteger() == 1;
    Fq->Close();
    return Result;
}

void TnuvDALConnectionADO_MSSQL::InternalDatabaseCreate(const std::string& AName)
{
    ExecuteInternal("create database " + QuotedIdentifier(AName));
}

void TnuvDALConnectionADO_MSSQL::InternalDatabaseDrop(const std::string& AName)
{
    if (!DatabaseExists(AName))
        return;
    // A database in use by this connection cannot be dropped: leave it first.
    SetActiveDatabase("master");
    if (SameText(GetActiveDatabase(), AName))
        SetActiveDatabase("master");
    Fq->Close();
    Close();
    // The connection object connects again for the statement, in master.
    ExecuteInternal("drop database " + QuotedIdentifier(AName) + "\r\n");
    Fq->Close();
}

TVariant TnuvDALConnectionADO_MSSQL::RetrieveIdentityValueAfterInsert(const std::string& /*AName*/)
{
    TDataSet& Data = OpenInternal("select @@identity as IdentityValue");
    TVariant Result = Data.FieldByName("IdentityValue").AsVariant();
    Fq->Close();
    return Result;
}

std::string TnuvDALConnectionADO_MSSQL::RetrieveInsertReturningKeySQL(const std::string& AInsertSQL,
                                                                      const std::string& /*AKeyColumn*/)
{
    return AInsertSQL + ";\r\nselect cast(scope_identity() as bigint) as IdentityValue";
}

TVariant TnuvDALConnectionADO_MSSQL::RetrieveSequenceValue(const std::string& AName)
{
    // The name becomes part of the statement: only an object name may, never more SQL.
    if (!IsObjectName(AName))
        throw EnuvDALConnection(this, nuvFormat(SBadObjectName, {AName}));
    TDataSet& Data = OpenInternal("select next value for " + AName + " as sequenceValue");
    TVariant Result = Data.FieldByName("sequenceValue").AsVariant();
    Fq->Close();
    return Result;
}

bool TnuvDALConnectionADO_MSSQL::RetrieveTempTableExists(const std::string& ATableName)
{
    if (ATableName.empty())
        return false;
    TDataSet& Data = OpenInternal("select * from tempdb.sys.objects where object_id = object_id(N'tempdb.." +
                                  LiteralText(ATableName) + "') and type in (N'U')");
    const bool Result = !Data.IsEmpty();
    Fq->Close();
    return Result;
}

bool TnuvDALConnectionADO_MSSQL::RetrieveSequenceExists(const std::string& AName)
{
    TDataSet& Data =
        OpenInternal("select * from sys.sequences where object_id = object_id(N'" + LiteralText(AName) + "')");
    const bool Result = !Data.IsEmpty();
    Fq->Close();
    return Result;
}

void TnuvDALConnectionADO_MSSQL::RetrieveTableList(std::vector<std::string>& AList)
{
    TDataSet& Data = OpenInternal("select name from sys.tables");
    TField& Name = Data.FieldByName("Name");
    for (Data.First(); !Data.Eof(); Data.Next())
        AList.push_back(Name.AsString());
}

void TnuvDALConnectionADO_MSSQL::InternalRetrieveSequenceList(std::vector<std::string>& AList)
{
    TDataSet& Data = OpenInternal("select name from sys.sequences");
    TField& Name = Data.FieldByName("Name");
    for (Data.First(); !Data.Eof(); Data.Next())
        AList.push_back(Name.AsString());
    Fq->Close();
}

std::string TnuvDALConnectionADO_MSSQL::CVBoole(bool AValue)
{
    return AValue ? "1" : "0";
}

std::string TnuvDALConnectionADO_MSSQL::CVDate(TDateTime ADate)
{
    return DateLiteral(ADate, "");
}

std::string TnuvDALConnectionADO_MSSQL::CVDateTime(TDateTime ADateTime)
{
    return DateTimeLiteral(ADateTime);
}

std::string TnuvDALConnectionADO_MSSQL::CVFloat(double AValue)
{
    // The neutral form never reads the locale, so no process-wide setting has to be switched and restored.
    return FloatToNeutralString(AValue);
}

} // namespace nuv
