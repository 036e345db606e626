// The root of the XML library's classes: node kinds and the trace line that the
// kernels write through.
#pragma once

#include <afx.h>

#include "BasewerkApi.h"

// The kind of a node. Kernel 0 also gives 3 to an element whose content is text
// only (a value element).
enum TXMLNodeType {
    XML_NODE_UNKNOWN = 0,
    XML_NODE_ELEMENT = 1,
    XML_NODE_COMMENT = 2,
    XML_NODE_TEXT = 3,
    XML_NODE_DOCUMENT = 4,
    XML_NODE_DOCUMENT_TYPE = 5,
    XML_NODE_ATTRIBUTE = 6,
    XML_NODE_CDATA = 7,
    XML_NODE_PROCESSING_INSTRUCTION = 8
};

class BASEWERK_API CXMLAbstract {
public:
    CXMLAbstract() = default;
    CXMLAbstract(const CXMLAbstract&) = default;
    CXMLAbstract& operator=(const CXMLAbstract&) = default;
    virtual ~CXMLAbstract() = default;

    // One trace line of module "Basewerk", as plain text.
    static void XMLTrace(LPCTSTR text);
};
