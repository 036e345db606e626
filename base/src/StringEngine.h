// The operations `_DataString` and `_WideString` share, written once over the character
// type; each width's source file explicitly instantiates its engine. The strings keep
// their own storage (an exact-size heap buffer for 8-bit text; counted, shareable buffers
// for UTF-16) behind `assign` and `append`, which every operation here goes through, and
// a wide buffer shared with other strings is made its own before it is written in place.
#pragma once

#include <algorithm>
#include <array>
#include <climits>
#include <cstdarg>
#include <cstddef>
#include <cstdlib>
#include <iterator>
#include <string>
#include <type_traits>
#include <vector>

#include "Ardavel/WideString.h"
#include "TextOps.h"
#include "win32/text.h"

namespace ardavel {

// What tells the widths apart: the string class, the longest text, the formatter and the
// case rules.
template <class Char>
struct Width;

template <>
struct Width<char> {
    using String = _DataString;
    static constexpr size_t maxUnits = 0x7FFFFFFE;
    static constexpr int formatUnits = _DataString::formatBufferBytes;
    static int print(char* buffer, size_t count, const char* format, va_list args) {
        return _vsnprintf(buffer, count, format, args);
    }
    // The C run-time's 8-bit case: A-Z only, up to the first zero byte.
    static void upper(char* units, int) { _strupr(units); }
    static void lower(char* units, int) { _strlwr(units); }
    static unsigned folded(char c) {
        unsigned v = static_cast<unsigned char>(c);
        return v >= 'A' && v <= 'Z' ? v + 0x20 : v;
    }
};

template <>
struct Width<WCHAR> {
    using String = _WideString;
    // A buffer's size in bytes is a signed 32-bit value.
    static constexpr size_t maxUnits = 0x3FFFFFFE;
    static constexpr int formatUnits = _WideString::formatBufferUnits;
    static int print(WCHAR* buffer, size_t count, const WCHAR* format, va_list args) {
        return _vsnwprintf(buffer, count, format, args);
    }
    // Unicode case, unit by unit.
    static void upper(WCHAR* units, int n) { CharUpperBuffW(units, DWORD(n)); }
    static void lower(WCHAR* units, int n) { CharLowerBuffW(units, DWORD(n)); }
    static unsigned folded(WCHAR c) { return LowerUnit(c); }
};

// An ASCII literal in either width.
template <class Char, size_t N>
constexpr std::array<Char, N> Literal(const char (&ascii)[N]) {
    std::array<Char, N> units{};
    for (size_t i = 0; i < N; ++i) units[i] = Char(ascii[i]);
    return units;
}

template <class Char>
class StringEngine {
public:
    using String = typename Width<Char>::String;
    using Units = std::basic_string<Char>;
    static constexpr size_t maxUnits = Width<Char>::maxUnits;

    // The whole output of a format: from a buffer on the stack when it fits there (the
    // number forms always do), else counted first (win32/text.h: a null buffer with
    // count 0 answers the length) and written once more into a buffer of that length.
    static Units printed(const Char* format, ...) {
        va_list args;
        va_start(args, format);
        Units out = printedArgs(format, args);
        va_end(args);
        return out;
    }

    // ---- the text made anew -------------------------------------------------------
    static void fill(String& s, Char character, int count) {
        Units text(count > 0 ? std::min(size_t(count), maxUnits) : 0, character);
        s.assign(text.data(), text.size());
    }
    // These answer the string, for the assignment and append operators.
    static String& set(String& s, Char character) {
        s.assign(&character, 1);
        return s;
    }
    // A number or truth value in its fixed text form.
    template <class Value>
    static String& setValue(String& s, Value value) {
        Units text = valueText(value);
        s.assign(text.data(), text.size());
        return s;
    }
    static void formatArgList(String& s, const Char* format, va_list args) {
        constexpr int units = Width<Char>::formatUnits;
        std::vector<Char> buffer(units, 0);
        int n = 0;
        if (format) {
            va_list copy;
            va_copy(copy, args);
            n = Width<Char>::print(buffer.data(), units - 1, format, copy);
            va_end(copy);
            // A result longer than the buffer keeps what fits.
            if (n < 0) n = units - 1;
        }
        s.assign(buffer.data(), size_t(n));
    }

