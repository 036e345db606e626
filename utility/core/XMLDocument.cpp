#include "XMLDocument.h"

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

void CXMLDocument::ParseHead(int& pos) {
    CString marker;
    while (m_pParser->GetNextProperty(pos, marker) >= 0) {
    }
}

CXMLNode* CXMLDocument::ParseBody(int& pos, int depth, bool& tooDeep) {
    if (depth > kMaxDepth) {
        tooDeep = true;
        return nullptr;
    }
    CString marker;
    if (m_pParser->GetNextMarker(pos, marker) < 0) return nullptr;
    const int length = marker.GetLength();

    if (CXMLParser::IsCDATASection(marker)) {
        auto* node = new CXMLNode(this, XML_NODE_CDATA);
        node->SetTextData(marker.Mid(9, length - 12));
        return node;
    }
    if (CXMLParser::IsComment(marker)) {
        auto* node = new CXMLNode(this, XML_NODE_COMMENT);
        node->SetTextData(length >= 7 ? marker.Mid(4, length - 7) : CString());
        return node;
    }

    CString name;
    auto* node = new CXMLNode(_T(""), this, XML_NODE_ELEMENT);
    if (CXMLParser::IsStartingAndEnding(marker)) {
        // The closing "/" belongs to neither the name nor the last attribute.
        CXMLParser::Broke(marker.Left(length - 2) + _T(">"), name, node->GetArguments());
        node->SetNodeName(name);
        return node;
    }
    if (!CXMLParser::IsStarting(marker)) return node;  // an end tag: an element without name

    CXMLParser::Broke(marker, name, node->GetArguments());
    node->SetNodeName(name);
    const int contentStart = pos + 1;
    for (;;) {
        int next = pos;
        CString inner;
        const int start = m_pParser->GetNextMarker(next, inner);
        if (start < 0) break;  // the element ends where the text ends
        if (!CXMLParser::IsStarting(inner)) {
            CString endName;
            CDictionary ignored;
            CXMLParser::Broke(inner, endName, &ignored);
            if (CXMLParser::StringEnding(endName).CompareNoCase(name) == 0) {
                pos = next;
                if (!node->HasChildNodes()) {
                    node->SetNodeType(XML_NODE_TEXT);
                    node->SetTextData(m_pParser->Extract(contentStart, start - 1));
                }
            }
            // Another element's end tag is left for the enclosing element.
            break;
        }
        CXMLNode* child = ParseBody(pos, depth + 1, tooDeep);
        if (tooDeep) {
            delete node;
            return nullptr;
        }
        if (child) node->AddNode(child);
    }
    return node;
}

void CXMLDocument::LoadFromString(LPCTSTR text) {
    if (!text) return;
    m_DocumentNode.Clear();
    m_pParser->Assign(text);
    int pos = 0;
    ParseHead(pos);
    bool tooDeep = false;
    CXMLNode* node = ParseBody(pos, 0, tooDeep);
    if (node) m_DocumentNode.AddNode(node);
    m_pParser->Assign(_T(""));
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
