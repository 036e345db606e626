// CStringT for both widths: one implementation, instantiated for char and WCHAR.
#include "framework/String.h"

#include <algorithm>
#include <climits>
#include <exception>
#include <string_view>

#include "framework/Exceptions.h"
#include "framework/Module.h"
#include "plat/CodePages.h"
#include "plat/Format.h"
#include "ModuleStateLookup.h"
#include "plat/StringResources.h"

namespace {

using std::basic_string;
using std::basic_string_view;

// ---- width-specific primitives
std::string Convert(std::u16string_view text, char*) { return plat::WideToMultiByte(text); }
// The unnamed pointer parameter is only a tag. Overloads cannot differ by return type alone, so
// char* or WCHAR* names the target width and picks the direction of conversion.
std::u16string Convert(std::string_view text, WCHAR*) { return plat::MultiByteToWide(text); }

// Lets the CStringT templates ask for their own width without knowing which one it is. The null
// pointer cast to T* selects the Convert overload and is not dereferenced. The length is explicit,
// so terminators inside the text are passed on rather than ending it.
template <typename T, typename Y>
basic_string<T> ConvertTo(const Y* text, size_t length) {
    return Convert(basic_string_view<Y>(text, length), static_cast<T*>(nullptr));
}

// These comparisons stop at the first terminator, so "ab\0c" and "ab\0d" count as equal although
// their lengths include the differing tail.
int OrdinalCompare(const char* a, const char* b) { return std::strcmp(a, b); }
int OrdinalCompare(const WCHAR* a, const WCHAR* b) { return wcscmp(a, b); }
int FoldedCompare(const char* a, const char* b) {
    // The _mbs functions take unsigned bytes and treat a lead byte and its trail byte as one
    // character, so a trail byte that looks like a letter is not folded by itself.
    return _mbsicmp(reinterpret_cast<const unsigned char*>(a),
                    reinterpret_cast<const unsigned char*>(b));
}
int FoldedCompare(const WCHAR* a, const WCHAR* b) { return _wcsicmp(a, b); }
// The four folding functions work in place on the terminated buffer and leave the string's size
// alone, which FoldAll relies on when it puts a piece back.
void Upper(std::string& s) { _mbsupr(reinterpret_cast<unsigned char*>(s.data())); }
void Upper(std::u16string& s) { _wcsupr(s.data()); }
void Lower(std::string& s) { _mbslwr(reinterpret_cast<unsigned char*>(s.data())); }
void Lower(std::u16string& s) { _wcslwr(s.data()); }
// The range '\t' to '\r' covers codes 9 to 13. The fixed test also avoids handing a negative char
// to the run-time's isspace, which is undefined; bytes from 0x80 up are not blanks here.
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsSpace(WCHAR c) { return iswspace(c) != 0; }

// Upper and lower case stop at the first terminator, as the C run-time's do; the
// rest of a string with embedded terminators is folded piece by piece.
template <typename T>
void FoldAll(basic_string<T>& s, void (*fold)(basic_string<T>&)) {
    // For the five characters "ab\0cd" the pieces are [0,2) and [3,5); the terminator at 2 is
    // stepped over and stays where it was.
    size_t start = 0;
    while (start < s.size()) {
        size_t end = s.find(T(0), start);
        // The last piece has no terminator after it, so it ends with the string.
        if (end == basic_string<T>::npos) end = s.size();
        basic_string<T> piece = s.substr(start, end - start);
        fold(piece);
        s.replace(start, end - start, piece);
        start = end + 1;
    }
}

template <typename T>
size_t Length(const T* psz) {
    return psz ? std::char_traits<T>::length(psz) : 0;
}

// A null text reads as an empty one.
template <typename T>
basic_string_view<T> View(const T* psz) {
    // Static, so the pointer in the returned view stays valid after the call. data() is therefore
    // non-null and terminated even for a null psz, which Compare and CompareNoCase need.
    static const T empty{};
    return basic_string_view<T>(psz ? psz : &empty, Length(psz));
}

// Lengths are int in the class interface but size_t in m_str. A larger size reports INT_MAX
// instead of wrapping to a negative number.
int ClampCount(size_t n) { return n > INT_MAX ? INT_MAX : static_cast<int>(n); }

// Resizes for a caller's buffer; running out of memory is the framework's memory
// exception, as it is for every allocation of the framework.
template <typename T>
void ResizeOrThrow(basic_string<T>& s, size_t length) {
    // resize can throw length_error as well as bad_alloc. Both derive from std::exception, so both
    // become the memory exception.
    try {
        s.resize(length);
    } catch (const std::exception&) {
        AfxThrowMemoryException();
    }
}

}  // namespace

