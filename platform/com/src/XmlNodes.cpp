// The node objects of the XML 4.0 document (elements, attributes, character data,
// processing instructions, the rest as plain nodes), the interface ids, and the
// wrapping of libxml2 nodes into objects.
#include <libxml/tree.h>

#include <new>
#include <string>

#include "XmlDom.h"
#include "XmlText.h"

using namespace MSXML2;

namespace {
// Turns libxml2 nodes into COM objects and back. Wrap chooses the class by the node's type, Make
// builds it in a block lent by the document, and NodeOf gets the node back through a private
// interface id. Wrapping one node twice gives two objects that share the libxml2 node, except that
// a document node gives the document object itself. A tree object counts itself into its document
// when made and out again in Dispose, so the document outlives the nodes it handed out.
constexpr GUID Ids(unsigned long d1, unsigned short d2, unsigned short d3,
                   std::initializer_list<unsigned char> d4) {
    GUID g{static_cast<DWORD>(d1), d2, d3, {}};
    int i = 0;
    // Data4 has eight bytes, so the list may hold eight at most; a shorter one leaves the rest
    // zero.
    for (unsigned char b : d4) g.Data4[i++] = b;
    return g;
}
// The DOM interfaces' ids run on from one base.
constexpr GUID Dom(unsigned long d1) {
    // Only the first field varies: Dom(0x2933BF81) gives 2933BF81-7B36-11D2-B20E-00C04F983E60.
    return Ids(d1, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60});
}
}  // namespace

namespace MSXML2 {
extern "C" {
const IID IID_IXMLDOMNode = Dom(0x2933BF80);
const IID IID_IXMLDOMDocument = Dom(0x2933BF81);
const IID IID_IXMLDOMNodeList = Dom(0x2933BF82);
const IID IID_IXMLDOMNamedNodeMap = Dom(0x2933BF83);
const IID IID_IXMLDOMCharacterData = Dom(0x2933BF84);
const IID IID_IXMLDOMAttribute = Dom(0x2933BF85);
const IID IID_IXMLDOMElement = Dom(0x2933BF86);
const IID IID_IXMLDOMText = Dom(0x2933BF87);
const IID IID_IXMLDOMComment = Dom(0x2933BF88);
const IID IID_IXMLDOMProcessingInstruction = Dom(0x2933BF89);
const IID IID_IXMLDOMCDATASection = Dom(0x2933BF8A);
const IID IID_IXSLProcessor = Dom(0x2933BF92);
const IID IID_IXSLTemplate = Dom(0x2933BF93);
const IID IID_IXMLDOMDocument2 = Dom(0x2933BF95);
const IID IID_IXMLDOMParseError =
    Ids(0x3EFAA426, 0x272F, 0x11D2, {0x83, 0x6F, 0x00, 0x00, 0xF8, 0x7A, 0x77, 0x82});
const CLSID CLSID_FreeThreadedDOMDocument40 =
    Ids(0x88D969C1, 0xF192, 0x11D4, {0xA6, 0x5F, 0x00, 0x40, 0x96, 0x32, 0x51, 0xE5});
const CLSID CLSID_XSLTemplate40 =
    Ids(0x88D969C3, 0xF192, 0x11D4, {0xA6, 0x5F, 0x00, 0x40, 0x96, 0x32, 0x51, 0xE5});
}
}  // namespace MSXML2

