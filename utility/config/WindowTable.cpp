#include "WindowTable.h"

IMPLEMENT_DYNCREATE(CWindowItem, CElement)
IMPLEMENT_DYNCREATE(CWindowTable, CContainer)

CWindowItem::CWindowItem() : CWindowItem(_T("!Default!")) {}

CWindowItem::CWindowItem(LPCTSTR id) : m_Id(id ? id : _T("")) {
    _SetClassName(_T("WindowItem"));
    _Localize(_T("Key"));
    _SetPackedXMLFormat(false);
}

CWindowItem::~CWindowItem() = default;

void CWindowItem::Serialize(CArchive& ar) {
    CElement::Serialize(ar);
    if (ar.IsStoring())
        CUtility::ArStoreString(ar, m_Id);
    else
        m_Id = CUtility::ArLoadString(ar);
}

bool CWindowItem::LoadFromXML(CXMLNodeAbstract* element) {
    if (!CElement::LoadFromXML(element)) return false;
    m_Id = element->GetAttributeString(_T("Id"), _T("!Default!"));
    return true;
}

CXMLNodeAbstract* CWindowItem::SaveToXML(CXMLNodeAbstract* parent) {
    if (!parent) return nullptr;
    CXMLNodeAbstract* element = parent->CreateNode(_GetClassName(), XML_NODE_ELEMENT);
    if (!element) return nullptr;
    element->AddAttribute(_T("Class"), _GetClassName());
    element->AddAttributeString(_T("Id"), m_Id);
    return element;
}

CWindowTable::CWindowTable() {
    _SetClassName(_T("WindowTable"));
    EnableLocalize();
    SetLoadAdding(true);
}

CWindowTable::~CWindowTable() = default;

CCustomObject* CWindowTable::CreateCustomObject() { return new CWindowItem(); }