// ---- construction and assignment
template <typename T>
CStringT<T>::CStringT() = default;
template <typename T>
CStringT<T>::CStringT(const CStringT& other) = default;
template <typename T>
CStringT<T>::CStringT(CStringT&& other) noexcept : m_str(std::move(other.m_str)) {}
template <typename T>
CStringT<T>::~CStringT() = default;

// Goes by the other string's length and not by its terminator, so embedded terminators reach the
// conversion.
template <typename T>
CStringT<T>::CStringT(const CStringT<YCHAR>& other)
    : m_str(ConvertTo<T>(other.GetString(), other.GetLength())) {}

template <typename T>
CStringT<T>::CStringT(PCXSTR psz) {
    // A small integer cast to a pointer is a string resource ID, not an address. This test must
    // come before anything reads through psz.
    if (psz && IS_INTRESOURCE(psz)) {
        // The result is not checked: if the resource is not found, m_str stays empty and the
        // constructor still succeeds.
        LoadString(LOWORD(reinterpret_cast<ULONG_PTR>(psz)));
        return;
    }
    m_str.assign(View(psz));
}

template <typename T>
CStringT<T>::CStringT(PCYSTR psz) : m_str(ConvertTo<T>(psz ? psz : PCYSTR(), Length(psz))) {}

// Which constructor this reaches depends on the width: the char class takes its PCXSTR
// constructor, including the resource ID test, while the WCHAR class takes the converting one.
template <typename T>
CStringT<T>::CStringT(const unsigned char* psz) : CStringT(reinterpret_cast<const char*>(psz)) {}

template <typename T>
CStringT<T>::CStringT(PCXSTR pch, int nLength) {
    // The count is taken literally: terminators within it are copied, and the caller must provide
    // that many readable characters. A null pointer or a count of zero or less gives an empty
    // string.
    if (pch && nLength > 0) m_str.assign(pch, static_cast<size_t>(nLength));
}

template <typename T>
CStringT<T>::CStringT(PCYSTR pch, int nLength) {
    if (pch && nLength > 0) m_str = ConvertTo<T>(pch, static_cast<size_t>(nLength));
}

template <typename T>
CStringT<T>::CStringT(XCHAR ch, int nRepeat) {
    if (nRepeat > 0) m_str.assign(static_cast<size_t>(nRepeat), ch);
}

