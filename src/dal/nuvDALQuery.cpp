/*
 * Implements what every query class shares: a parameter store matched by name without regard to
 * case, building the dataset right after construction, a default Prepare that refuses, the error
 * for a dataset of the wrong class, and loading the statement text from a file.
 */
#include "dal/nuvDALQuery.h"

#include "dal/nuvDALMessages.h"
#include "dataset/nuvDataSet.h"
#include "foundation/nuvString.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace nuv
{

void TnuvDALParamValues::Set(std::string_view AName, const TVariant& AValue)
{
    // A name already set keeps its place and only gets the new value, so no name appears twice.
    for (auto& [Name, Value] : FValues)
        if (SameText(Name, AName))
        {
            Value = AValue;
            return;
        }
    FValues.emplace_back(std::string(AName), AValue);
}

void TnuvDALParamValues::Clear() noexcept
{
    FValues.clear();
}

std::vector<TVariant> TnuvDALParamValues::ValuesFor(const std::vector<std::string>& ANames) const
{
    std::vector<TVariant> Values;
    Values.reserve(ANames.size());
    for (const std::string& Name : ANames)
    {
        const auto Found = std::find_if(FValues.begin(), FValues.end(),
                                        [&](const auto& AParam) { return SameText(AParam.first, Name); });
        // A placeholder repeated in ANames gets the same value at each position.
        Values.push_back(Found == FValues.end() ? TVariant::Null() : Found->second);
    }
    return Values;
}

TnuvDALQuery::~TnuvDALQuery() = default;

const char* TnuvDALQuery::ClassName() const noexcept
{
    return "TnuvDALQuery";
}

void TnuvDALQuery::InternalPrepare()
{
    throw EnuvDALQuery(this, nuvFormat(nuvdal::SQueryNotSupported, {"Prepare", ClassName()}));
}

void TnuvDALQuery::AfterConstruction()
{
    // Construct calls this once T exists, because the virtual CreateDataset cannot reach T from
    // the base constructor.
    FDataSet = CreateDataset();
}

void TnuvDALQuery::RaiseDataSetClass(const char* AFormat) const
{
    const std::string Class = FDataSet ? nuvClassNameOf(typeid(*FDataSet)) : std::string("nil");
    throw EnuvDALQuery(this, nuvFormat(AFormat, {Class}));
}

void TnuvDALQuery::SQLLoadFromFile(const std::string& AFileName)
{
    // Binary mode keeps the file's bytes unchanged, line ends included.
    std::ifstream In(AFileName, std::ios::binary);
    if (!In)
        throw EOSError("Datei \"" + AFileName + "\" kann nicht geöffnet werden");
    std::ostringstream Text;
    Text << In.rdbuf();
    SetSQL(Text.str());
}

} // namespace nuv
