/*
 * Cuts XML text into markers, the pieces from a "<" to the ">" that closes them, and takes a
 * marker apart into a name and attributes. FindMarker locates a marker, the tests beginning with
 * Is classify it, and Broke strips the angle brackets, cuts off the name and has BuildArguments
 * add one dictionary item per attribute section. GetNextMarker and GetNextProperty walk m_Text,
 * which Assign fills, and the caller's pos carries the place from call to call.
 */
#include "XMLParser.h"

#include <algorithm>
#include <type_traits>

#include "Dictionary.h"
#include "Utility.h"

namespace {

using Chars = CXMLParser::Chars;

int Length(LPCTSTR s) { return s ? CString(s).GetLength() : 0; }

// A marker's text where it lies; empty for null.
Chars MarkerText(LPCTSTR s) { return s ? Chars(s) : Chars(); }

// CString::Find of a character.
int Find(Chars text, TCHAR c, int from) {
    if (from < 0 || from >= static_cast<int>(text.size())) return -1;
    const size_t at = text.find(c, static_cast<size_t>(from));
    return at == Chars::npos ? -1 : static_cast<int>(at);
}

TCHAR AsciiLower(TCHAR c) {
    return c >= _T('A') && c <= _T('Z') ? static_cast<TCHAR>(c + (_T('a') - _T('A'))) : c;
}

bool IsAscii(Chars text) {
    // Where TCHAR is a signed char, characters above 0x7F are negative; the unsigned cast keeps
    // them from passing as ASCII.
    return std::all_of(text.begin(), text.end(),
                       [](TCHAR c) { return static_cast<std::make_unsigned_t<TCHAR>>(c) < 0x80; });
}

bool SameAsciiNoCase(Chars a, Chars b) {
    // The sizes are compared first because std::equal reads as many characters of b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](TCHAR x, TCHAR y) {
               return AsciiLower(x) == AsciiLower(y);
           });
}

// CompareNoCase(a, b) == 0. Between ASCII texts that is the same length and the same
// letters but for case; beyond ASCII the string's own comparison decides, which reads
// characters of two bytes in the 8-bit build.
bool SameNoCase(Chars a, const CString& b) {
    const Chars other(b.GetString(), static_cast<size_t>(b.GetLength()));
    if (IsAscii(a) && IsAscii(other)) return SameAsciiNoCase(a, other);
    return CString(a.data(), static_cast<int>(a.size())).CompareNoCase(b) == 0;
}

// The last character of the attribute section that starts at `from`; -1 when no
// further section follows. A quoted value runs to the next apostrophe (a double quote
// only when none follows), or to the end of the tag when neither follows.
int SectionEnd(Chars text, int from) {
    const int equals = Find(text, _T('='), from);
    if (equals < 0) return -1;
    const size_t after = static_cast<size_t>(equals) + 1;
    const TCHAR next = after < text.size() ? text[after] : 0;
    if (next == _T('\'') || next == _T('"')) {
        // The search starts behind the opening quote. In id='7' with from 0 the "=" is at 2 and
        // the opening quote at 3, so the search from 4 finds the closing quote at 5.
        int quote = Find(text, _T('\''), equals + 2);
        if (quote < 0) quote = Find(text, _T('"'), equals + 2);
        return quote >= 0 ? quote : static_cast<int>(text.size()) - 1;
    }
    // Without quotes the section stops before the next blank: a=1 b=2 from 0 gives 2.
    const int blank = Find(text, _T(' '), from);
    return blank >= 0 ? blank - 1 : static_cast<int>(text.size()) - 1;
}

// The text with every "<" and ">" left out, a run at a time.
void WithoutAngles(Chars text, std::basic_string<TCHAR>& out) {
    out.clear();
    auto angle = [](TCHAR c) { return c == _T('<') || c == _T('>'); };
    for (auto at = text.begin(); at != text.end();) {
        const auto next = std::find_if(at, text.end(), angle);
        out.append(at, next);
        at = next == text.end() ? next : next + 1;
    }
}

}  // namespace

void CXMLParser::Assign(LPCTSTR text) { m_Text = Verify(text); }

// Both ends are included and are drawn into the text; for empty text b becomes -1 and the result
// is empty.
CString CXMLParser::Extract(int a, int b) const {
    if (a < 0) a = 0;
    if (b >= m_Text.GetLength()) b = m_Text.GetLength() - 1;
    if (b < a) return CString();
    return m_Text.Mid(a, b - a + 1);
}