template <typename T>
CStringT<T>& CStringT<T>::operator=(const CStringT& other) = default;
template <typename T>
CStringT<T>& CStringT<T>::operator=(CStringT&& other) noexcept {
    m_str = std::move(other.m_str);
    return *this;
}
template <typename T>
CStringT<T>& CStringT<T>::operator=(const CStringT<YCHAR>& other) {
    m_str = ConvertTo<T>(other.GetString(), other.GetLength());
    return *this;
}
template <typename T>
CStringT<T>& CStringT<T>::operator=(PCXSTR psz) {
    m_str.assign(View(psz));  // assign copes with psz pointing into m_str
    return *this;
}
template <typename T>
CStringT<T>& CStringT<T>::operator=(PCYSTR psz) {
    // The converted text is complete before m_str is replaced, so a failed conversion that throws
    // leaves the old text in place.
    m_str = ConvertTo<T>(psz ? psz : PCYSTR(), Length(psz));
    return *this;
}
template <typename T>
CStringT<T>& CStringT<T>::operator=(const unsigned char* psz) {
    // Builds a temporary through the constructor for unsigned char, then moves it in. In the char
    // class a resource ID is therefore loaded here, which the plain PCXSTR assignment does not do.
    return *this = CStringT(psz);
}
template <typename T>
CStringT<T>& CStringT<T>::operator=(XCHAR ch) {
    m_str.assign(1, ch);
    return *this;
}
template <typename T>
CStringT<T>& CStringT<T>::operator+=(const CStringT& other) {
    m_str.append(other.m_str);
    return *this;
}
template <typename T>
CStringT<T>& CStringT<T>::operator+=(PCXSTR psz) {
    m_str.append(View(psz));
    return *this;
}
template <typename T>
CStringT<T>& CStringT<T>::operator+=(PCYSTR psz) {
    m_str.append(ConvertTo<T>(psz ? psz : PCYSTR(), Length(psz)));
    return *this;
}
template <typename T>
CStringT<T>& CStringT<T>::operator+=(XCHAR ch) {
    m_str.push_back(ch);
    return *this;
}

// ---- length and characters
template <typename T>
int CStringT<T>::GetLength() const {
    return ClampCount(m_str.size());
}
template <typename T>
BOOL CStringT<T>::IsEmpty() const {
    return m_str.empty();
}
template <typename T>
void CStringT<T>::Empty() {
    m_str.clear();
}
template <typename T>
T CStringT<T>::GetAt(int iChar) const {
    // An index equal to the length is allowed and yields the terminator: for "abc", GetAt(3)
    // returns 0 and GetAt(4) throws.
    if (iChar < 0 || iChar > GetLength()) AfxThrowInvalidArgException();
    return m_str.c_str()[iChar];
}
template <typename T>
void CStringT<T>::SetAt(int iChar, XCHAR ch) {
    // Stricter than GetAt: the terminator may be read but not overwritten, so the index must be
    // below the length.
    if (iChar < 0 || iChar >= GetLength()) AfxThrowInvalidArgException();
    m_str[static_cast<size_t>(iChar)] = ch;
}
template <typename T>
const T* CStringT<T>::GetString() const {
    return m_str.c_str();
}
template <typename T>
void CStringT<T>::SetString(PCXSTR psz) {
    m_str.assign(View(psz));
}
template <typename T>
void CStringT<T>::SetString(PCXSTR pch, int nLength) {
    // A null pointer or a count of zero or less empties the string; Append with the same arguments
    // leaves it unchanged.
    if (!pch || nLength <= 0)
        m_str.clear();
    else
        m_str.assign(pch, static_cast<size_t>(nLength));
}
template <typename T>
void CStringT<T>::Append(const CStringT& other) {
    m_str.append(other.m_str);
}
template <typename T>
void CStringT<T>::Append(PCXSTR psz) {
    m_str.append(View(psz));
}
template <typename T>
void CStringT<T>::Append(PCXSTR pch, int nLength) {
    if (pch && nLength > 0) m_str.append(pch, static_cast<size_t>(nLength));
}
template <typename T>
void CStringT<T>::AppendChar(XCHAR ch) {
    m_str.push_back(ch);
}

// ---- comparison
template <typename T>
int CStringT<T>::Compare(PCXSTR psz) const {
    // Both pointers must be terminated. View returns either psz itself or its static terminator,
    // so a null psz compares like an empty text.
    return OrdinalCompare(m_str.c_str(), View(psz).data());
}
template <typename T>
int CStringT<T>::CompareNoCase(PCXSTR psz) const {
    return FoldedCompare(m_str.c_str(), View(psz).data());
}
// The "C" locale collates in code order.
template <typename T>
int CStringT<T>::Collate(PCXSTR psz) const {
    return Compare(psz);
}
template <typename T>
int CStringT<T>::CollateNoCase(PCXSTR psz) const {
    return CompareNoCase(psz);
}

