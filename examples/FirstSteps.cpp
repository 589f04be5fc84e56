// The smallest complete program (the README shows it): prints number and name of the articles that cost
// more than 990.   FirstSteps DEMO   (DEMO: the folder scripts/prepare-demo lays out, e.g. build)
#include "dal/nuvConnect.h"
#include "dataobject/nuvDataObjectManager.h"

#include <iostream>
#include <string>

int main(int argc, char* argv[])
try
{
    const std::string Demo = argc > 1 ? argv[1] : "."; // holds Data/Demo.fdb and the definitions in Config/DOD
    auto Connection = nuv::Connect(
        "Firebird-IB", {{"Database", Demo + "/Data/Demo.fdb"}, {"User_Name", "SYSDBA"}, {"SQLDialect", "3"}});
    auto Articles = nuv::TnuvDataObjectManager().CreateInstanceFromFile(*Connection, Demo + "/Config/DOD/Artikel.dod");
    Articles->FilterAdd("ART_Preis", nuv::TVariant::FromCurrency(990), ">");
    for (const auto& Row : Articles->Rows())
        std::cout << Row.Get<int>("ART_Nr") << ' ' << Row.Get<std::string>("ART_Bezeichnung") << '\n';
    return 0;
}
catch (const std::exception& Error) // every error is an exception with a German message
{
    std::cerr << Error.what() << '\n';
    return 1;
}
