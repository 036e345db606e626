// The XML 4.0 DOM document, its nodes and lists, over libxml2. Every object handed
// out holds a reference to its document object, so a document's trees (the current
// one, those of earlier loads, nodes created or detached and never attached) live
// until its last object is released, and are freed with it.
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <fcntl.h>
#include <sanitizer/asan_interface.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "XmlDom.h"
#include "XmlText.h"
#include "plat/Paths.h"
#include "win32/errors.h"

using namespace MSXML2;

namespace plat::xml {
namespace {

void IgnoreError(void*, xmlErrorPtr) {}

// Keeps libxml2's messages off standard error for one call.
struct QuietErrors {
    QuietErrors() { xmlSetStructuredErrorFunc(nullptr, IgnoreError); }
    ~QuietErrors() { xmlSetStructuredErrorFunc(nullptr, nullptr); }
};

std::string Utf8(const xmlChar* text) { return text ? reinterpret_cast<const char*>(text) : ""; }

HRESULT ContentOf(xmlNodePtr node, BSTR* out) {
    xmlChar* text = xmlNodeGetContent(node);
    HRESULT hr = ToBstr(reinterpret_cast<const char*>(text), out);
    xmlFree(text);
    return hr;
}

template <class T>
HRESULT Give(T* object, T** out) {
    if (!out) {
        if (object) object->Release();
        return E_POINTER;
    }
    *out = object;
    return object ? S_OK : S_FALSE;
}

}  // namespace

// ---- node lists ----------------------------------------------------------------

namespace {

// Keeps what positions remember only while parent's children are unchanged.
void Refresh(const Document& doc, xmlNodePtr parent, ChildPositions& positions) {
    if (positions.parent == parent && doc.Unchanged(parent, positions.generation)) {
        positions.generation = doc.Generation();
        return;
    }
    positions = ChildPositions{};
    positions.parent = parent;
    positions.generation = doc.Generation();
}

// Remembers the child at index: in place of the walk that reached its neighbour, or
// else of the place least recently reached.
void Remember(ChildPositions& positions, long index, xmlNodePtr node) {
    ChildPositions::Place* slot = &positions.places[0];
    for (ChildPositions::Place& p : positions.places) {
        if (p.index >= 0 && p.index >= index - 1 && p.index <= index + 1) {
            slot = &p;
            break;
        }
        if (p.used < slot->used) slot = &p;
    }
    *slot = {index, node, ++positions.clock};
}

// The child of parent at index (null past the last), reached from the nearest of the
// first child, the last child (when the count is known) and the places remembered.
xmlNodePtr ChildAt(xmlNodePtr parent, long index, ChildPositions& own, ChildPositions& shared) {
    const long count = own.count >= 0 ? own.count : shared.count;
    if (index < 0 || (count >= 0 && index >= count)) return nullptr;
    // The list read again where it was, or on at the next child, as walks in order do.
    for (ChildPositions::Place& p : own.places) {
        if (p.index < 0) continue;
        xmlNodePtr near = p.index == index ? p.node : p.index + 1 == index ? p.node->next : nullptr;
        if (!near) continue;
        p = {index, near, ++own.clock};
        Remember(shared, index, near);
        return near;
    }
    xmlNodePtr node = ChildrenOf(parent);
    long at = 0, distance = index;
    // A parent's last child is its own (an entity reference's is not).
    if (count > 0 && count - 1 - index < distance && parent->last &&
        parent->last->parent == parent) {
        node = parent->last;
        at = count - 1;
        distance = count - 1 - index;
    }
    for (const ChildPositions* positions : {&own, &shared})
        for (const ChildPositions::Place& p : positions->places) {
            const long d = p.index > index ? p.index - index : index - p.index;
            if (p.index >= 0 && d < distance) {
                node = p.node;
                at = p.index;
                distance = d;
            }
        }
    for (; node && at < index; ++at) node = node->next;
    for (; node && at > index; --at) node = node->prev;
    if (!node) {
        own.count = shared.count = at;
        return nullptr;
    }
    Remember(own, index, node);
    Remember(shared, index, node);
    return node;
}

// The number of parent's children, counted on from the furthest place known.
long ChildCount(xmlNodePtr parent, ChildPositions& own, ChildPositions& shared) {
    if (own.count < 0) own.count = shared.count;
    if (own.count >= 0) return shared.count = own.count;
    xmlNodePtr node = ChildrenOf(parent);
    long n = 0;
    for (const ChildPositions* positions : {&own, &shared})
        for (const ChildPositions::Place& p : positions->places)
            if (p.index >= n) {
                node = p.node;
                n = p.index;
            }
    for (; node; node = node->next) ++n;
    return own.count = shared.count = n;
}

}  // namespace

class NodeList final : public Unknown<IXMLDOMNodeList> {
public:
    // The children of owner's node, followed live.
    explicit NodeList(NodeCore* owner)
        : doc_(owner->Doc()), owner_(owner), keep_(owner->Object()), parent_(owner->Node()) {}
    // A fixed set of nodes.
    NodeList(Document* doc, std::vector<xmlNodePtr> nodes)
        : doc_(doc), keep_(doc->Object()), nodes_(std::move(nodes)) {}
    // Made in a block of the document's.
    static NodeList* Make(NodeCore* owner) {
        static_assert(sizeof(NodeList) <= Document::kNodeBlock, "a list fits its block");
        return new (owner->Doc()->TakeBlock()) NodeList(owner);
    }
    static NodeList* Make(Document* doc, std::vector<xmlNodePtr> nodes) {
        return new (doc->TakeBlock()) NodeList(doc, std::move(nodes));
    }

