#include "dal/firebird/nuvDALConnectionFB.h"

#include "dal/nuvDALQuery.h"
#include "dataset/nuvDataSet.h"

namespace nuv
{

TnuvDALConnectionFB::TnuvDALConnectionFB() = default;

TnuvDALConnectionFB::~TnuvDALConnectionFB() = default;

const char* TnuvDALConnectionFB::ClassName() const noexcept
{
    return "TnuvDALConnectionFB";
}

void TnuvDALConnectionFB::DoAfterInternalCreate()
{
    TnuvDALConnection::DoAfterInternalCreate();
    Fq = DAOQueryCreate();
}

void TnuvDALConnectionFB::FreeInternalQuery() noexcept
{
    Fq.reset();
}

TVariant TnuvDALConnectionFB::RetrieveIdentityValueAfterInsert(const std::string& AName)
{
    // AName is a generator name from a definition, an identifier rather than a value.
    Fq->Close();
    Fq->SetSQL("select gen_id(" + AName + ", 0) as Last_ID from RDB$DATABASE");
    Fq->Open();
    return Fq->DataSet().FieldByName("Last_ID").AsVariant();
}

std::string TnuvDALConnectionFB::RetrieveInsertReturningKeySQL(const std::string& AInsertSQL,
                                                               const std::string& AKeyColumn)
{
    return AInsertSQL + "\r\nreturning " + AKeyColumn;
}

TVariant TnuvDALConnectionFB::RetrieveSequenceValue(const std::string& AName)
{
    Fq->Close();
    Fq->SetSQL("select next value for " + AName + " as New_ID from RDB$DATABASE");
    Fq->Open();
    return Fq->DataSet().FieldByName("New_ID").AsVariant();
}

bool TnuvDALConnectionFB::RetrieveSequenceExists(const std::string& AName)
{
    Fq->Close();
    Fq->SetSQL("select count(*) as Found from rdb$generators\r\n"
               "where rdb$generator_name = :Name or rdb$generator_name = upper(:Name)");
    Fq->SetParameterValue("Name", TVariant(AName));
    Fq->Open();
    const bool Result = Fq->DataSet().FieldByName("Found").AsInteger() > 0;
    Fq->Close();
    return Result;
}

void TnuvDALConnectionFB::RetrieveTableList(std::vector<std::string>& AList)
{
    Fq->Close();
    Fq->SetSQL("select rdb$relation_name as TableName\r\n"
               "from rdb$relations\r\n"
               "where rdb$view_blr is null\r\n"
               "  and (rdb$system_flag is null or rdb$system_flag = 0)");
    Fq->Open();
    TDataSet& Data = Fq->DataSet();
    TField& Name = Data.FieldByName("TableName");
    for (Data.First(); !Data.Eof(); Data.Next())
    {
        const std::string Text = Name.AsString();
        const auto First = Text.find_first_not_of(' ');
        const auto Last = Text.find_last_not_of(' ');
        AList.push_back(First == std::string::npos ? std::string() : Text.substr(First, Last - First + 1));
    }
}

std::string TnuvDALConnectionFB::CVBoole(bool AValue)
{
    // Firebird's BOOLEAN column takes only its own literals; "1" raises a conversion error.
    return AValue ? "true" : "false";
}

std::string TnuvDALConnectionFB::CVDate(TDateTime ADate)
{
    return DateLiteral(ADate, "-");
}

std::string TnuvDALConnectionFB::CVDateTime(TDateTime ADateTime)
{
    return DateTimeLiteral(ADateTime);
}

std::string TnuvDALConnectionFB::CVFloat(double AValue)
{
    // The neutral form never depends on the locale, so no process-wide setting is switched.
    return FloatToNeutralString(AValue);
}

} // namespace nuv
