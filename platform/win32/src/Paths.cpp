#include "plat/Paths.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <optional>
#include <vector>

#include "FilesCommon.h"
#include "machine/Devices.h"  // [devices hook] interface paths open USB printing devices
#include "plat/Errno.h"
#include "plat/FileObject.h"
#include "machine/Root.h"
#include "machine/Unicode.h"
#include "win32/errors.h"
#include "win32/files.h"
#include "win32/text.h"

namespace {
bool IsSeparator(WCHAR c) { return c == u'\\' || c == u'/'; }
bool IsLetter(WCHAR c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
WCHAR UpperLetter(WCHAR c) { return c >= u'a' && c <= u'z' ? WCHAR(c - 32) : c; }
}  // namespace

namespace plat {
namespace {

constexpr size_t kMaxPathLength = 32767;

bool IsReservedDeviceName(std::u16string_view name) {
    // The base name decides: "nul.txt" and "COM1 " are devices too.
    size_t dot = name.find(u'.');
    std::u16string_view base = name.substr(0, dot);
    while (!base.empty() && base.back() == u' ') base.remove_suffix(1);
    static const char16_t* const kFixed[] = {u"CON", u"PRN", u"AUX", u"NUL"};
    for (const char16_t* n : kFixed) {
        if (NamesEqualNoCase(base, n)) return true;
    }
    if (base.size() == 4 && base[3] >= u'1' && base[3] <= u'9' &&
        (NamesEqualNoCase(base.substr(0, 3), u"COM") ||
         NamesEqualNoCase(base.substr(0, 3), u"LPT"))) {
        return true;
    }
    return false;
}

bool IsValidNameChar(WCHAR c) {
    if (c < 32) return false;
    switch (c) {
        case u'<':
        case u'>':
        case u':':
        case u'"':
        case u'|':
        case u'?':
        case u'*':
            return false;
        default:
            return true;
    }
}

struct PathState {
    std::mutex lock;
    WindowsPath current;  // drive C, no parts
    DeviceOpener interfaceOpener;
    std::vector<std::pair<int, DeviceOpener>> openers;
    int nextOpener = 1;
};

PathState& State() {
    static PathState* state = new PathState;
    return *state;
}

WindowsPath CurrentPath() {
    PathState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.current;
}

// Finds `name` in the existing folder `dir`: the exact name first, else the entry
// that matches without regard to case (the lowest in byte order when several do,
// so the choice is stable).
bool LookupEntry(const std::string& dir, std::u16string_view name, std::string& real,
                 struct stat& st) {
    std::string exact = Utf16ToUtf8(name);
    if (::stat((dir + "/" + exact).c_str(), &st) == 0) {
        real = exact;
        return true;
    }
    DIR* d = ::opendir(dir.c_str());
    if (!d) return false;
    std::string best;
    while (dirent* e = ::readdir(d)) {
        std::string_view n = e->d_name;
        if (n == "." || n == "..") continue;
        if (!NamesEqualNoCase(Utf8ToUtf16(n), name)) continue;
        if (best.empty() || n < best) best = n;
    }
    ::closedir(d);
    if (best.empty() || ::stat((dir + "/" + best).c_str(), &st) != 0) return false;
    real = best;
    return true;
}

void EnsureFolder(std::u16string_view path) {
    HostPath hp;
    if (MapWindowsPath(path, hp) == 0 && !hp.exists && hp.parentExists) {
        ::mkdir(hp.host.c_str(), 0700);
    }
}

}  // namespace

// ---- case ------------------------------------------------------------------------------

WCHAR UpcaseChar(WCHAR c) {
    if (c < 0x80) return c >= u'a' && c <= u'z' ? WCHAR(c - 32) : c;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return WCHAR(c - 32);
    if (c == 0xFF) return 0x178;
    if (c >= 0x100 && c <= 0x17F) {
        // Latin Extended-A pairs: upper case on the even code in most runs, on the
        // odd code in 0x139-0x148 and 0x179-0x17E.
        if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) {
            return (c % 2 == 0) ? WCHAR(c - 1) : c;
        }
        if (c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
        return (c % 2 == 1) ? WCHAR(c - 1) : c;
    }
    if (c >= 0x3B1 && c <= 0x3CB && c != 0x3C2) return WCHAR(c - 32);
    if (c == 0x3C2) return 0x3A3;
    if (c == 0x3AC) return 0x386;
    if (c >= 0x3AD && c <= 0x3AF) return WCHAR(c - 37);
    if (c == 0x3CC) return 0x38C;
    if (c == 0x3CD || c == 0x3CE) return WCHAR(c - 63);
    if (c >= 0x430 && c <= 0x44F) return WCHAR(c - 32);
    if (c >= 0x450 && c <= 0x45F) return WCHAR(c - 80);
    if ((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF)) {
        return (c % 2 == 1) ? WCHAR(c - 1) : c;
    }
    if (c >= 0xFF41 && c <= 0xFF5A) return WCHAR(c - 32);
    return c;
}

bool NamesEqualNoCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (UpcaseChar(a[i]) != UpcaseChar(b[i])) return false;
    }
    return true;
}

