/*
 * Builds, searches and writes a tree of XML nodes. Text taken as LPCTSTR goes through
 * convertString, and new nodes go through appendChild, which sets the parent and makes it the
 * owner; the raw pointers handed back are not the caller's to free. An element's text is the value
 * of a text or CDATA child in first place, which NodeValue reads, not a value of its own. Writing
 * runs from toString through elementToString into one growing std::u16string, which becomes a
 * library string once, at the end.
 */
#include "XMLNodeAdv.h"

#include <algorithm>
#include <climits>

#include "Dictionary.h"
#include "XMLDocumentAdv.h"

namespace {

const WCHAR kLineEnd[] = u"\r\n";

bool IsEmpty(const _WideString& text) { return text.get_length() == 0; }

void Append(std::u16string& out, const _WideString& text) {
    if (text.getData()) out.append(text.getData(), static_cast<size_t>(text.get_length()));
}

}  // namespace

// ---- attributes

_WideString CXMLNodeAdv::CXMLAttribute::toString() const {
    std::u16string text;
    appendTo(text);
    return toWideString(text);
}

// The name goes out as it is, while the value is escaped, because a double quote inside it would
// otherwise end the value early.
void CXMLNodeAdv::CXMLAttribute::appendTo(std::u16string& out) const {
    Append(out, m_Name);
    out += u"=\"";
    escapeInto(out, m_Value);
    out += u"\"";
}

const CXMLNodeAdv::CXMLAttribute* CXMLNodeAdv::CXMLNamedNodeMap::get_item(int index) const {
    // This check also serves the lookups by name: indexOf gives -1 for a missing name, and -1
    // becomes null here.
    if (index < 0 || index >= get_count()) return nullptr;
    return &m_Items[static_cast<size_t>(index)];
}

CXMLNodeAdv::CXMLAttribute* CXMLNodeAdv::CXMLNamedNodeMap::get_item(int index) {
    if (index < 0 || index >= get_count()) return nullptr;
    return &m_Items[static_cast<size_t>(index)];
}

int CXMLNodeAdv::CXMLNamedNodeMap::indexOf(const WCHAR* name) const {
    if (!name) return -1;
    for (size_t i = 0; i < m_Items.size(); ++i)
        if (m_Items[i].get_name().compareNoCase(name) == 0) return static_cast<int>(i);
    return -1;
}

const CXMLNodeAdv::CXMLAttribute* CXMLNodeAdv::CXMLNamedNodeMap::getNamedItem(
    const WCHAR* name) const {
    return get_item(indexOf(name));
}

CXMLNodeAdv::CXMLAttribute* CXMLNodeAdv::CXMLNamedNodeMap::getNamedItem(const WCHAR* name) {
    return get_item(indexOf(name));
}

void CXMLNodeAdv::CXMLNamedNodeMap::addOrReplace(const _WideString& name,
                                                 const _WideString& value) {
    if (CXMLAttribute* existing = getNamedItem(name.getData() ? name.getData() : u"")) {
        // The attribute keeps its place and the spelling of its name: setting ID where id exists
        // changes only the value of id.
        existing->set_value(value);
        return;
    }
    m_Items.emplace_back(name, value);
}

void CXMLNodeAdv::CXMLNamedNodeMap::append(_WideString&& name, _WideString&& value) {
    m_Items.emplace_back(std::move(name), std::move(value));
}

// ---- the node

CXMLNodeAdv::CXMLNodeAdv(CXMLDocumentAbstract* document, TXMLNodeType type)
    : CXMLNodeAdv(nullptr, document, type) {}

// The cast gives null for a document of another class, while the base class still receives the
// document as passed. Without a document node, AddNode(CXMLNodeAbstract*) refuses to take this
// node.
CXMLNodeAdv::CXMLNodeAdv(const WCHAR* name, CXMLDocumentAbstract* document, TXMLNodeType type)
    : CXMLNodeAbstract(document),
      m_pDocumentNode(dynamic_cast<CXMLDocumentAdv*>(document)),
      m_NodeName(name ? name : u""),
      m_NodeValue(u""),
      m_NodeType(type) {}

CXMLNodeAdv::CXMLNodeAdv(_WideString&& name, CXMLDocumentAdv* document, TXMLNodeType type)
    : CXMLNodeAbstract(document),
      m_pDocumentNode(document),
      m_NodeName(std::move(name)),
      m_NodeValue(u""),
      m_NodeType(type) {}

// Children are taken down level by level from a work list, so that destroying a
// tree never recurses however deep it is.
CXMLNodeAdv::~CXMLNodeAdv() { removeChildren(); }

