// Character walking shared by the 8-bit and the UTF-16 strings, and what each
// width brings to it. The 8-bit text is
// walked character by character in the ANSI code page (a lead byte and its trail
// byte make one character); UTF-16 text unit by unit. Bytes are always taken as
// unsigned, so codes above 0x7F never turn negative.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>
#include <cstring>
#include <string_view>

#include <windows.h>

#include "Strovel/String.h"

namespace Strovel::text {

// The capacity a string grows to for n bytes: whole blocks of 256, at least one.
// Worked out in 64 bits, so that a request near 4 GiB does not wrap to a small block.
inline ULONGLONG CapacityFor(ULONGLONG n) { return n == 0 ? 256 : ((n - 1) / 256) * 256 + 256; }

// The largest capacity a 32-bit size can hold.
constexpr ULONGLONG kMaxCapacity = 0xFFFFFF00ull;

static_assert(sizeof(Header) == 16);

inline Header& HeaderOf(BYTE* buffer) {
    return *reinterpret_cast<Header*>(buffer - sizeof(Header));
}
inline const Header& HeaderOf(const BYTE* buffer) {
    return *reinterpret_cast<const Header*>(buffer - sizeof(Header));
}

[[noreturn]] inline void ThrowInvalid() {
    throw CString::CException(CString::CException::EX_INVALID_ARGUMENT);
}
[[noreturn]] inline void ThrowMemory() {
    throw CString::CException(CString::CException::EX_MEMORY);
}
inline void CheckArg(const void* p) {
    if (!p) ThrowInvalid();
}

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <class C>
using TempBuffer = std::unique_ptr<C[], FreeDeleter>;
// A working buffer of n units; null when the memory cannot be had.
template <class C>
TempBuffer<C> TempAlloc(size_t n) {
    return TempBuffer<C>(static_cast<C*>(std::malloc(n * sizeof(C))));
}

// Which bytes lead a double-byte character in the ANSI code page now in force:
// a table per code page, made at its first use and kept, since the system's
// answer for a byte takes a settings look-up.
inline const bool* LeadBytes() {
    struct Table {
        UINT codePage;
        bool lead[256];
    };
    static std::mutex lock;
    static std::vector<std::unique_ptr<Table>> tables;
    UINT codePage = GetACP();
    std::lock_guard<std::mutex> guard(lock);
    for (const auto& table : tables) {
        if (table->codePage == codePage) return table->lead;
    }
    auto table = std::make_unique<Table>();
    table->codePage = codePage;
    for (int b = 0; b < 256; ++b) {
        table->lead[b] = IsDBCSLeadByteEx(codePage, static_cast<BYTE>(b)) != FALSE;
    }
    tables.push_back(std::move(table));
    return tables.back()->lead;
}

// What each width brings to the shared code: how its text is walked, how a
// character code becomes units, and the system calls of its width.
struct Narrow {
    using Char = char;
    using Other = WCHAR;
    using View = std::string_view;
    // A character may take two units, so the text is walked forwards only.
    static constexpr bool kOneUnitEach = false;

    // Units of the character at p: 2 for a lead byte followed by a trail byte.
    size_t Width(const char* p) const {
        auto b = static_cast<unsigned char>(p[0]);
        // Lead bytes of every double-byte code page are 0x81 or above; asking
        // only then keeps plain text away from the code-page lookup.
        return (b >= 0x81 && p[1] != 0 && Leads()[b]) ? 2 : 1;
    }
    // The ANSI code page's lead bytes, asked for once by each operation that
    // walks, at the first byte that may be one.
    const bool* Leads() const {
        if (!lead) lead = LeadBytes();
        return lead;
    }
    mutable const bool* lead = nullptr;
    static unsigned Code(const char* p, size_t width) {
        auto lead = static_cast<unsigned char>(p[0]);
        return width == 2 ? lead * 256u + static_cast<unsigned char>(p[1]) : lead;
    }
    // A code as callers pass it: a char arrives sign-extended, so -128..-1 stand
    // for the bytes 0x80..0xFF.
    static unsigned SearchCode(int nChar) {
        return static_cast<unsigned>(nChar >= -128 && nChar < 0 ? nChar & 0xFF : nChar);
    }
    // A character code as the bytes it stands for (0, 1 or 2 of them).
    static size_t Encode(int nChar, char out[2]) {
        if (nChar >= -128 && nChar < 0) nChar &= 0xFF;
        if (nChar == 0) return 0;
        if (nChar > 0 && nChar <= 0xFF) {
            out[0] = static_cast<char>(nChar);
            return 1;
        }
        if (nChar > 0 && nChar <= 0xFFFF) {
            auto lead = static_cast<BYTE>(nChar >> 8), trail = static_cast<BYTE>(nChar);
            if (trail != 0 && IsDBCSLeadByte(lead)) {
                out[0] = static_cast<char>(lead);
                out[1] = static_cast<char>(trail);
                return 2;
            }
        }
        // No character of the code page has this code.
        out[0] = ' ';
        return 1;
    }

