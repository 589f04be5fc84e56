/*
 * Tests the file-name and path helpers, the operating-system queries for the temporary and
 * configuration folders, the key-state hook, folder creation, atomic text saving, private folders
 * and files, and nuvFreeAndNil. Environment variables are changed only through TEnvGuard, which
 * puts back the previous value when it goes out of scope. The CreatePathTest fixture gives each
 * file test a fresh folder under the system temporary folder, named after the process id, and
 * deletes it afterwards, so the tests never see each other's files. Several tests behave
 * differently when run as root, which can chown files and act as other users in forked children.
 */
#include "foundation/nuvFileUtil.h"

#include "foundation/nuvException.h"
#include "foundation/nuvFuncCommon.h"
#include "foundation/nuvOSProcedures.h"
#include "testsupport/ExpectRaises.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <utility>
#include <vector>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace nuv;

namespace fs = std::filesystem;

namespace
{
TEST(nuvFileUtilTest, FileNames)
{
    // Folder parts end at the last backslash, slash or drive colon, and only the text after the
    // last dot of the name is dropped. So "Archiv.2024.dod" keeps "Archiv.2024", a trailing dot
    // leaves "Liste", and the dot in the folder "a.b" is ignored.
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

    // Characters a file name cannot hold (slash, backslash, colon, angle brackets, bar) are
    // dropped without a replacement, while spaces and dots stay.
    EXPECT_EQ(GetValidFilename("Mandant A/B: Test"), "Mandant AB Test");
    EXPECT_EQ(GetValidFilename("a\\b<c>d|e:f.dod"), "abcdef.dod");

    // Only two leading backslashes followed by at least one more character make a network path; a
    // lone pair, a single backslash and forward slashes do not.
    EXPECT_FALSE(IsNetworkPath("\\\\"));
    EXPECT_TRUE(IsNetworkPath("\\\\s"));
    EXPECT_FALSE(IsNetworkPath("\\s\\x"));
    EXPECT_FALSE(IsNetworkPath("//srv/x"));
}

// Sets or clears an environment variable for the lifetime of the guard.
class TEnvGuard
{
  public:
    // Reads the old value before touching the variable, so the destructor can tell an unset
    // variable from an empty one; an AValue of nullptr unsets the variable instead of setting it.
    TEnvGuard(const char* AName, const char* AValue) : FName(AName)
    {
        if (const char* Old = std::getenv(AName))
            FOld = Old;
        if (AValue)
            setenv(AName, AValue, 1);
        else
            unsetenv(AName);
    }
    // Puts back exactly the state from before construction. Guards in one scope are destroyed in
    // reverse order, so several guards on the same name unwind correctly.
    ~TEnvGuard()
    {
        if (FOld)
            setenv(FName, FOld->c_str(), 1);
        else
            unsetenv(FName);
    }
    // Copying is forbidden because two guards would both restore the same variable.
    TEnvGuard(const TEnvGuard&) = delete;
    TEnvGuard& operator=(const TEnvGuard&) = delete;