    HRESULT get_item(long index, IXMLDOMNode** item) override {
        if (!item) return E_POINTER;
        *item = nullptr;
        xmlNodePtr node = At(index);
        return node ? Give(Wrap(doc_, node), item) : S_FALSE;
    }
    HRESULT get_length(long* length) override {
        if (!length) return E_POINTER;
        *length = Count();
        return S_OK;
    }
    HRESULT nextNode(IXMLDOMNode** next) override {
        if (!next) return E_POINTER;
        *next = nullptr;
        xmlNodePtr node = At(cursor_);
        if (!node) return S_FALSE;
        ++cursor_;
        return Give(Wrap(doc_, node), next);
    }
    HRESULT reset() override {
        cursor_ = 0;
        return S_OK;
    }

protected:
    // The block goes back to the document before the list lets go of what keeps the
    // document alive.
    void Dispose() override {
        Document* doc = doc_;
        IUnknown* keep = keep_;
        this->~NodeList();
        doc->GiveBlock(this);
        keep->Release();
    }

private:
    ~NodeList() override = default;
    // The list's own positions and those its owner shares, brought up to date.
    ChildPositions& Shared() {
        // A load or a transformation into the document makes a new tree its node.
        parent_ = owner_->Node();
        Refresh(*doc_, parent_, own_);
        Refresh(*doc_, parent_, owner_->Children());
        return owner_->Children();
    }
    long Count() {
        if (!owner_) return static_cast<long>(nodes_.size());
        ChildPositions& shared = Shared();
        return ChildCount(parent_, own_, shared);
    }
    xmlNodePtr At(long index) {
        if (!owner_)
            return index >= 0 && static_cast<size_t>(index) < nodes_.size()
                       ? nodes_[static_cast<size_t>(index)]
                       : nullptr;
        ChildPositions& shared = Shared();
        return ChildAt(parent_, index, own_, shared);
    }

    Document* doc_;
    NodeCore* owner_ = nullptr;  // null for a fixed set
    IUnknown* keep_;             // keeps owner (or the document) alive
    xmlNodePtr parent_ = nullptr;
    std::vector<xmlNodePtr> nodes_;
    ChildPositions own_;
    long cursor_ = 0;
};

xmlNodePtr ChildrenOf(xmlNodePtr node) {
    // An attribute's text is its value, not children that could be handed out.
    return node && node->type != XML_ATTRIBUTE_NODE ? node->children : nullptr;
}

class AttributeMap final : public Unknown<IXMLDOMNamedNodeMap> {
public:
    AttributeMap(Document* doc, xmlNodePtr element) : doc_(doc), element_(element) {
        doc_->AddRef();
    }
    ~AttributeMap() override { doc_->Release(); }

