#include "dal/nuvDALQuery.h"

#include "dataset/nuvDataSet.h"

#include <fstream>
#include <sstream>

TnuvDALQuery::~TnuvDALQuery() = default;

const char* TnuvDALQuery::ClassName() const noexcept
{
    return "TnuvDALQuery";
}

void TnuvDALQuery::AfterConstruction()
{
    FDataSet = CreateDataset();
}

void TnuvDALQuery::SQLLoadFromFile(const std::string& AFileName)
{
    std::ifstream In(AFileName, std::ios::binary);
    if (!In)
        throw EOSError("Datei \"" + AFileName + "\" kann nicht geöffnet werden");
    std::ostringstream Text;
    Text << In.rdbuf();
    SetSQL(Text.str());
}