int CompareNamesNoCase(std::u16string_view a, std::u16string_view b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        WCHAR x = UpcaseChar(a[i]), y = UpcaseChar(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// ---- parsing and mapping ---------------------------------------------------------------

std::u16string WindowsPath::Text(bool withTrailingSeparator) const {
    if (device) return deviceName;
    std::u16string out;
    out += drive;
    out += u":\\";
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) out += u'\\';
        out += parts[i];
    }
    if (withTrailingSeparator && !parts.empty()) out += u'\\';
    return out;
}

DWORD ParseWindowsPath(std::u16string_view in, WindowsPath& out) {
    out = WindowsPath();
    if (in.empty()) return ERROR_PATH_NOT_FOUND;
    if (in.size() > kMaxPathLength) return ERROR_FILENAME_EXCED_RANGE;
    std::u16string_view p = in;
    if (p.size() >= 4 && IsSeparator(p[0]) && IsSeparator(p[1]) && (p[2] == u'.' || p[2] == u'?') &&
        IsSeparator(p[3])) {
        std::u16string_view rest = p.substr(4);
        if (rest.size() >= 3 && IsLetter(rest[0]) && rest[1] == u':' && IsSeparator(rest[2])) {
            p = rest;  // a drive path behind the prefix
        } else {
            out.device = true;
            out.deviceName = std::u16string(in);
            return 0;
        }
    } else if (p.size() >= 2 && IsSeparator(p[0]) && IsSeparator(p[1])) {
        return ERROR_BAD_NETPATH;
    }

    std::u16string_view rel;
    if (p.size() >= 2 && IsLetter(p[0]) && p[1] == u':') {
        WCHAR drive = UpperLetter(p[0]);
        if (p.size() >= 3 && IsSeparator(p[2])) {
            out.drive = drive;
        } else {
            // "X:name" is relative to the current directory when that is on X:,
            // else to X:'s root (there is one current directory, not one per drive).
            WindowsPath cur = CurrentPath();
            if (cur.drive == drive) {
                out = cur;
            } else {
                out.drive = drive;
            }
        }
        rel = p.substr(2);
    } else if (IsSeparator(p[0])) {
        out.drive = CurrentPath().drive;
        rel = p;
    } else {
        out = CurrentPath();
        rel = p;
    }

    size_t i = 0;
    while (i < rel.size()) {
        while (i < rel.size() && IsSeparator(rel[i])) ++i;
        size_t start = i;
        while (i < rel.size() && !IsSeparator(rel[i])) ++i;
        std::u16string_view part = rel.substr(start, i - start);
        if (part.empty() || part == u".") continue;
        if (part == u"..") {
            if (out.parts.empty()) return ERROR_PATH_NOT_FOUND;
            out.parts.pop_back();
            continue;
        }
        while (!part.empty() && (part.back() == u'.' || part.back() == u' ')) part.remove_suffix(1);
        if (part.empty()) continue;
        out.parts.emplace_back(part);
    }
    out.trailingSeparator = !rel.empty() && IsSeparator(rel.back());
    if (!out.parts.empty() && IsReservedDeviceName(out.parts.back())) {
        std::u16string name = out.parts.back();
        size_t dot = name.find(u'.');
        name = name.substr(0, dot);
        while (!name.empty() && name.back() == u' ') name.pop_back();
        out = WindowsPath();
        out.device = true;
        out.deviceName = u"\\\\.\\" + name;
    }
    return 0;
}

