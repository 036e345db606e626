// The lstr* functions, the wcs*-style helpers on UTF-16 and the 8-bit helpers of
// the C run-time that Linux lacks. The run-time's own helpers behave as in its
// "C" locale: case folding touches A-Z only.
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "plat/Chars.h"
#include "plat/CodePages.h"
#include "machine/Unicode.h"
#include "win32/text.h"

namespace {

template <class Ch>
Ch AsciiUpper(Ch c) {
    // Upper and lower case lie 0x20 apart in ASCII: 'a' is 0x61 and 'A' is 0x41. Anything outside
    // the range comes back unchanged, accented letters included.
    return c >= Ch('a') && c <= Ch('z') ? static_cast<Ch>(c - 0x20) : c;
}
template <class Ch>
Ch AsciiLower(Ch c) {
    return c >= Ch('A') && c <= Ch('Z') ? static_cast<Ch>(c + 0x20) : c;
}

template <class Ch>
size_t Len(const Ch* s) {
    size_t n = 0;
    while (s[n]) ++n;
    return n;
}

// Copies at most max - 1 characters and then terminates: max 4 turns "abcdef" into "abc". With max
// 1 only the terminator is written, and with max 0 or less dst is returned untouched.
template <class Ch>
Ch* CopyN(Ch* dst, const Ch* src, int max) {
    if (!dst || !src) return nullptr;
    if (max <= 0) return dst;
    int i = 0;
    for (; i < max - 1 && src[i]; ++i) dst[i] = src[i];
    dst[i] = 0;
    return dst;
}

// Word-sort stand-in: letters compare without case first; texts equal but for
// case put the lower-case one first, as the user locale's sort does.
int CompareWords(std::u16string_view a, std::u16string_view b, bool ignoreCase) {
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        WCHAR x = plat::LowerW(a[i]), y = plat::LowerW(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    // Length decides before case does, so "A" sorts before "ab" and the case pass below only ever
    // sees texts of equal length.
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    if (ignoreCase) return 0;
    for (size_t i = 0; i < n; ++i) {
        // The folded texts are equal here, so the first differing pair is one letter in two cases.
        // "aB" against "Ab" gives -1, because a has the lower-case form at index 0.
        if (a[i] != b[i]) return plat::IsLowerW(a[i]) ? -1 : 1;
    }
    return 0;
}

int CompareAnsi(LPCSTR a, LPCSTR b, bool ignoreCase) {
    // Both texts go through UTF-16 so that the A and W comparisons share one order. A null pointer
    // compares as an empty text.
    std::u16string wa = plat::MultiByteToWide(a ? a : "");
    std::u16string wb = plat::MultiByteToWide(b ? b : "");
    return CompareWords(wa, wb, ignoreCase);
}

// Digits of value in radix (2-36), most significant first, into buffer.
template <class Ch>
Ch* ToText(uint32_t magnitude, bool negative, Ch* buffer, int radix) {
    if (!buffer) return nullptr;
    // A radix outside the digit table gives an empty text instead of a division by zero or a read
    // past the table.
    if (radix < 2 || radix > 36) {
        buffer[0] = 0;
        return buffer;
    }
    // Radix 2 needs the most digits, 32 for a 32-bit value. The caller's buffer then needs 33
    // characters with the terminator.
    char digits[40];
    size_t n = 0;
    // The body runs at least once, so 0 becomes "0" and not an empty text.
    do {
        digits[n++] = "0123456789abcdefghijklmnopqrstuvwxyz"[magnitude % radix];
        magnitude /= radix;
    } while (magnitude);
    // Digits were produced from the least significant end, so they are copied backwards. 26 in
    // radix 16 gives 'a' and then '1', which is written as "1a".
    size_t k = 0;
    if (negative) buffer[k++] = Ch('-');
    while (n) buffer[k++] = static_cast<Ch>(digits[--n]);
    buffer[k] = 0;
    return buffer;
}

// The leading part of a wide text that a number can use, as ASCII (other
// characters end it, Unicode spaces count as spaces).
std::string NumberPrefix(const WCHAR* s) {
    std::string out;
    for (; *s; ++s) {
        // Each character taken from s adds exactly one char to out. The parsers rely on this when
        // they turn a stop position in the ASCII text back into an offset in s.
        if (*s < 0x80) {
            out += static_cast<char>(*s);
        } else if (plat::IsSpaceW(*s)) {
            out += ' ';
        } else {
            break;
        }
    }
    return out;
}

// Windows' long is 32 bits: out-of-range values clamp and set ERANGE.
long ParseLong32(const WCHAR* s, WCHAR** end, int base) {
    std::string text = NumberPrefix(s);
    char* stop = nullptr;
    // strtoll sets errno on failure but does not clear it on success, so an old ERANGE would
    // otherwise look like an overflow of this number.
    errno = 0;
    long long v = std::strtoll(text.c_str(), &stop, base);
    if (end) *end = const_cast<WCHAR*>(s + (stop - text.c_str()));
    // A 64-bit parse lets values just beyond 32 bits be seen and clamped: "3000000000" returns
    // 2147483647 with ERANGE. The end pointer was set before this, so it still points past all the
    // digits.
    if (v > INT32_MAX || (errno == ERANGE && v > 0)) {
        errno = ERANGE;
        return INT32_MAX;
    }
    if (v < INT32_MIN || (errno == ERANGE && v < 0)) {
        errno = ERANGE;
        return INT32_MIN;
    }
    return static_cast<long>(v);
}

unsigned long ParseULong32(const WCHAR* s, WCHAR** end, int base) {
    std::string text = NumberPrefix(s);
    char* stop = nullptr;
    errno = 0;
    // The magnitude is parsed without its sign, then negated in 32 bits.
    size_t i = text.find_first_not_of(" \t\n\v\f\r");
    bool negative = i != std::string::npos && text[i] == '-';
    // Overwriting the sign, not removing it, keeps the text's length, so the end offset below
    // stays right. With the minus left in, strtoull would negate in 64 bits and "-1" would fail
    // the range check.
    if (negative) text[i] = '+';
    unsigned long long v = std::strtoull(text.c_str(), &stop, base);
    if (end) *end = const_cast<WCHAR*>(s + (stop - text.c_str()));
    if (v > UINT32_MAX || errno == ERANGE) {
        errno = ERANGE;
        return UINT32_MAX;
    }
    uint32_t r = static_cast<uint32_t>(v);
    // "-1" is parsed as 1 and 0u - 1 gives 4294967295, with errno still 0. The 32-bit type keeps
    // the result in range even where unsigned long has 64 bits.
    return negative ? static_cast<uint32_t>(0u - r) : r;
}

}  // namespace

int WINAPI lstrlenA(LPCSTR lpString) {
    return lpString ? static_cast<int>(std::strlen(lpString)) : 0;
}
int WINAPI lstrlenW(LPCWSTR lpString) { return lpString ? static_cast<int>(Len(lpString)) : 0; }

LPSTR WINAPI lstrcpyA(LPSTR lpString1, LPCSTR lpString2) {
    // A null on either side returns null without touching memory. The size of the destination is
    // not known here, so the caller must provide room for the text and its terminator.
    if (!lpString1 || !lpString2) return nullptr;
    return std::strcpy(lpString1, lpString2);
}
LPWSTR WINAPI lstrcpyW(LPWSTR lpString1, LPCWSTR lpString2) {
    if (!lpString1 || !lpString2) return nullptr;
    return wcscpy(lpString1, lpString2);
}
LPSTR WINAPI lstrcpynA(LPSTR lpString1, LPCSTR lpString2, int iMaxLength) {
    return CopyN(lpString1, lpString2, iMaxLength);
}
LPWSTR WINAPI lstrcpynW(LPWSTR lpString1, LPCWSTR lpString2, int iMaxLength) {
    return CopyN(lpString1, lpString2, iMaxLength);
}
LPSTR WINAPI lstrcatA(LPSTR lpString1, LPCSTR lpString2) {
    if (!lpString1 || !lpString2) return nullptr;
    return std::strcat(lpString1, lpString2);
}
LPWSTR WINAPI lstrcatW(LPWSTR lpString1, LPCWSTR lpString2) {
    if (!lpString1 || !lpString2) return nullptr;
    return wcscat(lpString1, lpString2);
}

int WINAPI lstrcmpA(LPCSTR lpString1, LPCSTR lpString2) {
    return CompareAnsi(lpString1, lpString2, false);
}
int WINAPI lstrcmpiA(LPCSTR lpString1, LPCSTR lpString2) {
    return CompareAnsi(lpString1, lpString2, true);
}
int WINAPI lstrcmpW(LPCWSTR lpString1, LPCWSTR lpString2) {
    return CompareWords(plat::WideView(lpString1), plat::WideView(lpString2), false);
}
int WINAPI lstrcmpiW(LPCWSTR lpString1, LPCWSTR lpString2) {
    return CompareWords(plat::WideView(lpString1), plat::WideView(lpString2), true);
}

// ---- wcs* on UTF-16 ------------------------------------------------------------

size_t wcslen(const WCHAR* s) { return Len(s); }

WCHAR* wcscpy(WCHAR* dst, const WCHAR* src) {
    size_t i = 0;
    for (; src[i]; ++i) dst[i] = src[i];
    dst[i] = 0;
    return dst;
}

WCHAR* wcsncpy(WCHAR* dst, const WCHAR* src, size_t n) {
    size_t i = 0;
    for (; i < n && src[i]; ++i) dst[i] = src[i];
    // The rest of dst up to n is filled with zeros. If src has n or more characters there is no
    // rest and no terminator: n 3 with "abcd" stores just "abc".
    for (; i < n; ++i) dst[i] = 0;
    return dst;
}

WCHAR* wcscat(WCHAR* dst, const WCHAR* src) {
    wcscpy(dst + Len(dst), src);
    return dst;
}

WCHAR* wcsncat(WCHAR* dst, const WCHAR* src, size_t n) {
    WCHAR* p = dst + Len(dst);
    size_t i = 0;
    for (; i < n && src[i]; ++i) p[i] = src[i];
    // Unlike wcsncpy this terminates in every case, so dst needs room for its own text, up to n
    // more characters and one for the terminator.
    p[i] = 0;
    return dst;
}

// SIZE_MAX stands for no limit; the comparison ends at the first difference or at the common
// terminator.
int wcscmp(const WCHAR* a, const WCHAR* b) { return wcsncmp(a, b, SIZE_MAX); }

int wcsncmp(const WCHAR* a, const WCHAR* b, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
        // The characters are equal at this point, so a zero in a means that b ends here too.
        if (!a[i]) return 0;
    }
    return 0;
}

