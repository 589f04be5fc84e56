/*
 * Tests the verify command, which checks definitions against a real database schema. The fixture
 * loads the demo schema, with no rows, into a fresh Firebird test database and writes a
 * configuration whose main connection opens it. Each broken case copies a demo definition with one
 * text replaced and expects a line FILE: subject: message, followed by a summary line. Warnings
 * fail the run only with --strict, and --format json prints the findings alone. Further tests run
 * the verifier directly over ODBC on SQLite and check JSON escaping, collecting files from
 * folders, and argument errors.
 */
#include "tools/dodtool/nuvDODToolVerify.h"

#include "dal/OdbcTestSupport.h"
#include "dal/nuvDALQuery.h"
#include "testsupport/FbTestDatabase.h"
#include "tools/dodtool/nuvDODTool.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace nuv;

namespace
{

namespace fs = std::filesystem;

const fs::path DemoFolder = NUV_DEMO_DIR;

// Reads in binary mode so line ends stay unchanged. A missing file gives an empty string.
std::string ReadFile(const fs::path& AFile)
{
    std::ifstream In(AFile, std::ios::binary);
    std::ostringstream Text;
    Text << In.rdbuf();
    return Text.str();
}

void WriteFile(const fs::path& AFile, const std::string& AText)
{
    std::ofstream(AFile, std::ios::binary) << AText;
}

struct TRun
{
    // Defaults to 0 until RunDODTool's result is stored.
    int ExitCode = 0;
    std::string Out;
    std::string Err;
};

/// A database with the demo's schema (no rows) and a configuration whose main connection opens it.
class DODToolVerifyTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The whole schema script runs in one Execute call, before any configuration exists.
        FDatabase.Execute(ReadFile(DemoFolder / "sql" / "schema.sql"));
        // The scratch folder is the database path without its extension, so it sits beside the
        // database file and shares its name.
        FFolder = fs::path(FDatabase.Path()).replace_extension();
        fs::create_directories(FFolder / "Config");
        // The password is empty and the database path is the fixture's own, so verify opens
        // exactly this schema.
        WriteFile(Config(), "[App-Standard]\nConnectionMain=Test\n\n[Test]\nConnectionType=Firebird-IB\n"
                            "KeepConntion=True\nUser_Name=SYSDBA\nPassword=\nDatabase=" +
                                FDatabase.Path() + "\nSQLDialect=3\n");
    }
    void TearDown() override
    {
        std::error_code Error;
        fs::remove_all(FFolder, Error);
    }

    fs::path Config() const { return FFolder / "Config" / "AppConfig.ini"; }
    // Prepends verify --config with the fixture's configuration, so callers pass only options and
    // files.
    TRun Verify(std::vector<std::string> AArgs) const
    {
        AArgs.insert(AArgs.begin(), {"verify", "--config", Config().string()});
        std::ostringstream Out, Err;
        TRun Result;
        Result.ExitCode = RunDODTool(AArgs, Out, Err);
        Result.Out = Out.str();
        Result.Err = Err.str();
        return Result;
    }
    /// A copy of the demo definition ADemoFile named AName, with AFrom replaced by ATo (once).
    std::string BrokenCopy(const std::string& ADemoFile, const std::string& AName, const std::string& AFrom,
                           const std::string& ATo) const
    {
        std::string Text = ReadFile(DemoFolder / "dod" / ADemoFile);
        const std::size_t At = Text.find(AFrom);
        // Only the first occurrence is replaced. If AFrom is absent, the EXPECT fails but the
        // unchanged copy is still written and the case goes on.
        EXPECT_NE(At, std::string::npos) << AFrom;
        if (At != std::string::npos)
            Text.replace(At, AFrom.size(), ATo);
        // Each copy gets its own name, so findings name a distinct file and object.
        const fs::path File = FFolder / (AName + ".dod");
        WriteFile(File, Text);
        return File.string();
    }

    nuvtest::TFbTestDatabase FDatabase;
    fs::path FFolder;
};

TEST_F(DODToolVerifyTest, DemoDefinitionsVerifyClean)
{
    const TRun Run = Verify({(DemoFolder / "dod").string()});
    EXPECT_EQ(Run.ExitCode, DODToolOK) << Run.Out << Run.Err;
    // The demo folder is given as one path, and its definitions are collected from it; the summary
    // counts 8.
    EXPECT_EQ(Run.Out, "8 Definitionen geprüft: 0 Fehler, 0 Warnungen\n");
    EXPECT_EQ(Run.Err, "");
}

