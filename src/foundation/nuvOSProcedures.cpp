#include "foundation/nuvOSProcedures.h"

#include "foundation/nuvFileUtil.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace nuv
{

namespace
{
constexpr std::size_t MaxPath = 260;
constexpr int E_INVALIDARG = static_cast<int>(0x80070057);
constexpr int E_FILENOTFOUND = static_cast<int>(0x80070002);

TKeyStateFunction& KeyStateFunction()
{
    static TKeyStateFunction Function;
    return Function;
}

std::string EnvironmentValue(const char* AName)
{
    const char* Value = std::getenv(AName);
    return Value ? std::string(Value) : std::string();
}

[[noreturn]] void RaiseFolderPath(std::string_view AFolderID, int ACode)
{
    throw EGetWindowsPath(nullptr, "GetFolderPath(" + std::string(AFolderID) +
                                       "): der Pfad konnte nicht ermittelt werden, Fehlercode ist " +
                                       std::to_string(ACode));
}

std::string WithoutTrailingSlash(std::string APath)
{
    while (APath.size() > 1 && APath.back() == '/')
        APath.pop_back();
    return APath;
}

// The XDG folder named by AVariable, else ASubFolder below the home folder.
std::string XdgFolder(std::string_view AFolderID, const char* AVariable, std::string_view ASubFolder)
{
    const std::string Value = EnvironmentValue(AVariable);
    if (!Value.empty() && Value.front() == '/')
        return WithoutTrailingSlash(Value);
    const std::string Home = EnvironmentValue("HOME");
    if (Home.empty() || Home.front() != '/')
        RaiseFolderPath(AFolderID, E_FILENOTFOUND);
    return WithoutTrailingSlash(Home) + "/" + std::string(ASubFolder);
}
/// True when APath is a folder, not a link, that belongs to the user and that no one else may use.
bool IsPrivateFolder(const std::string& APath)
{
    struct stat Info = {};
    return ::lstat(APath.c_str(), &Info) == 0 && S_ISDIR(Info.st_mode) && Info.st_uid == ::geteuid() &&
           (Info.st_mode & 07777) == 0700;
}
} // namespace

std::string GetWindowsPath(const TGetPathFunction& APathFunction)
{
    std::vector<char> Buffer(MaxPath + 1, '\0'); // one more than announced: the text always ends
    APathFunction(MaxPath, Buffer.data());
    return std::string(Buffer.data());
}

std::string GetTempPath()
{
    std::string Folder = EnvironmentValue("TMPDIR");
    if (Folder.empty())
        Folder = P_tmpdir;
    if (Folder.back() != '/')
        Folder += '/';
    return Folder;
}

std::string GetUserRuntimePath()
{
    const std::string Runtime = WithoutTrailingSlash(EnvironmentValue("XDG_RUNTIME_DIR"));
    if (!Runtime.empty() && Runtime.front() == '/' && IsPrivateFolder(Runtime))
        return Runtime + "/";
    // In the shared temporary folder anybody may create any name first: the folder is taken only when the
    // check after mkdir finds it ours alone, whoever made it.
    const std::string InTemp = GetTempPath() + "nuv-user-" + std::to_string(::geteuid());
    ::mkdir(InTemp.c_str(), 0700);
    if (IsPrivateFolder(InTemp))
        return InTemp + "/";
    const std::string Cache = XdgFolder(FOLDERID_LocalAppData, "XDG_CACHE_HOME", ".cache");
    std::error_code Ignored; // a cache folder that cannot be made fails in CreatePrivateFolder, which says so
    std::filesystem::create_directories(Cache, Ignored);
    CreatePrivateFolder(Cache + "/nuv");
    return Cache + "/nuv/";
}

std::string GetFolderPath(std::string_view AFolderID)
{
    if (AFolderID == FOLDERID_RoamingAppData)
        return XdgFolder(AFolderID, "XDG_CONFIG_HOME", ".config");
    if (AFolderID == FOLDERID_LocalAppData)
        return XdgFolder(AFolderID, "XDG_DATA_HOME", ".local/share");
    if (AFolderID == FOLDERID_Profile)
    {
        const std::string Home = EnvironmentValue("HOME");
        if (Home.empty() || Home.front() != '/')
            RaiseFolderPath(AFolderID, E_FILENOTFOUND);
        return WithoutTrailingSlash(Home);
    }
    RaiseFolderPath(AFolderID, E_INVALIDARG);
}

std::string GetUserAppDataRoaming()
{
    return GetFolderPath(FOLDERID_RoamingAppData);
}

void SetKeyStateFunction(TKeyStateFunction AFunction)
{
    KeyStateFunction() = std::move(AFunction);
}

bool QueryKeyPressedStatus(int AVirtualKey)
{
    const TKeyStateFunction& Function = KeyStateFunction();
    return Function ? Function(AVirtualKey) : false;
}

} // namespace nuv