// Each node taken from the work list first gives its own children to the list, then dies at the
// end of the pass with nothing left below it. For a chain a, b, c the list holds a, then b, then
// c. Pointers to descendants dangle afterwards.
void CXMLNodeAdv::removeChildren() {
    std::vector<std::unique_ptr<CXMLNodeAdv>> pending;
    pending.swap(m_ChildElements);
    while (!pending.empty()) {
        std::unique_ptr<CXMLNodeAdv> node = std::move(pending.back());
        pending.pop_back();
        for (auto& child : node->m_ChildElements) pending.push_back(std::move(child));
        // Moving out leaves null pointers behind. They must go before the node is destroyed, since
        // its destructor calls removeChildren again, which would dereference them.
        node->m_ChildElements.clear();
    }
}

_WideString CXMLNodeAdv::convertString(LPCTSTR text) {
    if (!text) return _WideString(u"");
    const CStringW wide(text);
    return _WideString(wide.GetString());
}

_WideString CXMLNodeAdv::toWideString(const std::u16string& text) {
    return toWideString(text.data(), text.size());
}

_WideString CXMLNodeAdv::toWideString(const WCHAR* units, size_t count) {
    _WideString out(u"");
    // prepare takes an int, so a longer text cannot be asked for and comes back empty, as does a
    // count of zero.
    if (count == 0 || count > static_cast<size_t>(INT_MAX)) return out;
    if (WCHAR* buffer = out.prepare(static_cast<int>(count)))
        std::copy(units, units + count, buffer);
    return out;
}

CString CXMLNodeAdv::convertWideString(const WCHAR* text) {
    if (!text) return CString();
    return CString(CStringW(text));
}

_WideString CXMLNodeAdv::escape(const _WideString& text) {
    std::u16string out;
    escapeInto(out, text);
    return toWideString(out);
}

// Each input unit is looked at once and the output is never read back, so the ampersand of an
// entity just written is not escaped again. Text that already holds an entity is treated as plain
// text: &lt; becomes &amp;lt;.
void CXMLNodeAdv::escapeInto(std::u16string& out, const _WideString& text) {
    for (int i = 0; i < text.get_length(); ++i) {
        const WCHAR c = text[i];
        switch (c) {
            case u'&':
                out += u"&amp;";
                break;
            case u'<':
                out += u"&lt;";
                break;
            case u'>':
                out += u"&gt;";
                break;
            case u'"':
                out += u"&quot;";
                break;
            case u'\'':
                out += u"&apos;";
                break;
            default:
                out += c;
        }
    }
}

// The child must not be null. The vector holds pointers, so when it grows the nodes stay where
// they are and pointers returned earlier remain valid.
CXMLNodeAdv* CXMLNodeAdv::appendChild(std::unique_ptr<CXMLNodeAdv> child) {
    child->set_parentNode(this);
    m_ChildElements.push_back(std::move(child));
    return m_ChildElements.back().get();
}

CXMLNodeAdv* CXMLNodeAdv::addChildNode(const WCHAR* name, TXMLNodeType type) {
    return appendChild(std::make_unique<CXMLNodeAdv>(name, GetDocument(), type));
}

void CXMLNodeAdv::addAttribute(const _WideString& name, const _WideString& value) {
    m_Attributes.addOrReplace(name, value);
}

int CXMLNodeAdv::AddAttribute(LPCTSTR name, LPCTSTR value) {
    addAttribute(convertString(name), convertString(value));
    return 0;
}

CXMLNodeAbstract* CXMLNodeAdv::AddCDATA(LPCTSTR text) {
    CXMLNodeAdv* node = addChildNode(nullptr, XML_NODE_CDATA);
    node->set_nodeValue(convertString(text));
    return node;
}

CXMLNodeAbstract* CXMLNodeAdv::AddComment(LPCTSTR text) {
    CXMLNodeAdv* node = addChildNode(nullptr, XML_NODE_COMMENT);
    node->set_nodeValue(convertString(text));
    return node;
}

CXMLNodeAbstract* CXMLNodeAdv::AddNode(LPCTSTR name) {
    return addChildNode(convertString(name), XML_NODE_ELEMENT);
}

// Only a detached node of a kernel-2 document can be appended: the document hands
// over its ownership, so a node is never owned twice nor made its own ancestor.
CXMLNodeAbstract* CXMLNodeAdv::AddNode(CXMLNodeAbstract* node) {
    auto* adv = dynamic_cast<CXMLNodeAdv*>(node);
    if (!adv || !adv->get_documentNode()) return nullptr;
    // The request goes to the document of the node being added, which need not be this node's
    // document. If it hands over nothing, the tree stays unchanged.
    std::unique_ptr<CXMLNodeAdv> owned = adv->get_documentNode()->takeDetached(adv);
    if (!owned) return nullptr;
    return appendChild(std::move(owned));
}

CXMLNodeAbstract* CXMLNodeAdv::AddProcessingInstruction() {
    return addChildNode(nullptr, XML_NODE_PROCESSING_INSTRUCTION);
}

