// The Firebird client's configuration root: laid out in a folder of the user's own, never through a link.

#include "dal/nuvFbConfigRoot.h"

#include "foundation/nuvException.h"
#include "testsupport/FbTestServer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

using namespace nuv;

namespace
{

namespace fs = std::filesystem;

class FbConfigRoot : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        FFolder = nuvtest::ScratchFolder() /
                  ("configroot-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(FFolder);
        fs::create_directories(FFolder);
    }
    void TearDown() override
    {
        std::error_code Error;
        fs::remove_all(FFolder, Error);
    }
    static std::string Read(const fs::path& APath)
    {
        std::ifstream In(APath);
        std::stringstream Text;
        Text << In.rdbuf();
        return Text.str();
    }
    fs::path FFolder;
};

TEST_F(FbConfigRoot, HoldsOurConfigurationAndTheSystemInstallationsParts)
{
    const fs::path Root = FFolder / "root";
    nuvfb::LayOutConfigRoot(Root.string(), "ServerMode = Super\n");
    nuvfb::LayOutConfigRoot(Root.string(), "ServerMode = SuperClassic\n"); // laid out again: replaced
    EXPECT_EQ(Read(Root / "firebird.conf"), "ServerMode = SuperClassic\n");
    EXPECT_EQ(fs::status(Root).permissions() & fs::perms::all, fs::perms::owner_all);
    for (const char* Name : {"plugins.conf", "firebird.msg", "plugins", "intl/fbintl.conf"})
    {
        SCOPED_TRACE(Name);
        EXPECT_TRUE(fs::is_symlink(Root / Name));
        EXPECT_TRUE(fs::exists(Root / Name));
    }
    // The engine refuses the character set module through a link that leads out of the root.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(Root / "intl" / "libfbintl.so")));
    std::set<std::string> Names;
    for (const auto& Entry : fs::directory_iterator(Root))
        Names.insert(Entry.path().filename().string());
    EXPECT_EQ(Names, (std::set<std::string>{"firebird.conf", "firebird.msg", "intl", "plugins", "plugins.conf"}));
}

TEST_F(FbConfigRoot, AFolderOthersMayWriteBecomesOursAloneALinkIsRefused)
{
    const fs::path Shared = FFolder / "shared";
    fs::create_directory(Shared);
    fs::permissions(Shared, fs::perms::owner_all | fs::perms::group_all | fs::perms::others_all);
    nuvfb::LayOutConfigRoot(Shared.string(), "ServerMode = SuperClassic\n");
    EXPECT_EQ(fs::status(Shared).permissions() & fs::perms::all, fs::perms::owner_all);

    const fs::path Elsewhere = FFolder / "elsewhere";
    fs::create_directory(Elsewhere);
    fs::create_directory_symlink(Elsewhere, FFolder / "link");
    EXPECT_THROW(nuvfb::LayOutConfigRoot((FFolder / "link").string(), "ServerMode = SuperClassic\n"), Exception);
    EXPECT_TRUE(fs::is_empty(Elsewhere));
}

} // namespace
