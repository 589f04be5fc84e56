/*
 * Implements "dodtool verify": the arguments are parsed, the application is started on the given
 * configuration, the paths are expanded to definition files, and every file is checked inside one
 * read-only transaction. RunDODToolVerify calls the helpers in that order: ParseVerifyOptions,
 * start-up, CollectDefinitionFiles, VerifyAll, then WriteText or FindingsToJson, and finally
 * Failed for the exit code. The verifier appends to one findings vector, file after file, so
 * findings come out in file order.
 */
#include "tools/dodtool/nuvDODToolVerify.h"

#include "tools/dodtool/nuvDODTool.h"

#include "app/modMain.h"
#include "app/nuvAppServiceProviderDB.h"
#include "dal/nuvDALConnection.h"
#include "foundation/nuvString.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <ostream>

namespace nuv
{

namespace
{

namespace fs = std::filesystem;

// The messages of verify (our own wording, in the style of the library's messages).
constexpr const char* SVerifySummary = "%s Definitionen geprüft: %s Fehler, %s Warnungen";
constexpr const char* SVerifyWarning = "Warnung: ";

} // namespace

// ---------------------------------------------------------------------------------------------------------

std::vector<std::string> CollectDefinitionFiles(std::span<const std::string> APaths)
{
    std::vector<std::string> Result;
    for (const std::string& Path : APaths)
    {
        std::error_code Error;
        // A path that does not exist or cannot be examined is not a folder either, so it is kept
        // as given.
        if (!fs::is_directory(Path, Error))
        {
            Result.push_back(Path);
            continue;
        }
        std::vector<std::string> Found;
        // The error_code overloads make a folder that cannot be read yield fewer entries instead
        // of throwing.
        for (const auto& Entry : fs::recursive_directory_iterator(Path, Error))
            if (Entry.is_regular_file(Error) && SameText(Entry.path().extension().string(), ".dod"))
                Found.push_back(Entry.path().string());
        // Only the files found under one folder argument are sorted, by full path; the arguments
        // keep their given order, so "b.dod dir" yields b.dod before every file under dir.
        std::sort(Found.begin(), Found.end());
        Result.insert(Result.end(), Found.begin(), Found.end());
    }
    return Result;
}

namespace
{

std::string JsonString(const std::string& AText)
{
    std::string Result = "\"";
    for (const char C : AText)
    {
        if (C == '"' || C == '\\')
            (Result += '\\') += C;
        else if (static_cast<unsigned char>(C) < 0x20)
        {
            char Escape[8];
            std::snprintf(Escape, sizeof Escape, "\\u%04x", static_cast<unsigned>(C));
            Result += Escape;
        }
        else
            Result += C;
    }
    return Result + '"';
}

const char* SeverityName(TDODFindingSeverity ASeverity)
{
    return ASeverity == TDODFindingSeverity::fsWarning ? "warning" : "error";
}

} // namespace

std::string FindingsToJson(const std::vector<TDODFinding>& AFindings)
{
    std::string Result = "[";
    for (std::size_t I = 0; I < AFindings.size(); ++I)
    {
        const TDODFinding& Finding = AFindings[I];
        // Each object goes on its own line, indented by two blanks. An empty list gives "[]",
        // otherwise the closing bracket gets a line of its own.
        Result += I ? ",\n  " : "\n  ";
        Result += "{\"file\": " + JsonString(Finding.File) + ", \"subject\": " + JsonString(Finding.Subject) +
                  ", \"severity\": \"" + SeverityName(Finding.Severity) +
                  "\", \"message\": " + JsonString(Finding.Message) + "}";
    }
    return Result + (AFindings.empty() ? "]" : "\n]");
}

// ---------------------------------------------------------------------------------------------------------

namespace
{

struct TVerifyOptions
{
    std::string Config;
    bool Strict = false;
    bool Json = false;
    std::vector<std::string> Paths;
};

/// The options of "verify"; none for arguments it does not understand.
std::optional<TVerifyOptions> ParseVerifyOptions(std::span<const std::string> AArgs)
{
    TVerifyOptions Result;
    // A second --format is refused, as is a second --config, because Config is then no longer
    // empty.
    bool HaveFormat = false;
    for (std::size_t I = 0; I < AArgs.size(); ++I)
    {
        const std::string& Arg = AArgs[I];
        const bool HasValue = I + 1 < AArgs.size();
        // An option takes a value only when one follows, so "--config" as the last argument falls
        // through to the refusal below, as does an empty argument or any unknown "--" option.
        if (Arg == "--config" && HasValue && Result.Config.empty())
            Result.Config = AArgs[++I];
        else if (Arg == "--strict")
            Result.Strict = true;
        else if (Arg == "--format" && HasValue && !HaveFormat && (AArgs[I + 1] == "text" || AArgs[I + 1] == "json"))
        {
            Result.Json = AArgs[++I] == "json";
            HaveFormat = true;
        }
        else if (!Arg.empty() && !Arg.starts_with("--"))
            Result.Paths.push_back(Arg);
        else
            return std::nullopt;
    }
    if (Result.Config.empty() || Result.Paths.empty())
        return std::nullopt;
    return Result;
}

/// Runs the checks in a read-only transaction, which is rolled back: verify never writes.
std::vector<TDODFinding> VerifyAll(TnuvDALConnection& AConnection, const std::vector<std::string>& AFiles)
{
    std::vector<TDODFinding> Findings;
    // Both paths roll back, so the connection is never left inside the transaction, even when the
    // verifier throws.
    AConnection.TranStartReadOnly();
    try
    {
        TDODVerifier Verifier(AConnection);
        for (const std::string& File : AFiles)
            Verifier.VerifyFile(File, Findings);
    }
    catch (...)
    {
        AConnection.TranRollback();
        throw;
    }
    AConnection.TranRollback();
    return Findings;
}

void WriteText(std::ostream& AOut, const std::vector<TDODFinding>& AFindings, std::size_t AFileCount)
{
    std::size_t Errors = 0;
    for (const TDODFinding& Finding : AFindings)
    {
        const bool Warning = Finding.Severity == TDODFindingSeverity::fsWarning;
        // Every finding that is no warning counts as an error, and the warnings are the rest, so
        // the summary adds up to AFindings.size().
        Errors += Warning ? 0 : 1;
        AOut << Finding.File << ": " << Finding.Subject << ": " << (Warning ? SVerifyWarning : "") << Finding.Message
             << '\n';
    }
    AOut << nuvFormat(SVerifySummary,
                      {std::to_string(AFileCount), std::to_string(Errors), std::to_string(AFindings.size() - Errors)})
         << '\n';
}

bool Failed(const std::vector<TDODFinding>& AFindings, bool AStrict)
{
    // With --strict any finding fails the run; otherwise only a finding of severity fsError does.
    return std::any_of(AFindings.begin(), AFindings.end(), [AStrict](const TDODFinding& AFinding) {
        return AStrict || AFinding.Severity == TDODFindingSeverity::fsError;
    });
}

} // namespace

int RunDODToolVerify(std::span<const std::string> AArgs, std::ostream& AOut, std::ostream& AErr, const char* AUsage)
{
    const std::optional<TVerifyOptions> Options = ParseVerifyOptions(AArgs);
    if (!Options)
    {
        AErr << AUsage << '\n';
        return 2;
    }
    try
    {
        // Main must live until VerifyAll returns, because the connection belongs to its service
        // provider.
        TdmMain Main;
        Main.SetAppConfigFile(Options->Config);
        Main.ActionStartup();
        const std::vector<std::string> Files = CollectDefinitionFiles(Options->Paths);
        const std::vector<TDODFinding> Findings = VerifyAll(*Main.ServiceProvider()->Connection(), Files);
        errno = 0; // the reason of a failing write, not of an earlier call
        if (Options->Json)
            AOut << FindingsToJson(Findings) << '\n';
        else
            WriteText(AOut, Findings, Files.size());
        FlushDODToolOutput(AOut);
        // The exit code is decided only after the output is flushed; a throw from start-up,
        // checking or flushing ends in the catch below with 1.
        return Failed(Findings, Options->Strict) ? 1 : 0;
    }
    catch (const std::exception& Error)
    {
        AErr << Error.what() << '\n';
        return 1;
    }
}

} // namespace nuv
