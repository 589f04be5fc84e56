#include "foundation/nuvOSProcedures.h"

#include <cstdio>
#include <cstdlib>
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
