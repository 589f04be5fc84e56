// demo-builder: creates the demo database with the library's own Firebird connection (embedded engine,
// no server) and runs the demo's SQL scripts in it. The database is built in a scratch folder and moved
// into place when complete, so an interrupted or failed run never leaves a half-filled demo behind.
//
// Why a scratch folder in memory: the engine writes every page synchronously (forced writes), which
// makes filling 100,000 rows on a disk take a minute; on /dev/shm the same build takes seconds. The
// finished file is copied next to the target and renamed over it in one step.

#include "dal/nuvDALConnection.h"
#include "dal/nuvDALQuery.h"
#include "dal/nuvDALStandardConnections.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

using namespace nuv;

namespace
{

std::string ReadFile(const std::string& AFileName)
{
    std::ifstream File(AFileName, std::ios::binary);
    if (!File)
        throw std::runtime_error("Skript '" + AFileName + "' kann nicht gelesen werden");
    std::ostringstream Text;
    Text << File.rdbuf();
    return Text.str();
}

std::unique_ptr<TnuvDALConnection> NewConnection(const std::string& ADatabase)
{
    auto Connection = TnuvDALConnectionFactory::CreateInstance(nullptr, "Firebird-IB");
    Connection->Parameters().SetValue("User_Name", "SYSDBA");
    Connection->Parameters().SetValue("Database", ADatabase);
    Connection->Parameters().SetValue("SQLDialect", "3");
    Connection->Setup();
    return Connection;
}

void Build(const std::string& ADatabase, const std::vector<std::string>& AScripts)
{
    auto Connection = NewConnection(ADatabase);
    Connection->DatabaseCreate(ADatabase);
    try
    {
        for (const std::string& Script : AScripts)
        {
            auto Query = Connection->DAOQueryCreate();
            Query->SetSQL(ReadFile(Script));
            Query->Execute();
        }
        Connection->Close();
    }
    catch (...)
    {
        Connection->DatabaseDrop(ADatabase);
        throw;
    }
}

/// A fresh private folder for building: in /dev/shm when it exists, else beside ATarget.
std::filesystem::path MakeScratchFolder(const std::filesystem::path& ATarget)
{
    std::error_code Error;
    const std::filesystem::path Base =
        std::filesystem::is_directory("/dev/shm", Error) ? std::filesystem::path("/dev/shm") : ATarget.parent_path();
    std::string Template = (Base / "nuv-demo-XXXXXX").string();
    if (!mkdtemp(Template.data()))
        throw std::runtime_error("Arbeitsordner in '" + Base.string() + "' kann nicht angelegt werden");
    return Template;
}

/// Builds the database in a scratch folder and moves it to ADatabase.
void BuildInto(const std::filesystem::path& ADatabase, const std::vector<std::string>& AScripts)
{
    const std::filesystem::path Scratch = MakeScratchFolder(ADatabase);
    std::error_code Error;
    try
    {
        const std::filesystem::path Built = Scratch / ADatabase.filename();
        Build(Built.string(), AScripts);
        std::filesystem::path Building = ADatabase;
        Building += ".building";
        std::filesystem::copy_file(Built, Building, std::filesystem::copy_options::overwrite_existing);
        std::filesystem::rename(Building, ADatabase);
    }
    catch (...)
    {
        std::filesystem::remove_all(Scratch, Error);
        throw;
    }
    std::filesystem::remove_all(Scratch, Error);
}

} // namespace

int main(int AArgc, char** AArgv)
{
    if (AArgc < 3)
    {
        std::cerr << "Aufruf: demo-builder DATABASE SCRIPT...\n";
        return 2;
    }
    const std::filesystem::path Database = std::filesystem::absolute(AArgv[1]);
    const std::vector<std::string> Scripts(AArgv + 2, AArgv + AArgc);
    try
    {
        if (std::filesystem::exists(Database))
            throw std::runtime_error("Datenbank '" + Database.string() + "' existiert bereits");
        std::filesystem::create_directories(Database.parent_path());
        RegisterStandardConnections();
        BuildInto(Database, Scripts);
        std::cout << "Demo-Datenbank erstellt: " << Database.string() << "\n";
        return 0;
    }
    catch (const std::exception& Error)
    {
        std::cerr << "demo-builder: " << Error.what() << "\n";
        return 1;
    }
}
