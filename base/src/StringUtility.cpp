// The format table, number parsing, numeric character references, the ISO 8859
// pages and UTF-8/UTF-16. The loaders and savers are in StringUtilityFiles.cpp.
#include "Ardavel/StringUtility.h"

#include "Ardavel/WideStringParser.h"

#include <emmintrin.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>

#include "Iso8859Tables.h"
#include "StringUtilityText.h"
#include "TextOps.h"

using ardavel::Length;

namespace {

// The pointers refer to string literals, so a row handed out by address stays valid for the whole
// run.
struct FormatEntry {
    const WCHAR* name;
    const WCHAR* description;
    DWORD flags;
};

// Indexed by format; the flag values are kept as the files' readers expect them,
// nothing here interprets them.
const FormatEntry formats[] = {
    {u"ANSI", u"ANSI", 8},
    {u"ASCII", u"ASCII", 8},
    {u"ASCII Extended", u"ASCII Extended", 16},
    {u"ISO-8859", u"ISO-8859", 8},
    {u"Unicode (Raw)", u"Unicode Raw", 18},
    {u"Unicode", u"Unicode", 27},
    {u"Unicode Big Endian (Raw)", u"Unicode BE Raw", 18},
    {u"Unicode Big Endian", u"Unicode BE", 3},
    {u"UTF-8 (Raw)", u"UTF-8 Raw, a transformation format of ISO 10646", 29},
    {u"UTF-8", u"UTF-8, a transformation format of ISO 10646", 21},
    {u"UTF-16 (Raw)", u"UTF-16 Raw, an encoding of ISO 10646", 30},
    {u"UTF-16", u"UTF-16, an encoding of ISO 10646", 23},
    {u"UTF-16BE (Raw)", u"UTF-16BE Raw, an encoding of ISO 10646 (Big-endian)", 22},
    {u"UTF-16BE", u"UTF-16BE, an encoding of ISO 10646 (Big-endian)", 23},
    {u"UTF-16LE (Raw)", u"UTF-16LE Raw, an encoding of ISO 10646 (Little-endian)", 22},
    {u"UTF-16LE", u"UTF-16LE, an encoding of ISO 10646 (Little-endian)", 23},
    {u"Latin 1", u"Latin 1", 8},
    {u"Latin 2", u"Latin 2", 8},
    {u"Latin 3", u"Latin 3", 8},
    {u"Latin 4", u"Latin 4", 8},
    {u"Cyrillic", u"Cyrillic", 8},
    {u"Arabic", u"Arabic", 8},
    {u"Greek", u"Greek", 8},
    {u"Hebrew", u"Hebrew", 8},
    {u"Latin 5", u"Latin 5", 8},
};

// The format's value is the row number, so rows must stay in the order of the enumeration. The
// sign is tested before the cast to `size_t`; with 25 rows, 0 to 24 are accepted and anything else
// gets null, which each caller has to test.
const FormatEntry* Entry(_StringUtility::StringFileFormat format) {
    LONG i = LONG(format);
    return i >= 0 && size_t(i) < sizeof formats / sizeof formats[0] ? &formats[i] : nullptr;
}

// The page of a format 16..24, as its 96 upper units; null for any other format.
const WCHAR* PageHigh(_StringUtility::StringFileFormat format) {
    // Counts the part from 1 at Latin 1: Greek, format 22, gives 22 - 16 + 1 = 7, the Greek part
    // of ISO 8859. Formats before Latin 1 come out below 1 and are refused.
    LONG part = LONG(format) - _StringUtility::FORMAT_LATIN1 + 1;
    return part >= 1 && part <= ardavel::iso8859Parts ? ardavel::Iso8859High(int(part)) : nullptr;
}

// Bytes below the table's first position are their own units, so the table needs to hold just the
// upper 96.
WCHAR PageUnit(const WCHAR* high, BYTE byte) {
    return byte < ardavel::iso8859HighFirst ? WCHAR(byte) : high[byte - ardavel::iso8859HighFirst];
}

// The byte of a unit, the first byte whose unit it is; -1 when the page has none.
int PageByte(const WCHAR* high, WCHAR unit) {
    // The reverse of the shortcut in `PageUnit`: these units are their own bytes, control
    // characters included.
    if (unit < ardavel::iso8859HighFirst) return int(unit);
    for (int i = 0; i < ardavel::iso8859HighCount; ++i)
        if (high[i] == unit) return ardavel::iso8859HighFirst + i;
    // -1 cannot be mistaken for a byte, which is why the result is an int and must be tested
    // before it is narrowed to char.
    return -1;
}

// Takes lower case only; `HexDigitsStart` passes each unit through `Lowered` first, so "1F" and
// "1f" are both accepted.
bool IsLowerHexDigit(WCHAR c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// Changes A-Z and nothing else, so no other letter can turn into a hexadecimal digit.
WCHAR Lowered(WCHAR c) { return c >= 'A' && c <= 'Z' ? WCHAR(c - 'A' + 'a') : c; }

// Where the digits of a hexadecimal text start, or 0 when it has no valid form.
size_t HexDigitsStart(const WCHAR* text, size_t n) {
    // Accepted prefixes are "0x", "0X" and "x"; a bare "1f" or a leading "X" is refused. Since a
    // prefix is required, a valid start is 1 or 2, which leaves 0 free to mean refusal.
    size_t start = 0;
    if (n >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        start = 2;
    } else if (n >= 1 && text[0] == 'x') {
        start = 1;
    } else {
        return 0;
    }
    size_t digits = n - start;
    // Eight digits of four bits fill a DWORD exactly, so `hexWideStringToLong` can shift without
    // losing bits. A prefix with nothing after it is refused here too.
    if (digits < 1 || digits > 8) return 0;
    for (size_t i = start; i < n; ++i)
        if (!IsLowerHexDigit(Lowered(text[i]))) return 0;
    return start;
}

// The unit a reference names, or 0xFFFF. A value beyond 16 bits names a character
// this text cannot hold in one unit; cutting it to 16 bits would make another one
// (U+1003C would read as "<"), so it is refused like a malformed reference.
WCHAR ReferenceUnit(const WCHAR* text, size_t n) {
    // The length is tested before the last unit is read, so a short or empty text never indexes
    // outside itself.
    if (!text || n < 5 || text[0] != '&' || text[1] != '#' || text[n - 1] != ';') return 0xFFFF;
    // Drops "&#" and ";" but keeps the "x", which the hexadecimal reading needs as its prefix:
    // "&#x41;" leaves "x41" and "&#65;" leaves "65", both 65. The copy also supplies the
    // terminating zero the number readers stop at.
    std::u16string digits(text + 2, n - 3);
    LONG value = text[2] == 'x' ? _StringUtility::hexWideStringToLong(digits.c_str())
                                : _StringUtility::decWideStringToLong(digits.c_str());
    // The negative test matters for eight-digit values: "x80000000" and above come back as
    // negative LONGs.
    if (value < 0 || value > 0xFFFF) return 0xFFFF;
    return WCHAR(value);
}

// Lower-case digits without prefix or leading zeros, in either character width. The digits are
// taken from the low end and then turned round: 0x20AC yields c, a, 0, 2 and reads "20ac".
template <class Char>
std::basic_string<Char> HexText(WCHAR unit) {
    static const char digits[] = "0123456789abcdef";
    // Sixteen bits give at most four digits.
    Char reversed[4];
    int n = 0;
    // The test comes last so that unit 0 still produces one digit, "0".
    do {
        reversed[n++] = Char(digits[unit & 0xF]);
        unit = WCHAR(unit >> 4);
    } while (unit);
    std::basic_string<Char> text;
    while (n) text += reversed[--n];
    return text;
}

// With `highest` 0x7F, unit 0xE9 becomes "&#xe9;". The work is done unit by unit, so a surrogate
// pair turns into two references, which `Unescape` puts back together in the same order. An "&"
// not above `highest` is copied as it is, so references already in the source stay references.
bool Escape(const WCHAR* source, size_t n, WCHAR highest, std::u16string& out) {
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        WCHAR unit = source[i];
        if (unit <= highest) {
            out += unit;
        } else {
            out += u"&#x";
            out += HexText<WCHAR>(unit);
            out += u';';
        }
    }
    // Running out of memory leaves as an exception, which `convertWideStringToWideString` catches.
    return true;
}

// Each "&" .. ";" span is replaced by the unit it names or dropped when it names
// none; the scan stops at the first "&" without a later ";", and what follows the
// last span is kept as it stands.
bool Unescape(const WCHAR* source, size_t n, std::u16string& out) {
    // A span gives at most one unit, so the result never outgrows the source and this one
    // reservation is enough.
    out.reserve(n);
    _WideStringParser parser(source);
    // The first source unit not yet dealt with; everything before it has been copied, replaced or
    // dropped.
    size_t kept = 0;
    int start = 0, end = 0;
    while (parser.nextCode(start, end)) {
        // In "a&#x41;b" the span runs from 1 to 6, both ends included: "a" is copied, "A" added,
        // `kept` becomes 7 and the "b" follows after the loop. A named reference such as "&amp;"
        // has no "#" and is dropped.
        out.append(source + kept, size_t(start) - kept);
        WCHAR unit = ReferenceUnit(source + start, size_t(end - start + 1));
        if (unit != 0xFFFF) out += unit;
        kept = size_t(end) + 1;
    }
    out.append(source + kept, n - kept);
    return true;
}

}  // namespace

