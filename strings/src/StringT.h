// The operations of the text strings, written once for both widths: T is Narrow
// (CStringA, 8-bit text in the ANSI code page) or Wide (CStringW, UTF-16). The
// string classes forward to it from StringT.cpp, which compiles each width once.
//
// Growing the buffer belongs to the string base class, so an operation that may
// grow takes the string's buffer pointer and its Reserve (a callable taking a
// number of bytes), and finds the text anew after each growth.
//
// The string keeps its length in units in the header before its buffer (see
// Header); an operation that changes the text keeps it up to date, one that only
// reads it never writes the header. Where the text has no double-byte character
// (always in UTF-16; in 8-bit text without bytes of 0x80 and above, or in a code
// page without lead bytes) characters are units, and searches run over the units
// sixteen bytes at a time; otherwise they walk the text character by character.
#pragma once

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <new>
#include <type_traits>
#include <vector>

#include "Scan.h"
#include "Text.h"

namespace Strovel::text {

// Ends a va_list when the scope is left, by an exception too.
struct VaEnd {
    va_list& args;
    ~VaEnd() { va_end(args); }
};

// A string and something appended, as a new string. A null text is refused
// before anything is copied.
template <class S, class X>
S Plus(const S& s, const X& x) {
    if constexpr (std::is_pointer_v<X>) CheckArg(x);
    S result(s);
    result += x;
    return result;
}

template <class T>
class StringT {
public:
    using Char = typename T::Char;
    using Other = typename T::Other;

    static const Char* TextOf(const BYTE* buffer) { return reinterpret_cast<const Char*>(buffer); }
    static Char* TextOf(BYTE* buffer) { return reinterpret_cast<Char*>(buffer); }

    // Units of the string's own text before its terminator.
    static size_t Units(const BYTE* buffer) {
        const Header& header = HeaderOf(buffer);
        return header.nUnits != Header::kUnknown ? header.nUnits : Scan(buffer);
    }
    // Characters of the string's own text.
    static DWORD Length(const BYTE* buffer);
    // Units of a text passed in, which must not be null.
    static size_t CheckedUnits(const Char* s) {
        CheckArg(s);
        return text::Units<T>(s);
    }

    // The string's text becomes (or is followed by) n units of text; owned tells
    // that text lies in the string's own buffer.
    template <class Reserve>
    static void Assign(BYTE*& buffer, bool owned, const Char* text, size_t n, Reserve&& reserve);
    template <class Reserve>
    static void Append(BYTE*& buffer, bool owned, const Char* text, size_t n, Reserve&& reserve);
    // One unit appended: the common case of building a text, kept short.
    template <class Reserve>
    static void AppendUnit(BYTE*& buffer, Char unit, Reserve&& reserve) {
        Header& header = HeaderOf(buffer);
        size_t length = header.nUnits;
        if (length == Header::kUnknown || Bytes(length + 2) > header.nCapacity || unit == 0) {
            return AppendUnitSlowly(buffer, unit, reserve);
        }
        Char* own = TextOf(buffer);
        own[length] = unit;
        own[length + 1] = 0;
        header.nUnits = static_cast<DWORD>(length + 1);
        if (HighIn(&unit, 1)) header.nFlags |= Header::kHigh;
    }
    // Apart, so that the common case needs no stack frame.
    template <class Reserve>
    [[gnu::noinline]] static void AppendUnitSlowly(BYTE*& buffer, Char unit, Reserve& reserve) {
        Append(buffer, false, &unit, 1, reserve);
    }
    // Every byte of the buffer has been set to zero.
    static void Emptied(BYTE* buffer) { Remember(buffer, 0, false); }
    // The other width's text converted through the ANSI code page.
    template <class Reserve>
    static void Convert(BYTE*& buffer, const Other* text, Reserve&& reserve);
    // capacity: the string's before the call.
    template <class Reserve>
    static void Format(BYTE*& buffer, DWORD capacity, const Char* format, va_list args,
                       Reserve&& reserve);
    static void Lower(BYTE* buffer) { ChangeCase(buffer, T::Lower); }
    static void Upper(BYTE* buffer) { ChangeCase(buffer, T::Upper); }