    HRESULT getNamedItem(BSTR name, IXMLDOMNode** item) override {
        if (!item) return E_POINTER;
        *item = nullptr;
        xmlAttrPtr a = FindAttribute(element_, ToUtf8(name));
        return a ? Give(Wrap(doc_, reinterpret_cast<xmlNodePtr>(a)), item) : S_FALSE;
    }
    HRESULT get_item(long index, IXMLDOMNode** item) override {
        if (!item) return E_POINTER;
        *item = nullptr;
        xmlAttrPtr a = element_->properties;
        for (; a && index > 0; --index) a = a->next;
        if (!a || index < 0) return S_FALSE;
        return Give(Wrap(doc_, reinterpret_cast<xmlNodePtr>(a)), item);
    }
    HRESULT get_length(long* length) override {
        if (!length) return E_POINTER;
        long n = 0;
        for (xmlAttrPtr a = element_->properties; a; a = a->next) ++n;
        *length = n;
        return S_OK;
    }

private:
    Document* doc_;
    xmlNodePtr element_;
};

// The attribute whose qualified name is exactly name.
xmlAttrPtr FindAttribute(xmlNodePtr element, const std::string& name) {
    if (!element || element->type != XML_ELEMENT_NODE) return nullptr;
    for (xmlAttrPtr a = element->properties; a; a = a->next) {
        std::string qname =
            a->ns && a->ns->prefix ? Utf8(a->ns->prefix) + ":" + Utf8(a->name) : Utf8(a->name);
        if (qname == name) return a;
    }
    return nullptr;
}

// ---- node methods shared by every kind ---------------------------------------------

DOMNodeType DomType(xmlNodePtr node) {
    switch (node->type) {
        case XML_ELEMENT_NODE:
            return NODE_ELEMENT;
        case XML_ATTRIBUTE_NODE:
            return NODE_ATTRIBUTE;
        case XML_TEXT_NODE:
            return NODE_TEXT;
        case XML_CDATA_SECTION_NODE:
            return NODE_CDATA_SECTION;
        case XML_ENTITY_REF_NODE:
            return NODE_ENTITY_REFERENCE;
        case XML_ENTITY_NODE:
            return NODE_ENTITY;
        case XML_PI_NODE:
            return NODE_PROCESSING_INSTRUCTION;
        case XML_COMMENT_NODE:
            return NODE_COMMENT;
        case XML_DOCUMENT_NODE:
            return NODE_DOCUMENT;
        case XML_DTD_NODE:
        case XML_DOCUMENT_TYPE_NODE:
            return NODE_DOCUMENT_TYPE;
        case XML_DOCUMENT_FRAG_NODE:
            return NODE_DOCUMENT_FRAGMENT;
        case XML_NOTATION_NODE:
            return NODE_NOTATION;
        default:
            return NODE_INVALID;
    }
}

// The names of the kinds whose nodes are named by their kind; null for the others.
const char* KindName(xmlNodePtr node) {
    switch (node->type) {
        case XML_TEXT_NODE:
            return "#text";
        case XML_CDATA_SECTION_NODE:
            return "#cdata-section";
        case XML_COMMENT_NODE:
            return "#comment";
        case XML_DOCUMENT_NODE:
            return "#document";
        case XML_DOCUMENT_FRAG_NODE:
            return "#document-fragment";
        default:
            return nullptr;
    }
}

// Elements and attributes with a namespace prefix are named "prefix:name".
bool Prefixed(xmlNodePtr node) {
    return (node->type == XML_ELEMENT_NODE || node->type == XML_ATTRIBUTE_NODE) && node->ns &&
           node->ns->prefix;
}

std::string Markup(xmlNodePtr node) {
    std::string out;
    xmlBufferPtr buffer = xmlBufferCreate();
    if (!buffer) return out;
    if (node->type == XML_DOCUMENT_NODE) {
        // The document's nodes one after the other, each closed by a line break.
        for (xmlNodePtr c = node->children; c; c = c->next) {
            xmlBufferEmpty(buffer);
            xmlNodeDump(buffer, node->doc ? node->doc : reinterpret_cast<xmlDocPtr>(node), c, 0, 0);
            out += reinterpret_cast<const char*>(xmlBufferContent(buffer));
            out += "\r\n";
        }
    } else {
        xmlNodeDump(buffer, node->doc, node, 0, 0);
        out = reinterpret_cast<const char*>(xmlBufferContent(buffer));
    }
    xmlBufferFree(buffer);
    return out;
}

// Appends child as the last child of parent without merging texts, so every
// object handed out keeps its node.
void LinkLast(xmlNodePtr parent, xmlNodePtr child) {
    child->parent = parent;
    child->prev = parent->last;
    child->next = nullptr;
    if (parent->last)
        parent->last->next = child;
    else
        parent->children = child;
    parent->last = child;
}

void SetTextContent(Document& doc, xmlNodePtr node, const std::string& text) {
    // An attribute's old text children are freed here: no object or list ever holds
    // them (ChildrenOf), yet a list of the attribute's children counts on their change.
    if (node->type == XML_ATTRIBUTE_NODE) doc.Changed(node);
    xmlNodeSetContent(node, nullptr);
    if (node->type != XML_ATTRIBUTE_NODE) {
        xmlNodeAddContentLen(node, BAD_CAST text.data(), static_cast<int>(text.size()));
        return;
    }
    // An attribute's value is one text child; markup characters stay text.
    xmlNodePtr t = xmlNewDocTextLen(node->doc, BAD_CAST text.data(), static_cast<int>(text.size()));
    if (t) LinkLast(node, t);
}

bool IsAncestorOrSelf(xmlNodePtr candidate, xmlNodePtr node) {
    for (; node; node = node->parent)
        if (node == candidate) return true;
    return false;
}

namespace {

// Whether the node belongs to the document type: its declarations, an entity's
// replacement nodes (which every reference to the entity shares), or a reference,
// whose children are its entity. libxml2 frees or unlinks such nodes on changes the
// references and the document type do not follow, so the DOM keeps them as they are.
bool ReadOnly(xmlNodePtr node) {
    for (; node; node = node->parent) {
        switch (node->type) {
            case XML_DTD_NODE:
            case XML_ENTITY_DECL:
            case XML_ENTITY_REF_NODE:
            case XML_ELEMENT_DECL:
            case XML_ATTRIBUTE_DECL:
            case XML_NOTATION_NODE:
                return true;
            default:
                break;
        }
    }
    return false;
}

// Whether a node of this kind may become a child of an element, a document or a
// fragment: document types, declarations, documents and attributes may not.
bool Movable(xmlNodePtr node) {
    switch (node->type) {
        case XML_ELEMENT_NODE:
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE:
        case XML_COMMENT_NODE:
        case XML_PI_NODE:
        case XML_ENTITY_REF_NODE:
            return true;
        default:
            return false;
    }
}

}  // namespace

HRESULT NodeCore::NodeName(BSTR* name) {
    if (const char* kind = KindName(node_)) return ToBstr(kind, name);
    if (!Prefixed(node_)) return ToBstr(reinterpret_cast<const char*>(node_->name), name);
    return ToBstr(Utf8(node_->ns->prefix) + ":" + Utf8(node_->name), name);
}

HRESULT NodeCore::NodeValue(VARIANT* value) {
    if (!value) return E_POINTER;
    VariantInit(value);
    switch (node_->type) {
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE:
        case XML_COMMENT_NODE:
        case XML_PI_NODE:
        case XML_ATTRIBUTE_NODE: {
            HRESULT hr = ContentOf(node_, &value->bstrVal);
            if (SUCCEEDED(hr)) value->vt = VT_BSTR;
            return hr;
        }
        default:
            value->vt = VT_NULL;
            return S_FALSE;
    }
}

HRESULT NodeCore::PutNodeValue(VARIANT value) {
    if (ReadOnly(node_)) return E_FAIL;
    switch (node_->type) {
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE:
        case XML_COMMENT_NODE:
        case XML_PI_NODE:
        case XML_ATTRIBUTE_NODE: {
            _variant_t text;
            HRESULT hr = VariantChangeType(&text, &value, 0, VT_BSTR);
            if (FAILED(hr)) return hr;
            SetTextContent(*doc_, node_, ToUtf8(text.bstrVal));
            return S_OK;
        }
        default:
            return E_FAIL;
    }
}

HRESULT NodeCore::Related(xmlNodePtr node, IXMLDOMNode** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    return node ? Give(Wrap(doc_, node), out) : S_FALSE;
}

HRESULT NodeCore::Parent(IXMLDOMNode** out) {
    xmlNodePtr parent = node_->type == XML_DOCUMENT_NODE ? nullptr : node_->parent;
    return Related(node_->type == XML_ATTRIBUTE_NODE ? nullptr : parent, out);
}

HRESULT NodeCore::ChildList(IXMLDOMNodeList** out) {
    if (!out) return E_POINTER;
    *out = NodeList::Make(this);
    return S_OK;
}

HRESULT NodeCore::Attributes(IXMLDOMNamedNodeMap** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (node_->type != XML_ELEMENT_NODE) return S_FALSE;
    *out = new AttributeMap(doc_, node_);
    return S_OK;
}

HRESULT NodeCore::AppendChild(IXMLDOMNode* newChild, IXMLDOMNode** out) {
    if (out) *out = nullptr;
    if (!newChild) return E_INVALIDARG;
    xmlNodePtr child = NodeOf(newChild);
    if (!child || child->doc != doc_->XmlDoc()) return E_INVALIDARG;
    if (!Movable(child) || ReadOnly(child->parent) || ReadOnly(node_) ||
        IsAncestorOrSelf(child, node_))
        return E_FAIL;
    if (node_->type != XML_ELEMENT_NODE && node_->type != XML_DOCUMENT_NODE &&
        node_->type != XML_DOCUMENT_FRAG_NODE)
        return E_FAIL;
    if (node_->type == XML_DOCUMENT_NODE && child->type == XML_ELEMENT_NODE &&
        xmlDocGetRootElement(reinterpret_cast<xmlDocPtr>(node_)) != nullptr)
        return E_FAIL;  // one document element
    doc_->Changed(child->parent);
    doc_->Changed(node_);
    xmlUnlinkNode(child);
    LinkLast(node_, child);
    if (out) {
        newChild->AddRef();
        *out = newChild;
    }
    return S_OK;
}

HRESULT NodeCore::RemoveChild(IXMLDOMNode* child, IXMLDOMNode** out) {
    if (out) *out = nullptr;
    xmlNodePtr node = child ? NodeOf(child) : nullptr;
    if (!node || node->parent != node_ || node->type == XML_ATTRIBUTE_NODE) return E_INVALIDARG;
    if (ReadOnly(node_)) return E_FAIL;
    doc_->Changed(node_);
    xmlUnlinkNode(node);
    doc_->KeepLoose(node);
    if (out) {
        child->AddRef();
        *out = child;
    }
    return S_OK;
}

HRESULT NodeCore::HasChildren(VARIANT_BOOL* has) {
    if (!has) return E_POINTER;
    *has = ChildrenOf(node_) ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT NodeCore::Text(BSTR* text) { return ContentOf(node_, text); }

HRESULT NodeCore::PutText(BSTR text) {
    if (ReadOnly(node_)) return E_FAIL;
    std::string value = ToUtf8(text);
    if (node_->type == XML_ELEMENT_NODE || node_->type == XML_DOCUMENT_FRAG_NODE) {
        doc_->Changed(node_);
        // The old children stay alive (objects may still hold them) until the document goes.
        while (xmlNodePtr c = node_->children) {
            xmlUnlinkNode(c);
            doc_->KeepLoose(c);
        }
        if (!value.empty()) {
            xmlNodePtr t =
                xmlNewDocTextLen(node_->doc, BAD_CAST value.data(), static_cast<int>(value.size()));
            if (!t) return E_OUTOFMEMORY;
            LinkLast(node_, t);
        }
        return S_OK;
    }
    switch (node_->type) {
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE:
        case XML_COMMENT_NODE:
        case XML_PI_NODE:
        case XML_ATTRIBUTE_NODE:
            SetTextContent(*doc_, node_, value);
            return S_OK;
        default:
            return E_FAIL;  // the document, and kinds whose text is not their own
    }
}

HRESULT NodeCore::Xml(BSTR* xml) { return ToBstr(Markup(node_), xml); }

HRESULT NodeCore::SelectNodes(BSTR query, IXMLDOMNodeList** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    std::vector<xmlNodePtr> nodes;
    HRESULT hr = doc_->Select(node_, ToUtf8(query), nodes);
    if (FAILED(hr)) return hr;
    *out = NodeList::Make(doc_, std::move(nodes));
    return S_OK;
}

HRESULT NodeCore::SelectSingleNode(BSTR query, IXMLDOMNode** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    std::vector<xmlNodePtr> nodes;
    HRESULT hr = doc_->Select(node_, ToUtf8(query), nodes);
    if (FAILED(hr)) return hr;
    return nodes.empty() ? S_FALSE : Give(Wrap(doc_, nodes.front()), out);
}

HRESULT NodeCore::TransformNode(IXMLDOMNode* stylesheet, BSTR* output) {
    if (!output) return E_POINTER;
    *output = nullptr;
    if (!stylesheet) return E_INVALIDARG;
    std::string text;
    HRESULT hr = TransformToText(stylesheet, node_, text);
    return FAILED(hr) ? hr : ToBstr(text, output);
}

// ---- the document --------------------------------------------------------------

Document::Document() : NodeBase(this, nullptr) {
    xml_ = xmlNewDoc(BAD_CAST "1.0");
    SetNode(reinterpret_cast<xmlNodePtr>(xml_));
    error_ = new ParseError();
}

Document::~Document() {
    // Loose subtrees first: they use the dictionaries of their documents.
    std::set<xmlNodePtr> tops;
    for (xmlNodePtr n : loose_) {
        xmlNodePtr top = n;
        while (top->parent) top = top->parent;
        if (top->type != XML_DOCUMENT_NODE) tops.insert(top);
    }
    for (xmlNodePtr top : tops) {
        if (top->type == XML_ATTRIBUTE_NODE)
            xmlFreeProp(reinterpret_cast<xmlAttrPtr>(top));
        else
            xmlFreeNode(top);
    }
    for (xmlDocPtr old : retired_) xmlFreeDoc(old);
    xmlFreeDoc(xml_);
    error_->Release();
    for (void* block : blocks_) {
        ASAN_UNPOISON_MEMORY_REGION(block, kNodeBlock);
        ::operator delete(block);
    }
}

namespace {
constexpr size_t kBlocksKept = 16;
}  // namespace

void* Document::TakeBlock() {
    if (blocks_.empty()) return ::operator new(kNodeBlock);
    void* block = blocks_.back();
    blocks_.pop_back();
    ASAN_UNPOISON_MEMORY_REGION(block, kNodeBlock);
    return block;
}

void Document::GiveBlock(void* block) {
    if (blocks_.size() < kBlocksKept) {
        blocks_.push_back(block);
        // Kept blocks are out of bounds to the address sanitizer until taken again.
        ASAN_POISON_MEMORY_REGION(block, kNodeBlock);
        return;
    }
    ::operator delete(block);
}

HRESULT Document::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    if (riid == IID_IXMLDOMDocument || riid == IID_IXMLDOMDocument2) {
        *ppv = static_cast<IXMLDOMDocument2*>(this);
        AddRef();
        return S_OK;
    }
    return NodeBase::QueryInterface(riid, ppv);
}

ULONG Document::Release() {
    const ULONG n = DropRef(refs_);
    if (n == 0) delete this;
    return n;
}

void Document::Replace(xmlDocPtr fresh) {
    retired_.push_back(xml_);
    xml_ = fresh;
    SetNode(reinterpret_cast<xmlNodePtr>(xml_));
}

void Document::KeepLoose(xmlNodePtr node) { loose_.push_back(node); }

void Document::Changed(xmlNodePtr parent) {
    if (!parent) return;  // a node out of every tree: no list holds it
    ++generation_;
    changed_[generation_ % kChangesKept] = parent;
}

bool Document::Unchanged(xmlNodePtr parent, unsigned long generation) const {
    if (generation_ - generation > kChangesKept) return false;
    for (unsigned long g = generation; g != generation_;)
        if (changed_[++g % kChangesKept] == parent) return false;
    return true;
}

template <class T>
HRESULT Document::Created(xmlNodePtr node, T** out) {
    if (!out) {
        if (node) KeepLoose(node), (void)0;
        return E_POINTER;
    }
    *out = nullptr;
    if (!node) return E_OUTOFMEMORY;
    KeepLoose(node);
    IXMLDOMNode* wrapper = Wrap(this, node);
    HRESULT hr = wrapper->QueryInterface(T::Iid(), reinterpret_cast<void**>(out));
    wrapper->Release();
    return hr;
}

HRESULT Document::get_documentElement(IXMLDOMElement** element) {
    if (!element) return E_POINTER;
    *element = nullptr;
    xmlNodePtr root = xmlDocGetRootElement(xml_);
    if (!root) return S_FALSE;
    IXMLDOMNode* node = Wrap(this, root);
    HRESULT hr = node->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(element));
    node->Release();
    return hr;
}