std::string DriveHostPath(WCHAR letter) {
    char c = static_cast<char>(UpperLetter(letter) - u'A' + 'a');
    return RootPath() + "/" + std::string(1, c);
}

DWORD MapWindowsPath(std::u16string_view path, HostPath& out) {
    out = HostPath();
    if (DWORD err = ParseWindowsPath(path, out.windows)) return err;
    if (out.windows.device) return ERROR_INVALID_NAME;
    for (const std::u16string& part : out.windows.parts) {
        for (WCHAR c : part) {
            if (!IsValidNameChar(c)) return ERROR_INVALID_NAME;
        }
    }
    out.host = DriveHostPath(out.windows.drive);
    struct stat st;
    if (::stat(out.host.c_str(), &st) != 0 && out.windows.drive == u'C') {
        ::mkdir(out.host.c_str(), 0700);
    }
    if (::stat(out.host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return ERROR_PATH_NOT_FOUND;

    const auto& parts = out.windows.parts;
    if (parts.empty()) {
        out.exists = out.parentExists = out.isDirectory = out.isDriveRoot = true;
        return 0;
    }
    bool present = true;  // every component so far exists and is a folder
    for (size_t i = 0; i < parts.size(); ++i) {
        bool last = i + 1 == parts.size();
        std::string real;
        if (present && LookupEntry(out.host, parts[i], real, st)) {
            out.host += "/" + real;
            if (last) {
                out.exists = out.parentExists = true;
                out.isDirectory = S_ISDIR(st.st_mode);
            } else if (!S_ISDIR(st.st_mode)) {
                present = false;
            }
        } else {
            out.host += "/" + Utf16ToUtf8(parts[i]);
            if (last && present) out.parentExists = true;
            present = false;
        }
    }
    return 0;
}

std::string WindowsToHostPath(std::u16string_view path, DWORD* error) {
    HostPath hp;
    DWORD err = MapWindowsPath(path, hp);
    if (error) *error = err;
    return err ? std::string() : hp.host;
}

bool HostToWindowsPath(std::string_view host, std::u16string& out) {
    std::string root = RootPath() + "/";
    if (host.size() < root.size() + 1 || host.substr(0, root.size()) != root) return false;
    std::string_view rest = host.substr(root.size());
    char letter = rest[0];
    if (letter < 'a' || letter > 'z' || (rest.size() > 1 && rest[1] != '/')) return false;
    out.clear();
    out += static_cast<WCHAR>(letter - 'a' + 'A');
    out += u":\\";
    rest.remove_prefix(std::min<size_t>(rest.size(), 2));
    bool first = true;
    size_t i = 0;
    while (i < rest.size()) {
        size_t j = rest.find('/', i);
        if (j == std::string_view::npos) j = rest.size();
        std::string_view part = rest.substr(i, j - i);
        i = j + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") return false;
        if (!first) out += u'\\';
        out += Utf8ToUtf16(part);
        first = false;
    }
    return true;
}

// ---- devices ---------------------------------------------------------------------------

int RegisterDeviceOpener(DeviceOpener opener) {
    PathState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    int id = s.nextOpener++;
    s.openers.emplace_back(id, std::move(opener));
    return id;
}

void UnregisterDeviceOpener(int id) {
    PathState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    std::erase_if(s.openers, [id](const auto& entry) { return entry.first == id; });
}

void SetInterfaceOpener(DeviceOpener opener) {
    PathState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.interfaceOpener = std::move(opener);
}

HANDLE OpenDevice(std::u16string_view path, DWORD access, DWORD share, DWORD disposition,
                  DWORD flags) {
    DeviceOpener interfaceOpener;
    std::vector<DeviceOpener> openers;
    {
        PathState& s = State();
        std::lock_guard<std::mutex> guard(s.lock);
        interfaceOpener = s.interfaceOpener;
        for (auto& entry : s.openers) openers.push_back(entry.second);
    }
    // Device interface paths of the machine's device tree first.
    if (interfaceOpener) {
        if (HANDLE h = interfaceOpener(path, access, share, disposition, flags)) return h;
    }
    for (auto& opener : openers) {
        SetLastError(ERROR_SUCCESS);
        HANDLE h = opener(path, access, share, disposition, flags);
        if (h) return h;
    }
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
}

// ---- current directory and well-known folders -----------------------------------------

std::u16string CurrentDirectory() { return CurrentPath().Text(); }

std::u16string WindowsFolder() {
    EnsureFolder(u"C:\\WINDOWS");
    return u"C:\\WINDOWS";
}

std::u16string SystemFolder() {
    WindowsFolder();
    EnsureFolder(u"C:\\WINDOWS\\system32");
    return u"C:\\WINDOWS\\system32";
}

std::u16string TempFolder() {
    WindowsFolder();
    EnsureFolder(u"C:\\WINDOWS\\TEMP");
    return u"C:\\WINDOWS\\TEMP";
}

void ResetPathState() {
    PathState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.current = WindowsPath();
}

// ---- shared helpers of the files part ----------------------------------------------------

namespace fsi {

std::u16string FromAnsi(const char* text) {
    if (!text || !*text) return {};
    int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (n <= 1) return {};
    std::u16string out(static_cast<size_t>(n), u'\0');
    MultiByteToWideChar(CP_ACP, 0, text, -1, out.data(), n);
    out.resize(static_cast<size_t>(n - 1));
    return out;
}

std::string ToAnsi(std::u16string_view text) {
    if (text.empty()) return {};
    int n = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                nullptr, nullptr);
    if (n <= 0) return {};
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), out.data(), n,
                        nullptr, nullptr);
    return out;
}