// Makes an element with a text child and returns the element, so NodeValue on the result gives the
// text back. Null text still makes the child, and the writer then closes the element with "/>".
CXMLNodeAbstract* CXMLNodeAdv::AddValue(LPCTSTR name, LPCTSTR text) {
    CXMLNodeAdv* node = addChildNode(convertString(name), XML_NODE_ELEMENT);
    node->addChildNode(nullptr, XML_NODE_TEXT)->set_nodeValue(convertString(text));
    return node;
}

CXMLNodeAbstract* CXMLNodeAdv::At(int index) {
    if (index < 0 || index >= NodeCount()) return nullptr;
    return m_ChildElements[static_cast<size_t>(index)].get();
}

int CXMLNodeAdv::AttributeCount() { return m_Attributes.get_count(); }

bool CXMLNodeAdv::ContainsAttribute(LPCTSTR name, LPCTSTR value) {
    const CXMLAttribute* attribute = m_Attributes.getNamedItem(convertString(name));
    return attribute && attribute->get_value().compareNoCase(convertString(value)) == 0;
}

bool CXMLNodeAdv::ContainsAttribute(LPCTSTR name) {
    return m_Attributes.getNamedItem(convertString(name)) != nullptr;
}

// A missing attribute and an empty one both give an empty string; ContainsAttribute tells them
// apart.
CString CXMLNodeAdv::GetAttribute(LPCTSTR name) {
    const CXMLAttribute* attribute = m_Attributes.getNamedItem(convertString(name));
    return attribute ? convertWideString(attribute->get_value()) : CString();
}

CString CXMLNodeAdv::GetAttribute(int index) {
    const CXMLAttribute* attribute = m_Attributes.get_item(index);
    return attribute ? convertWideString(attribute->get_value()) : CString();
}

bool CXMLNodeAdv::GetAttributes(CDictionary* attributes) {
    if (!HasAttributes()) return false;
    // A null dictionary turns the call into a plain test for attributes. Otherwise the pairs are
    // added without clearing the dictionary first.
    if (!attributes) return true;
    for (int i = 0; i < m_Attributes.get_count(); ++i) {
        const CXMLAttribute* attribute = m_Attributes.get_item(i);
        attributes->Add(convertWideString(attribute->get_name()),
                        convertWideString(attribute->get_value()));
    }
    return true;
}

bool CXMLNodeAdv::HasAttributes() { return AttributeCount() > 0; }

bool CXMLNodeAdv::HasChildNodes() { return !m_ChildElements.empty(); }

int CXMLNodeAdv::NodeCount() { return static_cast<int>(m_ChildElements.size()); }

// Only the first child counts. A comment or element before the text gives an empty string, and so
// does a text node without children, whose text lies in m_NodeValue.
CString CXMLNodeAdv::NodeValue() {
    if (m_ChildElements.empty()) return CString();
    const CXMLNodeAdv* first = m_ChildElements.front().get();
    if (first->get_nodeType() != XML_NODE_TEXT && first->get_nodeType() != XML_NODE_CDATA)
        return CString();
    return convertWideString(first->get_nodeValue());
}

// Looks at direct children only, starting with the one at n itself; a negative n counts as 0. With
// children a, b, a, a search for a from 0 finds 0, from 1 finds 2 and from 3 gives null.
CXMLNodeAdv* CXMLNodeAdv::searchFrom(int n, LPCTSTR name, int* found) {
    const _WideString wanted = convertString(name);
    for (int i = n < 0 ? 0 : n; i < NodeCount(); ++i) {
        CXMLNodeAdv* child = m_ChildElements[static_cast<size_t>(i)].get();
        if (child->get_nodeName().compareNoCase(wanted) == 0) {
            if (found) *found = i;
            return child;
        }
    }
    return nullptr;
}

CXMLNodeAbstract* CXMLNodeAdv::SearchNode(int n, LPCTSTR name) {
    return searchFrom(n, name, nullptr);
}

CXMLNodeAbstract* CXMLNodeAdv::SearchNode(LPCTSTR name) { return searchFrom(0, name, nullptr); }

// On a miss n keeps its value. The search includes n, so a caller walking through the matches must
// add 1 before the next call or it gets the same child again.
CXMLNodeAbstract* CXMLNodeAdv::SearchNodeEx(int& n, LPCTSTR name) {
    return searchFrom(n, name, &n);
}

CString CXMLNodeAdv::XMLString() { return convertWideString(toString(0)); }

CString CXMLNodeAdv::GetNodeName() { return convertWideString(m_NodeName); }

TXMLNodeType CXMLNodeAdv::GetNodeType() { return m_NodeType; }

CString CXMLNodeAdv::GetText() { return NodeValue(); }

void CXMLNodeAdv::SetNodeName(LPCTSTR name) { m_NodeName = convertString(name); }

