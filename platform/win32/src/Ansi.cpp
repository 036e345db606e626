/*
 * Converts between UTF-16 and the ANSI code page, and copies UTF-16 text into a caller's wide or
 * ANSI buffer under the Win32 size convention.
 */
#include "plat/Ansi.h"

#include <cstring>

#include "plat/CodePages.h"

namespace plat {

std::u16string AnsiToWide(std::string_view text) { return MultiByteToWide(text, CP_ACP); }

std::u16string AnsiToWide(const char* text) {
    return text ? AnsiToWide(std::string_view(text)) : std::u16string();
}

std::string WideToAnsi(std::u16string_view text) { return WideToMultiByte(text, CP_ACP); }

// Needs room for the terminator too: "abc" copies into 4 units and returns 3; a null or shorter
// buffer stays untouched and 4 comes back.
DWORD CopyOutOrNeed(std::u16string_view text, WCHAR* buffer, DWORD size) {
    if (!buffer || size < text.size() + 1) return static_cast<DWORD>(text.size() + 1);
    std::memcpy(buffer, text.data(), text.size() * sizeof(WCHAR));
    buffer[text.size()] = 0;
    return static_cast<DWORD>(text.size());
}

DWORD CopyOutOrNeed(std::u16string_view text, char* buffer, DWORD size) {
    std::string ansi = WideToAnsi(text);
    if (!buffer || size < ansi.size() + 1) return static_cast<DWORD>(ansi.size() + 1);
    std::memcpy(buffer, ansi.data(), ansi.size());
    buffer[ansi.size()] = 0;
    return static_cast<DWORD>(ansi.size());
}

}  // namespace plat