  private:
    // Not owned: the name must outlive the guard, which the string literals used here do.
    const char* FName;
    // Empty when the variable did not exist before the guard.
    std::optional<std::string> FOld;
};

TEST(nuvOSProceduresTest, TempFolder)
{
    {
        // Each guard sits in its own block, so TMPDIR is restored before the next case; a trailing
        // slash is added to the value.
        TEnvGuard Tmp("TMPDIR", "/var/tmp/x");
        EXPECT_EQ(GetTempPath(), "/var/tmp/x/");
    }
    {
        // An empty TMPDIR counts as unset and falls back to /tmp/.
        TEnvGuard Tmp("TMPDIR", "");
        EXPECT_EQ(GetTempPath(), "/tmp/");
    }
    // GetWindowsPath hands its callback a buffer of 260 characters and returns what the callback
    // wrote.
    EXPECT_EQ(GetWindowsPath([](std::size_t ALength, char* ABuffer) {
                  EXPECT_EQ(ALength, 260u);
                  std::strcpy(ABuffer, "/x/");
              }),
              "/x/");
}

TEST(nuvOSProceduresTest, RoamingAppDataFolder)
{
    // Lives to the end of the test, outlasting every guard below, so HOME is restored last.
    TEnvGuard Home("HOME", "/home/anna/");
    {
        TEnvGuard Xdg("XDG_CONFIG_HOME", "/cfg/");
        // An absolute XDG_CONFIG_HOME is used as given, with its trailing slash removed.
        EXPECT_EQ(GetUserAppDataRoaming(), "/cfg");
    }
    {
        TEnvGuard Xdg("XDG_CONFIG_HOME", "relative/cfg"); // not absolute: ignored
        // HOME already ends in a slash, and no second one is inserted before .config.
        EXPECT_EQ(GetUserAppDataRoaming(), "/home/anna/.config");
    }
    TEnvGuard Xdg("XDG_CONFIG_HOME", nullptr);
    EXPECT_EQ(GetUserAppDataRoaming(), "/home/anna/.config");
    // NoHome is destroyed before Xdg and Home, and each guard restores what was there when it was
    // created.
    TEnvGuard NoHome("HOME", nullptr);
    // With neither variable usable the folder cannot be found; the exception's text names the
    // GetFolderPath call and an error code.
    nuvtest::ExpectRaises<EGetWindowsPath>(
        [&] { GetUserAppDataRoaming(); }, "EGetWindowsPath",
        "GetFolderPath({3EB685DB-65F9-4CF6-A03A-E3EF65729F3D}): der Pfad konnte nicht "
        "ermittelt werden, Fehlercode ist -2147024894");
    EXPECT_THROW(GetFolderPath("{00000000-0000-0000-0000-000000000000}"), EGetWindowsPath);
}

TEST(nuvOSProceduresTest, KeyStateHook)
{
    // Without a hook installed, no key counts as pressed.
    EXPECT_FALSE(QueryKeyPressedStatus(VK_SHIFT));
    SetKeyStateFunction([](int AKey) { return AKey == VK_SHIFT; });
    EXPECT_TRUE(QueryKeyPressedStatus(VK_SHIFT));
    EXPECT_FALSE(QueryKeyPressedStatus(VK_CONTROL));
    // An empty function removes the hook, so later tests see the default again.
    SetKeyStateFunction({});
    EXPECT_FALSE(QueryKeyPressedStatus(VK_SHIFT));
}

class CreatePathTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The process id keeps parallel runs of the test binary apart; remove_all first clears
        // anything an aborted earlier run with the same id left behind.
        FRoot = fs::temp_directory_path() / ("nuv-createpath-" + std::to_string(getpid()));
        fs::remove_all(FRoot);
        fs::create_directories(FRoot);
    }
    void TearDown() override
    {
        std::error_code Ignored;
        // The "locked" folder made read-only by one test needs its write permission back, or
        // remove_all could not delete its contents. Both calls ignore errors because most tests
        // never create that folder.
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
    // An empty path and a path of separators only do nothing and raise nothing.
    CreatePath("");
    CreatePath("///");
}

TEST_F(CreatePathTest, RelativePath)
{
    // A relative path is created below the current folder, which is switched to the fixture folder
    // and back.
    const fs::path Previous = fs::current_path();
    fs::current_path(FRoot);
    CreatePath("x/y");
    fs::current_path(Previous);
    EXPECT_TRUE(fs::is_directory(FRoot / "x" / "y"));
}

TEST_F(CreatePathTest, NamesTheLevelThatFailed)
{
    // A regular file stands where a folder level should be. The error names that level, not the
    // full path asked for.
    std::ofstream(FRoot / "file") << "x";
    const std::string Blocked = FRoot.string() + "/file";
    nuvtest::ExpectRaises([&] { CreatePath(Blocked + "/sub/deeper"); }, "Exception",
                          "CreatePath: Kann Verzeichnis '" + Blocked + "' nicht anlegen");
    if (geteuid() != 0) // root may write into a folder without write permission
    {
        fs::create_directory(FRoot / "locked");
        // An existing folder is accepted without error.
        CreatePath(FRoot.string() + "/locked");
        // Without write permission the first missing level, "new", cannot be made, and the message
        // names it rather than the deeper "more".
        fs::permissions(FRoot / "locked", fs::perms::owner_read | fs::perms::owner_exec);
        const std::string Level = FRoot.string() + "/locked/new";
        nuvtest::ExpectRaises([&] { CreatePath(Level + "/more"); }, "Exception",
                              "CreatePath: Kann Verzeichnis '" + Level + "' nicht anlegen");
    }
}

