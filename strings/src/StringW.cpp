/*
 * Holds and edits zero-terminated UTF-16 text in a growable buffer, with capacities counted in
 * bytes and lengths in 16-bit units. Most changes of content go through Assign or Append, which
 * reserve two bytes per unit plus two for the terminator, move the units and then write the 0. The
 * length is counted up to the first 0 each time it is needed, so a 0 stored inside the text
 * shortens it. The relational operators all rest on CompareWith, which orders by unit value.
 */
#include "Strovel/StringW.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>

#include "Text.h"

namespace Strovel {

using text::CheckArg;
using text::Wide;

CStringW::CStringW() = default;

CStringW::CStringW(const CStringW& other) = default;

CStringW::CStringW(const WCHAR* text) {
    CheckArg(text);
    Assign(text, text::Units<Wide>(text));
}

CStringW::CStringW(const char* text) {
    CheckArg(text);
    // With a source length of -1 the count includes the terminator: "abc" gives 4, so 8 bytes are
    // reserved and the 0 lands at index 3. A failed conversion gives 0 and leaves the string as
    // default-constructed.
    int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (n <= 0) return;
    Reserve(2ull * static_cast<ULONGLONG>(n));
    MultiByteToWideChar(CP_ACP, 0, text, -1, Text(), n);
    Text()[n - 1] = 0;
}

CStringW::~CStringW() = default;

DWORD CStringW::StrLen() const {
    return m_pBuffer ? static_cast<DWORD>(text::Units<Wide>(Text())) : 0;
}

// Zeroes the whole capacity, not just the first unit, and keeps the buffer for later use.
void CStringW::Empty() { std::memset(m_pBuffer, 0, m_nCapacity); }

void CStringW::Assign(const WCHAR* text, size_t nUnits) {
    // A text inside this buffer already fits, and growing would move it.
    if (!Owns(text)) Reserve(2ull * nUnits + 2);
    // The source may be a tail of this same text, so the ranges can overlap. The terminator has to
    // come after the move, or it could overwrite a unit still to be copied.
    std::memmove(Text(), text, nUnits * sizeof(WCHAR));
    Text()[nUnits] = 0;
}

void CStringW::Append(const WCHAR* text, size_t nUnits) {
    size_t own = text::Units<Wide>(Text());
    if (Owns(text)) {
        // Reserve may move the buffer, so a pointer into it is carried over as an offset. For s +=
        // s with "abc", 14 bytes are reserved, three units go to index 3 and the 0 to index 6;
        // nUnits was counted beforehand, so losing the old terminator does no harm.
        size_t offset = static_cast<size_t>(text - Text());
        Reserve(2ull * (ULONGLONG(own) + nUnits) + 2);
        text = Text() + offset;
    } else {
        Reserve(2ull * (ULONGLONG(own) + nUnits) + 2);
    }
    std::memmove(Text() + own, text, nUnits * sizeof(WCHAR));
    Text()[own + nUnits] = 0;
}

CStringW& CStringW::operator=(const CStringW& other) {
    if (this != &other) Assign(other.Text(), text::Units<Wide>(other.Text()));
    return *this;
}

CStringW& CStringW::operator=(const WCHAR* text) {
    CheckArg(text);
    Assign(text, text::Units<Wide>(text));
    return *this;
}

CStringW& CStringW::operator+=(const CStringW& other) {
    Append(other.Text(), text::Units<Wide>(other.Text()));
    return *this;
}

CStringW& CStringW::operator+=(const WCHAR* text) {
    CheckArg(text);
    Append(text, text::Units<Wide>(text));
    return *this;
}

CStringW& CStringW::operator+=(WCHAR ch) {
    // The explicit length lets a single unit pass without a terminator. Appending 0 leaves StrLen
    // as it was.
    Append(&ch, 1);
    return *this;
}

CStringW CStringW::operator+(const CStringW& other) const {
    CStringW result(*this);
    result += other;
    return result;
}

CStringW CStringW::operator+(const WCHAR* text) const {
    CheckArg(text);
    CStringW result(*this);
    result += text;
    return result;
}

CStringW CStringW::operator+(WCHAR ch) const {
    CStringW result(*this);
    result += ch;
    return result;
}

void CStringW::Format(const WCHAR* format, ...) {
    CheckArg(format);
    va_list args;
    va_start(args, format);
    // Runs va_end on every way out, the throws below included.
    struct End {
        va_list& args;
        ~End() { va_end(args); }
    } end{args};

    // As the 8-bit Format: the buffer grows as if each attempt formatted into it,
    // while the attempts go to a working buffer that no argument can point into.
    ULONGLONG wanted = 2ull * text::Units<Wide>(format);
    // Doubles wanted, a size in bytes, until the output fits in limit units. With the format "%s",
    // a 100-unit result and a capacity of at most 256, wanted starts at 4 and limit at 63; at
    // wanted 256 the capacity becomes 512 and limit 127, which is enough.
    for (;;) {
        ULONGLONG capacity = std::max<ULONGLONG>(m_nCapacity, text::CapacityFor(wanted + 2));
        if (capacity > 0xFFFFFFFFull) text::ThrowMemory();
        size_t limit = capacity < 2 ? 0 : static_cast<size_t>((capacity - 2) / 4);
        auto work = text::TempAlloc<WCHAR>(limit + 1);
        if (!work) text::ThrowMemory();
        va_list attempt;
        // Formatting uses up a va_list, so each pass works on a fresh copy of args.
        va_copy(attempt, args);
        int written = _vsnwprintf(work.get(), limit, format, attempt);
        va_end(attempt);
        if (written >= 0) {
            // The string's own text is first touched here, after formatting has succeeded, so an
            // argument may point into it and a failed format leaves the text alone.
            Reserve(wanted + 2);
            std::memcpy(Text(), work.get(), static_cast<size_t>(written) * sizeof(WCHAR));
            // _vsnwprintf writes no terminator when the output fills limit exactly, so it is set
            // here.
            Text()[written] = 0;
            return;
        }
        va_copy(attempt, args);
        // A negative result above means either too little room or a format error. The count tells
        // them apart: it is negative only for the error.
        int needed = _vscwprintf(format, attempt);
        va_end(attempt);
        if (needed < 0) text::ThrowInvalid();
        // No capacity of 32 bits lets this output fit: fail now rather than after
        // ever larger attempts.
        if (static_cast<ULONGLONG>(needed) > (text::kMaxCapacity - 2) / 4) text::ThrowMemory();
        wanted = wanted ? wanted * 2 : 2;
    }
}

void CStringW::Lower() { CharLowerBuffW(Text(), StrLen()); }

void CStringW::Upper() { CharUpperBuffW(Text(), StrLen()); }

WCHAR CStringW::GetAt(int nIndex) const {
    if (nIndex < 0 || static_cast<DWORD>(nIndex) >= StrLen()) text::ThrowInvalid();
    return Text()[nIndex];
}

WCHAR CStringW::operator[](int nIndex) const { return GetAt(nIndex); }

void CStringW::SetAt(int nIndex, WCHAR ch) {
    // The terminator's own index is refused too. Storing 0 at a valid index cuts the text there.
    if (nIndex < 0 || static_cast<DWORD>(nIndex) >= StrLen()) text::ThrowInvalid();
    Text()[nIndex] = ch;
}

void CStringW::Copy(const WCHAR* text, DWORD n) {
    CheckArg(text);
    size_t length = text::Units<Wide>(text);
    // This value of n asks for the whole text. Any other n must not exceed the source's length,
    // and that is checked before the string changes.
    if (n == 0xFFFFFFFFu) {
        Assign(text, length);
        return;
    }
    if (n > length) text::ThrowInvalid();
    Assign(text, n);
}

// Base 0 reads the prefix: "0x1F" gives 31 and "017" gives 15. Parsing stops at the first unit
// that is no digit of the base.
ULONG CStringW::StrToUL(int nBase) const { return text::ToUL(Text(), nBase); }

BOOL CStringW::StrnCmp(const WCHAR* text, DWORD n) const {
    CheckArg(text);
    // The result is TRUE for equal, unlike strncmp's 0. This string must have n units, while the
    // argument may be shorter and then compares unequal.
    if (n > StrLen()) text::ThrowInvalid();
    return text::StartsEqual<Wide>(Text(), text, n);
}

const WCHAR* CStringW::Find(int nIndex, WCHAR ch) const {
    // An index equal to the length is allowed, so a search for 0 can still find the terminator.
    // The result points into this buffer and goes stale once the buffer moves.
    if (nIndex < 0 || static_cast<DWORD>(nIndex) > StrLen()) return nullptr;
    return text::FindChar<Wide>(Text() + nIndex, ch);
}

const WCHAR* CStringW::Find(int nIndex, const WCHAR* text) const {
    CheckArg(text);
    if (nIndex < 0 || static_cast<DWORD>(nIndex) > StrLen()) return nullptr;
    return text::FindText<Wide>(Text() + nIndex, text);
}

const WCHAR* CStringW::ReverseFind(WCHAR ch) const { return text::FindLastChar<Wide>(Text(), ch); }

// Returns the units passed over from nIndex, not a position in the string: "ab,cd" from 1 with the
// set "," gives 1. Without a match it is the distance to the end, and a bad index gives 0, just
// like a match at nIndex itself.
int CStringW::FindOneOf(int nIndex, const WCHAR* set) const {
    CheckArg(set);
    if (nIndex < 0 || static_cast<DWORD>(nIndex) > StrLen()) return 0;
    int count = 0;
    for (const WCHAR* p = Text() + nIndex; *p && !text::InSet<Wide>(set, *p); ++p) ++count;
    return count;
}

void CStringW::TrimLeft(const WCHAR* set) {
    CheckArg(set);
    if (!*set) text::ThrowInvalid();
    const WCHAR* p = Text();
    while (*p && text::InSet<Wide>(set, *p)) ++p;
    // The extra unit carries the terminator along; when every unit is trimmed it is all that
    // moves.
    std::memmove(Text(), p, (text::Units<Wide>(p) + 1) * sizeof(WCHAR));
}

void CStringW::TrimRight(const WCHAR* set) {
    CheckArg(set);
    if (!*set) text::ThrowInvalid();
    WCHAR* end = Text() + text::Units<Wide>(Text());
    while (end > Text() && text::InSet<Wide>(set, end[-1])) --end;
    *end = 0;
}

int CStringW::CompareWith(const WCHAR* text) const {
    CheckArg(text);
    // Plain unit values decide, with no locale: "Z" sorts before "a", and surrogate pairs sort
    // before U+E000 to U+FFFF.
    return text::Compare<Wide>(Text(), text);
}

// clang-format off
BOOL CStringW::operator==(const CStringW& other) const { return CompareWith(other.Text()) == 0; }
BOOL CStringW::operator!=(const CStringW& other) const { return CompareWith(other.Text()) != 0; }
BOOL CStringW::operator>(const CStringW& other) const { return CompareWith(other.Text()) > 0; }
BOOL CStringW::operator>=(const CStringW& other) const { return CompareWith(other.Text()) >= 0; }
BOOL CStringW::operator<(const CStringW& other) const { return CompareWith(other.Text()) < 0; }
BOOL CStringW::operator<=(const CStringW& other) const { return CompareWith(other.Text()) <= 0; }
BOOL CStringW::operator==(const WCHAR* text) const { return CompareWith(text) == 0; }
BOOL CStringW::operator!=(const WCHAR* text) const { return CompareWith(text) != 0; }
BOOL CStringW::operator>(const WCHAR* text) const { return CompareWith(text) > 0; }
BOOL CStringW::operator>=(const WCHAR* text) const { return CompareWith(text) >= 0; }
BOOL CStringW::operator<(const WCHAR* text) const { return CompareWith(text) < 0; }
BOOL CStringW::operator<=(const WCHAR* text) const { return CompareWith(text) <= 0; }
BOOL operator==(const WCHAR* text, const CStringW& str) { return str == text; }
BOOL operator!=(const WCHAR* text, const CStringW& str) { return str != text; }
// The operands change sides, so the relation is mirrored: text > str is asked as str < text.
BOOL operator>(const WCHAR* text, const CStringW& str) { return str < text; }
BOOL operator>=(const WCHAR* text, const CStringW& str) { return str <= text; }
BOOL operator<(const WCHAR* text, const CStringW& str) { return str > text; }
BOOL operator<=(const WCHAR* text, const CStringW& str) { return str >= text; }
// clang-format on

}  // namespace Strovel
