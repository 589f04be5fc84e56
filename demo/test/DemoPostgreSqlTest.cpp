// The demo on PostgreSQL: scripts/prepare-demo --postgresql lays it out on the tests' private server,
// and every view of every demo definition returns the same rows there as on the embedded Firebird demo
// (dodtool run on both configurations; rows compared as sorted lines, as views without an order have
// none the servers must agree on, and aggregated numbers at the precision both show).

#include "testsupport/PgTestServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace
{

namespace fs = std::filesystem;

const fs::path BuildDir = NUV_BUILD_DIR;
const fs::path SourceDir = NUV_SOURCE_DIR;

std::string ReadText(const fs::path& APath)
{
    std::ifstream In(APath, std::ios::binary);
    std::ostringstream Text;
    Text << In.rdbuf();
    return Text.str();
}

/// Runs ACommand through the shell; its exit status.
int Shell(const std::string& ACommand)
{
    const int Status = std::system(ACommand.c_str());
    return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
}

std::string Quoted(const std::string& AText)
{
    std::string Result = "'";
    for (const char C : AText)
        Result += C == '\'' ? std::string("'\\''") : std::string(1, C);
    return Result + "'";
}

/// The (file, view) pairs of the demo definitions.
std::vector<std::pair<fs::path, std::string>> DemoViews()
{
    std::vector<std::pair<fs::path, std::string>> Result;
    const std::regex View("<View Name=\"([^\"]+)\"");
    for (const auto& Entry : fs::directory_iterator(SourceDir / "demo" / "dod"))
    {
        const std::string Text = ReadText(Entry.path());
        for (auto It = std::sregex_iterator(Text.begin(), Text.end(), View); It != std::sregex_iterator(); ++It)
            Result.emplace_back(Entry.path(), (*It)[1].str());
    }
    std::sort(Result.begin(), Result.end());
    return Result;
}

/// The lines of dodtool run's output, the title line first and the rows sorted after it.
std::vector<std::string> SortedRows(const fs::path& AOutput)
{
    std::istringstream Text(ReadText(AOutput));
    std::vector<std::string> Lines;
    for (std::string Line; std::getline(Text, Line);)
    {
        if (!Line.empty() && Line.back() == '\r')
            Line.pop_back();
        Lines.push_back(Line);
    }
    if (!Lines.empty())
        std::sort(Lines.begin() + 1, Lines.end());
    return Lines;
}

/// The fields of a CSV line (quoted fields keep their quotes; enough to compare them).
std::vector<std::string> Fields(const std::string& ALine)
{
    std::vector<std::string> Result(1);
    bool Quoted = false;
    for (const char C : ALine)
    {
        if (C == '"')
            Quoted = !Quoted;
        if (C == ',' && !Quoted)
            Result.emplace_back();
        else
            Result.back() += C;
    }
    return Result;
}

/// Decimals of a plain number text, or -1 when AText is none.
int DecimalsOf(const std::string& AText)
{
    if (AText.empty() || AText.find_first_not_of("-0123456789.") != std::string::npos)
        return -1;
    const auto Dot = AText.find('.');
    return Dot == std::string::npos ? 0 : static_cast<int>(AText.size() - Dot - 1);
}

/// Equal texts, or numbers equal at the precision of the one with fewer decimals: an average over a
/// numeric column keeps the column's scale on Firebird and every digit on PostgreSQL, and a sum of
/// doubles may differ in its last bits with the order the server adds in.
bool SameField(const std::string& AFirebird, const std::string& APostgreSql)
{
    if (AFirebird == APostgreSql)
        return true;
    const int Decimals = std::min(DecimalsOf(AFirebird), DecimalsOf(APostgreSql));
    if (Decimals < 0)
        return false;
    return std::abs(std::stod(AFirebird) - std::stod(APostgreSql)) < std::pow(10.0, -Decimals);
}

bool SameRow(const std::string& AFirebird, const std::string& APostgreSql)
{
    const auto Left = Fields(AFirebird), Right = Fields(APostgreSql);
    return Left.size() == Right.size() && std::equal(Left.begin(), Left.end(), Right.begin(), SameField);
}

TEST(DemoOnPostgreSql, EveryViewReturnsTheSameRowsAsOnFirebird)
{
    const nuvtest::TPgTestServer& Server = nuvtest::PgTestServer();
    Server.CreateDatabase("demo");
    const fs::path Scratch = nuvtest::ScratchFolder();
    const std::string Environment = "PGHOST=" + Server.Host() + " PGPORT=" + std::to_string(Server.Port()) +
                                    " PGDATABASE=demo PGUSER=" + Server.UserName() +
                                    " PGPASSWORD=" + Quoted(Server.Password()) + " PGSSLMODE=disable ";
    const std::string Prepare = (SourceDir / "scripts" / "prepare-demo").string();
    ASSERT_EQ(
        Shell(Prepare + " " + Quoted(BuildDir.string()) + " " + Quoted((Scratch / "fb").string()) + " >/dev/null"), 0);
    // The PostgreSQL demo takes its rows from the same Firebird demo.
    fs::create_directories(Scratch / "pg" / "Data");
    fs::copy_file(Scratch / "fb" / "Data" / "Demo.fdb", Scratch / "pg" / "Data" / "Demo.fdb");
    ASSERT_EQ(Shell(Environment + Prepare + " --postgresql " + Quoted(BuildDir.string()) + " " +
                    Quoted((Scratch / "pg").string()) + " >/dev/null"),
              0);
    const std::string Config = ReadText(Scratch / "pg" / "Config" / "AppConfig.ini");
    EXPECT_NE(Config.find("ConnectionType=ODBC-PostgreSQL"), std::string::npos);
    EXPECT_EQ(Config.find(Server.Password()), std::string::npos) << "the password was written into the file";

    // The definitions fit the PostgreSQL schema: every table, column and expression is there.
    EXPECT_EQ(Shell(Environment + Quoted((BuildDir / "bin" / "dodtool").string()) + " verify --config " +
                    Quoted((Scratch / "pg" / "Config" / "AppConfig.ini").string()) + " " +
                    Quoted((SourceDir / "demo" / "dod").string()) + " >" + Quoted((Scratch / "verify.out").string()) +
                    " 2>&1"),
              0)
        << ReadText(Scratch / "verify.out");

    const auto Views = DemoViews();
    ASSERT_GE(Views.size(), 17u);
    for (const auto& [File, View] : Views)
    {
        SCOPED_TRACE(File.filename().string() + " " + View);
        std::vector<std::vector<std::string>> Outputs;
        for (const std::string Target : {"fb", "pg"})
        {
            const fs::path Output = Scratch / (Target + ".csv");
            ASSERT_EQ(Shell(Environment + Quoted((BuildDir / "bin" / "dodtool").string()) + " run --config " +
                            Quoted((Scratch / Target / "Config" / "AppConfig.ini").string()) + " " +
                            Quoted(File.string()) + " --view " + Quoted(View) + " >" + Quoted(Output.string())),
                      0)
                << Target;
            Outputs.push_back(SortedRows(Output));
        }
        EXPECT_GT(Outputs[0].size(), 1u);
        ASSERT_EQ(Outputs[0].size(), Outputs[1].size());
        for (std::size_t I = 0; I < Outputs[0].size(); ++I)
            if (!SameRow(Outputs[0][I], Outputs[1][I]))
            {
                ADD_FAILURE() << "Firebird:   " << Outputs[0][I] << "\nPostgreSQL: " << Outputs[1][I];
                break;
            }
    }
}

} // namespace
