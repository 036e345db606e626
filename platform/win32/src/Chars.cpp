// Characters and case: wide characters follow Unicode (the C library's C.UTF-8
// tables); ANSI characters go through the ANSI code page, one whole character
// (one or two bytes) at a time, so trail bytes are never taken for letters.
#include <locale.h>
#include <wctype.h>

#include <cstring>
#include <string>

#include "plat/Chars.h"
#include "plat/CodePages.h"
#include "win32/text.h"

namespace {

// Made once and kept for the life of the process. The second spelling serves C libraries that know
// the locale by that name; when both fail the null is kept as well, so callers must test for it
// and use the fallbacks.
locale_t UnicodeLocale() {
    static const locale_t loc = [] {
        locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
        if (!l) l = newlocale(LC_CTYPE_MASK, "C.utf8", static_cast<locale_t>(nullptr));
        return l;
    }();
    return loc;
}

// Without the Unicode tables (a stripped system) at least Latin-1 keeps its case.
WCHAR FallbackUpper(WCHAR c) {
    // Latin-1 capitals lie 0x20 below their small letters, but 0xF7 and 0xD7 are the division and
    // multiplication signs and must not turn into each other.
    if ((c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 0x20;
    // The capital of U+00FF lies outside Latin-1, so the 0x20 step cannot reach it.
    if (c == 0xFF) return 0x178;
    return c;
}
WCHAR FallbackLower(WCHAR c) {
    if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 0x20;
    if (c == 0x178) return 0xFF;
    return c;
}

bool IsSurrogate(WCHAR c) { return c >= 0xD800 && c <= 0xDFFF; }

using WideMap = WCHAR (*)(WCHAR);

// Maps one ANSI character of len bytes in place when its mapped form has the
// same length in the page.
void MapAnsiChar(UINT cp, char* p, size_t len, WideMap map) {
    std::u16string w = plat::MultiByteToWide(std::string_view(p, len), cp);
    if (w.size() != 1) return;
    WCHAR m = map(w[0]);
    if (m == w[0]) return;
    // An unmappable character would come back as a one-byte '?', which passes the length test, so
    // the flag is needed. In page 1252 byte 0xFF becomes 0x9F (U+0178), while 0xB5, whose capital
    // is U+039C, stays as it is.
    bool usedDefault = false;
    std::string back = plat::WideToMultiByte(std::u16string_view(&m, 1), cp, &usedDefault);
    if (!usedDefault && back.size() == len) std::memcpy(p, back.data(), len);
}

// Maps n bytes (or up to the terminator when n is SIZE_MAX); returns bytes seen.
size_t MapAnsi(char* s, size_t n, WideMap map) {
    UINT cp = plat::AnsiCodePage();
    size_t i = 0;
    // With a real count zero bytes are ordinary characters and do not end the walk.
    while (i < n && (n != SIZE_MAX || s[i])) {
        size_t len = 1;
        // A lead byte that is last, or stands before a zero byte, counts as one byte, so the walk
        // never steps over the terminator or past n.
        if (plat::IsLeadByteOf(cp, static_cast<unsigned char>(s[i])) && i + 1 < n && s[i + 1]) {
            len = 2;
        }
        if (len == 2 || static_cast<unsigned char>(s[i]) >= 0x80) {
            MapAnsiChar(cp, s + i, len, map);
        } else {
            // UpperW and LowerW keep values below 0x80 in that range, so the cast back to a byte
            // loses nothing.
            s[i] = static_cast<char>(map(static_cast<unsigned char>(s[i])));
        }
        i += len;
    }
    return i;
}

WCHAR AnsiToWideChar(CHAR ch) {
    std::u16string w = plat::MultiByteToWide(std::string_view(&ch, 1));
    return w.size() == 1 ? w[0] : 0;
}

LPSTR MapAnsiArgument(LPSTR lpsz, WideMap map) {
    if (!lpsz) return nullptr;
    auto value = reinterpret_cast<uintptr_t>(lpsz);
    // By the Win32 convention a pointer with only its low 16 bits set is a character, not an
    // address, and must not be dereferenced. 'a' (0x61) comes back from CharUpperA as 0x41.
    if ((value >> 16) == 0) {
        char c = static_cast<char>(value & 0xFF);
        MapAnsi(&c, 1, map);
        // Through unsigned char, so that a byte such as 0xE9 is not sign-extended into a pointer
        // with its high bits set.
        return reinterpret_cast<LPSTR>(static_cast<uintptr_t>(static_cast<unsigned char>(c)));
    }
    MapAnsi(lpsz, SIZE_MAX, map);
    return lpsz;
}

LPWSTR MapWideArgument(LPWSTR lpsz, WideMap map) {
    if (!lpsz) return nullptr;
    auto value = reinterpret_cast<uintptr_t>(lpsz);
    if ((value >> 16) == 0) {
        return reinterpret_cast<LPWSTR>(static_cast<uintptr_t>(map(static_cast<WCHAR>(value))));
    }
    for (WCHAR* p = lpsz; *p; ++p) *p = map(*p);
    return lpsz;
}

}  // namespace

namespace plat {

WCHAR UpperW(WCHAR c) {
    if (c < 0x80) return c >= u'a' && c <= u'z' ? c - 0x20 : c;
    if (IsSurrogate(c)) return c;
    locale_t loc = UnicodeLocale();
    if (!loc) return FallbackUpper(c);
    wint_t m = towupper_l(c, loc);
    // The string is mapped in place one unit at a time, so a result that needs more than 16 bits
    // leaves the character unchanged.
    return m <= 0xFFFF ? static_cast<WCHAR>(m) : c;
}

WCHAR LowerW(WCHAR c) {
    if (c < 0x80) return c >= u'A' && c <= u'Z' ? c + 0x20 : c;
    if (IsSurrogate(c)) return c;
    locale_t loc = UnicodeLocale();
    if (!loc) return FallbackLower(c);
    wint_t m = towlower_l(c, loc);
    return m <= 0xFFFF ? static_cast<WCHAR>(m) : c;
}

bool IsAlphaW(WCHAR c) {
    locale_t loc = UnicodeLocale();
    // Without tables a letter is whatever has two cases, so U+00DF does not count as one.
    if (!loc) return FallbackUpper(c) != FallbackLower(c);
    return !IsSurrogate(c) && iswalpha_l(c, loc);
}

bool IsUpperW(WCHAR c) {
    locale_t loc = UnicodeLocale();
    if (!loc) return FallbackLower(c) != c;
    return !IsSurrogate(c) && iswupper_l(c, loc);
}

bool IsLowerW(WCHAR c) {
    locale_t loc = UnicodeLocale();
    if (!loc) return FallbackUpper(c) != c;
    return !IsSurrogate(c) && iswlower_l(c, loc);
}

bool IsDigitW(WCHAR c) { return c >= u'0' && c <= u'9'; }

bool IsSpaceW(WCHAR c) {
    if (c < 0x80) return c == u' ' || (c >= 0x09 && c <= 0x0D);
    locale_t loc = UnicodeLocale();
    return loc && !IsSurrogate(c) && iswspace_l(c, loc);
}

// Compares at most n units and stops at a terminator both strings share; the shorter string sorts
// first. Folding to lower case decides the order: '_' (0x5F) comes before 'a' (0x61), though it
// lies after 'A' (0x41).
int CompareFoldedW(const WCHAR* a, const WCHAR* b, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        WCHAR x = LowerW(a[i]), y = LowerW(b[i]);
        if (x != y) return x < y ? -1 : 1;
        if (!x) return 0;
    }
    return 0;
}

}  // namespace plat

LPSTR WINAPI CharUpperA(LPSTR lpsz) { return MapAnsiArgument(lpsz, plat::UpperW); }
LPSTR WINAPI CharLowerA(LPSTR lpsz) { return MapAnsiArgument(lpsz, plat::LowerW); }
LPWSTR WINAPI CharUpperW(LPWSTR lpsz) { return MapWideArgument(lpsz, plat::UpperW); }
LPWSTR WINAPI CharLowerW(LPWSTR lpsz) { return MapWideArgument(lpsz, plat::LowerW); }

DWORD WINAPI CharUpperBuffA(LPSTR lpsz, DWORD cchLength) {
    if (!lpsz) return 0;
    // The count is in bytes, and a double-byte character cut by the end is treated as a single
    // byte, so the result equals cchLength.
    return static_cast<DWORD>(MapAnsi(lpsz, cchLength, plat::UpperW));
}
DWORD WINAPI CharLowerBuffA(LPSTR lpsz, DWORD cchLength) {
    if (!lpsz) return 0;
    return static_cast<DWORD>(MapAnsi(lpsz, cchLength, plat::LowerW));
}
DWORD WINAPI CharUpperBuffW(LPWSTR lpsz, DWORD cchLength) {
    if (!lpsz) return 0;
    for (DWORD i = 0; i < cchLength; ++i) lpsz[i] = plat::UpperW(lpsz[i]);
    return cchLength;
}
DWORD WINAPI CharLowerBuffW(LPWSTR lpsz, DWORD cchLength) {
    if (!lpsz) return 0;
    for (DWORD i = 0; i < cchLength; ++i) lpsz[i] = plat::LowerW(lpsz[i]);
    return cchLength;
}

LPSTR WINAPI CharNextA(LPCSTR lpsz) {
    if (!lpsz) return nullptr;
    if (!*lpsz) return const_cast<LPSTR>(lpsz);
    // A lead byte right before the terminator advances by one, which keeps the result from passing
    // the end of the string.
    if (IsDBCSLeadByte(static_cast<BYTE>(*lpsz)) && lpsz[1]) return const_cast<LPSTR>(lpsz + 2);
    return const_cast<LPSTR>(lpsz + 1);
}

LPWSTR WINAPI CharNextW(LPCWSTR lpsz) {
    if (!lpsz) return nullptr;
    return const_cast<LPWSTR>(*lpsz ? lpsz + 1 : lpsz);
}

LPSTR WINAPI CharPrevA(LPCSTR lpszStart, LPCSTR lpszCurrent) {
    if (!lpszStart || !lpszCurrent || lpszCurrent <= lpszStart) {
        return const_cast<LPSTR>(lpszStart);
    }
    // Only a walk from the start knows which bytes are lead bytes.
    UINT cp = plat::AnsiCodePage();
    LPCSTR p = lpszStart;
    for (;;) {
        // In page 932 the bytes 0x83 0x5C are one character: from just behind them the walk
        // returns the 0x83, where a plain step back would land on 0x5C, which looks like a
        // backslash.
        LPCSTR next =
            p +
            (plat::IsLeadByteOf(cp, static_cast<unsigned char>(*p)) && p + 1 < lpszCurrent ? 2 : 1);
        if (next >= lpszCurrent) return const_cast<LPSTR>(p);
        p = next;
    }
}

LPWSTR WINAPI CharPrevW(LPCWSTR lpszStart, LPCWSTR lpszCurrent) {
    if (!lpszStart || !lpszCurrent || lpszCurrent <= lpszStart) {
        return const_cast<LPWSTR>(lpszStart);
    }
    // Steps by one unit, so a surrogate pair takes two calls.
    return const_cast<LPWSTR>(lpszCurrent - 1);
}

BOOL WINAPI IsCharAlphaW(WCHAR ch) { return plat::IsAlphaW(ch) ? TRUE : FALSE; }
BOOL WINAPI IsCharAlphaNumericW(WCHAR ch) {
    return plat::IsAlphaW(ch) || plat::IsDigitW(ch) ? TRUE : FALSE;
}
BOOL WINAPI IsCharUpperW(WCHAR ch) { return plat::IsUpperW(ch) ? TRUE : FALSE; }
BOOL WINAPI IsCharLowerW(WCHAR ch) { return plat::IsLowerW(ch) ? TRUE : FALSE; }
// The ANSI tests judge the byte's wide form; a byte that does not decode to exactly one unit
// becomes 0, which is in none of the classes.
BOOL WINAPI IsCharAlphaA(CHAR ch) { return IsCharAlphaW(AnsiToWideChar(ch)); }
BOOL WINAPI IsCharAlphaNumericA(CHAR ch) { return IsCharAlphaNumericW(AnsiToWideChar(ch)); }
BOOL WINAPI IsCharUpperA(CHAR ch) { return IsCharUpperW(AnsiToWideChar(ch)); }
BOOL WINAPI IsCharLowerA(CHAR ch) { return IsCharLowerW(AnsiToWideChar(ch)); }
