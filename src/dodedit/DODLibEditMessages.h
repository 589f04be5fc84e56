#pragma once

namespace nuv
{

// The German texts of the editing model's exceptions (the model's and the file format's own messages are in
// dod/nuvDODMessages.h). Each "%s" is filled in order by nuvFormat (foundation/nuvString.h).

inline constexpr const char* SDODEditNextIDOverflow =
    "GenerateNextID: Integer-Überlauf, es sind keine Objekt-IDs mehr frei";
/// A definition file that cannot be opened for reading: the file name and the system's reason.
inline constexpr const char* SDODEditFileOpenFailed = "Datei \"%s\" kann nicht geöffnet werden. %s";
/// A definition file whose content cannot be loaded: the file name and the reader's message.
inline constexpr const char* SDODEditFileLoadFailed = "Datei \"%s\" kann nicht geladen werden. %s";

/// The name of an undo step, from the kind of object it changed first ("Tabellenfeld") and what it did.
inline constexpr const char* SDODEditStepAdd = "%s hinzufügen";
inline constexpr const char* SDODEditStepUpdate = "%s ändern";
inline constexpr const char* SDODEditStepDelete = "%s löschen";
inline constexpr const char* SDODEditObjectDOD = "Definition";
inline constexpr const char* SDODEditObjectTable = "Tabelle";
inline constexpr const char* SDODEditObjectTableField = "Tabellenfeld";
inline constexpr const char* SDODEditObjectView = "View";
inline constexpr const char* SDODEditObjectViewField = "Viewfeld";
inline constexpr const char* SDODEditObjectOrderBy = "Order-By-Eintrag";
inline constexpr const char* SDODEditObjectGroupBy = "Group-By-Eintrag";

} // namespace nuv
