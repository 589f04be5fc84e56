#include "dal/firebird/nuvFbConfigRoot.h"

#include "foundation/nuvFileUtil.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <unistd.h>

namespace nuv
{

#ifndef NUV_FIREBIRD_SYSTEM_ROOT
#define NUV_FIREBIRD_SYSTEM_ROOT "/usr/lib/x86_64-linux-gnu/firebird/3.0"
#endif

namespace nuvfb
{

namespace
{

namespace fs = std::filesystem;

/// Where the system's Firebird installation lives (plugins, intl, firebird.msg, plugins.conf).
const fs::path SystemRoot(NUV_FIREBIRD_SYSTEM_ROOT);

// In the user's runtime folder, not under a fixed name in the shared temporary folder, where another
// user could create it first and so keep every program of this user from starting.
std::string ConfigRootPath()
{
    return GetUserRuntimePath() + "nuv-firebird";
}

// A link or file is made under a temporary name and renamed into place, so that a process starting at
// the same moment never sees a half-made configuration.
void LinkAtomically(const fs::path& ATarget, const fs::path& ALinkTo)
{
    std::error_code LError;
    if (fs::is_symlink(ATarget, LError) && fs::read_symlink(ATarget, LError) == ALinkTo)
        return;
    const fs::path LTemp = ATarget.string() + ".tmp" + std::to_string(getpid());
    fs::remove(LTemp, LError);
    fs::create_symlink(ALinkTo, LTemp);
    fs::rename(LTemp, ATarget);
}

void CopyIfChanged(const fs::path& ASource, const fs::path& ATarget)
{
    std::error_code LError;
    if (fs::exists(ATarget, LError) && fs::file_size(ATarget, LError) == fs::file_size(ASource) &&
        fs::last_write_time(ATarget, LError) >= fs::last_write_time(ASource))
        return;
    const fs::path LTemp = ATarget.string() + ".tmp" + std::to_string(getpid());
    fs::copy_file(ASource, LTemp, fs::copy_options::overwrite_existing);
    fs::rename(LTemp, ATarget);
}

constexpr const char* EmbeddedConfig = "# Written by the nuv data access layer.\n"
                                       "# SuperClassic lets several processes open one database file\n"
                                       "# with the embedded engine at the same time.\n"
                                       "ServerMode = SuperClassic\n";

void BuildConfigRoot(const std::string& ARoot, const std::string& AConfig)
{
    // The root must be ours alone: whoever can write firebird.conf or plugins.conf decides which code the
    // client library loads into our process.
    CreatePrivateFolder(ARoot);
    const fs::path LRoot(ARoot);
    SaveTextFileAtomically((LRoot / "firebird.conf").string(), AConfig);
    for (const char* LName : {"plugins.conf", "firebird.msg", "plugins"})
        LinkAtomically(LRoot / LName, SystemRoot / LName);
    // The character set module is looked up as $(root)/intl/fbintl, and the engine does not accept it
    // through a link that leads out of the root: the module is copied (once; again when it changed).
    std::error_code LError;
    if (fs::is_symlink(LRoot / "intl", LError))
        fs::remove(LRoot / "intl", LError);
    fs::create_directories(LRoot / "intl");
    LinkAtomically(LRoot / "intl" / "fbintl.conf", SystemRoot / "intl" / "fbintl.conf");
    CopyIfChanged(SystemRoot / "intl" / "libfbintl.so", LRoot / "intl" / "libfbintl.so");
}

} // namespace

void EnsureClientConfigured()
{
    static std::once_flag Once;
    std::call_once(Once, [] {
        if (const char* LOwn = std::getenv("FIREBIRD"); LOwn && *LOwn)
            return; // the user chose a configuration; we leave it alone
        const std::string LRoot = ConfigRootPath();
        BuildConfigRoot(LRoot, EmbeddedConfig);
        setenv("FIREBIRD", LRoot.c_str(), 1);
    });
}

void LayOutConfigRoot(const std::string& ARoot, const std::string& AConfig)
{
    BuildConfigRoot(ARoot, AConfig);
}

} // namespace nuvfb

} // namespace nuv
