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

    // The charsets an XML document names in its declaration; `charsetToWideString` of the
    // document gives their names.
    enum XMLCharset : LONG {
        CHARSET_US_ASCII = 0,
        CHARSET_UTF_8 = 1,
        CHARSET_UTF_16 = 2,
        CHARSET_ISO_10646_UCS_2 = 3,
        CHARSET_ISO_10646_UCS_4 = 4,
        CHARSET_ISO_8859_1 = 5,
        CHARSET_ISO_8859_2 = 6,
        CHARSET_ISO_8859_3 = 7,
        CHARSET_ISO_8859_4 = 8,
        CHARSET_ISO_8859_5 = 9,
        CHARSET_ISO_8859_6 = 10,
        CHARSET_ISO_8859_7 = 11,
        CHARSET_ISO_8859_8 = 12,
        CHARSET_ISO_8859_9 = 13,
        CHARSET_ISO_8859_10 = 14,
        CHARSET_ISO_8859_11 = 15,
        CHARSET_ISO_8859_12 = 16,
        CHARSET_ISO_8859_13 = 17,
        CHARSET_ISO_8859_14 = 18,
        CHARSET_ISO_8859_15 = 19,
        CHARSET_ISO_2022_JP = 20,
        CHARSET_SHIFT_JIS = 21,
        CHARSET_EUC_JP = 22,
        CHARSET_BIG5 = 23,
        CHARSET_GB231259_15 = 24,
        CHARSET_KOI6_R = 25,
        CHARSET_ISO_2022_KR = 26,
        CHARSET_EUC_KR = 27,
        CHARSET_ISO_2022_CN = 28,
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