int _wcsicmp(const WCHAR* a, const WCHAR* b) { return _wcsnicmp(a, b, SIZE_MAX); }

int _wcsnicmp(const WCHAR* a, const WCHAR* b, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        // Folding to lower case also fixes where the characters between 'Z' and 'a' sort: '_'
        // (0x5F) comes before any letter, while folding to upper case would put it after them.
        WCHAR x = AsciiLower(a[i]), y = AsciiLower(b[i]);
        if (x != y) return static_cast<int>(x) - static_cast<int>(y);
        if (!x) return 0;
    }
    return 0;
}

const WCHAR* wcschr(const WCHAR* s, WCHAR c) {
    for (;; ++s) {
        // The match is tested before the end, so searching for 0 returns the terminator's position
        // and not null.
        if (*s == c) return s;
        if (!*s) return nullptr;
    }
}
WCHAR* wcschr(WCHAR* s, WCHAR c) {
    // The cast selects the const overload; without it this function would call itself without end.
    return const_cast<WCHAR*>(wcschr(static_cast<const WCHAR*>(s), c));
}

const WCHAR* wcsrchr(const WCHAR* s, WCHAR c) {
    const WCHAR* found = nullptr;
    for (;; ++s) {
        // As in wcschr, the match comes before the end test, so a search for 0 finds the
        // terminator.
        if (*s == c) found = s;
        if (!*s) return found;
    }
}
WCHAR* wcsrchr(WCHAR* s, WCHAR c) {
    return const_cast<WCHAR*>(wcsrchr(static_cast<const WCHAR*>(s), c));
}

