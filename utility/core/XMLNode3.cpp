/*
 * Puts the abstract node interface over one MSXML DOM node: calls become COM calls, and strings
 * are converted between CString and BSTR on the way. A wrapper owns one reference to its DOM node,
 * and At and the searches make a new wrapper for each result, so two wrappers may stand for the
 * same node and the caller has to release what it gets. New DOM nodes come from the owning
 * CXMLDocument3 and are then appended. A wrapper without a DOM node is allowed; its getters answer
 * with empty values. COM failures end as null, empty or false results, some of them traced.
 */
#include "XMLNode3.h"

#include <Tracelor.h>

#include <type_traits>

#include "Dictionary.h"
#include "XMLDocument3.h"
#include "XMLNodeRef.h"

namespace {

// The length of text's leading run of ASCII characters (1 to 127): when it reaches
// the terminator, the text reads the same in every code page and is taken over
// character by character; other text goes through the code page.
template <class Char>
size_t AsciiLength(const Char* text) {
    size_t length = 0;
    // Subtracting 1 from an unsigned value lets one comparison reject both ends: 0 wraps to the
    // largest value, 127 becomes 126 and passes, 128 becomes 127 and stops the loop.
    while (static_cast<unsigned>(static_cast<std::make_unsigned_t<Char>>(text[length])) - 1 < 0x7F)
        ++length;
    return length;
}

_bstr_t ToBstr(LPCTSTR text) {
    const TCHAR* chars = text ? text : _T("");
    const size_t length = AsciiLength(chars);
    // The scan stopped before the terminator, so a character outside ASCII is present and the
    // whole text is converted through the code page.
    if (chars[length] != 0) return _bstr_t(CStringW(chars).GetString());
    // With a null source the call only allocates: room for the characters plus a terminator that
    // it sets itself. An empty text gives a valid BSTR of length 0.
    BSTR ascii = SysAllocStringLen(nullptr, static_cast<UINT>(length));
    if (!ascii) _com_issue_error(E_OUTOFMEMORY);
    for (size_t i = 0; i < length; ++i) ascii[i] = static_cast<WCHAR>(chars[i]);
    // The false makes the _bstr_t take over the BSTR; with true it would copy it, and the one
    // allocated here would leak.
    return _bstr_t(ascii, false);
}

CString FromWide(const WCHAR* chars) {
    if (!chars) return CString();
    const size_t length = AsciiLength(chars);
    if (chars[length] != 0) return CString(chars);
    CString ascii;
    TCHAR* out = ascii.GetBufferSetLength(static_cast<int>(length));
    for (size_t i = 0; i < length; ++i) out[i] = static_cast<TCHAR>(chars[i]);
    // The length is already known, so it is passed along instead of being searched for in the
    // buffer.
    ascii.ReleaseBufferSetLength(static_cast<int>(length));
    return ascii;
}

CString FromBstr(const _bstr_t& text) { return FromWide(static_cast<const WCHAR*>(text)); }

// Whether a node's name equals name ignoring case, as CString::CompareNoCase tells
// after FromBstr: ASCII letters fold, everything else compares as it is. While both
// are ASCII that is decided here; past the first other character, by the two.
bool SameNameNoCase(const WCHAR* nodeName, LPCTSTR name) {
    // A null BSTR stands for an empty string, so a null node name is compared as one. The other
    // name must not be null, as the loop reads it at once.
    const WCHAR* x = nodeName ? nodeName : u"";
    for (const TCHAR* y = name;; ++x, ++y) {
        const unsigned cx = *x, cy = static_cast<std::make_unsigned_t<TCHAR>>(*y);
        // This test has to come before the folding, which is right for ASCII only. The fallback
        // compares the full strings from their start again, so nothing decided so far is carried
        // over.
        if (cx >= 0x80 || cy >= 0x80) return FromWide(nodeName).CompareNoCase(name) == 0;
        // The subtraction is unsigned, so characters below 'A' wrap to large values and fail the
        // test: 'B' gives 1 and becomes 'b', '1' wraps and '[' gives 26, so both stay as they are.
        const unsigned lx = cx - 'A' < 26 ? cx + 0x20 : cx, ly = cy - 'A' < 26 ? cy + 0x20 : cy;
        if (lx != ly) return false;
        // Both characters are equal here, so a zero means both names ended together. Names of
        // different length already fail one line up: "ab" against "abc" compares 0 with 'c'.
        if (cx == 0) return true;
    }
}

// The names the DOM gives every node of the kinds named after their kind; null for
// the other kinds.
const WCHAR* KindName(MSXML2::DOMNodeType type) {
    switch (type) {
        case MSXML2::NODE_TEXT:
            return u"#text";
        case MSXML2::NODE_CDATA_SECTION:
            return u"#cdata-section";
        case MSXML2::NODE_COMMENT:
            return u"#comment";
        default:
            return nullptr;
    }
}

TXMLNodeType MapType(MSXML2::DOMNodeType type) {
    switch (type) {
        case MSXML2::NODE_ELEMENT:
            return XML_NODE_ELEMENT;
        case MSXML2::NODE_ATTRIBUTE:
            return XML_NODE_ATTRIBUTE;
        case MSXML2::NODE_TEXT:
            return XML_NODE_TEXT;
        case MSXML2::NODE_CDATA_SECTION:
            return XML_NODE_CDATA;
        case MSXML2::NODE_PROCESSING_INSTRUCTION:
            return XML_NODE_PROCESSING_INSTRUCTION;
        case MSXML2::NODE_COMMENT:
            return XML_NODE_COMMENT;
        case MSXML2::NODE_DOCUMENT:
            return XML_NODE_DOCUMENT;
        case MSXML2::NODE_DOCUMENT_TYPE:
            return XML_NODE_DOCUMENT_TYPE;
        default:
            return XML_NODE_UNKNOWN;
    }
}

// Null when the document is null or belongs to another kernel; callers must test for it.
CXMLDocument3* Owner(CXMLDocumentAbstract* document) {
    return dynamic_cast<CXMLDocument3*>(document);
}

}  // namespace

