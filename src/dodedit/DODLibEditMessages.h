#pragma once

namespace nuv
{

// The messages of the editing model (our own wording; the model's and the file format's messages come from
// dod/nuvDODMessages.h). Each "%s" is filled in order by FormatDODMessage.

inline constexpr const char* SDODEditNextIDOverflow =
    "GenerateNextID: Integer-Überlauf, es sind keine Objekt-IDs mehr frei";
/// A definition file that cannot be opened for reading: the file name and the system's reason.
inline constexpr const char* SDODEditFileOpenFailed = "Datei \"%s\" kann nicht geöffnet werden. %s";
/// A definition file whose content cannot be loaded: the file name and the reader's message.
inline constexpr const char* SDODEditFileLoadFailed = "Datei \"%s\" kann nicht geladen werden. %s";

} // namespace nuv
