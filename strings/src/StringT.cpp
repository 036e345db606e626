// The members of both text strings: each forwards to the operations written once
// for both widths in StringT.h, and each width is compiled here, once.
#include "StringT.h"

#include "Strovel/StringA.h"
#include "Strovel/StringW.h"

namespace Strovel {

// These compile the ordinary members. Member templates that take a Reserve callable are
// instantiated by the calls below instead, each with its own lambda.
template class text::StringT<text::Narrow>;
template class text::StringT<text::Wide>;

namespace {
using A = text::StringT<text::Narrow>;
using W = text::StringT<text::Wide>;
}  // namespace

// CStringA

CStringA::CStringA() = default;

CStringA::CStringA(const CStringA& other) = default;

CStringA::CStringA(const char* text) { Assign(text, A::CheckedUnits(text)); }

// Convert first asks for the converted size, terminator included, then reserves and converts:
// L"abc" needs 4 bytes and leaves a length of 3. When the size comes back as 0 or less, the string
// stays as it was constructed.
CStringA::CStringA(const WCHAR* text) {
    A::Convert(m_pBuffer, text, [this](ULONGLONG bytes) { Reserve(bytes); });
}

CStringA::~CStringA() = default;

// Counts characters, not bytes: a double-byte character followed by "a" gives 2, though the text
// is 3 bytes long.
DWORD CStringA::CountChars() const { return A::Length(m_pBuffer); }

void CStringA::Empty() {
    // Emptied only writes the header, and leaves even that alone once a pointer into the buffer
    // was handed out; the length is then found by scanning for a zero, so the bytes themselves
    // must be cleared.
    std::memset(m_pBuffer, 0, m_nCapacity);
    A::Emptied(m_pBuffer);
}

// nBytes leaves out the terminator, for which A::Assign adds one unit. m_pBuffer goes in by
// reference, so the operation sees the new buffer after Reserve has moved it. Text from this very
// buffer is shifted down without growing: 3 bytes from offset 2 of "abcdef" leave "cde".
void CStringA::Assign(const char* text, size_t nBytes) {
    A::Assign(m_pBuffer, Owns(text), text, nBytes, [this](ULONGLONG bytes) { Reserve(bytes); });
}

void CStringA::Append(const char* text, size_t nBytes) {
    A::Append(m_pBuffer, Owns(text), text, nBytes,
              [this](ULONGLONG bytes) { ReserveToAppend(bytes); });
}

CStringA& CStringA::operator=(const CStringA& other) {
    // Units takes the length from the other string's header and scans its buffer only when the
    // header does not know it.
    if (this != &other) Assign(other.Text(), A::Units(other.m_pBuffer));
    return *this;
}

CStringA& CStringA::operator=(const char* text) {
    Assign(text, A::CheckedUnits(text));
    return *this;
}

CStringA& CStringA::operator+=(const CStringA& other) {
    // Appending a string to itself works: the length is taken before the growth, and Append finds
    // the source again by its offset in the moved buffer.
    Append(other.Text(), A::Units(other.m_pBuffer));
    return *this;
}

CStringA& CStringA::operator+=(const char* text) {
    Append(text, A::CheckedUnits(text));
    return *this;
}

CStringA& CStringA::operator+=(int nChar) {
    // Codes 1 to 0x7F are one byte in any case and take the short way. The rest go through Encode,
    // since a code of 0x80 or above may need a lead and a trail byte.
    if (nChar > 0 && nChar < 0x80) {
        A::AppendUnit(m_pBuffer, static_cast<char>(nChar),
                      [this](ULONGLONG bytes) { ReserveToAppend(bytes); });
    } else {
        char bytes[2];
        Append(bytes, text::Narrow::Encode(nChar, bytes));
    }
    return *this;
}

CStringA CStringA::operator+(const CStringA& other) const { return text::Plus(*this, other); }

CStringA CStringA::operator+(const char* text) const { return text::Plus(*this, text); }

CStringA CStringA::operator+(int nChar) const { return text::Plus(*this, nChar); }

void CStringA::Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // Holds args by reference and is declared after va_start, so va_end runs only on a started
    // list.
    text::VaEnd end{args};
    // The capacity sets the size of the first attempt: 256 bytes give a limit of (256 - 1) / 4 =
    // 63 units, unless the format's own length asks for more. Each further attempt doubles the
    // wanted size.
    A::Format(m_pBuffer, m_nCapacity, format, args, [this](ULONGLONG bytes) { Reserve(bytes); });
}

void CStringA::Lower() { A::Lower(m_pBuffer); }

void CStringA::Upper() { A::Upper(m_pBuffer); }

