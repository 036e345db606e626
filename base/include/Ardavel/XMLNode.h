// The nodes of Ardavel's XML object model: `DOM::_XMLNode` and its kinds. Every node
// belongs to one `DOM::_XMLDocument`, whose indentation unit and line end the nodes use
// when they write themselves out as text; a node without document uses the document
// defaults (two blanks, CR LF).
//
// The text written is read back by the document's loader to the same tree: "&", "<", ">"
// and the double quote in text, and those and the apostrophe in attribute values, are
// written as numeric character references, which the loader decodes after it has cut the
// text into tags. Comments and CDATA sections are written as they stand.
#pragma once

#include <cstddef>

#include "Ardavel/DOM.h"
#include "Ardavel/XMLNamedNodeMap.h"

class ARDAVEL_API DOM::_XMLNode : public _Object {
public:
    explicit _XMLNode(NodeType type) : nodeType(type) {}
    ~_XMLNode() override;
    // A copy would share the children and attributes of the original.
    _XMLNode(const _XMLNode&) = delete;
    _XMLNode& operator=(const _XMLNode&) = delete;

    // A node comes from the heap, or from the arena of the load that made it, which it
    // keeps until it goes; either way `delete` gives it back.
    static void* operator new(std::size_t bytes);
    static void operator delete(void* node);

    // The node's text at the indentation depth (levels of the document's `lineSpace`).
    virtual _WideString toString(int depth) const = 0;
    _WideString toFormatString() const { return toString(0); }

    _WideString get_nodeName() const { return nodeName; }
    _WideString get_nodeValue() const { return nodeValue; }
    // The same without a copy, for the writer, which reads every name and value once.
    const _WideString& nodeNameText() const { return nodeName; }
    const _WideString& nodeValueText() const { return nodeValue; }
    void set_nodeName(_WideString text) { nodeName = static_cast<_WideString&&>(text); }
    void set_nodeValue(_WideString text) { nodeValue = static_cast<_WideString&&>(text); }
    NodeType get_nodeType() const { return nodeType; }
    _XMLNode* get_parentNode() const { return parentNode; }
    void set_parentNode(_XMLNode* node) { parentNode = node; }
    _XMLDocument* get_documentNode() const { return documentNode; }
    void set_documentNode(_XMLDocument* document) { documentNode = document; }

private:
    // The document's parser sets the names and values of the nodes it makes in place.
    friend class DOM::_XMLDocument;

    _XMLDocument* documentNode = nullptr;
    _XMLNode* parentNode = nullptr;
    _WideString nodeName;
    _WideString nodeValue;
    NodeType nodeType;
};

// name="value"
class ARDAVEL_API DOM::_XMLAttribute : public DOM::_XMLNode {
public:
    _XMLAttribute() : _XMLNode(ATTRIBUTE_NODE) {}
    ~_XMLAttribute() override;
    _WideString toString(int depth) const override;
};

// The value alone: no indentation, no line end.
class ARDAVEL_API DOM::_XMLText : public DOM::_XMLNode {
public:
    _XMLText() : _XMLNode(TEXT_NODE) {}
    ~_XMLText() override;
    _WideString toString(int depth) const override;
};

class ARDAVEL_API DOM::_XMLComment : public DOM::_XMLNode {
public:
    _XMLComment() : _XMLNode(COMMENT_NODE) {}
    ~_XMLComment() override;
    _WideString toString(int depth) const override;
};

class ARDAVEL_API DOM::_XMLCDATASection : public DOM::_XMLNode {
public:
    _XMLCDATASection() : _XMLNode(CDATA_SECTION_NODE) {}
    ~_XMLCDATASection() override;
    _WideString toString(int depth) const override;
};

// Kept in the model, written as nothing.
class ARDAVEL_API DOM::_XMLDocumentType : public DOM::_XMLNode {
public:
    _XMLDocumentType() : _XMLNode(DOCUMENT_TYPE_NODE) {}
    ~_XMLDocumentType() override;
    _WideString toString(int depth) const override;
};

