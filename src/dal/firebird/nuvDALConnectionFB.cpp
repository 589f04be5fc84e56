/*
 * Implements the Firebird SQL for sequences, identity values, table lists and column types, plus
 * the dialect's literal formats. All of its own statements share the single query Fq, which
 * DoAfterInternalCreate makes through the concrete connection. Each method closes Fq before
 * setting new SQL, so earlier results are discarded. Fq must exist before any Retrieve method runs
 * and is gone after FreeInternalQuery. The catalogue queries fill TFbDeclaredType rows, which
 * DeclaredTypeText turns into DDL text.
 */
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

// The base class's after-create step runs before Fq is made.
void TnuvDALConnectionFB::DoAfterInternalCreate()
{
    TnuvDALConnection::DoAfterInternalCreate();
    Fq = DAOQueryCreate();
}

// Repeated calls are harmless; afterwards Fq is null.
void TnuvDALConnectionFB::FreeInternalQuery() noexcept
{
    Fq.reset();
}

TVariant TnuvDALConnectionFB::RetrieveIdentityValueAfterInsert(const std::string& AName)
{
    // AName is a generator name from a definition, an identifier rather than a value.
    Fq->Close();
    // gen_id with increment 0 reads without advancing. Fq stays open with the result until the
    // next method closes it.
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
    // Unlike gen_id(..., 0), each call advances the sequence.
    Fq->SetSQL("select next value for " + AName + " as New_ID from RDB$DATABASE");
    Fq->Open();
    return Fq->DataSet().FieldByName("New_ID").AsVariant();
}

bool TnuvDALConnectionFB::RetrieveSequenceExists(const std::string& AName)
{
    Fq->Close();
    // The upper(:Name) branch lets "cust_id" match a catalogue entry stored as "CUST_ID". Any
    // count above zero means the sequence exists.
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
    // Views have a view BLR and are excluded; a null system flag counts as a user table.
    AppendNames("select rdb$relation_name as TableName\r\n"
                "from rdb$relations\r\n"
                "where rdb$view_blr is null\r\n"
                "  and (rdb$system_flag is null or rdb$system_flag = 0)",
                "TableName", AList);
}

void TnuvDALConnectionFB::InternalRetrieveSequenceList(std::vector<std::string>& AList)
{
    AppendNames("select rdb$generator_name as SequenceName\r\n"
                "from rdb$generators\r\n"
                "where rdb$system_flag is null or rdb$system_flag = 0",
                "SequenceName", AList);
}

namespace
{
/// A column's type from its catalogue entry (RDB$FIELDS): type code, sub-type, precision, scale, length in
/// characters and character set.
struct TFbDeclaredType
{
    // The codes come from RDB$FIELDS. The query's coalesce turns nulls into 0.
    int Type = 0;
    int SubType = 0;
    int Precision = 0;
    int Scale = 0;
    int CharLength = 0;
    int CharSet = 0;
};

// An INTEGER with sub-type 2, precision 9 and scale -2 gives "DECIMAL(9,2)". Sub-type 1 with the
// same values gives "NUMERIC(9,2)".
std::string IntegerTypeText(const TFbDeclaredType& AType, const char* AName)
{
    // An exact number is stored as an integer with a negative scale; sub-type 2 was declared DECIMAL.
    if (AType.SubType == 0 && AType.Scale == 0)
        return AName;
    return std::string(AType.SubType == 2 ? "DECIMAL(" : "NUMERIC(") + std::to_string(AType.Precision) + "," +
           std::to_string(-AType.Scale) + ")";
}

// Only character set 1 is written out: CHAR with length 16 and set 1 gives "CHAR(16) CHARACTER SET
// OCTETS". Every other set gives just "CHAR(16)".
std::string TextTypeText(const TFbDeclaredType& AType, const char* AName)
{
    constexpr int CharSetOctets = 1;
    return AName + ("(" + std::to_string(AType.CharLength) + ")") +
           (AType.CharSet == CharSetOctets ? " CHARACTER SET OCTETS" : "");
}

std::string BlobTypeText(const TFbDeclaredType& AType)
{
    switch (AType.SubType)
    {
    case 0:
        return "BLOB SUB_TYPE BINARY";
    case 1:
        return "BLOB SUB_TYPE TEXT";
    default:
        // Sub-types other than 0 and 1 are written as numbers, e.g. "BLOB SUB_TYPE 6".
        return "BLOB SUB_TYPE " + std::to_string(AType.SubType);
    }
}

/// The type as Firebird's DDL writes it; empty for a type code this system does not know.
std::string DeclaredTypeText(const TFbDeclaredType& AType)
{
    // Only the three integer codes go through the scale check. The other known codes map to fixed
    // text.
    switch (AType.Type)
    {
    case 7:
        return IntegerTypeText(AType, "SMALLINT");
    case 8:
        return IntegerTypeText(AType, "INTEGER");
    case 16:
        return IntegerTypeText(AType, "BIGINT");
    case 10:
        return "FLOAT";
    case 27:
        return "DOUBLE PRECISION";
    case 12:
        return "DATE";
    case 13:
        return "TIME";
    case 35:
        return "TIMESTAMP";
    case 23:
        return "BOOLEAN";
    case 14:
        return TextTypeText(AType, "CHAR");
    case 37:
        return TextTypeText(AType, "VARCHAR");
    case 261:
        return BlobTypeText(AType);
    default:
        return {};
    }
}
} // namespace