HRESULT Document::putref_documentElement(IXMLDOMElement* element) {
    if (!element) return E_INVALIDARG;
    xmlNodePtr node = NodeOf(element);
    if (!node || node->doc != xml_) return E_INVALIDARG;
    Changed(node->parent);
    Changed(reinterpret_cast<xmlNodePtr>(xml_));
    xmlUnlinkNode(node);
    if (xmlNodePtr old = xmlDocGetRootElement(xml_)) {
        xmlUnlinkNode(old);
        KeepLoose(old);
    }
    LinkLast(reinterpret_cast<xmlNodePtr>(xml_), node);
    return S_OK;
}

HRESULT Document::createElement(BSTR tagName, IXMLDOMElement** element) {
    std::string name = ToUtf8(tagName);
    if (xmlValidateNameValue(BAD_CAST name.c_str()) == 0) return E_FAIL;
    return Created(xmlNewDocNode(xml_, nullptr, BAD_CAST name.c_str(), nullptr), element);
}

HRESULT Document::createTextNode(BSTR data, IXMLDOMText** text) {
    std::string value = ToUtf8(data);
    return Created(xmlNewDocTextLen(xml_, BAD_CAST value.data(), static_cast<int>(value.size())),
                   text);
}

HRESULT Document::createComment(BSTR data, IXMLDOMComment** comment) {
    return Created(xmlNewDocComment(xml_, BAD_CAST ToUtf8(data).c_str()), comment);
}

