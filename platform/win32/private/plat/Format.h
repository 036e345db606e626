// The layer's printf-style formatter with the Windows rules (see win32/text.h),
// for the rooms and libraries that format text of their own (CString::Format,
// the string classes, traces).
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>

#include "win32/types.h"

namespace plat {

// _vsnprintf semantics: at most count characters are written; a result that fits
// with room to spare is terminated and its length returned; one that fills the
// buffer exactly returns count without a terminator; a longer one returns -1.
PLATFORM_API int FormatV(char* buffer, size_t count, const char* format, va_list args);
PLATFORM_API int FormatV(WCHAR* buffer, size_t count, const WCHAR* format, va_list args);
// The number of characters the output has (no terminator); -1 when over INT_MAX.
PLATFORM_API int FormatCount(const char* format, va_list args);
PLATFORM_API int FormatCount(const WCHAR* format, va_list args);
// The whole output as a string.
PLATFORM_API std::string FormatToString(const char* format, va_list args);
PLATFORM_API std::u16string FormatToString(const WCHAR* format, va_list args);
PLATFORM_API std::string FormatString(const char* format, ...);
PLATFORM_API std::u16string FormatString(const WCHAR* format, ...);

}  // namespace plat
