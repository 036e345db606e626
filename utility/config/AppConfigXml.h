// Inside the library only: which children of an "Applications.xml" element are
// entries of its lists, whatever the kernel that read the file.
#pragma once

#include "XMLNodeAbstract.h"

// An element, or kernel 0's value element (an element holding text only);
// not the text between elements, comments or other node kinds of the kernels
// that keep them.
inline bool IsListEntry(CXMLNodeAbstract* node) {
    if (!node) return false;
    const TXMLNodeType type = node->GetNodeType();
    if (type == XML_NODE_ELEMENT) return true;
    if (type != XML_NODE_TEXT) return false;
    const CString name = node->GetNodeName();
    return !name.IsEmpty() && name[0] != _T('#');
}