HRESULT Document::createCDATASection(BSTR data, IXMLDOMCDATASection** cdata) {
    std::string value = ToUtf8(data);
    return Created(xmlNewCDataBlock(xml_, BAD_CAST value.data(), static_cast<int>(value.size())),
                   cdata);
}

HRESULT Document::createProcessingInstruction(BSTR target, BSTR data,
                                              IXMLDOMProcessingInstruction** pi) {
    std::string name = ToUtf8(target);
    if (xmlValidateNameValue(BAD_CAST name.c_str()) == 0) return E_FAIL;
    return Created(xmlNewDocPI(xml_, BAD_CAST name.c_str(), BAD_CAST ToUtf8(data).c_str()), pi);
}

HRESULT Document::createAttribute(BSTR name, IXMLDOMAttribute** attribute) {
    std::string text = ToUtf8(name);
    if (xmlValidateNameValue(BAD_CAST text.c_str()) == 0) return E_FAIL;
    return Created(
        reinterpret_cast<xmlNodePtr>(xmlNewDocProp(xml_, BAD_CAST text.c_str(), nullptr)),
        attribute);
}

namespace {

// The declaration of the text ("<?xml ...?>" at its start), without its brackets.
bool Declaration(const std::string& text, std::string& data) {
    size_t start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    if (text.compare(start, 5, "<?xml") != 0 || text.size() <= start + 5 ||
        !std::strchr(" \t\r\n", text[start + 5]))
        return false;
    size_t end = text.find("?>", start + 5);
    if (end == std::string::npos) return false;
    data = text.substr(start + 6, end - start - 6);
    while (!data.empty() && std::strchr(" \t\r\n", data.back())) data.pop_back();
    return true;
}

// A text of the caller's, read by the parser as UTF-8 made piece by piece as it asks,
// so that the text is never held again in another form. A pair of surrogates is never
// split between pieces, so the pieces are the bytes of the whole text made at once.
class TextInput {
public:
    TextInput(const OLECHAR* text, size_t length) : text_(text), length_(length) {}