    // ---- appending ------------------------------------------------------------------
    // `append` copies before it releases, so a string may add itself or a piece of itself.
    static String& add(String& s, const String& other) {
        // A string without buffer adds nothing.
        if (other.data) s.append(other.data, size_t(other.length));
        return s;
    }
    static String& add(String& s, Char character, int count) {
        if (count <= 0) return s;
        Units text(std::min(size_t(count), maxUnits), character);
        s.append(text.data(), text.size());
        return s;
    }
    static String& add(String& s, const Char* text) {
        if (text) s.append(text, Length(text));
        return s;
    }
    template <class Value>
    static String& addValue(String& s, Value value) {
        Units text = valueText(value);
        s.append(text.data(), text.size());
        return s;
    }

    // ---- single units -----------------------------------------------------------------
    static Char getAt(const String& s, int index) {
        return s.data && index >= 0 && index < s.length ? s.data[index] : 0;
    }
    static void setAt(String& s, int index, Char character) {
        own(s);
        if (s.data && index >= 0 && index < s.length) s.data[index] = character;
    }

    // ---- comparisons: the difference of the first units that differ, as unsigned values
    static int compare(const String& s, const Char* text) {
        const Char* a = s.data ? s.data : emptyText.data();
        const Char* b = text ? text : emptyText.data();
        while (*a && *a == *b) ++a, ++b;
        return int(unit(*a)) - int(unit(*b));
    }
    // Both texts folded to lower case with the width's rules.
    static int compareNoCase(const String& s, const Char* text) {
        const Char* a = s.data ? s.data : emptyText.data();
        const Char* b = text ? text : emptyText.data();
        for (;; ++a, ++b) {
            unsigned x = Width<Char>::folded(*a), y = Width<Char>::folded(*b);
            if (x != y) return int(x) - int(y);
            if (!x) return 0;
        }
    }

    // ---- searches -----------------------------------------------------------------------
    static int find(const String& s, Char character, int start) {
        return FindChar(text(s), character, start);
    }
    static int find(const String& s, const Char* sub, int start) {
        return FindText(text(s), sub, start);
    }
    static int findOneOf(const String& s, const Char* set) { return FindOneOf(text(s), set); }
    static int reverseFind(const String& s, Char character) {
        return ReverseFind(text(s), character);
    }

    // ---- pieces: cut to the text; outside it, the empty text --------------------------
    static String mid(const String& s, int first, int count) {
        String piece(emptyText.data());
        size_t from = 0, n = 0;
        if (s.data && ClampPiece(size_t(s.length), first, count, from, n))
            piece.assign(s.data + from, n);
        return piece;
    }
    static String right(const String& s, int n) {
        if (n <= 0) return String(emptyText.data());
        return n >= s.length ? mid(s, 0, s.length) : mid(s, s.length - n, n);
    }

    // ---- editing: each answers the new length or a count ----------------------------------
    static int insert(String& s, int position, Char character) {
        if (!character) return s.length;
        return insertUnits(s, position, &character, 1);
    }
    static int insert(String& s, int position, const Char* text) {
        return insertUnits(s, position, text ? text : emptyText.data(), Length(text));
    }
    static int deleteArray(String& s, int position, int count) {
        size_t at = ClampPosition(size_t(s.length), position);
        Units built(s.data ? s.data : emptyText.data(), size_t(s.length));
        if (count > 0) built.erase(at, size_t(count));
        s.assign(built.data(), built.size());
        return s.length;
    }
    static int remove(String& s, Char character) {
        if (!s.data) return 0;
        Units built(s.data, size_t(s.length));
        int removed = int(std::erase(built, character));
        if (removed) s.assign(built.data(), built.size());
        return removed;
    }
    static int remove(String& s, const Char* text) { return replace(s, text, emptyText.data()); }
    static int replace(String& s, Char oldCharacter, Char newCharacter) {
        own(s);
        int replaced = 0;
        for (int i = 0; s.data && i < s.length; ++i) {
            if (s.data[i] == oldCharacter) {
                s.data[i] = newCharacter;
                ++replaced;
            }
        }
        return replaced;
    }
    static int replace(String& s, const Char* oldText, const Char* newText) {
        // An empty old text is found everywhere; replacing it would never end.
        if (!oldText || !*oldText || !s.data) return 0;
        Units built;
        int replaced =
            ReplaceText(text(s), oldText, newText ? newText : emptyText.data(), maxUnits, built);
        if (replaced) s.assign(built.data(), built.size());
        return replaced;
    }
    static int replaceAll(String& s, Char character) {
        own(s);
        if (s.data) std::fill(s.data, s.data + s.length, character);
        return s.length;
    }
    static void makeUpper(String& s) {
        own(s);
        if (s.data) Width<Char>::upper(s.data, s.length);
    }
    static void makeLower(String& s) {
        own(s);
        if (s.data) Width<Char>::lower(s.data, s.length);
    }
    static void makeReverse(String& s) {
        own(s);
        if (s.data) std::reverse(s.data, s.data + s.length);
    }