// ---- names and numbers -----------------------------------------------------------------------

_WideString _StringUtility::formatName(StringFileFormat format) {
    const FormatEntry* entry = Entry(format);
    return _WideString(entry ? entry->name : u"");
}

_WideString _StringUtility::formatDescription(StringFileFormat format) {
    const FormatEntry* entry = Entry(format);
    return _WideString(entry ? entry->description : u"");
}

// No row has the value 0, so 0 tells an unknown format from a known one.
DWORD _StringUtility::formatFlags(StringFileFormat format) {
    const FormatEntry* entry = Entry(format);
    return entry ? entry->flags : 0;
}

// An empty text counts as decimal, which makes `numWideStringToLong` answer 0 for it and not -1.
// Signs and spaces are refused.
bool _StringUtility::isDecimalWideString(const WCHAR* text) {
    if (!text) return false;
    for (; *text; ++text)
        if (*text < '0' || *text > '9') return false;
    return true;
}

// `digits` may be null; otherwise it receives the digits without prefix in lower case, so "0x1F"
// gives "1f". When the text is refused, `digits` keeps its old value.
bool _StringUtility::isHexWideString(const WCHAR* text, _WideString* digits) {
    if (!text) return false;
    size_t n = Length(text);
    size_t start = HexDigitsStart(text, n);
    if (!start) return false;
    if (digits) {
        std::u16string lowered;
        for (size_t i = start; i < n; ++i) lowered += Lowered(text[i]);
        *digits = lowered.c_str();
    }
    return true;
}

