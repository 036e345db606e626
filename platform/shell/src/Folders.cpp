// The shell's special folders, on the emulated drive C: of the machine root.
#include <shlobj.h>

#include <string>

#include "plat/Ansi.h"
#include "plat/Paths.h"
#include "windows.h"

namespace {

// Builds the Windows path of a CSIDL folder from the user's name and the reported Windows version,
// then checks on disk that the folder is there. FolderPath picks the path, and Resolve strips the
// flag bits, verifies the folder and makes it when asked. SHGetFolderPathW and SHGetFolderPathA
// copy the result into the caller's buffer, and the SHGetSpecialFolderPath pair reduces their
// answer to a BOOL. Nothing is cached, so each call works the path out again. Without a usable
// user name the profile is that of "User".
std::u16string UserName() {
    WCHAR name[256];
    DWORD size = 256;
    if (!GetUserNameW(name, &size) || size == 0) return u"User";
    return std::u16string(name, size - 1);
}

// Major version 6 is where profiles moved to C:\Users, so this one answer picks between the two
// sets of names in FolderPath.
bool VistaLayout() {
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof info;
    return GetVersionExW(&info) && info.dwMajorVersion >= 6;
}

// The folder's Windows path, or empty for a folder this layer does not know.
std::u16string FolderPath(int folder) {
    bool vista = VistaLayout();
    std::u16string profile =
        (vista ? u"C:\\Users\\" : u"C:\\Documents and Settings\\") + UserName();
    std::u16string roaming = profile + (vista ? u"\\AppData\\Roaming" : u"\\Application Data");
    std::u16string programs = vista ? roaming + u"\\Microsoft\\Windows\\Start Menu\\Programs"
                                    : profile + u"\\Start Menu\\Programs";
    switch (folder) {
        case CSIDL_APPDATA:
            return roaming;
        case CSIDL_LOCAL_APPDATA:
            return profile + (vista ? u"\\AppData\\Local" : u"\\Local Settings\\Application Data");
        case CSIDL_COMMON_APPDATA:
            return vista ? u"C:\\ProgramData"
                         : u"C:\\Documents and Settings\\All Users\\Application Data";
        case CSIDL_PERSONAL:
            return profile + (vista ? u"\\Documents" : u"\\My Documents");
        case CSIDL_PROGRAMS:
            return programs;
        case CSIDL_STARTUP:
            return programs + u"\\Startup";
        case CSIDL_DESKTOP:
        case CSIDL_DESKTOPDIRECTORY:
            return profile + u"\\Desktop";
        case CSIDL_WINDOWS:
            return plat::WindowsFolder();
        case CSIDL_SYSTEM:
            return plat::SystemFolder();
        case CSIDL_PROGRAM_FILES:
            return u"C:\\Program Files";
        default:
            return {};
    }
}

bool IsFolder(const std::u16string& path) {
    // INVALID_FILE_ATTRIBUTES has every bit set, the directory bit too, so it must be ruled out
    // before that bit is tested.
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Makes the folder and the ones above it.
bool MakeFolders(const std::u16string& path) {
    // The search starts at index 3, past "C:\", so the drive root is never created. For
    // C:\Users\Ann the parts are C:\Users and then, with no separator left, the whole path.
    for (size_t at = path.find(u'\\', 3);; at = path.find(u'\\', at + 1)) {
        std::u16string part = path.substr(0, at);
        // The second IsFolder accepts a folder that someone else made between the first check and
        // CreateDirectoryW.
        if (!IsFolder(part) && !CreateDirectoryW(part.c_str(), nullptr) && !IsFolder(part))
            return false;
        if (at == std::u16string::npos) return true;
    }
}

// The path and whether the folder is there (made when asked).
HRESULT Resolve(int csidl, std::u16string& path) {
    path = FolderPath(csidl & ~CSIDL_FLAG_MASK);
    // At most 259 characters pass, which with the terminator fill a buffer of MAX_PATH (260). The
    // wide caller copies without a further check and relies on this.
    if (path.empty() || path.size() >= MAX_PATH) return E_INVALIDARG;
    if (csidl & CSIDL_FLAG_DONT_VERIFY) return S_OK;
    if (IsFolder(path)) return S_OK;
    if ((csidl & CSIDL_FLAG_CREATE) && MakeFolders(path)) return S_OK;
    return E_FAIL;
}

}  // namespace

extern "C" {

HRESULT WINAPI SHGetFolderPathW(HWND hwnd, int csidl, HANDLE hToken, DWORD dwFlags,
                                LPWSTR pszPath) {
    (void)hwnd;
    (void)hToken;
    (void)dwFlags;
    if (!pszPath) return E_INVALIDARG;
    pszPath[0] = 0;
    std::u16string path;
    HRESULT hr = Resolve(csidl, path);
    // Only E_INVALIDARG leaves the buffer empty. With E_FAIL the path is known but the folder is
    // not there, and the caller still gets the path.
    if (hr == E_INVALIDARG) return hr;
    path.copy(pszPath, path.size());
    pszPath[path.size()] = 0;
    return hr;
}

HRESULT WINAPI SHGetFolderPathA(HWND hwnd, int csidl, HANDLE hToken, DWORD dwFlags, LPSTR pszPath) {
    (void)hwnd;
    (void)hToken;
    (void)dwFlags;
    if (!pszPath) return E_INVALIDARG;
    pszPath[0] = 0;
    std::u16string path;
    HRESULT hr = Resolve(csidl, path);
    if (hr == E_INVALIDARG) return hr;
    std::string narrow = plat::WideToAnsi(path);
    // The narrow text can have more bytes than the wide one had units, so its length is checked
    // again.
    if (narrow.size() >= MAX_PATH) return E_FAIL;
    narrow.copy(pszPath, narrow.size());
    pszPath[narrow.size()] = 0;
    // The narrow form reports a missing folder as S_FALSE.
    return hr == E_FAIL ? S_FALSE : hr;
}

BOOL WINAPI SHGetSpecialFolderPathW(HWND hwnd, LPWSTR pszPath, int csidl, BOOL fCreate) {
    return SHGetFolderPathW(hwnd, csidl | (fCreate ? CSIDL_FLAG_CREATE : 0), nullptr, 0, pszPath) ==
           S_OK;
}

BOOL WINAPI SHGetSpecialFolderPathA(HWND hwnd, LPSTR pszPath, int csidl, BOOL fCreate) {
    // S_FALSE is a success code, so the comparison with S_OK is what turns a missing folder into
    // FALSE.
    return SHGetFolderPathA(hwnd, csidl | (fCreate ? CSIDL_FLAG_CREATE : 0), nullptr, 0, pszPath) ==
           S_OK;
}

}  // extern "C"
