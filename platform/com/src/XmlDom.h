// The objects behind the XML 4.0 document over libxml2: a node object wraps one
// libxml2 node and holds a reference to its document object; the document owns
// every tree it ever had and frees them all when its last object goes.
#pragma once

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <atomic>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "msxml4.h"

namespace plat::xml {

class Document;

// Asked through QueryInterface, a node object of ours answers its NodeCore (one
// reference); foreign objects answer E_NOINTERFACE.
extern const IID kNodeCoreIid;

// The libxml2 node of an object of ours (null for anything else). Borrowed: valid
// while the caller holds the object.
xmlNodePtr NodeOf(IUnknown* object);
// A new object (one reference) for the node of doc's trees; the document node is
// the document object itself.
MSXML2::IXMLDOMNode* Wrap(Document* doc, xmlNodePtr node);
// The children a node hands out (none for attributes).
xmlNodePtr ChildrenOf(xmlNodePtr node);
// The attribute of element whose qualified name is exactly name.
xmlAttrPtr FindAttribute(xmlNodePtr element, const std::string& name);
// Makes text (taken literally) the whole content of a character-data node or an
// attribute of doc's, telling doc of the change of an attribute's children.
void SetTextContent(Document& doc, xmlNodePtr node, const std::string& text);
// Applies the style sheet (a document or element of ours) to the node; the
// serialized result in text.
HRESULT TransformToText(MSXML2::IXMLDOMNode* stylesheet, xmlNodePtr input, std::string& text);

// Places among a parent's children that look-ups reached (the last few), and how
// many children it has, so that walking them in order costs one step per child even
// while another walk of the same children goes on. Holds only while the parent's
// children stay as they were (see Document::Unchanged). Like the trees, it is not
// guarded: a document and its objects are used by one thread at a time.
struct ChildPositions {
    static constexpr int kPlaces = 4;
    struct Place {
        long index = -1;  // -1: unused
        xmlNodePtr node = nullptr;
        unsigned long used = 0;  // when last reached (of clock)
    };
    xmlNodePtr parent = nullptr;   // whose children
    unsigned long generation = 0;  // the document's generation it holds for
    long count = -1;               // the number of children, -1 while unknown
    unsigned long clock = 0;
    Place places[kPlaces];
};

// Gives back one of the references counted in refs; 0 when it was the last. The
// holder of the only reference is the only one who can reach the object, so that
// one is given back without a locked step: objects handed out for a moment, as the
// nodes and lists of a walk, cost one locked step fewer.
inline ULONG DropRef(std::atomic<ULONG>& refs) {
    if (refs.load(std::memory_order_acquire) == 1) return 0;
    return --refs;
}

// What every node object does, on its libxml2 node.
class NodeCore {
public:
    NodeCore(Document* doc, xmlNodePtr node) : doc_(doc), node_(node) {}
    virtual ~NodeCore() = default;
    NodeCore(const NodeCore&) = delete;
    NodeCore& operator=(const NodeCore&) = delete;

    xmlNodePtr Node() const { return node_; }
    Document* Doc() const { return doc_; }
    // The object itself (one added reference).
    virtual IUnknown* Object() = 0;
    // Shared by the lists of children this object hands out.
    ChildPositions& Children() { return children_; }

protected:
    void SetNode(xmlNodePtr node) { node_ = node; }
    HRESULT NodeName(BSTR* name);
    HRESULT NodeValue(VARIANT* value);
    HRESULT PutNodeValue(VARIANT value);
    HRESULT Related(xmlNodePtr node, MSXML2::IXMLDOMNode** out);
    HRESULT Parent(MSXML2::IXMLDOMNode** out);
    HRESULT ChildList(MSXML2::IXMLDOMNodeList** out);
    HRESULT Attributes(MSXML2::IXMLDOMNamedNodeMap** out);
    HRESULT AppendChild(MSXML2::IXMLDOMNode* newChild, MSXML2::IXMLDOMNode** out);
    HRESULT RemoveChild(MSXML2::IXMLDOMNode* child, MSXML2::IXMLDOMNode** out);
    HRESULT HasChildren(VARIANT_BOOL* has);
    HRESULT OwnerDocument(MSXML2::IXMLDOMDocument** out);
    HRESULT Text(BSTR* text);
    HRESULT PutText(BSTR text);
    HRESULT Xml(BSTR* xml);
    HRESULT TransformNode(MSXML2::IXMLDOMNode* stylesheet, BSTR* output);
    HRESULT SelectNodes(BSTR query, MSXML2::IXMLDOMNodeList** out);
    HRESULT SelectSingleNode(BSTR query, MSXML2::IXMLDOMNode** out);

