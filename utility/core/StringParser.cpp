// CStringParser: the cursor and the character-set reading.
#include "StringParser.h"

#include <algorithm>

namespace {

bool IsBlank(TCHAR ch) { return ch == _T('\t') || ch == _T(' '); }

// The unsigned cast keeps codes above 127 from turning negative where TCHAR is a signed char, so
// ranges and comparisons follow the code order.
unsigned Code(TCHAR ch) {
#ifdef UNICODE
    return static_cast<WORD>(ch);
#else
    return static_cast<unsigned char>(ch);
#endif
}

// Every character from first to last by code (nothing when first is above last).
void AddRange(CString& out, TCHAR first, TCHAR last) {
    // The counter is wider than a character, so it can pass the highest code and the loop ends
    // even when last is that code.
    for (unsigned code = Code(first); code <= Code(last); ++code)
        out.AppendChar(static_cast<TCHAR>(code));
}

}  // namespace

CStringParser::CStringParser(LPCTSTR text)
    : m_escape(_T('\\')), m_position(0), m_text(text ? text : _T("")) {}

CStringParser::CStringParser(const CStringParser& other) = default;

CStringParser& CStringParser::operator=(const CStringParser& other) = default;

CStringParser::~CStringParser() = default;

void CStringParser::SetEscapeChar(TCHAR escape) { m_escape = static_cast<WCHAR>(Code(escape)); }

CString CStringParser::GetData() const { return m_text; }

TCHAR CStringParser::GetCurrentChar() const {
    return m_position < m_text.GetLength() ? m_text[m_position] : 0;
}

TCHAR CStringParser::NextChar() {
    TCHAR ch = GetCurrentChar();
    int step = 1;
    // For the text a\,b the calls give "a", "," and "b" while the position goes 0, 1, 3, 4. The
    // test of ch keeps the 0 that marks the end from counting as an escape. A lone escape at the
    // end gives 0.
    if (Code(ch) == m_escape && ch) {
        step = 2;
        ch = m_position + 1 < m_text.GetLength() ? m_text[m_position + 1] : 0;
    }
    // The position stays within the text, so that the end is seen as the end.
    m_position = std::min(m_position + step, m_text.GetLength());
    return ch;
}

void CStringParser::IncPosition(int n) {
    // The sum is made in 64 bits, so a large n cannot overflow before it is clamped to the text.
    long long position = static_cast<long long>(m_position) + n;
    m_position = static_cast<int>(std::clamp<long long>(position, 0, m_text.GetLength()));
}

void CStringParser::DecPosition(int n) { IncPosition(-n); }

void CStringParser::Reset() { m_position = 0; }

bool CStringParser::EndOfString() const { return m_position == m_text.GetLength(); }

CString CStringParser::Left() const { return m_text.Left(m_position); }

CString CStringParser::Right() const {
    // The character at the position is left out: "abc" at position 1 gives "c".
    int count = m_text.GetLength() - m_position - 1;
    return count > 0 ? m_text.Right(count) : CString();
}

CString CStringParser::NextToken(TCHAR delimiter) {
    int found = m_text.Find(delimiter, m_position);
    if (found < 0 || !delimiter) return CString();
    CString token = m_text.Mid(m_position, found - m_position);
    // The delimiter is not consumed, so a second call with the same one gives an empty text and
    // stays put.
    m_position = found;
    return token;
}

int CStringParser::GetLength() const {
    int count = 0;
    // An escape at the very end still counts as one character.
    for (int i = 0; i < m_text.GetLength(); ++count) i += Code(m_text[i]) == m_escape ? 2 : 1;
    return count;
}

bool CStringParser::SkipBlanks() {
    int start = m_position;
    while (m_position < m_text.GetLength() && IsBlank(m_text[m_position])) ++m_position;
    return m_position > start;
}

int CStringParser::DeleteBlanks() {
    CString kept;
    int removed = 0;
    for (int i = 0; i < m_text.GetLength(); ++i) {
        TCHAR ch = m_text[i];
        if (Code(ch) == m_escape) {
            kept.AppendChar(ch);
            // The follower is copied unexamined, so an escaped blank stays, and an escaped escape
            // does not protect what comes after the pair.
            if (i + 1 < m_text.GetLength()) kept.AppendChar(m_text[++i]);
        } else if (IsBlank(ch)) {
            ++removed;
        } else {
            kept.AppendChar(ch);
        }
    }
    m_text = kept;
    // The text may be shorter now, so the old position no longer fits it.
    m_position = 0;
    return removed;
}

// For [a-c,x]_- the list is "a-c,x": the first item adds "abc", and "x" is passed over because it
// is no range. The cursor then stands on "]", Right gives "_-", and the result is "abc_-".
CString CStringParser::ToCharset() {
    CString result;
    if (m_text.IsEmpty()) return result;
    if (NextChar() == _T('[')) {
        CString list = NextToken(_T(']'));
        int start = 0;
        // For "a-c,x" (length 5) start goes 0, 4, 6. The last item ends at the list's length,
        // which pushes start past it and ends the loop.
        while (start <= list.GetLength()) {
            int comma = list.Find(_T(','), start);
            if (comma < 0) comma = list.GetLength();
            CStringParser item(list.Mid(start, comma - start));
            // Escaped pairs count as one, so \--0 is also a range, from "-" to "0".
            if (item.GetLength() == 3) {
                TCHAR first = item.NextChar();
                TCHAR dash = item.NextChar();
                TCHAR last = item.NextChar();
                if (dash == _T('-')) AddRange(result, first, last);
            }
            start = comma + 1;
        }
    }
    CStringParser rest(Right());
    while (!rest.EndOfString()) {
        TCHAR ch = rest.NextChar();
        // Drops separating commas and the 0 that a lone escape at the end gives.
        if (ch && ch != _T(',')) result.AppendChar(ch);
    }
    // Back at the start, a second call reads the same description again.
    Reset();
    return result;
}

bool CStringParser::IsRange(LPCTSTR text) {
    if (!text) return false;
    size_t length = _tcslen(text);
    // The length is tested first, so an empty text never reaches the index length - 1.
    return length >= 2 && text[0] == _T('[') && text[length - 1] == _T(']');
}

CString CStringParser::CharsetFromRange(LPCTSTR text) {
    CString result;
    if (!IsRange(text) || _tcslen(text) < 4) return result;
    // "[a-d]" has length 5, so the ends are text[1] and text[3] and the result is "abcd". The
    // characters between them are not looked at.
    AddRange(result, text[1], text[_tcslen(text) - 2]);
    return result;
}
