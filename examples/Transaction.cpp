// Writes inside a scoped transaction: nuv::TTransaction commits when asked to and rolls back when the
// scope is left without Commit (an exception, an early return).
//
//   Transaction DEMO        DEMO: the folder scripts/prepare-demo lays out, e.g. build

#include "dal/nuvConnect.h"
#include "dal/nuvDALTransaction.h"
#include "dataobject/nuvDataObjectManager.h"

#include <exception>
#include <iostream>
#include <stdexcept>
#include <string>

using namespace nuv;

namespace
{

// The check of this example: the condition must hold, or the example fails with AWhat.
void Expect(bool ACondition, const char* AWhat)
{
    if (!ACondition)
        throw std::runtime_error(std::string("Prüfung fehlgeschlagen: ") + AWhat);
}

// Inserts an article and returns the key the database's generator gave it.
int InsertArticle(TnuvCustomDataObject& AArticles, const char* AName)
{
    // Money as text is read exactly.
    return AArticles.InsertRecord({{"ART_Bezeichnung", AName}, {"ART_Preis", "19.99"}}).AsInteger();
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "Aufruf: Transaction DEMO\n";
        return 2;
    }
    try
    {
        const std::string Demo = argv[1];
        auto Connection = Connect(
            "Firebird-IB", {{"Database", Demo + "/Data/Demo.fdb"}, {"User_Name", "SYSDBA"}, {"SQLDialect", "3"}});
        const std::string Definition = Demo + "/Config/DOD/Artikel.dod";
        auto Articles = TnuvDataObjectManager().CreateInstanceFromFile(*Connection, Definition);
        // A second data object reads what the database holds; true: a missing row is reported, not raised.
        auto Check = TnuvDataObjectManager().CreateInstanceFromFile(*Connection, Definition);

        int Kept = 0;
        {
            TTransaction Tx(*Connection); // Post's own transaction nests inside this one
            Kept = InsertArticle(*Articles, "Im Commit");
            Tx.Commit();
        }
        std::cout << "gespeichert: Artikel " << Kept << '\n';
        Expect(Check->Fetch(TVariant(Kept), true), "der Artikel ist nach dem Commit da");

        int Dropped = 0;
        {
            TTransaction Tx(*Connection);
            Dropped = InsertArticle(*Articles, "Ohne Commit");
        } // left without Commit: rolled back
        std::cout << "zurückgerollt: Artikel " << Dropped << '\n';
        Expect(!Check->Fetch(TVariant(Dropped), true), "ohne Commit bleibt nichts");
        return 0;
    }
    catch (const std::exception& Error)
    {
        std::cerr << Error.what() << '\n';
        return 1;
    }
}