DWORD CopyOut(std::u16string_view text, WCHAR* buffer, DWORD size) {
    if (!buffer || size < text.size() + 1) return static_cast<DWORD>(text.size() + 1);
    std::copy(text.begin(), text.end(), buffer);
    buffer[text.size()] = 0;
    return static_cast<DWORD>(text.size());
}

DWORD CopyOut(std::u16string_view text, char* buffer, DWORD size) {
    std::string ansi = ToAnsi(text);
    if (!buffer || size < ansi.size() + 1) return static_cast<DWORD>(ansi.size() + 1);
    std::memcpy(buffer, ansi.data(), ansi.size());
    buffer[ansi.size()] = 0;
    return static_cast<DWORD>(ansi.size());
}

namespace {
// Where the last component starts, or npos for a root or a trailing separator.
size_t FilePartOffset(std::u16string_view path) {
    if (path.empty() || IsSeparator(path.back())) return std::u16string_view::npos;
    size_t sep = path.find_last_of(u"\\/");
    size_t start = sep == std::u16string_view::npos ? 0 : sep + 1;
    if (start == 0 && path.size() >= 2 && path[1] == u':') start = 2;
    return start < path.size() ? start : std::u16string_view::npos;
}
}  // namespace

DWORD CopyOutPath(std::u16string_view path, WCHAR* buffer, DWORD size, WCHAR** filePart) {
    DWORD n = CopyOut(path, buffer, size);
    if (filePart && n == path.size()) {
        size_t off = FilePartOffset(path);
        *filePart = off == std::u16string_view::npos ? nullptr : buffer + off;
    }
    return n;
}

DWORD CopyOutPath(std::u16string_view path, char* buffer, DWORD size, char** filePart) {
    DWORD n = CopyOut(path, buffer, size);
    if (filePart && buffer && size > n && buffer[n] == 0) {
        size_t off = FilePartOffset(path);
        *filePart = off == std::u16string_view::npos ? nullptr
                                                     : buffer + ToAnsi(path.substr(0, off)).size();
    }
    return n;
}

}  // namespace fsi
}  // namespace plat