TEST_F(DODToolVerifyTest, BrokenCopiesGiveTheirFinding)
{
    const struct
    {
        const char* DemoFile;
        const char* From;
        const char* To;
        const char* Finding; // the start of the line after "FILE: "
    } Cases[] = {
        {"Artikel.dod", "Name=\"Warengruppe\" Alias=\"W\"", "Name=\"Warengruppen\" Alias=\"W\"",
         "Tabelle Warengruppen: Tabelle \"Warengruppen\" existiert in der Datenbank nicht\n"},
        {"Artikel.dod", "Name=\"Gewicht\"", "Name=\"Gewichte\"",
         "Feld ART_Gewicht: Spalte \"Gewichte\" existiert in Tabelle \"Artikel\" nicht\n"},
        {"Artikel.dod", "Name=\"Aktiv\" Caption=\"Aktiv\" Expression=\"\" DataType=\"Boolean\"",
         "Name=\"Aktiv\" Caption=\"Aktiv\" Expression=\"\" DataType=\"Date\"",
         "Feld ART_Aktiv: Datentyp \"Date\" passt nicht zur Spalte \"AKTIV\" vom Typ Boolean\n"},
        {"Artikel.dod", "\"GEN_ARTIKEL_NR\"", "\"GEN_FEHLT\"",
         "Feld ART_Nr: Generator/Sequenz \"GEN_FEHLT\" existiert in der Datenbank nicht\n"},
        {"Artikel.dod", "MainTablePKSequenceName=\"GEN_ARTIKEL_NR\"", "MainTablePKSequenceName=\"\"",
         "Feld ART_Nr: PK-Value-Modus SERIL ohne Generator/Sequenz\n"},
        {"Artikel.dod", "Expression=\"A.Preis * A.Bestand\"", "Expression=\"A.Preis * * A.Bestand\"",
         "View Detail: Select Statement wird von der Datenbank abgelehnt: Dynamic SQL Error"},
        {"Artikel.dod", "TblFieldAlias=\"ART_Preis_Sum\" Direction=\"DESC\"",
         "TblFieldAlias=\"ART_Gewicht\" Direction=\"DESC\"",
         "View Summen: Order By Feld \"ART_Gewicht\" ist in der View nicht definiert\n"},
        {"Artikel.dod", "<Field TblFieldAlias=\"LIF_Name\"/>", "<Field TblFieldAlias=\"LIF_Ort\"/>",
         "Definition: DO-Definition: Group By Feld \"LIF_Ort\" kann nicht hinzu gefügt werden, das Feld ist in der "
         "View nicht definiert\n"},
        {"Artikel.dod", "MainTablePKName=\"ART_Nr\"", "MainTablePKName=\"LIF_Name\"",
         "Feld LIF_Name: PK-Feld \"LIF_Name\" ist kein Tabellenfeld der Haupttabelle \"A\"\n"},
        {"Artikel.dod", "MainTableAlias=\"A\"", "MainTableAlias=\"X\"",
         "Definition: Haupttabelle mit Alias \"X\" ist nicht definiert\n"},
        {"Notiz.dod", "MainTablePKValueMode=\"UIDBIN\"", "MainTablePKValueMode=\"UIDSTR\"",
         "Feld NZ_Id: PK-Value-Modus UIDSTR braucht eine Textspalte mit mindestens 38 Zeichen, Spalte \"ID\" ist "
         "vom Typ FixedWideChar mit 32 Zeichen\n"},
    };
    // Copies are named Kaputt1, Kaputt2 and so on, so no case reads an earlier case's file.
    int Number = 0;
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Finding);
        const std::string File = BrokenCopy(Case.DemoFile, "Kaputt" + std::to_string(++Number), Case.From, Case.To);
        const TRun Run = Verify({File});
        EXPECT_EQ(Run.ExitCode, DODToolFailed);
        // The leading newline makes the search match only at the start of a line. The Dynamic SQL
        // finding is a prefix without a line end, because the database's own text follows it.
        EXPECT_NE(("\n" + Run.Out).find("\n" + File + ": " + Case.Finding), std::string::npos) << Run.Out;
        // The summary follows the findings on its own line and counts the single file.
        EXPECT_NE(Run.Out.find("\n1 Definitionen geprüft: "), std::string::npos) << Run.Out;
    }
}

