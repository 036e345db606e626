#include "XMLDocument.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <type_traits>

#include "DatUtility.h"
#include "Dictionary.h"
#include "Utility.h"

namespace {

const LPCTSTR kEncodings[] = {
    _T("US-ASCII"),        _T("UTF-8"),       _T("UTF-16"),      _T("ISO-10646-UCS-2"),
    _T("ISO-10646-UCS-4"), _T("ISO-8859-1"),  _T("ISO-8859-2"),  _T("ISO-8859-3"),
    _T("ISO-8859-4"),      _T("ISO-8859-5"),  _T("ISO-8859-6"),  _T("ISO-8859-7"),
    _T("ISO-8859-8"),      _T("ISO-8859-9"),  _T("ISO-8859-10"), _T("ISO-8859-11"),
    _T("ISO-8859-12"),     _T("ISO-8859-13"), _T("ISO-8859-14"), _T("ISO-2022-JP"),
    _T("Shift_JIS"),       _T("EUC-JP"),      _T("Big5"),        _T("GB231259-15"),
    _T("KOI6-R"),          _T("ISO-2022-KR"), _T("EUC-KR"),      _T("ISO-2022-CN")};

}  // namespace

CXMLDocumentNode::CXMLDocumentNode(CXMLDocument* document)
    : CXMLNode(document, XML_NODE_ELEMENT), m_pOwner(document) {}

CString CXMLDocumentNode::XMLString() { return m_pOwner->XMLString(); }

CXMLDocument::CXMLDocument() : m_DocumentNode(this), m_pParser(new CXMLParser()) {}

CXMLDocument::~CXMLDocument() = default;

CXMLNodeAbstract* CXMLDocument::_CreateNode(LPCTSTR name, TXMLNodeType type) {
    return new CXMLNode(name ? name : _T(""), this, type);
}

void CXMLDocument::LoadFromBinary(const unsigned char*, unsigned long) {}

void CXMLDocument::LoadFromFile(LPCTSTR path, bool fromArchive) {
    m_FileName = path ? path : _T("");
    const CString text =
        fromArchive ? CDatUtility::LoadStringFromFile(path) : CUtility::LoadStringFromFile(path);
    LoadFromString(text);
}

// ---- the loader: the markers read where they lie in the text, each once

namespace {

using Chars = std::basic_string_view<TCHAR>;

bool IsAscii(Chars text) {
    return std::all_of(text.begin(), text.end(),
                       [](TCHAR c) { return static_cast<std::make_unsigned_t<TCHAR>>(c) < 0x80; });
}

TCHAR AsciiLower(TCHAR c) {
    return c >= _T('A') && c <= _T('Z') ? static_cast<TCHAR>(c + (_T('a') - _T('A'))) : c;
}

bool SameAsciiNoCase(Chars a, Chars b) {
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

// The characters first .. first + count - 1, cut to the text as CString::Mid cuts them.
Chars Mid(Chars text, int first, int count) {
    const int length = static_cast<int>(text.size());
    first = std::clamp(first, 0, length);
    count = std::clamp(count, 0, length - first);
    return text.substr(static_cast<size_t>(first), static_cast<size_t>(count));
}

// CString::Find of a character.
int Find(Chars text, TCHAR c, int from) {
    if (from < 0 || from >= static_cast<int>(text.size())) return -1;
    const size_t at = text.find(c, static_cast<size_t>(from));
    return at == Chars::npos ? -1 : static_cast<int>(at);
}

bool StartsWith(Chars text, Chars head) { return text.substr(0, head.size()) == head; }

// The last character of the attribute section that starts at `from` (CXMLParser's
// GetSection); -1 when no further section follows.
int SectionEnd(Chars text, int from) {
    const int equals = Find(text, _T('='), from);
    if (equals < 0) return -1;
    const size_t after = static_cast<size_t>(equals) + 1;
    const TCHAR next = after < text.size() ? text[after] : 0;
    if (next == _T('\'') || next == _T('"')) {
        int quote = Find(text, _T('\''), equals + 2);
        if (quote < 0) quote = Find(text, _T('"'), equals + 2);
        return quote >= 0 ? quote : static_cast<int>(text.size()) - 1;
    }
    const int blank = Find(text, _T(' '), from);
    return blank >= 0 ? blank - 1 : static_cast<int>(text.size()) - 1;
}

// The text with every "<" and ">" left out, as CXMLParser::Broke reads a tag.
void WithoutAngles(Chars text, std::basic_string<TCHAR>& out) {
    out.clear();
    auto angle = [](TCHAR c) { return c == _T('<') || c == _T('>'); };
    for (auto at = text.begin(); at != text.end();) {
        const auto next = std::find_if(at, text.end(), angle);
        out.append(at, next);
        at = next == text.end() ? next : next + 1;
    }
}

void Assign(CString& target, Chars text) {
    target.SetString(text.data(), static_cast<int>(text.size()));
}

}  // namespace

struct CXMLDocument::Scan {
    Chars text;
    // A tag without its "<" and ">", an attribute section without its quotes, and the
    // two halves of that section.
    std::basic_string<TCHAR> tag;
    std::basic_string<TCHAR> section;
    CString key;
    CString value;

