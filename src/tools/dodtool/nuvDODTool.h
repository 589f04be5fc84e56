#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace nuv
{

/// Exit codes of dodtool.
inline constexpr int DODToolOK = 0;
inline constexpr int DODToolFailed = 1;
inline constexpr int DODToolUsage = 2;

/// Runs one dodtool command line (AArgs without the program name) and returns the exit code:
/// - "check FILE...": loads each file and writes "FILE: OK" or "FILE: <error message>" to AOut, one line
///   per file; a file that loads with problems (CheckDefinition) gets one line per problem instead,
///   "FILE:LINE:COLUMN: SUBJECT: MESSAGE" (without LINE:COLUMN where the place is not known). DODToolFailed
///   when any file failed or has an error.
/// - "sql FILE [--view NAME] [--filter CONDITION]...": loads the file, makes the view NAME active (the main
///   view otherwise), adds each condition as a filter and writes the select text to AOut, each CR LF as a
///   line break. Errors go to AErr with DODToolFailed.
/// - "save IN OUT": loads IN and writes it to OUT with the library's writer (the file is replaced in one
///   step). Errors go to AErr with DODToolFailed.
/// - "run --config APPCONFIG FILE [--view NAME] [--filter CONDITION]... [--limit N]": prints a view's rows
///   from the main connection of APPCONFIG as CSV (nuvDODToolRun.h).
/// - "verify --config APPCONFIG [--strict] [--format text|json] FILE|FOLDER...": checks definitions against
///   the main connection's database (nuvDODToolVerify.h).
/// - "--help": describes the commands on AOut.
/// - "--version": writes "dodtool <version of the project>" to AOut.
/// Wrong arguments write a usage line to AErr and give DODToolUsage. Output to AOut that cannot be written
/// completely (a full disk, a closed pipe) is an error of every command: DODToolFailed with the message of
/// CheckDODToolOutput on AErr. Never throws for bad input.
int RunDODTool(const std::vector<std::string>& AArgs, std::ostream& AOut, std::ostream& AErr);

/// Raises std::runtime_error "Die Ausgabe kann nicht geschrieben werden[: <reason>]" when AOut has failed;
/// the reason is errno's, so callers clear errno before the writes they check.
void CheckDODToolOutput(const std::ostream& AOut);
/// Flushes AOut and checks it (CheckDODToolOutput): the last piece of output can fail only here.
void FlushDODToolOutput(std::ostream& AOut);

} // namespace nuv