TEST_F(CreatePathTest, SaveTextFileAtomicallyKeepsPermissionsFollowsLinksAndNamesFailures)
{
    const fs::path Target = FRoot / "Ziel.txt";
    // The old content is 5000 bytes, longer than the new text, and the mode is 0640 so the test
    // can check that the mode survives the save.
    std::ofstream(Target) << std::string(5000, 'x');
    fs::permissions(Target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // A relative link, resolved against the folder it lives in.
    fs::create_symlink("Ziel.txt", FRoot / "Verweis.txt");

    // Saving through the link writes the file it points at and leaves the link itself a link.
    SaveTextFileAtomically((FRoot / "Verweis.txt").string(), "neu");
    EXPECT_TRUE(fs::is_symlink(FRoot / "Verweis.txt"));
    std::ifstream Stream(Target);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(Stream), {}), "neu");
    EXPECT_EQ(fs::status(Target).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    const std::string Missing = (FRoot / "fehlt" / "Datei.txt").string();
    // A missing folder is not created: the save fails, and the system's error text follows the
    // file name in the message.
    nuvtest::ExpectRaises<EOSError>([&] { SaveTextFileAtomically(Missing, "x"); }, "EOSError",
                                    "Datei '" + Missing + "' kann nicht gespeichert werden: No such file or directory");
    // Only Ziel.txt and Verweis.txt remain, so neither the successful save nor the failed one left
    // a temporary file here.
    EXPECT_EQ(std::distance(fs::directory_iterator(FRoot), {}), 2);
}

// Reads the file byte for byte; a file that cannot be opened gives an empty string.
std::string ReadWhole(const fs::path& AFile)
{
    std::ifstream Stream(AFile);
    return std::string(std::istreambuf_iterator<char>(Stream), {});
}

TEST_F(CreatePathTest, SaveTextFileAtomicallyWritesOnlyRegularFilesAndKeepsLinks)
{
    // A FIFO and a folder are no files to replace: both stay what they are.
    ASSERT_EQ(::mkfifo((FRoot / "Rohr").c_str(), 0600), 0);
    fs::create_directory(FRoot / "Ordner");
    // A FIFO gets its own reason, and a folder gets the system's text for EISDIR.
    const std::pair<const char*, std::string> Refused[] = {{"Rohr", "keine gewöhnliche Datei"},
                                                           {"Ordner", std::strerror(EISDIR)}};
    for (const auto& [Name, Reason] : Refused)
    {
        const std::string FileName = (FRoot / Name).string();
        nuvtest::ExpectRaises<EOSError>([&] { SaveTextFileAtomically(FileName, "x"); }, "EOSError",
                                        "Datei '" + FileName + "' kann nicht gespeichert werden: " + Reason);
    }
    // Refusing leaves both in place with their type unchanged.
    EXPECT_TRUE(fs::is_fifo(FRoot / "Rohr"));
    EXPECT_TRUE(fs::is_directory(FRoot / "Ordner"));

    // A chain of links, the second in a subfolder and relative to it: every link stays, the file changes.
    fs::create_directory(FRoot / "sub");
    std::ofstream(FRoot / "Ziel.txt") << "alt";
    // Each link's target is relative to its own folder. Anfang.txt leads to sub/Mitte.txt, which
    // leads through ../ back to Ziel.txt in the fixture folder.
    fs::create_symlink("../Ziel.txt", FRoot / "sub" / "Mitte.txt");
    fs::create_symlink("sub/Mitte.txt", FRoot / "Anfang.txt");
    SaveTextFileAtomically((FRoot / "Anfang.txt").string(), "neu");
    EXPECT_TRUE(fs::is_symlink(FRoot / "Anfang.txt"));
    EXPECT_TRUE(fs::is_symlink(FRoot / "sub" / "Mitte.txt"));
    EXPECT_EQ(ReadWhole(FRoot / "Ziel.txt"), "neu");

    // A hard link keeps sharing the file with the saved name.
    fs::create_hard_link(FRoot / "Ziel.txt", FRoot / "Zweitname.txt");
    // If the save had replaced the file by a new one, Zweitname.txt would keep the old content and
    // the link count would drop to 1. Both checks show that the shared file itself was written.
    SaveTextFileAtomically((FRoot / "Ziel.txt").string(), "drittes");
    EXPECT_EQ(ReadWhole(FRoot / "Zweitname.txt"), "drittes");
    EXPECT_EQ(fs::hard_link_count(FRoot / "Ziel.txt"), 2u);
    SaveTextFileAtomically((FRoot / "Zweitname.txt").string(), "kurz"); // shorter: the rest is cut off
    EXPECT_EQ(ReadWhole(FRoot / "Ziel.txt"), "kurz");
}

