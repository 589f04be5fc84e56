// Reads a view with a filter and prints its rows.
//
//   ReadView CONFIG        CONFIG: an AppConfig.ini, e.g. build/Config/AppConfig.ini after scripts/prepare-demo
//
// A data object class of your own names its definition: TArtikel reads "Artikel.dod" from the definition
// folder, which is the folder "DOD" beside the configuration file.

#include "app/modMain.h"
#include "app/nuvAppServiceProviderDB.h"
#include "dataobject/nuvDataObject.h"
#include "foundation/nuvCurrency.h"
#include "foundation/nuvVariant.h"

#include <exception>
#include <iostream>
#include <memory>
#include <string>

using namespace nuv;

// The articles of the demo. The class name without its first letter names the definition file.
class TArtikel : public TnuvDataObject
{
    friend class TnuvCustomDataObject; // Construct<TArtikel> creates it

  public:
    static const TnuvDataObjectClass& ClassInfo()
    {
        static const TnuvDataObjectClass Info("TArtikel", &TnuvDataObject::ClassInfo(), &Construct<TArtikel>);
        return Info;
    }
    const TnuvDataObjectClass& ClassType() const noexcept override { return ClassInfo(); }

  protected:
    using TnuvDataObject::TnuvDataObject;
};

int main(int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "Aufruf: ReadView CONFIG\n";
        return 2;
    }
    try
    {
        // Start-up: the configuration file, its main connection (opened), the definition folder beside it.
        TdmMain Main;
        Main.SetAppConfigFile(argv[1]);
        Main.ActionStartup();
        TnuvDALConnection& Connection = *Main.ServiceProvider()->Connection();

        // Creating the data object loads its definition; the main view is active.
        std::unique_ptr<TArtikel> Articles = TnuvCustomDataObject::Create<TArtikel>(Connection);
        // Filters name view fields; the value becomes an SQL literal of the server, never raw text.
        Articles->FilterAdd("ART_Nr", TVariant(3), ">=");
        Articles->FilterAdd("ART_Nr", TVariant(7), "<=");
        Articles->Refresh();

        // One pass over the rows; Get<T> reads a typed value, GetOptional<T> one that may be Null (an
        // article without supplier has no LIF_Name).
        int Rows = 0;
        for (const auto& Row : Articles->Rows())
        {
            std::cout << Row.Get<int>("ART_Nr") << "  " << Row.Get<std::string>("ART_Bezeichnung") << "  "
                      << Row.Get<TCurrency>("ART_Preis").ToString() << "  "
                      << Row.GetOptional<std::string>("LIF_Name").value_or("(ohne Lieferant)") << '\n';
            ++Rows;
        }

        // The check of this example: articles 3 to 7 exist in the demo.
        if (Rows != 5)
        {
            std::cerr << "5 Artikel erwartet, gelesen: " << Rows << '\n';
            return 1;
        }
        return 0;
    }
    catch (const std::exception& Error) // every error of the library is a std::exception with a German text
    {
        std::cerr << Error.what() << '\n';
        return 1;
    }
}