CXMLNode3::CXMLNode3(CXMLDocumentAbstract* document, TXMLNodeType type)
    : CXMLNode3(nullptr, document) {
    // The delegated constructor has already set the tag, the count and the release flag, so only
    // the DOM node is left to fill in. Its reference now belongs to the wrapper. Without an owning
    // CXMLDocument3 the node stays null.
    if (CXMLDocument3* owner = Owner(document)) m_pNode = owner->NewMSXMLNode(_T(""), type);
}

CXMLNode3::CXMLNode3(LPCTSTR name, CXMLDocumentAbstract* document, TXMLNodeType type)
    : CXMLNode3(nullptr, document) {
    if (CXMLDocument3* owner = Owner(document)) m_pNode = owner->NewMSXMLNode(name, type);
}

// Takes over the caller's reference to the DOM node without adding one, so a caller holding a
// borrowed pointer must call AddRef first. The wrapper starts with a count of 1, which belongs to
// whoever created it.
CXMLNode3::CXMLNode3(MSXML2::IXMLDOMNode* node, CXMLDocumentAbstract* document)
    : CXMLNodeAbstract(document), m_pNode(node) {
    SetRelease(kKernelTag);
    SetRefCount(1);
    SetReleaseComObject(true);
}

CXMLNode3::~CXMLNode3() {
    DropChildren();
    // With the release flag off, the DOM reference is left to its other holder; Free does not
    // delete such a wrapper either.
    if (m_pNode && GetReleaseComObject()) m_pNode->Release();
    m_pNode = nullptr;
}

void CXMLNode3::Free() {
    // Only the last reference deletes: a reference taken with AddRef stays valid.
    if (GetReleaseComObject() && GetRefCount() <= 0) delete this;
}

// The returned list is borrowed: either the wrapper keeps it in m_pChildren or the caller's fresh
// does. So fresh must live as long as the list is used, and the caller must not release the
// result. Document nodes get a new list on each call.
MSXML2::IXMLDOMNodeList* CXMLNode3::Children(MSXML2::IXMLDOMNodeListPtr& fresh) {
    if (m_pChildren) return m_pChildren;
    if (!m_pNode || FAILED(m_pNode->get_childNodes(&fresh)) || !fresh) return nullptr;
    MSXML2::DOMNodeType type = MSXML2::NODE_INVALID;
    if (SUCCEEDED(m_pNode->get_nodeType(&type)) && type != MSXML2::NODE_DOCUMENT)
        m_pChildren = fresh.Detach();
    return m_pChildren ? m_pChildren : fresh.GetInterfacePtr();
}

