/*
 * Exercises TnuvIniFile against real files written to a per-process path under the system temp
 * directory. Each test writes text through the fixture, builds the reader on that path and checks
 * what ReadString, FindSection, SectionExists and Sections return. The cases cover how single
 * lines are parsed, how repeated sections merge without regard to case while the first value of a
 * key wins, when ReloadIfChanged rereads, and the EnuvIniFile messages for files that are not
 * UTF-8, not regular files, or whose owner or permission bits the reader refuses. TearDown removes
 * whatever a test left at the path, be it file, directory or fifo.
 */
#include "dal/nuvIniFile.h"

#include "testsupport/ExpectRaises.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace nuv;

namespace fs = std::filesystem;

namespace
{
class IniFileTest : public ::testing::Test
{
  protected:
    // The process id in the name keeps test processes that run at the same time from sharing one
    // file.
    void SetUp() override { FFile = fs::temp_directory_path() / ("nuv-inifile-" + std::to_string(getpid()) + ".ini"); }
    void TearDown() override
    {
        std::error_code Error;
        // remove_all with an error_code does not throw, so a path that was never created, as in
        // MissingFileReadsAsEmpty, passes quietly, and a directory left by the fault test is
        // removed with its contents.
        fs::remove_all(FFile, Error);
    }
    // Binary mode passes CR LF endings and raw bytes to the file unchanged, and trunc makes each
    // rewrite replace the old content, which the reload test depends on.
    void Write(const std::string& AText) const { std::ofstream(FFile, std::ios::binary | std::ios::trunc) << AText; }
    // Writing before constructing means the returned reader holds exactly AText, with no state
    // kept from an earlier call.
    TnuvIniFile Read(const std::string& AText) const
    {
        Write(AText);
        return TnuvIniFile(FFile.string());
    }
    fs::path FFile;
};

TEST_F(IniFileTest, LongLinesAreReadWhole)
{
    // A long database path must neither be cut nor have its tail read as a key or section of its own.
    const std::string Path = "/srv/" + std::string(300, 'd') + "/Data=Teil/[Abschnitt]/Demo.fdb";
    // The value holds "=" and brackets only after more than 300 characters; the counts of one
    // section and two keys show that no piece of it became an entry of its own.
    const TnuvIniFile Ini = Read("[Demo]\nDatabase=" + Path + "\nUser=SYSDBA\n");
    EXPECT_EQ(Ini.ReadString("Demo", "Database", ""), Path);
    EXPECT_EQ(Ini.ReadString("Demo", "User", ""), "SYSDBA");
    ASSERT_EQ(Ini.Sections().size(), 1u);
    EXPECT_EQ(Ini.Sections()[0].Keys.size(), 2u);
}

// Each line is read as the Windows profile functions read it, under the section [S].
TEST_F(IniFileTest, LinesReadAsTheWindowsProfileFunctionsReadThem)
{
    struct TCase
    {
        const char* Line;
        const char* Key;
        const char* Value; // "-": no such key
    };
    // Each line stands alone under [S]. A Value of "-" equals the default passed to ReadString, so
    // such a case passes only when the key is absent. For example, "; Kommentar=nein" gives no key
    // "; Kommentar", while "# Raute=..." does become a key, so only ";" starts a comment.
    const TCase Cases[] = {
        {"Password=ab ;cd", "Password", "ab ;cd"}, // nothing after a value is cut
        {"Description=Lager ;Hamburg", "Description", "Lager ;Hamburg"},
        {"Pfad=a;b", "Pfad", "a;b"},
        {"  Database = /srv/demo.fdb  ", "Database", "/srv/demo.fdb"}, // indented: an ordinary line, trimmed
        {"\tUser_Name\t=\tSYSDBA\t\r", "User_Name", "SYSDBA"},
        {"Leer=", "Leer", ""},
        {"Gleich=a=b", "Gleich", "a=b"},
        {"Zitat=\"x ; y\"", "Zitat", "\"x ; y\""},
        {"# Raute=auch ein Schlüssel", "# Raute", "auch ein Schlüssel"},
        {"Umlaut=Größe", "Umlaut", "Größe"},
        {"; Kommentar=nein", "; Kommentar", "-"},
        {"   ; Kommentar=nein", "Kommentar", "-"},
        {"Doppelpunkt: nein", "Doppelpunkt", "-"}, // a line without "=" is no entry
        {"= ohne Namen", "", "-"},
    };
    for (const TCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Line);
        const TnuvIniFile Ini = Read(std::string("[S]\n") + Case.Line + "\n");
        EXPECT_EQ(Ini.ReadString("S", Case.Key, "-"), Case.Value);
    }
}

