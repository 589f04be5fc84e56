// Inserts, edits and deletes an article inside one transaction, and reads it back after each step.
//
//   InsertEditDelete CONFIG        CONFIG: an AppConfig.ini, e.g. build/Config/AppConfig.ini
//
// Articles have a serial key (key mode SERIL in Artikel.dod): the database's generator GEN_ARTIKEL_NR
// gives the number when the new record is written, and Post reads it back. The other key modes: CUSTM
// (the program sets the key field before Post), UIDSTR and UIDBIN (the data object draws a new UUID),
// and none (the record cannot be found again after the insert).

#include "app/modMain.h"
#include "app/nuvAppServiceProviderDB.h"
#include "dal/nuvDALConnection.h"
#include "dataobject/nuvDataObject.h"
#include "dataobject/nuvDataObjectFields.h"
#include "foundation/nuvVariant.h"

#include <cstdint>
#include <exception>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>

using namespace nuv;

class TArtikel : public TnuvDataObject
{
    friend class TnuvCustomDataObject;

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

namespace
{

// The check of this example: the condition must hold, or the example fails with AWhat.
void Expect(bool ACondition, const char* AWhat)
{
    if (!ACondition)
        throw std::runtime_error(std::string("Prüfung fehlgeschlagen: ") + AWhat);
}

// Reads the article AKey with a data object of its own: what the database holds now.
std::int64_t PriceInDatabase(TnuvDALConnection& AConnection, const TVariant& AKey)
{
    std::unique_ptr<TArtikel> Reader = TnuvCustomDataObject::Create<TArtikel>(AConnection);
    Reader->Fetch(AKey); // exactly one row, or EnuvDOFetchCountMismatch
    return Reader->GetField("ART_Preis").GetValue().AsCurrencyScaled();
}

// Insert, edit and delete; returns the key the generator gave.
TVariant WriteAndDelete(TArtikel& AArticles, TnuvDALConnection& AConnection)
{
    AArticles.Insert(); // an empty new record; the generator gives its key at Post
    AArticles.GetField("ART_Bezeichnung").SetValue(TVariant("Beispielartikel"));
    AArticles.GetField("ART_Preis").SetValue(TVariant::FromCurrency(12.5));
    AArticles.Post(); // the insert; afterwards the data object holds the new record
    const TVariant Key = AArticles.GetPKValue();
    std::cout << "eingefügt: Artikel " << Key.AsString() << '\n';
    Expect(PriceInDatabase(AConnection, Key) == 125000, "der Preis des neuen Artikels");

    AArticles.Edit(); // the current record, ready for changes
    AArticles.GetField("ART_Preis").SetValue(TVariant::FromCurrency(14.9));
    AArticles.Post(); // the update writes only the fields that changed
    std::cout << "geändert: Preis " << AArticles.GetField("ART_Preis").GetValue().AsString() << '\n';
    Expect(PriceInDatabase(AConnection, Key) == 149000, "der geänderte Preis");

    AArticles.Delete(Key);
    std::cout << "gelöscht: Artikel " << Key.AsString() << '\n';
    return Key;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "Aufruf: InsertEditDelete CONFIG\n";
        return 2;
    }
    try
    {
        TdmMain Main;
        Main.SetAppConfigFile(argv[1]);
        Main.ActionStartup();
        TnuvDALConnection& Connection = *Main.ServiceProvider()->Connection();
        std::unique_ptr<TArtikel> Articles = TnuvCustomDataObject::Create<TArtikel>(Connection);

        // Post and Delete run in the connection's nested transaction: inside ours they only count, and
        // our commit or rollback decides for all three writes.
        TVariant Key;
        Connection.TranStart();
        try
        {
            Key = WriteAndDelete(*Articles, Connection);
            Connection.TranCommit();
        }
        catch (const std::exception& Error)
        {
            Connection.TranRollback(&Error);
            throw;
        }

        const bool Found = Articles->Fetch(Key, true); // true: report a missing row instead of raising
        Expect(!Found, "der Artikel ist nach dem Commit gelöscht");
        return 0;
    }
    catch (const std::exception& Error)
    {
        std::cerr << Error.what() << '\n';
        return 1;
    }
}