const WCHAR* wcsstr(const WCHAR* s, const WCHAR* sub) {
    size_t n = Len(sub);
    if (!n) return s;
    for (; *s; ++s) {
        // wcsncmp stops at the first difference, so near the end of s it meets the terminator and
        // does not read beyond it.
        if (*s == *sub && wcsncmp(s, sub, n) == 0) return s;
    }
    return nullptr;
}
WCHAR* wcsstr(WCHAR* s, const WCHAR* sub) {
    return const_cast<WCHAR*>(wcsstr(static_cast<const WCHAR*>(s), sub));
}

const WCHAR* wcspbrk(const WCHAR* s, const WCHAR* set) {
    for (; *s; ++s) {
        if (wcschr(set, *s)) return s;
    }
    return nullptr;
}
WCHAR* wcspbrk(WCHAR* s, const WCHAR* set) {
    return const_cast<WCHAR*>(wcspbrk(static_cast<const WCHAR*>(s), set));
}

size_t wcsspn(const WCHAR* s, const WCHAR* set) {
    // The test of s[n] has to come first: wcschr finds the terminator of set when asked for 0, so
    // without that test the count would run on past the end of s.
    size_t n = 0;
    while (s[n] && wcschr(set, s[n])) ++n;
    return n;
}

size_t wcscspn(const WCHAR* s, const WCHAR* set) {
    size_t n = 0;
    while (s[n] && !wcschr(set, s[n])) ++n;
    return n;
}

