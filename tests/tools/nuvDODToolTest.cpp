/*
 * Tests the check, sql, save, --help and --version commands in-process through RunTool, which
 * calls RunDODTool with string streams and returns the exit code and both texts. Expected SQL and
 * saved text are produced by the definition library itself (TnuvDataObjectDefinition), so these
 * tests compare the tool with the library and not with fixed text. Save tests write into temporary
 * folders named with the process id and remove them afterwards.
 */
#include "tools/dodtool/nuvDODTool.h"

#include "dod/nuvDataObjectDefinition.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace nuv;

namespace
{
const std::string GoodFile = std::string(NUV_DOD_DATA_DIR) + "/Artikel.dod";
const std::string BadFile = std::string(NUV_TEST_DATA_DIR) + "/Fehlerhaft.dod";
// The library's load error for Fehlerhaft.dod. check prints it after the file name on the output
// stream, and sql prints it alone on the error stream.
const std::string BadFileMessage =
    "Load TableField von XML: L.Name kann nicht erstellt werden, die Tabelle mit Alias L ist nicht vorhanden";

// One in-process run: the exit code and everything written to each stream.
struct TRun
{
    int ExitCode;
    std::string Out;
    std::string Err;
};

TRun RunTool(const std::vector<std::string>& AArgs)
{
    std::ostringstream Out;
    std::ostringstream Err;
    const int ExitCode = RunDODTool(AArgs, Out, Err);
    return {ExitCode, Out.str(), Err.str()};
}

// Reads the file in binary mode so line ends are compared unchanged. A missing file gives an empty
// string.
std::string ReadFile(const std::string& AFileName)
{
    std::ifstream Stream(AFileName, std::ios::binary);
    return {std::istreambuf_iterator<char>(Stream), std::istreambuf_iterator<char>()};
}

// check prints one line per file, in argument order, on the output stream and goes on after a
// failure. The exit code is DODToolFailed as soon as any file failed.
TEST(DODToolTest, CheckReportsEachFileAndFailsWhenAnyFailed)
{
    const TRun Good = RunTool({"check", GoodFile});
    EXPECT_EQ(Good.ExitCode, DODToolOK);
    EXPECT_EQ(Good.Out, GoodFile + ": OK\n");

    // A file that does not exist is reported in the same list as a broken one. Its object name
    // Fehlt matches the file name without its extension.
    const std::string Missing = std::string(NUV_TEST_DATA_DIR) + "/Fehlt.dod";
    const TRun Mixed = RunTool({"check", GoodFile, BadFile, Missing});
    EXPECT_EQ(Mixed.ExitCode, DODToolFailed);
    EXPECT_EQ(Mixed.Out, GoodFile + ": OK\n" + BadFile + ": " + BadFileMessage + "\n" + Missing +
                             ": Definition für Datenobjekt Fehlt kann nicht initialisiert werden. Definitionsdatei \"" +
                             Missing + "\" existiert nicht.\n");
}

TEST(DODToolTest, UnknownTextsAreReportedWithTheirPlaceRefusedBySqlAndSavedBackAsWritten)
{
    const std::string File = std::string(NUV_TEST_DATA_DIR) + "/Unbekannt.dod";
    const std::string AllowedTypes =
        R"("String", "Int", "IntDate", "IntTime", "Date", "Time", "DateTime", "Boolean", "Float", "Money", "Memo")";
    // The unknown join type and data type are each reported with line:column, the field or table,
    // and the allowed values. The good file after them is still checked.
    const TRun Check = RunTool({"check", File, GoodFile});
    EXPECT_EQ(Check.ExitCode, DODToolFailed);
    EXPECT_EQ(Check.Out,
              File + R"(:5:57: Tabelle Lieferant: Join-Art "lefft join" ist unbekannt (erlaubt: "", "join", "left join")
)" + File + R"(:9:91: Feld ART_Preis: Datentyp "Geld" ist unbekannt (erlaubt: )" +
                  AllowedTypes + R"()
)" + GoodFile + ": OK\n");

    // No SQL with a guessed join: the statement is refused, naming the table and the text.
    const TRun Sql = RunTool({"sql", File});
    EXPECT_EQ(Sql.ExitCode, DODToolFailed);
    EXPECT_EQ(Sql.Out, "");
    EXPECT_EQ(Sql.Err, "DataObject \"Unbekannt\": SQL kann nicht erstellt werden, die Tabelle \"Lieferant\" hat den "
                       "unbekannten Wert \"lefft join\" als Join-Art\n");

    // Saving must reproduce the file byte for byte, including the unknown texts.
    const std::string Saved =
        (std::filesystem::temp_directory_path() / ("nuv-dodtool-unknown-" + std::to_string(::getpid()) + ".dod"))
            .string();
    EXPECT_EQ(RunTool({"save", File, Saved}).ExitCode, DODToolOK);
    EXPECT_EQ(ReadFile(Saved), ReadFile(File));
    std::filesystem::remove(Saved);
}

TEST(DODToolTest, SqlPrintsTheSelectOfTheChosenViewWithFilters)
{
    TnuvDataObjectDefinition Definition;
    Definition.InitDefinition("Artikel", GoodFile);
    // The tool is later given summen in lower case and must select the same view as Summen here.
    Definition.SelectActiveView("Summen");
    Definition.FilterAdd("A.Preis > 10");
    Definition.FilterAdd("L.Name is not null");
    std::string Expected = Definition.GetSQLSelect();
    // GetSQLSelect separates clauses with CRLF. Erasing only the CR of each pair gives the LF-only
    // text the tool prints.
    for (std::size_t Pos; (Pos = Expected.find("\r\n")) != std::string::npos;)
        Expected.erase(Pos, 1);

    const TRun Sql =
        RunTool({"sql", GoodFile, "--filter", "A.Preis > 10", "--view", "summen", "--filter", "L.Name is not null"});
    EXPECT_EQ(Sql.ExitCode, DODToolOK) << Sql.Err;
    EXPECT_EQ(Sql.Out, Expected + "\n");
    EXPECT_EQ(Sql.Out.find('\r'), std::string::npos);
    // The final newline must not be the only one, because the statement spans several lines.
    EXPECT_NE(Sql.Out.find('\n'), Sql.Out.size() - 1); // one line per clause

    const TRun Main = RunTool({"sql", GoodFile});
    EXPECT_EQ(Main.ExitCode, DODToolOK) << Main.Err;
    // Without --view the main view is used, so its SQL must differ from that of Summen with
    // filters.
    EXPECT_NE(Main.Out, Sql.Out);
}

TEST(DODToolTest, SqlFailsWithTheMessageOfTheDefinition)
{
    // An unknown view name fails with the library's message on the error stream and no output at
    // all.
    const TRun Unknown = RunTool({"sql", GoodFile, "--view", "Fehlt"});
    EXPECT_EQ(Unknown.ExitCode, DODToolFailed);
    EXPECT_EQ(Unknown.Out, "");
    EXPECT_EQ(Unknown.Err, "ActiveView kann nicht gesetzt werden, die View mit Namen \"Fehlt\" existiert im "
                           "Datenobjekt \"Artikel\" nicht\n");

    const TRun Bad = RunTool({"sql", BadFile});
    EXPECT_EQ(Bad.ExitCode, DODToolFailed);
    EXPECT_EQ(Bad.Err, BadFileMessage + "\n");
}

TEST(DODToolTest, SaveWritesTheLibraryFormatAndKeepsTheTargetOnErrors)
{
    const std::filesystem::path Folder =
        std::filesystem::temp_directory_path() / ("nuv-dodtool-" + std::to_string(::getpid()));
    std::filesystem::create_directories(Folder);
    const std::string Target = (Folder / "Artikel.dod").string();
    std::ofstream(Target) << "vorher";

    // A save that fails must leave the existing target file unchanged.
    EXPECT_EQ(RunTool({"save", BadFile, Target}).ExitCode, DODToolFailed);
    EXPECT_EQ(ReadFile(Target), "vorher");

    const TRun Save = RunTool({"save", GoodFile, Target});
    EXPECT_EQ(Save.ExitCode, DODToolOK) << Save.Err;
    TnuvDataObjectDefinition Definition;
    Definition.InitDefinition("Artikel", GoodFile);
    std::ostringstream Expected;
    // The expected text is what SaveToStream writes for the same loaded definition.
    Definition.SaveToStream(Expected);
    EXPECT_EQ(ReadFile(Target), Expected.str());
    // The saved file must load again without errors.
    EXPECT_EQ(RunTool({"check", Target}).ExitCode, DODToolOK);
    std::filesystem::remove_all(Folder);
}

TEST(DODToolTest, SaveKeepsCommentsUnknownElementsAndUnknownAttributes)
{
    const std::filesystem::path Folder =
        std::filesystem::temp_directory_path() / ("nuv-dodtool-extras-" + std::to_string(::getpid()));
    std::filesystem::create_directories(Folder);
    const std::string Target = (Folder / "Kunde.dod").string();
    const TRun Save = RunTool({"save", NUV_EXTRAS_DOD, Target});
    EXPECT_EQ(Save.ExitCode, DODToolOK) << Save.Err;
    // The file with comments and unknown elements and attributes must come back byte-identical.
    EXPECT_EQ(ReadFile(Target), ReadFile(NUV_EXTRAS_DOD));
    std::filesystem::remove_all(Folder);
}

TEST(DODToolTest, WrongArgumentsGiveTheUsageLine)
{
    // The cases cover: no command, a command without its file, a repeated or unnamed --view, a
    // second file for sql, an unknown option, save with one or three paths, an unknown command,
    // and --version with an argument.
    const std::vector<std::vector<std::string>> Cases = {
        {},
        {"check"},
        {"sql"},
        {"sql", GoodFile, "--view"},
        {"sql", GoodFile, "--view", "A", "--view", "B"},
        {"sql", GoodFile, GoodFile},
        {"sql", GoodFile, "--verbose"},
        {"save", GoodFile},
        {"save", GoodFile, "a", "b"},
        {"convert", GoodFile},
        {"--version", GoodFile},
    };
    for (const auto& Args : Cases)
    {
        // PrintToString shows the whole argument list, because several cases have the same length.
        SCOPED_TRACE(testing::PrintToString(Args));
        const TRun Result = RunTool(Args);
        EXPECT_EQ(Result.ExitCode, DODToolUsage);
        EXPECT_EQ(Result.Out, "");
        EXPECT_TRUE(Result.Err.starts_with("Aufruf: dodtool ")) << Result.Err;
    }
}

TEST(DODToolTest, HelpDescribesEveryCommand)
{
    const TRun Help = RunTool({"--help"});
    EXPECT_EQ(Help.ExitCode, DODToolOK);
    for (const char* Command :
         {"dodtool check FILE...", "dodtool sql FILE [--view NAME] [--filter CONDITION]...", "dodtool save IN OUT"})
        EXPECT_NE(Help.Out.find(Command), std::string::npos) << Command;
}

TEST(DODToolTest, VersionIsTheProjectVersion)
{
    const TRun Version = RunTool({"--version"});
    EXPECT_EQ(Version.ExitCode, DODToolOK);
    // NUV_PROJECT_VERSION is a string literal, joined to the surrounding text at compile time.
    EXPECT_EQ(Version.Out, "dodtool " NUV_PROJECT_VERSION "\n");
    EXPECT_EQ(Version.Err, "");
}
} // namespace
