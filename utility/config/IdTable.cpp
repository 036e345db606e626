/*
 * Gives items known by a text Id, and the tables of them, their shared loading, saving and
 * archiving. The derived class passes in its class name, which also becomes the XML element's name
 * and "Class" attribute.
 */
#include "IdTable.h"

CIdItem::CIdItem(LPCTSTR className, LPCTSTR id) : m_Id(id ? id : _T("")) {
    _SetClassName(className);
    _Localize(_T("Key"));
    _SetPackedXMLFormat(false);
}

CIdItem::~CIdItem() = default;

void CIdItem::Serialize(CArchive& ar) {
    CElement::Serialize(ar);
    if (ar.IsStoring())
        CUtility::ArStoreString(ar, m_Id);
    else
        m_Id = CUtility::ArLoadString(ar);
}

bool CIdItem::LoadFromXML(CXMLNodeAbstract* element) {
    if (!CElement::LoadFromXML(element)) return false;
    // An element without "Id" still loads, under this placeholder.
    m_Id = element->GetAttributeString(_T("Id"), _T("!Default!"));
    return true;
}

CXMLNodeAbstract* CIdItem::SaveToXML(CXMLNodeAbstract* parent) {
    // The element is built here without CElement::SaveToXML, so a null parent has to be caught
    // first.
    if (!parent) return nullptr;
    CXMLNodeAbstract* element = parent->CreateNode(_GetClassName(), XML_NODE_ELEMENT);
    if (!element) return nullptr;
    element->AddAttribute(_T("Class"), _GetClassName());
    element->AddAttributeString(_T("Id"), m_Id);
    return element;
}

CIdTable::CIdTable(LPCTSTR className) {
    _SetClassName(className);
    EnableLocalize();
    SetLoadAdding(true);
}

CIdTable::~CIdTable() = default;