    // TRUE when the ANSI code page has double-byte characters, so that characters
    // and bytes differ in text with bytes of 0x80 and above. Every double-byte
    // code page takes 0x81 as a lead byte.
    static bool HasLeadBytes() { return IsDBCSLeadByte(0x81) != FALSE; }

    static void Lower(char* p, DWORD n) { CharLowerBuffA(p, n); }
    static void Upper(char* p, DWORD n) { CharUpperBuffA(p, n); }
    static int Print(char* out, size_t n, const char* format, va_list args) {
        return _vsnprintf(out, n, format, args);
    }
    static int PrintCount(const char* format, va_list args) { return _vscprintf(format, args); }
    // UTF-16 text in the ANSI code page, terminator included; n 0 asks for the size.
    static int FromOther(const WCHAR* text, char* out, int n) {
        return WideCharToMultiByte(CP_ACP, 0, text, -1, out, n, nullptr, nullptr);
    }
};

struct Wide {
    using Char = WCHAR;
    using Other = char;
    using View = std::u16string_view;
    static constexpr bool kOneUnitEach = true;

    size_t Width(const WCHAR*) const { return 1; }
    static unsigned Code(const WCHAR* p, size_t) { return p[0]; }
    // Every unit is taken as it is, 0 included.
    static size_t Encode(WCHAR ch, WCHAR out[2]) {
        out[0] = ch;
        return 1;
    }

    static bool HasLeadBytes() { return false; }