    // The next marker at or after pos (CXMLParser::GetNextMarker).
    bool next(int pos, Marker& marker) const {
        const int start = Find(text, _T('<'), pos < 0 ? 0 : pos);
        if (start < 0) return false;
        int last;
        // Compared without regard to case: only ASCII characters can match the opening.
        if (SameAsciiNoCase(Mid(text, start, 9), _T("<![CDATA["))) {
            const size_t close = text.find(_T("]]>"), static_cast<size_t>(start) + 9);
            if (close == Chars::npos) return false;
            last = static_cast<int>(close) + 2;
        } else {
            last = Find(text, _T('>'), start + 1);
            if (last < 0) return false;
        }
        marker = {start, last};
        return true;
    }

    Chars of(Marker marker) const {
        return text.substr(static_cast<size_t>(marker.start),
                           static_cast<size_t>(marker.last - marker.start + 1));
    }
};

void CXMLDocument::ParseHead(Scan& scan, int& pos) {
    Marker marker;
    // Processing instructions: the second and the second-to-last characters are "?".
    while (scan.next(pos, marker)) {
        const Chars s = scan.of(marker);
        if (s.size() < 3 || s[1] != _T('?') || s[s.size() - 2] != _T('?')) return;
        pos = marker.last;
    }
}

// CXMLParser::Broke: every "<" and ">" dropped, the name up to the first blank, then
// the attribute sections, each without its quotes and split at its first "=".
void CXMLDocument::ReadTag(Scan& scan, const TCHAR* tag, int length, CXMLNode* node) {
    WithoutAngles(Chars(tag, static_cast<size_t>(length)), scan.tag);
    const Chars text(scan.tag);
    const int n = static_cast<int>(text.size());
    const int blank = Find(text, _T(' '), 0);
    Assign(node->m_Name, blank < 0 ? text : text.substr(0, static_cast<size_t>(blank)));
    if (blank < 0) return;
    int start = blank + 1;
    while (start < n) {
        // Extra blanks between attributes are not part of the next name.
        while (start < n && text[static_cast<size_t>(start)] == _T(' ')) ++start;
        if (start >= n) break;
        const int last = SectionEnd(text, start);
        if (last < 0) break;
        scan.section.clear();
        for (TCHAR c : Mid(text, start, last - start + 1))
            if (c != _T('\'') && c != _T('"')) scan.section += c;
        // An item of the section "key=value"; without "=" both stay empty.
        const Chars section(scan.section);
        const size_t equals = section.find(_T('='));
        Assign(scan.key, equals == Chars::npos ? Chars() : section.substr(0, equals));
        Assign(scan.value, equals == Chars::npos ? Chars() : section.substr(equals + 1));
        node->m_pArguments->Add(new CDictionaryItem(scan.key, scan.value));
        // The blank after the section separates it from the next.
        start = last + 2;
    }
}

CXMLNode* CXMLDocument::ParseBody(Scan& scan, Marker marker, int& pos, int depth, bool& tooDeep) {
    if (depth > kMaxDepth) {
        tooDeep = true;
        return nullptr;
    }
    pos = marker.last;
    const Chars s = scan.of(marker);
    const int length = static_cast<int>(s.size());

    if (StartsWith(s, _T("<![CDATA["))) {
        auto* node = new CXMLNode(this, XML_NODE_CDATA);
        Assign(node->m_Text, Mid(s, 9, length - 12));
        return node;
    }
    if (StartsWith(s, _T("<!--"))) {
        auto* node = new CXMLNode(this, XML_NODE_COMMENT);
        if (length >= 7) Assign(node->m_Text, Mid(s, 4, length - 7));
        return node;
    }

    auto* node = new CXMLNode(_T(""), this, XML_NODE_ELEMENT);
    if (length >= 3 && s[1] != _T('/') && s[s.size() - 2] == _T('/')) {
        // The closing "/" belongs to neither the name nor the last attribute.
        ReadTag(scan, s.data(), length - 2, node);
        return node;
    }
    if (s[1] == _T('/')) return node;  // an end tag: an element without name

    ReadTag(scan, s.data(), length, node);
    const int contentStart = pos + 1;
    for (;;) {
        Marker inner;
        if (!scan.next(pos, inner)) break;  // the element ends where the text ends
        const Chars t = scan.of(inner);
        if (t[1] == _T('/')) {
            // The end tag's name: its characters but "<" and ">", after the "/" and up
            // to the first blank.
            WithoutAngles(t, scan.tag);
            const Chars name = Chars(scan.tag).substr(1, scan.tag.find(_T(' ')) - 1);
            if (SameNoCase(name, node->m_Name)) {
                pos = inner.last;
                if (!node->HasChildNodes()) {
                    node->m_Type = XML_NODE_TEXT;
                    Assign(node->m_Text, Mid(scan.text, contentStart, inner.start - contentStart));
                }
            }
            // Another element's end tag is left for the enclosing element.
            break;
        }
        CXMLNode* child = ParseBody(scan, inner, pos, depth + 1, tooDeep);
        if (tooDeep) {
            delete node;
            return nullptr;
        }
        node->Append(child);
    }
    return node;
}

void CXMLDocument::LoadFromString(LPCTSTR text) {
    if (!text) return;
    m_DocumentNode.Clear();
    Scan scan{Chars(text), {}, {}, {}, {}};
    int pos = 0;
    ParseHead(scan, pos);
    Marker marker;
    if (!scan.next(pos, marker)) return;
    bool tooDeep = false;
    if (CXMLNode* node = ParseBody(scan, marker, pos, 0, tooDeep)) m_DocumentNode.Append(node);
}

CXMLNodeAbstract* CXMLDocument::Root() { return m_DocumentNode.GetNode(0); }

void CXMLDocument::SaveToFile(LPCTSTR path) {
    m_FileName = path ? path : _T("");
    CUtility::SaveStringToFile(path, XMLString());
}

CString CXMLDocument::Header() const {
    CString encoding;
    encoding.Format(_T("encoding='%s'"), kEncodings[m_nEncoding]);
    encoding.MakeLower();
    CString header;
    header.Format(_T("<?xml version='%d.%d' %s standalone='yes'?>"), m_nVersionMajor,
                  m_nVersionMinor, encoding);
    header += _T("\r\n");
    if (!m_StyleSheet.IsEmpty()) {
        CString line;
        line.Format(_T("<?xml-stylesheet type='text/xsl' href='%s'?>"), m_StyleSheet);
        line.MakeLower();
        header += line + _T("\r\n");
    }
    return header;
}

CString CXMLDocument::XMLString() {
    CString out;
    if (GetFormatHeader()) out = Header();
    for (int i = 0; i < m_DocumentNode.GetCount(); ++i) {
        CXMLNode* node = m_DocumentNode.GetNode(i);
        if (node->GetNodeType() == XML_NODE_ELEMENT) {
            out += node->Data(0);
            break;
        }
    }
    return out;
}
