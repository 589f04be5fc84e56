// Inserts an article and gets its key, changes its price, deletes it, and reads the database after each
// step with a second data object.
//
//   InsertEditDelete DEMO        DEMO: the folder scripts/prepare-demo lays out, e.g. build
//
// Articles have a serial key (key mode SERIL in Artikel.dod): the database's generator GEN_ARTIKEL_NR
// gives the number when the new record is written, and Post reads the record back. The other key modes:
// CUSTM (the program sets the key field before Post), UIDSTR and UIDBIN (the data object draws a new
// UUID), and none (the record cannot be found again after the insert).

#include "dal/nuvConnect.h"
#include "dataobject/nuvDataObjectManager.h"
#include "foundation/nuvCurrency.h"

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

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "Aufruf: InsertEditDelete DEMO\n";
        return 2;
    }
    try
    {
        const std::string Demo = argv[1];
        auto Connection = Connect(
            "Firebird-IB", {{"Database", Demo + "/Data/Demo.fdb"}, {"User_Name", "SYSDBA"}, {"SQLDialect", "3"}});
        const std::string Definition = Demo + "/Config/DOD/Artikel.dod";
        auto Articles = TnuvDataObjectManager().CreateInstanceFromFile(*Connection, Definition);
        // A second data object reads what the database holds after each step.
        auto Check = TnuvDataObjectManager().CreateInstanceFromFile(*Connection, Definition);

        // Insert a row and get its key: the generator gives it; afterwards the data object stands on the
        // new record as the database holds it. Money is set exactly in ten-thousandths (12.50).
        const int Key = Articles
                            ->InsertRecord({{"ART_Bezeichnung", "Beispielartikel"},
                                            {"ART_Preis", TVariant::FromCurrencyScaled(125000)}})
                            .AsInteger();
        std::cout << "eingefügt: Artikel " << Key << '\n';
        Check->Fetch(TVariant(Key)); // exactly one row, or EnuvDOFetchCountMismatch
        Expect(Check->Get<TCurrency>("ART_Preis") == TCurrency{125000}, "der Preis des neuen Artikels");

        // Update one row by its key; only the fields given are written.
        Articles->UpdateRecord(TVariant(Key), {{"ART_Preis", TVariant::FromCurrencyScaled(149000)}});
        std::cout << "geändert: Preis " << Articles->Get<TCurrency>("ART_Preis").ToString() << '\n';
        Check->Fetch(TVariant(Key));
        Expect(Check->Get<TCurrency>("ART_Preis") == TCurrency{149000}, "der geänderte Preis");

        // The same update in steps, for a program that shows the record between reading and writing:
        // Edit copies the current record for changes, Post writes the changed fields and reads it back.
        Articles->Edit();
        Articles->GetField("ART_Preis").SetValue(TVariant::FromCurrencyScaled(159000));
        Articles->Post();
        Check->Fetch(TVariant(Key));
        Expect(Check->Get<TCurrency>("ART_Preis") == TCurrency{159000}, "der in Schritten geänderte Preis");

        Articles->Delete(TVariant(Key));
        std::cout << "gelöscht: Artikel " << Key << '\n';
        Expect(!Check->Fetch(TVariant(Key), true), "der Artikel ist gelöscht"); // true: false for a missing row
        return 0;
    }
    catch (const std::exception& Error)
    {
        std::cerr << Error.what() << '\n';
        return 1;
    }
}
