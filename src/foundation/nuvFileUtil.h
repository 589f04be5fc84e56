#pragma once

#include "foundation/nuvOSProcedures.h" // GetTempPath belongs to both units

#include <string>
#include <string_view>

namespace nuv
{

/// The file name without folder and extension: the part after the last "/" or "\" (or after a drive
/// colon "X:"), shortened by its extension (from the last dot on). "C:\Daten\Kunden.dod" gives
/// "Kunden", "Archiv.2024.dod" "Archiv.2024", "Liste." "Liste".
std::string ExtractFileJustName(std::string_view AFileName);

/// True when the path has at least 3 characters and begins with two backslashes (a UNC path).
bool IsNetworkPath(std::string_view APath);

/// Creates every missing folder along the path, one level at a time, with "/" as separator; empty
/// levels are skipped and a leading "/" keeps the path absolute. Existing folders are left alone.
/// Raises Exception "CreatePath: Kann Verzeichnis '<folder>' nicht anlegen" naming the level that could
/// not be created; the levels created before it stay. An empty path does nothing.
void CreatePath(std::string_view APath);

/// Makes AFolder a folder that only the user can use, for files that hold private data in a shared place
/// such as the temporary folder: creates it with mode 0700 when missing (its parent must exist), and
/// takes away the rights of others from a folder of the user's own. Raises Exception
/// "Verzeichnis '<folder>' kann nicht sicher verwendet werden: <reason>" for a symbolic link, something
/// that is no folder, or a folder that belongs to another user (who could swap the files in it).
void CreatePrivateFolder(const std::string& AFolder);

/// Opens AFileName for appending without following a symbolic link, creating it with mode 0600 when
/// missing; an existing file of the user's own loses the rights of others. Returns the handle, or -1 (errno
/// set) for a link, something that is no regular file, or a file that belongs to another user.
int OpenPrivateFileForAppend(const std::string& AFileName);

/// The text without the characters "\", "/", "<", ">", "|" and ":".
std::string GetValidFilename(std::string_view AText);

/// Replaces the file AFileName by AContent so that it is never left mixed: the bytes go to a new temporary
/// file with a short name in the same folder, which is flushed to disk and then renamed over the target.
/// Symbolic links are followed to the end of their chain, so the file they point to is replaced and every
/// link stays; in a sticky folder that everybody may write (the shared temporary folder), a link is followed
/// only when it belongs to the user or to the folder's owner, as the kernel does. Only a regular file (or a
/// new one) is written, and only one the user may write. The new file gets the existing file's owner,
/// group, permissions and extended attributes (its access control list among them); a new one gets 0666
/// less the umask. A file with further hard links, or whose owner, group or extended attributes a new file
/// cannot be given, is rewritten in place instead: its old content is first copied to a synced backup
/// ".nuv-<inode>.bak" beside it, which is removed once the new content is synced, so that a save killed in
/// between leaves the old content whole there (the next save of the file keeps that backup until it
/// succeeds). Temporary files left behind by the user's killed saves (their process is gone) are removed.
/// Raises EOSError "Datei '<name>' kann nicht gespeichert werden: <reason>" when any step fails; the
/// previous file is then unchanged (or, in place, whole in the backup) and no temporary file is left.
void SaveTextFileAtomically(const std::string& AFileName, std::string_view AContent);

} // namespace nuv