WCHAR* _wcsupr(WCHAR* s) {
    for (WCHAR* p = s; *p; ++p) *p = AsciiUpper(*p);
    return s;
}

WCHAR* _wcslwr(WCHAR* s) {
    for (WCHAR* p = s; *p; ++p) *p = AsciiLower(*p);
    return s;
}

WCHAR* _wcsdup(const WCHAR* s) {
    if (!s) return nullptr;
    // The count includes the terminator. The copy comes from malloc, so the caller releases it
    // with free; if malloc fails, null is returned.
    size_t n = Len(s) + 1;
    auto* copy = static_cast<WCHAR*>(std::malloc(n * sizeof(WCHAR)));
    if (copy) std::memcpy(copy, s, n * sizeof(WCHAR));
    return copy;
}

long wcstol(const WCHAR* s, WCHAR** end, int base) { return ParseLong32(s, end, base); }

unsigned long wcstoul(const WCHAR* s, WCHAR** end, int base) { return ParseULong32(s, end, base); }

double wcstod(const WCHAR* s, WCHAR** end) {
    std::string text = NumberPrefix(s);
    char* stop = nullptr;
    double v = std::strtod(text.c_str(), &stop);
    if (end) *end = const_cast<WCHAR*>(s + (stop - text.c_str()));
    return v;
}

int _wtoi(const WCHAR* s) { return static_cast<int>(ParseLong32(s, nullptr, 10)); }
long _wtol(const WCHAR* s) { return ParseLong32(s, nullptr, 10); }

WCHAR towupper(WCHAR c) { return AsciiUpper(c); }
WCHAR towlower(WCHAR c) { return AsciiLower(c); }
int iswspace(WCHAR c) { return plat::IsSpaceW(c) ? 1 : 0; }
int iswdigit(WCHAR c) { return plat::IsDigitW(c) ? 1 : 0; }
int iswalpha(WCHAR c) { return plat::IsAlphaW(c) ? 1 : 0; }
int iswalnum(WCHAR c) { return plat::IsAlphaW(c) || plat::IsDigitW(c) ? 1 : 0; }
int iswxdigit(WCHAR c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// ---- 8-bit helpers -------------------------------------------------------------

int _stricmp(const char* a, const char* b) { return _strnicmp(a, b, SIZE_MAX); }

int _strnicmp(const char* a, const char* b, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        // The cast keeps bytes from 0x80 up positive, so they sort after ASCII even where plain
        // char is signed.
        int x = AsciiLower(static_cast<unsigned char>(a[i]));
        int y = AsciiLower(static_cast<unsigned char>(b[i]));
        if (x != y) return x - y;
        if (!x) return 0;
    }
    return 0;
}

char* _strupr(char* s) {
    for (char* p = s; *p; ++p) *p = AsciiUpper(*p);
    return s;
}

char* _strlwr(char* s) {
    for (char* p = s; *p; ++p) *p = AsciiLower(*p);
    return s;
}

char* _strdup(const char* s) { return s ? strdup(s) : nullptr; }

char* _itoa(int value, char* buffer, int radix) {
    // Just radix 10 shows a sign; other radixes print the 32-bit pattern, so -1 in radix 16 is
    // "ffffffff".
    bool negative = radix == 10 && value < 0;
    auto bits = static_cast<uint32_t>(value);
    // Negating the unsigned bits avoids signed overflow for the smallest int: 0x80000000 stays
    // 0x80000000 and prints as "-2147483648".
    return ToText(negative ? 0u - bits : bits, negative, buffer, radix);
}
char* _ltoa(long value, char* buffer, int radix) {
    // Only the low 32 bits count, as in Windows' long: where long has 64 bits, 4294967295 prints
    // as "-1" in radix 10.
    return _itoa(static_cast<int32_t>(value), buffer, radix);
}
char* _ultoa(unsigned long value, char* buffer, int radix) {
    return ToText(static_cast<uint32_t>(value), false, buffer, radix);
}
WCHAR* _itow(int value, WCHAR* buffer, int radix) {
    bool negative = radix == 10 && value < 0;
    auto bits = static_cast<uint32_t>(value);
    return ToText(negative ? 0u - bits : bits, negative, buffer, radix);
}
WCHAR* _ltow(long value, WCHAR* buffer, int radix) {
    return _itow(static_cast<int32_t>(value), buffer, radix);
}
WCHAR* _ultow(unsigned long value, WCHAR* buffer, int radix) {
    return ToText(static_cast<uint32_t>(value), false, buffer, radix);
}

