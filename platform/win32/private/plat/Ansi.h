// Conversions between the ANSI code page of the machine root and UTF-16, for the
// A forms of the layer's functions (which do their work in UTF-16).
#pragma once

#include <string>
#include <string_view>

#include "win32/types.h"

namespace plat {

PLATFORM_API std::u16string AnsiToWide(std::string_view text);
// Null pointer gives an empty text.
PLATFORM_API std::u16string AnsiToWide(const char* text);
PLATFORM_API std::string WideToAnsi(std::u16string_view text);

// Copies text and its terminator into a buffer of `size` characters, the way most
// Win32 "get text" functions do: on success returns the length without the
// terminator; when the buffer is too small returns the size needed with the
// terminator and writes nothing.
PLATFORM_API DWORD CopyOutOrNeed(std::u16string_view text, WCHAR* buffer, DWORD size);
PLATFORM_API DWORD CopyOutOrNeed(std::u16string_view text, char* buffer, DWORD size);

}  // namespace plat