TEST_F(IniFileTest, SectionsKeysInFileOrderFirstValueCounts)
{
    // CR LF and LF endings are mixed in one file. "[app-standard]" reopens the first section in
    // another case, so Neu becomes its third key. PFAD repeats Pfad, and the first value stays.
    const TnuvIniFile Ini = Read("\xEF\xBB\xBF"
                                 "Vorab=1\r\n"
                                 "[App-Standard]\r\n"
                                 "ConnectionMain = Demo\r\n"
                                 "Pfad=erster\n"
                                 "PFAD=zweiter\n"
                                 "[leer]\n"
                                 "; nur ein Kommentar\n"
                                 "[app-standard]\n"
                                 "Neu=x\n"
                                 "[Main]\n"
                                 "  ConnectionType=Firebird-IB\n"
                                 "  Database=/srv/demo.fdb\n");
    EXPECT_EQ(Ini.FindSection(""), nullptr) << "keys before the first section are no entries";
    EXPECT_EQ(Ini.ReadString("APP-STANDARD", "connectionmain", "-"), "Demo");
    EXPECT_EQ(Ini.ReadString("App-Standard", "Pfad", "-"), "erster");
    EXPECT_EQ(Ini.ReadString("App-Standard", "Neu", "-"), "x");
    EXPECT_EQ(Ini.ReadString("Main", "Database", "-"), "/srv/demo.fdb");
    // A section that holds only a comment is not kept, which is why Sections() counts two:
    // App-Standard and Main.
    EXPECT_FALSE(Ini.SectionExists("leer"));
    EXPECT_EQ(Ini.FindSection("leer"), nullptr);
    ASSERT_EQ(Ini.Sections().size(), 2u);
    // The name kept is spelled as in the first header of that section.
    EXPECT_EQ(Ini.Sections()[0].Name, "App-Standard");
    ASSERT_EQ(Ini.Sections()[0].Keys.size(), 3u);
    EXPECT_EQ(Ini.Sections()[0].Keys[2].first, "Neu");
    EXPECT_EQ(Ini.Sections()[1].Keys.size(), 2u);
}

TEST_F(IniFileTest, MissingFileReadsAsEmpty)
{
    // An absent path raises nothing; it reads as no sections, and ReadString returns the default
    // given.
    const TnuvIniFile Ini((FFile.string() + ".fehlt"));
    EXPECT_TRUE(Ini.Sections().empty());
    EXPECT_EQ(Ini.ReadString("A", "B", "Vorgabe"), "Vorgabe");
}

TEST_F(IniFileTest, AChangedFileIsReadAgainAnUnchangedOneIsNot)
{
    TnuvIniFile Ini = Read("[S]\nA=1\n");
    // The new content has the same length and is written right after the read, so ReadString
    // returning "2" shows the reload took place even when size and time of change may match.
    Write("[S]\nA=2\n"); // at once, of the same size: only the time of reading tells
    EXPECT_TRUE(Ini.ReloadIfChanged());
    EXPECT_EQ(Ini.ReadString("S", "A", "-"), "2");

    // A file last changed long before it was read is trusted while it stays so.
    const auto Old = fs::file_time_type::clock::now() - std::chrono::hours(1);
    // Setting the time of change an hour back and then calling Reload records a state whose time
    // lies well before the read, so the next check reports no change.
    fs::last_write_time(FFile, Old);
    Ini.Reload();
    EXPECT_FALSE(Ini.ReloadIfChanged());
    // "33" is one byte longer than "1", so once the old time is restored only the size differs.
    Write("[S]\nA=33\n");
    fs::last_write_time(FFile, Old); // the same time of change again: the size still shows it
    EXPECT_TRUE(Ini.ReloadIfChanged());
    EXPECT_EQ(Ini.ReadString("S", "A", "-"), "33");
}