    static void Lower(WCHAR* p, DWORD n) { CharLowerBuffW(p, n); }
    static void Upper(WCHAR* p, DWORD n) { CharUpperBuffW(p, n); }
    static int Print(WCHAR* out, size_t n, const WCHAR* format, va_list args) {
        return _vsnwprintf(out, n, format, args);
    }
    static int PrintCount(const WCHAR* format, va_list args) { return _vscwprintf(format, args); }
    // ANSI code-page text in UTF-16, terminator included; n 0 asks for the size.
    static int FromOther(const char* text, WCHAR* out, int n) {
        return MultiByteToWideChar(CP_ACP, 0, text, -1, out, n);
    }
};

template <class T>
size_t Units(const typename T::Char* s) {
    return std::char_traits<typename T::Char>::length(s);
}

template <class T>
DWORD CharCount(const T& t, const typename T::Char* s) {
    if constexpr (T::kOneUnitEach) return static_cast<DWORD>(Units<T>(s));
    DWORD count = 0;
    for (; *s; s += t.Width(s)) ++count;
    return count;
}

// Units taken by the first n characters, or SIZE_MAX when the text has fewer.
template <class T>
size_t UnitsOfChars(const T& t, const typename T::Char* s, DWORD n) {
    const typename T::Char* p = s;
    for (DWORD i = 0; i < n; ++i) {
        if (!*p) return SIZE_MAX;
        p += t.Width(p);
    }
    return static_cast<size_t>(p - s);
}

// Compares character codes: negative, 0 or positive.
template <class T>
int Compare(const T& t, const typename T::Char* a, const typename T::Char* b) {
    for (;;) {
        size_t wa = *a ? t.Width(a) : 1, wb = *b ? t.Width(b) : 1;
        unsigned ca = *a ? T::Code(a, wa) : 0, cb = *b ? T::Code(b, wb) : 0;
        if (ca != cb) return ca < cb ? -1 : 1;
        if (ca == 0) return 0;
        a += wa;
        b += wb;
    }
}

// TRUE when the first n characters of a and b are equal (b may be shorter).
template <class T>
BOOL StartsEqual(const T& t, const typename T::Char* a, const typename T::Char* b, DWORD n) {
    for (DWORD i = 0; i < n; ++i) {
        if (!*a || !*b) return *a == *b;
        size_t wa = t.Width(a), wb = t.Width(b);
        if (T::Code(a, wa) != T::Code(b, wb)) return FALSE;
        a += wa;
        b += wb;
    }
    return TRUE;
}

template <class T>
bool InSet(const T& t, const typename T::Char* set, unsigned code) {
    for (const typename T::Char* p = set; *p;) {
        size_t w = t.Width(p);
        if (T::Code(p, w) == code) return true;
        p += w;
    }
    return false;
}

// First character with the code; code 0 finds the terminator.
template <class T>
const typename T::Char* FindChar(const T& t, const typename T::Char* s, unsigned code) {
    for (;;) {
        if (!*s) return code == 0 ? s : nullptr;
        size_t w = t.Width(s);
        if (T::Code(s, w) == code) return s;
        s += w;
    }
}

template <class T>
const typename T::Char* FindLastChar(const T& t, const typename T::Char* s, unsigned code) {
    const typename T::Char* last = nullptr;
    for (;;) {
        if (!*s) return code == 0 ? s : last;
        size_t w = t.Width(s);
        if (T::Code(s, w) == code) last = s;
        s += w;
    }
}

// First occurrence of the m units of sub among the n units of s that starts and
// ends on character boundaries; an empty sub is found at s.
template <class T>
const typename T::Char* FindText(const T& t, const typename T::Char* s, size_t n,
                                 const typename T::Char* sub, size_t m) {
    using View = typename T::View;
    View hay(s, n), needle(sub, m);
    const typename T::Char* boundary = s;  // a character boundary at or before the search point
    size_t from = 0;
    for (;;) {
        size_t at = hay.find(needle, from);
        if (at == View::npos) return nullptr;
        const typename T::Char* hit = s + at;
        while (boundary < hit) boundary += t.Width(boundary);
        if (boundary == hit) {
            // The match must also end on a boundary: a needle that ends in a lone
            // lead byte would otherwise cut a double-byte character in two.
            const typename T::Char* end = hit;
            while (end < hit + needle.size()) end += t.Width(end);
            if (end == hit + needle.size()) return hit;
        }
        from = static_cast<size_t>(boundary - s) + (boundary == hit ? t.Width(boundary) : 0);
        if (from > hay.size()) return nullptr;
    }
}

template <class C>
bool IsBlank(C c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// strtoul with the 32 bits of Windows' unsigned long: leading blanks and a sign
// as the C library, an out-of-range value gives 0xFFFFFFFF, a bad base gives 0.
template <class C>
ULONG ToUL(const C* s, int base) {
    if (base != 0 && (base < 2 || base > 36)) return 0;
    while (IsBlank(*s)) ++s;
    bool negative = false;
    if (*s == '-' || *s == '+') negative = *s++ == '-';
    auto isHexPrefix = [](const C* p) { return p[0] == '0' && (p[1] == 'x' || p[1] == 'X'); };
    auto digit = [](C c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'z') return c - 'a' + 10;
        if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
        return 99;
    };
    if (base == 0) base = isHexPrefix(s) && digit(s[2]) < 16 ? 16 : s[0] == '0' ? 8 : 10;
    if (base == 16 && isHexPrefix(s) && digit(s[2]) < 16) s += 2;
    ULONGLONG value = 0;
    bool overflow = false;
    for (int d; (d = digit(*s)) < base; ++s) {
        value = value * base + d;
        if (value > 0xFFFFFFFFull) {
            overflow = true;
            value = 0xFFFFFFFFull;
        }
    }
    if (overflow) return 0xFFFFFFFFu;
    auto result = static_cast<ULONG>(value);
    return negative ? static_cast<ULONG>(0u - result) : result;
}

}  // namespace Strovel::text
