// The XML 4.0 document objects ("Msxml2.FreeThreadedDOMDocument.4.0",
// "Msxml2.XSLTemplate.4.0"): the DOM document with XPath selection and the XSL
// template and processor, as the suite's XML kernel 1 calls them. Methods return
// HRESULTs as the objects' documented interfaces do; out-parameters that give
// objects hand out one reference each. Nothing is fetched from outside: no network,
// no external entities, no DTD loading; style sheets cannot write files or reach
// the network.
//
// The root setting "msxml4=0" (machine.conf) makes both classes "not registered".
#pragma once

#include "comdef.h"

namespace MSXML2 {

// Node kinds as the DOM numbers them.
enum DOMNodeType {
    NODE_INVALID = 0,
    NODE_ELEMENT = 1,
    NODE_ATTRIBUTE = 2,
    NODE_TEXT = 3,
    NODE_CDATA_SECTION = 4,
    NODE_ENTITY_REFERENCE = 5,
    NODE_ENTITY = 6,
    NODE_PROCESSING_INSTRUCTION = 7,
    NODE_COMMENT = 8,
    NODE_DOCUMENT = 9,
    NODE_DOCUMENT_TYPE = 10,
    NODE_DOCUMENT_FRAGMENT = 11,
    NODE_NOTATION = 12,
};

struct IXMLDOMNodeList;
struct IXMLDOMNamedNodeMap;
struct IXMLDOMDocument;
struct IXMLDOMParseError;
struct IXSLProcessor;

#define MSXML4_IID(name) \
    static const IID& Iid() { return IID_##name; }

extern "C" {
PLATFORM_API extern const IID IID_IXMLDOMNode;           // {2933BF80-7B36-11D2-B20E-00C04F983E60}
PLATFORM_API extern const IID IID_IXMLDOMDocument;       // {2933BF81-...}
PLATFORM_API extern const IID IID_IXMLDOMNodeList;       // {2933BF82-...}
PLATFORM_API extern const IID IID_IXMLDOMNamedNodeMap;   // {2933BF83-...}
PLATFORM_API extern const IID IID_IXMLDOMCharacterData;  // {2933BF84-...}
PLATFORM_API extern const IID IID_IXMLDOMAttribute;      // {2933BF85-...}
PLATFORM_API extern const IID IID_IXMLDOMElement;        // {2933BF86-...}
PLATFORM_API extern const IID IID_IXMLDOMText;           // {2933BF87-...}
PLATFORM_API extern const IID IID_IXMLDOMComment;        // {2933BF88-...}
PLATFORM_API extern const IID IID_IXMLDOMProcessingInstruction;  // {2933BF89-...}
PLATFORM_API extern const IID IID_IXMLDOMCDATASection;           // {2933BF8A-...}
PLATFORM_API extern const IID IID_IXSLProcessor;                 // {2933BF92-...}
PLATFORM_API extern const IID IID_IXSLTemplate;                  // {2933BF93-...}
PLATFORM_API extern const IID IID_IXMLDOMDocument2;              // {2933BF95-...}
PLATFORM_API extern const IID IID_IXMLDOMParseError;  // {3EFAA426-272F-11D2-836F-0000F87A7782}
PLATFORM_API extern const CLSID
    CLSID_FreeThreadedDOMDocument40;                  // {88D969C1-F192-11D4-A65F-0040963251E5}
PLATFORM_API extern const CLSID CLSID_XSLTemplate40;  // {88D969C3-F192-11D4-A65F-0040963251E5}
}

// Any node of a document (the document itself included).
struct IXMLDOMNode : IDispatch {
    MSXML4_IID(IXMLDOMNode)
    virtual HRESULT get_nodeName(BSTR* name) = 0;
    // Text, CDATA, comment, processing-instruction data and attribute values; VT_NULL
    // for elements and documents.
    virtual HRESULT get_nodeValue(VARIANT* value) = 0;
    virtual HRESULT put_nodeValue(VARIANT value) = 0;
    virtual HRESULT get_nodeType(DOMNodeType* type) = 0;
    // S_FALSE and null when there is none (also for the next four).
    virtual HRESULT get_parentNode(IXMLDOMNode** parent) = 0;
    // Every child in order, white-space text included; the list follows the tree.
    virtual HRESULT get_childNodes(IXMLDOMNodeList** children) = 0;
    virtual HRESULT get_firstChild(IXMLDOMNode** child) = 0;
    virtual HRESULT get_lastChild(IXMLDOMNode** child) = 0;
    virtual HRESULT get_previousSibling(IXMLDOMNode** sibling) = 0;
    virtual HRESULT get_nextSibling(IXMLDOMNode** sibling) = 0;
    // The element's attributes; S_FALSE and null for nodes other than elements.
    virtual HRESULT get_attributes(IXMLDOMNamedNodeMap** attributes) = 0;
    // Moves newChild (a node of the same document) to the end of the children and
    // gives it back in outNewChild (which may be null).
    virtual HRESULT appendChild(IXMLDOMNode* newChild, IXMLDOMNode** outNewChild) = 0;
    // Detaches the child; it stays usable and is freed with its document.
    virtual HRESULT removeChild(IXMLDOMNode* child, IXMLDOMNode** outOldChild) = 0;
    virtual HRESULT hasChildNodes(VARIANT_BOOL* has) = 0;
    virtual HRESULT get_ownerDocument(IXMLDOMDocument** document) = 0;
    // The text of the node and its descendants (for elements and documents the
    // concatenated text of the subtree).
    virtual HRESULT get_text(BSTR* text) = 0;
    // Replaces the node's content with one text (its children are detached).
    virtual HRESULT put_text(BSTR text) = 0;
    // The node and its subtree as markup.
    virtual HRESULT get_xml(BSTR* xml) = 0;
    // Applies a style sheet (a document or its root element) to this node; the
    // output as text.
    virtual HRESULT transformNode(IXMLDOMNode* stylesheet, BSTR* output) = 0;
    // XPath from this node, prefixes from the document's "SelectionNamespaces".
    // A bad expression: E_FAIL and null.
    virtual HRESULT selectNodes(BSTR query, IXMLDOMNodeList** result) = 0;
    // The first match; S_FALSE and null when nothing matches.
    virtual HRESULT selectSingleNode(BSTR query, IXMLDOMNode** result) = 0;

protected:
    ~IXMLDOMNode() = default;
};

struct IXMLDOMNodeList : IDispatch {
    MSXML4_IID(IXMLDOMNodeList)
    // S_FALSE and null outside 0..length-1.
    virtual HRESULT get_item(long index, IXMLDOMNode** item) = 0;
    virtual HRESULT get_length(long* length) = 0;
    // Iteration: the next node, S_FALSE and null after the last.
    virtual HRESULT nextNode(IXMLDOMNode** next) = 0;
    virtual HRESULT reset() = 0;

protected:
    ~IXMLDOMNodeList() = default;
};

struct IXMLDOMNamedNodeMap : IDispatch {
    MSXML4_IID(IXMLDOMNamedNodeMap)
    // The attribute of exactly that name; S_FALSE and null when missing.
    virtual HRESULT getNamedItem(BSTR name, IXMLDOMNode** item) = 0;
    virtual HRESULT get_item(long index, IXMLDOMNode** item) = 0;
    virtual HRESULT get_length(long* length) = 0;

protected:
    ~IXMLDOMNamedNodeMap() = default;
};

struct IXMLDOMAttribute : IXMLDOMNode {
    MSXML4_IID(IXMLDOMAttribute)
    virtual HRESULT get_name(BSTR* name) = 0;
    virtual HRESULT get_value(VARIANT* value) = 0;
    virtual HRESULT put_value(VARIANT value) = 0;

protected:
    ~IXMLDOMAttribute() = default;
};

struct IXMLDOMElement : IXMLDOMNode {
    MSXML4_IID(IXMLDOMElement)
    virtual HRESULT get_tagName(BSTR* name) = 0;
    // The value (VT_BSTR) of the attribute of exactly that name; S_FALSE and VT_NULL
    // when missing.
    virtual HRESULT getAttribute(BSTR name, VARIANT* value) = 0;
    // Sets (adds or replaces) the attribute; the value is converted to text.
    virtual HRESULT setAttribute(BSTR name, VARIANT value) = 0;
    virtual HRESULT removeAttribute(BSTR name) = 0;

protected:
    ~IXMLDOMElement() = default;
};

struct IXMLDOMCharacterData : IXMLDOMNode {
    MSXML4_IID(IXMLDOMCharacterData)
    virtual HRESULT get_data(BSTR* data) = 0;
    virtual HRESULT put_data(BSTR data) = 0;
    virtual HRESULT get_length(long* length) = 0;

protected:
    ~IXMLDOMCharacterData() = default;
};

struct IXMLDOMText : IXMLDOMCharacterData {
    MSXML4_IID(IXMLDOMText)
protected:
    ~IXMLDOMText() = default;
};

struct IXMLDOMComment : IXMLDOMCharacterData {
    MSXML4_IID(IXMLDOMComment)
protected:
    ~IXMLDOMComment() = default;
};

struct IXMLDOMCDATASection : IXMLDOMText {
    MSXML4_IID(IXMLDOMCDATASection)
protected:
    ~IXMLDOMCDATASection() = default;
};

struct IXMLDOMProcessingInstruction : IXMLDOMNode {
    MSXML4_IID(IXMLDOMProcessingInstruction)
    virtual HRESULT get_target(BSTR* target) = 0;
    virtual HRESULT get_data(BSTR* data) = 0;
    virtual HRESULT put_data(BSTR data) = 0;

protected:
    ~IXMLDOMProcessingInstruction() = default;
};

// The last load's error; errorCode 0 after a successful load.
struct IXMLDOMParseError : IDispatch {
    MSXML4_IID(IXMLDOMParseError)
    // 0, or a failure code: 0xC00CExxx for a fault in the markup, an HRESULT from a
    // Win32 error when the file could not be read.
    virtual HRESULT get_errorCode(long* code) = 0;
    virtual HRESULT get_url(BSTR* url) = 0;
    virtual HRESULT get_reason(BSTR* reason) = 0;
    virtual HRESULT get_srcText(BSTR* text) = 0;
    // Line (from 1) and position in the line (from 1) of the fault; 0 when unknown.
    virtual HRESULT get_line(long* line) = 0;
    virtual HRESULT get_linepos(long* position) = 0;
    virtual HRESULT get_filepos(long* position) = 0;

protected:
    ~IXMLDOMParseError() = default;
};

struct IXMLDOMDocument : IXMLDOMNode {
    MSXML4_IID(IXMLDOMDocument)
    virtual HRESULT get_documentElement(IXMLDOMElement** element) = 0;
    virtual HRESULT putref_documentElement(IXMLDOMElement* element) = 0;
    // New nodes of this document, not yet in its tree.
    virtual HRESULT createElement(BSTR tagName, IXMLDOMElement** element) = 0;
    virtual HRESULT createTextNode(BSTR data, IXMLDOMText** text) = 0;
    virtual HRESULT createComment(BSTR data, IXMLDOMComment** comment) = 0;
    virtual HRESULT createCDATASection(BSTR data, IXMLDOMCDATASection** cdata) = 0;
    virtual HRESULT createProcessingInstruction(BSTR target, BSTR data,
                                                IXMLDOMProcessingInstruction** pi) = 0;
    virtual HRESULT createAttribute(BSTR name, IXMLDOMAttribute** attribute) = 0;
    // Loads a file (VT_BSTR path, Windows or host form). The document is replaced,
    // or emptied when the load fails (S_FALSE, *isSuccessful false, parse error set).
    // Trailing zero bytes of a file are ignored. An XML declaration is kept as the
    // processing instruction "xml", first child of the document.
    virtual HRESULT load(VARIANT source, VARIANT_BOOL* isSuccessful) = 0;
    // As load, from text (any encoding in its declaration is ignored).
    virtual HRESULT loadXML(BSTR text, VARIANT_BOOL* isSuccessful) = 0;
    virtual HRESULT get_parseError(IXMLDOMParseError** error) = 0;
    // Writes the document to a file (VT_BSTR path): E_INVALIDARG for anything else,
    // E_ACCESSDENIED when the file cannot be written.
    virtual HRESULT save(VARIANT destination) = 0;
    // Loading is always synchronous; the setting is kept and reported.
    virtual HRESULT get_async(VARIANT_BOOL* isAsync) = 0;
    virtual HRESULT put_async(VARIANT_BOOL isAsync) = 0;
    // Whether loads keep white-space text between elements (false drops it).
    virtual HRESULT get_preserveWhiteSpace(VARIANT_BOOL* preserve) = 0;
    virtual HRESULT put_preserveWhiteSpace(VARIANT_BOOL preserve) = 0;

protected:
    ~IXMLDOMDocument() = default;
};

struct IXMLDOMDocument2 : IXMLDOMDocument {
    MSXML4_IID(IXMLDOMDocument2)
    // "SelectionNamespaces": declarations as xmlns:p='uri' separated by spaces
    // (E_FAIL when malformed); "SelectionLanguage": "XPath". Others: E_INVALIDARG.
    virtual HRESULT setProperty(BSTR name, VARIANT value) = 0;
    virtual HRESULT getProperty(BSTR name, VARIANT* value) = 0;

protected:
    ~IXMLDOMDocument2() = default;
};

// A compiled style sheet.
struct IXSLTemplate : IDispatch {
    MSXML4_IID(IXSLTemplate)
    // The style sheet: a free-threaded document (or its root element); E_FAIL when it
    // is no valid style sheet.
    virtual HRESULT putref_stylesheet(IXMLDOMNode* stylesheet) = 0;
    virtual HRESULT get_stylesheet(IXMLDOMNode** stylesheet) = 0;
    // E_FAIL before a style sheet is set.
    virtual HRESULT createProcessor(IXSLProcessor** processor) = 0;

protected:
    ~IXSLTemplate() = default;
};

// One run of a template: input, parameters, output.
struct IXSLProcessor : IDispatch {
    MSXML4_IID(IXSLProcessor)
    // A document or node (VT_UNKNOWN / VT_DISPATCH).
    virtual HRESULT put_input(VARIANT input) = 0;
    virtual HRESULT get_input(VARIANT* input) = 0;
    // A document receives the result tree; VT_EMPTY: the output is text.
    virtual HRESULT put_output(VARIANT output) = 0;
    // The output document, or the result text (VT_BSTR) after a transform to text.
    virtual HRESULT get_output(VARIANT* output) = 0;
    // Runs the style sheet: S_OK and *done true; E_FAIL when it fails or no input is set.
    virtual HRESULT transform(VARIANT_BOOL* done) = 0;
    // Forgets the output and the parameters.
    virtual HRESULT reset() = 0;
    // A top-level parameter of the style sheet (strings as strings, numbers and
    // booleans as such); namespaceURI must be empty.
    virtual HRESULT addParameter(BSTR baseName, VARIANT parameter, BSTR namespaceURI) = 0;

protected:
    ~IXSLProcessor() = default;
};

_COM_SMARTPTR_TYPEDEF(IXMLDOMNode, IID_IXMLDOMNode);
_COM_SMARTPTR_TYPEDEF(IXMLDOMNodeList, IID_IXMLDOMNodeList);
_COM_SMARTPTR_TYPEDEF(IXMLDOMNamedNodeMap, IID_IXMLDOMNamedNodeMap);
_COM_SMARTPTR_TYPEDEF(IXMLDOMAttribute, IID_IXMLDOMAttribute);
_COM_SMARTPTR_TYPEDEF(IXMLDOMElement, IID_IXMLDOMElement);
_COM_SMARTPTR_TYPEDEF(IXMLDOMCharacterData, IID_IXMLDOMCharacterData);
_COM_SMARTPTR_TYPEDEF(IXMLDOMText, IID_IXMLDOMText);
_COM_SMARTPTR_TYPEDEF(IXMLDOMComment, IID_IXMLDOMComment);
_COM_SMARTPTR_TYPEDEF(IXMLDOMCDATASection, IID_IXMLDOMCDATASection);
_COM_SMARTPTR_TYPEDEF(IXMLDOMProcessingInstruction, IID_IXMLDOMProcessingInstruction);
_COM_SMARTPTR_TYPEDEF(IXMLDOMParseError, IID_IXMLDOMParseError);
_COM_SMARTPTR_TYPEDEF(IXMLDOMDocument, IID_IXMLDOMDocument);
_COM_SMARTPTR_TYPEDEF(IXMLDOMDocument2, IID_IXMLDOMDocument2);
_COM_SMARTPTR_TYPEDEF(IXSLTemplate, IID_IXSLTemplate);
_COM_SMARTPTR_TYPEDEF(IXSLProcessor, IID_IXSLProcessor);

#undef MSXML4_IID

}  // namespace MSXML2
