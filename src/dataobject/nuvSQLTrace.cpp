#include "dataobject/nuvSQLTrace.h"

#include "foundation/nuvFileUtil.h"
#include "foundation/nuvString.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <thread>
#include <utility>

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nuv
{

namespace
{
std::mutex& TraceMutex()
{
    static std::mutex LMutex;
    return LMutex;
}

std::string& TraceFileName()
{
    static std::string LName;
    return LName;
}

std::atomic<bool> GTraceEnabled{false};

TnuvSQLTraceCallback& TraceCallback()
{
    static TnuvSQLTraceCallback LCallback;
    return LCallback;
}

/// The byte order mark of UTF-16 little-endian text.
constexpr char Utf16LEByteOrderMark[] = "\xFF\xFE";

/// "yyyy-mm-dd hh:nn:ss.zzz" of the local time now.
std::string LocalTimeStamp()
{
    const auto LNow = std::chrono::system_clock::now();
    const std::time_t LSeconds = std::chrono::system_clock::to_time_t(LNow);
    const auto LMillis = std::chrono::duration_cast<std::chrono::milliseconds>(LNow.time_since_epoch()).count() % 1000;
    std::tm LLocal{};
    localtime_r(&LSeconds, &LLocal);
    char LText[96];
    std::snprintf(LText, sizeof LText, "%04d-%02d-%02d %02d:%02d:%02d.%03d", LLocal.tm_year + 1900, LLocal.tm_mon + 1,
                  LLocal.tm_mday, LLocal.tm_hour, LLocal.tm_min, LLocal.tm_sec, static_cast<int>(LMillis));
    return LText;
}

/// Owns a file descriptor.
class TFileHandle
{
  public:
    explicit TFileHandle(int AHandle) noexcept : FHandle(AHandle) {}
    ~TFileHandle()
    {
        if (FHandle >= 0)
            ::close(FHandle);
    }
    TFileHandle(const TFileHandle&) = delete;
    TFileHandle& operator=(const TFileHandle&) = delete;
    int Get() const noexcept { return FHandle; }

  private:
    int FHandle;
};

/// Takes the file for this process alone. Another writer holds it only for one entry, so a few short
/// waits suffice; after them the entry is given up rather than the data object held up.
bool LockExclusive(int AHandle)
{
    for (int LAttempt = 0; LAttempt < 100; ++LAttempt)
    {
        if (::flock(AHandle, LOCK_EX | LOCK_NB) == 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

/// Writes all of ABytes to AHandle; false on any failure.
bool WriteAll(int AHandle, std::string_view ABytes)
{
    std::size_t LWritten = 0;
    while (LWritten < ABytes.size())
    {
        const ssize_t LCount = ::write(AHandle, ABytes.data() + LWritten, ABytes.size() - LWritten);
        if (LCount <= 0)
            return false;
        LWritten += static_cast<std::size_t>(LCount);
    }
    return true;
}

/// Appends ABytes (UTF-16LE text) at the end of AFileName, created when missing, after the byte order
/// mark when the file is still empty; false on any failure.
bool AppendToFile(const std::string& AFileName, const std::string& ABytes)
{
    TFileHandle LFile(OpenPrivateFileForAppend(AFileName)); // the trace holds filter values: the user's alone
    if (LFile.Get() < 0 || !LockExclusive(LFile.Get()))
        return false;
    // Asked under the lock: of two writers that find a new file, only the first writes the mark.
    struct stat LStat
    {
    };
    if (::fstat(LFile.Get(), &LStat) != 0)
        return false;
    if (LStat.st_size == 0 && !WriteAll(LFile.Get(), {Utf16LEByteOrderMark, 2}))
        return false;
    return WriteAll(LFile.Get(), ABytes); // closing the file releases the lock
}
} // namespace

std::string TnuvDOTraceSettings::GetTraceFileName()
{
    std::lock_guard LLock(TraceMutex());
    return TraceFileName();
}

void TnuvDOTraceSettings::SetTraceFileName(std::string AFileName)
{
    std::lock_guard LLock(TraceMutex());
    TraceFileName() = std::move(AFileName);
}

bool TnuvDOTraceSettings::GetTraceEnabled() noexcept
{
    return GTraceEnabled.load();
}

void TnuvDOTraceSettings::SetTraceEnabled(bool AEnabled) noexcept
{
    GTraceEnabled.store(AEnabled);
}

void TnuvDOTraceSettings::SetTraceCallback(TnuvSQLTraceCallback ACallback)
{
    std::lock_guard LLock(TraceMutex());
    TraceCallback() = std::move(ACallback);
}

void TraceSQLStatement(std::string_view AClassName, const void* AObject, std::string_view AComment,
                       std::string_view AText) noexcept
{
    try
    {
        TnuvSQLTraceCallback LCallback;
        std::string LFileName;
        {
            std::lock_guard LLock(TraceMutex());
            LCallback = TraceCallback();
            LFileName = TraceFileName();
        }
        if (!LFileName.empty())
            AppendSQLTraceEntry(LFileName, AClassName, AObject, AComment, AText);
        if (LCallback)
            LCallback(TnuvSQLTraceEntry{AClassName, AComment, AText});
    }
    catch (...)
    {
        // Tracing never disturbs the data object, whatever the file or the program's callback does.
    }
}

bool AppendSQLTraceEntry(const std::string& AFileName, std::string_view AClassName, const void* AObject,
                         std::string_view AComment, std::string_view AText)
{
    char LAddress[16];
    std::snprintf(LAddress, sizeof LAddress, "%08X",
                  static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(AObject) & 0xFFFFFFFFu));
    std::string LEntry = "\r\n-- " + LocalTimeStamp() + " " + std::string(AClassName) + "(0x" + LAddress + ")\r\n";
    if (!AComment.empty())
        LEntry += "-- " + std::string(AComment);
    LEntry += AText;
    return AppendToFile(AFileName, UTF8ToUTF16LE(LEntry));
}

} // namespace nuv
