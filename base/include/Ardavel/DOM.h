// `DOM`: the root of Ardavel's small XML object model. Its static functions classify the
// tokens of the tag tokenizer and describe the model; the node classes are nested in it
// and defined in XMLNode.h, XMLNamedNodeMap.h and XMLDocument.h.
#pragma once

#include "Ardavel/WideString.h"

class ARDAVEL_API DOM : public _Object {
public:
    // The node kinds, numbered as the W3C numbers them.
    enum NodeType : WORD {
        ELEMENT_NODE = 1,
        ATTRIBUTE_NODE = 2,
        TEXT_NODE = 3,
        CDATA_SECTION_NODE = 4,
        PROCESSING_INSTRUCTION_NODE = 7,
        COMMENT_NODE = 8,
        DOCUMENT_NODE = 9,
        DOCUMENT_TYPE_NODE = 10,
    };

    class _DOMOptions;
    class _XMLNode;
    class _XMLElement;
    class _XMLAttribute;
    class _XMLText;
    class _XMLComment;
    class _XMLCDATASection;
    class _XMLProcessingInstruction;
    class _XMLDocumentType;
    class _XMLNamedNodeMap;
    class _XMLDocument;

    // The markup tests of `_WideString` on one token; a null token is none of them.
    static bool isDOMComment(const _WideString* text);
    static bool isDOMDocumentType(const _WideString* text);
    static bool isDOMCDATASection(const _WideString* text);
    static bool isDOMProcessingInstruction(const _WideString* text);
    static bool isDOMTag(const _WideString* text);
    static bool isDOMElement(const _WideString* text, _WideString::TagStatus status);
    static bool isDOMText(const _WideString*) { return true; }
    static bool isDOMAttribute(const _WideString*) { return true; }
    static bool isDOMEntityReference(const _WideString*) { return true; }
    static bool isDOMQuote(WCHAR unit) { return unit == u'"' || unit == u'\''; }

    static int getMajorVersion() { return 1; }
    static int getMinorVersion() { return 0; }
    static _WideString getDescripton();
};

// Options of the object model: none are kept.
class ARDAVEL_API DOM::_DOMOptions : public _Object {};
