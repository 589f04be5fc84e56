#include "dal/nuvIniFile.h"
#include "foundation/nuvString.h"

#include "dal/nuvDALMessages.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nuv
{

namespace
{

/// A file changed this close to its reading may have changed again within the same tick of the file
/// system's clock (some keep whole seconds or two): such a file is read again rather than trusted.
constexpr std::int64_t RacyChangeNs = 2'000'000'000;

std::int64_t Nanoseconds(const timespec& ATime)
{
    return static_cast<std::int64_t>(ATime.tv_sec) * 1'000'000'000 + ATime.tv_nsec;
}

std::int64_t NowNs()
{
    timespec Now = {};
    ::clock_gettime(CLOCK_REALTIME, &Now);
    return Nanoseconds(Now);
}

/// Closes a file handle when the reading ends, also by an exception.
struct TFileHandle
{
    int Handle = -1;
    ~TFileHandle()
    {
        if (Handle >= 0)
            ::close(Handle);
    }
};

[[noreturn]] void RaiseUnreadable(const std::string& AFileName, int AError)
{
    const std::string Reason =
        AError == EACCES || AError == EPERM ? std::string(nuvdal::SIniNoReadPermission) : std::strerror(AError);
    throw EnuvIniFile(nuvFormat(nuvdal::SIniUnreadable, {AFileName, Reason}));
}

/// Refuses a file that is no regular file, or that a user other than the reader and root may change:
/// the same rule that keeps the Firebird configuration root the user's own.
void CheckUsable(const std::string& AFileName, const struct stat& AInfo)
{
    if (S_ISDIR(AInfo.st_mode))
        throw EnuvIniFile(nuvFormat(nuvdal::SIniIsFolder, {AFileName}));
    if (!S_ISREG(AInfo.st_mode))
        throw EnuvIniFile(nuvFormat(nuvdal::SIniNoRegularFile, {AFileName}));
    if (AInfo.st_uid != ::geteuid() && AInfo.st_uid != 0)
        throw EnuvIniFile(nuvFormat(nuvdal::SIniNotSafe, {AFileName, nuvdal::SIniOtherOwner}));
    if ((AInfo.st_mode & S_IWOTH) != 0)
        throw EnuvIniFile(nuvFormat(nuvdal::SIniNotSafe, {AFileName, nuvdal::SIniWorldWritable}));
}

/// The whole content of the open file AHandle of ASize bytes (more when it grew meanwhile).
std::string ReadAll(const std::string& AFileName, int AHandle, std::size_t ASize)
{
    std::string Content(ASize, '\0');
    std::size_t Filled = 0;
    for (;;)
    {
        if (Filled == Content.size())
            Content.resize(Content.size() + 4096);
        const ssize_t Count = ::read(AHandle, Content.data() + Filled, Content.size() - Filled);
        if (Count < 0 && errno == EINTR)
            continue;
        if (Count < 0)
            RaiseUnreadable(AFileName, errno);
        if (Count == 0)
            break;
        Filled += static_cast<std::size_t>(Count);
    }
    Content.resize(Filled);
    return Content;
}

} // namespace

const std::string* TnuvIniFile::TSection::Find(std::string_view AKey) const
{
    const auto Found = FIndex.find(LowerCase(AKey));
    return Found == FIndex.end() ? nullptr : &Keys[Found->second].second;
}

TnuvIniFile::TnuvIniFile(std::string AFileName) : FFileName(std::move(AFileName))
{
    Reload();
}

void TnuvIniFile::Reload()
{
    FSections.clear();
    FSectionIndex.clear();
    FStamp = {};
    FReadAtNs = NowNs();
    TFileHandle File;
    // Not blocking: a FIFO put in the file's place must not hang the start; it is refused below.
    File.Handle = ::open(FFileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (File.Handle < 0 && (errno == ENOENT || errno == ENOTDIR))
        return; // a missing file reads as empty: every look-up falls back to its default
    if (File.Handle < 0)
        RaiseUnreadable(FFileName, errno);
    struct stat Info = {};
    if (::fstat(File.Handle, &Info) != 0)
        RaiseUnreadable(FFileName, errno);
    CheckUsable(FFileName, Info);
    const std::string Content = ReadAll(FFileName, File.Handle, static_cast<std::size_t>(Info.st_size));
    Parse(Content);
    FStamp = {Info.st_dev, Info.st_ino, static_cast<std::uint64_t>(Info.st_size), Nanoseconds(Info.st_ctim),
              Nanoseconds(Info.st_mtim)};
}

bool TnuvIniFile::ReloadIfChanged()
{
    const bool Racy = FStamp.ModifiedNs + RacyChangeNs > FReadAtNs;
    if (!Racy && StampOf(FFileName) == FStamp)
        return false;
    Reload();
    return true;
}

TnuvIniFile::TFileStamp TnuvIniFile::StampOf(const std::string& AFileName)
{
    struct stat Info = {};
    if (::stat(AFileName.c_str(), &Info) != 0)
        return {};
    return {Info.st_dev, Info.st_ino, static_cast<std::uint64_t>(Info.st_size), Nanoseconds(Info.st_ctim),
            Nanoseconds(Info.st_mtim)};
}

void TnuvIniFile::Parse(std::string_view AText)
{
    if (AText.starts_with("\xEF\xBB\xBF")) // a UTF-8 byte order mark
        AText.remove_prefix(3);
    TCurrentSection Section;
    for (std::size_t LineNumber = 1; !AText.empty(); ++LineNumber)
    {
        const std::size_t End = AText.find('\n');
        const std::string_view Line = AText.substr(0, End);
        AText.remove_prefix(End == std::string_view::npos ? AText.size() : End + 1);
        if (!IsUTF8(Line))
            throw EnuvIniFile(nuvFormat(nuvdal::SIniNotUTF8, {FFileName, std::to_string(LineNumber)}));
        const std::string_view Trimmed = TrimBlanks(Line);
        if (!Trimmed.empty() && Trimmed[0] != ';')
            ReadLine(Trimmed, Section);
    }
}

void TnuvIniFile::ReadLine(std::string_view ALine, TCurrentSection& ASection)
{
    if (ALine[0] == '[')
    {
        const std::size_t Close = ALine.find(']');
        if (Close != std::string_view::npos) // the section itself appears with its first key
            ASection = {ALine.substr(1, Close - 1), true, nullptr};
        return;
    }
    const std::size_t Separator = ALine.find('=');
    // A line without a value, or before the first section, is no entry.
    if (Separator == std::string_view::npos || !ASection.Named)
        return;
    const std::string_view Name = TrimBlanks(ALine.substr(0, Separator));
    if (Name.empty())
        return;
    if (!ASection.Section)
        ASection.Section = &SectionNamed(ASection.Name);
    TSection& Section = *ASection.Section;
    const auto [Position, Added] = Section.FIndex.try_emplace(LowerCase(Name), Section.Keys.size());
    if (Added)
        Section.Keys.emplace_back(Name, TrimBlanks(ALine.substr(Separator + 1)));
}

TnuvIniFile::TSection& TnuvIniFile::SectionNamed(std::string_view AName)
{
    const auto [Position, Added] = FSectionIndex.try_emplace(LowerCase(AName), FSections.size());
    if (Added)
        FSections.emplace_back(std::string(AName));
    return FSections[Position->second];
}

const TnuvIniFile::TSection* TnuvIniFile::FindSection(std::string_view AName) const
{
    const auto Found = FSectionIndex.find(LowerCase(AName));
    return Found == FSectionIndex.end() ? nullptr : &FSections[Found->second];
}

bool TnuvIniFile::SectionExists(std::string_view AName) const
{
    const TSection* Section = FindSection(AName);
    return Section && !Section->Keys.empty();
}

std::string TnuvIniFile::ReadString(std::string_view ASection, std::string_view AKey, std::string_view ADefault) const
{
    const TSection* Section = FindSection(ASection);
    return Section ? ReadString(*Section, AKey, ADefault) : std::string(ADefault);
}

std::string TnuvIniFile::ReadString(const TSection& ASection, std::string_view AKey, std::string_view ADefault)
{
    const std::string* Value = ASection.Find(AKey);
    return Value ? *Value : std::string(ADefault);
}

} // namespace nuv
