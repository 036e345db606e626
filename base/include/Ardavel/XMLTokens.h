// Cutting a document's text into tag and text tokens as the tag tokenizer does in its XML
// mode, but as spans of the text itself: the document's load reads every token in place,
// without a string and a token object per piece.
#pragma once

#include <emmintrin.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include "win32/types.h"

namespace ardavel {

struct TokenSpan {
    int start = 0;
    int length = 0;
    bool tag = false;
};

namespace detail {

// Whether one of the four 16-bit lanes of the word equals `unit`: such a lane becomes zero,
// and only a zero lane makes the borrow that the test looks for.
inline bool AnyLaneIs(uint64_t word, WCHAR unit) {
    const uint64_t x = word ^ (0x0001000100010001ull * unit);
    return ((x - 0x0001000100010001ull) & ~x & 0x8000800080008000ull) != 0;
}

inline uint64_t FourUnits(const WCHAR* p) {
    uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

// The first `unit` in [first, last), or `last`: four units at a time.
inline const WCHAR* FindUnitIn(const WCHAR* first, const WCHAR* last, WCHAR unit) {
    while (last - first >= 4 && !AnyLaneIs(FourUnits(first), unit)) first += 4;
    while (first != last && *first != unit) ++first;
    return first;
}

inline int FindUnit(const WCHAR* p, int n, int from, WCHAR c) {
    const WCHAR* found = std::find(p + (from < 0 ? 0 : from), p + n, c);
    return found == p + n ? -1 : int(found - p);
}

inline int FindText(const WCHAR* p, int n, int from, const char16_t* s, int m) {
    for (int i = from < 0 ? 0 : from; i + m <= n; ++i) {
        int k = 0;
        while (k < m && p[i + k] == s[k]) ++k;
        if (k == m) return i;
    }
    return -1;
}

inline bool At(const WCHAR* p, int at, const char16_t* s, int m) {
    for (int k = 0; k < m; ++k)
        if (p[at + k] != s[k]) return false;
    return true;
}

}  // namespace detail

// The tokens of the first `n` units of the text (to its first zero unit): a "<" .. ">"
// piece is a tag, a "<!DOCTYPE" runs to its "]>" and a "<![CDATA[" to its "]]>", the
// non-empty runs between tags are text. Ends at the first tag without an end, at a ">"
// that stands before the next "<", and drops the text after the last tag.
// `terminated`: the caller knows the text's first zero unit is at `n` (or that it has none
// before), which spares a pass over a long text.
inline void CutTokens(const WCHAR* p, int n, std::vector<TokenSpan>& tokens,
                      bool terminated = false) {
    using namespace detail;
    tokens.clear();
    if (!terminated) n = int(std::find(p, p + n, WCHAR(0)) - p);
    // Each "<" gives at most a tag and the text before it: one allocation for the list.
    tokens.reserve(size_t(std::count(p, p + n, WCHAR(u'<'))) * 2);
    int position = 0;
    for (;;) {
        // The next "<", and whether a ">" stands before it.
        int start = position;
        bool closeBefore = false;
        for (; start < n; ++start) {
            const WCHAR c = p[start];
            if (c == u'<') break;
            closeBefore |= c == u'>';
        }
        if (start >= n) return;
        int end;
        // A declaration's or section's end is searched from the cursor, so one that
        // stands before the "<" ends the tokens; a plain tag ends at the first ">".
        if (start < n - 8 && At(p, start, u"<!DOCTYPE", 9)) {
            end = FindText(p, n, position, u"]>", 2);
            if (end >= 0) end += 1;
        } else if (start < n - 8 && At(p, start, u"<![CDATA[", 9)) {
            end = FindText(p, n, position, u"]]>", 3);
            if (end >= 0) end += 2;
        } else {
            end = closeBefore ? -1 : FindUnit(p, n, start, u'>');
        }
        if (end < start) return;
        if (position < start) tokens.push_back({position, start - position, false});
        tokens.push_back({start, end - start + 1, true});
        position = end + 1;
    }
}

// The tokens of CutTokens, one at a time, for a text whose end is its first zero unit and
// whose length is not known: one pass finds the tokens and the end together, each unit
// read once and none past the zero. A text run is answered after the tag that ends it has
// been found, a tag before anything after it is read: once a tag is answered, the units up
// to its end may be written while the rest is read. No token reaches unit 0x7FFFFFFE, as
// none does in CutTokens.
class TokenCursor {
public:
    // `readable`: how many units from `text` on may be read (the zero need not be the
    // last of them); the scans then go eight units at a time. 0 when not known.
    explicit TokenCursor(const WCHAR* text, size_t readable = 0) : p(text), readable(readable) {}