// ---- multibyte helpers (the ANSI code page's double-byte characters) ----------

namespace {
bool Lead(unsigned char c) { return plat::IsLeadByteOf(CP_ACP, c); }
// A plain char passed for c arrives sign-extended; it still means its byte.
unsigned int CharArgument(unsigned int c) { return c >= 0xFFFFFF00u ? c & 0xFF : c; }
}  // namespace

unsigned char* _mbsinc(const unsigned char* p) {
    if (!p) return nullptr;
    // A lead byte right before the terminator counts as a single byte. Stepping over both would
    // carry a walk past the end of the text.
    if (Lead(*p) && p[1]) return const_cast<unsigned char*>(p + 2);
    return const_cast<unsigned char*>(p + 1);
}

unsigned char* _mbsdec(const unsigned char* start, const unsigned char* current) {
    if (!start || !current || current <= start) return nullptr;
    // Looking at the previous byte alone is not enough, since a trail byte can have the value of a
    // lead byte or of an ASCII character.
    return reinterpret_cast<unsigned char*>(
        CharPrevA(reinterpret_cast<const char*>(start), reinterpret_cast<const char*>(current)));
}

unsigned int _mbsnextc(const unsigned char* p) {
    if (!p) return 0;
    // The pair is packed with the lead byte on top, so bytes 0x81 0x40 give 0x8140. The condition
    // matches the one in _mbsinc, so value and step width agree.
    if (Lead(*p) && p[1]) return (static_cast<unsigned>(p[0]) << 8) | p[1];
    return *p;
}

unsigned char* _mbschr(const unsigned char* s, unsigned int c) {
    if (!s) return nullptr;
    // 0xFFFFFFE9, a sign-extended byte, becomes 0xE9, the form in which _mbsnextc returns it.
    c = CharArgument(c);
    for (;;) {
        unsigned int here = _mbsnextc(s);
        if (here == c) return const_cast<unsigned char*>(s);
        if (!*s) return nullptr;
        // Moving by whole characters keeps a trail byte from matching: a search for 0x5C passes
        // over the pair 0x81 0x5C.
        s = _mbsinc(s);
    }
}

unsigned char* _mbsrchr(const unsigned char* s, unsigned int c) {
    if (!s) return nullptr;
    c = CharArgument(c);
    const unsigned char* found = nullptr;
    for (;;) {
        if (_mbsnextc(s) == c) found = s;
        if (!*s) return const_cast<unsigned char*>(found);
        s = _mbsinc(s);
    }
}

unsigned char* _mbsupr(unsigned char* s) {
    if (!s) return nullptr;
    for (unsigned char* p = s; *p; p = _mbsinc(p)) {
        // Pairs stay as they are, and _mbsinc skips their trail byte, which may have the value of
        // an ASCII letter.
        if (!Lead(*p)) *p = AsciiUpper(*p);
    }
    return s;
}

unsigned char* _mbslwr(unsigned char* s) {
    if (!s) return nullptr;
    for (unsigned char* p = s; *p; p = _mbsinc(p)) {
        if (!Lead(*p)) *p = AsciiLower(*p);
    }
    return s;
}

int _mbsicmp(const unsigned char* a, const unsigned char* b) {
    // The code page is read once for the whole comparison.
    const UINT cp = plat::ResolveCodePage(CP_ACP);
    const auto next = [cp](const unsigned char* p, unsigned int& c) {
        if (plat::IsLeadByteOf(cp, *p) && p[1]) {
            c = (static_cast<unsigned>(p[0]) << 8) | p[1];
            return p + 2;
        }
        c = *p;
        return p + 1;
    };
    for (;;) {
        unsigned int x = 0, y = 0;
        const unsigned char* nextA = next(a, x);
        const unsigned char* nextB = next(b, y);
        if (x < 0x100) x = AsciiLower(x);
        if (y < 0x100) y = AsciiLower(y);
        // A pair is worth at least 0x100, so a double-byte character sorts after any single byte.
        if (x != y) return x < y ? -1 : 1;
        if (!x) return 0;
        a = nextA;
        b = nextB;
    }
}
