// The A forms of the registry API: names and string data go through the ANSI
// code page; the registry itself keeps everything in UTF-16.
#include <climits>
#include <optional>

#include "RegistryCore.h"
#include "win32/text.h"

namespace plat::reg {

std::string ToAnsi(std::u16string_view text) {
    if (text.empty() || text.size() > INT_MAX) return {};
    int count = static_cast<int>(text.size());
    int n = WideCharToMultiByte(CP_ACP, 0, text.data(), count, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return {};
    std::string out(static_cast<size_t>(n), '\0');
    n = WideCharToMultiByte(CP_ACP, 0, text.data(), count, out.data(), n, nullptr, nullptr);
    out.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return out;
}

std::u16string FromAnsi(std::string_view text) {
    if (text.empty() || text.size() > INT_MAX) return {};
    int count = static_cast<int>(text.size());
    int n = MultiByteToWideChar(CP_ACP, 0, text.data(), count, nullptr, 0);
    if (n <= 0) return {};
    std::u16string out(static_cast<size_t>(n), u'\0');
    n = MultiByteToWideChar(CP_ACP, 0, text.data(), count, out.data(), n);
    out.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return out;
}

bool IsStringType(DWORD type) {
    return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

std::vector<BYTE> DataToAnsi(DWORD type, const std::vector<BYTE>& data) {
    if (!IsStringType(type)) return data;
    // Stored string data is little-endian UTF-16; an odd last byte has no character.
    std::u16string wide(data.size() / 2, u'\0');
    for (size_t i = 0; i < wide.size(); ++i) {
        wide[i] = static_cast<WCHAR>(data[2 * i] | (data[2 * i + 1] << 8));
    }
    std::string ansi = ToAnsi(wide);
    return std::vector<BYTE>(ansi.begin(), ansi.end());
}

}  // namespace plat::reg

using namespace plat::reg;

namespace {

// An ANSI argument converted for the W form; a null pointer stays null.
class Wide {
public:
    explicit Wide(LPCSTR text) {
        if (text) value_ = FromAnsi(text);
    }
    LPCWSTR get() const { return value_ ? value_->c_str() : nullptr; }
    std::u16string_view view() const { return value_ ? *value_ : std::u16string_view(); }

private:
    std::optional<std::u16string> value_;
};

}  // namespace

LSTATUS WINAPI RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired,
                             PHKEY phkResult) {
    return RegOpenKeyExW(hKey, Wide(lpSubKey).get(), ulOptions, samDesired, phkResult);
}

LSTATUS WINAPI RegOpenKeyA(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult) {
    return RegOpenKeyW(hKey, Wide(lpSubKey).get(), phkResult);
}

LSTATUS WINAPI RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD Reserved, LPSTR lpClass,
                               DWORD dwOptions, REGSAM samDesired,
                               const LPSECURITY_ATTRIBUTES lpSecurityAttributes, PHKEY phkResult,
                               LPDWORD lpdwDisposition) {
    Wide cls(lpClass);
    return RegCreateKeyExW(hKey, Wide(lpSubKey).get(), Reserved, const_cast<LPWSTR>(cls.get()),
                           dwOptions, samDesired, lpSecurityAttributes, phkResult, lpdwDisposition);
}

LSTATUS WINAPI RegCreateKeyA(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult) {
    return RegCreateKeyW(hKey, Wide(lpSubKey).get(), phkResult);
}

LSTATUS WINAPI RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType,
                                LPBYTE lpData, LPDWORD lpcbData) {
    if (lpReserved || (lpData && !lpcbData)) return ERROR_INVALID_PARAMETER;
    DWORD type = 0;
    std::vector<BYTE> data;
    if (LONG rc = QueryValueRaw(hKey, Wide(lpValueName).view(), &type, &data)) return rc;
    if (lpType) *lpType = type;
    return CopyData(DataToAnsi(type, data), lpData, lpcbData);
}

LSTATUS WINAPI RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD /*Reserved*/, DWORD dwType,
                              const BYTE* lpData, DWORD cbData) {
    if (!lpData && cbData) return ERROR_NOACCESS;
    Wide name(lpValueName);
    if (!IsStringType(dwType)) return SetValueRaw(hKey, name.view(), dwType, lpData, cbData);
    std::u16string wide = FromAnsi(std::string_view(reinterpret_cast<const char*>(lpData), cbData));
    std::vector<BYTE> bytes(wide.size() * 2);
    for (size_t i = 0; i < wide.size(); ++i) {
        bytes[2 * i] = static_cast<BYTE>(wide[i] & 0xff);
        bytes[2 * i + 1] = static_cast<BYTE>(wide[i] >> 8);
    }
    return SetValueRaw(hKey, name.view(), dwType, bytes.data(), bytes.size());
}

LSTATUS WINAPI RegDeleteValueA(HKEY hKey, LPCSTR lpValueName) {
    return RegDeleteValueW(hKey, Wide(lpValueName).get());
}

