// What both widths of the registry API share: the operations in UTF-16 with whole
// names and data, and Windows' buffer rules. The W forms copy out directly; the A
// forms convert through the ANSI code page first.
#pragma once

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "RegistryStore.h"
#include "win32/errors.h"
#include "win32/registry.h"

namespace plat::reg {

LONG QueryValueRaw(HKEY key, std::u16string_view name, DWORD* type, std::vector<BYTE>* data);
LONG SetValueRaw(HKEY key, std::u16string_view name, DWORD type, const BYTE* data, size_t size);
// The default value of a subkey (of key itself when subKey is null or empty); an
// unset one reads as an empty text.
LONG QueryDefaultRaw(HKEY key, const WCHAR* subKey, std::vector<BYTE>* data);
LONG EnumKeyRaw(HKEY key, DWORD index, KeyRecord* out);
LONG EnumValueRaw(HKEY key, DWORD index, ValueRecord* out);

struct KeyInfo {
    std::u16string cls;
    DWORD subKeys = 0;
    DWORD maxSubKeyLen = 0;
    DWORD maxClassLen = 0;
    DWORD values = 0;
    DWORD maxValueNameLen = 0;
    DWORD maxValueLen = 0;
    uint64_t lastWrite = 0;
};
// With ansi, the maximum lengths are those of the converted names and data.
LONG QueryInfoRaw(HKEY key, bool ansi, KeyInfo* out);

// ANSI conversions of names and of string data (the rest passes unchanged).
std::string ToAnsi(std::u16string_view text);
std::u16string FromAnsi(std::string_view text);
bool IsStringType(DWORD type);
std::vector<BYTE> DataToAnsi(DWORD type, const std::vector<BYTE>& data);

// Windows' data buffer rule: null data asks for the size; a too-small buffer gets
// ERROR_MORE_DATA with the needed size; otherwise copy and report the size.
inline LONG CopyData(const std::vector<BYTE>& data, LPBYTE out, LPDWORD cbData) {
    if (!cbData) return ERROR_SUCCESS;
    if (data.size() > 0xFFFFFFFFu) return ERROR_REGISTRY_CORRUPT;
    DWORD size = static_cast<DWORD>(data.size());
    if (out && *cbData < size) {
        *cbData = size;
        return ERROR_MORE_DATA;
    }
    if (out && size) std::memcpy(out, data.data(), size);
    *cbData = size;
    return ERROR_SUCCESS;
}

// Windows' name buffer rule: the count includes room for the terminator on input
// and receives the length without it; a name that does not fit leaves it alone.
template <class C>
LONG CopyName(std::basic_string_view<C> name, C* out, LPDWORD cch) {
    if (name.size() >= *cch) return ERROR_MORE_DATA;
    if (!name.empty()) std::memcpy(out, name.data(), name.size() * sizeof(C));
    out[name.size()] = 0;
    *cch = static_cast<DWORD>(name.size());
    return ERROR_SUCCESS;
}

inline FILETIME ToFileTime(uint64_t ticks) {
    return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

}  // namespace plat::reg