void CXMLNodeAdv::SetNodeType(TXMLNodeType type) { set_nodeType(type); }

// Text is replaced only when it is the first child. If the first child has another type, CDATA
// included, nothing changes.
void CXMLNodeAdv::SetText(LPCTSTR text) {
    if (m_ChildElements.empty()) {
        addChildNode(nullptr, XML_NODE_TEXT)->set_nodeValue(convertString(text));
        return;
    }
    CXMLNodeAdv* first = m_ChildElements.front().get();
    if (first->get_nodeType() == XML_NODE_TEXT) first->set_nodeValue(convertString(text));
}

// ---- the writer

bool CXMLNodeAdv::hasText() const {
    return m_ChildElements.size() == 1 && m_ChildElements.front()->get_nodeType() == XML_NODE_TEXT;
}

bool CXMLNodeAdv::hasTextEmpty() const {
    return hasText() && IsEmpty(m_ChildElements.front()->get_nodeValue());
}

void CXMLNodeAdv::attributesToString(std::u16string& out) const {
    // The blank goes before each attribute, so the result joins directly onto the tag name and is
    // empty without attributes.
    for (int i = 0; i < m_Attributes.get_count(); ++i) {
        out += u" ";
        m_Attributes.get_item(i)->appendTo(out);
    }
}

_WideString CXMLNodeAdv::toString(int level) const {
    std::u16string out;
    if (m_NodeType != XML_NODE_DOCUMENT) {
        elementToString(out, level);
        return toWideString(out);
    }
    // The declarations come first, wherever they stand among the children. The opening is fixed,
    // so the node's name is not used; its attributes supply the rest.
    for (const auto& child : m_ChildElements) {
        if (child->get_nodeType() != XML_NODE_PROCESSING_INSTRUCTION) continue;
        out += u"<?xml";
        child->attributesToString(out);
        out += u"?>";
        out += kLineEnd;
    }
    for (const auto& child : m_ChildElements) {
        if (child->get_nodeType() != XML_NODE_ELEMENT) continue;
        child->elementToString(out, level);
        break;
    }
    return toWideString(out);
}

// Written with a work list of (node, level) rather than by recursion: the end tag
// of an element is queued as a marker after its children.
void CXMLNodeAdv::elementToString(std::u16string& out, int level) const {
    struct Step {
        const CXMLNodeAdv* node;
        int level;
        bool close;
    };
    std::vector<Step> pending{{this, level, false}};
    while (!pending.empty()) {
        // Copied before the pop, because pop_back destroys the entry and later pushes can move the
        // vector's storage.
        const Step step = pending.back();
        pending.pop_back();
        const CXMLNodeAdv* node = step.node;
        const size_t indent = static_cast<size_t>(step.level) * 2;
        if (step.close) {
            out.append(indent, u' ');
            out += u"</";
            Append(out, node->m_NodeName);
            out += u">";
            out += kLineEnd;
            continue;
        }
        // The text goes out unescaped, since entities are not resolved inside comments and CDATA
        // sections and would stay as written.
        if (node->m_NodeType == XML_NODE_COMMENT || node->m_NodeType == XML_NODE_CDATA) {
            const bool comment = node->m_NodeType == XML_NODE_COMMENT;
            out.append(indent, u' ');
            out += comment ? u"<!--" : u"<![CDATA[";
            Append(out, node->m_NodeValue);
            out += comment ? u"-->" : u"]]>";
            out += kLineEnd;
            continue;
        }
        out.append(indent, u' ');
        out += u"<";
        Append(out, node->m_NodeName);
        node->attributesToString(out);
        if (node->m_ChildElements.empty() || node->hasTextEmpty()) {
            out += u"/>";
            out += kLineEnd;
            continue;
        }
        // Kept on one line, because a line end or indent between the tags would become part of the
        // text.
        if (node->hasText()) {
            out += u">";
            escapeInto(out, node->m_ChildElements.front()->get_nodeValue());
            out += u"</";
            Append(out, node->m_NodeName);
            out += u">";
            out += kLineEnd;
            continue;
        }
        out += u">";
        out += kLineEnd;
        // The list is worked from its end, so the end tag goes in first and comes out after
        // everything below the node. The children go in last to first to come out in order: for a
        // with children b and c at level 0 the list holds end of a, c, b, and the four lines are
        // indented by 0, 2, 2 and 0 blanks.
        pending.push_back({node, step.level, true});
        for (auto it = node->m_ChildElements.rbegin(); it != node->m_ChildElements.rend(); ++it) {
            const TXMLNodeType type = (*it)->get_nodeType();
            if (type == XML_NODE_ELEMENT || type == XML_NODE_COMMENT || type == XML_NODE_CDATA)
                pending.push_back({it->get(), step.level + 1, false});
        }
    }
}
