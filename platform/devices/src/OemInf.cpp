// INF files copied into the system's INF folder as "oemN.inf", and the removal of
// such a driver package.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "difxapi.h"
#include "machine/Paths.h"
#include "machine/Unicode.h"
#include "plat/Ansi.h"
#include "win32/errors.h"
#include "win32/files.h"
#include "win32/setupapi_install.h"

namespace plat {
namespace {

// Copies an INF file into the "inf" folder of the Windows directory under a free "oemN.inf" name,
// and deletes such a copy again. No record links the two operations, so removal finds its file by
// folder and name, or failing that by comparing contents. SetupCopyOEMInfA reports failure through
// the last error, while DriverPackageUninstallA returns the error code itself. The helpers before
// them hold the rules for paths, names and attributes.
std::string InfFolder() {
    char windows[MAX_PATH] = {};
    UINT length = GetWindowsDirectoryA(windows, MAX_PATH);
    // With a buffer that is too small the call returns the size it needs, so a length of MAX_PATH
    // or more means nothing usable was written. Callers see failure as an empty string.
    if (length == 0 || length >= MAX_PATH) return {};
    return std::string(windows) + "\\inf";
}

bool Exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool IsFile(const std::string& path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::optional<std::string> Bytes(const std::string& path) {
    std::ifstream in(WindowsToHostPath(AnsiToWide(path)), std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Slashes are folded too, so that two spellings of one folder compare equal.
    for (char& c : text)
        if (c == '/') c = '\\';
    return text;
}

// "oemN.inf" with N a number of the INF folder.
bool IsOemName(const std::string& name) {
    std::string lower = Lower(name);
    // Eight characters is the shortest match, "oem0.inf"; with seven, "oem.inf", there would be no
    // digit between prefix and extension.
    if (lower.size() < 8 || lower.compare(0, 3, "oem") != 0 ||
        lower.compare(lower.size() - 4, 4, ".inf") != 0)
        return false;
    for (size_t i = 3; i < lower.size() - 4; ++i)
        if (!std::isdigit(static_cast<unsigned char>(lower[i]))) return false;
    return true;
}

// The installed copy of the package: the path itself when it is one, else the
// "oemN.inf" of the INF folder with the same bytes; empty when none.
std::string InstalledCopy(const std::string& path, const std::string& folder) {
    size_t slash = path.find_last_of("\\/");
    std::string parent = slash == std::string::npos ? "" : path.substr(0, slash);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // The folder comparison ignores case and slash direction: "C:/Windows/INF/oem3.inf" counts as
    // lying in "C:\Windows\inf" and is returned unchanged.
    if (Lower(parent) == Lower(folder) && IsOemName(name)) return path;
    std::optional<std::string> bytes = Bytes(path);
    if (!bytes) return {};
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((folder + "\\oem*.inf").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return {};
    std::string copy;
    do {
        std::string candidate = folder + "\\" + found.cFileName;
        // The wildcard also matches names such as "oemsetup.inf", so the digits are checked here.
        // In a do-while, continue still evaluates FindNextFileA, so the search moves on.
        if (!IsOemName(found.cFileName) || !IsFile(candidate)) continue;
        // A candidate that cannot be read yields nullopt and so never equals the bytes held here.
        // The first match ends the search.
        if (Bytes(candidate) == bytes) {
            copy = candidate;
            break;
        }
    } while (FindNextFileA(find, &found));
    FindClose(find);
    return copy;
}

bool Remove(const std::string& path) {
    // DeleteFileA refuses a read-only file, so the attributes are reset first.
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    return DeleteFileA(path.c_str());
}

}  // namespace
}  // namespace plat

using namespace plat;

BOOL WINAPI SetupCopyOEMInfA(PCSTR SourceInfFileName, PCSTR, DWORD OEMSourceMediaType,
                             DWORD CopyStyle, PSTR DestinationInfFileName,
                             DWORD DestinationInfFileNameSize, PDWORD RequiredSize,
                             PSTR* DestinationInfFileNameComponent) {
    if (!SourceInfFileName || OEMSourceMediaType > SPOST_URL ||
        (!DestinationInfFileName && DestinationInfFileNameSize)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Zero is the one style accepted; nothing has been touched when another is refused.
    if (CopyStyle != 0) {
        SetLastError(ERROR_INVALID_FLAGS);
        return FALSE;
    }
    if (!IsFile(SourceInfFileName)) {
        // A path that exists but is not a file is a directory, which is reported as access denied.
        SetLastError(Exists(SourceInfFileName) ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    std::string folder = InfFolder();
    if (folder.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    // The result is ignored because the folder usually exists; if it really cannot be made, the
    // copy below fails.
    CreateDirectoryA(folder.c_str(), nullptr);
    std::string destination;
    // Takes the lowest free number, so gaps are filled: with oem0.inf and oem2.inf present, the
    // copy becomes oem1.inf.
    for (unsigned n = 0;; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "\\oem%u.inf", n);
        if (!Exists(folder + name)) {
            destination = folder + name;
            break;
        }
    }
    // Counts the terminating null: "C:\Windows\inf\oem0.inf" has 23 characters and needs 24.
    DWORD need = static_cast<DWORD>(destination.size() + 1);
    if (RequiredSize) *RequiredSize = need;
    // Tested before the copy, so a short buffer leaves no file behind while RequiredSize already
    // tells the caller what to allocate.
    if (DestinationInfFileName && DestinationInfFileNameSize < need) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    // TRUE makes the copy fail if the name was taken since the check above, instead of overwriting
    // that file. The last error is then CopyFileA's.
    if (!CopyFileA(SourceInfFileName, destination.c_str(), TRUE)) return FALSE;
    if (DestinationInfFileName) {
        std::memcpy(DestinationInfFileName, destination.c_str(), need);
        // Points into the caller's buffer just past the folder and its backslash, at "oem0.inf".
        if (DestinationInfFileNameComponent)
            *DestinationInfFileNameComponent = DestinationInfFileName + folder.size() + 1;
    }
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

DWORD WINAPI DriverPackageUninstallA(PCSTR DriverPackageInfPath, DWORD, PINSTALLERINFO_A,
                                     BOOL* pNeedReboot) {
    if (!DriverPackageInfPath || !*DriverPackageInfPath) return ERROR_INVALID_PARAMETER;
    if (pNeedReboot) *pNeedReboot = FALSE;
    if (!IsFile(DriverPackageInfPath)) return ERROR_FILE_NOT_FOUND;
    std::string copy = InstalledCopy(DriverPackageInfPath, InfFolder());
    if (copy.empty()) return ERROR_DRIVER_PACKAGE_NOT_IN_STORE;
    if (!Remove(copy)) return GetLastError();
    // Dropping "inf" and adding "pnf" turns oem3.inf into oem3.pnf. The companion file may not
    // exist, so its removal does not affect the result.
    Remove(copy.substr(0, copy.size() - 3) + "pnf");
    return ERROR_SUCCESS;
}