// On success pos is left on the closing ">", from where the next search finds the following "<".
// On failure pos and out keep their values.
int CXMLParser::GetNextMarker(int& pos, CString& out) const {
    int start, last;
    if (!FindMarker(Chars(m_Text.GetString(), static_cast<size_t>(m_Text.GetLength())), pos, start,
                    last))
        return -1;
    out = m_Text.Mid(start, last - start + 1);
    pos = last;
    return start;
}

int CXMLParser::GetNextProperty(int& pos, CString& out) const {
    // The search moves a copy of pos, so when the next marker is not a property the caller can
    // read the same marker again. On success the result is the marker's end, where GetNextMarker
    // returns its start.
    int next = pos;
    CString marker;
    if (GetNextMarker(next, marker) < 0 || !IsProperty(marker)) return -1;
    out = marker;
    pos = next;
    return pos;
}

bool CXMLParser::IsCDATASection(LPCTSTR s) { return IsCDATASection(MarkerText(s)); }

bool CXMLParser::IsCDATASection(Chars s) { return s.starts_with(_T("<![CDATA[")); }

bool CXMLParser::IsComment(LPCTSTR s) { return IsComment(MarkerText(s)); }

bool CXMLParser::IsComment(Chars s) { return s.starts_with(_T("<!--")); }

bool CXMLParser::IsDTDProperty(LPCTSTR s) { return s && CString(s).Left(8) == _T("!DOCTYPE"); }

bool CXMLParser::IsProperty(LPCTSTR s) { return IsProperty(MarkerText(s)); }

bool CXMLParser::IsProperty(Chars s) {
    return s.size() >= 3 && s[1] == _T('?') && s[s.size() - 2] == _T('?');
}

bool CXMLParser::IsStarting(LPCTSTR s) { return IsStarting(MarkerText(s)); }

// Comments, properties, CDATA sections and empty elements pass this test too, so a caller telling
// them apart must try the narrower tests first.
bool CXMLParser::IsStarting(Chars s) { return s.size() >= 2 && s[1] != _T('/'); }

bool CXMLParser::IsStartingAndEnding(LPCTSTR s) { return IsStartingAndEnding(MarkerText(s)); }

bool CXMLParser::IsStartingAndEnding(Chars s) {
    return s.size() >= 3 && s[1] != _T('/') && s[s.size() - 2] == _T('/');
}

// Here, as in IsDTDProperty, StringEnding and StringProperty, the text comes without its angle
// brackets: the end tag of item is /item.
bool CXMLParser::IsEnding(LPCTSTR s) { return Length(s) >= 1 && s[0] == _T('/'); }

CString CXMLParser::StringEnding(LPCTSTR s) {
    const int n = Length(s);
    return n >= 1 ? CString(s + 1) : CString();
}

CString CXMLParser::StringProperty(LPCTSTR s) {
    const int n = Length(s);
    if (n >= 2 && s[0] == _T('?') && s[n - 1] == _T('?')) return CString(s + 1, n - 2);
    return Verify(s);
}

CString CXMLParser::StringStarting(LPCTSTR s) { return Verify(s); }

bool CXMLParser::IsValueEmpty(LPCTSTR s) {
    const CString text(Verify(s));
    const int slash = text.Find(_T('\\'));
    return slash >= 0 && slash == text.GetLength() - 1;
}

CString CXMLParser::StringValueEmpty(LPCTSTR s) {
    const CString text(Verify(s));
    const int slash = text.Find(_T('\\'));
    return slash < 0 ? text : text.Left(slash);
}

int CXMLParser::FindQuote(LPCTSTR s, int from) {
    const CString text(Verify(s));
    const int apostrophe = text.Find(_T('\''), from);
    if (apostrophe >= 0) return apostrophe;
    return text.Find(_T('"'), from);
}

int CXMLParser::GetSection(LPCTSTR s, int from) {
    const CString text(Verify(s));
    return SectionEnd(Chars(text.GetString(), static_cast<size_t>(text.GetLength())), from);
}