// ---- extraction
template <typename T>
CStringT<T> CStringT<T>::Mid(int iFirst, int nCount) const {
    int length = GetLength();
    // The start is clamped before the count, because the last test needs length - iFirst to be
    // non-negative. Comparing against that difference also avoids the overflow that iFirst +
    // nCount could give. For "hello", Mid(3, 10) cuts the count to 5 - 3 = 2 and returns "lo".
    if (iFirst < 0) iFirst = 0;
    if (nCount < 0) nCount = 0;
    if (iFirst > length) iFirst = length;
    if (nCount > length - iFirst) nCount = length - iFirst;
    return CStringT(m_str.data() + iFirst, nCount);
}
template <typename T>
CStringT<T> CStringT<T>::Mid(int iFirst) const {
    // The full length is at least as much as can remain after iFirst; the other Mid cuts it to
    // what is there.
    return Mid(iFirst, GetLength());
}
template <typename T>
CStringT<T> CStringT<T>::Left(int nCount) const {
    return Mid(0, nCount);
}
template <typename T>
CStringT<T> CStringT<T>::Right(int nCount) const {
    int length = GetLength();
    // The count is limited before the subtraction so that the start cannot go below zero: Right(9)
    // of "hello" becomes Mid(0, 5).
    if (nCount < 0) nCount = 0;
    if (nCount > length) nCount = length;
    return Mid(length - nCount, nCount);
}
template <typename T>
CStringT<T> CStringT<T>::SpanIncluding(PCXSTR pszCharSet) const {
    // Only the text before the first terminator is examined, even if the string continues after
    // it.
    size_t n = std::char_traits<T>::length(m_str.c_str());
    size_t end = basic_string_view<T>(m_str.c_str(), n).find_first_not_of(View(pszCharSet));
    // With no character outside the set, the whole examined text is returned. An empty set stops
    // the search at position 0 and gives an empty string.
    return Left(ClampCount(end == basic_string_view<T>::npos ? n : end));
}
template <typename T>
CStringT<T> CStringT<T>::SpanExcluding(PCXSTR pszCharSet) const {
    size_t n = std::char_traits<T>::length(m_str.c_str());
    size_t end = basic_string_view<T>(m_str.c_str(), n).find_first_of(View(pszCharSet));
    // With no character from the set, which is also the case for an empty or null set, the whole
    // text up to the first terminator is returned.
    return Left(ClampCount(end == basic_string_view<T>::npos ? n : end));
}
template <typename T>
CStringT<T> CStringT<T>::Tokenize(PCXSTR pszTokens, int& iStart) const {
    // The caller keeps iStart between calls and stops when it turns -1. For "a,,b" and ","
    // starting at 0, the calls return "a" with iStart 2, then "b" with iStart 5, then an empty
    // string with -1. Runs of separators are skipped, so a token is never empty.
    int length = GetLength();
    if (iStart >= 0 && iStart < length) {
        basic_string_view<T> tokens = View(pszTokens);
        if (tokens.empty()) {
            // The rest, once: moving past the end ends a caller's loop.
            CStringT rest = Mid(iStart);
            iStart = length + 1;
            return rest;
        }
        basic_string_view<T> text(m_str);
        size_t from = text.find_first_not_of(tokens, static_cast<size_t>(iStart));
        if (from != basic_string_view<T>::npos) {
            size_t until = text.find_first_of(tokens, from);
            if (until == basic_string_view<T>::npos) until = text.size();
            // Moves past the separator that ended the token. After the last token this is length +
            // 1, so the next call fails the range test above and reports the end.
            iStart = static_cast<int>(until) + 1;
            return Mid(static_cast<int>(from), static_cast<int>(until - from));
        }
    }
    // Reached when iStart was out of range or only separators were left. The -1 is out of range
    // too, so further calls keep returning the same end result.
    iStart = -1;
    return CStringT();
}

