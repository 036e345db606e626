// Helpers that the text codecs share between their sources.
#pragma once

#include <algorithm>
#include <cstddef>

#include "Ardavel/WideString.h"

namespace ardavel {

// Gives `destination` exactly these n units, zero units included (a decoded
// reference may be 0); nothing is assigned for n = 0, so the destination keeps no
// buffer. False when the buffer cannot be had.
inline bool AssignUnits(_WideString& destination, const WCHAR* units, size_t n) {
    if (n == 0) return true;
    if (std::find(units, units + n, WCHAR(0)) == units + n) {
        // `units` is terminated by its container; the common case costs one copy.
        destination = units;
    } else {
        destination = _WideString(WCHAR(' '), int(n));
        for (size_t i = 0; i < n; ++i) destination.setAt(int(i), units[i]);
    }
    return size_t(destination.get_length()) == n;
}

}  // namespace ardavel
