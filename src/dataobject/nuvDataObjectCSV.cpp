/*
 * Turns data object values into CSV text that does not depend on the locale. CsvField quotes a
 * single field only when it has to, and WriteCsvRecord joins fields with commas and ends each
 * record with CR LF. DataObjectValueText chooses a text form from the variant's type, and the view
 * field's data type shapes date values. DataObjectFieldText connects these to a bound field: it
 * passes the field's current value, the data type from DataObjectFieldDataType, and the column the
 * value was read from.
 */
#include "dataobject/nuvDataObjectCSV.h"

#include "dataobject/nuvDataObjectFields.h"
#include "dataset/nuvField.h"
#include "dod/nuvDataObjectDefinition.h"
#include "foundation/nuvCurrency.h"
#include "foundation/nuvString.h"

#include <cstdint>
#include <ostream>

namespace nuv
{

namespace
{
/// A date-time value in the form its view field's data type asks for.
std::string DateTimeText(TDateTime AValue, TnuvDODefDataType ADataType)
{
    // Date types give only the date and time types only the time. Every other listed type breaks
    // out of the switch and gets the full date-time text below, so a date value of such a field
    // keeps both parts.
    switch (ADataType)
    {
    case TnuvDODefDataType::dodtDate:
    case TnuvDODefDataType::dodtIntDate:
        return nDateToStr(AValue);
    case TnuvDODefDataType::dodtTime:
    case TnuvDODefDataType::dodtIntTime:
        return nTimeToStr(AValue);
    case TnuvDODefDataType::dodtString:
    case TnuvDODefDataType::dodtInteger:
    case TnuvDODefDataType::dodtDateTime:
    case TnuvDODefDataType::dodtBoolean:
    case TnuvDODefDataType::dodFloat:
    case TnuvDODefDataType::dodtMoney:
    case TnuvDODefDataType::dodtMemo:
        break;
    }
    return nDateTimeToStr(AValue);
}
} // namespace

std::string CsvField(const std::string& AText)
{
    // A field without a comma, quote, CR or LF is returned as is. For example, abc stays abc,
    // while a"b becomes "a""b": an opening quote, a, the doubled quote, b and a closing quote.
    if (AText.find_first_of(",\"\r\n") == std::string::npos)
        return AText;
    std::string LResult = "\"";
    for (const char C : AText)
    {
        if (C == '"')
            LResult += '"';
        LResult += C;
    }
    return LResult + '"';
}

void WriteCsvRecord(std::ostream& AOut, const std::vector<std::string>& AFields)
{
    // The separator goes before every field except the first, so an empty list writes only the
    // line end.
    for (std::size_t I = 0; I < AFields.size(); ++I)
        AOut << (I ? "," : "") << CsvField(AFields[I]);
    AOut << "\r\n";
}

std::string DataObjectValueText(const TVariant& AValue, TnuvDODefDataType ADataType, const TField* AColumn)
{
    // Null and empty values give an empty text before the type is looked at.
    if (!VarHasValue(AValue))
        return {};
    // A double read from a single-precision column is narrowed to float first. Its text is then
    // the float's shortest form rather than that of the widened double.
    if (AValue.VarType() == varDouble && AColumn && IsSinglePrecisionField(*AColumn))
        return SingleToNeutralString(static_cast<float>(AValue.AsDouble()));
    switch (AValue.VarType())
    {
    case varBoolean:
        return nBooleanToStr(AValue.AsBoolean());
    case varDate:
        return DateTimeText(AValue.AsDateTime(), ADataType);
    case varCurrency:
        return CurrencyToNeutralString(AValue.AsCurrencyScaled());
    case varSingle:
        return SingleToNeutralString(static_cast<float>(AValue.AsDouble()));
    case varDouble:
        return FloatToNeutralString(AValue.AsDouble());
    default:
        return AValue.AsString();
    }
}

std::string DataObjectFieldText(const TnuvDataObjectField& AField)
{
    const TnuvDataObjectInternalField* LInternal = AField.GetInternalField();
    return DataObjectValueText(AField.GetValue(), DataObjectFieldDataType(AField),
                               LInternal ? LInternal->GetDBField() : nullptr);
}

TnuvDODefDataType DataObjectFieldDataType(const TnuvDataObjectField& AField)
{
    const TnuvDataObjectInternalField* LInternal = AField.GetInternalField();
    const TnuvDODefViewField* LViewField = LInternal ? LInternal->GetViewField() : nullptr;
    // A field without a view field counts as dodtString, so a date value in it is written as a
    // full date-time.
    return LViewField ? LViewField->GetDataType() : TnuvDODefDataType::dodtString;
}

} // namespace nuv
