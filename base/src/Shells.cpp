/*
 * Defines out of line the destructors of eight classes, each with default cleanup only.
 */
#include "Ardavel/Shells.h"

_NamedObject::~_NamedObject() = default;
_Thread::~_Thread() = default;
_Element::~_Element() = default;
_List::~_List() = default;
_Palette::~_Palette() = default;
_Writer::~_Writer() = default;
_Node::~_Node() = default;
_MutableList::~_MutableList() = default;
