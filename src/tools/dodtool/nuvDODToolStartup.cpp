#include "tools/dodtool/nuvDODToolStartup.h"

#include "app/nuvAppServiceProviderDB.h"
#include "dal/nuvDALStandardConnections.h"

#include <filesystem>
#include <stdexcept>

namespace
{

namespace fs = std::filesystem;

/// A provider whose configuration is the given file in its own folder, whatever the folder is called.
class TDODToolServiceProvider : public TnuvAppServiceProviderDB
{
  public:
    explicit TDODToolServiceProvider(const fs::path& AConfigFile) : FConfigFolder(AConfigFile.parent_path().string())
    {
        FAppConfigFileName = AConfigFile.filename().string();
    }
    void SetCfgPath(const std::string& /*APath*/) override
    {
        TnuvAppServiceProviderDB::SetCfgPath(FConfigFolder);
    }

  private:
    std::string FConfigFolder;
};

/// The start-up of dodtool: the program is taken to live in bin/ beside the configuration folder.
class TDODToolMain : public TdmMainCommon
{
  public:
    explicit TDODToolMain(fs::path AConfigFile) : FConfigFile(std::move(AConfigFile))
    {
    }

  protected:
    std::string RetrieveApplicationExeName() override
    {
        return (FConfigFile.parent_path().parent_path() / "bin" / "dodtool").string();
    }
    std::unique_ptr<TnuvAppServiceProviderDB> CreateServiceProvider() override
    {
        return std::make_unique<TDODToolServiceProvider>(FConfigFile);
    }

  private:
    fs::path FConfigFile;
};

} // namespace

std::unique_ptr<TdmMainCommon> StartDODTool(const std::string& AConfigFile)
{
    const fs::path Config = fs::absolute(AConfigFile).lexically_normal();
    if (!fs::is_regular_file(Config))
        throw std::runtime_error("Konfigurationsdatei '" + Config.string() + "' existiert nicht");
    RegisterStandardConnections();
    auto Main = std::make_unique<TDODToolMain>(Config);
    Main->ActionStartup();
    return Main;
}
