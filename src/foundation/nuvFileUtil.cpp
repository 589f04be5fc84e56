#include "foundation/nuvFileUtil.h"

#include "foundation/nuvException.h"
#include "foundation/nuvString.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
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
constexpr std::string_view TempPrefix = ".nuv-";
constexpr std::string_view TempSuffix = ".tmp";
constexpr std::size_t CopyBufferSize = 64 * 1024;

[[noreturn]] void RaiseSaveFailed(const std::string& AFileName, std::string_view AReason)
{
    throw EOSError("Datei '" + AFileName + "' kann nicht gespeichert werden: " + std::string(AReason));
}

[[noreturn]] void RaiseSaveFailed(const std::string& AFileName, int AErrorCode)
{
    RaiseSaveFailed(AFileName, std::strerror(AErrorCode));
}

/// Refuses to follow the link ALink when the kernel would not follow it either (protected symlinks): in a
/// folder that everybody may write and that has the sticky bit (the shared temporary folder), only links of
/// the saving user or of the folder's owner are followed. Another user's link there could send the save to
/// any file the saving user may write.
void CheckLinkMayBeFollowed(const std::string& AFileName, const std::filesystem::path& ALink)
{
    struct stat Link = {};
    struct stat Folder = {};
    const std::filesystem::path Parent = ALink.has_parent_path() ? ALink.parent_path() : ".";
    if (::lstat(ALink.c_str(), &Link) != 0 || ::stat(Parent.c_str(), &Folder) != 0)
        RaiseSaveFailed(AFileName, errno);
    const bool Shared = (Folder.st_mode & S_ISVTX) != 0 && (Folder.st_mode & S_IWOTH) != 0;
    if (Shared && Link.st_uid != ::geteuid() && Link.st_uid != Folder.st_uid)
        RaiseSaveFailed(AFileName, "der symbolische Verweis '" + ALink.string() +
                                       "' in einem gemeinsam genutzten Verzeichnis gehört einem anderen Benutzer");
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
        CheckLinkMayBeFollowed(AFileName, Target);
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

/// Reads the process id from a temporary file name (".nuv-<pid>-<counter>-<random>.tmp"); 0 when the name
/// is not one.
pid_t TempFileOwner(std::string_view AName)
{
    if (!AName.starts_with(TempPrefix) || !AName.ends_with(TempSuffix))
        return 0;
    AName = AName.substr(TempPrefix.size(), AName.size() - TempPrefix.size() - TempSuffix.size());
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

/// Removes the user's temporary files in AFolder that a save killed before its rename left behind: those
/// whose process no longer runs. A running process's file is a save in progress and stays.
void RemoveStaleTempFiles(const std::string& AFolder)
{
    std::error_code Error;
    for (std::filesystem::directory_iterator Entry(AFolder, Error), End; !Error && Entry != End; Entry.increment(Error))
    {
        const pid_t Owner = TempFileOwner(Entry->path().filename().native());
        struct stat Info = {};
        if (Owner > 0 && ::lstat(Entry->path().c_str(), &Info) == 0 && S_ISREG(Info.st_mode) &&
            Info.st_uid == ::geteuid() && ::kill(Owner, 0) != 0 && errno == ESRCH)
            ::unlink(Entry->path().c_str());
    }
}

/// True for the errors that say an attribute of the old file cannot be given to a new one by this user or
/// on this file system.
bool CannotBeKept(int AErrorCode)
{
    return AErrorCode == EPERM || AErrorCode == EACCES || AErrorCode == ENOTSUP || AErrorCode == EOPNOTSUPP;
}

/// Copies the extended attributes of ATarget (the access control list, system.posix_acl_access, among them)
/// to the file AHandle. Returns 0 or the error code.
int CopyExtendedAttributes(const std::filesystem::path& ATarget, int AHandle)
{
    const ssize_t ListSize = ::llistxattr(ATarget.c_str(), nullptr, 0);
    if (ListSize <= 0)
        return ListSize == 0 || errno == ENOTSUP ? 0 : errno;
    std::string Names(static_cast<std::size_t>(ListSize), '\0');
    const ssize_t Listed = ::llistxattr(ATarget.c_str(), Names.data(), Names.size());
    if (Listed < 0)
        return errno;
    Names.resize(static_cast<std::size_t>(Listed));
    std::string Value;
    for (std::size_t Start = 0; Start < Names.size(); Start = Names.find('\0', Start) + 1)
    {
        const char* Name = Names.c_str() + Start;
        const ssize_t ValueSize = ::lgetxattr(ATarget.c_str(), Name, nullptr, 0);
        if (ValueSize < 0)
            return errno;
        Value.resize(static_cast<std::size_t>(ValueSize));
        const ssize_t Read = ::lgetxattr(ATarget.c_str(), Name, Value.data(), Value.size());
        if (Read < 0 || ::fsetxattr(AHandle, Name, Value.data(), static_cast<std::size_t>(Read), 0) != 0)
            return errno;
    }
    return 0;
}

/// Gives the new file AHandle what the existing target has: owner, group, permissions and extended
/// attributes (the access control list among them), in that order, so that the list's mask settles the
/// group's permissions last. Returns 0 or the error code.
int TakeOverAttributes(int AHandle, const std::filesystem::path& ATarget, const struct stat& ATargetInfo)
{
    // A user may give a file of their own any of their groups; only root may give it another owner.
    const uid_t Owner = ATargetInfo.st_uid == ::geteuid() ? static_cast<uid_t>(-1) : ATargetInfo.st_uid;
    if (::fchown(AHandle, Owner, ATargetInfo.st_gid) != 0 || ::fchmod(AHandle, ATargetInfo.st_mode & 07777) != 0)
        return errno;
    return CopyExtendedAttributes(ATarget, AHandle);
}

/// Creates a new, empty temporary file with a short name in AFolder (so that a target name of any length
/// can be saved) and returns its handle, AName set to its name; -1 with errno on failure.
int CreateTempIn(const std::string& AFolder, std::string& AName)
{
    static std::atomic<unsigned> Counter{0};
    std::random_device Random;
    for (int Attempt = 0; Attempt < TempNameAttempts; ++Attempt)
    {
        AName = AFolder + PathDelim + std::string(TempPrefix) + std::to_string(::getpid()) + "-" +
                std::to_string(Counter++) + "-" + std::to_string(Random()) + std::string(TempSuffix);
        const int Handle = ::open(AName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, NewFileMode);
        if (Handle >= 0 || errno != EEXIST)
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

/// Makes a rename or a new name durable; a folder that cannot be synced (some file systems) is no failure.
void SyncFolder(const std::string& AFolder)
{
    const int Handle = ::open(AFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (Handle < 0)
        return;
    ::fsync(Handle);
    ::close(Handle);
}

/// Closes a file handle when it goes out of scope, on every path.
class THandleGuard
{
  public:
    explicit THandleGuard(int AHandle) noexcept : FHandle(AHandle) {}
    THandleGuard(const THandleGuard&) = delete;
    THandleGuard& operator=(const THandleGuard&) = delete;
    ~THandleGuard()
    {
        if (FHandle >= 0)
            ::close(FHandle);
    }
    int Get() const noexcept { return FHandle; }
    /// Closes now; false (errno set) when closing reported an error, as a delayed write error.
    bool Close() noexcept
    {
        const int Handle = std::exchange(FHandle, -1);
        return ::close(Handle) == 0;
    }

  private:
    int FHandle;
};

/// The backup of a file that is rewritten in place: named by the file's inode number, short and the same
/// for every hard link of the file.
std::string BackupNameOf(const std::string& AFolder, const struct stat& AInfo)
{
    return AFolder + PathDelim + std::string(TempPrefix) + std::to_string(AInfo.st_ino) + ".bak";
}

/// Copies the whole file ASource to the open file ACopy and syncs it. Returns 0 or the error code.
int CopySynced(int ASource, int ACopy)
{
    std::string Buffer(CopyBufferSize, '\0');
    for (off_t Offset = 0;;)
    {
        const ssize_t Read = ::pread(ASource, Buffer.data(), Buffer.size(), Offset);
        if (Read < 0 && errno == EINTR)
            continue;
        if (Read < 0 || (Read > 0 && !WriteAll(ACopy, {Buffer.data(), static_cast<std::size_t>(Read)})))
            return errno;
        if (Read == 0)
            return ::fsync(ACopy) == 0 ? 0 : errno;
        Offset += Read;
    }
}

/// Makes ABackupName a whole, synced copy of the file ASource, private to the user: written under a
/// temporary name and renamed, so that a backup is never partial. A backup left by an earlier in-place save
/// that was killed is kept: it holds the last whole content, while the file itself may be mixed. Returns 0
/// or the error code.
int WriteBackup(int ASource, const std::string& ABackupName, const std::string& AFolder)
{
    struct stat Info = {};
    if (::lstat(ABackupName.c_str(), &Info) == 0)
        return S_ISREG(Info.st_mode) && Info.st_uid == ::geteuid() ? 0 : EEXIST;
    std::string TempName;
    THandleGuard Copy(CreateTempIn(AFolder, TempName));
    if (Copy.Get() < 0)
        return errno;
    int Error = ::fchmod(Copy.Get(), 0600) == 0 ? CopySynced(ASource, Copy.Get()) : errno;
    if (!Copy.Close() && Error == 0)
        Error = errno;
    if (Error == 0 && ::rename(TempName.c_str(), ABackupName.c_str()) != 0)
        Error = errno;
    if (Error != 0)
    {
        ::unlink(TempName.c_str());
        return Error;
    }
    SyncFolder(AFolder);
    return 0;
}

/// Writes AContent over the open file AHandle from its start and cuts it to that length, synced. The space
/// is reserved first, so a full disk fails before a byte of the file has changed.
int OverwriteSynced(int AHandle, std::string_view AContent)
{
    int Error = AContent.empty() ? 0 : ::posix_fallocate(AHandle, 0, static_cast<off_t>(AContent.size()));
    if (Error == EOPNOTSUPP || Error == EINVAL) // a file system without reservation: write without it
        Error = 0;
    if (Error != 0)
        return Error;
    if (::lseek(AHandle, 0, SEEK_SET) != 0 || !WriteAll(AHandle, AContent) ||
        ::ftruncate(AHandle, static_cast<off_t>(AContent.size())) != 0 || ::fsync(AHandle) != 0)
        return errno;
    return 0;
}

/// Writes the file in place, so that it keeps what a new file could not be given: its other hard links,
/// its owner, group or extended attributes. The old content goes to a synced backup beside it first
/// (BackupNameOf) and is removed once the new content is synced, so a save killed in between leaves the
/// old content whole in the backup.
void RewriteInPlace(const std::string& AFileName, const std::filesystem::path& ATarget, const std::string& AFolder,
                    const struct stat& ATargetInfo, std::string_view AContent)
{
    THandleGuard Handle(::open(ATarget.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC));
    struct stat Info = {};
    if (Handle.Get() < 0 || ::fstat(Handle.Get(), &Info) != 0)
        RaiseSaveFailed(AFileName, errno);
    if (Info.st_ino != ATargetInfo.st_ino || Info.st_dev != ATargetInfo.st_dev)
        RaiseSaveFailed(AFileName, "die Datei wurde während des Speicherns ersetzt");
    const std::string BackupName = BackupNameOf(AFolder, Info);
    int Error = WriteBackup(Handle.Get(), BackupName, AFolder);
    if (Error == 0)
        Error = OverwriteSynced(Handle.Get(), AContent);
    if (!Handle.Close() && Error == 0)
        Error = errno;
    if (Error != 0)
        RaiseSaveFailed(AFileName, Error); // the backup stays: the file may have changed in part
}

/// Writes AContent to a new file beside the target and renames it over the target. Returns false, with
/// nothing changed, when the new file cannot be given the target's owner, group or extended attributes.
bool ReplaceByNewFile(const std::string& AFileName, const std::filesystem::path& ATarget, const std::string& AFolder,
                      const struct stat* ATargetInfo, std::string_view AContent)
{
    std::string TempName;
    THandleGuard Handle(CreateTempIn(AFolder, TempName));
    if (Handle.Get() < 0)
        RaiseSaveFailed(AFileName, errno);
    const int AttributeError = ATargetInfo ? TakeOverAttributes(Handle.Get(), ATarget, *ATargetInfo) : 0;
    int Error = AttributeError;
    if (Error == 0 && !(WriteAll(Handle.Get(), AContent) && ::fsync(Handle.Get()) == 0))
        Error = errno;
    if (!Handle.Close() && Error == 0)
        Error = errno;
    if (Error == 0 && ::rename(TempName.c_str(), ATarget.c_str()) != 0)
        Error = errno;
    if (Error == 0)
        return true;
    ::unlink(TempName.c_str());
    if (CannotBeKept(AttributeError))
        return false;
    RaiseSaveFailed(AFileName, Error);
}

/// Removes the backup of an in-place save of the file AInfo that was killed: the file is whole again.
void RemoveBackup(const std::string& AFolder, const struct stat& AInfo)
{
    const std::string BackupName = BackupNameOf(AFolder, AInfo);
    struct stat Info = {};
    if (::lstat(BackupName.c_str(), &Info) == 0 && S_ISREG(Info.st_mode) && Info.st_uid == ::geteuid())
        ::unlink(BackupName.c_str());
}
} // namespace

void SaveTextFileAtomically(const std::string& AFileName, std::string_view AContent)
{
    const std::filesystem::path Target = ResolveTarget(AFileName);
    struct stat TargetInfo = {};
    const bool TargetExists = CheckTarget(AFileName, Target, TargetInfo);
    const std::string Folder = Target.has_parent_path() ? Target.parent_path().string() : std::string(".");
    RemoveStaleTempFiles(Folder);
    const bool Replaced = !(TargetExists && TargetInfo.st_nlink > 1) &&
                          ReplaceByNewFile(AFileName, Target, Folder, TargetExists ? &TargetInfo : nullptr, AContent);
    if (!Replaced)
        RewriteInPlace(AFileName, Target, Folder, TargetInfo, AContent);
    if (TargetExists)
        RemoveBackup(Folder, TargetInfo);
    SyncFolder(Folder);
}

} // namespace nuv
