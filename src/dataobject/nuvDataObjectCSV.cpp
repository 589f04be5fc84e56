#include "dataobject/nuvDataObjectCSV.h"

#include "dataobject/nuvDataObjectFields.h"
#include "dod/nuvDataObjectDefinition.h"
#include "foundation/nuvString.h"

#include <cstdint>
#include <ostream>

namespace nuv
{

namespace
{
/// A currency value (units of 1/10,000) as an exact decimal without trailing zeros.
std::string CurrencyText(std::int64_t AScaled)
{
    const bool LNegative = AScaled < 0;
    const std::uint64_t LMagnitude =
        LNegative ? static_cast<std::uint64_t>(-(AScaled + 1)) + 1 : static_cast<std::uint64_t>(AScaled);
    std::string LResult = (LNegative ? "-" : "") + std::to_string(LMagnitude / 10000);
    std::string LFraction = std::to_string(LMagnitude % 10000);
    LFraction.insert(0, 4 - LFraction.size(), '0');
    while (!LFraction.empty() && LFraction.back() == '0')
        LFraction.pop_back();
    return LFraction.empty() ? LResult : LResult + "." + LFraction;
}

/// A date-time value in the form its view field's data type asks for.
std::string DateTimeText(TDateTime AValue, TnuvDODefDataType ADataType)
{
    switch (ADataType)
    {
    case TnuvDODefDataType::dodtDate:
    case TnuvDODefDataType::dodtIntDate:
        return nDateToStr(AValue);
    case TnuvDODefDataType::dodtTime:
    case TnuvDODefDataType::dodtIntTime:
        return nTimeToStr(AValue);
    default:
        return nDateTimeToStr(AValue);
    }
}
} // namespace

std::string CsvField(const std::string& AText)
{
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
    for (std::size_t I = 0; I < AFields.size(); ++I)
        AOut << (I ? "," : "") << CsvField(AFields[I]);
    AOut << "\r\n";
}

std::string DataObjectValueText(const TVariant& AValue, TnuvDODefDataType ADataType)
{
    if (!VarHasValue(AValue))
        return {};
    switch (AValue.VarType())
    {
    case varBoolean:
        return nBooleanToStr(AValue.AsBoolean());
    case varDate:
        return DateTimeText(AValue.AsDateTime(), ADataType);
    case varCurrency:
        return CurrencyText(AValue.AsCurrencyScaled());
    case varSingle:
    case varDouble:
        return FloatToNeutralString(AValue.AsDouble());
    default:
        return AValue.AsString();
    }
}

TnuvDODefDataType DataObjectFieldDataType(const TnuvDataObjectField& AField)
{
    const TnuvDataObjectInternalField* LInternal = AField.GetInternalField();
    const TnuvDODefViewField* LViewField = LInternal ? LInternal->GetViewField() : nullptr;
    return LViewField ? LViewField->GetDataType() : TnuvDODefDataType::dodtString;
}

} // namespace nuv
