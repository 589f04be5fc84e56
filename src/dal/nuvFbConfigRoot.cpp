#include "dal/nuvFbConfigRoot.h"

#include "foundation/nuvFileUtil.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <unistd.h>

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

std::string ConfigRootPath()
{
    const char* Tmp = std::getenv("TMPDIR");
    const std::string Base = (Tmp && *Tmp) ? Tmp : "/tmp";
    return Base + "/nuv-firebird-" + std::to_string(geteuid());
}

// A link or file is made under a temporary name and renamed into place, so that a process starting at
// the same moment never sees a half-made configuration.
void LinkAtomically(const fs::path& ATarget, const fs::path& ALinkTo)
{
    std::error_code Error;
    if (fs::is_symlink(ATarget, Error) && fs::read_symlink(ATarget, Error) == ALinkTo)
        return;
    const fs::path Temp = ATarget.string() + ".tmp" + std::to_string(getpid());
    fs::remove(Temp, Error);
    fs::create_symlink(ALinkTo, Temp);
    fs::rename(Temp, ATarget);
}

void CopyIfChanged(const fs::path& ASource, const fs::path& ATarget)
{
    std::error_code Error;
    if (fs::exists(ATarget, Error) && fs::file_size(ATarget, Error) == fs::file_size(ASource) &&
        fs::last_write_time(ATarget, Error) >= fs::last_write_time(ASource))
        return;
    const fs::path Temp = ATarget.string() + ".tmp" + std::to_string(getpid());
    fs::copy_file(ASource, Temp, fs::copy_options::overwrite_existing);
    fs::rename(Temp, ATarget);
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
    const fs::path Root(ARoot);
    SaveTextFileAtomically((Root / "firebird.conf").string(), AConfig);
    for (const char* Name : {"plugins.conf", "firebird.msg", "plugins"})
        LinkAtomically(Root / Name, SystemRoot / Name);
    // The character set module is looked up as $(root)/intl/fbintl, and the engine does not accept it
    // through a link that leads out of the root: the module is copied (once; again when it changed).
    std::error_code Error;
    if (fs::is_symlink(Root / "intl", Error))
        fs::remove(Root / "intl", Error);
    fs::create_directories(Root / "intl");
    LinkAtomically(Root / "intl" / "fbintl.conf", SystemRoot / "intl" / "fbintl.conf");
    CopyIfChanged(SystemRoot / "intl" / "libfbintl.so", Root / "intl" / "libfbintl.so");
}

} // namespace

void EnsureClientConfigured()
{
    static std::once_flag Once;
    std::call_once(Once, [] {
        if (const char* Own = std::getenv("FIREBIRD"); Own && *Own)
            return; // the user chose a configuration; we leave it alone
        const std::string Root = ConfigRootPath();
        BuildConfigRoot(Root, EmbeddedConfig);
        setenv("FIREBIRD", Root.c_str(), 1);
    });
}

void LayOutConfigRoot(const std::string& ARoot, const std::string& AConfig)
{
    BuildConfigRoot(ARoot, AConfig);
}

} // namespace nuvfb