    // The parser's read callback.
    static int Read(void* input, char* out, int length) {
        return static_cast<TextInput*>(input)->Next(out, length);
    }
    // The number of bytes of the whole text in UTF-8 (a lone surrogate is one
    // replacement character).
    size_t Utf8Length() const {
        size_t n = 0;
        for (size_t i = 0; i < length_; ++i) {
            const OLECHAR c = text_[i];
            if (c < 0x80) {
                n += 1;
            } else if (c < 0x800) {
                n += 2;
            } else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length_ && text_[i + 1] >= 0xDC00 &&
                       text_[i + 1] <= 0xDFFF) {
                n += 4;
                ++i;
            } else {
                n += 3;
            }
        }
        return n;
    }
    // The text's start, as far as Declaration reads: through the declaration's "?>",
    // empty when the text does not begin with one (Declaration then finds none).
    std::string Start() const {
        for (size_t units = 256;; units *= 2) {
            units = std::min(units, length_);
            const std::string start = ToUtf8(text_, units);
            const size_t from = start.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
            if (start.size() >= from + 5 && start.compare(from, 5, "<?xml") != 0) return {};
            const size_t end = start.find("?>");
            if (end != std::string::npos) return start.substr(0, end + 2);
            if (units == length_) return {};
        }
    }

private:
    static constexpr size_t kUnits = 16 * 1024;

    int Next(char* out, int length) {
        if (length <= 0) return 0;
        while (begin_ == piece_.size()) {
            if (at_ == length_) return 0;
            size_t n = std::min(kUnits, length_ - at_);
            const OLECHAR last = text_[at_ + n - 1];
            if (at_ + n < length_ && n > 1 && last >= 0xD800 && last <= 0xDBFF) --n;
            piece_ = ToUtf8(text_ + at_, n);
            at_ += n;
            begin_ = 0;
        }
        const size_t n = std::min(piece_.size() - begin_, static_cast<size_t>(length));
        std::memcpy(out, piece_.data() + begin_, n);
        begin_ += n;
        return static_cast<int>(n);
    }

    const OLECHAR* text_;
    size_t length_;
    size_t at_ = 0;      // the units made into pieces so far
    std::string piece_;  // the last piece made
    size_t begin_ = 0;   // of it, the bytes not yet given
};

// A file read as the parser asks for it, so that the whole text is never held at
// once. Zero bytes at the end (files written as zero-terminated text end in one) are
// not part of the text: a run of them is held back until data follows. A read error
// ends the text as the end of the file does.
class FileInput {
public:
    explicit FileInput(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~FileInput() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileInput(const FileInput&) = delete;
    FileInput& operator=(const FileInput&) = delete;

    bool Opened() const { return fd_ >= 0; }
    bool TooLarge() const {
        struct stat st;
        return fstat(fd_, &st) == 0 && st.st_size > INT32_MAX;
    }
    // The parser's read callback.
    static int Read(void* input, char* out, int length) {
        return static_cast<FileInput*>(input)->Next(out, length);
    }
    // The text's first bytes: through the first "?>", or as many as show that the text
    // does not begin with a declaration (Declaration reads no further).
    std::string Start() const {
        std::string start;
        char chunk[256];
        for (off_t at = 0;;) {
            const ssize_t n = ::pread(fd_, chunk, sizeof chunk, at);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return start;
            const size_t seen = start.size();
            start.append(chunk, static_cast<size_t>(n));
            at += n;
            if (start.find("?>", seen ? seen - 1 : 0) != std::string::npos) return start;
            const size_t from = start.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
            if (start.size() > from + 5 &&
                (start.compare(from, 5, "<?xml") != 0 || !std::strchr(" \t\r\n", start[from + 5])))
                return start;
        }
    }

private:
    static constexpr size_t kChunk = 64 * 1024;

    int Next(char* out, int length) {
        const size_t room = length > 0 ? static_cast<size_t>(length) : 0;
        while (room > 0) {
            if (zeros_ > 0) {
                const size_t n = std::min(zeros_, room);
                std::memset(out, 0, n);
                zeros_ -= n;
                return static_cast<int>(n);
            }
            if (begin_ < end_) {
                const size_t n = std::min(end_ - begin_, room);
                std::memcpy(out, buffer_.get() + begin_, n);
                begin_ += n;
                return static_cast<int>(n);
            }
            if (ended_) return 0;
            const ssize_t n = ::read(fd_, buffer_.get(), kChunk);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                ended_ = true;  // the zeros held are the file's last bytes
                return 0;
            }
            size_t data = static_cast<size_t>(n);
            while (data > 0 && buffer_[data - 1] == '\0') --data;
            if (data == 0) {
                held_ += static_cast<size_t>(n);
                continue;
            }
            zeros_ = held_;
            held_ = static_cast<size_t>(n) - data;
            begin_ = 0;
            end_ = data;
        }
        return 0;
    }