// For item id='7' n='x' with start 5 the first section ends at 10, giving id and 7, and start
// moves to 12, the n. When Broke calls this, text is a view of pieces.tag, so that buffer must not
// change during the loop.
void CXMLParser::BuildArguments(int start, Chars text, CDictionary* attributes, Pieces& pieces) {
    const int n = static_cast<int>(text.size());
    while (start < n) {
        // Extra blanks between attributes are not part of the next name.
        while (start < n && text[static_cast<size_t>(start)] == _T(' ')) ++start;
        if (start >= n) break;
        const int last = SectionEnd(text, start);
        // No further "=" ends the loop, which also disposes of a slash standing alone before the
        // closing bracket.
        if (last < 0) break;
        pieces.section.clear();
        for (TCHAR c : Part(text, start, last - start + 1))
            if (c != _T('\'') && c != _T('"')) pieces.section += c;
        // The item of the section, split at its first "=" (both halves empty without one).
        const Chars section(pieces.section);
        const size_t equals = section.find(_T('='));
        SetChars(pieces.key, equals == Chars::npos ? Chars() : section.substr(0, equals));
        SetChars(pieces.value, equals == Chars::npos ? Chars() : section.substr(equals + 1));
        attributes->Add(new CDictionaryItem(pieces.key, pieces.value));
        // The blank after the section separates it from the next.
        start = last + 2;
    }
}

// The dictionary is emptied here; the overload taking Chars only adds to it, so its callers must
// clear a reused dictionary themselves. A null marker or dictionary leaves name unchanged.
bool CXMLParser::Broke(LPCTSTR marker, CString& name, CDictionary* attributes) {
    if (!marker || !attributes) return false;
    attributes->Clear();
    Pieces pieces;
    Broke(Chars(marker), name, attributes, pieces);
    return true;
}

// The name runs to the first blank, and without one it is the whole tag less its brackets, so
// "<a/>" gives the name a/.
void CXMLParser::Broke(Chars marker, CString& name, CDictionary* attributes, Pieces& pieces) {
    WithoutAngles(marker, pieces.tag);
    const Chars text(pieces.tag);
    const int blank = Find(text, _T(' '), 0);
    SetChars(name, blank < 0 ? text : text.substr(0, static_cast<size_t>(blank)));
    if (blank >= 0) BuildArguments(blank + 1, text, attributes, pieces);
}

// The tag "</item>" becomes /item, and dropping the slash leaves item to compare. An empty tag is
// kept as it is because substr(1) would throw on it.
bool CXMLParser::Ends(Chars endTag, const CString& name, Pieces& pieces) {
    WithoutAngles(endTag, pieces.tag);
    const Chars text(pieces.tag);
    // StringEnding of the tag's name: without its first character.
    const Chars own = text.substr(0, text.find(_T(' ')));
    return SameNoCase(own.empty() ? own : own.substr(1), name);
}

bool CXMLParser::FindMarker(Chars text, int pos, int& start, int& last) {
    start = Find(text, _T('<'), pos < 0 ? 0 : pos);
    if (start < 0) return false;
    // Compared without regard to case: only ASCII characters can match the opening.
    if (SameAsciiNoCase(Part(text, start, 9), _T("<![CDATA["))) {
        // A ">" inside the section does not end it, so the full "]]>" is sought behind the nine
        // opening characters. With the opening at 0 and the content a>b, close is 12 and last is
        // 14.
        const size_t close = text.find(_T("]]>"), static_cast<size_t>(start) + 9);
        if (close == Chars::npos) return false;
        last = static_cast<int>(close) + 2;
    } else {
        last = Find(text, _T('>'), start + 1);
        if (last < 0) return false;
    }
    return true;
}

void CXMLParser::SetChars(CString& target, Chars text) {
    target.SetString(text.data(), static_cast<int>(text.size()));
}

CXMLParser::Chars CXMLParser::Part(Chars text, int first, int count) {
    const int length = static_cast<int>(text.size());
    // first is limited before count, so that length - first is not negative, as std::clamp needs
    // ordered bounds. Of four characters, first 2 and count 9 give the last two.
    first = std::clamp(first, 0, length);
    count = std::clamp(count, 0, length - first);
    return text.substr(static_cast<size_t>(first), static_cast<size_t>(count));
}

CString CXMLParser::Line(LPCTSTR s) {
    CString line = Verify(s);
    line += CUtility::CarriageReturn();
    line += CUtility::LineFeed();
    return line;
}

CString CXMLParser::Verify(LPCTSTR s) { return s ? CString(s) : CString(); }

bool CXMLParser::VerifyMarker(LPCTSTR s) {
    const int n = Length(s);
    // The length test comes first, so null and empty text are not indexed.
    return n >= 2 && s[0] == _T('<') && s[n - 1] == _T('>');
}
