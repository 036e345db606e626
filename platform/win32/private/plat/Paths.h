// Windows paths in the machine root: the one place where a path the suite's code
// names (UTF-16, drive letters, '\' or '/') becomes a host path, and back.
//
// Drive X: is "<root>/x" (C: is created on first use; other drives exist when
// their folder does). Relative paths resolve against the process's current
// directory. "." and ".." resolve lexically; climbing above a drive's root is
// refused with ERROR_PATH_NOT_FOUND. Each component is matched against the
// existing entries without regard to case (an exact match wins); names that do
// not exist keep the case they were given.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/Paths.h"
#include "win32/types.h"

namespace plat {

// A full Windows path split into its drive and components ("C:\a\b" is 'C',
// {"a", "b"}), or a device name ("\\.\COM3", "\\?\usb#...", "\\.\NUL").
struct WindowsPath {
    bool device = false;
    std::u16string deviceName;  // as given, for devices
    WCHAR drive = u'C';         // upper case
    std::vector<std::u16string> parts;
    bool trailingSeparator = false;  // the path as given ended in '\' or '/'
    // "C:\a\b" (with a trailing '\' when asked and there are parts).
    std::u16string Text(bool withTrailingSeparator = false) const;
};

// Lexical resolution against the current directory; errors: ERROR_PATH_NOT_FOUND
// (empty, or climbing above the root), ERROR_BAD_NETPATH (UNC names),
// ERROR_FILENAME_EXCED_RANGE (over 32767 characters). Each component loses its
// trailing dots and spaces, as on Windows. A reserved name (NUL, CON, PRN, AUX,
// COM1-9, LPT1-9, with any extension) in the last place is the device "\\.\NAME".
PLATFORM_API DWORD ParseWindowsPath(std::u16string_view path, WindowsPath& out);

// A Windows path mapped onto the host.
struct HostPath {
    WindowsPath windows;
    std::string host;           // "<root>/c/Real/Case/name"
    bool exists = false;        // the path names an existing entry
    bool parentExists = false;  // every folder above the last component exists
    bool isDirectory = false;   // exists and is a folder
    bool isDriveRoot = false;   // "X:\" itself
};

// Errors as ParseWindowsPath, plus ERROR_INVALID_NAME for characters Windows does
// not allow in names (wildcards included) and for device names, and
// ERROR_PATH_NOT_FOUND for a drive that does not exist.
PLATFORM_API DWORD MapWindowsPath(std::u16string_view path, HostPath& out);
// The host folder of a drive letter (whether or not it exists).
PLATFORM_API std::string DriveHostPath(WCHAR letter);

// Names compare as Windows compares them: each UTF-16 unit upper-cased.
PLATFORM_API WCHAR UpcaseChar(WCHAR c);
PLATFORM_API bool NamesEqualNoCase(std::u16string_view a, std::u16string_view b);
PLATFORM_API int CompareNamesNoCase(std::u16string_view a, std::u16string_view b);

// Opens a device name for CreateFile. An opener answers nullptr for a name that is
// not its own (the next opener is asked), INVALID_HANDLE_VALUE with the last error
// set when opening its device failed, or the handle of the device's object (an
// IoObject of plat/FileObject.h, so ReadFile and WriteFile reach it). Without an
// opener that takes the name, CreateFile fails with ERROR_FILE_NOT_FOUND.
using DeviceOpener = std::function<HANDLE(std::u16string_view path, DWORD access, DWORD share,
                                          DWORD disposition, DWORD flags)>;
PLATFORM_API int RegisterDeviceOpener(DeviceOpener opener);
// The opener of the device tree's interface paths, asked before every registered
// one; the devices room sets it when the library starts.
void SetInterfaceOpener(DeviceOpener opener);
PLATFORM_API void UnregisterDeviceOpener(int id);
PLATFORM_API HANDLE OpenDevice(std::u16string_view path, DWORD access, DWORD share,
                               DWORD disposition, DWORD flags);

// The process's current directory as a full Windows path ("C:\" at start).
PLATFORM_API std::u16string CurrentDirectory();
// The well-known folders, created on first use: "C:\WINDOWS",
// "C:\WINDOWS\system32", "C:\WINDOWS\TEMP".
PLATFORM_API std::u16string WindowsFolder();
PLATFORM_API std::u16string SystemFolder();
PLATFORM_API std::u16string TempFolder();

// Forgets the current directory (back to "C:\"), for tests.
PLATFORM_API void ResetPathState();

}  // namespace plat
