#include "plat/Ansi.h"

#include <cstring>

#include "win32/text.h"

namespace plat {

std::u16string AnsiToWide(std::string_view text) {
    if (text.empty()) return {};
    int n = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (n <= 0) return {};
    std::u16string out(static_cast<size_t>(n), u'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
    return out;
}

std::u16string AnsiToWide(const char* text) {
    return text ? AnsiToWide(std::string_view(text)) : std::u16string();
}

std::string WideToAnsi(std::u16string_view text) {
    if (text.empty()) return {};
    int n = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                nullptr, nullptr);
    if (n <= 0) return {};
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), out.data(), n,
                        nullptr, nullptr);
    return out;
}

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
