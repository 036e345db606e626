#include "ResourceTable.h"

#include "TableLookup.h"

IMPLEMENT_DYNCREATE(CResourceItem, CElement)
IMPLEMENT_DYNCREATE(CResourceTable, CContainer)

CResourceItem::CResourceItem()
    : m_Name(_T("Key")), m_Data(_T("#00000000")), m_Index(_T("Default")) {
    _SetClassName(_T("ResourceItem"));
    EnableLocalize();
    _SetPackedXMLFormat(false);
}

CResourceItem::~CResourceItem() = default;

void CResourceItem::Serialize(CArchive& ar) {
    CElement::Serialize(ar);
    if (ar.IsStoring()) {
        CUtility::ArStoreString(ar, m_Data);
        CUtility::ArStoreString(ar, m_Name);
        CUtility::ArStoreString(ar, m_Index);
    } else {
        m_Data = CUtility::ArLoadString(ar);
        m_Name = CUtility::ArLoadString(ar);
        m_Index = CUtility::ArLoadString(ar);
    }
}

bool CResourceItem::LoadFromXML(CXMLNodeAbstract* element) {
    if (!CElement::LoadFromXML(element)) return false;
    m_Name = element->GetAttributeString(_T("Name"), _T("!Untitled!"));
    m_Data = element->GetAttributeString(_T("Data"), _T("#00808080"));
    m_Index = element->GetAttributeString(_T("Index"), _T("Default"));
    return true;
}

CXMLNodeAbstract* CResourceItem::SaveToXML(CXMLNodeAbstract* parent) {
    CXMLNodeAbstract* element = CElement::SaveToXML(parent);
    if (!element) return nullptr;
    element->AddAttributeString(_T("Name"), m_Name);
    element->AddAttributeString(_T("Data"), m_Data);
    element->AddAttributeString(_T("Index"), m_Index);
    return element;
}

CResourceTable::CResourceTable() {
    _SetClassName(_T("ResourceTable"));
    EnableLocalize();
    SetLoadAdding(true);
}

CResourceTable::~CResourceTable() = default;

CCustomObject* CResourceTable::CreateCustomObject() { return new CResourceItem(); }

int CResourceTable::FindData(LPCTSTR name, LPCTSTR index) {
    return table_lookup::FindNameAndIndex<CResourceItem>(*this, name, index);
}

CString CResourceTable::GetResource(LPCTSTR name, LPCTSTR index) {
    const int found = FindData(name, index);
    if (found < 0) return table_lookup::NotFound();
    return static_cast<CResourceItem*>(GetCustomObject(found))->GetColor();
}

CString CResourceTable::GetResourceGif(LPCTSTR name, LPCTSTR index) {
    return GetResource(name, index);
}
