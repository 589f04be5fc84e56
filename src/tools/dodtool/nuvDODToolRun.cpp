#include "tools/dodtool/nuvDODToolRun.h"

#include "app/modMain.h"
#include "app/nuvAppServiceProviderDB.h"
#include "dal/nuvDALConnectionFB_IB.h"
#include "dataobject/nuvDataObject.h"
#include "dataobject/nuvDataObjectFields.h"
#include "dataobject/nuvDataObjectManager.h"
#include "dod/nuvDataObjectDefinition.h"
#include "foundation/nuvString.h"
#include "foundation/nuvVariant.h"

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <exception>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <vector>

namespace
{

struct TRunOptions
{
    std::string Config;
    std::string File;
    std::optional<std::string> View;
    std::vector<std::string> Filters;
    std::optional<long long> Limit;
};

std::optional<long long> ParseLimit(const std::string& AText)
{
    long long Value = 0;
    const auto [End, Error] = std::from_chars(AText.data(), AText.data() + AText.size(), Value);
    if (Error != std::errc() || End != AText.data() + AText.size() || Value < 0)
        return std::nullopt;
    return Value;
}

/// The options of "run"; none for arguments it does not understand.
std::optional<TRunOptions> ParseRunOptions(std::span<const std::string> AArgs)
{
    TRunOptions Result;
    for (std::size_t I = 0; I < AArgs.size(); ++I)
    {
        const std::string& Arg = AArgs[I];
        const bool HasValue = I + 1 < AArgs.size();
        if (Arg == "--config" && HasValue && Result.Config.empty())
            Result.Config = AArgs[++I];
        else if (Arg == "--view" && HasValue && !Result.View)
            Result.View = AArgs[++I];
        else if (Arg == "--filter" && HasValue)
            Result.Filters.push_back(AArgs[++I]);
        else if (Arg == "--limit" && HasValue && !Result.Limit)
        {
            Result.Limit = ParseLimit(AArgs[++I]);
            if (!Result.Limit)
                return std::nullopt;
        }
        else if (Result.File.empty() && !Arg.empty() && !Arg.starts_with("--"))
            Result.File = Arg;
        else
            return std::nullopt;
    }
    if (Result.Config.empty() || Result.File.empty())
        return std::nullopt;
    return Result;
}

/// A currency value (units of 1/10,000) as an exact decimal without trailing zeros.
std::string CurrencyText(std::int64_t AScaled)
{
    const bool Negative = AScaled < 0;
    const std::uint64_t Magnitude =
        Negative ? static_cast<std::uint64_t>(-(AScaled + 1)) + 1 : static_cast<std::uint64_t>(AScaled);
    std::string Result = (Negative ? "-" : "") + std::to_string(Magnitude / 10000);
    std::string Fraction = std::to_string(Magnitude % 10000);
    Fraction.insert(0, 4 - Fraction.size(), '0');
    while (!Fraction.empty() && Fraction.back() == '0')
        Fraction.pop_back();
    return Fraction.empty() ? Result : Result + "." + Fraction;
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

std::string ValueText(const TVariant& AValue, TnuvDODefDataType ADataType)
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

TnuvDODefDataType DataTypeOf(const TnuvDataObjectField& AField)
{
    const TnuvDataObjectInternalField* Internal = AField.GetInternalField();
    const TnuvDODefViewField* ViewField = Internal ? Internal->GetViewField() : nullptr;
    return ViewField ? ViewField->GetDataType() : TnuvDODefDataType::dodtString;
}

/// Raises the error of an output that failed (a full disk, a closed pipe): lost rows are never a success.
void CheckOutput(const std::ostream& AOut)
{
    if (!AOut)
        throw std::runtime_error("Die Ausgabe kann nicht geschrieben werden" +
                                 (errno != 0 ? ": " + std::string(std::strerror(errno)) : std::string()));
}

void WriteRecord(std::ostream& AOut, const std::vector<std::string>& AFields)
{
    errno = 0; // the reason of a failing write, not of an earlier call
    for (std::size_t I = 0; I < AFields.size(); ++I)
        AOut << (I ? "," : "") << CsvField(AFields[I]);
    AOut << "\r\n";
    CheckOutput(AOut);
}

void WriteRows(TnuvCustomDataObject& AObject, const TRunOptions& AOptions, std::ostream& AOut)
{
    const int Count = AObject.GetFieldCount();
    std::vector<std::string> Fields(static_cast<std::size_t>(Count));
    for (int I = 0; I < Count; ++I)
        Fields[static_cast<std::size_t>(I)] = AObject.GetFieldByIndex(I).GetFieldName();
    WriteRecord(AOut, Fields);
    long long Written = 0;
    for (bool OnRow = !AObject.Eof(); OnRow && (!AOptions.Limit || Written < *AOptions.Limit); OnRow = AObject.Next())
    {
        for (int I = 0; I < Count; ++I)
        {
            const TnuvDataObjectField Field = AObject.GetFieldByIndex(I);
            Fields[static_cast<std::size_t>(I)] = ValueText(Field.GetValue(), DataTypeOf(Field));
        }
        WriteRecord(AOut, Fields);
        ++Written;
    }
    errno = 0;
    AOut.flush();
    CheckOutput(AOut);
}

void Run(const TRunOptions& AOptions, std::ostream& AOut)
{
    TdmMain Main;
    Main.SetAppConfigFile(AOptions.Config);
    Main.ActionStartup();
    TnuvAppServiceProviderDB& Provider = *Main.ServiceProvider();

    std::unique_ptr<TnuvCustomDataObject> Object =
        Provider.DataObjectManager().CreateInstanceFromFile(*Provider.Connection(), AOptions.File);
    if (AOptions.View)
        Object->SelectActiveView(*AOptions.View);
    for (const std::string& Filter : AOptions.Filters)
        Object->FilterAdd(Filter);
    // The filters are the user's SQL: a read-only transaction keeps an export from changing the database.
    TnuvDALConnection& Connection = *Provider.Connection();
    if (auto* Firebird = dynamic_cast<TnuvDALConnectionFB_IB*>(&Connection))
        Firebird->SetReadOnly(true);
    Connection.TranStart();
    Object->Refresh();
    WriteRows(*Object, AOptions, AOut);
    Connection.TranRollback();
}

} // namespace

std::string CsvField(const std::string& AText)
{
    if (AText.find_first_of(",\"\r\n") == std::string::npos)
        return AText;
    std::string Result = "\"";
    for (const char C : AText)
    {
        if (C == '"')
            Result += '"';
        Result += C;
    }
    return Result + '"';
}

int RunDODToolRun(std::span<const std::string> AArgs, std::ostream& AOut, std::ostream& AErr, const char* AUsage)
{
    const std::optional<TRunOptions> Options = ParseRunOptions(AArgs);
    if (!Options)
    {
        AErr << AUsage << '\n';
        return 2;
    }
    try
    {
        Run(*Options, AOut);
        return 0;
    }
    catch (const std::exception& Error)
    {
        AErr << Error.what() << '\n';
        return 1;
    }
}
