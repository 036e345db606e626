// The ANSI code page at the registry's boundary: the A forms' names and string
// data are converted here, since the registry itself keeps everything in UTF-16.
#include <climits>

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

std::vector<BYTE> StringDataFromAnsi(const BYTE* data, size_t size) {
    std::u16string wide = FromAnsi(std::string_view(reinterpret_cast<const char*>(data), size));
    std::vector<BYTE> bytes(wide.size() * 2);
    for (size_t i = 0; i < wide.size(); ++i) {
        bytes[2 * i] = static_cast<BYTE>(wide[i] & 0xff);
        bytes[2 * i + 1] = static_cast<BYTE>(wide[i] >> 8);
    }
    return bytes;
}

}  // namespace plat::reg
