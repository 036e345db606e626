// A node the library holds for one scope: handed back (released) when the scope
// ends, whatever path leaves it. Inside the library only.
#pragma once

#include "XMLNodeAbstract.h"

struct CXMLNodeRef {
    CXMLNodeAbstract* p;
    explicit CXMLNodeRef(CXMLNodeAbstract* node) : p(node) {}
    ~CXMLNodeRef() {
        if (p) p->Release();
    }
    CXMLNodeRef(const CXMLNodeRef&) = delete;
    CXMLNodeRef& operator=(const CXMLNodeRef&) = delete;
};
