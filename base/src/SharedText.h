// Strings that hold one buffer together, and strings that read units they do not hold: the
// document's parser gives every node the units of its name and value in the document's own
// text instead of a copy each. To its users such a string is like any other: a write in
// place first copies the units, a shared buffer goes with its last holder, and a borrowed
// one is never released by the string.
#pragma once

#include "Ardavel/WideString.h"

namespace ardavel {

// Exported for the library's tests.
class ARDAVEL_API SharedText {
public:
    // A string holding the buffer of `text`; a copy when `text` has no units or only
    // borrows them.
    static _WideString share(const _WideString& text);
    // Makes `s` read the `n` units at `units` without a copy; `units[n]` must be zero. The
    // caller keeps them, unchanged, for as long as `s` (or a string moved from it) lives.
    // `n` of 0 gives the empty text.
    static void borrow(_WideString& s, const WCHAR* units, int n) {
        // A string without units holds no buffer of its own (the empty text is one buffer
        // for all): there is nothing to release. The parser's new nodes are such strings.
        if (n > 0 && units && s.length == 0) {
            s.data = const_cast<WCHAR*>(units);
            s.length = n;
            s.size = -int((size_t(n) + 1) * sizeof(WCHAR));
            return;
        }
        borrowReplacing(s, units, n);
    }
    // The units of `s` for a write in place, copied first when they are shared or
    // borrowed. Only for a string of at least one unit.
    static WCHAR* writable(_WideString& s);

private:
    static void borrowReplacing(_WideString& s, const WCHAR* units, int n);
};

}  // namespace ardavel
