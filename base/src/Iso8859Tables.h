// The upper halves (0xA0..0xFF) of the nine ISO 8859 code pages that the text codecs
// know. Bytes below 0xA0 are the units of the same value in every part.
#pragma once

#include "win32/types.h"

namespace ardavel {

constexpr int iso8859Parts = 9;
constexpr int iso8859HighFirst = 0xA0;
constexpr int iso8859HighCount = 96;

// The 96 units of bytes 0xA0..0xFF of part 1..9; null for any other part.
const WCHAR* Iso8859High(int part);

}  // namespace ardavel
