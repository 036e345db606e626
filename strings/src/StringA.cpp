/*
 * Keeps zero-terminated text in the ANSI code page, where a character takes one or two bytes.
 * Callers pass and receive character indexes and counts, while the code sizes and moves memory in
 * bytes, so nearly every method first walks the text to turn one into the other. Assignment, Copy
 * and the += operators end in Assign or Append, which make room before writing. Format and Replace
 * build their result in a working buffer, because their arguments may lie in the string itself.
 * Growing can move the buffer, so a pointer into it must be taken again after Reserve.
 */
#include "Strovel/StringA.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>

#include "Text.h"

namespace Strovel {

using text::CheckArg;
using text::Narrow;

namespace {

// A character code as the bytes it stands for (0, 1 or 2 of them). A char passed
// as a code arrives sign-extended, so -128..-1 stand for the bytes 0x80..0xFF.
size_t EncodeChar(int nChar, char out[2]) {
    // For example -28 becomes 0xE4. Anything below -128 stays negative, fails both range tests and
    // ends as a space.
    if (nChar >= -128 && nChar < 0) nChar &= 0xFF;
    // No bytes for code 0: appending it changes nothing, and SetAt with it removes the character.
    if (nChar == 0) return 0;
    if (nChar > 0 && nChar <= 0xFF) {
        out[0] = static_cast<char>(nChar);
        return 1;
    }
    // The high byte is the lead and is written first: 0x8140 gives 0x81, 0x40, provided the code
    // page has 0x81 as a lead byte. A zero trail is refused because it would end the text early.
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

// Folds sign-extended chars as EncodeChar does, so that a search for a char of value -28 looks for
// code 228.
unsigned SearchCode(int nChar) {
    return static_cast<unsigned>(nChar >= -128 && nChar < 0 ? nChar & 0xFF : nChar);
}

}  // namespace

// The base constructor has already allocated a zeroed buffer, which reads as the empty text.
CStringA::CStringA() = default;

CStringA::CStringA(const CStringA& other) = default;

CStringA::CStringA(const char* text) {
    CheckArg(text);
    Assign(text, std::strlen(text));
}

// Measures first, then converts. Because the length is passed as -1, n includes the terminator:
// three single-byte characters give n = 4 and the zero goes to index 3. When the measuring fails,
// the string stays empty and nothing is thrown.
CStringA::CStringA(const WCHAR* text) {
    CheckArg(text);
    int n = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return;
    Reserve(static_cast<ULONGLONG>(n));
    WideCharToMultiByte(CP_ACP, 0, text, -1, Text(), n, nullptr, nullptr);
    Text()[n - 1] = 0;
}

CStringA::~CStringA() = default;

// Counts characters, not bytes, so a two-byte character adds 1. Code that sizes memory must use
// strlen instead.
DWORD CStringA::StrLen() const { return m_pBuffer ? text::CharCount<Narrow>(Text()) : 0; }

// Clears the whole capacity and keeps the allocation for later use.
void CStringA::Empty() { std::memset(m_pBuffer, 0, m_nCapacity); }

void CStringA::Assign(const char* text, size_t nBytes) {
    // A text inside this buffer already fits, and growing would move it.
    if (!Owns(text)) Reserve(ULONGLONG(nBytes) + 1);
    // The source may overlap the target when it lies in this buffer, hence memmove. The terminator
    // is written last because the source need not end after nBytes.
    std::memmove(Text(), text, nBytes);
    Text()[nBytes] = 0;
}

// nBytes must be measured before the call, since the copy overwrites the old terminator. Appending
// "ab" to itself has own = 2 and nBytes = 2, reserves 5 bytes, copies bytes 0..1 to 2..3 and ends
// the text at index 4.
void CStringA::Append(const char* text, size_t nBytes) {
    size_t own = std::strlen(Text());
    if (Owns(text)) {
        // Reserve may move the buffer and leave text dangling; the offset survives the move and
        // gives the pointer back.
        size_t offset = static_cast<size_t>(text - Text());
        Reserve(ULONGLONG(own) + nBytes + 1);
        text = Text() + offset;
    } else {
        Reserve(ULONGLONG(own) + nBytes + 1);
    }
    std::memmove(Text() + own, text, nBytes);
    Text()[own + nBytes] = 0;
}

CStringA& CStringA::operator=(const CStringA& other) {
    if (this != &other) Assign(other.Text(), std::strlen(other.Text()));
    return *this;
}

CStringA& CStringA::operator=(const char* text) {
    CheckArg(text);
    Assign(text, std::strlen(text));
    return *this;
}

CStringA& CStringA::operator+=(const CStringA& other) {
    Append(other.Text(), std::strlen(other.Text()));
    return *this;
}

CStringA& CStringA::operator+=(const char* text) {
    CheckArg(text);
    Append(text, std::strlen(text));
    return *this;
}

CStringA& CStringA::operator+=(int nChar) {
    char bytes[2];
    Append(bytes, EncodeChar(nChar, bytes));
    return *this;
}

CStringA CStringA::operator+(const CStringA& other) const {
    CStringA result(*this);
    result += other;
    return result;
}

CStringA CStringA::operator+(const char* text) const {
    CheckArg(text);
    CStringA result(*this);
    result += text;
    return result;
}

CStringA CStringA::operator+(int nChar) const {
    CStringA result(*this);
    result += nChar;
    return result;
}

void CStringA::Format(const char* format, ...) {
    CheckArg(format);
    va_list args;
    va_start(args, format);
    struct End {
        // Runs va_end on every way out, including the throws below.
        va_list& args;
        ~End() { va_end(args); }
    } end{args};

    // The buffer grows as if each attempt formatted into it, but the attempts go to
    // a working buffer: an argument may be this string's own text, which must
    // neither move nor be overwritten while it is read.
    ULONGLONG wanted = 2ull * std::strlen(format);
    for (;;) {
        ULONGLONG capacity = std::max<ULONGLONG>(m_nCapacity, text::CapacityFor(wanted + 1));
        if (capacity > 0xFFFFFFFFull) text::ThrowMemory();
        // An attempt may fill only a quarter of the capacity: 256 bytes allow 63 characters.
        size_t limit = capacity < 2 ? 0 : static_cast<size_t>((capacity - 1) / 4);
        auto work = text::TempAlloc<char>(limit + 1);
        if (!work) text::ThrowMemory();
        // Formatting uses up an argument list, so each pass works on a fresh copy of args.
        va_list attempt;
        va_copy(attempt, args);
        int written = _vsnprintf(work.get(), limit, format, attempt);
        va_end(attempt);
        if (written >= 0) {
            // Only now may the buffer move, as the arguments are no longer read. The terminator is
            // added by hand because _vsnprintf writes none when the output exactly fills the
            // limit.
            Reserve(wanted + 1);
            std::memcpy(Text(), work.get(), static_cast<size_t>(written));
            Text()[written] = 0;
            return;
        }
        // Only an output that did not fit is worth another round; a format the
        // formatter refuses would otherwise grow the buffer to 4 GiB.
        va_copy(attempt, args);
        int needed = _vscprintf(format, attempt);
        va_end(attempt);
        if (needed < 0) text::ThrowInvalid();
        // No capacity of 32 bits lets this output fit: fail now rather than after
        // ever larger attempts.
        if (static_cast<ULONGLONG>(needed) > (text::kMaxCapacity - 1) / 4) text::ThrowMemory();
        wanted = wanted ? wanted * 2 : 2;
    }
}

void CStringA::Lower() {
    // Only single-byte characters have a case here; a trail byte may look like a
    // letter and must stay as it is.
    for (char* p = Text(); *p;) {
        // Collects a run of single-byte characters, converts it in place, then steps over the
        // two-byte character that stopped it. The run is empty when two such characters are
        // adjacent.
        char* run = p;
        while (*p && Narrow::Width(p) == 1) ++p;
        if (p > run) CharLowerBuffA(run, static_cast<DWORD>(p - run));
        if (*p) p += 2;
    }
}

void CStringA::Upper() {
    for (char* p = Text(); *p;) {
        char* run = p;
        while (*p && Narrow::Width(p) == 1) ++p;
        if (p > run) CharUpperBuffA(run, static_cast<DWORD>(p - run));
        if (*p) p += 2;
    }
}

// Valid indexes are 0 to StrLen() - 1. The index equal to the length lands on the terminator and
// is rejected by the zero test.
int CStringA::GetAt(int nIndex) const {
    if (nIndex < 0) text::ThrowInvalid();
    size_t offset = text::UnitsOfChars<Narrow>(Text(), static_cast<DWORD>(nIndex));
    if (offset == SIZE_MAX || Text()[offset] == 0) text::ThrowInvalid();
    const char* p = Text() + offset;
    return static_cast<int>(Narrow::Code(p, Narrow::Width(p)));
}

int CStringA::operator[](int nIndex) const { return GetAt(nIndex); }

void CStringA::SetAt(int nIndex, int nChar) {
    if (nIndex < 0) text::ThrowInvalid();
    size_t offset = text::UnitsOfChars<Narrow>(Text(), static_cast<DWORD>(nIndex));
    if (offset == SIZE_MAX || Text()[offset] == 0) text::ThrowInvalid();
    size_t length = std::strlen(Text());
    size_t width = Narrow::Width(Text() + offset);
    char bytes[2];
    size_t count = EncodeChar(nChar, bytes);
    // The new character may be wider or narrower than the old one. Putting a two-byte character
    // over the "b" of "abc" reserves 3 - 1 + 2 + 1 = 5 bytes, and the move below shifts "c" with
    // its terminator from offset 2 to 3.
    Reserve(ULONGLONG(length) - width + count + 1);
    std::memmove(Text() + offset + count, Text() + offset + width, length - offset - width + 1);
    std::memcpy(Text() + offset, bytes, count);
}

void CStringA::Copy(const char* text, DWORD n) {
    CheckArg(text);
    if (n == 0xFFFFFFFFu) {
        Assign(text, std::strlen(text));
        return;
    }
    // n counts characters, so the cut never falls between a lead and a trail byte.
    size_t bytes = text::UnitsOfChars<Narrow>(text, n);
    if (bytes == SIZE_MAX) text::ThrowInvalid();
    Assign(text, bytes);
}

ULONG CStringA::StrToUL(int nBase) const { return text::ToUL(Text(), nBase); }

BOOL CStringA::StrnCmp(const char* text, DWORD n) const {
    CheckArg(text);
    // n is in characters and may not exceed this string's own length; a larger one throws rather
    // than comparing unequal.
    if (n > StrLen()) text::ThrowInvalid();
    return text::StartsEqual<Narrow>(Text(), text, n);
}

// TRUE means equal, unlike the zero of strcmp-style functions. Both sides are lowered as copies,
// so neither string changes.
BOOL CStringA::CompareNoCase(const CStringA& other) const {
    CStringA a(*this), b(other);
    a.Lower();
    b.Lower();
    return text::Compare<Narrow>(a.Text(), b.Text()) == 0 ? TRUE : FALSE;
}

const char* CStringA::Find(int nChar) const {
    return text::FindChar<Narrow>(Text(), SearchCode(nChar));
}

const char* CStringA::ReverseFind(int nChar) const {
    return text::FindLastChar<Narrow>(Text(), SearchCode(nChar));
}

const char* CStringA::Find(const char* text) const {
    CheckArg(text);
    return text::FindText<Narrow>(Text(), text);
}

// Returns a character index, or the character count when nothing matches: "abc" gives 2 for the
// set "xc" and 3 for "xyz".
int CStringA::FindOneOf(const char* set) const {
    CheckArg(set);
    int index = 0;
    for (const char* p = Text(); *p; ++index) {
        size_t width = Narrow::Width(p);
        if (text::InSet<Narrow>(set, Narrow::Code(p, width))) return index;
        p += width;
    }
    return index;
}

void CStringA::TrimLeft(const char* set) {
    CheckArg(set);
    if (!*set) text::ThrowInvalid();
    const char* p = Text();
    while (*p) {
        size_t width = Narrow::Width(p);
        if (!text::InSet<Narrow>(set, Narrow::Code(p, width))) break;
        p += width;
    }
    // The ranges overlap, and the extra byte carries the terminator along.
    std::memmove(Text(), p, std::strlen(p) + 1);
}

void CStringA::TrimRight(const char* set) {
    CheckArg(set);
    if (!*set) text::ThrowInvalid();
    // Walking forwards finds the characters' boundaries; the trailing run of set
    // members starts at tail.
    char* tail = nullptr;
    // With a space as the set, "a b  " sets tail at 1, drops it at "b" and sets it again at 3,
    // leaving "a b". A text made up of set members alone becomes empty.
    for (char* p = Text(); *p;) {
        size_t width = Narrow::Width(p);
        if (!text::InSet<Narrow>(set, Narrow::Code(p, width))) {
            tail = nullptr;
        } else if (!tail) {
            tail = p;
        }
        p += width;
    }
    if (tail) *tail = 0;
}

int CStringA::Replace(const char* oldText, const char* newText) {
    CheckArg(oldText);
    CheckArg(newText);
    if (!*oldText) text::ThrowInvalid();
    size_t oldLength = std::strlen(oldText), newLength = std::strlen(newText);
    size_t length = std::strlen(Text());

    size_t count = 0;
    // Stepping by the whole match keeps hits from overlapping: in "aaa", "aa" counts once. The
    // copying loop below must step the same way, since this count sizes its buffer.
    for (const char* p = Text(); (p = text::FindText<Narrow>(p, oldText)); p += oldLength) ++count;
    if (count == 0) return 0;

    // Replacing "aa" by "b" in "aaa" gives 3 - 2 + 1 = 2 bytes, "ba".
    ULONGLONG total =
        ULONGLONG(length) - ULONGLONG(count) * oldLength + ULONGLONG(count) * newLength;
    if (total + 1 > 0xFFFFFFFFull) text::ThrowMemory();
    // The result is put together apart, as the old or new text may lie in this buffer.
    auto work = text::TempAlloc<char>(static_cast<size_t>(total) + 1);
    if (!work) text::ThrowMemory();
    char* out = work.get();
    const char* from = Text();
    for (const char* hit; (hit = text::FindText<Narrow>(from, oldText)); from = hit + oldLength) {
        std::memcpy(out, from, static_cast<size_t>(hit - from));
        out += hit - from;
        // The search resumes behind the match in the old text, so inserted text is not searched
        // again, even if it contains oldText.
        std::memcpy(out, newText, newLength);
        out += newLength;
    }
    std::memcpy(out, from, std::strlen(from) + 1);
    Reserve(total + 1);
    std::memcpy(Text(), work.get(), static_cast<size_t>(total) + 1);
    return static_cast<int>(count);
}

// The sign of the result gives the order, and all the comparison operators rest on it.
int CStringA::CompareWith(const char* text) const {
    CheckArg(text);
    return text::Compare<Narrow>(Text(), text);
}

// clang-format off
BOOL CStringA::operator==(const CStringA& other) const { return CompareWith(other.Text()) == 0; }
BOOL CStringA::operator!=(const CStringA& other) const { return CompareWith(other.Text()) != 0; }
BOOL CStringA::operator>(const CStringA& other) const { return CompareWith(other.Text()) > 0; }
BOOL CStringA::operator>=(const CStringA& other) const { return CompareWith(other.Text()) >= 0; }
BOOL CStringA::operator<(const CStringA& other) const { return CompareWith(other.Text()) < 0; }
BOOL CStringA::operator<=(const CStringA& other) const { return CompareWith(other.Text()) <= 0; }
BOOL CStringA::operator==(const char* text) const { return CompareWith(text) == 0; }
BOOL CStringA::operator!=(const char* text) const { return CompareWith(text) != 0; }
BOOL CStringA::operator>(const char* text) const { return CompareWith(text) > 0; }
BOOL CStringA::operator>=(const char* text) const { return CompareWith(text) >= 0; }
BOOL CStringA::operator<(const char* text) const { return CompareWith(text) < 0; }
BOOL CStringA::operator<=(const char* text) const { return CompareWith(text) <= 0; }
BOOL operator==(const char* text, const CStringA& str) { return str == text; }
BOOL operator!=(const char* text, const CStringA& str) { return str != text; }
// With the operands swapped the relation must be mirrored: text > str is str < text.
BOOL operator>(const char* text, const CStringA& str) { return str < text; }
BOOL operator>=(const char* text, const CStringA& str) { return str <= text; }
BOOL operator<(const char* text, const CStringA& str) { return str > text; }
BOOL operator<=(const char* text, const CStringA& str) { return str >= text; }
// clang-format on

}  // namespace Strovel
