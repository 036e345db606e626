// The private-profile calls in both widths, over the INI files of plat/IniFile.h.
// Files hold ANSI text: wide names and values go through the ANSI code page.
#include <string>
#include <vector>

#include "plat/Ansi.h"
#include "plat/IniFile.h"
#include "machine/Unicode.h"
#include "win32/errors.h"
#include "win32/profile.h"

namespace {

// A null text becomes an empty string here, so callers that must tell the two apart test the
// pointer first.
std::string ToAnsi(const char* text) { return text ? std::string(text) : std::string(); }
std::string ToAnsi(const WCHAR* text) { return plat::WideToAnsi(plat::WideView(text)); }

template <class Char>
std::basic_string<Char> FromAnsi(const std::string& text) {
    // Chosen at compile time: the two branches return different string types, so the unused one
    // must be discarded for the template to build.
    if constexpr (sizeof(Char) == 1) {
        return text;
    } else {
        return plat::AnsiToWide(text);
    }
}

std::u16string FilePath(const char* file) { return plat::IniFilePath(plat::AnsiToWide(file)); }
std::u16string FilePath(const WCHAR* file) { return plat::IniFilePath(plat::WideView(file)); }

// One text: cut to size - 1 characters when it does not fit.
template <class Char>
DWORD CopyText(const std::basic_string<Char>& text, Char* out, DWORD size) {
    if (!out || size == 0) return 0;
    size_t n = text.size();
    // The terminator needs a place too, so a text exactly as long as the buffer is cut: "hello"
    // with size 5 gives "hell" and returns 4.
    if (n >= size) {
        n = size - 1;
        // Replaces the code GetString set just before, which is why GetString sets its own first.
        SetLastError(ERROR_MORE_DATA);
    }
    text.copy(out, n);
    out[n] = 0;
    return static_cast<DWORD>(n);
}

// Names each terminated, then a second terminator; a list that does not fit ends
// with two terminators after size - 2 characters.
template <class Char>
DWORD CopyList(const std::vector<std::string>& names, Char* out, DWORD size) {
    if (!out || size == 0) return 0;
    if (size == 1) {
        out[0] = 0;
        return 0;
    }
    std::basic_string<Char> all;
    for (const std::string& name : names) {
        all += FromAnsi<Char>(name);
        all += Char(0);
    }
    size_t n = all.size();
    // n already counts one terminator per name; the extra one ends the list. "ab" and "c" make n =
    // 5 and need size 6. With size 5, n becomes 3: "ab" and its terminator are kept, out[3] and
    // out[4] are zeroed, and 3 is returned.
    bool cut = n + 1 > size;
    if (cut) {
        n = size - 2;
        SetLastError(ERROR_MORE_DATA);
    }
    all.copy(out, n);
    out[n] = 0;
    // A whole list already ends in its last name's terminator, so out[n] is the second. A cut or
    // empty list needs both written here; size is at least 2, so n + 1 stays inside the buffer.
    if (cut || n == 0) out[n + 1] = 0;
    return static_cast<DWORD>(n);
}

// A null app lists the sections, a null key lists the entries of app, and only with both given is
// one value read. The answer is the count of characters copied, without the final terminator.
template <class Char>
DWORD GetString(const Char* app, const Char* key, const Char* fallback, Char* out, DWORD size,
                const Char* file) {
    std::u16string path = FilePath(file);
    if (!app || !key) {
        auto names = app ? plat::IniEntryNames(path, ToAnsi(app)) : plat::IniSectionNames(path);
        // No names at all is reported through the last error, while the caller still gets a
        // properly ended empty list.
        SetLastError(names ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND);
        return CopyList(names ? *names : std::vector<std::string>(), out, size);
    }
    if (auto value = plat::IniRead(path, ToAnsi(app), ToAnsi(key))) {
        SetLastError(ERROR_SUCCESS);
        return CopyText(FromAnsi<Char>(*value), out, size);
    }
    std::basic_string<Char> text;
    if (fallback) text = fallback;
    // Only the fallback loses its trailing blanks; a value found in the file is copied as IniRead
    // gave it.
    while (!text.empty() && (text.back() == Char(' ') || text.back() == Char('\t')))
        text.pop_back();
    SetLastError(ERROR_FILE_NOT_FOUND);
    return CopyText(text, out, size);
}

// The fallback stands in for a missing entry only: an entry that exists goes to IniNumber whatever
// its text. A negative fallback comes back as its unsigned pattern, -1 as 0xFFFFFFFF.
template <class Char>
UINT GetInt(const Char* app, const Char* key, INT fallback, const Char* file) {
    if (!app || !key) return static_cast<UINT>(fallback);
    auto value = plat::IniRead(FilePath(file), ToAnsi(app), ToAnsi(key));
    return value ? plat::IniNumber(*value) : static_cast<UINT>(fallback);
}

template <class Char>
BOOL WriteString(const Char* app, const Char* key, const Char* text, const Char* file) {
    if (!app) {
        // All three null flushes the cache on Windows, and always answers FALSE.
        SetLastError(key || text ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS);
        return FALSE;
    }
    // Both strings are built even for null, but their addresses are passed only when the pointer
    // was given. IniWrite can thus tell a null key or text from an empty one.
    std::string entry = ToAnsi(key), value = ToAnsi(text);
    return plat::IniWrite(FilePath(file), ToAnsi(app), key ? &entry : nullptr,
                          text ? &value : nullptr)
               ? TRUE
               : FALSE;
}

}  // namespace

// The A and W calls differ only in the character type, which the templates deduce from the
// arguments.
DWORD WINAPI GetPrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault,
                                      LPSTR lpReturnedString, DWORD nSize, LPCSTR lpFileName) {
    return GetString(lpAppName, lpKeyName, lpDefault, lpReturnedString, nSize, lpFileName);
}
DWORD WINAPI GetPrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpDefault,
                                      LPWSTR lpReturnedString, DWORD nSize, LPCWSTR lpFileName) {
    return GetString(lpAppName, lpKeyName, lpDefault, lpReturnedString, nSize, lpFileName);
}

UINT WINAPI GetPrivateProfileIntA(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault,
                                  LPCSTR lpFileName) {
    return GetInt(lpAppName, lpKeyName, nDefault, lpFileName);
}
UINT WINAPI GetPrivateProfileIntW(LPCWSTR lpAppName, LPCWSTR lpKeyName, INT nDefault,
                                  LPCWSTR lpFileName) {
    return GetInt(lpAppName, lpKeyName, nDefault, lpFileName);
}

BOOL WINAPI WritePrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString,
                                       LPCSTR lpFileName) {
    return WriteString(lpAppName, lpKeyName, lpString, lpFileName);
}
BOOL WINAPI WritePrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpString,
                                       LPCWSTR lpFileName) {
    return WriteString(lpAppName, lpKeyName, lpString, lpFileName);
}