// An element owns its child nodes, in document order, and its attributes.
class ARDAVEL_API DOM::_XMLElement : public DOM::_XMLNode {
public:
    _XMLElement();
    // Destroys the attributes, then the children; however deep the tree, without
    // recursing through it.
    ~_XMLElement() override;
    _WideString toString(int depth) const override;

    // A new child element; a non-empty text becomes its text child.
    _XMLElement* addElement(const WCHAR* name, const WCHAR* text);
    _XMLText* addText(const WCHAR* text);
    _XMLComment* addComment(const WCHAR* text);
    _XMLCDATASection* addCDATASection(const WCHAR* text);
    // Makes this element the node's parent and appends it; null is ignored.
    _XMLNode* addChildNode(_XMLNode* node);

    // The first attribute with that name (without regard to case) gets the value; without
    // one a new attribute is added.
    _XMLAttribute* setAttributeNamed(const WCHAR* name, const WCHAR* value);
    _XMLAttribute* getAttribute(DWORD index) const;
    _XMLAttribute* getAttributeNamed(const WCHAR* name) const;
    DWORD getAttributeCount() const {
        return attributes ? attributes->get_count() : onlyAttribute ? 1 : 0;
    }
    _XMLNode* getNode(DWORD index) const;
    DWORD getNodeCount() const {
        return childElements ? childElements->get_count() : onlyChild ? 1 : 0;
    }
    _XMLNode* firstChild() const { return getNode(0); }
    bool hasChildNodes() const { return getNodeCount() > 0; }
    // Exactly one child, and it is text (`hasTextEmpty`: empty text).
    bool hasText() const;
    bool hasTextEmpty() const;

    // Name spaces are not kept.
    void* setNameSpace(const WCHAR*) { return nullptr; }
    void* getNameSpace() const { return nullptr; }

    // Never null: an element without children or attributes makes its list when asked.
    _Container* get_childElements() const;
    // The element takes the list (and destroys the one it had); null gives an empty list.
    void set_childElements(_Container* container);
    _XMLNamedNodeMap* get_attributes() const;
    void set_attributes(_XMLNamedNodeMap* map);

protected:
    // The document's parser adds a tag's attributes itself, keeping its own index of the
    // names, so that a tag with many attributes is read in linear time.
    friend class DOM::_XMLDocument;
    // Appends a new attribute, even when one of that name exists.
    _XMLAttribute* addAttribute(const WCHAR* name, const WCHAR* value);
    _XMLAttribute* addAttributeNode(_XMLAttribute* attribute);

private:
    template <class Node>
    Node* addValueNode(const WCHAR* text);

    // Made on first use: most elements of a document have no attributes, and leaves have
    // no children.
    mutable _Container* childElements = nullptr;
    mutable _XMLNamedNodeMap* attributes = nullptr;
    // Until a second one comes or the list is asked for, a first child or attribute is
    // held here: most elements of a document have one child and at most one attribute,
    // and a list of one would cost two heap blocks more than its node. Null whenever
    // the list exists.
    mutable _XMLNode* onlyChild = nullptr;
    mutable _XMLAttribute* onlyAttribute = nullptr;
};

// "<?xml" and the pseudo-attributes (version, encoding, standalone).
class ARDAVEL_API DOM::_XMLProcessingInstruction : public DOM::_XMLNode {
public:
    _XMLProcessingInstruction();
    ~_XMLProcessingInstruction() override;
    _WideString toString(int depth) const override;

    // Sets the pseudo-attribute with that name (without regard to case) and answers it.
    // Without one, `create` appends a new one and the answer is null.
    _XMLAttribute* setAttribute(const WCHAR* name, const WCHAR* value, bool create);
    _XMLAttribute* getAttribute(const WCHAR* name) const;

    _XMLNamedNodeMap* get_attributes() const { return attributes; }
    // The instruction takes the list (and destroys the one it had); null gives an empty one.
    void set_attributes(_XMLNamedNodeMap* map);

private:
    _XMLNamedNodeMap* attributes;
};
