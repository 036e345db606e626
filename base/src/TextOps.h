// The searches, tests and number readings that `_WideString` and `_DataString`
// share, on a text given as its units and its length, and the folding of one unit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "win32/text.h"
#include "win32/types.h"

namespace ardavel {

template <class Char>
struct Text {
    const Char* p;
    size_t n;
    Char at(size_t i) const { return p[i]; }
};

template <class Char>
size_t Length(const Char* s) {
    size_t n = 0;
    if (s)
        while (s[n]) ++n;
    return n;
}

// The lower case of one unit as CharLowerW gives it. Names, keys and markup are mostly
// ASCII, which folds here without a call: the document's parser folds every unit of
// every name.
inline WCHAR LowerUnit(WCHAR c) {
    if (c < 0x80) return c >= u'A' && c <= u'Z' ? WCHAR(c + 0x20) : c;
    // A value below 0x10000 in place of the text is one character, answered the same way.
    auto folded = CharLowerW(reinterpret_cast<LPWSTR>(uintptr_t(c)));
    return WCHAR(reinterpret_cast<uintptr_t>(folded));
}

// -1, 0 or 1.
inline int Sign(int value) { return (value > 0) - (value < 0); }

template <class Char>
bool IsDigit(Char c) {
    return c >= '0' && c <= '9';
}

template <class Char>
int HexValue(Char c) {
    if (c >= '0' && c <= '9') return int(c - '0');
    if (c >= 'a' && c <= 'f') return int(c - 'a') + 10;
    if (c >= 'A' && c <= 'F') return int(c - 'A') + 10;
    return -1;
}

template <class Char>
int FindChar(Text<Char> t, Char c, int start) {
    if (start < 0 || size_t(start) >= t.n) return -1;
    for (size_t i = size_t(start); i < t.n; ++i)
        if (t.at(i) == c) return int(i);
    return -1;
}

template <class Char>
int FindText(Text<Char> t, const Char* sub, int start) {
    if (!sub || start < 0 || size_t(start) > t.n) return -1;
    size_t m = Length(sub);
    if (m > t.n) return -1;
    for (size_t i = size_t(start); i + m <= t.n; ++i) {
        size_t k = 0;
        while (k < m && t.at(i + k) == sub[k]) ++k;
        if (k == m) return int(i);
    }
    return -1;
}

template <class Char>
int FindOneOf(Text<Char> t, const Char* set) {
    if (!set) return -1;
    for (size_t i = 0; i < t.n; ++i)
        for (const Char* s = set; *s; ++s)
            if (*s == t.at(i)) return int(i);
    return -1;
}

template <class Char>
int ReverseFind(Text<Char> t, Char c) {
    for (size_t i = t.n; i-- > 0;)
        if (t.at(i) == c) return int(i);
    return -1;
}

template <class Char, class Pred>
bool AllOf(Text<Char> t, Pred pred) {
    if (t.n == 0) return false;
    for (size_t i = 0; i < t.n; ++i)
        if (!pred(t.at(i))) return false;
    return true;
}

template <class Char>
bool IsDecimal(Text<Char> t) {
    return AllOf(t, [](Char c) { return IsDigit(c); });
}

template <class Char>
bool IsFloat(Text<Char> t) {
    return AllOf(t, [](Char c) { return IsDigit(c) || c == '.'; });
}

template <class Char>
bool IsHex(Text<Char> t) {
    return AllOf(t, [](Char c) { return HexValue(c) >= 0; });
}

// "#" and 8 hexadecimal digits, or "0x"/"0X" and 8; anything else reads as 0.
template <class Char>
DWORD LongWord(Text<Char> t) {
    const Char* digits = nullptr;
    if (t.n == 9 && t.at(0) == '#') {
        digits = t.p + 1;
    } else if (t.n == 10 && t.at(0) == '0' && (t.at(1) == 'x' || t.at(1) == 'X')) {
        digits = t.p + 2;
    } else {
        return 0;
    }
    DWORD value = 0;
    for (int i = 0; i < 8; ++i) {
        int v = HexValue(digits[i]);
        if (v < 0) return 0;
        value = (value << 4) | DWORD(v);
    }
    return value;
}

// A piece [first, first + count) cut to the text; false when nothing of it is inside.
// Replaces every occurrence of old (not empty) from left to right; the search
// goes on behind the inserted text, so it never meets it again. Stops before a
// replacement that would make the text longer than maxUnits. out receives the
// result; the answer is how many were replaced.
template <class Char>
int ReplaceText(Text<Char> t, const Char* old, const Char* with, size_t maxUnits,
                std::basic_string<Char>& out) {
    out.assign(t.p, t.n);
    size_t oldLength = Length(old), withLength = Length(with);
    int replaced = 0;
    for (int at = FindText(Text<Char>{out.data(), out.size()}, old, 0); at >= 0;
         at = FindText(Text<Char>{out.data(), out.size()}, old, at + int(withLength))) {
        if (out.size() - oldLength + withLength > maxUnits) break;
        out.replace(size_t(at), oldLength, with, withLength);
        ++replaced;
    }
    return replaced;
}

inline bool ClampPiece(size_t length, int first, int count, size_t& from, size_t& n) {
    if (first < 0 || size_t(first) >= length || count <= 0) return false;
    from = size_t(first);
    n = size_t(count) < length - from ? size_t(count) : length - from;
    return true;
}

inline size_t ClampPosition(size_t length, int position) {
    if (position < 0) return 0;
    return size_t(position) > length ? length : size_t(position);
}

}  // namespace ardavel