std::vector<std::pair<std::string, std::string>> TnuvDALConnectionFB::InternalRetrieveColumnTypes(
    const std::string& ATableName)
{
    Fq->Close();
    // trim removes the catalogue's padding from column names. The join fetches each column's
    // domain entry, which carries the type data. Rows come back in the database's order, since
    // there is no order by.
    Fq->SetSQL("select trim(rf.rdb$field_name) as ColumnName, f.rdb$field_type as FieldType,\r\n"
               "  coalesce(f.rdb$field_sub_type, 0) as SubType, coalesce(f.rdb$field_precision, 0) as Prec,\r\n"
               "  coalesce(f.rdb$field_scale, 0) as Scale, coalesce(f.rdb$character_length, 0) as CharLength,\r\n"
               "  coalesce(f.rdb$character_set_id, 0) as CharSet\r\n"
               "from rdb$relation_fields rf\r\n"
               "join rdb$fields f on f.rdb$field_name = rf.rdb$field_source\r\n"
               "where rf.rdb$relation_name = :Name or rf.rdb$relation_name = upper(:Name)");
    Fq->SetParameterValue("Name", TVariant(ATableName));
    Fq->Open();
    std::vector<std::pair<std::string, std::string>> Result;
    TDataSet& Data = Fq->DataSet();
    for (Data.First(); !Data.Eof(); Data.Next())
    {
        // The braces fill TFbDeclaredType in its field order: type, sub-type, precision, scale,
        // length, set.
        const TFbDeclaredType Type{Data.FieldByName("FieldType").AsInteger(),  Data.FieldByName("SubType").AsInteger(),
                                   Data.FieldByName("Prec").AsInteger(),       Data.FieldByName("Scale").AsInteger(),
                                   Data.FieldByName("CharLength").AsInteger(), Data.FieldByName("CharSet").AsInteger()};
        // A column with an unknown type code is left out of the result rather than failing the
        // call.
        if (std::string Text = DeclaredTypeText(Type); !Text.empty())
            Result.emplace_back(Data.FieldByName("ColumnName").AsString(), std::move(Text));
    }
    Fq->Close();
    return Result;
}

// Appends to AList without clearing it.
void TnuvDALConnectionFB::AppendNames(const std::string& ASelect, const char* ANameField,
                                      std::vector<std::string>& AList)
{
    Fq->Close();
    Fq->SetSQL(ASelect);
    Fq->Open();
    TDataSet& Data = Fq->DataSet();
    TField& Name = Data.FieldByName(ANameField);
    for (Data.First(); !Data.Eof(); Data.Next())
    {
        const std::string Text = Name.AsString();
        const auto First = Text.find_first_not_of(' ');
        const auto Last = Text.find_last_not_of(' ');
        // Leading and trailing blanks are cut: "CUSTOMERS   " becomes "CUSTOMERS". An all-blank
        // name becomes an empty entry.
        AList.push_back(First == std::string::npos ? std::string() : Text.substr(First, Last - First + 1));
    }
    Fq->Close();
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