void CXMLNode3::DropChildren() {
    if (m_pChildren) m_pChildren->Release();
    m_pChildren = nullptr;
}

// The new wrapper takes over the reference passed in, so a smart pointer must be detached before
// its node is given here. Null gives null, which lets callers pass on an empty result.
CXMLNodeAbstract* CXMLNode3::Wrap(MSXML2::IXMLDOMNode* node) {
    return node ? new CXMLNode3(node, GetDocument()) : nullptr;
}

// QueryInterface adds a reference that the caller must release. Comments, texts and the document
// have no element interface and give null, so the attribute methods treat them as nodes without
// attributes.
MSXML2::IXMLDOMElement* CXMLNode3::Element() {
    if (!m_pNode) return nullptr;
    MSXML2::IXMLDOMElement* element = nullptr;
    if (FAILED(m_pNode->QueryInterface(MSXML2::IID_IXMLDOMElement,
                                       reinterpret_cast<void**>(&element))))
        return nullptr;
    return element;
}

CXMLNodeAbstract* CXMLNode3::AppendNew(LPCTSTR name, TXMLNodeType type) {
    CXMLNodeAbstract* child = CreateNode(name, type);
    return child ? AddNode(child) : nullptr;
}

// ---- attributes

int CXMLNode3::AddAttribute(LPCTSTR name, LPCTSTR value) {
    // The result is a status, not a position as in kernel 0: -1 for a missing argument, 1 when
    // MSXML refuses the attribute, otherwise 0.
    if (!name || !value) return -1;
    // The false attaches the reference Element already added; without it the smart pointer would
    // add a second one that nobody releases.
    MSXML2::IXMLDOMElementPtr element(Element(), false);
    if (!element) return 0;
    // The value goes in unescaped: the DOM holds plain text and escapes it when XML is written. An
    // attribute of that name is overwritten.
    if (FAILED(element->setAttribute(ToBstr(name), _variant_t(ToBstr(value))))) {
        XMLComTrace(_T("setAttribute()"));
        return 1;
    }
    return 0;
}

int CXMLNode3::AttributeCount() {
    MSXML2::IXMLDOMElementPtr element(Element(), false);
    if (!element) return 0;
    MSXML2::IXMLDOMNamedNodeMapPtr attributes;
    if (FAILED(element->get_attributes(&attributes)) || !attributes) {
        XMLComTrace(_T("get_attributes"));
        return 0;
    }
    long length = 0;
    if (FAILED(attributes->get_length(&length))) {
        XMLComTrace(_T("get_length"));
        return 0;
    }
    return static_cast<int>(length);
}

bool CXMLNode3::ContainsAttribute(LPCTSTR name, LPCTSTR value) {
    if (!name || !value) return false;
    return GetAttribute(name).CompareNoCase(value) == 0;
}

bool CXMLNode3::ContainsAttribute(LPCTSTR name) { return !GetAttribute(name).IsEmpty(); }

CString CXMLNode3::GetAttribute(LPCTSTR name) {
    if (!name) return CString();
    MSXML2::IXMLDOMElementPtr element(Element(), false);
    if (!element) return CString();
    MSXML2::IXMLDOMNamedNodeMapPtr attributes;
    if (FAILED(element->get_attributes(&attributes)) || !attributes) return CString();
    MSXML2::IXMLDOMNodePtr attribute;
    // A missing attribute is no failed call: MSXML answers S_FALSE with a null pointer, so both
    // tests are needed. Unlike in kernel 0, the case of the name matters.
    if (FAILED(attributes->getNamedItem(ToBstr(name), &attribute)) || !attribute) return CString();
    _variant_t value;
    if (FAILED(attribute->get_nodeValue(&value))) return CString();
    return FromBstr(_bstr_t(value));
}

