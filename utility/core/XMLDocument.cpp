/*
 * Turns XML text into a tree of CXMLNode objects and writes that tree back as text. A load runs
 * from LoadFromFile to LoadFromString, which empties the tree, lets ParseHead skip the leading
 * instructions and has ParseBody build one top-level node by recursion. The parsing steps share a
 * Scan and a position that rests on the last character of the marker taken last, so the next
 * search starts behind it. Saving goes the other way, through XMLString.
 */
#include "XMLDocument.h"

#include "DatUtility.h"
#include "Dictionary.h"
#include "Utility.h"

namespace {

// Indexed by m_nEncoding, so the order counts: its initial 5 selects ISO-8859-1.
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

// The name is kept before the read, whatever the read gives. An empty text is still passed on and
// clears the tree.
void CXMLDocument::LoadFromFile(LPCTSTR path, bool fromArchive) {
    m_FileName = path ? path : _T("");
    const CString text =
        fromArchive ? CDatUtility::LoadStringFromFile(path) : CUtility::LoadStringFromFile(path);
    LoadFromString(text);
}

// ---- the loader: the markers read where they lie in the text, each once

namespace {

using Chars = CXMLParser::Chars;

}  // namespace

struct CXMLDocument::Scan {
    Chars text;
    CXMLParser::Pieces pieces;

    // The next marker at or after pos.
    bool next(int pos, Marker& marker) const {
        return CXMLParser::FindMarker(text, pos, marker.start, marker.last);
    }

    // Both ends are inclusive, hence the + 1: a marker with start 10 and last 12 gives 3
    // characters.
    Chars of(Marker marker) const {
        return text.substr(static_cast<size_t>(marker.start),
                           static_cast<size_t>(marker.last - marker.start + 1));
    }
};

void CXMLDocument::ParseHead(Scan& scan, int& pos) {
    Marker marker;
    // Passes over the processing instructions.
    while (scan.next(pos, marker)) {
        // The position stays in front of the marker that ends the head, so LoadFromString finds
        // that marker again.
        if (!CXMLParser::IsProperty(scan.of(marker))) return;
        pos = marker.last;
    }
}

CXMLNode* CXMLDocument::ParseBody(Scan& scan, Marker marker, int& pos, int depth, bool& tooDeep) {
    // The top-level node has depth 0, so 257 levels load and a further one sets tooDeep.
    if (depth > kMaxDepth) {
        tooDeep = true;
        return nullptr;
    }
    pos = marker.last;
    const Chars s = scan.of(marker);
    const int length = static_cast<int>(s.size());

    if (CXMLParser::IsCDATASection(s)) {
        auto* node = new CXMLNode(this, XML_NODE_CDATA);
        // The opening takes 9 characters and the closing 3: a section of 14 characters holds 2,
        // starting at offset 9.
        CXMLParser::SetChars(node->m_Text, CXMLParser::Part(s, 9, length - 12));
        return node;
    }
    if (CXMLParser::IsComment(s)) {
        auto* node = new CXMLNode(this, XML_NODE_COMMENT);
        // The delimiters take 4 + 3 characters; on a shorter marker the count would be negative,
        // so the text stays empty.
        if (length >= 7) CXMLParser::SetChars(node->m_Text, CXMLParser::Part(s, 4, length - 7));
        return node;
    }

    auto* node = new CXMLNode(_T(""), this, XML_NODE_ELEMENT);
    if (CXMLParser::IsStartingAndEnding(s)) {
        // The closing "/" belongs to neither the name nor the last attribute.
        CXMLParser::Broke(s.substr(0, s.size() - 2), node->m_Name, node->GetArguments(),
                          scan.pieces);
        return node;
    }
    if (!CXMLParser::IsStarting(s)) return node;  // an end tag: an element without name

    CXMLParser::Broke(s, node->m_Name, node->GetArguments(), scan.pieces);
    const int contentStart = pos + 1;
    for (;;) {
        Marker inner;
        if (!scan.next(pos, inner)) break;  // the element ends where the text ends
        const Chars t = scan.of(inner);
        if (!CXMLParser::IsStarting(t)) {
            // On an end tag of another name the position does not move, so the enclosing loop
            // meets it again: in <a><b></a> the </a> first ends b, then closes a.
            if (CXMLParser::Ends(t, node->m_Name, scan.pieces)) {
                pos = inner.last;
                // Only an element without children keeps its text: in <a>hi</a> the content starts
                // at 3 and the end tag at 5, which gives 2 characters. Text beside child nodes is
                // not stored.
                if (!node->HasChildNodes()) {
                    node->m_Type = XML_NODE_TEXT;
                    CXMLParser::SetChars(
                        node->m_Text,
                        CXMLParser::Part(scan.text, contentStart, inner.start - contentStart));
                }
            }
            // Another element's end tag is left for the enclosing element.
            break;
        }
        CXMLNode* child = ParseBody(scan, inner, pos, depth + 1, tooDeep);
        // Each enclosing call deletes its own unfinished node on the way out, so LoadFromString
        // appends nothing and the document stays empty.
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
    Scan scan{Chars(text), {}};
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

// Without a top-level element the result is the header alone, or an empty string when the header
// is switched off.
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