// ---- searching
template <typename T>
int CStringT<T>::Find(XCHAR ch, int iStart) const {
    // A start equal to the length is refused, since no character is left to match there.
    if (iStart < 0 || iStart >= GetLength()) return -1;
    size_t at = m_str.find(ch, static_cast<size_t>(iStart));
    return at == basic_string<T>::npos ? -1 : static_cast<int>(at);
}
template <typename T>
int CStringT<T>::Find(PCXSTR pszSub, int iStart) const {
    // Unlike the search for a character, a start equal to the length is accepted, because an empty
    // substring can match there: Find("", 3) in "abc" returns 3.
    if (!pszSub || iStart < 0 || iStart > GetLength()) return -1;
    size_t at = m_str.find(View(pszSub), static_cast<size_t>(iStart));
    return at == basic_string<T>::npos ? -1 : static_cast<int>(at);
}
template <typename T>
int CStringT<T>::ReverseFind(XCHAR ch) const {
    size_t at = m_str.rfind(ch);
    return at == basic_string<T>::npos ? -1 : static_cast<int>(at);
}
template <typename T>
int CStringT<T>::FindOneOf(PCXSTR pszCharSet) const {
    basic_string_view<T> set = View(pszCharSet);
    if (set.empty()) return -1;
    size_t at = m_str.find_first_of(set);
    return at == basic_string<T>::npos ? -1 : static_cast<int>(at);
}