using plat::fsi::CopyOut;
using plat::fsi::CopyOutPath;
using plat::fsi::FromAnsi;

// ---- Win32 -------------------------------------------------------------------------------

DWORD WINAPI GetFullPathNameW(LPCWSTR lpFileName, DWORD nBufferLength, LPWSTR lpBuffer,
                              LPWSTR* lpFilePart) {
    if (!lpFileName) return plat::FailWith(ERROR_INVALID_PARAMETER);
    plat::WindowsPath w;
    if (DWORD err = plat::ParseWindowsPath(plat::WideView(lpFileName), w)) {
        return plat::FailWith(err);
    }
    return CopyOutPath(w.Text(w.trailingSeparator), lpBuffer, nBufferLength, lpFilePart);
}

DWORD WINAPI GetFullPathNameA(LPCSTR lpFileName, DWORD nBufferLength, LPSTR lpBuffer,
                              LPSTR* lpFilePart) {
    if (!lpFileName) return plat::FailWith(ERROR_INVALID_PARAMETER);
    plat::WindowsPath w;
    if (DWORD err = plat::ParseWindowsPath(FromAnsi(lpFileName), w)) return plat::FailWith(err);
    return CopyOutPath(w.Text(w.trailingSeparator), lpBuffer, nBufferLength, lpFilePart);
}

namespace {

// Short and long names are the same here: the path as given, once it exists.
template <class Char>
DWORD SameNameIfExists(std::u16string_view path, std::basic_string_view<Char> given, Char* out,
                       DWORD size) {
    plat::HostPath hp;
    if (DWORD err = plat::MapWindowsPath(path, hp)) return plat::FailWith(err);
    if (!hp.exists) return plat::FailWith(plat::fsi::NotFoundError(hp));
    if (!out || size < given.size() + 1) return static_cast<DWORD>(given.size() + 1);
    std::copy(given.begin(), given.end(), out);
    out[given.size()] = 0;
    return static_cast<DWORD>(given.size());
}

}  // namespace

DWORD WINAPI GetShortPathNameW(LPCWSTR lpszLongPath, LPWSTR lpszShortPath, DWORD cchBuffer) {
    if (!lpszLongPath) return plat::FailWith(ERROR_INVALID_PARAMETER);
    auto given = plat::WideView(lpszLongPath);
    return SameNameIfExists<WCHAR>(given, given, lpszShortPath, cchBuffer);
}

DWORD WINAPI GetShortPathNameA(LPCSTR lpszLongPath, LPSTR lpszShortPath, DWORD cchBuffer) {
    if (!lpszLongPath) return plat::FailWith(ERROR_INVALID_PARAMETER);
    return SameNameIfExists<char>(FromAnsi(lpszLongPath), std::string_view(lpszLongPath),
                                  lpszShortPath, cchBuffer);
}

DWORD WINAPI GetLongPathNameW(LPCWSTR lpszShortPath, LPWSTR lpszLongPath, DWORD cchBuffer) {
    return GetShortPathNameW(lpszShortPath, lpszLongPath, cchBuffer);
}

DWORD WINAPI GetLongPathNameA(LPCSTR lpszShortPath, LPSTR lpszLongPath, DWORD cchBuffer) {
    return GetShortPathNameA(lpszShortPath, lpszLongPath, cchBuffer);
}

DWORD WINAPI GetCurrentDirectoryW(DWORD nBufferLength, LPWSTR lpBuffer) {
    return CopyOut(plat::CurrentDirectory(), lpBuffer, nBufferLength);
}

DWORD WINAPI GetCurrentDirectoryA(DWORD nBufferLength, LPSTR lpBuffer) {
    return CopyOut(plat::CurrentDirectory(), lpBuffer, nBufferLength);
}

