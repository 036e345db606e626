/*
 * Keeps an XML tree in memory and writes it out as indented text. A node is itself the array of
 * its children and deletes them when it goes; its attributes lie in a dictionary made with the
 * node. AddAttribute and SetText store the escaped form, GetAttribute and GetText undo it, and
 * Data writes what is stored as it stands, so text is escaped once, on its way in. SetTextData and
 * SetArguments bypass that step and take the stored form directly. Searches ignore case in names
 * and look at direct children only.
 */
#include "XMLNode.h"

#include "Dictionary.h"
#include "Utility.h"

namespace {

constexpr DWORD kKernelTag = 1;

bool SameName(const CString& a, LPCTSTR b) { return b && a.CompareNoCase(b) == 0; }

}  // namespace

CXMLNode::CXMLNode(CXMLDocumentAbstract* document, TXMLNodeType type)
    : CXMLNodeAbstract(document), m_pArguments(new CDictionary()), m_Type(type) {
    SetRelease(kKernelTag);
}

CXMLNode::CXMLNode(LPCTSTR name, CXMLDocumentAbstract* document, TXMLNodeType type)
    : CXMLNodeAbstract(name, document),
      m_pArguments(new CDictionary()),
      m_Name(name),
      m_Type(type) {
    SetRelease(kKernelTag);
}

CXMLNode::~CXMLNode() { Clear(); }

void CXMLNode::Clear() {
    // The array holds void pointers that went in as CXMLNode*, so they must come out as CXMLNode*:
    // with several base classes, a pointer to another base can hold a different address.
    for (INT_PTR i = 0; i < GetSize(); ++i) delete static_cast<CXMLNode*>(GetAt(i));
    RemoveAll();
}

CXMLNode* CXMLNode::GetNode(int index) const {
    if (index < 0 || index >= GetSize()) return nullptr;
    return static_cast<CXMLNode*>(GetAt(index));
}

CXMLNode* CXMLNode::Append(CXMLNode* child) {
    // The array grows by at most 1024 slots at a time, so an element of very many
    // children would be copied over and over: from 1024 on it grows by its own size.
    const INT_PTR size = GetSize();
    // The step changes only at powers of two: 1024 & 1023 is 0, so 1024 children set a step of
    // 1024, and the next change comes at 2048. Passing the present size keeps the elements and
    // alters the step alone.
    if (size >= 1024 && (size & (size - 1)) == 0) SetSize(size, size);
    // From here the parent owns the child and Clear deletes it, so a child must not sit in two
    // parents.
    CPtrArray::Add(child);
    return child;
}

int CXMLNode::AttributeIndex(LPCTSTR name) const {
    if (!name) return -1;
    for (int i = 0; i < m_pArguments->GetCount(); ++i)
        if (m_pArguments->GetItem(i)->GetKey().CompareNoCase(name) == 0) return i;
    return -1;
}

// ---- the node interface

int CXMLNode::AddAttribute(LPCTSTR name, LPCTSTR value) {
    const CString escaped = ToXMLFormat(value);
    const int index = AttributeIndex(name);
    if (index >= 0) {
        // Only the value is replaced: adding "ID" after "Id" keeps the entry's place and its
        // spelling "Id".
        m_pArguments->GetItem(index)->SetValue(escaped);
        return index;
    }
    return m_pArguments->Add(name ? name : _T(""), escaped);
}

CXMLNodeAbstract* CXMLNode::AddCDATA(LPCTSTR text) {
    if (!text) return nullptr;
    auto* node = new CXMLNode(GetDocument(), XML_NODE_CDATA);
    node->m_Text = text;
    return Append(node);
}

CXMLNodeAbstract* CXMLNode::AddComment(LPCTSTR text) {
    if (!text) return nullptr;
    auto* node = new CXMLNode(GetDocument(), XML_NODE_COMMENT);
    node->m_Text = text;
    return Append(node);
}

CXMLNodeAbstract* CXMLNode::AddNode(LPCTSTR name) {
    return Append(new CXMLNode(name ? name : _T(""), GetDocument(), XML_NODE_ELEMENT));
}

CXMLNodeAbstract* CXMLNode::AddNode(CXMLNodeAbstract* node) {
    // Nodes of another kernel are never mixed into this tree.
    auto* child = dynamic_cast<CXMLNode*>(node);
    // Null means the node was not taken over and the caller still owns it. A null argument ends
    // here too.
    if (!child) return nullptr;
    return Append(child);
}

CXMLNodeAbstract* CXMLNode::AddProcessingInstruction() { return nullptr; }

CXMLNodeAbstract* CXMLNode::AddValue(LPCTSTR name, LPCTSTR text) {
    if (!name || !text) return nullptr;
    // One node carries both name and text, with no text child below it. Because it starts as
    // XML_NODE_TEXT, SetText escapes the text.
    auto* node = new CXMLNode(name, GetDocument(), XML_NODE_TEXT);
    node->SetText(text);
    return Append(node);
}

CXMLNodeAbstract* CXMLNode::At(int index) { return GetNode(index); }

int CXMLNode::AttributeCount() { return m_pArguments->GetCount(); }

bool CXMLNode::ContainsAttribute(LPCTSTR name, LPCTSTR value) {
    const int index = AttributeIndex(name);
    return index >= 0 && value &&
           m_pArguments->GetItem(index)->GetValue().CompareNoCase(value) == 0;
}

bool CXMLNode::ContainsAttribute(LPCTSTR name) { return AttributeIndex(name) >= 0; }

