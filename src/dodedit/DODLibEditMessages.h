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

} // namespace nuv
