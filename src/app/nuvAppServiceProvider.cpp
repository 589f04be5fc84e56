#include "app/nuvAppServiceProvider.h"

#include "app/nuvAppMessages.h"
#include "dal/nuvIniFile.h"
#include "dod/nuvDataObjectDefinition.h"
#include "foundation/nuvFileUtil.h"
#include "foundation/nuvOSProcedures.h"
#include "foundation/nuvString.h"

#include <filesystem>
#include <system_error>

namespace nuv
{

namespace
{

/// The one provider of the process. A function-local static, so that it is freed at program end before
/// the libraries it uses (the database client) are unloaded.
std::unique_ptr<TnuvAppServiceProvider>& StoredProvider()
{
    static std::unique_ptr<TnuvAppServiceProvider> Provider;
    return Provider;
}

/// The folder part of a file name, with its trailing "/" (empty when there is no "/").
std::string ExtractFilePath(const std::string& AFileName)
{
    const auto Slash = AFileName.rfind('/');
    return Slash == std::string::npos ? std::string() : AFileName.substr(0, Slash + 1);
}

} // namespace

std::string IncludeTrailingPathDelimiter(const std::string& APath)
{
    if (!APath.empty() && APath.back() == '/')
        return APath;
    return APath + '/';
}

TnuvAppServiceProvider::TnuvAppServiceProvider() : FAppConfigFileName("AppConfig.ini") {}

TnuvAppServiceProvider::~TnuvAppServiceProvider() = default;

void TnuvAppServiceProvider::SetAppExeName(const std::string& AExeName)
{
    FAppExeName = AExeName;
    FAppName = ExtractFileJustName(AExeName);
    SetBinPath(ExtractFilePath(AExeName));
}

void TnuvAppServiceProvider::SetBinPath(const std::string& APath)
{
    FBinPath = APath;
    // The parent folder keeps its trailing "/"; a path with no further "/" stays whole (the root gives "").
    SetProgPath(RemoveLastWord(APath, TSysCharSet("/")));
    SetDataPath(IncludeTrailingPathDelimiter(FProgPath) + "Data");
    // The configuration file is opened here, and the report folder lies inside the configuration folder:
    // so the configuration folder comes before the report folder.
    SetCfgPath(FAppConfigFolder.empty() ? DefaultCfgPath() : FAppConfigFolder);
    SetRptPath(IncludeTrailingPathDelimiter(FCfgPath) + "Report");
}

std::string TnuvAppServiceProvider::DefaultCfgPath() const
{
    const std::string ProgramFolder = IncludeTrailingPathDelimiter(FProgPath) + "Config";
    std::error_code Error;
    if (std::filesystem::exists(IncludeTrailingPathDelimiter(ProgramFolder) + FAppConfigFileName, Error))
        return ProgramFolder;
    std::string UserFolder;
    try
    {
        UserFolder = GetUserAppDataRoaming() + "/nuvdod";
    }
    catch (const EGetWindowsPath&)
    {
        return ProgramFolder; // no home folder: there is no user's configuration either
    }
    if (std::filesystem::exists(IncludeTrailingPathDelimiter(UserFolder) + FAppConfigFileName, Error))
        return UserFolder;
    return ProgramFolder;
}

void TnuvAppServiceProvider::SetProgPath(const std::string& APath)
{
    FProgPath = APath;
}

void TnuvAppServiceProvider::SetCfgPath(const std::string& APath)
{
    FCfgPath = APath;
    const std::string FileName = IncludeTrailingPathDelimiter(FCfgPath) + FAppConfigFileName;
    // The file is read once at start: setting the same folder again reads it only when it changed.
    if (FAppConfig && FAppConfig->FileName() == FileName)
    {
        FAppConfig->ReloadIfChanged();
        return;
    }
    FAppConfig.reset();
    FAppConfig = std::make_unique<TnuvIniFile>(FileName);
}

void TnuvAppServiceProvider::SetDataPath(const std::string& APath)
{
    FDataPath = APath;
}

void TnuvAppServiceProvider::SetRptPath(const std::string& APath)
{
    FRptPath = APath;
}

void TnuvAppServiceProvider::SetAppConfigFile(const std::string& AFileName)
{
    std::error_code Error;
    const std::filesystem::path File = std::filesystem::absolute(AFileName, Error).lexically_normal();
    // Whatever exists under the name is left to the reader, which says what is wrong with it.
    if (AFileName.empty() || Error || !std::filesystem::exists(File, Error))
        throw EnuvException(this, nuvFormat(SAppConfigFileMissing, {AFileName.empty() ? AFileName : File.string()}));
    FAppConfigFileName = File.filename().string();
    FAppConfigFolder = File.parent_path().string();
    SetCfgPath(FAppConfigFolder);
    SetRptPath(IncludeTrailingPathDelimiter(FCfgPath) + "Report");
}

void StoreASP(std::unique_ptr<TnuvAppServiceProvider> AProvider)
{
    // The previous provider goes first, so that two providers never hold connections at once.
    StoredProvider().reset();
    StoredProvider() = std::move(AProvider);
    // Definitions ask for the configuration folder when they are created; they get the stored
    // provider's folder, or none while no provider is stored.
    SetDODConfigFolderProvider([] {
        const TnuvAppServiceProvider* Provider = RetrieveASP();
        return Provider ? Provider->CfgPath() : std::string();
    });
}

TnuvAppServiceProvider* RetrieveASP() noexcept
{
    return StoredProvider().get();
}

} // namespace nuv