// The index counts characters, so it may lie before the byte offset. A negative index and the
// index of the terminator both throw.
int CStringA::GetAt(int nIndex) const { return static_cast<int>(A::GetAt(m_pBuffer, nIndex)); }

int CStringA::operator[](int nIndex) const { return GetAt(nIndex); }

void CStringA::SetAt(int nIndex, int nChar) {
    // A character of another width shifts the rest: putting a two-byte character at index 1 of
    // "abc" reserves 3 - 1 + 2 + 1 = 5 bytes and moves "c" and the terminator from offset 2 to 3.
    A::SetAt(m_pBuffer, nIndex, nChar, [this](ULONGLONG bytes) { Reserve(bytes); });
}

// n counts characters; 0xFFFFFFFF takes the whole text, and a text with fewer than n characters
// throws.
void CStringA::Copy(const char* text, DWORD n) { Assign(text, A::CopyUnits(text, n)); }

ULONG CStringA::StrToUL(int nBase) const { return text::ToUL(Text(), nBase); }

// TRUE means equal, the reverse of strncmp's zero. An n above this string's own character count
// throws.
BOOL CStringA::StrnCmp(const char* text, DWORD n) const { return A::StrnCmp(m_pBuffer, text, n); }

BOOL CStringA::CompareNoCase(const CStringA& other) const {
    // Both sides are lowered as copies, since neither operand may change.
    CStringA a(*this), b(other);
    a.Lower();
    b.Lower();
    return a.CompareWith(b.Text()) == 0 ? TRUE : FALSE;
}

const char* CStringA::Find(int nChar) const {
    return A::Find(m_pBuffer, text::Narrow::SearchCode(nChar));
}

const char* CStringA::ReverseFind(int nChar) const {
    return A::ReverseFind(m_pBuffer, text::Narrow::SearchCode(nChar));
}

const char* CStringA::Find(const char* text) const { return A::Find(m_pBuffer, text); }

// When no character is in the set, the answer is the full character count: "abc" gives 2 for the
// set "xc" and 3 for "x".
int CStringA::FindOneOf(const char* set) const { return A::FindOneOf(m_pBuffer, set); }

// An empty set throws. Trimming only shortens the text, so no Reserve is passed.
void CStringA::TrimLeft(const char* set) { A::TrimLeft(m_pBuffer, set); }

void CStringA::TrimRight(const char* set) { A::TrimRight(m_pBuffer, set); }

int CStringA::Replace(const char* oldText, const char* newText) {
    // Answers the number of replacements; an empty oldText throws. Matches do not overlap: in
    // "aaa", replacing "aa" with "b" hits once at 0 and leaves "ba".
    return A::Replace(m_pBuffer, oldText, newText, [this](ULONGLONG bytes) { Reserve(bytes); });
}

int CStringA::CompareWith(const char* text) const { return A::Compare(m_pBuffer, text); }

// clang-format off
BOOL CStringA::operator==(const CStringA& other) const { return A::Equal(m_pBuffer, other.m_pBuffer); }
// Equality needs no character order: Equal compares the lengths, then the bytes. The ordering
// operators rely on the sign of CompareWith.
BOOL CStringA::operator!=(const CStringA& other) const { return !A::Equal(m_pBuffer, other.m_pBuffer); }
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
// With the text on the left the operands are swapped, so the relation turns round: "b" > str is
// asked as str < "b".
BOOL operator>(const char* text, const CStringA& str) { return str < text; }
BOOL operator>=(const char* text, const CStringA& str) { return str <= text; }
BOOL operator<(const char* text, const CStringA& str) { return str > text; }
BOOL operator<=(const char* text, const CStringA& str) { return str >= text; }
// clang-format on

// CStringW

CStringW::CStringW() = default;

CStringW::CStringW(const CStringW& other) = default;

CStringW::CStringW(const WCHAR* text) { Assign(text, W::CheckedUnits(text)); }

CStringW::CStringW(const char* text) {
    W::Convert(m_pBuffer, text, [this](ULONGLONG bytes) { Reserve(bytes); });
}

CStringW::~CStringW() = default;

// Each UTF-16 unit counts, so a surrogate pair counts as two.
DWORD CStringW::CountUnits() const { return W::Length(m_pBuffer); }

void CStringW::Empty() {
    std::memset(m_pBuffer, 0, m_nCapacity);
    W::Emptied(m_pBuffer);
}

void CStringW::Assign(const WCHAR* text, size_t nUnits) {
    // nUnits is in units but Reserve takes bytes: 3 units and the terminator ask for 8.
    W::Assign(m_pBuffer, Owns(text), text, nUnits, [this](ULONGLONG bytes) { Reserve(bytes); });
}