    Document* doc_;
    xmlNodePtr node_;
    ChildPositions children_;
};

// The DOM's number for the node's kind.
MSXML2::DOMNodeType DomType(xmlNodePtr node);

// Whether interface I answers riid, beyond IUnknown, IDispatch and IXMLDOMNode.
template <class I>
inline bool Answers(REFIID) {
    return false;
}
template <>
inline bool Answers<MSXML2::IXMLDOMElement>(REFIID riid) {
    return riid == MSXML2::IID_IXMLDOMElement;
}
template <>
inline bool Answers<MSXML2::IXMLDOMAttribute>(REFIID riid) {
    return riid == MSXML2::IID_IXMLDOMAttribute;
}
template <>
inline bool Answers<MSXML2::IXMLDOMText>(REFIID riid) {
    return riid == MSXML2::IID_IXMLDOMText || riid == MSXML2::IID_IXMLDOMCharacterData;
}
template <>
inline bool Answers<MSXML2::IXMLDOMCDATASection>(REFIID riid) {
    return riid == MSXML2::IID_IXMLDOMCDATASection || Answers<MSXML2::IXMLDOMText>(riid);
}
template <>
inline bool Answers<MSXML2::IXMLDOMComment>(REFIID riid) {
    return riid == MSXML2::IID_IXMLDOMComment || riid == MSXML2::IID_IXMLDOMCharacterData;
}
template <>
inline bool Answers<MSXML2::IXMLDOMProcessingInstruction>(REFIID riid) {
    return riid == MSXML2::IID_IXMLDOMProcessingInstruction;
}
template <>
inline bool Answers<MSXML2::IXMLDOMDocument2>(REFIID riid) {
    return riid == MSXML2::IID_IXMLDOMDocument || riid == MSXML2::IID_IXMLDOMDocument2;
}

// The node interface I over NodeCore: reference counting and the node methods.
template <class I>
class NodeBase : public I, public NodeCore {
public:
    NodeBase(Document* doc, xmlNodePtr node) : NodeCore(doc, node) {}

    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        if (riid == kNodeCoreIid) {
            *ppv = static_cast<NodeCore*>(this);
        } else if (riid == IID_IUnknown || riid == IID_IDispatch ||
                   riid == MSXML2::IID_IXMLDOMNode || Answers<I>(riid)) {
            *ppv = static_cast<I*>(this);
        } else {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        const ULONG n = DropRef(refs_);
        if (n == 0) Dispose();
        return n;
    }

