#pragma once

// The checks a definition gets without a database: what dodtool check reports and what the definition
// editor lists while a definition is edited. The checks against a database build on the same findings
// (dal/nuvDODVerifier.h).

#include "dod/nuvDataObjectDefinition.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace nuv
{

enum class TDODFindingSeverity : std::uint8_t
{
    fsError,
    fsWarning,
};

/// The kind of definition item a finding concerns, so that a program can open its place.
enum class TDODFindingPlace : std::uint8_t
{
    fpDefinition, // the persistence settings or the definition as a whole
    fpTable,
    fpTableField,
    fpView,
    fpViewField,
};

/// One problem of a definition: the file, what it concerns as text ("Definition", "Tabelle <name>",
/// "Feld <alias>", "View <name>") and the message, with the item it concerns (Place and ItemName: the table
/// alias, the table field alias, the view name, or the view field's name with its view in ViewName) and its
/// place in the file where that is known.
struct TDODFinding
{
    std::string File;
    std::string Subject;
    std::string Message;
    TDODFindingSeverity Severity = TDODFindingSeverity::fsError;
    TDODFindingPlace Place = TDODFindingPlace::fpDefinition;
    std::string ItemName{};
    std::string ViewName{};
    TnuvDODefTextPosition Position{};
};

/// A text kept as the file had it although it names no member of its enumeration (TnuvDODefUnknownText).
struct TDODUnknownTextUse
{
    TDODFindingPlace Place = TDODFindingPlace::fpTable;
    /// The table's name, the table field's alias or the view field's name.
    std::string ItemName;
    /// The view of a view field.
    std::string ViewName;
    /// What the text stands for: "Join-Art" or "Datentyp".
    std::string_view What;
    std::string Text;
    /// The texts that would be known, quoted and separated by commas.
    std::string Allowed;
    TnuvDODefTextPosition Position;
};

/// The unknown enumeration texts of ADefinition, in the order of the file: tables, table fields, view fields.
std::vector<TDODUnknownTextUse> FindUnknownTexts(const TnuvDataObjectDefinition& ADefinition);

/// The item of AUse as a message names it: die Tabelle "Lieferant", das Tabellenfeld "KD_Nr", das Feld "KD_Nr"
/// der View "Main".
std::string UnknownTextItemPhrase(const TDODUnknownTextUse& AUse);

/// The problems of ADefinition that need no database, each an error naming AFile: every unknown enumeration
/// text. Empty for a sound definition.
std::vector<TDODFinding> CheckDefinition(const TnuvDataObjectDefinition& ADefinition, const std::string& AFile);

/// The finding for a file that cannot be loaded: the loader's message on one line, about the definition.
TDODFinding LoadFailureFinding(const std::string& AFile, std::string_view AMessage);

/// AText on one line: every line break becomes a blank (messages of servers and loaders span several lines).
std::string FindingOneLine(std::string_view AText);

} // namespace nuv
