// Searches over runs of 8-bit or 16-bit units of known length, sixteen bytes at a
// time. They read only inside the run they are given (a string's own buffer, or a
// text whose length is known), so they never touch memory past its end.
#pragma once

#include <emmintrin.h>

#include <cstddef>
#include <cstring>

namespace Strovel::text::scan {

// One bit per byte of the 16 that compare equal.
template <class C>
inline unsigned Equal(__m128i block, __m128i value) {
    if constexpr (sizeof(C) == 1) {
        return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, value)));
    } else {
        return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(block, value)));
    }
}

template <class C>
inline __m128i Splat(C c) {
    if constexpr (sizeof(C) == 1) {
        return _mm_set1_epi8(static_cast<char>(c));
    } else {
        return _mm_set1_epi16(static_cast<short>(c));
    }
}

inline __m128i Load(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }

// Units in one block of 16 bytes.
template <class C>
constexpr size_t kLanes = 16 / sizeof(C);

// The unit index of the lowest and the highest set bit of a mask.
template <class C>
inline size_t First(unsigned mask) {
    return static_cast<size_t>(__builtin_ctz(mask)) / sizeof(C);
}
template <class C>
inline size_t Last(unsigned mask) {
    return static_cast<size_t>(31 - __builtin_clz(mask)) / sizeof(C);
}

// Units before the first c among the first n, or n when there is none.
template <class C>
size_t Index(const C* s, size_t n, C c) {
    if constexpr (sizeof(C) == 1) {
        const void* hit = std::memchr(s, static_cast<unsigned char>(c), n);
        return hit ? static_cast<size_t>(static_cast<const C*>(hit) - s) : n;
    } else {
        constexpr size_t lanes = kLanes<C>;
        const __m128i value = Splat(c);
        size_t i = 0;
        for (; i + 4 * lanes <= n; i += 4 * lanes) {
            __m128i a = _mm_cmpeq_epi16(Load(s + i), value);
            __m128i b = _mm_cmpeq_epi16(Load(s + i + lanes), value);
            __m128i d = _mm_cmpeq_epi16(Load(s + i + 2 * lanes), value);
            __m128i e = _mm_cmpeq_epi16(Load(s + i + 3 * lanes), value);
            if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(d, e)))) break;
        }
        for (; i + lanes <= n; i += lanes) {
            if (unsigned mask = Equal<C>(Load(s + i), value)) return i + First<C>(mask);
        }
        for (; i < n; ++i) {
            if (s[i] == c) return i;
        }
        return n;
    }
}

// The last c among the first n units, or null.
template <class C>
const C* FindLast(const C* s, size_t n, C c) {
    if constexpr (sizeof(C) == 1) {
        return static_cast<const C*>(memrchr(s, static_cast<unsigned char>(c), n));
    } else {
        constexpr size_t lanes = kLanes<C>;
        const __m128i value = Splat(c);
        size_t end = n;
        for (; end >= lanes; end -= lanes) {
            if (unsigned mask = Equal<C>(Load(s + end - lanes), value)) {
                return s + end - lanes + Last<C>(mask);
            }
        }
        while (end > 0) {
            if (s[--end] == c) return s + end;
        }
        return nullptr;
    }
}

// The first place at or after s where the m units of needle (m at least 1) start
// among the n units of s, or null. Blocks are matched on the needle's first and
// last unit together, so that a common first letter alone does not stop the scan.
template <class C>
const C* FindRun(const C* s, size_t n, const C* needle, size_t m) {
    if (m > n) return nullptr;
    if (m == 1) {
        size_t at = Index(s, n, needle[0]);
        return at == n ? nullptr : s + at;
    }
    constexpr size_t lanes = kLanes<C>;
    const __m128i first = Splat(needle[0]), last = Splat(needle[m - 1]);
    const size_t starts = n - m + 1;  // places a match can start
    size_t i = 0;
    for (; i + lanes <= starts; i += lanes) {
        unsigned mask = Equal<C>(Load(s + i), first) & Equal<C>(Load(s + i + m - 1), last);
        while (mask) {
            size_t at = i + First<C>(mask);
            if (std::memcmp(s + at + 1, needle + 1, (m - 2) * sizeof(C)) == 0) return s + at;
            // A 16-bit unit's match sets both its bits; clear them together.
            mask &= mask - 1;
            if constexpr (sizeof(C) == 2) mask &= mask - 1;
        }
    }
    for (; i < starts; ++i) {
        if (s[i] == needle[0] && std::memcmp(s + i + 1, needle + 1, (m - 1) * sizeof(C)) == 0) {
            return s + i;
        }
    }
    return nullptr;
}

// TRUE when a byte of the n at s is 0x80 or above.
inline bool AnyHigh(const char* s, size_t n) {
    unsigned char any = 0;
    for (size_t i = 0; i < n; ++i) any |= static_cast<unsigned char>(s[i]);
    return (any & 0x80) != 0;
}

}  // namespace Strovel::text::scan