    HRESULT get_nodeName(BSTR* name) override { return NodeName(name); }
    HRESULT get_nodeValue(VARIANT* value) override { return NodeValue(value); }
    HRESULT put_nodeValue(VARIANT value) override { return PutNodeValue(value); }
    HRESULT get_nodeType(MSXML2::DOMNodeType* type) override {
        if (!type) return E_POINTER;
        *type = DomType(node_);
        return S_OK;
    }
    HRESULT get_parentNode(MSXML2::IXMLDOMNode** parent) override { return Parent(parent); }
    HRESULT get_childNodes(MSXML2::IXMLDOMNodeList** children) override {
        return ChildList(children);
    }
    HRESULT get_firstChild(MSXML2::IXMLDOMNode** child) override {
        return Related(ChildrenOf(node_), child);
    }
    HRESULT get_lastChild(MSXML2::IXMLDOMNode** child) override {
        return Related(ChildrenOf(node_) ? node_->last : nullptr, child);
    }
    HRESULT get_previousSibling(MSXML2::IXMLDOMNode** sibling) override {
        return Related(Sibling(node_->prev), sibling);
    }
    HRESULT get_nextSibling(MSXML2::IXMLDOMNode** sibling) override {
        return Related(Sibling(node_->next), sibling);
    }
    HRESULT get_attributes(MSXML2::IXMLDOMNamedNodeMap** attributes) override {
        return Attributes(attributes);
    }
    HRESULT appendChild(MSXML2::IXMLDOMNode* newChild, MSXML2::IXMLDOMNode** out) override {
        return AppendChild(newChild, out);
    }
    HRESULT removeChild(MSXML2::IXMLDOMNode* child, MSXML2::IXMLDOMNode** out) override {
        return RemoveChild(child, out);
    }
    HRESULT hasChildNodes(VARIANT_BOOL* has) override { return HasChildren(has); }
    HRESULT get_ownerDocument(MSXML2::IXMLDOMDocument** document) override {
        return OwnerDocument(document);
    }
    HRESULT get_text(BSTR* text) override { return Text(text); }
    HRESULT put_text(BSTR text) override { return PutText(text); }
    HRESULT get_xml(BSTR* xml) override { return Xml(xml); }
    HRESULT transformNode(MSXML2::IXMLDOMNode* stylesheet, BSTR* output) override {
        return TransformNode(stylesheet, output);
    }
    HRESULT selectNodes(BSTR query, MSXML2::IXMLDOMNodeList** result) override {
        return SelectNodes(query, result);
    }
    HRESULT selectSingleNode(BSTR query, MSXML2::IXMLDOMNode** result) override {
        return SelectSingleNode(query, result);
    }
    IUnknown* Object() override {
        AddRef();
        return static_cast<I*>(this);
    }

protected:
    ~NodeBase() override = default;
    // Ends the object once its last reference is given back.
    virtual void Dispose() { delete this; }
    // Attributes have no siblings to hand out as nodes of the tree.
    xmlNodePtr Sibling(xmlNodePtr node) const {
        return node_->type == XML_ATTRIBUTE_NODE ? nullptr : node;
    }
    std::atomic<ULONG> refs_{1};
};

// COM reference counting, and the interface I (with IUnknown and IDispatch)
// answered to QueryInterface.
template <class I>
class Unknown : public I {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == I::Iid()) {
            *ppv = static_cast<I*>(this);
            this->AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        const ULONG n = DropRef(refs_);
        if (n == 0) Dispose();
        return n;
    }

protected:
    virtual ~Unknown() = default;
    // Ends the object once its last reference is given back.
    virtual void Dispose() { delete this; }

private:
    std::atomic<ULONG> refs_{1};
};

// The last load's outcome.
class ParseError final : public Unknown<MSXML2::IXMLDOMParseError> {
public:
    void Set(long code, const std::string& reason, const std::string& url, long line, long linepos,
             long filepos);

    HRESULT get_errorCode(long* code) override;
    HRESULT get_url(BSTR* url) override;
    HRESULT get_reason(BSTR* reason) override;
    HRESULT get_srcText(BSTR* text) override;
    HRESULT get_line(long* line) override;
    HRESULT get_linepos(long* position) override;
    HRESULT get_filepos(long* position) override;

private:
    ~ParseError() override = default;
    long code_ = 0;
    std::string reason_;
    std::string url_;
    long line_ = 0;
    long linepos_ = 0;
    long filepos_ = 0;
};

class Document final : public NodeBase<MSXML2::IXMLDOMDocument2> {
public:
    Document();

