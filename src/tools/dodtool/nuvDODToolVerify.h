#pragma once

#include "dataobject/nuvDODVerifier.h"

#include <iosfwd>
#include <span>
#include <string>
#include <vector>

namespace nuv
{

/// The definition files of APaths: a file as given, a folder's "*.dod" files at any depth, each folder's
/// files in name order.
std::vector<std::string> CollectDefinitionFiles(std::span<const std::string> APaths);

/// The findings as a JSON array of objects with "file", "subject", "severity" ("error" or "warning")
/// and "message".
std::string FindingsToJson(const std::vector<TDODFinding>& AFindings);

/// "dodtool verify --config APPCONFIG [--strict] [--format text|json] FILE|FOLDER...": starts on
/// APPCONFIG (as "run" does), checks every definition file against the main connection's database in a
/// read-only transaction that is rolled back, and writes the findings to AOut: as text one line
/// "FILE: SUBJECT: MESSAGE" each (warnings with "Warnung: " before the message) and a summary line; as
/// JSON the array of FindingsToJson only. Returns 0 without errors, 1 with any error (with --strict also
/// with any warning) or when the start-up fails (its message on AErr), 2 for wrong arguments (after
/// writing AUsage to AErr). AArgs are the arguments after "verify".
int RunDODToolVerify(std::span<const std::string> AArgs, std::ostream& AOut, std::ostream& AErr, const char* AUsage);

} // namespace nuv
