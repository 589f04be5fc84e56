// Starts the application services from a configuration file given by path, and shows what the start-up
// derives from it: the folders, the configured connections and the open main connection.
//
//   Startup CONFIG        CONFIG: an AppConfig.ini anywhere, e.g. build/Config/AppConfig.ini
//
// Without SetAppConfigFile the start-up reads "AppConfig.ini" from the folder "Config" beside the folder
// of the program file (<prefix>/bin/Program reads <prefix>/Config/AppConfig.ini), as Objwright and
// Codebench do.

#include "app/modMain.h"
#include "app/nuvAppServiceProviderDB.h"
#include "dal/nuvDALConnection.h"
#include "dal/nuvDALConnectionManager.h"
#include "foundation/nuvException.h"

#include <exception>
#include <filesystem>
#include <iostream>

using namespace nuv;

namespace
{

void PrintServices(const TnuvAppServiceProviderDB& AApp)
{
    std::cout << "Konfiguration: " << AApp.CfgPath() << '/' << AApp.AppConfigFileName() << '\n'
              << "Definitionen:  " << AApp.DOCfgPath() << '\n'
              << "SQL-Trace:     " << AApp.DOTraceFileName() << '\n';
    // Every section with a ConnectionType is a connection; [App-Standard] ConnectionMain names the main one.
    for (const auto& [Name, Description] : AApp.ConnectionManager().ConnectionNames())
        std::cout << "Connection " << Name << ": " << Description
                  << (Name == AApp.ConnectionName() ? " (Hauptverbindung)" : "") << '\n';
    std::cout << "Datenbank:     " << AApp.Connection()->Parameters().Value("Database") << '\n';
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "Aufruf: Startup CONFIG\n";
        return 2;
    }
    // One main data module per program: it creates the process-wide service provider (RetrieveASPDB()
    // finds it anywhere) and frees it, with the main connection, when it goes.
    TdmMain Main;
    Main.SetAppConfigFile(argv[1]);
    try
    {
        // The standard connection types ("Firebird-IB", "ADO-MSSQL") need no registration of your own.
        Main.ActionStartup(); // reads the file, creates the main connection and opens it
    }
    catch (const EnuvException& Error) // the library's own errors name their class
    {
        std::cerr << Error.ClassName() << ": " << Error.what() << '\n';
        return 1;
    }
    catch (const std::exception& Error) // the file system's and the standard library's errors
    {
        std::cerr << Error.what() << '\n';
        return 1;
    }
    const TnuvAppServiceProviderDB& App = *RetrieveASPDB();
    PrintServices(App);

    // The check of this example: the definition folder lies beside the configuration file.
    const std::filesystem::path Config = std::filesystem::absolute(argv[1]).lexically_normal();
    return App.DOCfgPath() == (Config.parent_path() / "DOD").string() ? 0 : 1;
}