    // The next token; false at the end, and from then on.
    bool next(TokenSpan& token) {
        if (pending) {
            pending = false;
            token = tag;
            return true;
        }
        if (done || !find()) {
            done = true;
            return false;
        }
        // The text run before the tag comes first, when there is one.
        if (text.length > 0) {
            token = text;
            pending = true;
        } else {
            token = tag;
        }
        return true;
    }

private:
    static constexpr size_t most = 0x7FFFFFFE;

    // The next tag and the text run before it.
    bool find() {
        using namespace detail;
        size_t start = position;
        bool closeBefore = false;
        for (;; ++start) {
            start = skipNone(start, u'<', u'>');
            const WCHAR c = p[start];
            // "<" and ">" differ in one bit: one test passes over every other unit.
            if ((c | 2) == u'>') {
                if (c == u'<') break;
                closeBefore = true;
            } else if (c == 0) {
                return false;
            }
        }
        if (start >= most) return false;
        // The same ends as CutTokens, each search stopping at the zero; an opening that
        // matches to its last unit holds no zero.
        size_t end;
        auto search = [&](size_t from, const char16_t* s, size_t m) {
            for (size_t i = from; p[i]; ++i) {
                size_t k = 0;
                while (k < m && p[i + k] == s[k]) ++k;
                if (k == m) return i + m - 1;
            }
            return size_t(-1);
        };
        if (start + 8 < most && At(p, int(start), u"<!DOCTYPE", 9)) {
            end = search(position, u"]>", 2);
        } else if (start + 8 < most && At(p, int(start), u"<![CDATA[", 9)) {
            end = search(position, u"]]>", 3);
        } else {
            end = size_t(-1);
            if (!closeBefore)
                for (size_t i = start;; ++i) {
                    i = skipNone(i, u'>', u'>');
                    if (!p[i]) break;
                    if (p[i] == u'>') {
                        end = i;
                        break;
                    }
                }
        }
        if (end == size_t(-1) || end < start || end >= most) return false;
        text = {int(position), int(start - position), false};
        tag = {int(start), int(end - start + 1), true};
        position = end + 1;
        return true;
    }

    // The first index from `i` on whose block of eight readable units holds `a`, `b` or
    // a zero; `i` itself past the readable units.
    size_t skipNone(size_t i, WCHAR a, WCHAR b) const {
        const __m128i wantA = _mm_set1_epi16(short(a));
        const __m128i wantB = _mm_set1_epi16(short(b));
        const __m128i zero = _mm_setzero_si128();
        while (i + 8 <= readable) {
            const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            const __m128i hits = _mm_or_si128(
                _mm_or_si128(_mm_cmpeq_epi16(units, wantA), _mm_cmpeq_epi16(units, wantB)),
                _mm_cmpeq_epi16(units, zero));
            if (const unsigned mask = unsigned(_mm_movemask_epi8(hits)))
                return i + size_t(std::countr_zero(mask)) / 2;
            i += 8;
        }
        return i;
    }

    const WCHAR* p;
    size_t readable;
    size_t position = 0;
    TokenSpan text;
    TokenSpan tag;
    bool pending = false;
    bool done = false;
};

// Every token of TokenCursor in one list.
inline void CutTokensToZero(const WCHAR* p, std::vector<TokenSpan>& tokens) {
    tokens.clear();
    TokenCursor cursor(p);
    for (TokenSpan token; cursor.next(token);) tokens.push_back(token);
}

}  // namespace ardavel
