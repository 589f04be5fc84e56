#include "tools/dodtool/nuvDODTool.h"

#include "tools/dodtool/nuvDODToolRun.h"
#include "tools/dodtool/nuvDODToolVerify.h"

#include "dod/nuvDataObjectDefinition.h"
#include "foundation/nuvFileUtil.h"

#include <exception>
#include <optional>
#include <ostream>
#include <span>

namespace
{
constexpr const char* UsageLine =
    "usage: dodtool check FILE... | sql FILE [--view NAME] [--filter CONDITION]... | save IN OUT | "
    "run --config APPCONFIG FILE [--view NAME] [--filter CONDITION]... [--limit N] | "
    "verify --config APPCONFIG [--strict] [--format text|json] FILE|FOLDER... | --help";

constexpr const char* HelpText =
    "dodtool - check and inspect data object definition files (.dod)\n"
    "\n"
    "  dodtool check FILE...\n"
    "      Loads each file and prints \"FILE: OK\" or \"FILE: \" followed by the error message.\n"
    "      Exits with 1 when any file could not be loaded.\n"
    "  dodtool sql FILE [--view NAME] [--filter CONDITION]...\n"
    "      Loads the file, makes the view NAME active (default: the definition's main view), adds each\n"
    "      CONDITION as a filter and prints the select statement.\n"
    "      Exits with 1 and the message when the definition cannot be loaded or the SQL not be built.\n"
    "  dodtool save IN OUT\n"
    "      Loads IN and writes it to OUT in the library's format. OUT is replaced in one step, so a\n"
    "      failed save leaves an existing OUT as it was. Exits with 1 and the message on errors.\n"
    "  dodtool run --config APPCONFIG FILE [--view NAME] [--filter CONDITION]... [--limit N]\n"
    "      Starts on the configuration file APPCONFIG (as a program whose configuration folder holds it),\n"
    "      opens its main connection, loads FILE into a data object, makes the view NAME active, adds\n"
    "      each CONDITION as a filter and prints the rows (at most N) as CSV: a header of field names,\n"
    "      RFC 4180 quoting, CR LF line ends, numbers with \".\", dates yyyy-mm-dd, times hh:nn:ss,\n"
    "      booleans true/false. Exits with 1 and the message on any error.\n"
    "  dodtool verify --config APPCONFIG [--strict] [--format text|json] FILE|FOLDER...\n"
    "      Checks each definition (folders: every *.dod file in them, at any depth) against the database\n"
    "      of the main connection of APPCONFIG, in a read-only transaction: tables, columns, data types\n"
    "      and String widths, the main table's key and its key mode (generator, UID column length),\n"
    "      order-by and group-by fields, and every view's select statement, which the server prepares\n"
    "      without running it. Prints one line per finding, \"FILE: SUBJECT: MESSAGE\", and a summary;\n"
    "      --format json prints the findings as a JSON array instead. Exits with 1 when any error was\n"
    "      found; warnings (a String width below the column length) only with --strict.\n"
    "  dodtool --help\n"
    "      Shows this text.\n"
    "\n"
    "Exit codes: 0 success, 1 a definition or file error (verify: a finding), 2 wrong arguments.\n";

using TArgs = std::span<const std::string>;

/// The data object class a file is loaded for: its name without folder and extension, as data objects
/// find their definitions by class name.
std::string ClassNameOf(const std::string& AFileName)
{
    return ExtractFileJustName(AFileName);
}

void LoadDefinition(TnuvDataObjectDefinition& ADefinition, const std::string& AFileName)
{
    ADefinition.InitDefinition(ClassNameOf(AFileName), AFileName);
}

/// The message of the exception in flight.
std::string CurrentErrorMessage()
{
    try
    {
        throw;
    }
    catch (const std::exception& E)
    {
        return E.what();
    }
    catch (...)
    {
        return "unbekannter Fehler";
    }
}

int Usage(std::ostream& AErr)
{
    AErr << UsageLine << '\n';
    return DODToolUsage;
}

int RunCheck(TArgs AFiles, std::ostream& AOut)
{
    int Result = DODToolOK;
    for (const std::string& File : AFiles)
    {
        try
        {
            TnuvDataObjectDefinition Definition;
            LoadDefinition(Definition, File);
            AOut << File << ": OK\n";
        }
        catch (...)
        {
            AOut << File << ": " << CurrentErrorMessage() << '\n';
            Result = DODToolFailed;
        }
    }
    return Result;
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
        if (AOptions.View)
            Definition.SelectActiveView(*AOptions.View);
        for (const std::string& Filter : AOptions.Filters)
            Definition.FilterAdd(Filter);
        AOut << WithLineBreaks(Definition.GetSQLSelect()) << '\n';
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

int RunDODTool(const std::vector<std::string>& AArgs, std::ostream& AOut, std::ostream& AErr)
{
    if (AArgs.empty())
        return Usage(AErr);
    const std::string& Command = AArgs.front();
    const TArgs Rest = TArgs(AArgs).subspan(1);
    if (Command == "--help" || Command == "-h" || Command == "help")
    {
        AOut << HelpText;
        return DODToolOK;
    }
    if (Command == "check" && !Rest.empty())
        return RunCheck(Rest, AOut);
    if (Command == "sql")
    {
        const std::optional<TSqlOptions> Options = ParseSqlOptions(Rest);
        return Options ? RunSql(*Options, AOut, AErr) : Usage(AErr);
    }
    if (Command == "run")
        return RunDODToolRun(Rest, AOut, AErr, UsageLine);
    if (Command == "verify")
        return RunDODToolVerify(Rest, AOut, AErr, UsageLine);
    if (Command == "save" && Rest.size() == 2)
        return RunSave(Rest[0], Rest[1], AErr);
    return Usage(AErr);
}