    int fd_;
    std::unique_ptr<char[]> buffer_{new char[kChunk]};
    size_t begin_ = 0, end_ = 0;  // the data of buffer_ not yet given
    size_t zeros_ = 0;            // zero bytes due before that data
    size_t held_ = 0;             // zero bytes after it, dropped unless data follows
    bool ended_ = false;
};

}  // namespace

HRESULT Document::Unread(long code, const std::string& reason, const std::string& url) {
    error_->Set(code, reason, url, 0, 0, 0);
    Replace(xmlNewDoc(BAD_CAST "1.0"));
    return S_FALSE;
}

HRESULT Document::Parse(const std::string& url, VARIANT_BOOL* isSuccessful,
                        const std::function<xmlDocPtr(xmlParserCtxtPtr, int)>& read,
                        const std::function<std::string()>& start) {
    if (isSuccessful) *isSuccessful = VARIANT_FALSE;
    QuietErrors quiet;
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt) return E_OUTOFMEMORY;
    // Nothing is fetched: no network, no DTD, no external entities (not substituted).
    xmlDocPtr fresh = read(ctxt, XML_PARSE_NONET | (preserve_ ? 0 : XML_PARSE_NOBLANKS));
    if (!fresh || !xmlDocGetRootElement(fresh)) {
        const xmlError& e = ctxt->lastError;
        long code = static_cast<long>(0xC00CE000u | (static_cast<unsigned>(e.code) & 0xFFFu));
        if (e.code == 0) code = static_cast<long>(0xC00CE558u);  // no document element
        error_->Set(code, e.message ? e.message : "XML document must have a top level element.",
                    url, e.line, e.int2, ctxt->input ? ctxt->input->consumed : 0);
        if (fresh) xmlFreeDoc(fresh);
        xmlFreeParserCtxt(ctxt);
        Replace(xmlNewDoc(BAD_CAST "1.0"));
        return S_FALSE;
    }
    xmlFreeParserCtxt(ctxt);
    std::string declaration;
    if (Declaration(start(), declaration)) {
        // The declaration is a node of the document, as callers count it.
        xmlNodePtr pi = xmlNewDocPI(fresh, BAD_CAST "xml", BAD_CAST declaration.c_str());
        if (pi) {
            if (fresh->children)
                xmlAddPrevSibling(fresh->children, pi);
            else
                xmlAddChild(reinterpret_cast<xmlNodePtr>(fresh), pi);
        }
    }
    Replace(fresh);
    error_->Set(0, "", url, 0, 0, 0);
    if (isSuccessful) *isSuccessful = VARIANT_TRUE;
    return S_OK;
}

HRESULT Document::load(VARIANT source, VARIANT_BOOL* isSuccessful) {
    if (isSuccessful) *isSuccessful = VARIANT_FALSE;
    if (source.vt != VT_BSTR) return E_INVALIDARG;
    std::u16string path(source.bstrVal ? source.bstrVal : u"", SysStringLen(source.bstrVal));
    std::string url = ToUtf8(source.bstrVal);
    HostPath host;
    DWORD err = MapWindowsPath(path, host);
    std::unique_ptr<FileInput> file;
    if (err == 0) {
        file = std::make_unique<FileInput>(host.host);
        if (!file->Opened()) err = ERROR_FILE_NOT_FOUND;
    }
    if (err != 0)
        return Unread(HRESULT_FROM_WIN32(err), "The system cannot locate the object specified.",
                      url);
    if (file->TooLarge())
        return Unread(static_cast<long>(E_OUTOFMEMORY), "document too large", host.host);
    return Parse(
        host.host, isSuccessful,
        [&](xmlParserCtxtPtr ctxt, int options) {
            return xmlCtxtReadIO(ctxt, FileInput::Read, nullptr, file.get(), host.host.c_str(),
                                 nullptr, options);
        },
        [&] { return file->Start(); });
}

HRESULT Document::loadXML(BSTR text, VARIANT_BOOL* isSuccessful) {
    if (isSuccessful) *isSuccessful = VARIANT_FALSE;
    TextInput input(text ? text : u"", SysStringLen(text));
    // A text the parser could not count in an int is refused, as from memory.
    if (SysStringLen(text) > static_cast<UINT>(INT32_MAX / 3) &&
        input.Utf8Length() > static_cast<size_t>(INT32_MAX))
        return Unread(static_cast<long>(E_OUTOFMEMORY), "document too large", "");
    return Parse(
        "", isSuccessful,
        [&](xmlParserCtxtPtr ctxt, int options) {
            return xmlCtxtReadIO(ctxt, TextInput::Read, nullptr, &input, nullptr, "UTF-8", options);
        },
        [&] { return input.Start(); });
}

HRESULT Document::get_parseError(IXMLDOMParseError** error) {
    if (!error) return E_POINTER;
    error_->AddRef();
    *error = error_;
    return S_OK;
}

HRESULT Document::save(VARIANT destination) {
    if (destination.vt != VT_BSTR || !destination.bstrVal) return E_INVALIDARG;
    std::u16string path(destination.bstrVal, SysStringLen(destination.bstrVal));
    HostPath host;
    if (MapWindowsPath(path, host) != 0 || host.isDirectory) return E_INVALIDARG;
    if (!host.parentExists) return E_ACCESSDENIED;
    // A declaration, when the document has one, is its first node and written as such.
    bool declared = xml_->children && xml_->children->type == XML_PI_NODE &&
                    xmlStrEqual(xml_->children->name, BAD_CAST "xml");
    const char* encoding =
        declared && xml_->encoding ? reinterpret_cast<const char*>(xml_->encoding) : "UTF-8";
    xmlSaveCtxtPtr ctxt = xmlSaveToFilename(host.host.c_str(), encoding, XML_SAVE_NO_DECL);
    if (!ctxt) return E_ACCESSDENIED;
    long written = xmlSaveDoc(ctxt, xml_);
    int closed = xmlSaveClose(ctxt);
    return written < 0 || closed < 0 ? E_ACCESSDENIED : S_OK;
}