    // The code of the character at the index; throws when there is none.
    static unsigned GetAt(const BYTE* buffer, int nIndex) {
        const Char* p = At(buffer, nIndex);
        const T t;
        return T::Code(p, t.Width(p));
    }
    // The character at the index becomes the units of code (see T::Encode).
    template <class Code, class Reserve>
    static void SetAt(BYTE*& buffer, int nIndex, Code code, Reserve&& reserve);
    // Units of exactly the first n characters of text, or all of it for (DWORD)-1.
    static size_t CopyUnits(const Char* text, DWORD n);
    static BOOL StrnCmp(const BYTE* buffer, const Char* text, DWORD n);
    static int Compare(const BYTE* buffer, const Char* text);
    static bool Equal(const BYTE* a, const BYTE* b) {
        size_t units = Units(a);
        return units == Units(b) && std::memcmp(a, b, units * sizeof(Char)) == 0;
    }

    // Code 0 finds the terminator.
    static const Char* Find(const BYTE* buffer, unsigned code) {
        return FindFrom(buffer, TextOf(buffer), code);
    }
    static const Char* Find(const BYTE* buffer, const Char* text) {
        CheckArg(text);
        return FindFrom(buffer, TextOf(buffer), text);
    }
    static const Char* ReverseFind(const BYTE* buffer, unsigned code);
    // Characters before the first one in the set.
    static int FindOneOf(const BYTE* buffer, const Char* set) {
        CheckArg(set);
        return CountNotIn(TextOf(buffer), set);
    }
    // The same from a character index on; an index outside the text finds nothing
    // (and FindOneOf answers 0).
    static const Char* Find(const BYTE* buffer, int nIndex, unsigned code) {
        const Char* from = From(buffer, nIndex);
        return from ? FindFrom(buffer, from, code) : nullptr;
    }
    static const Char* Find(const BYTE* buffer, int nIndex, const Char* text) {
        CheckArg(text);
        const Char* from = From(buffer, nIndex);
        return from ? FindFrom(buffer, from, text) : nullptr;
    }
    static int FindOneOf(const BYTE* buffer, int nIndex, const Char* set) {
        CheckArg(set);
        const Char* from = From(buffer, nIndex);
        return from ? CountNotIn(from, set) : 0;
    }

    static void TrimLeft(BYTE* buffer, const Char* set);
    static void TrimRight(BYTE* buffer, const Char* set);
    template <class Reserve>
    static int Replace(BYTE*& buffer, const Char* oldText, const Char* newText, Reserve&& reserve);

private:
    // The largest unit value.
    static constexpr unsigned kMaxUnit = sizeof(Char) == 1 ? 0xFFu : 0xFFFFu;
    // Units of text from which a search without a kept length asks the code page
    // whether it has double-byte characters before it looks for high bytes.
    static constexpr size_t kAskCodePageFirst = 4096;
    // Units of the stack buffer a first Format attempt uses.
    static constexpr size_t kSmallWork = CString::s_nBlockSize / 4;
    static constexpr ULONGLONG Bytes(ULONGLONG units) { return units * sizeof(Char); }

