/*
 * Encodes UTF-16 units as UTF-8, ASCII with character references, UTF-16 or ISO 8859 bytes, into
 * one growing string or through a fixed buffer to a stream. Text that the inline append does not
 * finish is cut into slices; appendSlice asks room for the worst case, writes at the pointer it
 * gets and only then advances `used`. Two things carry over between appends: a high surrogate
 * waiting for its low half, in UTF-8 only, and the stop that a zero unit sets. SaveText chooses
 * the form and byte order mark, and calls finish last, because bytes still in the buffer reach the
 * file only there.
 */
#include "XMLTextOut.h"

#include <emmintrin.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

#include "Ardavel/Stream.h"
#include "Iso8859Tables.h"

namespace ardavel {

namespace {

// Copies the run of units from the start that are ASCII and not zero, as bytes, and
// answers its length: eight units at a time, then four, as markup is mostly such units.
size_t AsciiRun(const WCHAR* units, size_t n, char* p) {
    size_t i = 0;
    const __m128i beyond = _mm_set1_epi16(short(0xFF80));
    const __m128i zero = _mm_setzero_si128();
    while (i + 8 <= n) {
        const __m128i eight = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i));
        // A lane of `bad` is all ones where the unit is zero or has a bit above the low seven, so
        // one mask test covers all eight units.
        const __m128i bad = _mm_or_si128(
            _mm_cmpeq_epi16(eight, zero),
            _mm_xor_si128(_mm_cmpeq_epi16(_mm_and_si128(eight, beyond), zero), _mm_set1_epi16(-1)));
        if (_mm_movemask_epi8(bad)) break;
        // With every unit at most 0x7F, the saturating pack changes no value.
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p + i), _mm_packus_epi16(eight, eight));
        i += 8;
    }
    while (i + 4 <= n) {
        uint64_t four;
        std::memcpy(&four, units + i, sizeof four);
        // The subtraction borrows into a lane's top bit when that unit is zero; together with the
        // 0xFF80 test this leaves only blocks of four plain units. The block that fails goes to
        // the loop below, which finds the exact stop.
        const uint64_t zeroUnit = (four - 0x0001000100010001u) & ~four & 0x8000800080008000u;
        if ((four & 0xFF80FF80FF80FF80u) || zeroUnit) break;
        p[i] = char(four);
        p[i + 1] = char(four >> 16);
        p[i + 2] = char(four >> 32);
        p[i + 3] = char(four >> 48);
        i += 4;
    }
    while (i < n && units[i] < 0x80 && units[i] != 0) {
        p[i] = char(units[i]);
        ++i;
    }
    return i;
}

char* Three(char* p, WCHAR unit) {
    *p++ = char(0xE0 | unit >> 12);
    *p++ = char(0x80 | ((unit >> 6) & 0x3F));
    *p++ = char(0x80 | (unit & 0x3F));
    return p;
}

char* Pair(char* p, WCHAR high, WCHAR low) {
    // For example D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, written as F0 9F 98
    // 80.
    const char32_t code = 0x10000 + (char32_t(high - 0xD800) << 10) + (low - 0xDC00);
    *p++ = char(0xF0 | code >> 18);
    *p++ = char(0x80 | ((code >> 12) & 0x3F));
    *p++ = char(0x80 | ((code >> 6) & 0x3F));
    *p++ = char(0x80 | (code & 0x3F));
    return p;
}