// ---- changes
template <typename T>
int CStringT<T>::Replace(XCHAR chOld, XCHAR chNew) {
    int count = 0;
    for (T& c : m_str) {
        if (c == chOld) {
            c = chNew;
            ++count;
        }
    }
    return count;
}
template <typename T>
int CStringT<T>::Replace(PCXSTR pszOld, PCXSTR pszNew) {
    basic_string<T> oldText(View(pszOld)), newText(View(pszNew));
    // An empty pattern matches at every position and would not move from forward, so the loop
    // below would not end.
    if (oldText.empty()) return 0;
    int count = 0;
    basic_string<T> result;
    size_t from = 0;
    // The search runs over the original text and the result is built separately, so inserted text
    // is not searched again. Replacing "aa" by "a" in "aaa" matches once at 0, copies the
    // remaining "a" and gives "aa" with a count of 1.
    for (size_t at; (at = m_str.find(oldText, from)) != basic_string<T>::npos;
         from = at + oldText.size()) {
        result.append(m_str, from, at - from).append(newText);
        ++count;
    }
    // Without a match m_str is not touched, so its buffer and pointers into it stay as they were.
    if (count == 0) return 0;
    result.append(m_str, from, basic_string<T>::npos);
    m_str = std::move(result);
    return count;
}
template <typename T>
int CStringT<T>::Remove(XCHAR ch) {
    size_t before = m_str.size();
    // std::remove only moves the kept characters forward and returns the new end; erase then drops
    // the leftover tail. Without it the size would not change.
    m_str.erase(std::remove(m_str.begin(), m_str.end(), ch), m_str.end());
    return ClampCount(before - m_str.size());
}
template <typename T>
int CStringT<T>::Insert(int iIndex, XCHAR ch) {
    // An index out of range is moved to the nearest end instead of being refused: a negative one
    // inserts at the front, one past the length appends.
    iIndex = std::clamp(iIndex, 0, GetLength());
    m_str.insert(static_cast<size_t>(iIndex), 1, ch);
    return GetLength();
}
template <typename T>
int CStringT<T>::Insert(int iIndex, PCXSTR psz) {
    iIndex = std::clamp(iIndex, 0, GetLength());
    // Copied first because psz may point into m_str, which the insertion shifts or reallocates.
    basic_string<T> text(View(psz));
    m_str.insert(static_cast<size_t>(iIndex), text);
    return GetLength();
}
template <typename T>
int CStringT<T>::Delete(int iIndex, int nCount) {
    int length = GetLength();
    // A negative index becomes 0 without shortening the count: Delete(-2, 3) turns "hello" into
    // "lo".
    if (iIndex < 0) iIndex = 0;
    if (nCount > 0 && iIndex < length) {
        m_str.erase(static_cast<size_t>(iIndex),
                    static_cast<size_t>(std::min(nCount, length - iIndex)));
    }
    return GetLength();
}
template <typename T>
CStringT<T>& CStringT<T>::MakeUpper() {
    FoldAll<T>(m_str, Upper);
    return *this;
}
template <typename T>
CStringT<T>& CStringT<T>::MakeLower() {
    FoldAll<T>(m_str, Lower);
    return *this;
}
template <typename T>
CStringT<T>& CStringT<T>::MakeReverse() {
    std::reverse(m_str.begin(), m_str.end());
    return *this;
}
template <typename T>
CStringT<T>& CStringT<T>::TrimLeft() {
    size_t n = 0;
    while (n < m_str.size() && IsSpace(m_str[n])) ++n;
    m_str.erase(0, n);
    return *this;
}
template <typename T>
CStringT<T>& CStringT<T>::TrimRight() {
    size_t n = m_str.size();
    while (n > 0 && IsSpace(m_str[n - 1])) --n;
    m_str.erase(n);
    return *this;
}
template <typename T>
CStringT<T>& CStringT<T>::TrimLeft(XCHAR chTarget) {
    // If the string holds nothing but chTarget, the search returns npos; the minimum turns that
    // into the full size, so everything is erased.
    m_str.erase(0, std::min(m_str.find_first_not_of(chTarget), m_str.size()));
    return *this;
}
template <typename T>
CStringT<T>& CStringT<T>::TrimRight(XCHAR chTarget) {
    size_t last = m_str.find_last_not_of(chTarget);
    // last is the final character to keep, so erasing starts one after it. npos means there is
    // nothing to keep.
    m_str.erase(last == basic_string<T>::npos ? 0 : last + 1);
    return *this;
}
template <typename T>
CStringT<T>& CStringT<T>::TrimLeft(PCXSTR pszTargets) {
    basic_string_view<T> set = View(pszTargets);
    // An empty or null set trims nothing; it does not fall back to white space.
    if (!set.empty()) m_str.erase(0, std::min(m_str.find_first_not_of(set), m_str.size()));
    return *this;
}
template <typename T>
CStringT<T>& CStringT<T>::TrimRight(PCXSTR pszTargets) {
    basic_string_view<T> set = View(pszTargets);
    if (set.empty()) return *this;
    size_t last = m_str.find_last_not_of(set);
    m_str.erase(last == basic_string<T>::npos ? 0 : last + 1);
    return *this;
}
template <typename T>
CStringT<T>& CStringT<T>::Trim() {
    // Trimming the right end first leaves fewer characters to move when the left end is erased.
    return TrimRight().TrimLeft();
}
template <typename T>
CStringT<T>& CStringT<T>::Trim(XCHAR chTarget) {
    return TrimRight(chTarget).TrimLeft(chTarget);
}
template <typename T>
CStringT<T>& CStringT<T>::Trim(PCXSTR pszTargets) {
    return TrimRight(pszTargets).TrimLeft(pszTargets);
}
template <typename T>
void CStringT<T>::Truncate(int nNewLength) {
    // Can only shorten. A negative or larger length is ignored, so no padding is ever added.
    if (nNewLength >= 0 && nNewLength < GetLength()) m_str.resize(static_cast<size_t>(nNewLength));
}

// ---- formatting
template <typename T>
void CStringT<T>::FormatV(PCXSTR pszFormat, va_list args) {
    if (!pszFormat) AfxThrowInvalidArgException();
    // The text is formatted in full before m_str is assigned, so an argument may point into this
    // string's own buffer.
    m_str = plat::FormatToString(pszFormat, args);
}
template <typename T>
void CStringT<T>::AppendFormatV(PCXSTR pszFormat, va_list args) {
    if (!pszFormat) AfxThrowInvalidArgException();
    m_str += plat::FormatToString(pszFormat, args);
}
template <typename T>
void CStringT<T>::FormatArgs(PCXSTR pszFormat, ...) {
    va_list args;
    va_start(args, pszFormat);
    // FormatV throws on a null format, and va_end must be called on that way out too before the
    // exception travels on.
    try {
        FormatV(pszFormat, args);
    } catch (...) {
        va_end(args);
        throw;
    }
    va_end(args);
}
template <typename T>
void CStringT<T>::AppendFormatArgs(PCXSTR pszFormat, ...) {
    va_list args;
    va_start(args, pszFormat);
    try {
        AppendFormatV(pszFormat, args);
    } catch (...) {
        va_end(args);
        throw;
    }
    va_end(args);
}

