#pragma once

#include "foundation/nuvException.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace nuv
{

/// Raised when a known folder cannot be determined.
class EGetWindowsPath : public EnuvException
{
  public:
    using EnuvException::EnuvException;
    const char* ClassName() const noexcept override { return "EGetWindowsPath"; }
};

/// A function that writes a zero-terminated path into a buffer of the given length.
using TGetPathFunction = std::function<void(std::size_t ABufferLength, char* ABuffer)>;

/// Calls APathFunction with a buffer of 260 characters and returns the text up to the terminating zero
/// (or the whole buffer when the function wrote none); the function's result is not examined.
std::string GetWindowsPath(const TGetPathFunction& APathFunction);

/// The temporary folder with a trailing "/": $TMPDIR when it is set and not empty, else the system's
/// default (/tmp).
std::string GetTempPath();

/// A folder of the user's own for the files the running programs keep (SQL trace, database client
/// configuration), with a trailing "/". Other users can neither create it first nor change it:
/// 1. $XDG_RUNTIME_DIR when it is an absolute path to a folder (not a link) of the user with mode 0700;
/// 2. else "nuv-user-<user id>" in the temporary folder, created with mode 0700 when missing and taken only when
///    it is then a folder (not a link) of the user with mode 0700 (one that another user made first is
///    passed by);
/// 3. else "nuv" in the user's cache folder ($XDG_CACHE_HOME, else ~/.cache), created for the user alone.
/// Raises EGetWindowsPath when the home folder is unknown, and CreatePrivateFolder's error when the last
/// folder cannot be used.
std::string GetUserRuntimePath();

/// Identifiers of known folders, in the registry form of their GUIDs (the same identifiers as on Windows).
inline constexpr std::string_view FOLDERID_RoamingAppData = "{3EB685DB-65F9-4CF6-A03A-E3EF65729F3D}";
inline constexpr std::string_view FOLDERID_LocalAppData = "{F1B32785-6FBA-4FCF-9D55-7B8E7F157091}";
inline constexpr std::string_view FOLDERID_Profile = "{5E6C858F-0E22-4760-9AFE-EA3317B67173}";

/// The path of a known folder for the current user, without trailing "/":
/// RoamingAppData is $XDG_CONFIG_HOME, else ~/.config; LocalAppData is $XDG_DATA_HOME, else
/// ~/.local/share; Profile is $HOME. An XDG variable that is not an absolute path is ignored, as the XDG
/// base directory rules demand. Raises EGetWindowsPath "GetFolderPath(<id>): der Pfad konnte nicht
/// ermittelt werden, Fehlercode ist <code>" for an unknown identifier (code -2147024809, E_INVALIDARG) or
/// when the home folder is unknown (code -2147024894, file not found).
std::string GetFolderPath(std::string_view AFolderID);

/// GetFolderPath(FOLDERID_RoamingAppData).
std::string GetUserAppDataRoaming();

/// Virtual key codes of the keys the programs ask for.
inline constexpr int VK_SHIFT = 0x10;
inline constexpr int VK_CONTROL = 0x11;
inline constexpr int VK_MENU = 0x12;

/// Answers whether a key (virtual key code) is held down at the moment of the call.
using TKeyStateFunction = std::function<bool(int AVirtualKey)>;

/// Installs the function that QueryKeyPressedStatus asks; the GUI installs one at start-up. An empty
/// function restores the default. Called from the main thread only.
void SetKeyStateFunction(TKeyStateFunction AFunction);

/// True when the key is held down now; false as long as no key state function is installed.
bool QueryKeyPressedStatus(int AVirtualKey);

} // namespace nuv