CString CXMLNode3::GetAttribute(int index) {
    MSXML2::IXMLDOMElementPtr element(Element(), false);
    if (!element || index < 0) return CString();
    MSXML2::IXMLDOMNamedNodeMapPtr attributes;
    if (FAILED(element->get_attributes(&attributes)) || !attributes) return CString();
    MSXML2::IXMLDOMNodePtr attribute;
    if (FAILED(attributes->get_item(index, &attribute)) || !attribute) return CString();
    _bstr_t name;
    if (FAILED(attribute->get_nodeName(name.GetAddress()))) return CString();
    return FromBstr(name);
}

bool CXMLNode3::GetAttributes(CDictionary* attributes) {
    if (!attributes) return false;
    attributes->Clear();
    const int count = AttributeCount();
    for (int i = 0; i < count; ++i) {
        const CString name = GetAttribute(i);
        // An index yields only a name, so each value takes a second lookup by that name.
        attributes->Add(name, GetAttribute(name));
    }
    return attributes->GetCount() > 0;
}

bool CXMLNode3::HasAttributes() { return AttributeCount() > 0; }

// ---- children

CXMLNodeAbstract* CXMLNode3::AddCDATA(LPCTSTR text) {
    CXMLNodeAbstract* child = AppendNew(_T(""), XML_NODE_CDATA);
    // The text may follow the append, because the wrapper and the tree share the same DOM node. A
    // null text leaves the new section empty but still in place.
    if (child) child->SetText(text);
    return child;
}

CXMLNodeAbstract* CXMLNode3::AddComment(LPCTSTR text) {
    CXMLNodeAbstract* child = AppendNew(_T(""), XML_NODE_COMMENT);
    if (child) child->SetText(text);
    return child;
}

CXMLNodeAbstract* CXMLNode3::AddNode(LPCTSTR name) { return AppendNew(name, XML_NODE_ELEMENT); }

CXMLNodeAbstract* CXMLNode3::AddNode(CXMLNodeAbstract* node) {
    if (!node) return nullptr;
    // The tag must be checked before the static_cast below, which is valid only for nodes of this
    // kernel. A node of another kernel is handed back and the tree stays unchanged.
    if (node->GetRelease() != kKernelTag) return node;
    node->SetDebugValue(GetDebugValue());
    auto* child = static_cast<CXMLNode3*>(node);
    if (!m_pNode) {
        XMLComTrace(_T("AddNode [m_pNode = NULL]"));
        return node;
    }
    if (child->m_pNode) {
        MSXML2::IXMLDOMNodePtr appended;
        // The DOM tree holds its own reference to the child, so the wrapper keeps its reference
        // and must still be released. The smart pointer drops the extra one returned by the call.
        m_pNode->appendChild(child->m_pNode, &appended);
    }
    return node;
}

CXMLNodeAbstract* CXMLNode3::AddProcessingInstruction() {
    return AppendNew(_T("xml"), XML_NODE_PROCESSING_INSTRUCTION);
}

CXMLNodeAbstract* CXMLNode3::AddValue(LPCTSTR name, LPCTSTR text) {
    if (!name || !text) return nullptr;
    // The value is an element with a text node below it, so GetNodeType reports XML_NODE_ELEMENT,
    // where kernel 0 reports XML_NODE_TEXT.
    CXMLNodeAbstract* child = CreateNode(name, XML_NODE_ELEMENT);
    if (!child) return nullptr;
    child->SetText(text);
    return AddNode(child);
}

CXMLNodeAbstract* CXMLNode3::At(int index) {
    // A node without children gives an empty list: no item at any index.
    if (!m_pNode || index < 0) return nullptr;
    MSXML2::IXMLDOMNodeListPtr fresh;
    MSXML2::IXMLDOMNodeList* children = Children(fresh);
    if (!children) return nullptr;
    MSXML2::IXMLDOMNode* child = nullptr;
    // An index past the end succeeds with a null child, which Wrap turns into a null result.
    if (FAILED(children->get_item(index, &child))) return nullptr;
    return Wrap(child);
}

bool CXMLNode3::HasChildNodes() {
    if (!m_pNode) return false;
    VARIANT_BOOL has = VARIANT_FALSE;
    return SUCCEEDED(m_pNode->hasChildNodes(&has)) && has != VARIANT_FALSE;
}

