#pragma once

// Private to the Firebird client: scripts of several statements, as isql runs them.

#include <string>
#include <string_view>
#include <vector>

namespace nuv
{

namespace nuvfb
{

/// Splits a script into statements at the terminator (";" unless changed with SET TERM), outside
/// quotes and comments. Raises EnuvDALDatabaseError for an unterminated string or comment.
std::vector<std::string> SplitScript(std::string_view AScript);

class TFbDatabase;

/// Runs a script in the database's default transaction: statements split by SplitScript (all are
/// checked before the first runs), "COMMIT [WORK]" / "ROLLBACK [WORK]" end the work so far and go on,
/// "SET SQL DIALECT n" and "SET AUTODDL ..." are understood. Outside an explicitly started transaction
/// each metadata statement (CREATE, ALTER, DROP ...) is committed at once, and
/// the work is committed at the end, or undone when a statement fails; inside one it stays part of it.
void RunScript(TFbDatabase& ADatabase, std::string_view AScript);

} // namespace nuvfb

} // namespace nuv