namespace {
BOOL SetCurrentDirectoryTo(std::u16string_view path) {
    plat::HostPath hp;
    if (DWORD err = plat::MapWindowsPath(path, hp)) return plat::FailWith(err);
    if (!hp.exists) return plat::FailWith(plat::fsi::NotFoundError(hp));
    if (!hp.isDirectory) return plat::FailWith(ERROR_DIRECTORY);
    plat::PathState& s = plat::State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.current = hp.windows;
    s.current.trailingSeparator = false;
    return TRUE;
}
}  // namespace

BOOL WINAPI SetCurrentDirectoryW(LPCWSTR lpPathName) {
    if (!lpPathName) return plat::FailWith(ERROR_INVALID_PARAMETER);
    return SetCurrentDirectoryTo(plat::WideView(lpPathName));
}

BOOL WINAPI SetCurrentDirectoryA(LPCSTR lpPathName) {
    if (!lpPathName) return plat::FailWith(ERROR_INVALID_PARAMETER);
    return SetCurrentDirectoryTo(FromAnsi(lpPathName));
}

UINT WINAPI GetWindowsDirectoryW(LPWSTR lpBuffer, UINT uSize) {
    return CopyOut(plat::WindowsFolder(), lpBuffer, uSize);
}

UINT WINAPI GetWindowsDirectoryA(LPSTR lpBuffer, UINT uSize) {
    return CopyOut(plat::WindowsFolder(), lpBuffer, uSize);
}

UINT WINAPI GetSystemWindowsDirectoryW(LPWSTR lpBuffer, UINT uSize) {
    return GetWindowsDirectoryW(lpBuffer, uSize);
}

UINT WINAPI GetSystemWindowsDirectoryA(LPSTR lpBuffer, UINT uSize) {
    return GetWindowsDirectoryA(lpBuffer, uSize);
}

UINT WINAPI GetSystemDirectoryW(LPWSTR lpBuffer, UINT uSize) {
    return CopyOut(plat::SystemFolder(), lpBuffer, uSize);
}

UINT WINAPI GetSystemDirectoryA(LPSTR lpBuffer, UINT uSize) {
    return CopyOut(plat::SystemFolder(), lpBuffer, uSize);
}

DWORD WINAPI GetTempPathW(DWORD nBufferLength, LPWSTR lpBuffer) {
    return CopyOut(plat::TempFolder() + u"\\", lpBuffer, nBufferLength);
}

DWORD WINAPI GetTempPathA(DWORD nBufferLength, LPSTR lpBuffer) {
    return CopyOut(plat::TempFolder() + u"\\", lpBuffer, nBufferLength);
}

namespace {

std::optional<std::u16string> OptionalText(const WCHAR* text) {
    if (!text) return std::nullopt;
    return std::u16string(plat::WideView(text));
}

std::optional<std::u16string> OptionalText(const char* text) {
    if (!text) return std::nullopt;
    return FromAnsi(text);
}

// The full Windows path SearchPath finds, or nullopt with the last error set.
std::optional<std::u16string> Search(const std::optional<std::u16string>& searchPath,
                                     std::u16string name,
                                     const std::optional<std::u16string>& extension) {
    if (name.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return std::nullopt;
    }
    size_t lastSep = name.find_last_of(u"\\/:");
    std::u16string_view last = lastSep == std::u16string::npos
                                   ? std::u16string_view(name)
                                   : std::u16string_view(name).substr(lastSep + 1);
    if (extension && last.find(u'.') == std::u16string_view::npos) name += *extension;

    std::vector<std::u16string> candidates;
    if (lastSep != std::u16string::npos) {
        candidates.push_back(name);
    } else {
        std::vector<std::u16string> folders;
        if (searchPath) {
            size_t i = 0;
            while (i <= searchPath->size()) {
                size_t j = searchPath->find(u';', i);
                if (j == std::u16string::npos) j = searchPath->size();
                if (j > i) folders.push_back(searchPath->substr(i, j - i));
                i = j + 1;
            }
        } else {
            folders = {plat::CurrentDirectory(), plat::SystemFolder(), plat::WindowsFolder()};
        }
        for (auto& folder : folders) {
            std::u16string c = folder;
            if (!IsSeparator(c.back())) c += u'\\';
            candidates.push_back(c + name);
        }
    }
    for (auto& candidate : candidates) {
        plat::HostPath hp;
        if (plat::MapWindowsPath(candidate, hp) == 0 && hp.exists) return hp.windows.Text();
    }
    SetLastError(ERROR_FILE_NOT_FOUND);
    return std::nullopt;
}

}  // namespace

