// The members of both text strings: each forwards to the operations written once
// for both widths in StringT.h, and each width is compiled here, once.
#include "StringT.h"

#include "Strovel/StringA.h"
#include "Strovel/StringW.h"

namespace Strovel {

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

CStringA::CStringA(const WCHAR* text) {
    A::Convert(m_pBuffer, text, [this](ULONGLONG bytes) { Reserve(bytes); });
}

CStringA::~CStringA() = default;

DWORD CStringA::StrLen() const { return m_pBuffer ? A::Length(Text()) : 0; }

void CStringA::Empty() { std::memset(m_pBuffer, 0, m_nCapacity); }

void CStringA::Assign(const char* text, size_t nBytes) {
    A::Assign(m_pBuffer, Owns(text), text, nBytes, [this](ULONGLONG bytes) { Reserve(bytes); });
}

void CStringA::Append(const char* text, size_t nBytes) {
    A::Append(m_pBuffer, Owns(text), text, nBytes, [this](ULONGLONG bytes) { Reserve(bytes); });
}

CStringA& CStringA::operator=(const CStringA& other) {
    if (this != &other) Assign(other.Text(), A::Units(other.Text()));
    return *this;
}

CStringA& CStringA::operator=(const char* text) {
    Assign(text, A::CheckedUnits(text));
    return *this;
}

CStringA& CStringA::operator+=(const CStringA& other) {
    Append(other.Text(), A::Units(other.Text()));
    return *this;
}

CStringA& CStringA::operator+=(const char* text) {
    Append(text, A::CheckedUnits(text));
    return *this;
}

CStringA& CStringA::operator+=(int nChar) {
    char bytes[2];
    Append(bytes, text::Narrow::Encode(nChar, bytes));
    return *this;
}

CStringA CStringA::operator+(const CStringA& other) const { return text::Plus(*this, other); }

CStringA CStringA::operator+(const char* text) const { return text::Plus(*this, text); }

CStringA CStringA::operator+(int nChar) const { return text::Plus(*this, nChar); }

void CStringA::Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    text::VaEnd end{args};
    A::Format(m_pBuffer, m_nCapacity, format, args, [this](ULONGLONG bytes) { Reserve(bytes); });
}

void CStringA::Lower() { A::Lower(Text()); }

void CStringA::Upper() { A::Upper(Text()); }

int CStringA::GetAt(int nIndex) const { return static_cast<int>(A::GetAt(Text(), nIndex)); }

int CStringA::operator[](int nIndex) const { return GetAt(nIndex); }

void CStringA::SetAt(int nIndex, int nChar) {
    A::SetAt(m_pBuffer, nIndex, nChar, [this](ULONGLONG bytes) { Reserve(bytes); });
}

void CStringA::Copy(const char* text, DWORD n) { Assign(text, A::CopyUnits(text, n)); }

ULONG CStringA::StrToUL(int nBase) const { return text::ToUL(Text(), nBase); }

BOOL CStringA::StrnCmp(const char* text, DWORD n) const { return A::StrnCmp(Text(), text, n); }

BOOL CStringA::CompareNoCase(const CStringA& other) const {
    CStringA a(*this), b(other);
    a.Lower();
    b.Lower();
    return a.CompareWith(b.Text()) == 0 ? TRUE : FALSE;
}

const char* CStringA::Find(int nChar) const {
    return A::Find(Text(), text::Narrow::SearchCode(nChar));
}

const char* CStringA::ReverseFind(int nChar) const {
    return A::ReverseFind(Text(), text::Narrow::SearchCode(nChar));
}

const char* CStringA::Find(const char* text) const { return A::Find(Text(), text); }

int CStringA::FindOneOf(const char* set) const { return A::FindOneOf(Text(), set); }

void CStringA::TrimLeft(const char* set) { A::TrimLeft(Text(), set); }

void CStringA::TrimRight(const char* set) { A::TrimRight(Text(), set); }

int CStringA::Replace(const char* oldText, const char* newText) {
    return A::Replace(m_pBuffer, oldText, newText, [this](ULONGLONG bytes) { Reserve(bytes); });
}

int CStringA::CompareWith(const char* text) const { return A::Compare(Text(), text); }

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

DWORD CStringW::StrLen() const { return m_pBuffer ? W::Length(Text()) : 0; }

void CStringW::Empty() { std::memset(m_pBuffer, 0, m_nCapacity); }

void CStringW::Assign(const WCHAR* text, size_t nUnits) {
    W::Assign(m_pBuffer, Owns(text), text, nUnits, [this](ULONGLONG bytes) { Reserve(bytes); });
}

void CStringW::Append(const WCHAR* text, size_t nUnits) {
    W::Append(m_pBuffer, Owns(text), text, nUnits, [this](ULONGLONG bytes) { Reserve(bytes); });
}

CStringW& CStringW::operator=(const CStringW& other) {
    if (this != &other) Assign(other.Text(), W::Units(other.Text()));
    return *this;
}

CStringW& CStringW::operator=(const WCHAR* text) {
    Assign(text, W::CheckedUnits(text));
    return *this;
}

CStringW& CStringW::operator+=(const CStringW& other) {
    Append(other.Text(), W::Units(other.Text()));
    return *this;
}

CStringW& CStringW::operator+=(const WCHAR* text) {
    Append(text, W::CheckedUnits(text));
    return *this;
}

CStringW& CStringW::operator+=(WCHAR ch) {
    Append(&ch, 1);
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

void CStringW::Lower() { W::Lower(Text()); }

void CStringW::Upper() { W::Upper(Text()); }

WCHAR CStringW::GetAt(int nIndex) const { return static_cast<WCHAR>(W::GetAt(Text(), nIndex)); }

WCHAR CStringW::operator[](int nIndex) const { return GetAt(nIndex); }

void CStringW::SetAt(int nIndex, WCHAR ch) {
    W::SetAt(m_pBuffer, nIndex, ch, [this](ULONGLONG bytes) { Reserve(bytes); });
}

void CStringW::Copy(const WCHAR* text, DWORD n) { Assign(text, W::CopyUnits(text, n)); }

ULONG CStringW::StrToUL(int nBase) const { return text::ToUL(Text(), nBase); }

BOOL CStringW::StrnCmp(const WCHAR* text, DWORD n) const { return W::StrnCmp(Text(), text, n); }

const WCHAR* CStringW::Find(int nIndex, WCHAR ch) const { return W::Find(Text(), nIndex, ch); }

const WCHAR* CStringW::Find(int nIndex, const WCHAR* text) const {
    return W::Find(Text(), nIndex, text);
}

const WCHAR* CStringW::ReverseFind(WCHAR ch) const { return W::ReverseFind(Text(), ch); }

int CStringW::FindOneOf(int nIndex, const WCHAR* set) const {
    return W::FindOneOf(Text(), nIndex, set);
}

void CStringW::TrimLeft(const WCHAR* set) { W::TrimLeft(Text(), set); }

void CStringW::TrimRight(const WCHAR* set) { W::TrimRight(Text(), set); }

int CStringW::CompareWith(const WCHAR* text) const { return W::Compare(Text(), text); }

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
BOOL operator>(const WCHAR* text, const CStringW& str) { return str < text; }
BOOL operator>=(const WCHAR* text, const CStringW& str) { return str <= text; }
BOOL operator<(const WCHAR* text, const CStringW& str) { return str > text; }
BOOL operator<=(const WCHAR* text, const CStringW& str) { return str >= text; }
// clang-format on

}  // namespace Strovel
