// Unicode character properties of the BMP, as CharUpperW and IsCharAlphaW see
// them, for the rooms that fold or classify text (names, keys, paths).
#pragma once

#include "win32/types.h"

namespace plat {

PLATFORM_API WCHAR UpperW(WCHAR c);
PLATFORM_API WCHAR LowerW(WCHAR c);
PLATFORM_API bool IsAlphaW(WCHAR c);
PLATFORM_API bool IsUpperW(WCHAR c);
PLATFORM_API bool IsLowerW(WCHAR c);
PLATFORM_API bool IsDigitW(WCHAR c);
PLATFORM_API bool IsSpaceW(WCHAR c);
// Ordinal comparison after folding both texts to lower case: negative, 0 or
// positive. n limits the units compared (SIZE_MAX for all).
PLATFORM_API int CompareFoldedW(const WCHAR* a, const WCHAR* b, size_t n);

}  // namespace plat
