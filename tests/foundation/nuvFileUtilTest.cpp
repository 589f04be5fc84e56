#include "foundation/nuvFileUtil.h"

#include "foundation/nuvException.h"
#include "foundation/nuvFuncCommon.h"
#include "foundation/nuvOSProcedures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
TEST(nuvFileUtilTest, FileNames)
{
    const std::pair<const char*, const char*> Cases[] = {
        {"C:\\Daten\\Kunden.dod", "Kunden"},
        {"/home/a/Kunden.dod", "Kunden"},
        {"Archiv.2024.dod", "Archiv.2024"},
        {"Liste", "Liste"},
        {"Liste.", "Liste"},
        {"C:Kunden.dod", "Kunden"},
        {"/home/a.b/Liste", "Liste"},
        {"", ""},
    };
    for (const auto& [Name, Expected] : Cases)
        EXPECT_EQ(ExtractFileJustName(Name), Expected) << Name;

    EXPECT_EQ(GetValidFilename("Mandant A/B: Test"), "Mandant AB Test");
    EXPECT_EQ(GetValidFilename("a\\b<c>d|e:f.dod"), "abcdef.dod");

    EXPECT_FALSE(IsNetworkPath("\\\\"));
    EXPECT_TRUE(IsNetworkPath("\\\\s"));
    EXPECT_FALSE(IsNetworkPath("\\s\\x"));
    EXPECT_FALSE(IsNetworkPath("//srv/x"));
}

// Sets or clears an environment variable for the lifetime of the guard.
class TEnvGuard
{
  public:
    TEnvGuard(const char* AName, const char* AValue) : FName(AName)
    {
        if (const char* Old = std::getenv(AName))
            FOld = Old;
        if (AValue)
            setenv(AName, AValue, 1);
        else
            unsetenv(AName);
    }
    ~TEnvGuard()
    {
        if (FOld)
            setenv(FName, FOld->c_str(), 1);
        else
            unsetenv(FName);
    }
    TEnvGuard(const TEnvGuard&) = delete;
    TEnvGuard& operator=(const TEnvGuard&) = delete;

  private:
    const char* FName;
    std::optional<std::string> FOld;
};

TEST(nuvOSProceduresTest, TempFolder)
{
    {
        TEnvGuard Tmp("TMPDIR", "/var/tmp/x");
        EXPECT_EQ(GetTempPath(), "/var/tmp/x/");
    }
    {
        TEnvGuard Tmp("TMPDIR", "");
        EXPECT_EQ(GetTempPath(), "/tmp/");
    }
    EXPECT_EQ(GetWindowsPath([](std::size_t ALength, char* ABuffer) {
                  EXPECT_EQ(ALength, 260u);
                  std::strcpy(ABuffer, "/x/");
              }),
              "/x/");
}

TEST(nuvOSProceduresTest, RoamingAppDataFolder)
{
    TEnvGuard Home("HOME", "/home/anna/");
    {
        TEnvGuard Xdg("XDG_CONFIG_HOME", "/cfg/");
        EXPECT_EQ(GetUserAppDataRoaming(), "/cfg");
    }
    {
        TEnvGuard Xdg("XDG_CONFIG_HOME", "relative/cfg"); // not absolute: ignored
        EXPECT_EQ(GetUserAppDataRoaming(), "/home/anna/.config");
    }
    TEnvGuard Xdg("XDG_CONFIG_HOME", nullptr);
    EXPECT_EQ(GetUserAppDataRoaming(), "/home/anna/.config");
    TEnvGuard NoHome("HOME", nullptr);
    try
    {
        GetUserAppDataRoaming();
        FAIL() << "no exception";
    }
    catch (const EGetWindowsPath& E)
    {
        EXPECT_STREQ(E.what(), "GetFolderPath({3EB685DB-65F9-4CF6-A03A-E3EF65729F3D}): der Pfad konnte nicht "
                               "ermittelt werden, Fehlercode ist -2147024894");
    }
    EXPECT_THROW(GetFolderPath("{00000000-0000-0000-0000-000000000000}"), EGetWindowsPath);
}

TEST(nuvOSProceduresTest, KeyStateHook)
{
    EXPECT_FALSE(QueryKeyPressedStatus(VK_SHIFT));
    SetKeyStateFunction([](int AKey) { return AKey == VK_SHIFT; });
    EXPECT_TRUE(QueryKeyPressedStatus(VK_SHIFT));
    EXPECT_FALSE(QueryKeyPressedStatus(VK_CONTROL));
    SetKeyStateFunction({});
    EXPECT_FALSE(QueryKeyPressedStatus(VK_SHIFT));
}

class CreatePathTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        FRoot = fs::temp_directory_path() / ("nuv-createpath-" + std::to_string(getpid()));
        fs::remove_all(FRoot);
        fs::create_directories(FRoot);
    }
    void TearDown() override
    {
        std::error_code Ignored;
        fs::permissions(FRoot / "locked", fs::perms::owner_all, Ignored);
        fs::remove_all(FRoot, Ignored);
    }
    fs::path FRoot;
};

TEST_F(CreatePathTest, CreatesEveryLevel)
{
    CreatePath((FRoot / "a" / "b" / "c").string() + "/");
    EXPECT_TRUE(fs::is_directory(FRoot / "a" / "b" / "c"));
    CreatePath(FRoot.string() + "//a///b/d"); // runs of separators count as one; existing levels stay
    EXPECT_TRUE(fs::is_directory(FRoot / "a" / "b" / "d"));
    EXPECT_TRUE(fs::is_directory(FRoot / "a" / "b" / "c"));
    CreatePath("");
    CreatePath("///");
}

TEST_F(CreatePathTest, RelativePath)
{
    const fs::path Previous = fs::current_path();
    fs::current_path(FRoot);
    CreatePath("x/y");
    fs::current_path(Previous);
    EXPECT_TRUE(fs::is_directory(FRoot / "x" / "y"));
}

TEST_F(CreatePathTest, NamesTheLevelThatFailed)
{
    std::ofstream(FRoot / "file") << "x";
    const std::string Blocked = FRoot.string() + "/file";
    try
    {
        CreatePath(Blocked + "/sub/deeper");
        FAIL() << "no exception";
    }
    catch (const Exception& E)
    {
        EXPECT_EQ(E.Message(), "CreatePath: Kann Verzeichnis '" + Blocked + "' nicht anlegen");
        EXPECT_STREQ(E.ClassName(), "Exception");
    }
    if (geteuid() != 0) // root may write into a folder without write permission
    {
        fs::create_directory(FRoot / "locked");
        CreatePath(FRoot.string() + "/locked");
        fs::permissions(FRoot / "locked", fs::perms::owner_read | fs::perms::owner_exec);
        const std::string Level = FRoot.string() + "/locked/new";
        EXPECT_THROW(
            {
                try
                {
                    CreatePath(Level + "/more");
                }
                catch (const Exception& E)
                {
                    EXPECT_EQ(E.Message(), "CreatePath: Kann Verzeichnis '" + Level + "' nicht anlegen");
                    throw;
                }
            },
            Exception);
    }
}

TEST_F(CreatePathTest, SaveTextFileAtomicallyKeepsPermissionsFollowsLinksAndNamesFailures)
{
    const fs::path Target = FRoot / "Ziel.txt";
    std::ofstream(Target) << std::string(5000, 'x');
    fs::permissions(Target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::create_symlink("Ziel.txt", FRoot / "Verweis.txt");

    SaveTextFileAtomically((FRoot / "Verweis.txt").string(), "neu");
    EXPECT_TRUE(fs::is_symlink(FRoot / "Verweis.txt"));
    std::ifstream Stream(Target);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(Stream), {}), "neu");
    EXPECT_EQ(fs::status(Target).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    const std::string Missing = (FRoot / "fehlt" / "Datei.txt").string();
    try
    {
        SaveTextFileAtomically(Missing, "x");
        FAIL() << "no exception";
    }
    catch (const EOSError& E)
    {
        EXPECT_EQ(E.Message(), "Datei '" + Missing + "' kann nicht gespeichert werden: No such file or directory");
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(FRoot), {}), 2);
}

// Records, when destroyed, whether its owner had already been cleared.
struct TProbe
{
    explicit TProbe(int& ADestroyed, std::unique_ptr<TProbe>* AOwner = nullptr) : Destroyed(ADestroyed), Owner(AOwner)
    {
    }
    ~TProbe()
    {
        ++Destroyed;
        if (Owner && *Owner == nullptr)
            Destroyed += 10;
    }
    int& Destroyed;
    std::unique_ptr<TProbe>* Owner;
};

TEST(nuvFuncCommonTest, FreeAndNilClearsFirst)
{
    int Destroyed = 0;
    std::unique_ptr<TProbe> Owned;
    Owned = std::make_unique<TProbe>(Destroyed, &Owned);
    nuvFreeAndNil(Owned);
    EXPECT_EQ(Owned, nullptr);
    EXPECT_EQ(Destroyed, 11);
    nuvFreeAndNil(Owned); // empty: nothing happens
    EXPECT_EQ(Destroyed, 11);

    int RawDestroyed = 0;
    TProbe* Raw = new TProbe(RawDestroyed);
    nuvFreeAndNil(Raw);
    EXPECT_EQ(Raw, nullptr);
    EXPECT_EQ(RawDestroyed, 1);
}
} // namespace
