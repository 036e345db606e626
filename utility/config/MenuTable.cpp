#include "MenuTable.h"

IMPLEMENT_DYNCREATE(CMenuItem, CElement)
IMPLEMENT_DYNCREATE(CMenuTable, CContainer)

CMenuItem::CMenuItem() : CMenuItem(_T("!Default!")) {}

CMenuItem::CMenuItem(LPCTSTR id) : m_Id(id ? id : _T("")) {
    _SetClassName(_T("MenuItem"));
    _Localize(_T("Key"));
    _SetPackedXMLFormat(false);
}

CMenuItem::~CMenuItem() = default;

void CMenuItem::Serialize(CArchive& ar) {
    CElement::Serialize(ar);
    if (ar.IsStoring())
        CUtility::ArStoreString(ar, m_Id);
    else
        m_Id = CUtility::ArLoadString(ar);
}

bool CMenuItem::LoadFromXML(CXMLNodeAbstract* element) {
    if (!CElement::LoadFromXML(element)) return false;
    m_Id = element->GetAttributeString(_T("Id"), _T("!Default!"));
    return true;
}

CXMLNodeAbstract* CMenuItem::SaveToXML(CXMLNodeAbstract* parent) {
    if (!parent) return nullptr;
    CXMLNodeAbstract* element = parent->CreateNode(_GetClassName(), XML_NODE_ELEMENT);
    if (!element) return nullptr;
    element->AddAttribute(_T("Class"), _GetClassName());
    element->AddAttributeString(_T("Id"), m_Id);
    return element;
}

CMenuTable::CMenuTable() {
    _SetClassName(_T("MenuTable"));
    EnableLocalize();
    SetLoadAdding(true);
}

CMenuTable::~CMenuTable() = default;

CCustomObject* CMenuTable::CreateCustomObject() { return new CMenuItem(); }
