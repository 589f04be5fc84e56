#include "foundation/nuvFileUtil.h"

#include "foundation/nuvException.h"
#include "foundation/nuvString.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <random>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nuv
{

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

void CreatePrivateFolder(const std::string& AFolder)
{
    const auto Refuse = [&AFolder](std::string_view AReason) {
        throw Exception("Verzeichnis '" + AFolder + "' kann nicht sicher verwendet werden: " + std::string(AReason));
    };
    if (::mkdir(AFolder.c_str(), 0700) != 0 && errno != EEXIST)
        Refuse(std::strerror(errno));
    struct stat Info = {};
    if (::lstat(AFolder.c_str(), &Info) != 0)
        Refuse(std::strerror(errno));
    if (!S_ISDIR(Info.st_mode))
        Refuse(S_ISLNK(Info.st_mode) ? "ein symbolischer Verweis" : "kein Verzeichnis");
    if (Info.st_uid != ::geteuid())
        Refuse("gehört einem anderen Benutzer");
    if ((Info.st_mode & 077) != 0 && ::chmod(AFolder.c_str(), Info.st_mode & 0700) != 0)
        Refuse(std::strerror(errno));
}

int OpenPrivateFileForAppend(const std::string& AFileName)
{
    const int Handle = ::open(AFileName.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (Handle < 0)
        return -1;
    struct stat Info = {};
    int Error = 0;
    if (::fstat(Handle, &Info) != 0)
        Error = errno;
    else if (!S_ISREG(Info.st_mode) || Info.st_uid != ::geteuid())
        Error = EPERM;
    else if ((Info.st_mode & 077) != 0 && ::fchmod(Handle, Info.st_mode & 0700) != 0)
        Error = errno;
    if (Error == 0)
        return Handle;
    ::close(Handle);
    errno = Error;
    return -1;
}

std::string GetValidFilename(std::string_view AText)
{
    return FilterString(AText, "\\/<>|:");
}

namespace
{
constexpr int MaxLinkDepth = 40; // as the kernel's limit for one path

[[noreturn]] void RaiseSaveFailed(const std::string& AFileName, std::string_view AReason)
{
    throw EOSError("Datei '" + AFileName + "' kann nicht gespeichert werden: " + std::string(AReason));
}

[[noreturn]] void RaiseSaveFailed(const std::string& AFileName, int AErrorCode)
{
    RaiseSaveFailed(AFileName, std::strerror(AErrorCode));
}

/// The file that is really written: a chain of symbolic links followed to its end, each link read relative
/// to its own folder; a link that points nowhere yet names the new file.
std::filesystem::path ResolveTarget(const std::string& AFileName)
{
    std::filesystem::path Target(AFileName);
    for (int Depth = 0; Depth < MaxLinkDepth; ++Depth)
    {
        std::error_code Error;
        if (!std::filesystem::is_symlink(Target, Error))
            return Target;
        const std::filesystem::path Next = std::filesystem::read_symlink(Target, Error);
        if (Error)
            RaiseSaveFailed(AFileName, Error.value());
        Target = Next.is_absolute() ? Next : Target.parent_path() / Next;
    }
    RaiseSaveFailed(AFileName, ELOOP);
}

/// Refuses a target that a save must not replace: anything but a regular file (a folder, a FIFO, a device),
/// or a file the user may not write. Returns whether the target exists, its status in AInfo.
bool CheckTarget(const std::string& AFileName, const std::filesystem::path& ATarget, struct stat& AInfo)
{
    if (::lstat(ATarget.c_str(), &AInfo) != 0)
    {
        if (errno == ENOENT)
            return false;
        RaiseSaveFailed(AFileName, errno);
    }
    if (S_ISDIR(AInfo.st_mode))
        RaiseSaveFailed(AFileName, EISDIR);
    if (!S_ISREG(AInfo.st_mode))
        RaiseSaveFailed(AFileName, "keine gewöhnliche Datei");
    if (::access(ATarget.c_str(), W_OK) != 0)
        RaiseSaveFailed(AFileName, errno);
    return true;
}

/// Reads the process id from a temporary file name of ATarget (".<name>.tmp-<pid>-<counter>-<random>");
/// 0 when the name is not one.
pid_t TempFileOwner(std::string_view AName, std::string_view APrefix)
{
    if (!AName.starts_with(APrefix))
        return 0;
    AName.remove_prefix(APrefix.size());
    pid_t Owner = 0;
    for (int Part = 0; Part < 3; ++Part)
    {
        const std::size_t Dash = Part < 2 ? AName.find('-') : AName.size();
        const std::string_view Digits = AName.substr(0, Dash);
        if (Dash == std::string_view::npos || Digits.empty() ||
            Digits.find_first_not_of("0123456789") != std::string_view::npos)
            return 0;
        if (Part == 0)
            Owner = static_cast<pid_t>(std::strtol(std::string(Digits).c_str(), nullptr, 10));
        AName.remove_prefix(std::min(Dash + 1, AName.size()));
    }
    return Owner;
}

/// Removes the temporary files of ATarget that a save killed before its rename left behind: those whose
/// process no longer runs. A running process's file is a save in progress and stays.
void RemoveStaleTempFiles(const std::filesystem::path& ATarget, const std::string& AFolder)
{
    const std::string Prefix = "." + ATarget.filename().string() + ".tmp-";
    std::error_code Error;
    for (std::filesystem::directory_iterator Entry(AFolder, Error), End; !Error && Entry != End; Entry.increment(Error))
    {
        const pid_t Owner = TempFileOwner(Entry->path().filename().string(), Prefix);
        std::error_code Ignored;
        if (Owner > 0 && Entry->symlink_status(Ignored).type() == std::filesystem::file_type::regular &&
            ::kill(Owner, 0) != 0 && errno == ESRCH)
            ::unlink(Entry->path().c_str());
    }
}

/// Gives the new file the owner and permissions of the existing target. The owner is kept where the user
/// may set it (root saving a user's file); the permissions always.
bool TakeOverAttributes(int AHandle, const struct stat& ATargetInfo)
{
    if (::fchown(AHandle, ATargetInfo.st_uid, ATargetInfo.st_gid) != 0 && errno != EPERM)
        return false;
    return ::fchmod(AHandle, ATargetInfo.st_mode & 07777) == 0;
}

/// Creates a new, empty temporary file beside ATarget and returns its handle, AName set to its name. It
/// gets the owner and permissions of an existing target (ATargetInfo), else 0666 less the umask.
int CreateTempBeside(const std::filesystem::path& ATarget, const std::string& AFolder, const struct stat* ATargetInfo,
                     std::string& AName)
{
    static std::atomic<unsigned> Counter{0};
    std::random_device Random;
    for (int Attempt = 0; Attempt < TempNameAttempts; ++Attempt)
    {
        AName = AFolder + PathDelim + "." + ATarget.filename().string() + ".tmp-" + std::to_string(::getpid()) + "-" +
                std::to_string(Counter++) + "-" + std::to_string(Random());
        const int Handle = ::open(AName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, NewFileMode);
        if (Handle < 0 && errno == EEXIST)
            continue;
        if (Handle >= 0 && ATargetInfo && !TakeOverAttributes(Handle, *ATargetInfo))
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

/// Writes a file that has further hard links in place, so that every name keeps showing it: a rename would
/// give the saved name a file of its own. The space is reserved first, so a full disk fails before a byte
/// of the file has changed.
void RewriteInPlace(const std::string& AFileName, const std::filesystem::path& ATarget, std::string_view AContent)
{
    const int Handle = ::open(ATarget.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (Handle < 0)
        RaiseSaveFailed(AFileName, errno);
    int Error = AContent.empty() ? 0 : ::posix_fallocate(Handle, 0, static_cast<off_t>(AContent.size()));
    if (Error == EOPNOTSUPP || Error == EINVAL) // a file system without reservation: write without it
        Error = 0;
    if (Error == 0 && !(WriteAll(Handle, AContent) && ::ftruncate(Handle, static_cast<off_t>(AContent.size())) == 0 &&
                        ::fsync(Handle) == 0))
        Error = errno;
    if (::close(Handle) != 0 && Error == 0)
        Error = errno;
    if (Error != 0)
        RaiseSaveFailed(AFileName, Error);
}
} // namespace

void SaveTextFileAtomically(const std::string& AFileName, std::string_view AContent)
{
    const std::filesystem::path Target = ResolveTarget(AFileName);
    struct stat TargetInfo = {};
    const bool TargetExists = CheckTarget(AFileName, Target, TargetInfo);
    if (TargetExists && TargetInfo.st_nlink > 1)
        return RewriteInPlace(AFileName, Target, AContent);
    const std::string Folder = Target.has_parent_path() ? Target.parent_path().string() : std::string(".");
    RemoveStaleTempFiles(Target, Folder);
    std::string TempName;
    const int Handle = CreateTempBeside(Target, Folder, TargetExists ? &TargetInfo : nullptr, TempName);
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

} // namespace nuv
