#include "XMLParser.h"

#include "Dictionary.h"
#include "Utility.h"

namespace {

int Length(LPCTSTR s) { return s ? CString(s).GetLength() : 0; }

}  // namespace

void CXMLParser::Assign(LPCTSTR text) { m_Text = Verify(text); }

CString CXMLParser::Extract(int a, int b) const {
    if (a < 0) a = 0;
    if (b >= m_Text.GetLength()) b = m_Text.GetLength() - 1;
    if (b < a) return CString();
    return m_Text.Mid(a, b - a + 1);
}

int CXMLParser::GetNextMarker(int& pos, CString& out) const {
    const int start = m_Text.Find(_T('<'), pos < 0 ? 0 : pos);
    if (start < 0) return -1;
    int last;
    if (m_Text.Mid(start, 9).CompareNoCase(_T("<![CDATA[")) == 0) {
        const int close = m_Text.Find(_T("]]>"), start + 9);
        if (close < 0) return -1;
        last = close + 2;
    } else {
        last = m_Text.Find(_T('>'), start + 1);
        if (last < 0) return -1;
    }
    out = m_Text.Mid(start, last - start + 1);
    pos = last;
    return start;
}

int CXMLParser::GetNextProperty(int& pos, CString& out) const {
    int next = pos;
    CString marker;
    if (GetNextMarker(next, marker) < 0 || !IsProperty(marker)) return -1;
    out = marker;
    pos = next;
    return pos;
}

bool CXMLParser::IsCDATASection(LPCTSTR s) { return s && CString(s).Left(9) == _T("<![CDATA["); }

bool CXMLParser::IsComment(LPCTSTR s) { return s && CString(s).Left(4) == _T("<!--"); }

bool CXMLParser::IsDTDProperty(LPCTSTR s) { return s && CString(s).Left(8) == _T("!DOCTYPE"); }

bool CXMLParser::IsProperty(LPCTSTR s) {
    const int n = Length(s);
    return n >= 3 && s[1] == _T('?') && s[n - 2] == _T('?');
}

bool CXMLParser::IsStarting(LPCTSTR s) { return Length(s) >= 2 && s[1] != _T('/'); }

bool CXMLParser::IsStartingAndEnding(LPCTSTR s) {
    const int n = Length(s);
    return n >= 3 && s[1] != _T('/') && s[n - 2] == _T('/');
}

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

namespace {

// GetSection over a text the caller keeps, so a tag of many attributes is not
// copied once per attribute.
int SectionEnd(const CString& text, int from) {
    const int equals = text.Find(_T('='), from);
    if (equals < 0) return -1;
    const TCHAR after = text.GetAt(equals + 1);
    if (after == _T('\'') || after == _T('"')) {
        int quote = text.Find(_T('\''), equals + 2);
        if (quote < 0) quote = text.Find(_T('"'), equals + 2);
        // An unclosed value runs to the end of the tag.
        return quote >= 0 ? quote : text.GetLength() - 1;
    }
    const int blank = text.Find(_T(' '), from);
    return blank >= 0 ? blank - 1 : text.GetLength() - 1;
}

}  // namespace

int CXMLParser::GetSection(LPCTSTR s, int from) { return SectionEnd(Verify(s), from); }

void CXMLParser::BuildArguments(int start, const CString& text, CDictionary* attributes) {
    const int n = text.GetLength();
    while (start < n) {
        // Extra blanks between attributes are not part of the next name.
        while (start < n && text.GetAt(start) == _T(' ')) ++start;
        if (start >= n) break;
        const int last = SectionEnd(text, start);
        if (last < 0) break;
        CString section = text.Mid(start, last - start + 1);
        section.Remove(_T('\''));
        section.Remove(_T('"'));
        attributes->Add(static_cast<LPCTSTR>(section));
        // The blank after the section separates it from the next.
        start = last + 2;
    }
}

bool CXMLParser::Broke(LPCTSTR marker, CString& name, CDictionary* attributes) {
    if (!marker || !attributes) return false;
    attributes->Clear();
    CString text(marker);
    text.Remove(_T('<'));
    text.Remove(_T('>'));
    const int blank = text.Find(_T(' '));
    if (blank < 0) {
        name = text;
        return true;
    }
    name = text.Left(blank);
    BuildArguments(blank + 1, text, attributes);
    return true;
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
    return n >= 2 && s[0] == _T('<') && s[n - 1] == _T('>');
}