namespace plat::xml {

// A private id, never asked for by callers (made at random for this purpose).
const IID kNodeCoreIid =
    Ids(0x5B1F0E27, 0x93C4, 0x4D8A, {0xA1, 0x6E, 0x27, 0x0C, 0x4B, 0x9D, 0x31, 0xF5});

namespace {

// A node object of the document's trees: it holds its document together with the
// others and lives in a block the document gives (Make) and takes back when the
// object ends.
template <class I>
class TreeNode : public NodeBase<I> {
public:
    // With three node objects alive the document's objects_ is 3, yet its reference count rose by
    // one: ObjectMade calls AddRef for the first of them alone.
    TreeNode(Document* doc, xmlNodePtr node) : NodeBase<I>(doc, node) { doc->ObjectMade(); }

protected:
    // Replaces the delete of NodeBase, because the memory came from TakeBlock through placement
    // new. The order of the steps matters throughout.
    void Dispose() override {
        // Read now, since doc_ is a member and ends with the object.
        Document* doc = this->doc_;
        // NodeBase has two bases, so a base pointer need not be the start of the block. The cast
        // to void* gives the start of the most derived object, the address Make built it at, and
        // needs the object still alive.
        void* block = dynamic_cast<void*>(this);
        // The destructor is virtual through NodeCore, so this ends the final class too, not just
        // the TreeNode part.
        this->~TreeNode();
        doc->GiveBlock(block);
        // Must come last: it may release the document's last reference, after which neither doc
        // nor its store of blocks may be touched.
        doc->ObjectEnded();
    }
};

template <class Node>
IXMLDOMNode* Make(Document* doc, xmlNodePtr node) {
    // A field added to NodeCore or a node class can outgrow the block; kNodeBlock must then grow
    // with it.
    static_assert(sizeof(Node) <= Document::kNodeBlock, "a node object fits its block");
    void* block = doc->TakeBlock();
    // The object starts with a count of one, and that reference passes to the caller.
    return new (block) Node(doc, node);
}

class Element final : public TreeNode<IXMLDOMElement> {
public:
    Element(Document* doc, xmlNodePtr node) : TreeNode(doc, node) {}

    HRESULT get_tagName(BSTR* name) override { return NodeName(name); }
    HRESULT getAttribute(BSTR name, VARIANT* value) override {
        if (!value) return E_POINTER;
        VariantInit(value);
        xmlAttrPtr a = FindAttribute(node_, ToUtf8(name));
        if (!a) {
            // A missing attribute is told apart from an empty one: VT_NULL with S_FALSE here, an
            // empty string with S_OK below.
            value->vt = VT_NULL;
            return S_FALSE;
        }
        xmlChar* text = xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(a));
        HRESULT hr = ToBstr(reinterpret_cast<const char*>(text), &value->bstrVal);
        xmlFree(text);
        // The type is set only once the string exists, so after a failed allocation the caller
        // clears an empty VARIANT.
        if (SUCCEEDED(hr)) value->vt = VT_BSTR;
        return hr;
    }
    HRESULT setAttribute(BSTR name, VARIANT value) override {
        _variant_t text;
        // Any value convertible to text is taken, so VT_I4 5 is stored as "5"; a failed conversion
        // returns before the element is touched.
        HRESULT hr = VariantChangeType(&text, &value, 0, VT_BSTR);
        if (FAILED(hr)) return hr;
        std::string key = ToUtf8(name);
        std::string v = ToUtf8(text.bstrVal);
        // An existing attribute keeps its libxml2 node, so objects already wrapping it see the new
        // value.
        if (xmlAttrPtr a = FindAttribute(node_, key)) {
            SetTextContent(*doc_, reinterpret_cast<xmlNodePtr>(a), v);
            return S_OK;
        }
        if (xmlValidateNameValue(BAD_CAST key.c_str()) == 0) return E_FAIL;
        // Created without a value because xmlNewDocProp would read entity references in one;
        // SetTextContent takes "a & b" literally.
        xmlAttrPtr a = xmlNewDocProp(node_->doc, BAD_CAST key.c_str(), nullptr);
        if (!a) return E_OUTOFMEMORY;
        SetTextContent(*doc_, reinterpret_cast<xmlNodePtr>(a), v);
        // xmlAddChild links an attribute into the element's properties, not its children, so
        // positions kept for the children still hold.
        xmlAddChild(node_, reinterpret_cast<xmlNodePtr>(a));
        return S_OK;
    }
    HRESULT removeAttribute(BSTR name) override {
        xmlAttrPtr a = FindAttribute(node_, ToUtf8(name));
        if (!a) return S_FALSE;
        // Objects may still hold the attribute: it lives on with the document.
        xmlUnlinkNode(reinterpret_cast<xmlNodePtr>(a));
        doc_->KeepLoose(reinterpret_cast<xmlNodePtr>(a));
        return S_OK;
    }

private:
    ~Element() override = default;
};

class Attribute final : public TreeNode<IXMLDOMAttribute> {
public:
    Attribute(Document* doc, xmlNodePtr node) : TreeNode(doc, node) {}