DWORD WINAPI SearchPathW(LPCWSTR lpPath, LPCWSTR lpFileName, LPCWSTR lpExtension,
                         DWORD nBufferLength, LPWSTR lpBuffer, LPWSTR* lpFilePart) {
    auto found = Search(OptionalText(lpPath), std::u16string(plat::WideView(lpFileName)),
                        OptionalText(lpExtension));
    return found ? CopyOutPath(*found, lpBuffer, nBufferLength, lpFilePart) : 0;
}

DWORD WINAPI SearchPathA(LPCSTR lpPath, LPCSTR lpFileName, LPCSTR lpExtension, DWORD nBufferLength,
                         LPSTR lpBuffer, LPSTR* lpFilePart) {
    auto found = Search(OptionalText(lpPath), FromAnsi(lpFileName), OptionalText(lpExtension));
    return found ? CopyOutPath(*found, lpBuffer, nBufferLength, lpFilePart) : 0;
}

// ---- drives ---------------------------------------------------------------------------------

DWORD WINAPI GetLogicalDrives(void) {
    plat::HostPath hp;
    plat::MapWindowsPath(u"C:\\", hp);  // C: exists from the first use on
    DWORD mask = 0;
    for (char c = 'a'; c <= 'z'; ++c) {
        struct stat st;
        if (::stat(plat::DriveHostPath(static_cast<WCHAR>(c)).c_str(), &st) == 0 &&
            S_ISDIR(st.st_mode)) {
            mask |= 1u << (c - 'a');
        }
    }
    return mask;
}

namespace {
std::u16string DriveStrings() {
    std::u16string out;
    DWORD mask = GetLogicalDrives();
    for (int i = 0; i < 26; ++i) {
        if (mask & (1u << i)) {
            out += static_cast<WCHAR>(u'A' + i);
            out += u":\\";
            out += u'\0';
        }
    }
    return out;
}

template <class Char>
DWORD CopyOutMulti(const std::basic_string<Char>& strings, Char* buffer, DWORD size) {
    // The strings with their terminators, then one more terminator.
    if (!buffer || size < strings.size() + 1) return static_cast<DWORD>(strings.size() + 1);
    std::copy(strings.begin(), strings.end(), buffer);
    buffer[strings.size()] = 0;
    return static_cast<DWORD>(strings.size());
}

UINT DriveType(const std::optional<std::u16string>& root) {
    std::u16string path = root ? *root : plat::CurrentDirectory().substr(0, 3);
    if (path.size() < 2 || path.size() > 3 || !IsLetter(path[0]) || path[1] != u':' ||
        (path.size() == 3 && !IsSeparator(path[2]))) {
        return DRIVE_NO_ROOT_DIR;
    }
    plat::HostPath hp;
    return plat::MapWindowsPath(path.substr(0, 2) + u"\\", hp) == 0 ? DRIVE_FIXED
                                                                    : DRIVE_NO_ROOT_DIR;
}
}  // namespace

DWORD WINAPI GetLogicalDriveStringsW(DWORD nBufferLength, LPWSTR lpBuffer) {
    return CopyOutMulti(DriveStrings(), lpBuffer, nBufferLength);
}

DWORD WINAPI GetLogicalDriveStringsA(DWORD nBufferLength, LPSTR lpBuffer) {
    std::u16string w = DriveStrings();
    std::string a(w.begin(), w.end());  // drive strings are ASCII
    return CopyOutMulti(a, lpBuffer, nBufferLength);
}

UINT WINAPI GetDriveTypeW(LPCWSTR lpRootPathName) {
    return DriveType(OptionalText(lpRootPathName));
}

