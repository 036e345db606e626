// `DOM::_XMLNamedNodeMap`: the owning, ordered list of an element's attributes or a
// processing instruction's pseudo-attributes, searched by name without regard to case.
#pragma once

#include "Ardavel/Array.h"
#include "Ardavel/DOM.h"

class ARDAVEL_API DOM::_XMLNamedNodeMap : public _Container {
public:
    _XMLNamedNodeMap() = default;
    ~_XMLNamedNodeMap() override;

    // Takes ownership; a node that cannot be added (null, or no room) is destroyed. The
    // node's index, or all bits set.
    DWORD addNamedNode(_XMLNode* node);
    // Null outside the list.
    _XMLNode* getNamedNode(DWORD index) const;
    DWORD getNamedNodeCount() const { return get_count(); }
    // The first node whose name equals the name without regard to case, or null.
    _XMLNode* getNodeNamed(const WCHAR* name) const;
    // Sets the value of that node and answers it; null, and nothing changes, without one.
    _XMLNode* setNodeNamed(const WCHAR* name, const WCHAR* value);
};