// Null and non-decimal texts give 0, the same as "0"; a caller that must tell them apart asks
// `isDecimalWideString` first, as `numWideStringToLong` does.
LONG _StringUtility::decWideStringToLong(const WCHAR* text) {
    if (!isDecimalWideString(text)) return 0;
    int64_t value = 0;
    for (; *text; ++text) {
        value = value * 10 + (*text - '0');
        // Checked after every digit, so the 64-bit value cannot overflow however long the text is.
        // "4294967296" stops at 2147483647, which `ReferenceUnit` then refuses as beyond 16 bits.
        if (value > 0x7FFFFFFF) return 0x7FFFFFFF;
    }
    return LONG(value);
}

// Null gives -1 but a malformed text gives 0. Values from 0x80000000 up come back negative, so
// "0xFFFFFFFF" is also -1.
LONG _StringUtility::hexWideStringToLong(const WCHAR* text) {
    if (!text) return -1;
    size_t n = Length(text);
    size_t start = HexDigitsStart(text, n);
    if (!start) return 0;
    DWORD value = 0;
    // Each digit moves the earlier ones up four bits: "x1f" goes from 1 to 1 * 16 + 15 = 31. The
    // digits are not lowered here, so `HexValue` meets both cases.
    for (size_t i = start; i < n; ++i) value = value << 4 | DWORD(ardavel::HexValue(text[i]));
    return LONG(value);
}