TEST_F(DODToolVerifyTest, ShortStringWidthWarnsAndFailsOnlyWhenStrict)
{
    // Width 20 against the 80-character column gives a warning, not an error.
    const std::string File = BrokenCopy("Artikel.dod", "Schmal", "Width=\"80\"", "Width=\"20\"");
    const std::string Expected =
        File + ": Feld ART_Bezeichnung: Warnung: Breite 20 ist kleiner als die Länge 80 der Spalte \"BEZEICHNUNG\"\n"
               "1 Definitionen geprüft: 0 Fehler, 1 Warnungen\n";
    const TRun Run = Verify({File});
    EXPECT_EQ(Run.ExitCode, DODToolOK);
    EXPECT_EQ(Run.Out, Expected);
    // The output is the same with --strict, but the exit code turns from DODToolOK to
    // DODToolFailed.
    const TRun Strict = Verify({"--strict", File});
    EXPECT_EQ(Strict.ExitCode, DODToolFailed);
    EXPECT_EQ(Strict.Out, Expected);
}

TEST_F(DODToolVerifyTest, JsonFormatListsTheFindingsOnly)
{
    const std::string File = BrokenCopy("Artikel.dod", "Json", "\"GEN_ARTIKEL_NR\"", "\"GEN_FEHLT\"");
    // Kunde.dod has no findings and so does not appear in the JSON. The copy with the missing
    // generator gives one error object.
    const TRun Run = Verify({"--format", "json", File, (DemoFolder / "dod" / "Kunde.dod").string()});
    EXPECT_EQ(Run.ExitCode, DODToolFailed);
    EXPECT_EQ(Run.Out, "[\n  {\"file\": \"" + File +
                           "\", \"subject\": \"Feld ART_Nr\", \"severity\": \"error\", \"message\": "
                           "\"Generator/Sequenz \\\"GEN_FEHLT\\\" existiert in der Datenbank nicht\"}\n]\n");
    const TRun Clean = Verify({"--format", "json", (DemoFolder / "dod").string()});
    EXPECT_EQ(Clean.ExitCode, DODToolOK);
    // With no findings the output is an empty array and the exit code is DODToolOK.
    EXPECT_EQ(Clean.Out, "[]\n");
}

// The checks need nothing of Firebird: the same verifier works through the generic ODBC layer.
TEST(DODVerifierOdbcTest, ChecksADefinitionThroughTheGenericOdbcLayer)
{
    nuvtest::PrepareOdbcEnvironment();
    auto Connection = nuvtest::NewSqliteConnection();
    // Runs one statement through a new query object of the connection; no result is read.
    const auto Run = [&Connection](const std::string& ASQL) {
        auto Query = Connection->DAOQueryCreate();
        Query->SetSQL(ASQL);
        Query->Execute();
    };
    const std::string File = (DemoFolder / "dod" / "Lieferant.dod").string();
    const std::string Columns = "Nr integer not null primary key, Name varchar(60), Strasse varchar(60), "
                                "PLZ varchar(5), Land varchar(2), Aktiv bit, KundeSeit date, Bemerkung text";
    // This table has every column the definition uses, including Ort, so no findings are expected.
    Run("create table Lieferant (" + Columns + ", Ort varchar(40))");
    std::vector<TDODFinding> Findings;
    TDODVerifier(*Connection).VerifyFile(File, Findings);
    EXPECT_TRUE(Findings.empty()) << FindingsToJson(Findings);

    Run("drop table Lieferant");
    Run("create table Lieferant (" + Columns + ")");
    // Findings is reused here. The first call left it empty, so the count of 2 comes from this
    // call alone.
    TDODVerifier(*Connection).VerifyFile(File, Findings);
    // Without Ort there are two findings: the field's missing column, and the view's select
    // rejected by the database, whose message names L.Ort.
    ASSERT_EQ(Findings.size(), 2u) << FindingsToJson(Findings);
    EXPECT_EQ(Findings[0].Subject, "Feld LIF_Ort");
    EXPECT_EQ(Findings[0].Message, "Spalte \"Ort\" existiert in Tabelle \"Lieferant\" nicht");
    EXPECT_EQ(Findings[1].Subject, "View Main");
    EXPECT_TRUE(Findings[1].Message.starts_with("Select Statement wird von der Datenbank abgelehnt: "))
        << Findings[1].Message;
    EXPECT_NE(Findings[1].Message.find("L.Ort"), std::string::npos) << Findings[1].Message;
}

