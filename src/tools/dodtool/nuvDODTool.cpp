/*
 * Dispatches a dodtool command line on its first argument: check, sql and save are handled here,
 * run and verify are handed on, and every outcome becomes exit code 0, 1 or 2. Each command loads
 * a definition from the given path, with the file's base name as the class name, and turns any
 * failure into a message and exit code 1 instead of an exception. Output errors are caught by
 * clearing errno before the writes and then flushing AOut, so a full disk or a closed pipe is
 * reported with its system reason and never counts as success.
 */
#include "tools/dodtool/nuvDODTool.h"

#include "tools/dodtool/nuvDODToolRun.h"
#include "tools/dodtool/nuvDODToolVerify.h"

#include "dod/nuvDODCheck.h"
#include "dod/nuvDataObjectDefinition.h"
#include "foundation/nuvFileUtil.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <optional>
#include <ostream>
#include <span>
#include <stdexcept>

namespace nuv
{

namespace
{
// Written to AErr for any argument list that the dispatcher or a command's parser rejects; run and
// verify get it too, so they report their usage errors the same way.
constexpr const char* UsageLine =
    "Aufruf: dodtool check FILE... | sql FILE [--view NAME] [--filter CONDITION]... | save IN OUT | "
    "run --config APPCONFIG FILE [--view NAME] [--filter CONDITION]... [--limit N] | "
    "verify --config APPCONFIG [--strict] [--format text|json] FILE|FOLDER... | --help | --version";

// Printed for "--help", "-h" and "help" whatever follows them; the exit codes listed at the end
// are the values of DODToolOK, DODToolFailed and DODToolUsage.
constexpr const char* HelpText =
    "dodtool - Dateien mit Datenobjekt-Definitionen (.dod) prüfen und untersuchen\n"
    "\n"
    "  dodtool check FILE...\n"
    "      Lädt jede Datei und gibt \"FILE: OK\" aus oder \"FILE: \" gefolgt von der Fehlermeldung.\n"
    "      Werte, die das Format nicht kennt (ein Datentyp oder eine Join-Art), bleiben beim Laden erhalten\n"
    "      und werden je Zeile als \"FILE:ZEILE:SPALTE: SUBJECT: MESSAGE\" gemeldet.\n"
    "      Endet mit 1, wenn eine Datei nicht geladen werden konnte oder einen Fehler enthält.\n"
    "  dodtool sql FILE [--view NAME] [--filter CONDITION]...\n"
    "      Lädt die Datei, macht die View NAME aktiv (ohne Angabe die Haupt-View der Definition), fügt\n"
    "      jede CONDITION als Filter hinzu und gibt das Select Statement aus.\n"
    "      Endet mit 1 und der Meldung, wenn die Definition nicht geladen oder das SQL nicht erstellt\n"
    "      werden kann.\n"
    "  dodtool save IN OUT\n"
    "      Lädt IN und schreibt es im Format der Bibliothek nach OUT. OUT wird in einem Schritt ersetzt,\n"
    "      ein fehlgeschlagenes Speichern lässt ein vorhandenes OUT also unverändert. Endet bei Fehlern\n"
    "      mit 1 und der Meldung.\n"
    "  dodtool run --config APPCONFIG FILE [--view NAME] [--filter CONDITION]... [--limit N]\n"
    "      Startet mit der Konfigurationsdatei APPCONFIG (wie ein Programm, in dessen\n"
    "      Konfigurationsordner sie liegt), öffnet deren Hauptverbindung, lädt FILE in ein Datenobjekt,\n"
    "      macht die View NAME aktiv, fügt jede CONDITION als Filter hinzu und gibt die Zeilen (höchstens\n"
    "      N) als CSV aus: eine Kopfzeile mit den Feldnamen, Anführungszeichen nach RFC 4180, Zeilenenden\n"
    "      CR LF, Zahlen mit \".\", Datumswerte yyyy-mm-dd, Uhrzeiten hh:nn:ss, Wahrheitswerte\n"
    "      true/false. Endet bei jedem Fehler mit 1 und der Meldung.\n"
    "  dodtool verify --config APPCONFIG [--strict] [--format text|json] FILE|FOLDER...\n"
    "      Prüft jede Definition (bei Ordnern jede *.dod-Datei darin, in beliebiger Tiefe) gegen die\n"
    "      Datenbank der Hauptverbindung von APPCONFIG, in einer Nur-Lese-Transaktion: Tabellen, Spalten,\n"
    "      Datentypen und String-Breiten, den Schlüssel der Haupttabelle und seinen Modus (Generator,\n"
    "      Länge der UID-Spalte), Order-By- und Group-By-Felder sowie das Select Statement jeder View,\n"
    "      das der Server vorbereitet, ohne es auszuführen. Gibt je Befund eine Zeile\n"
    "      \"FILE: SUBJECT: MESSAGE\" und eine Zusammenfassung aus; --format json gibt die Befunde\n"
    "      stattdessen als JSON-Array aus. Endet mit 1, wenn ein Fehler gefunden wurde; Warnungen (eine\n"
    "      String-Breite unter der Spaltenlänge) nur mit --strict.\n"
    "  dodtool --help\n"
    "      Zeigt diesen Text.\n"
    "  dodtool --version\n"
    "      Gibt \"dodtool\" und die Version aus.\n"
    "\n"
    "Rückgabewerte: 0 Erfolg, 1 ein Fehler in einer Definition oder Datei (verify: ein Befund), 2 falsche\n"
    "Argumente.\n";

using TArgs = std::span<const std::string>;

/// The data object class a file is loaded for: its name without folder and extension, as data objects
/// find their definitions by class name.
std::string ClassNameOf(const std::string& AFileName)
{
    return ExtractFileJustName(AFileName);
}

void LoadDefinition(TnuvDataObjectDefinition& ADefinition, const std::string& AFileName)
{
    // Both the class name and the full path go to InitDefinition: the file is read from the path
    // as given on the command line, while the class comes from the base name.
    ADefinition.InitDefinition(ClassNameOf(AFileName), AFileName);
}

/// The message of the exception in flight.
std::string CurrentErrorMessage()
{
    try
    {
        // The bare throw rethrows the exception being handled, so this may be called only inside a
        // catch handler; outside one the rethrow ends the program through std::terminate.
        throw;
    }
    catch (const std::exception& E)
    {
        return E.what();
    }
    catch (...)
    {
        // Exceptions not derived from std::exception carry no text, so they get a fixed German
        // message like the tool's other user-facing text.
        return "unbekannter Fehler";
    }
}

/// AResult when AOut took all output; otherwise DODToolFailed with the message on AErr.
int FinishOutput(int AResult, std::ostream& AOut, std::ostream& AErr)
{
    try
    {
        // Only the flush makes buffered output reach the device, so a write error that the earlier
        // << calls merely buffered shows up here as an exception; it replaces AResult with
        // DODToolFailed even when AResult was DODToolOK.
        FlushDODToolOutput(AOut);
        return AResult;
    }
    catch (const std::exception& E)
    {
        AErr << E.what() << '\n';
        return DODToolFailed;
    }
}

int Usage(std::ostream& AErr)
{
    AErr << UsageLine << '\n';
    return DODToolUsage;
}

/// One line "FILE:LINE:COLUMN: SUBJECT: MESSAGE", without line and column where the place is not known.
void WriteFinding(std::ostream& AOut, const TDODFinding& AFinding)
{
    AOut << AFinding.File;
    if (AFinding.Position.IsKnown())
        AOut << ':' << AFinding.Position.Line << ':' << AFinding.Position.Column;
    AOut << ": " << AFinding.Subject << ": " << AFinding.Message << '\n';
}

// Each file is handled on its own, so one failing file does not stop the others; load errors and
// findings both go to AOut, not AErr, which keeps the per-file report in one stream.
int RunCheck(TArgs AFiles, std::ostream& AOut, std::ostream& AErr)
{
    int Result = DODToolOK;
    for (const std::string& File : AFiles)
    {
        try
        {
            // A fresh definition for each file keeps one file's state out of the next.
            TnuvDataObjectDefinition Definition;
            LoadDefinition(Definition, File);
            const std::vector<TDODFinding> Findings = CheckDefinition(Definition, File);
            for (const TDODFinding& Finding : Findings)
                WriteFinding(AOut, Finding);
            // A file counts as OK only when it loaded and CheckDefinition returned no finding; any
            // finding makes the exit code 1.
            if (Findings.empty())
                AOut << File << ": OK\n";
            else
                Result = DODToolFailed;
        }
        catch (...)
        {
            AOut << File << ": " << CurrentErrorMessage() << '\n';
            Result = DODToolFailed;
        }
    }
    // Result stays 1 once any file failed; the final flush can still turn 0 into 1.
    return FinishOutput(Result, AOut, AErr);
}

struct TSqlOptions
{
    std::string File;
    std::optional<std::string> View;
    std::vector<std::string> Filters;
};

/// The options of "sql"; none for arguments it does not understand.
std::optional<TSqlOptions> ParseSqlOptions(TArgs AArgs)
{
    TSqlOptions Result;
    bool HaveFile = false;
    for (std::size_t I = 0; I < AArgs.size(); ++I)
    {
        const std::string& Arg = AArgs[I];
        const bool HasValue = I + 1 < AArgs.size();
        // Options may stand before or after the file: "a.dod --view V --filter x=1 --filter y=2"
        // gives File "a.dod", View "V" and two filters in order. A second --view, a --view or
        // --filter as the last argument, a second file or any unknown "--" option reaches the last
        // branch and makes the whole line a usage error.
        if (Arg == "--view" && HasValue && !Result.View)
            Result.View = AArgs[++I];
        else if (Arg == "--filter" && HasValue)
            Result.Filters.push_back(AArgs[++I]);
        else if (!HaveFile && !Arg.starts_with("--"))
        {
            Result.File = Arg;
            HaveFile = true;
        }
        else
            return std::nullopt;
    }
    // Options without a file are a usage error, not a load error.
    if (!HaveFile)
        return std::nullopt;
    return Result;
}

/// AText with every CR LF written as a plain LF, the line break of the terminal and of text files here.
std::string WithLineBreaks(const std::string& AText)
{
    std::string Result;
    Result.reserve(AText.size());
    for (std::size_t I = 0; I < AText.size(); ++I)
    {
        // Only a CR directly followed by LF is dropped: "a\r\nb" becomes "a\nb", while a lone CR
        // as in "a\rb" is kept.
        if (AText[I] == '\r' && I + 1 < AText.size() && AText[I + 1] == '\n')
            continue;
        Result += AText[I];
    }
    return Result;
}

int RunSql(const TSqlOptions& AOptions, std::ostream& AOut, std::ostream& AErr)
{
    try
    {
        TnuvDataObjectDefinition Definition;
        LoadDefinition(Definition, AOptions.File);
        // Without --view the definition keeps the view that is active after loading.
        if (AOptions.View)
            Definition.SelectActiveView(*AOptions.View);
        for (const std::string& Filter : AOptions.Filters)
            Definition.FilterAdd(Filter);
        // errno is cleared right before the output, so a failing write reports its own reason in
        // CheckDODToolOutput and not one left over from loading.
        errno = 0;
        AOut << WithLineBreaks(Definition.GetSQLSelect()) << '\n';
        // Flushing inside the try sends an output error down the same path as a load or SQL error:
        // its message on AErr and DODToolFailed.
        FlushDODToolOutput(AOut);
        return DODToolOK;
    }
    catch (...)
    {
        AErr << CurrentErrorMessage() << '\n';
        return DODToolFailed;
    }
}

int RunSave(const std::string& AIn, const std::string& AOut, std::ostream& AErr)
{
    try
    {
        TnuvDataObjectDefinition Definition;
        LoadDefinition(Definition, AIn);
        // Nothing is written to AOut, so save needs no output check; its only output is the file
        // OUT.
        Definition.SaveToFile(AOut);
        return DODToolOK;
    }
    catch (...)
    {
        AErr << CurrentErrorMessage() << '\n';
        return DODToolFailed;
    }
}
} // namespace

void CheckDODToolOutput(const std::ostream& AOut)
{
    // A stream tests false once failbit or badbit is set, which a failed write or flush leaves in
    // place; the strerror text is appended only when errno is nonzero, as it is for EPIPE when a
    // pipe closes while SIGPIPE is ignored.
    if (!AOut)
        throw std::runtime_error("Die Ausgabe kann nicht geschrieben werden" +
                                 (errno != 0 ? ": " + std::string(std::strerror(errno)) : std::string()));
}

void FlushDODToolOutput(std::ostream& AOut)
{
    AOut.flush();
    CheckDODToolOutput(AOut);
}

int RunDODTool(const std::vector<std::string>& AArgs, std::ostream& AOut, std::ostream& AErr)
{
    // No arguments at all are a usage error.
    if (AArgs.empty())
        return Usage(AErr);
    const std::string& Command = AArgs.front();
    const TArgs Rest = TArgs(AArgs).subspan(1);
    // Help is matched before every other command and ignores any further arguments.
    if (Command == "--help" || Command == "-h" || Command == "help")
    {
        errno = 0;
        AOut << HelpText;
        return FinishOutput(DODToolOK, AOut, AErr);
    }
    // "--version" takes no further argument; "--version x" falls through to the usage line.
    if (Command == "--version" && Rest.empty())
    {
        errno = 0;
        AOut << "dodtool " << NUV_VERSION << '\n';
        return FinishOutput(DODToolOK, AOut, AErr);
    }
    // "check" without a file is a usage error rather than an empty success.
    if (Command == "check" && !Rest.empty())
    {
        errno = 0;
        return RunCheck(Rest, AOut, AErr);
    }
    if (Command == "sql")
    {
        const std::optional<TSqlOptions> Options = ParseSqlOptions(Rest);
        return Options ? RunSql(*Options, AOut, AErr) : Usage(AErr);
    }
    // run and verify parse their own options, print UsageLine for bad arguments and do their own
    // output checks.
    if (Command == "run")
        return RunDODToolRun(Rest, AOut, AErr, UsageLine);
    if (Command == "verify")
        return RunDODToolVerify(Rest, AOut, AErr, UsageLine);
    // save takes exactly two arguments, IN and OUT; any other count is a usage error.
    if (Command == "save" && Rest.size() == 2)
        return RunSave(Rest[0], Rest[1], AErr);
    return Usage(AErr);
}

} // namespace nuv
