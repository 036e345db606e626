// The operations of the text strings, written once for both widths: T is Narrow
// (CStringA, 8-bit text in the ANSI code page) or Wide (CStringW, UTF-16). The
// string classes forward to it from StringT.cpp, which compiles each width once.
//
// Growing the buffer belongs to the string base class, so an operation that may
// grow takes the string's buffer pointer and its Reserve (a callable taking a
// number of bytes), and finds the text anew after each growth.
#pragma once

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <type_traits>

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

    // Characters before the terminator.
    static DWORD Length(const Char* s) { return CharCount<T>(s); }
    static size_t Units(const Char* s) { return text::Units<T>(s); }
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
    // The other width's text converted through the ANSI code page.
    template <class Reserve>
    static void Convert(BYTE*& buffer, const Other* text, Reserve&& reserve);
    // capacity: the string's before the call.
    template <class Reserve>
    static void Format(BYTE*& buffer, DWORD capacity, const Char* format, va_list args,
                       Reserve&& reserve);
    static void Lower(Char* s) { ChangeCase(s, T::Lower); }
    static void Upper(Char* s) { ChangeCase(s, T::Upper); }

    // The code of the character at the index; throws when there is none.
    static unsigned GetAt(const Char* s, int nIndex) {
        const Char* p = At(s, nIndex);
        return T::Code(p, T::Width(p));
    }
    // The character at the index becomes the units of code (see T::Encode).
    template <class Code, class Reserve>
    static void SetAt(BYTE*& buffer, int nIndex, Code code, Reserve&& reserve);
    // Units of exactly the first n characters of text, or all of it for (DWORD)-1.
    static size_t CopyUnits(const Char* text, DWORD n);
    static BOOL StrnCmp(const Char* own, const Char* text, DWORD n);
    static int Compare(const Char* own, const Char* text);

    static const Char* Find(const Char* s, unsigned code) { return FindChar<T>(s, code); }
    static const Char* Find(const Char* s, const Char* text);
    static const Char* ReverseFind(const Char* s, unsigned code) {
        return FindLastChar<T>(s, code);
    }
    // Characters before the first one in the set.
    static int FindOneOf(const Char* s, const Char* set);
    // The same from a character index on; an index outside the text finds nothing
    // (and FindOneOf answers 0).
    static const Char* Find(const Char* s, int nIndex, unsigned code);
    static const Char* Find(const Char* s, int nIndex, const Char* text);
    static int FindOneOf(const Char* s, int nIndex, const Char* set);

    static void TrimLeft(Char* s, const Char* set);
    static void TrimRight(Char* s, const Char* set);
    template <class Reserve>
    static int Replace(BYTE*& buffer, const Char* oldText, const Char* newText, Reserve&& reserve);

private:
    // Units of the stack buffer a first Format attempt uses.
    static constexpr size_t kSmallWork = CString::s_nBlockSize / 4;
    static constexpr ULONGLONG Bytes(ULONGLONG units) { return units * sizeof(Char); }
    static Char* TextOf(BYTE* buffer) { return reinterpret_cast<Char*>(buffer); }
    // Where the character index starts, or null past the end.
    static const Char* From(const Char* s, int nIndex);
    // The character at the index; throws when there is none.
    static const Char* At(const Char* s, int nIndex);
    static void ChangeCase(Char* s, void (*change)(Char*, DWORD));
};

template <class T>
template <class Reserve>
void StringT<T>::Assign(BYTE*& buffer, bool owned, const Char* text, size_t n, Reserve&& reserve) {
    // A text inside this buffer already fits, and growing would move it.
    if (!owned) reserve(Bytes(ULONGLONG(n) + 1));
    Char* own = TextOf(buffer);
    std::memmove(own, text, n * sizeof(Char));
    own[n] = 0;
}

