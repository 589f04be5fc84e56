#include "foundation/nuvFileUtil.h"

#include "foundation/nuvException.h"
#include "foundation/nuvString.h"

#include <filesystem>
#include <system_error>

namespace
{
constexpr char PathDelim = '/';

bool DirectoryExistsOrCreate(const std::string& AFolder)
{
    std::error_code Error;
    if (std::filesystem::is_directory(AFolder, Error))
        return true;
    std::filesystem::create_directory(AFolder, Error);
    // Another process may have created it in the meantime; a file of that name is a failure.
    return std::filesystem::is_directory(AFolder, Error);
}
} // namespace

std::string ExtractFileJustName(std::string_view AFileName)
{
    std::size_t Start = AFileName.find_last_of("/\\");
    Start = Start == std::string_view::npos ? 0 : Start + 1;
    if (Start == 0 && AFileName.size() >= 2 && AFileName[1] == ':' &&
        ((AFileName[0] >= 'A' && AFileName[0] <= 'Z') || (AFileName[0] >= 'a' && AFileName[0] <= 'z')))
        Start = 2;
    const std::string_view Name = AFileName.substr(Start);
    const std::size_t Dot = Name.rfind('.');
    return std::string(Dot == std::string_view::npos ? Name : Name.substr(0, Dot));
}

bool IsNetworkPath(std::string_view APath)
{
    return APath.size() >= 3 && APath[0] == '\\' && APath[1] == '\\';
}

void CreatePath(std::string_view APath)
{
    const TSysCharSet Delims(PathDelim);
    const int Count = WordCount(APath, Delims);
    if (Count < 1)
        return;
    std::string Folder =
        (APath.front() == PathDelim ? std::string(1, PathDelim) : std::string()) + ExtractWord(1, APath, Delims);
    for (int I = 1; I <= Count; ++I)
    {
        if (!DirectoryExistsOrCreate(Folder))
            throw Exception("CreatePath: Kann Verzeichnis '" + Folder + "' nicht anlegen");
        if (I < Count)
            Folder += PathDelim + ExtractWord(I + 1, APath, Delims);
    }
}

std::string GetValidFilename(std::string_view AText)
{
    return FilterString(AText, "\\/<>|:");
}
