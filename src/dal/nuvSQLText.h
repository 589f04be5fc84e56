#pragma once

// Reads SQL texts the way a database server does: quoted texts, quoted names and comments are passed
// over whole, so that named parameters and statement ends are found only in the statement itself. The
// databases differ in a few details only, and these are data (TSQLDialect); the scanning is the same
// for every connection type.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace nuv
{

namespace nuvdal
{

/// What sets one database's SQL apart for the scanner.
struct TSQLDialect
{
    /// Characters that open and close a quoted name; a doubled one inside stands for itself.
    std::string_view NameQuotes;
    /// Whether "[...]" is a quoted name ("]]" inside stands for "]").
    bool BracketNames = false;
    /// Characters a parameter name may hold besides ASCII letters, digits and "_" (never as its first).
    std::string_view ExtraNameChars;
    /// Whether a "/*" inside a "/*" comment opens a nested one, so that the comment ends only at the "*/"
    /// that closes the outermost.
    bool NestedComments = false;
};

/// Firebird: "..." names; "$" belongs to names (RDB$RELATIONS); "[" opens an array subscript, no name.
inline constexpr TSQLDialect FirebirdSQL{"\"", false, "$", false};
/// SQL Server through ODBC: "..." and [...] names; "/*" comments nest.
inline constexpr TSQLDialect OdbcSQL{"\"", true, "", true};

enum class TSQLPartKind
{
    Statement, ///< one character of the statement itself
    QuotedText,
    QuotedName,
    Comment ///< "--" up to the line break (not included) or the end, "/*" up to its "*/"
};

struct TSQLPart
{
    TSQLPartKind Kind;
    std::size_t Length;
};

/// The part of ASQL that starts at APos (below ASQL.size()). Raises EnuvDALDatabaseError (SQLSTATE 42000)
/// "Nicht abgeschlossene Zeichenkette im SQL-Text (Zeile n)" for a quoted text that is not closed, and the
/// same for a quoted name ("Nicht abgeschlossener Bezeichner") and a "/*" comment ("Nicht abgeschlossener
/// Kommentar").
TSQLPart SQLPartAt(std::string_view ASQL, std::size_t APos, const TSQLDialect& ADialect);

/// The position of the first character at or after APos that is neither a blank nor part of a comment;
/// ASQL.size() when there is none. Raises as SQLPartAt for a "/*" comment that is not closed.
std::size_t SkipBlanksAndComments(std::string_view ASQL, std::size_t APos, const TSQLDialect& ADialect);

/// A statement text with its named parameters turned into the clients' positional markers.
struct TSQLParamText
{
    std::string SQL;                ///< the text with "?" in place of every parameter
    std::vector<std::string> Names; ///< the parameter names in marker order; a name used twice appears twice
};

/// Replaces every named parameter ":Name" outside quoted texts, quoted names and comments by "?". A name
/// starts with an ASCII letter or "_" and goes on with letters, digits, "_" and the dialect's further name
/// characters. A colon that follows a name character or another colon ("a::int", "LBL:x"), or that is not
/// followed by a name start (":1", ": A"), is part of the statement. Raises as SQLPartAt.
TSQLParamText TranslateNamedParams(std::string_view ASQL, const TSQLDialect& ADialect);

} // namespace nuvdal

} // namespace nuv