void CStringW::Append(const WCHAR* text, size_t nUnits) {
    W::Append(m_pBuffer, Owns(text), text, nUnits,
              [this](ULONGLONG bytes) { ReserveToAppend(bytes); });
}

CStringW& CStringW::operator=(const CStringW& other) {
    if (this != &other) Assign(other.Text(), W::Units(other.m_pBuffer));
    return *this;
}

CStringW& CStringW::operator=(const WCHAR* text) {
    Assign(text, W::CheckedUnits(text));
    return *this;
}

CStringW& CStringW::operator+=(const CStringW& other) {
    Append(other.Text(), W::Units(other.m_pBuffer));
    return *this;
}

CStringW& CStringW::operator+=(const WCHAR* text) {
    Append(text, W::CheckedUnits(text));
    return *this;
}

CStringW& CStringW::operator+=(WCHAR ch) {
    // No Encode is needed, as one WCHAR is one unit. A zero takes the slower way through Append
    // and leaves the length unchanged.
    W::AppendUnit(m_pBuffer, ch, [this](ULONGLONG bytes) { ReserveToAppend(bytes); });
    return *this;
}

CStringW CStringW::operator+(const CStringW& other) const { return text::Plus(*this, other); }

CStringW CStringW::operator+(const WCHAR* text) const { return text::Plus(*this, text); }

CStringW CStringW::operator+(WCHAR ch) const { return text::Plus(*this, ch); }

void CStringW::Format(const WCHAR* format, ...) {
    va_list args;
    va_start(args, format);
    text::VaEnd end{args};
    W::Format(m_pBuffer, m_nCapacity, format, args, [this](ULONGLONG bytes) { Reserve(bytes); });
}

void CStringW::Lower() { W::Lower(m_pBuffer); }

void CStringW::Upper() { W::Upper(m_pBuffer); }

WCHAR CStringW::GetAt(int nIndex) const { return static_cast<WCHAR>(W::GetAt(m_pBuffer, nIndex)); }

WCHAR CStringW::operator[](int nIndex) const { return GetAt(nIndex); }

void CStringW::SetAt(int nIndex, WCHAR ch) {
    W::SetAt(m_pBuffer, nIndex, ch, [this](ULONGLONG bytes) { Reserve(bytes); });
}

void CStringW::Copy(const WCHAR* text, DWORD n) { Assign(text, W::CopyUnits(text, n)); }

ULONG CStringW::StrToUL(int nBase) const { return text::ToUL(Text(), nBase); }

BOOL CStringW::StrnCmp(const WCHAR* text, DWORD n) const { return W::StrnCmp(m_pBuffer, text, n); }

// nIndex may equal the length, where only a search for 0 succeeds, by finding the terminator.
const WCHAR* CStringW::Find(int nIndex, WCHAR ch) const { return W::Find(m_pBuffer, nIndex, ch); }

const WCHAR* CStringW::Find(int nIndex, const WCHAR* text) const {
    // An empty text is found at nIndex itself, provided the index is within the text or at its
    // end.
    return W::Find(m_pBuffer, nIndex, text);
}

const WCHAR* CStringW::ReverseFind(WCHAR ch) const { return W::ReverseFind(m_pBuffer, ch); }

int CStringW::FindOneOf(int nIndex, const WCHAR* set) const {
    // The count starts at nIndex, not at the start of the text: "abcd" from index 1 with the set
    // "d" gives 2, so the match is at 1 + 2 = 3.
    return W::FindOneOf(m_pBuffer, nIndex, set);
}

void CStringW::TrimLeft(const WCHAR* set) { W::TrimLeft(m_pBuffer, set); }

// With one unit to a character, this steps back from the end and puts the terminator after the
// last unit kept.
void CStringW::TrimRight(const WCHAR* set) { W::TrimRight(m_pBuffer, set); }

int CStringW::CompareWith(const WCHAR* text) const { return W::Compare(m_pBuffer, text); }

// clang-format off
BOOL CStringW::operator==(const CStringW& other) const { return W::Equal(m_pBuffer, other.m_pBuffer); }
BOOL CStringW::operator!=(const CStringW& other) const { return !W::Equal(m_pBuffer, other.m_pBuffer); }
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
BOOL operator>(const WCHAR* text, const CStringW& str) { return str < text; }
BOOL operator>=(const WCHAR* text, const CStringW& str) { return str <= text; }
BOOL operator<(const WCHAR* text, const CStringW& str) { return str > text; }
BOOL operator<=(const WCHAR* text, const CStringW& str) { return str >= text; }
// clang-format on

}  // namespace Strovel