// ---- direct buffer access
template <typename T>
T* CStringT<T>::GetBuffer() {
    return m_str.data();
}
template <typename T>
T* CStringT<T>::GetBuffer(int nMinBufferLength) {
    // This grows the string itself and not only its capacity, so the caller may write
    // nMinBufferLength characters plus a terminator. GetLength reports the larger size, with zeros
    // as filling, until ReleaseBuffer sets the real one. Growing may move the buffer, which ends
    // the use of earlier pointers.
    if (nMinBufferLength > GetLength()) ResizeOrThrow(m_str, static_cast<size_t>(nMinBufferLength));
    return m_str.data();
}
template <typename T>
T* CStringT<T>::GetBufferSetLength(int nLength) {
    // Unlike GetBuffer this can also shorten the string; a negative length counts as 0.
    ResizeOrThrow(m_str, static_cast<size_t>(std::max(nLength, 0)));
    return m_str.data();
}
template <typename T>
void CStringT<T>::ReleaseBuffer(int nNewLength) {
    // A negative length means "up to the terminator": after GetBuffer(260) and writing "abc", the
    // length becomes 3. An explicit length is limited to the present size, so this call cannot
    // lengthen the string.
    size_t length = nNewLength < 0 ? std::char_traits<T>::length(m_str.c_str())
                                   : std::min(static_cast<size_t>(nNewLength), m_str.size());
    m_str.resize(length);
}
template <typename T>
void CStringT<T>::ReleaseBufferSetLength(int nNewLength) {
    // Raising a negative length to 0 keeps ReleaseBuffer from taking it as a request to look for
    // the terminator, so the string becomes empty.
    ReleaseBuffer(std::max(nNewLength, 0));
}
template <typename T>
T* CStringT<T>::LockBuffer() {
    return m_str.data();
}
// LockBuffer only hands out the pointer and records nothing, so there is nothing to undo here.
template <typename T>
void CStringT<T>::UnlockBuffer() {}
template <typename T>
void CStringT<T>::Preallocate(int nLength) {
    if (nLength <= 0) return;
    try {
        // Only the capacity changes; the length and the text stay. As reserve may move the buffer,
        // pointers from GetString or GetBuffer must be fetched again.
        m_str.reserve(static_cast<size_t>(nLength));
    } catch (const std::exception&) {
        AfxThrowMemoryException();
    }
}
template <typename T>
void CStringT<T>::FreeExtra() {
    m_str.shrink_to_fit();
}
template <typename T>
int CStringT<T>::GetAllocLength() const {
    return ClampCount(m_str.capacity());
}

// ---- resources
template <typename T>
BOOL CStringT<T>::LoadString(UINT nID) {
    std::u16string text;
    // On failure the function returns before assigning, so the string keeps its previous text.
    if (!AfxLookUpStringResource(nID, &text)) return FALSE;
    *this = CStringT<WCHAR>(text.data(), ClampCount(text.size()));
    return TRUE;
}
template <typename T>
BOOL CStringT<T>::LoadString(HINSTANCE hInstance, UINT nID) {
    std::u16string text;
    // Searches the module given by the caller; the overload without an instance leaves the choice
    // of module to AfxLookUpStringResource.
    if (!plat::LookUpString(hInstance, nID, &text)) return FALSE;
    *this = CStringT<WCHAR>(text.data(), ClampCount(text.size()));
    return TRUE;
}

// The member bodies stand in a source file, so these instantiations produce the code that other
// files link to. A further character type would need its own line here and its own overloads of
// the primitives at the top.
template class CStringT<char>;
template class CStringT<WCHAR>;
