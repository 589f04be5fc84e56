#include "dal/nuvIniFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

using namespace nuv;

namespace fs = std::filesystem;

namespace
{
class IniFileTest : public ::testing::Test
{
  protected:
    void SetUp() override { FFile = fs::temp_directory_path() / ("nuv-inifile-" + std::to_string(getpid()) + ".ini"); }
    void TearDown() override { fs::remove(FFile); }
    TnuvIniFile Read(const std::string& AText)
    {
        std::ofstream(FFile, std::ios::binary) << AText;
        return TnuvIniFile(FFile.string());
    }
    fs::path FFile;
};

TEST_F(IniFileTest, LongLinesAreReadWhole)
{
    // A long database path must neither be cut nor have its tail read as a key or section of its own.
    const std::string Path = "/srv/" + std::string(300, 'd') + "/Data=Teil/[Abschnitt]/Demo.fdb";
    const TnuvIniFile Ini = Read("[Demo]\nDatabase=" + Path + "\nUser=SYSDBA\n");
    EXPECT_EQ(Ini.ReadString("Demo", "Database", ""), Path);
    EXPECT_EQ(Ini.ReadString("Demo", "User", ""), "SYSDBA");
    ASSERT_EQ(Ini.Sections().size(), 1u);
    EXPECT_EQ(Ini.Sections()[0].Keys.size(), 2u);
}

TEST_F(IniFileTest, SectionsKeysAndComments)
{
    const TnuvIniFile Ini = Read("\xEF\xBB\xBF"
                                 "Vorab=1\r\n"
                                 "; Kommentar=nein\n"
                                 "# auch=nein\n"
                                 "[App-Standard]\r\n"
                                 "  ConnectionMain = Demo  ; der Name\r\n"
                                 "ohne Wert\n"
                                 "Pfad=a;b\n"
                                 "Pfad=zweiter\n"
                                 "Doppelpunkt: ja\n"
                                 "   Fortsetzung=zählt nicht\n"
                                 "[leer]\n"
                                 "[app-standard]\n"
                                 "Neu=x\n");
    EXPECT_EQ(Ini.ReadString("", "Vorab", "-"), "1");
    EXPECT_EQ(Ini.ReadString("APP-STANDARD", "connectionmain", "-"), "Demo");
    EXPECT_EQ(Ini.ReadString("App-Standard", "Pfad", "-"), "a;b"); // ";" without a blank before it is text
    EXPECT_EQ(Ini.ReadString("App-Standard", "Doppelpunkt", "-"), "ja");
    EXPECT_EQ(Ini.ReadString("App-Standard", "Fortsetzung", "-"), "-");
    EXPECT_EQ(Ini.ReadString("App-Standard", "Neu", "-"), "x");
    EXPECT_EQ(Ini.ReadString("App-Standard", "Kommentar", "-"), "-");
    EXPECT_FALSE(Ini.SectionExists("leer"));
    EXPECT_EQ(Ini.FindSection("leer"), nullptr);
    ASSERT_EQ(Ini.Sections().size(), 2u);
    EXPECT_EQ(Ini.Sections()[1].Keys.size(), 4u);
}

TEST_F(IniFileTest, MissingFileReadsAsEmpty)
{
    const TnuvIniFile Ini((FFile.string() + ".fehlt"));
    EXPECT_TRUE(Ini.Sections().empty());
    EXPECT_EQ(Ini.ReadString("A", "B", "Vorgabe"), "Vorgabe");
}
} // namespace
