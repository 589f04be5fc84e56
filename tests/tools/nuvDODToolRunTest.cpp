/*
 * Tests the run command in-process through RunDODTool. Argument errors give DODToolUsage with the
 * usage line on the error stream, and a missing configuration file gives DODToolFailed with its
 * path. A run against a local test database prints a header line and one comma-separated row per
 * record, each ending in CRLF. The float case writes its own configuration and definition into a
 * scratch folder, so it depends only on the table it creates.
 */
#include "tools/dodtool/nuvDODTool.h"
#include "tools/dodtool/nuvDODToolRun.h"

#include "testsupport/FbTestDatabase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace nuv;

namespace
{

// Each case lacks a required part (config or file), gives a negative or non-numeric --limit, names
// a second file, or ends with --view and no name. None may write anything to the output stream.
TEST(DODToolRunTest, WrongArgumentsGiveTheUsageLine)
{
    const std::vector<std::vector<std::string>> Cases = {
        {"run"},
        {"run", "Artikel.dod"},
        {"run", "--config", "AppConfig.ini"},
        {"run", "--config", "AppConfig.ini", "Artikel.dod", "--limit", "-1"},
        {"run", "--config", "AppConfig.ini", "Artikel.dod", "--limit", "drei"},
        {"run", "--config", "AppConfig.ini", "Artikel.dod", "Zweite.dod"},
        {"run", "--config", "AppConfig.ini", "Artikel.dod", "--view"},
    };
    for (const auto& Args : Cases)
    {
        // Only the argument count is traced, so cases of equal length (the two --limit cases, or
        // the second file and --view cases) share a trace label.
        SCOPED_TRACE(Args.size());
        std::ostringstream Out, Err;
        EXPECT_EQ(RunDODTool(Args, Out, Err), DODToolUsage);
        EXPECT_TRUE(Err.str().starts_with("Aufruf: dodtool ")) << Err.str();
        EXPECT_EQ(Out.str(), "");
    }
}

TEST(DODToolRunTest, MissingConfigurationFileFailsWithItsName)
{
    std::ostringstream Out, Err;
    EXPECT_EQ(RunDODTool({"run", "--config", "/nirgends/AppConfig.ini", "Artikel.dod"}, Out, Err), DODToolFailed);
    EXPECT_EQ(Err.str(), "Konfigurationsdatei '/nirgends/AppConfig.ini' existiert nicht\n");
    EXPECT_EQ(Out.str(), "");
}

TEST(DODToolRunTest, AFloatColumnPrintsTheShortestTextOfItsSinglePrecisionValue)
{
    nuvtest::TFbTestDatabase Db;
    // Row 2 holds the largest single-precision value and a double with a rounding tail. Row 3
    // holds a negative single and a double with 15 significant digits.
    Db.Execute("create table Messung (Nr integer not null primary key, Rabatt float, Genau double precision);"
               "insert into Messung values (1, 0.05, 0.1);"
               "insert into Messung values (2, 3.4028234e38, 0.30000000000000004);"
               "insert into Messung values (3, -0.1, 0.123456789012345)");
    const std::filesystem::path Folder = nuvtest::ScratchFolder() / "dodtool-float";
    std::filesystem::create_directories(Folder / "Config");
    // The configuration names only the user SYSDBA and has no password line.
    std::ofstream(Folder / "Config" / "AppConfig.ini")
        << "[App-Standard]\nConnectionMain=Messung\n\n[Messung]\nConnectionType=Firebird-IB\nDatabase=" << Db.Path()
        << "\nUser_Name=SYSDBA\nSQLDialect=3\n";
    // Both float columns are declared with DataType Float, so any difference in their printed text
    // comes from the database column types float and double precision.
    std::ofstream(Folder / "Messung.dod") << R"(<?xml version="1.0" encoding="UTF-8"?>
<DataObject MainTableAlias="M" MainTablePKName="M_Nr" MainTablePKValueMode="CUSTM" MainViewName="Main">
  <Tables><Table Name="MESSUNG" Alias="M" FieldPrefix="M"/></Tables>
  <Fields>
    <Field FieldAlias="M_Nr" TblAlias="M" Name="NR" DataType="Int"/>
    <Field FieldAlias="M_Rabatt" TblAlias="M" Name="RABATT" DataType="Float"/>
    <Field FieldAlias="M_Genau" TblAlias="M" Name="GENAU" DataType="Float"/>
  </Fields>
  <Views>
    <View Name="Main" ViewPKName="M_Nr">
      <Fields><Field TblFieldAlias="M_Nr"/><Field TblFieldAlias="M_Rabatt"/><Field TblFieldAlias="M_Genau"/></Fields>
      <OrderBy><Field TblFieldAlias="M_Nr"/></OrderBy>
    </View>
  </Views>
</DataObject>
)";
    std::ostringstream Out, Err;
    const int Result = RunDODTool(
        {"run", "--config", (Folder / "Config" / "AppConfig.ini").string(), (Folder / "Messung.dod").string()}, Out,
        Err);
    // Worked example: 3.4028234e38 stored as a single prints as 3.4028235E38, the shortest text of
    // that single value, while the double 0.30000000000000004 rounds to 0.3 at 15 significant
    // digits.
    EXPECT_EQ(Result, 0) << Err.str();
    // The single keeps its own shortest text; the double its text of up to 15 significant digits.
    EXPECT_EQ(Out.str(), "M_Nr,M_Rabatt,M_Genau\r\n"
                         "1,0.05,0.1\r\n"
                         "2,3.4028235E38,0.3\r\n"
                         "3,-0.1,0.123456789012345\r\n");
}

} // namespace