    // ---- readings ---------------------------------------------------------------------------
    static bool toBoolean(const String& s) { return compareNoCase(s, trueText.data()) == 0; }
    // Digits only; as the run-time's 32-bit reading, a larger value stops at the limit.
    static int toInteger(const String& s) {
        if (!isDecimalNumber(s)) return 0;
        long long value = 0;
        for (int i = 0; i < s.length; ++i) {
            value = value * 10 + (s.data[i] - '0');
            if (value > INT_MAX) return INT_MAX;
        }
        return int(value);
    }
    // Digits and points only, which read the same in 8 bits.
    static double toDouble(const String& s) {
        if (!isFloatNumber(s)) return 0.0;
        const std::string digits(s.data, s.data + s.length);
        return std::strtod(digits.c_str(), nullptr);
    }
    static DWORD toLongWord(const String& s) { return LongWord(text(s)); }
    static bool isDecimalNumber(const String& s) { return IsDecimal(text(s)); }
    static bool isFloatNumber(const String& s) { return IsFloat(text(s)); }
    static bool isHexNumber(const String& s) { return IsHex(text(s)); }

private:
    static constexpr auto emptyText = Literal<Char>("");
    static constexpr auto trueText = Literal<Char>("true");
    static constexpr auto falseText = Literal<Char>("false");

    static Text<Char> text(const String& s) { return {s.data, size_t(s.length)}; }
    static std::make_unsigned_t<Char> unit(Char c) { return std::make_unsigned_t<Char>(c); }

    static void own(String& s) {
        if constexpr (std::is_same_v<String, _WideString>) s.own();
    }

    static Units valueText(int value) { return printed(Literal<Char>("%d").data(), value); }
    static Units valueText(DWORD value) { return printed(Literal<Char>("#%08x").data(), value); }
    static Units valueText(float value) {
        return printed(Literal<Char>("%f").data(), double(value));
    }
    static Units valueText(bool value) { return Units(value ? trueText.data() : falseText.data()); }

    // The text rebuilt around the inserted units, which may lie in its own buffer: assign
    // releases that only after the copy.
    static int insertUnits(String& s, int position, const Char* units, size_t n) {
        const Char* old = s.data ? s.data : emptyText.data();
        size_t at = ClampPosition(size_t(s.length), position);
        Units built;
        built.reserve(size_t(s.length) + n);
        built.append(old, at).append(units, n).append(old + at, size_t(s.length) - at);
        s.assign(built.data(), built.size());
        return s.length;
    }

    static Units printedArgs(const Char* format, va_list args) {
        Char local[128];
        va_list copy;
        va_copy(copy, args);
        int n = Width<Char>::print(local, std::size(local), format, copy);
        va_end(copy);
        if (n >= 0 && size_t(n) < std::size(local)) return Units(local, size_t(n));
        va_copy(copy, args);
        n = Width<Char>::print(nullptr, 0, format, copy);
        va_end(copy);
        if (n <= 0) return Units();
        Units out(size_t(n), Char(0));
        va_copy(copy, args);
        Width<Char>::print(out.data(), out.size(), format, copy);
        va_end(copy);
        return out;
    }
};

}  // namespace ardavel