    xmlDocPtr XmlDoc() const { return xml_; }
    // Keeps a node out of every tree alive until the document goes.
    void KeepLoose(xmlNodePtr node);
    // The nodes the XPath query selects from the node, or E_FAIL.
    HRESULT Select(xmlNodePtr from, const std::string& query, std::vector<xmlNodePtr>& nodes);
    // Makes fresh (a document of ours now) the current tree; the old one stays alive.
    void Replace(xmlDocPtr fresh);
    // Records that the children of parent change (null: a node out of every tree).
    void Changed(xmlNodePtr parent);
    // Whether the children of parent are still those of the generation given.
    bool Unchanged(xmlNodePtr parent, unsigned long generation) const;
    unsigned long Generation() const { return generation_; }
    // Memory for a node object of the document's trees or a list of its nodes
    // (kNodeBlock bytes): a block one of them gave back, or a new one. A walk makes
    // and drops one object after the other; the blocks of the last few serve the next.
    static constexpr size_t kNodeBlock = 224;
    void* TakeBlock();
    // Keeps the block of an object that ended for the next one (or frees it).
    void GiveBlock(void* block);
    // The node objects of the trees hold the document together, by one reference
    // while any of them lives: counted here without a locked step, as the trees
    // are used by one thread at a time.
    void ObjectMade() {
        if (objects_++ == 0) AddRef();
    }
    // After the last object ended the document may be gone.
    void ObjectEnded() {
        if (--objects_ == 0) Release();
    }

    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG Release() override;

    HRESULT get_documentElement(MSXML2::IXMLDOMElement** element) override;
    HRESULT putref_documentElement(MSXML2::IXMLDOMElement* element) override;
    HRESULT createElement(BSTR tagName, MSXML2::IXMLDOMElement** element) override;
    HRESULT createTextNode(BSTR data, MSXML2::IXMLDOMText** text) override;
    HRESULT createComment(BSTR data, MSXML2::IXMLDOMComment** comment) override;
    HRESULT createCDATASection(BSTR data, MSXML2::IXMLDOMCDATASection** cdata) override;
    HRESULT createProcessingInstruction(BSTR target, BSTR data,
                                        MSXML2::IXMLDOMProcessingInstruction** pi) override;
    HRESULT createAttribute(BSTR name, MSXML2::IXMLDOMAttribute** attribute) override;
    HRESULT load(VARIANT source, VARIANT_BOOL* isSuccessful) override;
    HRESULT loadXML(BSTR text, VARIANT_BOOL* isSuccessful) override;
    HRESULT get_parseError(MSXML2::IXMLDOMParseError** error) override;
    HRESULT save(VARIANT destination) override;
    HRESULT get_async(VARIANT_BOOL* isAsync) override;
    HRESULT put_async(VARIANT_BOOL isAsync) override;
    HRESULT get_preserveWhiteSpace(VARIANT_BOOL* preserve) override;
    HRESULT put_preserveWhiteSpace(VARIANT_BOOL preserve) override;
    HRESULT setProperty(BSTR name, VARIANT value) override;
    HRESULT getProperty(BSTR name, VARIANT* value) override;

private:
    ~Document() override;
    // Makes the document what read gives (with the parser context and options), or
    // records the parse error and empties it; start gives the text's first bytes, for
    // the declaration, once the read succeeded.
    HRESULT Parse(const std::string& url, VARIANT_BOOL* isSuccessful,
                  const std::function<xmlDocPtr(xmlParserCtxtPtr, int)>& read,
                  const std::function<std::string()>& start);
    // Records a load that read nothing and empties the document.
    HRESULT Unread(long code, const std::string& reason, const std::string& url);
    template <class T>
    HRESULT Created(xmlNodePtr node, T** out);

    xmlDocPtr xml_ = nullptr;
    std::vector<xmlDocPtr> retired_;
    std::vector<xmlNodePtr> loose_;
    ParseError* error_ = nullptr;
    bool async_ = true;
    bool preserve_ = false;
    std::vector<std::pair<std::string, std::string>> namespaces_;
    std::string namespacesText_;
    // Every change of a node's children adds one to the generation; the parents of
    // the last changes are kept, so that a position taken a few changes ago still
    // holds when none of them was to its parent.
    static constexpr unsigned long kChangesKept = 16;
    unsigned long generation_ = 0;
    std::vector<void*> blocks_;  // given back, not yet taken again
    unsigned long objects_ = 0;  // node objects of the trees alive
    xmlNodePtr changed_[kChangesKept] = {};
};

}  // namespace plat::xml