int CXMLNode3::NodeCount() {
    // A node without children needs no list to tell.
    if (!CXMLNode3::HasChildNodes()) return 0;
    MSXML2::IXMLDOMNodeListPtr fresh;
    MSXML2::IXMLDOMNodeList* children = Children(fresh);
    if (!children) return 0;
    long length = 0;
    if (FAILED(children->get_length(&length))) return 0;
    return static_cast<int>(length);
}

CString CXMLNode3::NodeValue() {
    if (!m_pNode) return CString();
    _variant_t value;
    // Elements and documents have no value of their own and give VT_NULL, whose conversion to
    // _bstr_t would throw.
    if (FAILED(m_pNode->get_nodeValue(&value)) || value.vt == VT_NULL || value.vt == VT_EMPTY)
        return CString();
    return FromBstr(_bstr_t(value));
}

CXMLNodeAbstract* CXMLNode3::SearchNode(int n, LPCTSTR name) {
    int position = n;
    return SearchNodeEx(position, name);
}

CXMLNodeAbstract* CXMLNode3::SearchNode(LPCTSTR name) { return SearchNode(0, name); }

// Here n counts matching direct children from 0, and it becomes -1 when the search fails. With
// children a, a text and another a, the name a and n = 1 give the third child.
CXMLNodeAbstract* CXMLNode3::SearchNodeEx(int& n, LPCTSTR name) {
    if (!m_pNode || !name) {
        n = -1;
        return nullptr;
    }
    MSXML2::IXMLDOMNodeListPtr fresh;
    MSXML2::IXMLDOMNodeList* children = Children(fresh);
    long length = 0;
    if (!children || FAILED(children->get_length(&length))) {
        n = -1;
        return nullptr;
    }
    int matches = 0;
    for (long i = 0; i < length; ++i) {
        MSXML2::IXMLDOMNodePtr child;
        // An unreadable child ends the whole search: skipping it could make the count of matches
        // point at the wrong node.
        if (FAILED(children->get_item(i, &child)) || !child) {
            n = -1;
            return nullptr;
        }
        // Text, CDATA and comments are named after their kind: no name to ask for.
        MSXML2::DOMNodeType type = MSXML2::NODE_INVALID;
        // Comparing against the fixed name saves a COM call and a string allocation for each such
        // child. If the type can't be read, kind is null and the name is asked for after all.
        const WCHAR* kind = SUCCEEDED(child->get_nodeType(&type)) ? KindName(type) : nullptr;
        bool same = false;
        if (kind) {
            same = SameNameNoCase(kind, name);
        } else {
            _bstr_t childName;
            if (FAILED(child->get_nodeName(childName.GetAddress()))) {
                n = -1;
                return nullptr;
            }
            same = SameNameNoCase(static_cast<const WCHAR*>(childName), name);
        }
        if (!same) continue;
        // Detach hands the reference to the wrapper. Children passed over are released by the
        // smart pointer at the end of each round.
        if (matches++ == n) return Wrap(child.Detach());
    }
    n = -1;
    return nullptr;
}

// ---- texts

CString CXMLNode3::XMLString() {
    if (!m_pNode) return CString();
    _bstr_t xml;
    if (FAILED(m_pNode->get_xml(xml.GetAddress()))) {
        XMLComTrace(_T("get_xml()"));
        return CString();
    }
    return FromBstr(xml);
}

CString CXMLNode3::GetNodeName() {
    if (!m_pNode) return CString();
    _bstr_t name;
    if (FAILED(m_pNode->get_nodeName(name.GetAddress()))) {
        XMLComTrace(_T("get_nodeName()"));
        return CString();
    }
    return FromBstr(name);
}

TXMLNodeType CXMLNode3::GetNodeType() {
    if (!m_pNode) return XML_NODE_UNKNOWN;
    MSXML2::DOMNodeType type = MSXML2::NODE_INVALID;
    if (FAILED(m_pNode->get_nodeType(&type))) {
        XMLComTrace(_T("get_nodeType"));
        return XML_NODE_UNKNOWN;
    }
    return MapType(type);
}

CString CXMLNode3::GetText() {
    if (!m_pNode) return CString();
    _bstr_t text;
    // For an element, MSXML joins the texts of everything below it, with entities already
    // resolved.
    if (FAILED(m_pNode->get_text(text.GetAddress()))) return CString();
    return FromBstr(text);
}