CString CXMLNode::GetAttribute(LPCTSTR name) {
    const int index = AttributeIndex(name);
    if (index < 0) return CString();
    return FromXMLFormat(m_pArguments->GetItem(index)->GetValue());
}

CString CXMLNode::GetAttribute(int index) {
    if (index < 0 || index >= m_pArguments->GetCount()) return CString();
    return m_pArguments->GetItem(index)->GetKey();
}

bool CXMLNode::GetAttributes(CDictionary* attributes) {
    if (!attributes) return false;
    attributes->Clear();
    for (int i = 0; i < m_pArguments->GetCount(); ++i) {
        CDictionaryItem* item = m_pArguments->GetItem(i);
        attributes->Add(item->GetKey(), FromXMLFormat(item->GetValue()));
    }
    return attributes->GetCount() > 0;
}

bool CXMLNode::HasAttributes() { return AttributeCount() > 0; }

bool CXMLNode::HasChildNodes() { return GetSize() > 0; }

int CXMLNode::NodeCount() { return GetCount(); }

CString CXMLNode::NodeValue() { return m_Text; }

CXMLNodeAbstract* CXMLNode::SearchNode(int n, LPCTSTR name) {
    int position = n;
    return SearchNodeEx(position, name);
}

CXMLNodeAbstract* CXMLNode::SearchNode(LPCTSTR name) { return SearchNode(0, name); }

// On entry n counts matching children from 0; on return it is the position among all children.
// With children a, b, a and the name a, n = 1 passes over the first a, finds the second and comes
// back as 2. Too few matches give -1.
CXMLNodeAbstract* CXMLNode::SearchNodeEx(int& n, LPCTSTR name) {
    int seen = 0;
    for (int i = 0; i < GetCount(); ++i) {
        CXMLNode* child = GetNode(i);
        if (!SameName(child->m_Name, name)) continue;
        if (seen++ == n) {
            n = i;
            return child;
        }
    }
    n = -1;
    return nullptr;
}

CString CXMLNode::XMLString() { return Data(0); }

CString CXMLNode::GetNodeName() { return m_Name; }

TXMLNodeType CXMLNode::GetNodeType() { return m_Type; }

CString CXMLNode::GetText() { return m_Type == XML_NODE_TEXT ? FromXMLFormat(m_Text) : m_Text; }

void CXMLNode::SetNodeName(LPCTSTR name) { m_Name = name ? name : _T(""); }

void CXMLNode::SetNodeType(TXMLNodeType type) { m_Type = type; }

void CXMLNode::SetText(LPCTSTR text) {
    // The type must change before the next line, which escapes only for XML_NODE_TEXT. Comment and
    // CDATA nodes keep their type, and their text stays unescaped.
    if (m_Type == XML_NODE_ELEMENT) m_Type = XML_NODE_TEXT;
    m_Text = m_Type == XML_NODE_TEXT ? ToXMLFormat(text) : CString(text ? text : _T(""));
}

// ---- kernel 0's own

bool CXMLNode::IsNode() const { return GetSize() > 0; }

bool CXMLNode::IsNode(LPCTSTR name) const { return IsNode() && SameName(m_Name, name); }

bool CXMLNode::IsValue(LPCTSTR text) const {
    return m_Type == XML_NODE_TEXT && text && m_Text.CompareNoCase(text) == 0;
}

// For a value element the text must arrive escaped already, since GetText unescapes it and Data
// writes it unchanged.
void CXMLNode::SetTextData(LPCTSTR text) { m_Text = text ? text : _T(""); }

void CXMLNode::SetArguments(CDictionary* arguments) {
    if (arguments == m_pArguments.get()) return;
    m_pArguments->Copy(arguments);
}

int CXMLNode::FindNode(LPCTSTR name, CDictionary* filter) { return FindNodeEx(0, name, filter); }

int CXMLNode::FindNodeEx(int n, LPCTSTR name, CDictionary* filter) {
    int seen = 0;
    for (int i = 0; i < GetCount(); ++i) {
        CXMLNode* child = GetNode(i);
        if (!SameName(child->m_Name, name)) continue;
        if (filter && !child->m_pArguments->EqualsNoCase(filter)) continue;
        // The result is the position among all children, while n counts only those that pass both
        // tests.
        if (seen++ == n) return i;
    }
    return -1;
}

bool CXMLNode::NodeExists(LPCTSTR name, CDictionary* filter) {
    return FindNode(name, filter) != -1;
}

CString CXMLNode::Data(int indent) {
    const CString prefix(_T(' '), indent * 2);
    CString out;
    switch (m_Type) {
        case XML_NODE_ELEMENT: {
            const CString attributes = m_pArguments->ExtendedParams();
            out.Format(_T("%s<%s%s>"), prefix, m_Name, attributes);
            out += _T("\r\n");
            for (int i = 0; i < GetCount(); ++i) {
                // A piece ends without a line end, so the parent adds one after each child.
                out += GetNode(i)->Data(indent + 1);
                out += _T("\r\n");
            }
            out.AppendFormat(_T("%s</%s>"), prefix, m_Name);
            break;
        }
        case XML_NODE_COMMENT:
            out.Format(_T("%s<!--%s-->"), prefix, m_Text);
            break;
        case XML_NODE_TEXT: {
            const CString attributes = m_pArguments->ExtendedParams();
            // The stored text is already escaped; escaping it here again would change what a
            // reader gets back.
            out.Format(_T("%s<%s%s>%s</%s>"), prefix, m_Name, attributes, m_Text, m_Name);
            break;
        }
        case XML_NODE_CDATA:
            out.Format(_T("%s<![CDATA[%s]]>"), prefix, m_Text);
            break;
        default:
            break;
    }
    return out;
}