TEST(DODToolVerifyOutputTest, JsonEscapesQuotesBackslashesAndControlCharacters)
{
    // The inputs cover a backslash in the file name, quotes in the subject, and a newline, a tab
    // and a non-ASCII letter in the message.
    const std::vector<TDODFinding> Findings = {
        {"a\\b.dod", "View \"X\"", "Zeile 1\nZeile 2\tÄ", TDODFindingSeverity::fsWarning},
        {"c.dod", "Definition", "kaputt", TDODFindingSeverity::fsError},
    };
    EXPECT_EQ(
        FindingsToJson(Findings),
        "[\n  {\"file\": \"a\\\\b.dod\", \"subject\": \"View \\\"X\\\"\", \"severity\": \"warning\", "
        "\"message\": \"Zeile 1\\u000aZeile 2\\u0009Ä\"},\n"
        "  {\"file\": \"c.dod\", \"subject\": \"Definition\", \"severity\": \"error\", \"message\": \"kaputt\"}\n]");
    EXPECT_EQ(FindingsToJson({}), "[]");
}

TEST(DODToolVerifyOutputTest, FoldersGiveTheirDefinitionFilesAtAnyDepth)
{
    const fs::path Folder = nuvtest::ScratchFolder() / "Sammlung";
    fs::create_directories(Folder / "Unter");
    // a.DOD with an upper-case extension counts as a definition file and notiz.txt does not; c.dod
    // lies one folder down.
    for (const char* Name : {"b.dod", "a.DOD", "notiz.txt", "Unter/c.dod"})
        WriteFile(Folder / Name, "");
    const std::vector<std::string> Paths = {(Folder / "b.dod").string(), Folder.string(), "fehlt.dod"};
    // A file given directly is kept even when the folder lists it again, so b.dod appears twice. A
    // missing file is passed through for the verifier to report.
    const std::vector<std::string> Expected = {(Folder / "b.dod").string(), (Folder / "Unter/c.dod").string(),
                                               (Folder / "a.DOD").string(), (Folder / "b.dod").string(), "fehlt.dod"};
    // A folder's files in name order of their paths ("Unter/" sorts before "a").
    EXPECT_EQ(CollectDefinitionFiles(Paths), Expected);
    fs::remove_all(Folder);
}

TEST(DODToolVerifyOutputTest, WrongArgumentsGiveTheUsageLine)
{
    // The cases cover: no config, no file, an unknown --format value, --format without a value,
    // and an unknown option.
    const std::vector<std::vector<std::string>> Cases = {
        {"verify"},
        {"verify", "Artikel.dod"},
        {"verify", "--config", "AppConfig.ini"},
        {"verify", "--config", "AppConfig.ini", "--format", "xml", "Artikel.dod"},
        {"verify", "--config", "AppConfig.ini", "--format"},
        {"verify", "--config", "AppConfig.ini", "--schnell", "Artikel.dod"},
    };
    for (const auto& Args : Cases)
    {
        SCOPED_TRACE(Args.size());
        std::ostringstream Out, Err;
        EXPECT_EQ(RunDODTool(Args, Out, Err), DODToolUsage);
        EXPECT_TRUE(Err.str().starts_with("Aufruf: dodtool ")) << Err.str();
        EXPECT_EQ(Out.str(), "");
    }
    std::ostringstream Out, Err;
    // A missing configuration file is a failure, DODToolFailed, not a usage error, and its message
    // names the path as given.
    EXPECT_EQ(RunDODTool({"verify", "--config", "/nirgends/AppConfig.ini", "Artikel.dod"}, Out, Err), DODToolFailed);
    EXPECT_EQ(Err.str(), "Konfigurationsdatei '/nirgends/AppConfig.ini' existiert nicht\n");
}

} // namespace
