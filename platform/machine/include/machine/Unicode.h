// UTF-8 and UTF-16 conversions used inside the layer (paths, registry texts,
// traces). Ill-formed input becomes U+FFFD; these never fail.
#pragma once

#include <string>
#include <string_view>

#include "win32/types.h"

namespace plat {

PLATFORM_API std::string Utf16ToUtf8(std::u16string_view text);
PLATFORM_API std::u16string Utf8ToUtf16(std::string_view text);
// Length of a zero-terminated UTF-16 text (0 for null).
PLATFORM_API size_t WideLength(const WCHAR* text);
// The text of a zero-terminated UTF-16 pointer (empty for null).
inline std::u16string_view WideView(const WCHAR* text) {
    return text ? std::u16string_view(text, WideLength(text)) : std::u16string_view();
}

}  // namespace plat