TEST_F(CreatePathTest, SaveTextFileAtomicallyRefusesAReadOnlyFile)
{
    const fs::path Target = FRoot / "Schreibgeschuetzt.dod";
    std::ofstream(Target) << "alt";
    fs::permissions(Target, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // Root ignores the missing write permission, so the two branches expect different outcomes.
    if (geteuid() == 0)
    {
        // Root may write any file: the save goes through and the file keeps its mode.
        SaveTextFileAtomically(Target.string(), "neu");
        EXPECT_EQ(ReadWhole(Target), "neu");
    }
    else
    {
        // Refused with the system's text, and the old content stays.
        nuvtest::ExpectRaises<EOSError>([&] { SaveTextFileAtomically(Target.string(), "neu"); }, "EOSError",
                                        "Datei '" + Target.string() +
                                            "' kann nicht gespeichert werden: Permission denied");
        EXPECT_EQ(ReadWhole(Target), "alt");
    }
    // In both branches the mode stays read-only for everyone.
    EXPECT_EQ(fs::status(Target).permissions(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
}

TEST_F(CreatePathTest, SaveTextFileAtomicallyRemovesTempFilesOfKilledSaves)
{
    // A child that exits at once and is reaped gives a process id whose process has ended.
    const pid_t Gone = fork();
    if (Gone == 0)
        _exit(0);
    ASSERT_GT(Gone, 0);
    ASSERT_EQ(waitpid(Gone, nullptr, 0), Gone);
    // Builds names in the shape of the save's temporary files: the process id, the rest and the
    // .tmp ending.
    const auto TempName = [](pid_t APid, const std::string& ARest) {
        return ".nuv-" + std::to_string(APid) + "-" + ARest + ".tmp";
    };
    // Belongs to the ended child, so a save in the same folder removes it.
    const fs::path Stale = FRoot / TempName(Gone, "0-12345");
    const fs::path Running = FRoot / TempName(getpid(), "7-54321");
    // Carries the ended child's id, but the rest "x" lacks the two numbers of the other names, so
    // it is not taken for a temporary file.
    const fs::path NotATempName = FRoot / TempName(Gone, "x");
    for (const fs::path& File : {Stale, Running, NotATempName})
        std::ofstream(File) << std::string(1000, 'x');

    SaveTextFileAtomically((FRoot / "Ziel.dod").string(), "neu");
    EXPECT_FALSE(fs::exists(Stale));
    EXPECT_TRUE(fs::exists(Running)); // a save in progress in a running process
    EXPECT_TRUE(fs::exists(NotATempName));
    EXPECT_EQ(ReadWhole(FRoot / "Ziel.dod"), "neu");
}

TEST_F(CreatePathTest, PrivateFolderAndFileAreTheUsersAlone)
{
    const std::string Folder = (FRoot / "DOTrace").string();
    CreatePrivateFolder(Folder);
    // Created with owner_all only, that is mode 0700.
    EXPECT_EQ(fs::status(Folder).permissions(), fs::perms::owner_all);
    fs::permissions(Folder, fs::perms::all); // a folder of our own that others could use: closed again
    CreatePrivateFolder(Folder);
    EXPECT_EQ(fs::status(Folder).permissions(), fs::perms::owner_all);

    const std::string Trace = Folder + "/Objwright-Trace.sql";
    // Returns a file descriptor that the caller must close; the new file gets mode 0600.
    const int Handle = OpenPrivateFileForAppend(Trace);
    ASSERT_GE(Handle, 0);
    ::close(Handle);
    EXPECT_EQ(fs::status(Trace).permissions(), fs::perms::owner_read | fs::perms::owner_write);

    // A link planted where the trace file goes is never followed: the file it names stays untouched.
    std::ofstream(FRoot / "fremd.txt") << "fremd";
    fs::create_symlink(FRoot / "fremd.txt", Folder + "/Codebench-Trace.sql");
    // A symbolic link at the trace path makes the open fail with -1 instead of opening the linked
    // file.
    EXPECT_EQ(OpenPrivateFileForAppend(Folder + "/Codebench-Trace.sql"), -1);
    EXPECT_EQ(ReadWhole(FRoot / "fremd.txt"), "fremd");

    // A link or a file in place of the folder, or a folder that belongs to another user, is refused.
    fs::create_directory(FRoot / "anderswo");
    fs::create_directory_symlink(FRoot / "anderswo", FRoot / "Verweis");
    fs::create_directory(FRoot / "Fremd");
    // Each refused path is paired with the reason that ends its message.
    std::vector<std::pair<std::string, std::string>> Refused = {
        {(FRoot / "Verweis").string(), "ein symbolischer Verweis"},
        {(FRoot / "fremd.txt").string(), "kein Verzeichnis"}};
    if (geteuid() == 0) // only root can give a folder to another user
    {
        // Any numeric owner other than root makes the folder belong to another user.
        ASSERT_EQ(::chown((FRoot / "Fremd").c_str(), 65534, 65534), 0);
        Refused.emplace_back((FRoot / "Fremd").string(), "gehört einem anderen Benutzer");
    }
    for (const auto& [Path, Reason] : Refused)
    {
        // Each refusal raises a plain Exception whose message names the path and the reason.
        nuvtest::ExpectRaises([&] { CreatePrivateFolder(Path); }, "Exception",
                              "Verzeichnis '" + Path + "' kann nicht sicher verwendet werden: " + Reason);
    }
}

TEST_F(CreatePathTest, SaveTextFileAtomicallyTakesNamesUpToTheLongestAFolderHolds)
{
    // The lengths include the four bytes of ".dod"; 255 bytes is the longest single name that
    // common Linux file systems allow.
    for (const std::size_t Length : {230u, 255u})
    {
        SCOPED_TRACE(Length);
        const fs::path Target = FRoot / (std::string(Length - 4, 'L') + ".dod");
        SaveTextFileAtomically(Target.string(), "neu");
        SaveTextFileAtomically(Target.string(), "zweites"); // over an existing file as well
        EXPECT_EQ(ReadWhole(Target), "zweites");
    }
    // Only the two target files remain, so saving at the length limit leaves no temporary file
    // behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(FRoot), {}), 2); // no temporary file left
}

TEST_F(CreatePathTest, SaveTextFileAtomicallyFollowsLinksInASharedStickyFolderOnlyOfTheUserOrTheFolderOwner)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can give a link and a folder to other users";
    // Used only as a numeric owner other than root.
    constexpr uid_t Other = 4711;
    struct TCase
    {
        const char* Name;
        fs::perms FolderMode;
        uid_t FolderOwner, LinkOwner;
        bool Followed;
    };
    // A world-writable folder with the sticky bit, the kind shared by all users.
    const fs::perms Shared = fs::perms::all | fs::perms::sticky_bit;
    // Only the first case is refused: a link in a shared sticky folder that is owned neither by
    // the saver (root) nor by the folder's owner. Without the sticky bit, or without write
    // permission for everyone, the folder does not count as shared and the link is followed.
    const TCase Cases[] = {
        {"FremderVerweis", Shared, 0, Other, false},
        {"EigenerVerweis", Shared, 0, 0, true},
        {"VerweisDesOrdnerBesitzers", Shared, Other, Other, true},
        {"OhneStickyBit", fs::perms::all, 0, Other, true},
        {"NichtFuerAlleSchreibbar", fs::perms::owner_all | fs::perms::sticky_bit, 0, Other, true},
    };
    for (const TCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        const fs::path Folder = FRoot / Case.Name;
        // The link target lies outside the tested folder, so its content shows whether the link
        // was followed.
        const fs::path Victim = FRoot / (std::string(Case.Name) + "-Opfer.txt");
        std::ofstream(Victim) << "alt";
        fs::create_directory(Folder);
        fs::permissions(Folder, Case.FolderMode);
        // The folder's group is 0 in every case; only its owner varies.
        ASSERT_EQ(::chown(Folder.c_str(), Case.FolderOwner, 0), 0);
        const fs::path Link = Folder / "Plan.dod";
        fs::create_symlink(Victim, Link);
        // lchown changes the owner of the link itself, not of the file it names.
        ASSERT_EQ(::lchown(Link.c_str(), Case.LinkOwner, 0), 0);

        if (Case.Followed)
            SaveTextFileAtomically(Link.string(), "neu");
        else
            nuvtest::ExpectRaises<EOSError>([&] { SaveTextFileAtomically(Link.string(), "neu"); }, "EOSError",
                                            "Datei '" + Link.string() + "' kann nicht gespeichert werden: " +
                                                "der symbolische Verweis '" + Link.string() +
                                                "' in einem gemeinsam genutzten Verzeichnis gehört einem anderen "
                                                "Benutzer");
        // A refused save leaves the victim's old content, and in no case is the link replaced.
        EXPECT_EQ(ReadWhole(Victim), Case.Followed ? "neu" : "alt");
        EXPECT_TRUE(fs::is_symlink(Link));
    }
}

/// The value of the extended attribute AName of AFile; empty when it has none.
std::string ExtendedAttribute(const fs::path& AFile, const char* AName)
{
    // 4096 bytes is enough for the attributes read here. A longer value makes lgetxattr fail,
    // which also yields an empty string.
    std::string Value(4096, '\0');
    // lgetxattr reads from a link itself rather than following it, and returns -1 for a missing
    // attribute.
    const ssize_t Size = ::lgetxattr(AFile.c_str(), AName, Value.data(), Value.size());
    Value.resize(Size < 0 ? 0 : static_cast<std::size_t>(Size));
    return Value;
}

/// An access control list in the kernel's form of system.posix_acl_access: the owner, one named user, the
/// owning group and the others with the permissions of 0664 (the named user may write as well), and the mask.
std::string AccessControlList(uid_t ANamedUser)
{
    std::string Result;
    // Appends the lowest ABytes bytes of AValue, lowest byte first, that is in little-endian
    // order.
    const auto Append = [&Result](std::uint32_t AValue, std::size_t ABytes) {
        for (std::size_t I = 0; I < ABytes; ++I)
            Result += static_cast<char>((AValue >> (8 * I)) & 0xFF);
    };
    constexpr std::uint32_t NoId = 0xFFFFFFFF;
    // A 4-byte version comes first, then each of the five entries as tag (2 bytes), permissions
    // (2) and id (4): 4 + 5 × 8 = 44 bytes in all.
    Append(2, 4); // version
    const std::uint32_t Entries[][3] = {
        {0x01, 6, NoId}, {0x02, 6, ANamedUser}, {0x04, 6, NoId}, {0x10, 6, NoId}, {0x20, 4, NoId}};
    for (const auto& [Tag, Permissions, Id] : Entries)
    {
        Append(Tag, 2);
        Append(Permissions, 2);
        Append(Id, 4);
    }
    return Result;
}

/// Saves AContent to AFile in a child process of user AUser with the supplementary group AGroup; the
/// child's exit code, 0 for a save without error.
int SaveAsUser(const fs::path& AFile, std::string_view AContent, uid_t AUser, gid_t AGroup)
{
    const pid_t Child = fork();
    if (Child == 0)
    {
        // Sets the groups, then the group id, then the user id. Once the user id is no longer
        // root, the process could not change the other two. Exit code 2 marks a failed switch.
        if (setgroups(1, &AGroup) != 0 || setresgid(AUser, AUser, AUser) != 0 || setresuid(AUser, AUser, AUser) != 0)
            _exit(2);
        // _exit leaves the child without running the parent's exit handlers or flushing the stdio
        // buffers it copied from the parent. A save error prints its message and exits with 1.
        try
        {
            SaveTextFileAtomically(AFile.string(), AContent);
            _exit(0);
        }
        catch (const std::exception& E)
        {
            std::fprintf(stderr, "%s\n", E.what());
            _exit(1);
        }
    }
    int Status = -1;
    waitpid(Child, &Status, 0);
    // A child ended by a signal counts as -1.
    return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
}

TEST_F(CreatePathTest, SaveTextFileAtomicallyKeepsOwnerGroupAccessListAndAttributesOfAGroupSharedFile)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can act as the members of a group";
    // Numeric ids for the file's owner, a group member who saves, and the user named in the access
    // list.
    constexpr uid_t Owner = 65534, Member = 65533, NamedUser = 65532;
    constexpr gid_t Group = 4242;
    const fs::path Folder = FRoot / "Gruppe";
    fs::create_directory(Folder);
    // The folder belongs to the owner and the group, and mode 0775 lets group members create files
    // in it.
    ASSERT_EQ(::chown(Folder.c_str(), Owner, Group), 0);
    ASSERT_EQ(::chmod(Folder.c_str(), 0775), 0);
    const std::string AccessList = AccessControlList(NamedUser);
    // The owner saves (a new file can be given everything) and a member of the group saves (only an
    // in-place write keeps the owner): both keep all the file had.
    for (const uid_t Saver : {Owner, Member})
    {
        SCOPED_TRACE(Saver);
        const fs::path File = Folder / "Geteilt.dod";
        // Each round rebuilds the file with its owner, group, mode, access list and user
        // attribute, so the second saver starts from the same file as the first.
        std::ofstream(File) << "alt";
        ASSERT_EQ(::chown(File.c_str(), Owner, Group), 0);
        ASSERT_EQ(::chmod(File.c_str(), 0664), 0);
        ASSERT_EQ(::setxattr(File.c_str(), "system.posix_acl_access", AccessList.data(), AccessList.size(), 0), 0);
        ASSERT_EQ(::setxattr(File.c_str(), "user.projekt", "Lager", 5, 0), 0);
        struct stat Before = {};
        // The inode number from before the save tells a replaced file from one written in place.
        ASSERT_EQ(::stat(File.c_str(), &Before), 0);

        // Fails if the child could not switch to the saver (2), the save raised (1) or the child
        // died (-1).
        ASSERT_EQ(SaveAsUser(File, "neu", Saver, Group), 0);
        struct stat Info = {};
        ASSERT_EQ(::stat(File.c_str(), &Info), 0);
        EXPECT_EQ(ReadWhole(File), "neu");
        EXPECT_EQ(Info.st_uid, Owner);
        EXPECT_EQ(Info.st_gid, Group);
        // 07777 keeps the permission bits together with the setuid, setgid and sticky bits.
        EXPECT_EQ(Info.st_mode & 07777, 0664u);
        EXPECT_EQ(ExtendedAttribute(File, "system.posix_acl_access"), AccessList);
        EXPECT_EQ(ExtendedAttribute(File, "user.projekt"), "Lager");
        EXPECT_EQ(Info.st_ino == Before.st_ino, Saver == Member);        // the member wrote in place
        EXPECT_EQ(std::distance(fs::directory_iterator(Folder), {}), 1); // no temporary file, no backup
        // Removed so that the next saver starts from a new file.
        fs::remove(File);
    }
}

// Records, when destroyed, whether its owner had already been cleared.
struct TProbe
{
    // AOwner, when given, is the pointer that holds this probe.
    explicit TProbe(int& ADestroyed, std::unique_ptr<TProbe>* AOwner = nullptr) : Destroyed(ADestroyed), Owner(AOwner)
    {
    }
    // Adds 1 for each destruction, and 10 more when the owning pointer was already empty at that
    // moment. So 11 means the probe was destroyed after being cleared, and 1 means it was
    // destroyed while still held or had no owner.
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
    // The probe knows its owner, so its destructor can check whether Owned was cleared before it
    // ran.
    Owned = std::make_unique<TProbe>(Destroyed, &Owned);
    nuvFreeAndNil(Owned);
    EXPECT_EQ(Owned, nullptr);
    // 11: the pointer was already empty when the probe was destroyed.
    EXPECT_EQ(Destroyed, 11);
    nuvFreeAndNil(Owned); // empty: nothing happens
    EXPECT_EQ(Destroyed, 11);

    int RawDestroyed = 0;
    TProbe* Raw = new TProbe(RawDestroyed);
    // The raw-pointer overload deletes the object and sets the pointer to nullptr.
    nuvFreeAndNil(Raw);
    EXPECT_EQ(Raw, nullptr);
    EXPECT_EQ(RawDestroyed, 1);
}
} // namespace