LSTATUS WINAPI RegQueryValueA(HKEY hKey, LPCSTR lpSubKey, LPSTR lpData, PLONG lpcbData) {
    if (lpData && !lpcbData) return ERROR_INVALID_PARAMETER;
    std::vector<BYTE> data;
    LONG rc = QueryDefaultRaw(hKey, Wide(lpSubKey).get(), &data);
    if (rc != ERROR_SUCCESS || !lpcbData) return rc;
    DWORD cb = lpData && *lpcbData > 0 ? static_cast<DWORD>(*lpcbData) : 0;
    rc = CopyData(DataToAnsi(REG_SZ, data), reinterpret_cast<LPBYTE>(lpData), &cb);
    *lpcbData = static_cast<LONG>(cb);
    return rc;
}

LSTATUS WINAPI RegSetValueA(HKEY hKey, LPCSTR lpSubKey, DWORD dwType, LPCSTR lpData, DWORD cbData) {
    if (!lpData) return ERROR_INVALID_PARAMETER;
    return RegSetValueW(hKey, Wide(lpSubKey).get(), dwType, Wide(lpData).get(), cbData);
}

LSTATUS WINAPI RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey) {
    return RegDeleteKeyW(hKey, Wide(lpSubKey).get());
}

LSTATUS WINAPI RegDeleteTreeA(HKEY hKey, LPCSTR lpSubKey) {
    return RegDeleteTreeW(hKey, Wide(lpSubKey).get());
}

LSTATUS WINAPI RegEnumKeyExA(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName,
                             LPDWORD lpReserved, LPSTR lpClass, LPDWORD lpcchClass,
                             PFILETIME lpftLastWriteTime) {
    if (!lpName || !lpcchName || lpReserved || (lpClass && !lpcchClass)) {
        return ERROR_INVALID_PARAMETER;
    }
    KeyRecord child;
    if (LONG rc = EnumKeyRaw(hKey, dwIndex, &child)) return rc;
    if (LONG rc = CopyName<char>(ToAnsi(child.name), lpName, lpcchName)) return rc;
    if (lpClass) {
        if (LONG rc = CopyName<char>(ToAnsi(child.cls), lpClass, lpcchClass)) return rc;
    }
    if (lpftLastWriteTime) *lpftLastWriteTime = ToFileTime(child.lastWrite);
    return ERROR_SUCCESS;
}

LSTATUS WINAPI RegEnumKeyA(HKEY hKey, DWORD dwIndex, LPSTR lpName, DWORD cchName) {
    return RegEnumKeyExA(hKey, dwIndex, lpName, &cchName, nullptr, nullptr, nullptr, nullptr);
}

LSTATUS WINAPI RegEnumValueA(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, LPDWORD lpcchValueName,
                             LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
    if (!lpValueName || !lpcchValueName || lpReserved || (lpData && !lpcbData)) {
        return ERROR_INVALID_PARAMETER;
    }
    ValueRecord value;
    if (LONG rc = EnumValueRaw(hKey, dwIndex, &value)) return rc;
    if (LONG rc = CopyName<char>(ToAnsi(value.name), lpValueName, lpcchValueName)) return rc;
    if (lpType) *lpType = value.type;
    return CopyData(DataToAnsi(value.type, value.data), lpData, lpcbData);
}

LSTATUS WINAPI RegQueryInfoKeyA(HKEY hKey, LPSTR lpClass, LPDWORD lpcchClass, LPDWORD lpReserved,
                                LPDWORD lpcSubKeys, LPDWORD lpcbMaxSubKeyLen,
                                LPDWORD lpcbMaxClassLen, LPDWORD lpcValues,
                                LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen,
                                LPDWORD lpcbSecurityDescriptor, PFILETIME lpftLastWriteTime) {
    if (lpReserved || (lpClass && !lpcchClass)) return ERROR_INVALID_PARAMETER;
    KeyInfo info;
    if (LONG rc = QueryInfoRaw(hKey, true, &info)) return rc;
    if (lpcSubKeys) *lpcSubKeys = info.subKeys;
    if (lpcbMaxSubKeyLen) *lpcbMaxSubKeyLen = info.maxSubKeyLen;
    if (lpcbMaxClassLen) *lpcbMaxClassLen = info.maxClassLen;
    if (lpcValues) *lpcValues = info.values;
    if (lpcbMaxValueNameLen) *lpcbMaxValueNameLen = info.maxValueNameLen;
    if (lpcbMaxValueLen) *lpcbMaxValueLen = info.maxValueLen;
    if (lpcbSecurityDescriptor) *lpcbSecurityDescriptor = 0;
    if (lpftLastWriteTime) *lpftLastWriteTime = ToFileTime(info.lastWrite);
    if (lpcchClass) {
        std::string cls = ToAnsi(info.cls);
        if (!lpClass) {
            *lpcchClass = static_cast<DWORD>(cls.size());
        } else if (CopyName<char>(cls, lpClass, lpcchClass) != ERROR_SUCCESS) {
            *lpcchClass = static_cast<DWORD>(cls.size());
            return ERROR_MORE_DATA;
        }
    }
    return ERROR_SUCCESS;
}