// A file that cannot be used is named with what is wrong with it, and where.
TEST_F(IniFileTest, AFileThatCannotBeUsedIsNamedWithItsFault)
{
    const std::string Name = FFile.string();

    // The third line holds a byte that is not valid UTF-8, and the message names exactly that
    // line.
    Write("[Main]\nConnectionType=ADO-MSSQL\nDescription=Lager M\xfcnchen\n");
    nuvtest::ExpectRaises<EnuvIniFile>(
        [&] { TnuvIniFile Ini(Name); }, "EnuvIniFile",
        "Die Konfigurationsdatei '" + Name +
            "' ist nicht in UTF-8 gespeichert: Zeile 3 enthält eine ungültige UTF-8-Bytefolge "
            "(die Datei muss als UTF-8 gespeichert werden)");

    fs::remove(FFile);
    fs::create_directory(FFile);
    nuvtest::ExpectRaises<EnuvIniFile>([&] { TnuvIniFile Ini(Name); }, "EnuvIniFile",
                                       "Die Konfigurationsdatei '" + Name + "' ist ein Verzeichnis, keine Datei");
    fs::remove(FFile);

    // A fifo is neither a directory nor a regular file, so it gets the third of the messages.
    ASSERT_EQ(::mkfifo(Name.c_str(), 0600), 0);
    nuvtest::ExpectRaises<EnuvIniFile>([&] { TnuvIniFile Ini(Name); }, "EnuvIniFile",
                                       "Die Konfigurationsdatei '" + Name + "' ist keine gewöhnliche Datei");
    fs::remove(FFile);

    Write("[S]\nA=1\n");
    // Write access for others is refused even though the owner's own bits are all set.
    fs::permissions(FFile, fs::perms::owner_all | fs::perms::others_write);
    nuvtest::ExpectRaises<EnuvIniFile>([&] { TnuvIniFile Ini(Name); }, "EnuvIniFile",
                                       "Die Konfigurationsdatei '" + Name +
                                           "' kann nicht sicher verwendet werden: jeder "
                                           "Benutzer darf sie ändern");
    // Write access for the group alone is accepted.
    fs::permissions(FFile, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_all);
    EXPECT_EQ(TnuvIniFile(Name).ReadString("S", "A", "-"), "1") << "a group that may write is the owner's choice";
}

TEST_F(IniFileTest, AFileOfAnotherUserIsRefused)
{
    // Only root may give a file to another user with chown, so the test is skipped for any other
    // user.
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a file to another user";
    Write("[S]\nA=1\n");
    // 0644 grants no write access to others, so only the owner decides between the two outcomes
    // below.
    ASSERT_EQ(::chmod(FFile.c_str(), 0644), 0);
    const std::string Name = FFile.string();
    EXPECT_EQ(TnuvIniFile(Name).ReadString("S", "A", "-"), "1") << "root's files are trusted";
    // Handing the file to uid and gid 65534 makes the same, unchanged file belong to someone else,
    // and it is then refused.
    ASSERT_EQ(::chown(FFile.c_str(), 65534, 65534), 0);
    nuvtest::ExpectRaises<EnuvIniFile>([&] { TnuvIniFile Ini(Name); }, "EnuvIniFile",
                                       "Die Konfigurationsdatei '" + Name +
                                           "' kann nicht sicher verwendet werden: sie gehört "
                                           "einem anderen Benutzer");
}

TEST_F(IniFileTest, AFileTheUserMayNotReadSaysSo)
{
    Write("[S]\nA=1\n");
    // With no permission bits, a process that is not root cannot open the file.
    fs::permissions(FFile, fs::perms::none);
    const std::string Expected =
        "Die Konfigurationsdatei '" + FFile.string() + "' kann nicht gelesen werden: keine Berechtigung zum Lesen";
    // Root reads every file: the reader then runs as the user nobody, in a child process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
                std::_Exit(2);
            try
            {
                TnuvIniFile Ini(FFile.string());
            }
            catch (const EnuvIniFile& Error)
            {
                // Each exit code stands for one outcome: 2 the ids could not be dropped, 3 another
                // message, 4 no exception at all. Only 0 satisfies ExitedWithCode(0).
                std::_Exit(Error.what() == Expected ? 0 : 3);
            }
            std::_Exit(4);
        },
        ::testing::ExitedWithCode(0), "");
}
} // namespace
