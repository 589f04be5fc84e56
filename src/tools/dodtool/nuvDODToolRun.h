#pragma once

#include <iosfwd>
#include <span>
#include <string>

namespace nuv
{

/// "dodtool run --config APPCONFIG FILE [--view NAME] [--filter CONDITION]... [--limit N]": starts the
/// application services on APPCONFIG as a program whose configuration folder holds that file, loads the
/// definition FILE into a data object on the main connection, makes the view NAME active (the main view
/// otherwise), adds each CONDITION as a filter, and writes the rows to AOut as CSV: a header line of the
/// field names, then one line per row (at most N), RFC 4180 quoting, CR LF line ends. Values appear in
/// locale-independent forms: numbers with "." as decimal separator, dates yyyy-mm-dd, times hh:nn:ss,
/// date-times yyyy-mm-ddThh:nn:ss, booleans true/false, Null as an empty field.
/// AArgs are the arguments after "run". Returns 0, 1 with the message on AErr for any error, 2 for wrong
/// arguments (after writing AUsage to AErr).
int RunDODToolRun(std::span<const std::string> AArgs, std::ostream& AOut, std::ostream& AErr, const char* AUsage);

} // namespace nuv