    // Units up to the first zero in the buffer (the whole buffer when there is none).
    static size_t Scan(const BYTE* buffer) {
        return scan::Index(TextOf(buffer), HeaderOf(buffer).nCapacity / sizeof(Char), Char(0));
    }
    // Whether n units of text may hold a byte that leads a double-byte character.
    static bool HighIn(const Char* s, size_t n) {
        if constexpr (T::kOneUnitEach) {
            return false;
        } else {
            return scan::AnyHigh(s, n);
        }
    }
    // Whether the string's text may hold such a byte; a string that does not know
    // its length (a pointer into it was handed out) cannot tell, and answers yes.
    static bool High(const BYTE* buffer) {
        const Header& header = HeaderOf(buffer);
        return header.nUnits == Header::kUnknown || (header.nFlags & Header::kHigh) != 0;
    }
    // The string's text is now units long; high: it may hold bytes of 0x80 and above.
    static void Remember(BYTE* buffer, size_t units, bool high) {
        Header& header = HeaderOf(buffer);
        if (header.nFlags & Header::kExposed) return;
        // A string that did not know its text (the buffer has just moved away from
        // pointers handed out into it) has nothing to go on: look at the text.
        if (header.nUnits == Header::kUnknown) high = HighIn(TextOf(buffer), units);
        header.nUnits = static_cast<DWORD>(units);
        header.nFlags = high ? Header::kHigh : 0;
    }
    // Units of the text of a string about to change, remembered when counted.
    static size_t UnitsToChange(BYTE* buffer) {
        Header& header = HeaderOf(buffer);
        if (header.nUnits != Header::kUnknown) return header.nUnits;
        size_t units = Scan(buffer);
        Remember(buffer, units, true);
        return units;
    }
    // TRUE when each character of the string's text (units long) is one unit.
    static bool OneUnitEach(const BYTE* buffer, size_t units) {
        if constexpr (T::kOneUnitEach) {
            return true;
        } else {
            if (HeaderOf(buffer).nUnits != Header::kUnknown) {
                return !High(buffer) || !T::HasLeadBytes();
            }
            // Looking through a long text costs more than asking the code page.
            if (units >= kAskCodePageFirst && !T::HasLeadBytes()) return true;
            return !scan::AnyHigh(TextOf(buffer), units) || !T::HasLeadBytes();
        }
    }
    // Where the character index starts (the terminator for the length), or null
    // past the end.
    static const Char* From(const BYTE* buffer, int nIndex);
    // The character at the index; throws when there is none.
    static const Char* At(const BYTE* buffer, int nIndex) {
        const Char* p = From(buffer, nIndex);
        if (!p || !*p) ThrowInvalid();
        return p;
    }
    static const Char* FindFrom(const BYTE* buffer, const Char* from, unsigned code);
    static const Char* FindFrom(const BYTE* buffer, const Char* from, const Char* text);
    static int CountNotIn(const Char* s, const Char* set);
    static void ChangeCase(BYTE* buffer, void (*change)(Char*, DWORD));
};

template <class T>
DWORD StringT<T>::Length(const BYTE* buffer) {
    size_t units = Units(buffer);
    return OneUnitEach(buffer, units) ? static_cast<DWORD>(units) : CharCount(T(), TextOf(buffer));
}

template <class T>
template <class Reserve>
void StringT<T>::Assign(BYTE*& buffer, bool owned, const Char* text, size_t n, Reserve&& reserve) {
    // A text inside this buffer already fits, and growing would move it.
    if (!owned) reserve(Bytes(ULONGLONG(n) + 1));
    Char* own = TextOf(buffer);
    std::memmove(own, text, n * sizeof(Char));
    own[n] = 0;
    Remember(buffer, n, HighIn(own, n));
}

template <class T>
template <class Reserve>
void StringT<T>::Append(BYTE*& buffer, bool owned, const Char* text, size_t n, Reserve&& reserve) {
    // A text inside this buffer moves with it when it grows.
    size_t offset = owned ? static_cast<size_t>(text - TextOf(buffer)) : 0;
    size_t length = UnitsToChange(buffer);
    reserve(Bytes(ULONGLONG(length) + n + 1));
    Char* own = TextOf(buffer);
    if (owned) text = own + offset;
    if (n == 1) {
        own[length] = *text;
    } else {
        std::memmove(own + length, text, n * sizeof(Char));
    }
    own[length + n] = 0;
    // A zero unit appended on its own leaves the text as it was.
    size_t units = n == 1 && own[length] == 0 ? length : length + n;
    Remember(buffer, units, High(buffer) || HighIn(own + length, n));
}

template <class T>
template <class Reserve>
void StringT<T>::Convert(BYTE*& buffer, const Other* text, Reserve&& reserve) {
    CheckArg(text);
    int n = T::FromOther(text, nullptr, 0);
    if (n <= 0) return;
    reserve(Bytes(static_cast<ULONGLONG>(n)));
    Char* own = TextOf(buffer);
    T::FromOther(text, own, n);
    own[n - 1] = 0;
    // A character the code page cannot take may have become a zero.
    size_t units = Scan(buffer);
    Remember(buffer, units, HighIn(own, units));
}

template <class T>
template <class Reserve>
void StringT<T>::Format(BYTE*& buffer, DWORD capacity, const Char* format, va_list args,
                        Reserve&& reserve) {
    CheckArg(format);
    // The buffer grows as if each attempt formatted into it, but the attempts go to
    // a working buffer: an argument may be this string's own text, which must
    // neither move nor be overwritten while it is read.
    constexpr ULONGLONG terminator = sizeof(Char);
    ULONGLONG wanted = 2ull * text::Units<T>(format);
    for (;;) {
        ULONGLONG size = std::max<ULONGLONG>(capacity, CapacityFor(wanted + terminator));
        if (size > 0xFFFFFFFFull) ThrowMemory();
        size_t limit = size < 2 ? 0 : static_cast<size_t>((size - terminator) / 4);
        // The first attempt on a string of one block fits on the stack.
        Char small[kSmallWork];
        TempBuffer<Char> large;
        if (limit + 1 > kSmallWork) {
            large = TempAlloc<Char>(limit + 1);
            if (!large) ThrowMemory();
        }
        Char* work = large ? large.get() : small;
        va_list attempt;
        va_copy(attempt, args);
        int written = T::Print(work, limit, format, attempt);
        va_end(attempt);
        if (written >= 0) {
            reserve(wanted + terminator);
            Char* own = TextOf(buffer);
            std::memcpy(own, work, static_cast<size_t>(written) * sizeof(Char));
            own[written] = 0;
            // A %c of 0 ends the text early.
            size_t units = scan::Index(own, static_cast<size_t>(written), Char(0));
            Remember(buffer, units, HighIn(own, units));
            return;
        }
        // Only an output that did not fit is worth another round; a format the
        // formatter refuses would otherwise grow the buffer to 4 GiB.
        va_copy(attempt, args);
        int needed = T::PrintCount(format, attempt);
        va_end(attempt);
        if (needed < 0) ThrowInvalid();
        // No capacity of 32 bits lets this output fit: fail now rather than after
        // ever larger attempts.
        if (static_cast<ULONGLONG>(needed) > (kMaxCapacity - terminator) / 4) ThrowMemory();
        wanted = wanted ? wanted * 2 : 2;
    }
}

template <class T>
void StringT<T>::ChangeCase(BYTE* buffer, void (*change)(Char*, DWORD)) {
    const T t;
    Char* s = TextOf(buffer);
    size_t units = UnitsToChange(buffer);
    if constexpr (T::kOneUnitEach) {
        change(s, static_cast<DWORD>(units));
    } else {
        // Only single-unit characters have a case here; a trail byte may look like a
        // letter and must stay as it is.
        for (Char* p = s; *p;) {
            Char* run = p;
            while (*p && t.Width(p) == 1) ++p;
            if (p > run) change(run, static_cast<DWORD>(p - run));
            if (*p) p += t.Width(p);
        }
        // Each character keeps its length, but may change its bytes.
        Remember(buffer, units, HighIn(s, units));
    }
}

template <class T>
const typename T::Char* StringT<T>::From(const BYTE* buffer, int nIndex) {
    const T t;
    if (nIndex < 0) return nullptr;
    const Char* s = TextOf(buffer);
    size_t units = Units(buffer);
    if (OneUnitEach(buffer, units)) {
        return static_cast<size_t>(nIndex) <= units ? s + nIndex : nullptr;
    }
    size_t offset = UnitsOfChars(t, s, static_cast<DWORD>(nIndex));
    return offset == SIZE_MAX ? nullptr : s + offset;
}

template <class T>
template <class Code, class Reserve>
void StringT<T>::SetAt(BYTE*& buffer, int nIndex, Code code, Reserve&& reserve) {
    const T t;
    size_t length = UnitsToChange(buffer);
    Char* own = TextOf(buffer);
    size_t offset = static_cast<size_t>(At(buffer, nIndex) - own);
    size_t width = t.Width(own + offset);
    Char units[2];
    size_t count = T::Encode(code, units);
    if (count != width) {
        reserve(Bytes(ULONGLONG(length) - width + count + 1));
        own = TextOf(buffer);
        std::memmove(own + offset + count, own + offset + width,
                     (length - offset - width + 1) * sizeof(Char));
    }
    std::memcpy(own + offset, units, count * sizeof(Char));
    // A zero unit ends the text where it is put.
    bool ends = count == 1 && units[0] == 0;
    Remember(buffer, ends ? offset : length - width + count, High(buffer) || HighIn(units, count));
}

template <class T>
size_t StringT<T>::CopyUnits(const Char* text, DWORD n) {
    const T t;
    CheckArg(text);
    if (n == 0xFFFFFFFFu) return text::Units<T>(text);
    size_t units = UnitsOfChars(t, text, n);
    if (units == SIZE_MAX) ThrowInvalid();
    return units;
}

template <class T>
BOOL StringT<T>::StrnCmp(const BYTE* buffer, const Char* text, DWORD n) {
    const T t;
    CheckArg(text);
    if (n > Length(buffer)) ThrowInvalid();
    const Char* own = TextOf(buffer);
    if constexpr (!T::kOneUnitEach) {
        // The first n characters here are n bytes; a double-byte character in the
        // text differs from them at its lead byte already.
        if (OneUnitEach(buffer, Units(buffer))) return std::strncmp(own, text, n) == 0;
    }
    return StartsEqual(t, own, text, n);
}

template <class T>
int StringT<T>::Compare(const BYTE* buffer, const Char* text) {
    const T t;
    CheckArg(text);
    const Char* own = TextOf(buffer);
    if constexpr (!T::kOneUnitEach) {
        int order = std::strcmp(own, text);
        if (order == 0) return 0;
        // Bytes compare as character codes unless a double-byte character is
        // involved.
        bool high =
            HeaderOf(buffer).nUnits != Header::kUnknown ? High(buffer) : HighIn(own, Units(buffer));
        if ((!high && !HighIn(text, std::strlen(text))) || !T::HasLeadBytes()) {
            return order < 0 ? -1 : 1;
        }
    }
    return text::Compare(t, own, text);
}

template <class T>
const typename T::Char* StringT<T>::FindFrom(const BYTE* buffer, const Char* from, unsigned code) {
    const T t;
    size_t units = Units(buffer);
    size_t rest = units - static_cast<size_t>(from - TextOf(buffer));
    if (code == 0) return from + rest;
    if (!OneUnitEach(buffer, units)) return FindChar(t, from, code);
    if (code > kMaxUnit) return nullptr;
    size_t at = scan::Index(from, rest, static_cast<Char>(code));
    return at == rest ? nullptr : from + at;
}

template <class T>
const typename T::Char* StringT<T>::FindFrom(const BYTE* buffer, const Char* from,
                                             const Char* text) {
    const T t;
    size_t units = Units(buffer);
    size_t rest = units - static_cast<size_t>(from - TextOf(buffer));
    size_t m = text::Units<T>(text);
    if (m == 0) return from;
    if (!OneUnitEach(buffer, units)) return FindText(t, from, rest, text, m);
    return scan::FindRun(from, rest, text, m);
}

template <class T>
const typename T::Char* StringT<T>::ReverseFind(const BYTE* buffer, unsigned code) {
    const T t;
    const Char* s = TextOf(buffer);
    size_t units = Units(buffer);
    if (code == 0) return s + units;
    if (!OneUnitEach(buffer, units)) return FindLastChar(t, s, code);
    if (code > kMaxUnit) return nullptr;
    return scan::FindLast(s, units, static_cast<Char>(code));
}

template <class T>
int StringT<T>::CountNotIn(const Char* s, const Char* set) {
    const T t;
    int count = 0;
    for (const Char* p = s; *p; ++count) {
        size_t width = t.Width(p);
        if (InSet(t, set, T::Code(p, width))) break;
        p += width;
    }
    return count;
}

template <class T>
void StringT<T>::TrimLeft(BYTE* buffer, const Char* set) {
    const T t;
    CheckArg(set);
    if (!*set) ThrowInvalid();
    Char* s = TextOf(buffer);
    size_t units = UnitsToChange(buffer);
    const Char* p = s;
    while (*p) {
        size_t width = t.Width(p);
        if (!InSet(t, set, T::Code(p, width))) break;
        p += width;
    }
    size_t kept = units - static_cast<size_t>(p - s);
    std::memmove(s, p, (kept + 1) * sizeof(Char));
    Remember(buffer, kept, High(buffer));
}

template <class T>
void StringT<T>::TrimRight(BYTE* buffer, const Char* set) {
    const T t;
    CheckArg(set);
    if (!*set) ThrowInvalid();
    Char* s = TextOf(buffer);
    size_t units = UnitsToChange(buffer);
    Char* end = s + units;
    if (OneUnitEach(buffer, units)) {
        while (end > s && InSet(t, set, T::Code(end - 1, 1))) --end;
    } else {
        // Walking forwards finds the characters' boundaries; the trailing run of set
        // members starts at tail.
        Char* tail = nullptr;
        for (Char* p = s; *p;) {
            size_t width = t.Width(p);
            if (!InSet(t, set, T::Code(p, width))) {
                tail = nullptr;
            } else if (!tail) {
                tail = p;
            }
            p += width;
        }
        if (tail) end = tail;
    }
    *end = 0;
    Remember(buffer, static_cast<size_t>(end - s), High(buffer));
}

template <class T>
template <class Reserve>
int StringT<T>::Replace(BYTE*& buffer, const Char* oldText, const Char* newText,
                        Reserve&& reserve) {
    const T t;
    CheckArg(oldText);
    CheckArg(newText);
    if (!*oldText) ThrowInvalid();
    size_t oldLength = text::Units<T>(oldText), newLength = text::Units<T>(newText);
    const Char* own = TextOf(buffer);
    size_t length = UnitsToChange(buffer);
    bool oneUnitEach = OneUnitEach(buffer, length);

    // Where each occurrence starts, left to right without overlap. Everything is
    // found before anything is written, as the old text may lie in this buffer.
    std::vector<DWORD> hits;
    try {
        for (const Char* from = own;;) {
            size_t rest = length - static_cast<size_t>(from - own);
            const Char* hit = oneUnitEach ? scan::FindRun(from, rest, oldText, oldLength)
                                          : FindText(t, from, rest, oldText, oldLength);
            if (!hit) break;
            hits.push_back(static_cast<DWORD>(hit - own));
            from = hit + oldLength;
        }
    } catch (const std::bad_alloc&) {
        ThrowMemory();
    }
    if (hits.empty()) return 0;
    size_t count = hits.size();
    ULONGLONG total =
        ULONGLONG(length) - ULONGLONG(count) * oldLength + ULONGLONG(count) * newLength;
    if (Bytes(total + 1) > 0xFFFFFFFFull) ThrowMemory();

    // The new text is written over this buffer, which may hold it or move.
    TempBuffer<Char> copy;
    auto at = reinterpret_cast<uintptr_t>(newText), start = reinterpret_cast<uintptr_t>(own);
    if (at >= start && at - start < HeaderOf(buffer).nCapacity) {
        copy = TempAlloc<Char>(newLength + 1);
        if (!copy) ThrowMemory();
        std::memcpy(copy.get(), newText, newLength * sizeof(Char));
        newText = copy.get();
    }
    bool high = High(buffer) || HighIn(newText, newLength);
    size_t units = static_cast<size_t>(total);
    if (newLength <= oldLength) {
        // Forwards in place: what is written never passes what is still to be read.
        Char* s = TextOf(buffer);
        size_t out = hits[0], in = hits[0];
        for (size_t k = 0; k < count; ++k) {
            size_t at = hits[k];
            std::memmove(s + out, s + in, (at - in) * sizeof(Char));
            out += at - in;
            std::memcpy(s + out, newText, newLength * sizeof(Char));
            out += newLength;
            in = at + oldLength;
        }
        std::memmove(s + out, s + in, (length - in) * sizeof(Char));
        s[units] = 0;
    } else {
        // Backwards in place, once the buffer holds the result.
        reserve(Bytes(total + 1));
        Char* s = TextOf(buffer);
        size_t out = units, in = length;
        s[units] = 0;
        for (size_t k = count; k-- > 0;) {
            size_t tail = in - (hits[k] + oldLength);
            out -= tail;
            std::memmove(s + out, s + hits[k] + oldLength, tail * sizeof(Char));
            out -= newLength;
            std::memcpy(s + out, newText, newLength * sizeof(Char));
            in = hits[k];
        }
    }
    Remember(buffer, units, high);
    return static_cast<int>(count);
}

}  // namespace Strovel::text