    HRESULT get_name(BSTR* name) override { return NodeName(name); }
    HRESULT get_value(VARIANT* value) override { return NodeValue(value); }
    HRESULT put_value(VARIANT value) override { return PutNodeValue(value); }

private:
    ~Attribute() override = default;
};

// Text, CDATA sections and comments.
template <class I>
class CharData final : public TreeNode<I> {
public:
    CharData(Document* doc, xmlNodePtr node) : TreeNode<I>(doc, node) {}

    HRESULT get_data(BSTR* data) override { return this->Text(data); }
    HRESULT put_data(BSTR data) override { return this->PutText(data); }
    // Counts UTF-16 units, not characters: "a" followed by one character above U+FFFF gives 3.
    HRESULT get_length(long* length) override {
        if (!length) return E_POINTER;
        BSTR text = nullptr;
        HRESULT hr = this->Text(&text);
        if (FAILED(hr)) return hr;
        *length = static_cast<long>(SysStringLen(text));
        SysFreeString(text);
        return S_OK;
    }

private:
    ~CharData() override = default;
};

class Instruction final : public TreeNode<IXMLDOMProcessingInstruction> {
public:
    Instruction(Document* doc, xmlNodePtr node) : TreeNode(doc, node) {}

    HRESULT get_target(BSTR* target) override { return NodeName(target); }
    HRESULT get_data(BSTR* data) override { return Text(data); }
    HRESULT put_data(BSTR data) override { return PutText(data); }

private:
    ~Instruction() override = default;
};

// Entity references, document types and other kinds the DOM only walks.
class PlainNode final : public TreeNode<IXMLDOMNode> {
public:
    PlainNode(Document* doc, xmlNodePtr node) : TreeNode(doc, node) {}

private:
    ~PlainNode() override = default;
};

}  // namespace

IXMLDOMNode* Wrap(Document* doc, xmlNodePtr node) {
    switch (node->type) {
        case XML_ELEMENT_NODE:
            return Make<Element>(doc, node);
        case XML_ATTRIBUTE_NODE:
            return Make<Attribute>(doc, node);
        case XML_TEXT_NODE:
            return Make<CharData<IXMLDOMText>>(doc, node);
        case XML_CDATA_SECTION_NODE:
            return Make<CharData<IXMLDOMCDATASection>>(doc, node);
        case XML_COMMENT_NODE:
            return Make<CharData<IXMLDOMComment>>(doc, node);
        case XML_PI_NODE:
            return Make<Instruction>(doc, node);
        // The added reference makes this case like the others: the caller releases whatever Wrap
        // returns.
        case XML_DOCUMENT_NODE:
            doc->AddRef();
            return doc;
        default:
            return Make<PlainNode>(doc, node);
    }
}

xmlNodePtr NodeOf(IUnknown* object) {
    if (!object) return nullptr;
    void* core = nullptr;
    if (FAILED(object->QueryInterface(kNodeCoreIid, &core)) || !core) return nullptr;
    // The void pointer must be cast to exactly NodeCore, the type QueryInterface stored under this
    // id; a cast to an interface type would give a wrong address.
    auto* node = static_cast<NodeCore*>(core);
    object->Release();  // the caller's reference keeps the object
    return node->Node();
}

HRESULT NodeCore::OwnerDocument(IXMLDOMDocument** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    // A document has no owner: the caller gets null with S_FALSE.
    if (node_->type == XML_DOCUMENT_NODE) return S_FALSE;
    doc_->AddRef();
    *out = doc_;
    return S_OK;
}

}  // namespace plat::xml