template <class T>
template <class Reserve>
void StringT<T>::Append(BYTE*& buffer, bool owned, const Char* text, size_t n, Reserve&& reserve) {
    // A text inside this buffer moves with it when it grows.
    size_t offset = owned ? static_cast<size_t>(text - TextOf(buffer)) : 0;
    size_t length = Units(TextOf(buffer));
    reserve(Bytes(ULONGLONG(length) + n + 1));
    Char* own = TextOf(buffer);
    if (owned) text = own + offset;
    std::memmove(own + length, text, n * sizeof(Char));
    own[length + n] = 0;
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
    ULONGLONG wanted = 2ull * Units(format);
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
void StringT<T>::ChangeCase(Char* s, void (*change)(Char*, DWORD)) {
    if constexpr (T::kOneUnitEach) {
        change(s, static_cast<DWORD>(Units(s)));
    } else {
        // Only single-unit characters have a case here; a trail byte may look like a
        // letter and must stay as it is.
        for (Char* p = s; *p;) {
            Char* run = p;
            while (*p && T::Width(p) == 1) ++p;
            if (p > run) change(run, static_cast<DWORD>(p - run));
            if (*p) p += T::Width(p);
        }
    }
}

template <class T>
const typename T::Char* StringT<T>::At(const Char* s, int nIndex) {
    const Char* p = From(s, nIndex);
    if (!p || !*p) ThrowInvalid();
    return p;
}

template <class T>
template <class Code, class Reserve>
void StringT<T>::SetAt(BYTE*& buffer, int nIndex, Code code, Reserve&& reserve) {
    Char* own = TextOf(buffer);
    size_t offset = static_cast<size_t>(At(own, nIndex) - own);
    size_t width = T::Width(own + offset);
    Char units[2];
    size_t count = T::Encode(code, units);
    if (count != width) {
        size_t length = Units(own);
        reserve(Bytes(ULONGLONG(length) - width + count + 1));
        own = TextOf(buffer);
        std::memmove(own + offset + count, own + offset + width,
                     (length - offset - width + 1) * sizeof(Char));
    }
    std::memcpy(own + offset, units, count * sizeof(Char));
}

template <class T>
size_t StringT<T>::CopyUnits(const Char* text, DWORD n) {
    CheckArg(text);
    if (n == 0xFFFFFFFFu) return Units(text);
    size_t units = UnitsOfChars<T>(text, n);
    if (units == SIZE_MAX) ThrowInvalid();
    return units;
}

template <class T>
BOOL StringT<T>::StrnCmp(const Char* own, const Char* text, DWORD n) {
    CheckArg(text);
    if (n > Length(own)) ThrowInvalid();
    return StartsEqual<T>(own, text, n);
}

template <class T>
int StringT<T>::Compare(const Char* own, const Char* text) {
    CheckArg(text);
    return text::Compare<T>(own, text);
}

template <class T>
const typename T::Char* StringT<T>::From(const Char* s, int nIndex) {
    if (nIndex < 0) return nullptr;
    size_t offset = UnitsOfChars<T>(s, static_cast<DWORD>(nIndex));
    return offset == SIZE_MAX ? nullptr : s + offset;
}

template <class T>
const typename T::Char* StringT<T>::Find(const Char* s, const Char* text) {
    CheckArg(text);
    return FindText<T>(s, text);
}

template <class T>
int StringT<T>::FindOneOf(const Char* s, const Char* set) {
    CheckArg(set);
    int count = 0;
    for (const Char* p = s; *p; ++count) {
        size_t width = T::Width(p);
        if (InSet<T>(set, T::Code(p, width))) break;
        p += width;
    }
    return count;
}

template <class T>
const typename T::Char* StringT<T>::Find(const Char* s, int nIndex, unsigned code) {
    const Char* from = From(s, nIndex);
    return from ? Find(from, code) : nullptr;
}

template <class T>
const typename T::Char* StringT<T>::Find(const Char* s, int nIndex, const Char* text) {
    CheckArg(text);
    const Char* from = From(s, nIndex);
    return from ? Find(from, text) : nullptr;
}

template <class T>
int StringT<T>::FindOneOf(const Char* s, int nIndex, const Char* set) {
    CheckArg(set);
    const Char* from = From(s, nIndex);
    return from ? FindOneOf(from, set) : 0;
}

template <class T>
void StringT<T>::TrimLeft(Char* s, const Char* set) {
    CheckArg(set);
    if (!*set) ThrowInvalid();
    const Char* p = s;
    while (*p) {
        size_t width = T::Width(p);
        if (!InSet<T>(set, T::Code(p, width))) break;
        p += width;
    }
    std::memmove(s, p, (Units(p) + 1) * sizeof(Char));
}

template <class T>
void StringT<T>::TrimRight(Char* s, const Char* set) {
    CheckArg(set);
    if (!*set) ThrowInvalid();
    if constexpr (T::kOneUnitEach) {
        Char* end = s + Units(s);
        while (end > s && InSet<T>(set, T::Code(end - 1, 1))) --end;
        *end = 0;
    } else {
        // Walking forwards finds the characters' boundaries; the trailing run of set
        // members starts at tail.
        Char* tail = nullptr;
        for (Char* p = s; *p;) {
            size_t width = T::Width(p);
            if (!InSet<T>(set, T::Code(p, width))) {
                tail = nullptr;
            } else if (!tail) {
                tail = p;
            }
            p += width;
        }
        if (tail) *tail = 0;
    }
}

template <class T>
template <class Reserve>
int StringT<T>::Replace(BYTE*& buffer, const Char* oldText, const Char* newText,
                        Reserve&& reserve) {
    CheckArg(oldText);
    CheckArg(newText);
    if (!*oldText) ThrowInvalid();
    size_t oldLength = Units(oldText), newLength = Units(newText);
    const Char* own = TextOf(buffer);
    size_t length = Units(own);

    size_t count = 0;
    for (const Char* p = own; (p = FindText<T>(p, oldText)); p += oldLength) ++count;
    if (count == 0) return 0;

    ULONGLONG total =
        ULONGLONG(length) - ULONGLONG(count) * oldLength + ULONGLONG(count) * newLength;
    if (Bytes(total + 1) > 0xFFFFFFFFull) ThrowMemory();
    // The result is put together apart, as the old or new text may lie in this buffer.
    auto work = TempAlloc<Char>(static_cast<size_t>(total) + 1);
    if (!work) ThrowMemory();
    Char* out = work.get();
    const Char* from = own;
    for (const Char* hit; (hit = FindText<T>(from, oldText)); from = hit + oldLength) {
        std::memcpy(out, from, static_cast<size_t>(hit - from) * sizeof(Char));
        out += hit - from;
        std::memcpy(out, newText, newLength * sizeof(Char));
        out += newLength;
    }
    std::memcpy(out, from, (Units(from) + 1) * sizeof(Char));
    reserve(Bytes(total + 1));
    std::memcpy(buffer, work.get(), Bytes(total + 1));
    return static_cast<int>(count);
}

}  // namespace Strovel::text