// Gives the same text as XMLString, but a failure is not traced.
CString CXMLNode3::GetXml() {
    if (!m_pNode) return CString();
    _bstr_t xml;
    if (FAILED(m_pNode->get_xml(xml.GetAddress()))) return CString();
    return FromBstr(xml);
}

// The DOM fixes a node's name and type when it is created, so this setter and the next do nothing.
void CXMLNode3::SetNodeName(LPCTSTR) {}

void CXMLNode3::SetNodeType(TXMLNodeType) {}

void CXMLNode3::SetText(LPCTSTR text) {
    if (!text || !m_pNode) return;
    // On an element this replaces all its children with a single text node. An empty string
    // therefore empties it, while a null text changes nothing.
    if (FAILED(m_pNode->put_text(ToBstr(text)))) XMLComTrace(_T("put_text"));
}

// ---- XPath and XSLT

bool CXMLNode3::selectNodes(LPCTSTR xpath, CArray<CXMLNodeAbstract*, CXMLNodeAbstract*>* nodes) {
    const CStringW expression(xpath ? xpath : _T(""));
    MSXML2::IXMLDOMNodeListPtr selected;
    // Only an expression MSXML rejects, or missing input, fails here. One that matches nothing
    // gives an empty list, and the method returns true.
    if (!m_pNode || !xpath || FAILED(m_pNode->selectNodes(ToBstr(xpath), &selected)) || !selected) {
        TracePrintfW("Basewerk", u"CXMLNode3::selectNodes : Wrong XSL expression : %s",
                     expression.GetString());
        return false;
    }
    long length = 0;
    selected->get_length(&length);
    for (long i = 0; i < length; ++i) {
        MSXML2::IXMLDOMNode* item = nullptr;
        if (FAILED(selected->get_item(i, &item)) || !item) {
            DebugPrintfW("Basewerk", u"%s",
                         u"CXMLNode3::selectNodes : a bug was detected, see source code");
            continue;
        }
        CXMLNodeAbstract* wrapper = Wrap(item);
        // Each wrapper goes to the caller with one reference to release, and entries already in
        // the array stay there. Without an array the wrapper is released at once, so the call only
        // tells whether the expression works.
        if (nodes)
            nodes->Add(wrapper);
        else
            wrapper->Release();
    }
    return true;
}

CXMLNodeAbstract* CXMLNode3::selectSingleNode(LPCTSTR xpath) {
    MSXML2::IXMLDOMNode* selected = nullptr;
    // No match is a successful call with a null node, so it ends in the same trace and null result
    // as a faulty expression.
    if (!m_pNode || !xpath || FAILED(m_pNode->selectSingleNode(ToBstr(xpath), &selected)) ||
        !selected) {
        const CStringW expression(xpath ? xpath : _T(""));
        TracePrintfW("Basewerk", u"CXMLNode3::selectSingleNode : Wrong XSL expression : %s",
                     expression.GetString());
        return nullptr;
    }
    return Wrap(selected);
}

bool CXMLNode3::transformNode(CXMLDocumentAbstract* styleSheet, CString* result) {
    if (!styleSheet || !m_pNode) return false;
    CXMLNodeRef root(styleSheet->Root());
    // The sheet points at the object root refers to, so root has to stay in scope until the
    // transformation is done. A style sheet of another kernel fails the cast and gives false.
    auto* sheet = dynamic_cast<CXMLNode3*>(root.p);
    if (!sheet || !sheet->m_pNode) return false;
    _bstr_t output;
    if (FAILED(m_pNode->transformNode(sheet->m_pNode, output.GetAddress()))) return false;
    if (result) *result = FromBstr(output);
    return true;
}

bool CXMLNode3::SetSelectionNamespaces(LPCTSTR namespaces) {
    CXMLDocument3* owner = Owner(GetDocument());
    if (!owner || !owner->GetMSXMLDocRaw()) return false;
    // The property belongs to the document, so it affects later XPath calls on all its nodes and
    // replaces the earlier setting. The text is a list of declarations such as xmlns:a='urn:x',
    // after which an expression can use the prefix a.
    return SUCCEEDED(owner->GetMSXMLDocRaw()->setProperty(_bstr_t(u"SelectionNamespaces"),
                                                          _variant_t(ToBstr(namespaces))));
}
