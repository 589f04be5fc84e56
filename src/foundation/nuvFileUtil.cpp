#include "foundation/nuvFileUtil.h"

#include "foundation/nuvException.h"
#include "foundation/nuvString.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <random>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr char PathDelim = '/';
constexpr mode_t NewFileMode = 0666;
constexpr int TempNameAttempts = 16;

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

namespace
{
[[noreturn]] void RaiseSaveFailed(const std::string& AFileName, int AErrorCode)
{
    throw EOSError("Datei '" + AFileName + "' kann nicht gespeichert werden: " + std::strerror(AErrorCode));
}

/// The file that is really written: the target of a symbolic link, else the name itself.
std::string ResolveTarget(const std::string& AFileName)
{
    std::error_code Error;
    if (!std::filesystem::is_symlink(AFileName, Error))
        return AFileName;
    const std::filesystem::path Target = std::filesystem::read_symlink(AFileName, Error);
    if (Error)
        return AFileName;
    return Target.is_absolute() ? Target.string() : (std::filesystem::path(AFileName).parent_path() / Target).string();
}

/// Creates a new, empty temporary file beside ATarget and returns its handle, AName set to its name. It
/// gets the permissions of an existing target, else 0666 less the umask (applied by open itself).
int CreateTempBeside(const std::filesystem::path& ATarget, const std::string& AFolder, std::string& AName)
{
    struct stat Info = {};
    const bool TargetExists = ::stat(ATarget.c_str(), &Info) == 0;
    static std::atomic<unsigned> Counter{0};
    std::random_device Random;
    for (int Attempt = 0; Attempt < TempNameAttempts; ++Attempt)
    {
        AName = AFolder + PathDelim + "." + ATarget.filename().string() + ".tmp-" + std::to_string(::getpid()) + "-" +
                std::to_string(Counter++) + "-" + std::to_string(Random());
        const int Handle = ::open(AName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, NewFileMode);
        if (Handle < 0 && errno == EEXIST)
            continue;
        if (Handle >= 0 && TargetExists && ::fchmod(Handle, Info.st_mode & 07777) != 0)
        {
            const int Error = errno;
            ::close(Handle);
            ::unlink(AName.c_str());
            errno = Error;
            return -1;
        }
        return Handle;
    }
    return -1;
}

bool WriteAll(int AHandle, std::string_view AContent)
{
    while (!AContent.empty())
    {
        const ssize_t Written = ::write(AHandle, AContent.data(), AContent.size());
        if (Written < 0 && errno == EINTR)
            continue;
        if (Written <= 0)
            return false;
        AContent.remove_prefix(static_cast<std::size_t>(Written));
    }
    return true;
}

/// Makes the rename itself durable; a folder that cannot be synced (some file systems) is no failure.
void SyncFolder(const std::string& AFolder)
{
    const int Handle = ::open(AFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (Handle < 0)
        return;
    ::fsync(Handle);
    ::close(Handle);
}
} // namespace

void SaveTextFileAtomically(const std::string& AFileName, std::string_view AContent)
{
    const std::string Target = ResolveTarget(AFileName);
    std::error_code Error;
    if (std::filesystem::is_directory(Target, Error))
        RaiseSaveFailed(AFileName, EISDIR);
    const std::filesystem::path TargetPath(Target);
    const std::string Folder = TargetPath.has_parent_path() ? TargetPath.parent_path().string() : std::string(".");
    std::string TempName;
    const int Handle = CreateTempBeside(TargetPath, Folder, TempName);
    if (Handle < 0)
        RaiseSaveFailed(AFileName, errno);
    const bool Written = WriteAll(Handle, AContent) && ::fsync(Handle) == 0;
    const int WriteError = errno;
    const bool Closed = ::close(Handle) == 0;
    if (!Written || !Closed)
    {
        ::unlink(TempName.c_str());
        RaiseSaveFailed(AFileName, Written ? errno : WriteError);
    }
    if (::rename(TempName.c_str(), Target.c_str()) != 0)
    {
        const int RenameError = errno;
        ::unlink(TempName.c_str());
        RaiseSaveFailed(AFileName, RenameError);
    }
    SyncFolder(Folder);
}