// The two forms cannot overlap, because the hexadecimal one needs its "x": "12" is 12, "x12" is
// 18, and "1f" is neither and gives -1.
LONG _StringUtility::numWideStringToLong(const WCHAR* text) {
    if (!text) return -1;
    if (isDecimalWideString(text)) return decWideStringToLong(text);
    if (isHexWideString(text, nullptr)) return hexWideStringToLong(text);
    return -1;
}

_WideString _StringUtility::wideCharToHexWideString(WCHAR unit) {
    return _WideString(HexText<WCHAR>(unit).c_str());
}

_DataString _StringUtility::wideCharToHexDataString(WCHAR unit) {
    return _DataString(HexText<char>(unit).c_str());
}

// The whole text must be one reference; anything after the ";" makes it fail with 0xFFFF.
WCHAR _StringUtility::wideStringCodeToWideChar(const WCHAR* reference) {
    return ReferenceUnit(reference, Length(reference));
}

// ---- character references --------------------------------------------------------------------

bool _StringUtility::convertWideStringToWideString(const WCHAR* source, _WideString& destination,
                                                   StringOperation operation, WCHAR highest) {
    if (!source) return false;
    // The destination is touched before the source is read, so `source` should not point into the
    // destination's own buffer.
    destination.empty();
    size_t n = Length(source);
    std::u16string out;
    // The result is built in a local string, so when memory runs out partway no half-converted
    // text reaches the destination.
    try {
        switch (operation) {
            case STRING_OPERATION_ESCAPE:
                Escape(source, n, highest, out);
                break;
            case STRING_OPERATION_UNESCAPE:
                Unescape(source, n, out);
                break;
            default:
                return false;
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Handed over with its length because "&#x0;" unescapes to a zero unit, where a
    // zero-terminated text would end.
    return ardavel::AssignUnits(destination, out.data(), out.size());
}

// ---- code pages ------------------------------------------------------------------------------

bool _StringUtility::convertDataStringToWideString(const char* bytes, _WideString& destination,
                                                   StringFileFormat format) {
    // Only the ISO 8859 formats have a page. For others, UTF-8 among them, the answer is false and
    // the destination is left alone.
    const WCHAR* high = PageHigh(format);
    if (!bytes || !high) return false;
    size_t n = std::char_traits<char>::length(bytes);
    std::u16string out;
    try {
        // One byte makes one unit, so the whole size is allocated here and the loop below cannot
        // run out of memory.
        out.resize(n);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Going through BYTE makes the upper bytes 128 to 255 even where char is signed.
    for (size_t i = 0; i < n; ++i) out[i] = PageUnit(high, BYTE(bytes[i]));
    destination = out.c_str();
    return true;
}

bool _StringUtility::convertWideStringToDataString(const WCHAR* text, _DataString& destination,
                                                   StringFileFormat format) {
    const WCHAR* high = PageHigh(format);
    if (!text || !high) return false;
    size_t n = Length(text);
    std::string out;
    try {
        out.resize(n);
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (size_t i = 0; i < n; ++i) {
        int byte = PageByte(high, text[i]);
        // A unit without a byte is replaced and the conversion still answers true, so the caller
        // is not told of the loss.
        out[i] = byte < 0 ? '?' : char(byte);
    }
    destination = out.c_str();
    return true;
}

// ---- UTF-8 and UTF-16 ------------------------------------------------------------------------

_StringUtility::StringUtilError _StringUtility::convertUTF8StringToWideString(const char* text,
                                                                              WCHAR* units,
                                                                              _WideString& message,
                                                                              DWORD& count) {
    // Every unit takes at least one byte, so a buffer of one unit per byte is enough.
    DWORD capacity =
        text ? DWORD(std::min<size_t>(std::char_traits<char>::length(text), 0xFFFFFFFFu)) : 0;
    // The capacity is derived from the text, not from the buffer: unless `units` is null, the
    // caller must provide one unit for each byte. No terminating zero is written.
    return convertUTF8StringToWideString(text, units, capacity, message, count);
}

_StringUtility::StringUtilError _StringUtility::convertUTF8StringToWideString(
    const char* text, WCHAR* units, DWORD capacity, _WideString& message, DWORD& count) {
    // Stops at the first zero byte. The overload that takes a length converts zero bytes like
    // other ASCII.
    const size_t length = text ? std::char_traits<char>::length(text) : 0;
    return convertUTF8StringToWideString(text, length, units, capacity, message, count);
}

_StringUtility::StringUtilError _StringUtility::convertUTF8StringToWideString(
    const char* text, size_t length, WCHAR* units, DWORD capacity, _WideString& message,
    DWORD& count) {
    // `count` follows the progress, so after an error it holds the number of units converted
    // before the bad place. `message` is set on errors only.
    count = 0;
    if (!text) {
        message = u"bad input string";
        return STRING_UTIL_BAD_INPUT;
    }
    const BYTE* bytes = reinterpret_cast<const BYTE*>(text);
    // For the messages alone, whose numbers are ints; the conversion itself uses the full length.
    const int shownLength = int(std::min<size_t>(length, INT_MAX));
    auto isContinuation = [&](size_t i) { return (bytes[i] & 0xC0) == 0x80; };
    // Composes the message and returns the error code, so a failed check can leave in one
    // statement.
    auto badContinuation = [&](size_t i) {
        message.format(u"error D: (c:%d) (d:%d) (length:%d)", int(bytes[i]), int(i), shownLength);
        return STRING_UTIL_CONVERSION_ERROR;
    };
    // `d` counts bytes and `count` units. With null `units` the same checks run and `count` still
    // grows, so a first call can measure and a second one write.
    for (size_t d = 0; d < length;) {
        // Runs of ASCII, most of a markup text, go without the checks of the longer forms;
        // the run is cut to the room left, so the capacity check below still reports.
        if (units && bytes[d] < 0x80) {
            const size_t room = count < capacity ? size_t(capacity - count) : 0;
            // Bounded by both the input and the output, so the loops below need to compare `d`
            // with `stop` alone.
            const size_t stop = d + std::min(length - d, room);
            const size_t from = d;
            // Sixteen bytes at a time while none has its high bit set, each widened by
            // interleaving it with zeros.
            const __m128i zero = _mm_setzero_si128();
            // Sixteen bytes left before `stop` also means room for sixteen units, which covers the
            // load and both stores.
            while (d + 16 <= stop) {
                const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + d));
                // A byte with its high bit set lies somewhere in the block; the byte loop below
                // takes the ASCII in front of it.
                if (_mm_movemask_epi8(block)) break;
                // The low eight bytes: 0x41 followed by a zero is the little-endian unit 0x0041.
                // The unaligned forms are used because neither buffer has a promised alignment.
                _mm_storeu_si128(reinterpret_cast<__m128i*>(units + count),
                                 _mm_unpacklo_epi8(block, zero));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(units + count + 8),
                                 _mm_unpackhi_epi8(block, zero));
                d += 16;
                count += 16;
            }
            while (d < stop && bytes[d] < 0x80) units[count++] = bytes[d++];
            // When the buffer is full `d` has not moved, and continuing would loop forever;
            // falling through reaches the capacity check and its error.
            if (d > from) continue;
        }
        BYTE lead = bytes[d];
        WCHAR unit;
        size_t width;
        // Reached for ASCII when only counting or when the buffer is full.
        if (lead < 0x80) {
            unit = lead;
            width = 1;
        } else if ((lead & 0xE0) == 0xC0) {
            if (d + 1 >= length) {
                message.format(u"error A: (d(%d) >= length(%d))", int(d + 1), shownLength);
                return STRING_UTIL_CONVERSION_ERROR;
            }
            if (!isContinuation(d + 1)) return badContinuation(d + 1);
            // C3 A9 gives 3 << 6 | 0x29 = 0xE9.
            unit = WCHAR((lead & 0x1F) << 6 | (bytes[d + 1] & 0x3F));
            width = 2;
            // A value that fits one byte must not come in two: C0 80 would otherwise be a second
            // spelling of zero.
            if (unit < 0x80) {
                message.format(u"error E: (c0:%d) (d:%d) (length:%d)", int(lead), int(d),
                               shownLength);
                return STRING_UTIL_CONVERSION_ERROR;
            }
        } else if ((lead & 0xF0) == 0xE0) {
            if (d + 2 >= length) {
                message.format(u"error B: (d:%d) >= length:%d))", int(d + 2), shownLength);
                return STRING_UTIL_CONVERSION_ERROR;
            }
            if (!isContinuation(d + 1)) return badContinuation(d + 1);
            if (!isContinuation(d + 2)) return badContinuation(d + 2);
            // The marker bits of the lead land above bit 15 and the cast to WCHAR drops them: E2
            // 82 AC makes 0xE20AC, cut to 0x20AC.
            unit = WCHAR(lead << 12 | (bytes[d + 1] & 0x3F) << 6 | (bytes[d + 2] & 0x3F));
            width = 3;
            // Refuses values that fit a shorter form. Surrogate values pass, so the three-byte
            // form `convertWideStringToUTF8String` writes for a lone surrogate can be read back.
            if (unit < 0x800) {
                message.format(u"error E: (c0:%d) (d:%d) (length:%d)", int(lead), int(d),
                               shownLength);
                return STRING_UTIL_CONVERSION_ERROR;
            }
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            // A character beyond the 16-bit range: its surrogate pair, two units.
            if (d + 3 >= length) {
                message.format(u"error B: (d:%d) >= length:%d))", int(d + 3), shownLength);
                return STRING_UTIL_CONVERSION_ERROR;
            }
            // Checked in order, so the message names the first bad byte.
            for (size_t k = 1; k <= 3; ++k)
                if (!isContinuation(d + k)) return badContinuation(d + k);
            const uint32_t code = uint32_t(lead & 0x07) << 18 |
                                  uint32_t(bytes[d + 1] & 0x3F) << 12 |
                                  uint32_t(bytes[d + 2] & 0x3F) << 6 | (bytes[d + 3] & 0x3F);
            // Refuses both ends: F0 80 80 80 is too small for four bytes, and F4 90 80 80 is
            // 0x110000, past the last character.
            if (code < 0x10000 || code > 0x10FFFF) {
                message.format(u"error E: (c0:%d) (d:%d) (length:%d)", int(lead), int(d),
                               shownLength);
                return STRING_UTIL_CONVERSION_ERROR;
            }
            if (units) {
                // Both units must fit, so half a pair is never written. The `min` keeps the
                // unsigned subtraction from wrapping.
                if (capacity - std::min(count, capacity) < 2) {
                    message.format(u"error F: (capacity:%u) (d:%d) (length:%d)", unsigned(capacity),
                                   int(d), shownLength);
                    return STRING_UTIL_CONVERSION_ERROR;
                }
                // F0 9F 98 80 is 0x1F600; less 0x10000 that is 0xF600, whose upper bits 0x3D give
                // D83D and lower ten bits 0x200 give DE00.
                units[count] = WCHAR(0xD800 + ((code - 0x10000) >> 10));
                units[count + 1] = WCHAR(0xDC00 + ((code - 0x10000) & 0x3FF));
            }
            count += 2;
            d += 4;
            continue;
        } else {
            // What remains is a continuation byte without a lead, 0x80 to 0xBF, or a byte from
            // 0xF5 up, which starts no character.
            message.format(u"error C: (c0:%d) (d:%d) (length:%d)", int(lead), int(d), shownLength);
            return STRING_UTIL_CONVERSION_ERROR;
        }
        if (units) {
            if (count >= capacity) {
                message.format(u"error F: (capacity:%u) (d:%d) (length:%d)", unsigned(capacity),
                               int(d), shownLength);
                return STRING_UTIL_CONVERSION_ERROR;
            }
            units[count] = unit;
        }
        ++count;
        d += width;
    }
    return STRING_UTIL_OK;
}

bool _StringUtility::convertWideStringToUTF8String(const WCHAR* text, char* bytes, DWORD& count) {
    // Three bytes per unit is the worst case, as a pair takes four for its two units. Dividing
    // before multiplying keeps the product within 32 bits. The caller's buffer must really be that
    // large unless `bytes` is null.
    DWORD capacity = text ? DWORD(std::min<size_t>(Length(text), 0xFFFFFFFFu / 3) * 3) : 0;
    return convertWideStringToUTF8String(text, bytes, capacity, count);
}

bool _StringUtility::convertWideStringToUTF8String(const WCHAR* text, char* bytes, DWORD capacity,
                                                   DWORD& count) {
    count = 0;
    if (!text) return false;
    // The pair test below looks one unit ahead; that read stays inside the text because the
    // current unit is not the terminating zero.
    for (; *text; ++text) {
        WCHAR unit = *text;
        BYTE form[4];
        DWORD width;
        if (unit < 0x80) {
            form[0] = BYTE(unit);
            width = 1;
        } else if (unit < 0x800) {
            // 0xE9 becomes C3 A9.
            form[0] = BYTE(0xC0 | unit >> 6);
            form[1] = BYTE(0x80 | (unit & 0x3F));
            width = 2;
        } else if (unit >= 0xD800 && unit <= 0xDBFF && text[1] >= 0xDC00 && text[1] <= 0xDFFF) {
            // A surrogate pair is one character: its four-byte form. A lone surrogate
            // has no character to name and keeps its three-byte form below.
            const uint32_t code = 0x10000 + (uint32_t(unit - 0xD800) << 10) + (text[1] - 0xDC00);
            // D83D DE00 gives 0x1F600 and the bytes F0 9F 98 80.
            form[0] = BYTE(0xF0 | code >> 18);
            form[1] = BYTE(0x80 | ((code >> 12) & 0x3F));
            form[2] = BYTE(0x80 | ((code >> 6) & 0x3F));
            form[3] = BYTE(0x80 | (code & 0x3F));
            width = 4;
        } else {
            // 0x20AC becomes E2 82 AC.
            form[0] = BYTE(0xE0 | unit >> 12);
            form[1] = BYTE(0x80 | ((unit >> 6) & 0x3F));
            form[2] = BYTE(0x80 | (unit & 0x3F));
            width = 3;
        }
        if (bytes) {
            // A character is written whole or not at all. `count` never passes `capacity`, so the
            // subtraction cannot wrap; on failure it holds the bytes written so far.
            if (width > capacity - count) return false;
            for (DWORD i = 0; i < width; ++i) bytes[count + i] = char(form[i]);
        }
        count += width;
        if (width == 4) ++text;  // the pair's second unit
    }
    return true;
}

// The units are taken over as they stand; surrogates are not checked for pairing.
_StringUtility::StringUtilError _StringUtility::convertUTF16StringToWideString(
    const WCHAR* text, _WideString& destination) {
    destination = text;
    return STRING_UTIL_OK;
}

bool _StringUtility::convertWideStringToUTF16String(const WCHAR* text, _WideString& destination) {
    destination = text;
    return true;
}

// ---- UCS -------------------------------------------------------------------------------------

DWORD UCS::scriptCount() { return 0; }

// Both references keep the caller's values. `scriptCount` answers 0, so a loop bounded by it never
// gets here.
void UCS::scriptArray(DWORD, WCHAR&, WCHAR&) {}

_WideString UCS::scriptName(DWORD) { return _WideString(); }

_WideString UCS::scriptDescription(DWORD) { return _WideString(); }