bool IsHigh(WCHAR unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLow(WCHAR unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// "&#x", the unit's lowercase hexadecimal digits without leading zeros, ";".
char* Reference(char* p, WCHAR unit) {
    static const char digits[] = "0123456789abcdef";
    *p++ = '&';
    *p++ = '#';
    *p++ = 'x';
    // The shift starts at the highest nonzero digit: 0xE9 has 8 bits, so it starts at 4 and gives
    // "&#xe9;". Four digits make the longest reference, eight bytes.
    for (int shift = (std::bit_width(unsigned(unit)) - 1) / 4 * 4; shift >= 0; shift -= 4)
        *p++ = digits[(unit >> shift) & 0xF];
    *p++ = ';';
    return p;
}

// The page's byte of a unit: the first of its 256 entries with that unit; -1 for none.
int PageByte(const WCHAR* high, WCHAR unit) {
    if (unit < iso8859HighFirst) return int(unit);
    for (int i = 0; i < iso8859HighCount; ++i)
        if (high[i] == unit) return iso8859HighFirst + i;
    return -1;
}

}  // namespace

TextOut::TextOut(Form form, const WCHAR* high, _Stream* file) : form(form), high(high), file(file) {
    if (file) bytes.resize(fileBuffer);
}

// Never passes an empty slice on, which matters because appendSlice reads units[0] when a
// surrogate is pending.
void TextOut::appendLong(const WCHAR* units, size_t n) {
    while (n && !stopped) {
        const size_t m = std::min(n, slice);
        appendSlice(units, m);
        units += m;
        n -= m;
    }
}

void TextOut::appendTerminated(const WCHAR* text) {
    while (text && !stopped) {
        size_t m = 0;
        while (m < slice && text[m]) ++m;
        append(text, m);
        // A short piece means the zero was reached; a full one may end just before it, and then
        // the next round appends nothing and ends.
        if (m < slice) break;
        text += m;
    }
}

void TextOut::appendSlice(const WCHAR* units, size_t n) {
    // At most eight bytes per unit for a reference, three in UTF-8, two in UTF-16 and
    // one on a page, and three more for a surrogate held back.
    const size_t most = form == ascii ? 8 : form == utf8 ? 3 : form == utf16 ? 2 : 1;
    char* const start = room(most * n + 3);
    char* p = start;
    size_t i = 0;
    if (pending) {
        if (IsLow(units[0])) {
            p = Pair(p, pending, units[0]);
            i = 1;
        } else {
            // The held surrogate got no low half, so it goes out alone and units[0] is still
            // encoded below.
            p = Three(p, pending);
        }
        pending = 0;
    }
    if (form == utf16) {
        size_t end = i;
        while (end < n && units[end]) ++end;
        // On a little-endian machine the units already lie in memory low byte first, so they are
        // copied whole.
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(p, units + i, 2 * (end - i));
            p += 2 * (end - i);
        } else {
            for (size_t k = i; k < end; ++k) {
                *p++ = char(units[k]);
                *p++ = char(units[k] >> 8);
            }
        }
        stopped = end < n;
        used += size_t(p - start);
        return;
    }
    while (i < n) {
        const size_t run = AsciiRun(units + i, n - i, p);
        i += run;
        p += run;
        if (i == n) break;
        const WCHAR unit = units[i];
        if (unit == 0) {
            stopped = true;
            break;
        }
        if (form == ascii) {
            p = Reference(p, unit);
        } else if (form == page) {
            const int byte = PageByte(high, unit);
            *p++ = byte < 0 ? '?' : char(byte);
        } else if (unit < 0x800) {
            *p++ = char(0xC0 | unit >> 6);
            *p++ = char(0x80 | (unit & 0x3F));
        } else if (IsHigh(unit)) {
            if (i + 1 == n) {
                // The low half may open the next slice or append, so nothing is written for this
                // unit yet.
                pending = unit;
            } else if (IsLow(units[i + 1])) {
                p = Pair(p, unit, units[i + 1]);
                // Skips the low half; the increment below skips the high one.
                ++i;
            } else {
                p = Three(p, unit);
            }
        } else {
            p = Three(p, unit);
        }
        ++i;
    }
    used += size_t(p - start);
}

// Does not advance `used`, and the pointer holds only until the next call, which may reallocate or
// empty the buffer.
char* TextOut::room(size_t n) {
    if (bytes.size() - used >= n) return bytes.data() + used;
    if (file) {
        // A slice's bytes always fit in the emptied buffer.
        flush();
        return bytes.data();
    }
    // Doubling keeps the copying small over many appends.
    bytes.resize(std::max(bytes.size() * 2, used + n + 4096));
    return bytes.data() + used;
}

void TextOut::flush() {
    if (used) file->writeBuffer(bytes.data(), DWORD(used));
    used = 0;
}

void TextOut::endPending() {
    if (pending && !stopped) {
        char* const start = room(3);
        used += size_t(Three(start, pending) - start);
    }
    pending = 0;
}

std::string TextOut::take() {
    endPending();
    // Cuts off the spare room beyond the bytes really written.
    bytes.resize(used);
    used = 0;
    return std::move(bytes);
}

void TextOut::finish() {
    endPending();
    flush();
}

const WCHAR* LatinPage(DOM::XMLCharset c) {
    return IsLatinWithTable(c) ? Iso8859High(int(c) - DOM::CHARSET_ISO_8859_1 + 1) : nullptr;
}

bool SaveText(const WCHAR* path, _WideString& error, DOM::XMLCharset charset,
              const std::function<void(TextOut&)>& write) {
    TextOut::Form form;
    const WCHAR* high = nullptr;
    std::string_view mark;
    if (charset == DOM::CHARSET_US_ASCII) {
        form = TextOut::ascii;
    } else if (charset == DOM::CHARSET_UTF_8) {
        form = TextOut::utf8;
        mark = "\xEF\xBB\xBF";
    } else if (charset == DOM::CHARSET_UTF_16 || charset == DOM::CHARSET_ISO_10646_UCS_2) {
        form = TextOut::utf16;
        mark = "\xFF\xFE";
    } else if (IsLatinWithTable(charset)) {
        form = TextOut::page;
        high = LatinPage(charset);
    } else {
        if (IsLatinWithoutTable(charset)) error = u"charset convertion error";
        // Returns before the file is created, so a refused charset leaves an existing file at the
        // path untouched.
        return false;
    }
    _FileStream file(path, _FileStream::createMode);
    // Goes straight to the stream, ahead of anything TextOut buffers.
    if (!mark.empty()) file.writeBuffer(mark.data(), DWORD(mark.size()));
    TextOut out(form, high, &file);
    write(out);
    out.finish();
    return true;
}

}  // namespace ardavel
