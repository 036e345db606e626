// The document writer's UTF-8 output: UTF-16 units are encoded as they are written, in
// one pass, straight into one growing byte buffer, so that a saved document is neither
// built as UTF-16 text first nor copied on its way to the file.
#pragma once

#include <emmintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "Ardavel/DOM.h"
#include "Ardavel/WideString.h"

namespace ardavel {

// Encodes as the text codec does (a surrogate pair as its character's four-byte form, a
// lone surrogate in three bytes), and ends the text at its first zero unit, where the
// codec stops reading a terminated text. A high surrogate at the end of one write waits
// for the next, so the pieces of the text are encoded as the whole would be.
class Utf8Out {
public:
    void append(const WCHAR* units, size_t n) {
        if (stopped || n == 0) return;
        // Three bytes per unit at most, and three for a surrogate held back.
        char* const start = room(3 * n + 3);
        char* p = start;
        size_t i = 0;
        if (pending) {
            if (units[0] >= 0xDC00 && units[0] <= 0xDFFF) {
                p = pair(p, pending, units[0]);
                i = 1;
            } else {
                p = three(p, pending);
            }
            pending = 0;
        }
        while (i < n) {
            // Markup is mostly ASCII: a run of it is copied eight units at a time, then
            // four, while none of them is beyond ASCII or zero.
            const __m128i beyond = _mm_set1_epi16(short(0xFF80));
            const __m128i zero = _mm_setzero_si128();
            while (i + 8 <= n) {
                const __m128i eight = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i));
                const __m128i bad =
                    _mm_or_si128(_mm_cmpeq_epi16(eight, zero),
                                 _mm_xor_si128(_mm_cmpeq_epi16(_mm_and_si128(eight, beyond), zero),
                                               _mm_set1_epi16(-1)));
                if (_mm_movemask_epi8(bad)) break;
                _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_packus_epi16(eight, eight));
                p += 8;
                i += 8;
            }
            while (i + 4 <= n) {
                uint64_t four;
                std::memcpy(&four, units + i, sizeof four);
                const uint64_t zero = (four - 0x0001000100010001u) & ~four & 0x8000800080008000u;
                if ((four & 0xFF80FF80FF80FF80u) || zero) break;
                p[0] = char(four);
                p[1] = char(four >> 16);
                p[2] = char(four >> 32);
                p[3] = char(four >> 48);
                p += 4;
                i += 4;
            }
            while (i < n && units[i] < 0x80 && units[i] != 0) *p++ = char(units[i++]);
            if (i == n) break;
            const WCHAR unit = units[i];
            if (unit == 0) {
                stopped = true;
                break;
            }
            if (unit < 0x800) {
                *p++ = char(0xC0 | unit >> 6);
                *p++ = char(0x80 | (unit & 0x3F));
            } else if (unit >= 0xD800 && unit <= 0xDBFF) {
                if (i + 1 == n) {
                    pending = unit;
                } else if (units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
                    p = pair(p, unit, units[i + 1]);
                    ++i;
                } else {
                    p = three(p, unit);
                }
            } else {
                p = three(p, unit);
            }
            ++i;
        }
        used += size_t(p - start);
    }
    void append(const _WideString& s) {
        if (s.getData()) append(s.getData(), size_t(s.get_length()));
    }
    void append(const std::u16string& s) { append(s.data(), s.size()); }
    Utf8Out& operator+=(const _WideString& s) {
        append(s);
        return *this;
    }
    Utf8Out& operator+=(const std::u16string& s) {
        append(s);
        return *this;
    }
    Utf8Out& operator+=(const char16_t* s) {
        append(s, std::char_traits<char16_t>::length(s));
        return *this;
    }
    Utf8Out& operator+=(char16_t c) {
        append(&c, 1);
        return *this;
    }

    // The bytes written, a surrogate still held back included.
    std::string take() {
        if (pending && !stopped) {
            char* const start = room(3);
            used += size_t(three(start, pending) - start);
            pending = 0;
        }
        bytes.resize(used);
        return std::move(bytes);
    }

private:
    char* room(size_t n) {
        if (bytes.size() - used < n) bytes.resize(std::max(bytes.size() * 2, used + n + 4096));
        return bytes.data() + used;
    }
    static char* three(char* p, WCHAR unit) {
        *p++ = char(0xE0 | unit >> 12);
        *p++ = char(0x80 | ((unit >> 6) & 0x3F));
        *p++ = char(0x80 | (unit & 0x3F));
        return p;
    }
    static char* pair(char* p, WCHAR high, WCHAR low) {
        const char32_t code = 0x10000 + (char32_t(high - 0xD800) << 10) + (low - 0xDC00);
        *p++ = char(0xF0 | code >> 18);
        *p++ = char(0x80 | ((code >> 12) & 0x3F));
        *p++ = char(0x80 | ((code >> 6) & 0x3F));
        *p++ = char(0x80 | (code & 0x3F));
        return p;
    }

    std::string bytes;
    size_t used = 0;
    WCHAR pending = 0;
    bool stopped = false;
};

// Writes what `node->toString(depth)` gives, as an element, text, comment, CDATA section
// or attribute is written, into `out`.
void WriteNode(const DOM::_XMLNode* node, int depth, Utf8Out& out);

}  // namespace ardavel