UINT WINAPI GetDriveTypeA(LPCSTR lpRootPathName) { return DriveType(OptionalText(lpRootPathName)); }

namespace {
BOOL FreeSpace(const std::optional<std::u16string>& folder, ULARGE_INTEGER* available,
               ULARGE_INTEGER* total, ULARGE_INTEGER* free) {
    plat::HostPath hp;
    if (DWORD err = plat::MapWindowsPath(folder ? *folder : plat::CurrentDirectory(), hp)) {
        return plat::FailWith(err);
    }
    if (!hp.exists || !hp.isDirectory) return plat::FailWith(ERROR_PATH_NOT_FOUND);
    struct statvfs vfs;
    if (::statvfs(hp.host.c_str(), &vfs) != 0) return plat::FailWithErrno();
    if (available) available->QuadPart = uint64_t(vfs.f_bavail) * vfs.f_frsize;
    if (total) total->QuadPart = uint64_t(vfs.f_blocks) * vfs.f_frsize;
    if (free) free->QuadPart = uint64_t(vfs.f_bfree) * vfs.f_frsize;
    return TRUE;
}

BOOL FreeClusters(const std::optional<std::u16string>& root, DWORD* sectorsPerCluster,
                  DWORD* bytesPerSector, DWORD* freeClusters, DWORD* totalClusters) {
    ULARGE_INTEGER available, total;
    if (!FreeSpace(root, &available, &total, nullptr)) return FALSE;
    constexpr uint64_t kSector = 512, kCluster = 8 * kSector;
    auto clip = [](uint64_t v) { return static_cast<DWORD>(std::min<uint64_t>(v, 0xFFFFFFFFu)); };
    if (sectorsPerCluster) *sectorsPerCluster = kCluster / kSector;
    if (bytesPerSector) *bytesPerSector = kSector;
    if (freeClusters) *freeClusters = clip(available.QuadPart / kCluster);
    if (totalClusters) *totalClusters = clip(total.QuadPart / kCluster);
    return TRUE;
}
}  // namespace

BOOL WINAPI GetDiskFreeSpaceExW(LPCWSTR lpDirectoryName,
                                PULARGE_INTEGER lpFreeBytesAvailableToCaller,
                                PULARGE_INTEGER lpTotalNumberOfBytes,
                                PULARGE_INTEGER lpTotalNumberOfFreeBytes) {
    return FreeSpace(OptionalText(lpDirectoryName), lpFreeBytesAvailableToCaller,
                     lpTotalNumberOfBytes, lpTotalNumberOfFreeBytes);
}

BOOL WINAPI GetDiskFreeSpaceExA(LPCSTR lpDirectoryName,
                                PULARGE_INTEGER lpFreeBytesAvailableToCaller,
                                PULARGE_INTEGER lpTotalNumberOfBytes,
                                PULARGE_INTEGER lpTotalNumberOfFreeBytes) {
    return FreeSpace(OptionalText(lpDirectoryName), lpFreeBytesAvailableToCaller,
                     lpTotalNumberOfBytes, lpTotalNumberOfFreeBytes);
}

BOOL WINAPI GetDiskFreeSpaceW(LPCWSTR lpRootPathName, LPDWORD lpSectorsPerCluster,
                              LPDWORD lpBytesPerSector, LPDWORD lpNumberOfFreeClusters,
                              LPDWORD lpTotalNumberOfClusters) {
    return FreeClusters(OptionalText(lpRootPathName), lpSectorsPerCluster, lpBytesPerSector,
                        lpNumberOfFreeClusters, lpTotalNumberOfClusters);
}

BOOL WINAPI GetDiskFreeSpaceA(LPCSTR lpRootPathName, LPDWORD lpSectorsPerCluster,
                              LPDWORD lpBytesPerSector, LPDWORD lpNumberOfFreeClusters,
                              LPDWORD lpTotalNumberOfClusters) {
    return FreeClusters(OptionalText(lpRootPathName), lpSectorsPerCluster, lpBytesPerSector,
                        lpNumberOfFreeClusters, lpTotalNumberOfClusters);
}
