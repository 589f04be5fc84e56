// The Firebird client's configuration root: laid out in a folder of the user's own, never through a link.

#include "dal/firebird/nuvFbConfigRoot.h"

#include "foundation/nuvException.h"
#include "testsupport/FbTestDatabase.h"
#include "testsupport/FbTestServer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>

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

// Another local user creates every name the client's configuration root might take in the shared temporary
// folder: the program still opens its embedded database. Runs in a fresh process, where the client has not
// been configured yet.
TEST_F(FbConfigRoot, FoldersAnotherUserCreatedFirstDoNotStopTheClient)
{
    const fs::path Temp = FFolder / "shared-tmp";
    fs::create_directories(Temp);
    fs::permissions(Temp, fs::perms::all | fs::perms::sticky_bit);
    const std::string Uid = std::to_string(::geteuid());
    for (const std::string& Name : {"nuv-user-" + Uid, "nuv-firebird-" + Uid})
    {
        fs::create_directory(Temp / Name);
        fs::permissions(Temp / Name, fs::perms::all);
        // As root the folders go to the user nobody; any other user finds them its own but open to all.
        if (::geteuid() == 0)
        {
            ASSERT_EQ(::chown((Temp / Name).c_str(), 65534, 65534), 0);
        }
    }
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("TMPDIR", Temp.c_str(), 1);
            setenv("XDG_CACHE_HOME", (FFolder / "cache").c_str(), 1);
            unsetenv("XDG_RUNTIME_DIR");
            unsetenv("FIREBIRD");
            fs::create_directories(nuvtest::ScratchFolder()); // the test database's folder, in the new TMPDIR
            nuvtest::TFbTestDatabase Db;
            Db.Execute("create table T (X integer)");
            const char* Root = std::getenv("FIREBIRD");
            std::_Exit(Root && fs::path(Root) == FFolder / "cache" / "nuv" / "nuv-firebird" ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_TRUE(fs::is_empty(Temp / ("nuv-user-" + Uid))) << "nothing goes into the other user's folder";
}

} // namespace
