// The smallest complete program (the README shows it): prints number and name of the articles that cost
// more than 990.   FirstSteps CONFIG   (CONFIG: an AppConfig.ini, e.g. build/Config/AppConfig.ini)
#include "app/modMain.h"
#include "app/nuvAppServiceProviderDB.h"
#include "dataobject/nuvDataObjectFields.h"
#include "dataobject/nuvDataObjectManager.h"

#include <iostream>

using namespace nuv;

int main(int argc, char* argv[])
try
{
    TdmMain Main; // the start-up: service provider, configuration, main connection
    Main.SetAppConfigFile(argc > 1 ? argv[1] : "Config/AppConfig.ini");
    Main.ActionStartup(); // reads the configuration and opens the main connection
    TnuvAppServiceProviderDB& App = *Main.ServiceProvider();

    auto Articles = App.DataObjectManager().CreateInstanceFromFile(*App.Connection(), App.DOCfgPath() + "/Artikel.dod");
    Articles->FilterAdd("ART_Preis", TVariant::FromCurrency(990), ">");
    Articles->Refresh();
    for (bool OnRow = !Articles->Eof(); OnRow; OnRow = Articles->Next())
        std::cout << Articles->GetField("ART_Nr").GetValue().AsString() << ' '
                  << Articles->GetField("ART_Bezeichnung").GetValue().AsString() << '\n';
    return 0;
}
catch (const std::exception& Error) // every error is an exception with a German message
{
    std::cerr << Error.what() << '\n';
    return 1;
}