HRESULT Document::get_async(VARIANT_BOOL* isAsync) {
    if (!isAsync) return E_POINTER;
    *isAsync = async_ ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}
HRESULT Document::put_async(VARIANT_BOOL isAsync) {
    async_ = isAsync != VARIANT_FALSE;
    return S_OK;
}
HRESULT Document::get_preserveWhiteSpace(VARIANT_BOOL* preserve) {
    if (!preserve) return E_POINTER;
    *preserve = preserve_ ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}
HRESULT Document::put_preserveWhiteSpace(VARIANT_BOOL preserve) {
    preserve_ = preserve != VARIANT_FALSE;
    return S_OK;
}

HRESULT Document::setProperty(BSTR name, VARIANT value) {
    std::string key = ToUtf8(name);
    _variant_t text;
    if (FAILED(VariantChangeType(&text, &value, 0, VT_BSTR))) return E_INVALIDARG;
    std::string v = ToUtf8(text.bstrVal);
    if (key == "SelectionLanguage") return v == "XPath" ? S_OK : E_FAIL;
    if (key != "SelectionNamespaces") return E_INVALIDARG;
    std::vector<std::pair<std::string, std::string>> found;
    size_t i = 0;
    while (true) {
        while (i < v.size() && std::strchr(" \t\r\n", v[i])) ++i;
        if (i >= v.size()) break;
        if (v.compare(i, 5, "xmlns") != 0) return E_FAIL;
        i += 5;
        std::string prefix;
        if (i < v.size() && v[i] == ':') {
            size_t end = v.find('=', ++i);
            if (end == std::string::npos) return E_FAIL;
            prefix = v.substr(i, end - i);
            i = end;
            if (prefix.empty()) return E_FAIL;
        }
        if (i + 1 >= v.size() || v[i] != '=' || (v[i + 1] != '\'' && v[i + 1] != '"'))
            return E_FAIL;
        char quote = v[i + 1];
        size_t end = v.find(quote, i + 2);
        if (end == std::string::npos) return E_FAIL;
        found.emplace_back(prefix, v.substr(i + 2, end - i - 2));
        i = end + 1;
    }
    namespaces_ = std::move(found);
    namespacesText_ = v;
    return S_OK;
}

HRESULT Document::getProperty(BSTR name, VARIANT* value) {
    if (!value) return E_POINTER;
    VariantInit(value);
    std::string key = ToUtf8(name);
    const char* text = key == "SelectionLanguage"     ? "XPath"
                       : key == "SelectionNamespaces" ? namespacesText_.c_str()
                                                      : nullptr;
    if (!text) return E_INVALIDARG;
    HRESULT hr = ToBstr(text, &value->bstrVal);
    if (SUCCEEDED(hr)) value->vt = VT_BSTR;
    return hr;
}

HRESULT Document::Select(xmlNodePtr from, const std::string& query,
                         std::vector<xmlNodePtr>& nodes) {
    QuietErrors quiet;
    xmlXPathContextPtr ctxt = xmlXPathNewContext(xml_);
    if (!ctxt) return E_OUTOFMEMORY;
    ctxt->node = from;
    for (const auto& [prefix, uri] : namespaces_)
        if (!prefix.empty())
            xmlXPathRegisterNs(ctxt, BAD_CAST prefix.c_str(), BAD_CAST uri.c_str());
    xmlXPathObjectPtr result = xmlXPathEvalExpression(BAD_CAST query.c_str(), ctxt);
    HRESULT hr = E_FAIL;
    if (result && result->type == XPATH_NODESET) {
        hr = S_OK;
        if (xmlNodeSetPtr set = result->nodesetval)
            for (int i = 0; i < set->nodeNr; ++i)
                if (set->nodeTab[i]->type != XML_NAMESPACE_DECL) nodes.push_back(set->nodeTab[i]);
    }
    xmlXPathFreeObject(result);
    xmlXPathFreeContext(ctxt);
    return hr;
}

// ---- the parse error ----------------------------------------------------------

void ParseError::Set(long code, const std::string& reason, const std::string& url, long line,
                     long linepos, long filepos) {
    code_ = code;
    reason_ = reason;
    while (!reason_.empty() && (reason_.back() == '\n' || reason_.back() == '\r'))
        reason_.pop_back();
    url_ = url;
    line_ = line;
    linepos_ = linepos;
    filepos_ = filepos;
}

namespace {
HRESULT Put(long value, long* out) {
    if (!out) return E_POINTER;
    *out = value;
    return S_OK;
}
}  // namespace

HRESULT ParseError::get_errorCode(long* code) { return Put(code_, code); }
HRESULT ParseError::get_url(BSTR* url) { return ToBstr(url_, url); }
HRESULT ParseError::get_reason(BSTR* reason) { return ToBstr(reason_, reason); }
HRESULT ParseError::get_srcText(BSTR* text) { return ToBstr("", text); }
HRESULT ParseError::get_line(long* line) { return Put(line_, line); }
HRESULT ParseError::get_linepos(long* position) { return Put(linepos_, position); }
HRESULT ParseError::get_filepos(long* position) { return Put(filepos_, position); }

}  // namespace plat::xml
