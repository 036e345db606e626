/*
 * Writes an object as an XML node tagged with its class name and reads it back, comparing that tag
 * before it accepts the node.
 */
#include "Element.h"

IMPLEMENT_DYNCREATE(CElement, CCustomObject)

CElement::CElement() { _SetClassName(_T("Element")); }

CElement::CElement(const CElement& source) : CCustomObject(source) {}

CElement::~CElement() = default;

bool CElement::LoadFromXML(CXMLNodeAbstract* element) {
    if (!element || !element->ContainsAttribute(_T("Class"), _GetClassName())) return false;
    // A node saved without localization is named after the class, so it holds no object name to
    // restore.
    if (!_GetLocalizeEnable()) return false;
    _SetObjectName(element->GetNodeName());
    return true;
}

CXMLNodeAbstract* CElement::SaveToXML(CXMLNodeAbstract* parent) {
    if (!parent) return nullptr;
    CXMLNodeAbstract* element = parent->CreateNode(
        _GetLocalizeEnable() ? _GetObjectName() : _GetClassName(), XML_NODE_ELEMENT);
    if (element) element->AddAttribute(_T("Class"), _GetClassName());
    return element;
}
