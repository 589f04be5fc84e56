// Writes inside a scoped transaction: nuv::TTransaction commits when asked to and rolls back when the
// scope is left without Commit (an exception, an early return).
//
//   Transaction CONFIG        CONFIG: an AppConfig.ini, e.g. build/Config/AppConfig.ini

#include "app/modMain.h"
#include "app/nuvAppServiceProviderDB.h"
#include "dal/nuvDALConnection.h"
#include "dal/nuvDALTransaction.h"
#include "dataobject/nuvDataObject.h"
#include "dataobject/nuvDataObjectFields.h"
#include "foundation/nuvVariant.h"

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

// Inserts an article and returns the key the database's generator gave it.
TVariant InsertArticle(TArtikel& AArticles, const char* AName)
{
    AArticles.Insert();
    AArticles.GetField("ART_Bezeichnung").SetValue(TVariant(AName));
    AArticles.GetField("ART_Preis").SetValue(TVariant("19.99")); // money as text is read exactly
    AArticles.Post();
    return AArticles.GetPKValue();
}

// Whether the database holds the article AKey, read with a data object of its own.
bool ArticleExists(TnuvDALConnection& AConnection, const TVariant& AKey)
{
    std::unique_ptr<TArtikel> Reader = TnuvCustomDataObject::Create<TArtikel>(AConnection);
    return Reader->Fetch(AKey, true); // true: report a missing row instead of raising
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "Aufruf: Transaction CONFIG\n";
        return 2;
    }
    try
    {
        TdmMain Main;
        Main.SetAppConfigFile(argv[1]);
        Main.ActionStartup();
        TnuvDALConnection& Connection = *Main.ServiceProvider()->Connection();
        std::unique_ptr<TArtikel> Articles = TnuvCustomDataObject::Create<TArtikel>(Connection);

        TVariant Kept;
        {
            TTransaction Tx(Connection); // Post's own transaction nests inside this one
            Kept = InsertArticle(*Articles, "Im Commit");
            Tx.Commit();
        }
        std::cout << "gespeichert: Artikel " << Kept.AsString() << '\n';
        Expect(ArticleExists(Connection, Kept), "der Artikel ist nach dem Commit da");

        TVariant Dropped;
        {
            TTransaction Tx(Connection);
            Dropped = InsertArticle(*Articles, "Ohne Commit");
        } // left without Commit: rolled back
        std::cout << "zurückgerollt: Artikel " << Dropped.AsString() << '\n';
        Expect(!ArticleExists(Connection, Dropped), "ohne Commit bleibt nichts");
        return 0;
    }
    catch (const std::exception& Error)
    {
        std::cerr << Error.what() << '\n';
        return 1;
    }
}
