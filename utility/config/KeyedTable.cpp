/*
 * Keeps a data text under a name and a variant and finds it again by both. GetData asks FindData
 * for a position and returns that item's data, or the not-found text when the position is
 * negative.
 */
#include "KeyedTable.h"

#include "TableLookup.h"

// These defaults belong to items made in code; an element lacking its attributes gets the
// different ones in LoadFromXML.
CKeyedItem::CKeyedItem(LPCTSTR className)
    : m_Name(_T("Key")), m_Data(_T("#00000000")), m_Index(_T("Default")) {
    _SetClassName(className);
    EnableLocalize();
    _SetPackedXMLFormat(false);
}

CKeyedItem::~CKeyedItem() = default;

// Data comes before Name here, unlike in the XML methods. All three are untagged texts, so a
// swapped order would load without an error and exchange the values.
void CKeyedItem::Serialize(CArchive& ar) {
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

bool CKeyedItem::LoadFromXML(CXMLNodeAbstract* element) {
    if (!CElement::LoadFromXML(element)) return false;
    m_Name = element->GetAttributeString(_T("Name"), _T("!Untitled!"));
    m_Data = element->GetAttributeString(_T("Data"), _T("#00808080"));
    m_Index = element->GetAttributeString(_T("Index"), _T("Default"));
    return true;
}

CXMLNodeAbstract* CKeyedItem::SaveToXML(CXMLNodeAbstract* parent) {
    CXMLNodeAbstract* element = CElement::SaveToXML(parent);
    if (!element) return nullptr;
    element->AddAttributeString(_T("Name"), m_Name);
    element->AddAttributeString(_T("Data"), m_Data);
    element->AddAttributeString(_T("Index"), m_Index);
    return element;
}

CKeyedTable::CKeyedTable(LPCTSTR className) {
    _SetClassName(className);
    EnableLocalize();
    SetLoadAdding(true);
}

CKeyedTable::~CKeyedTable() = default;

int CKeyedTable::FindData(LPCTSTR name, LPCTSTR index) {
    return table_lookup::FindNameAndIndex<CKeyedItem>(*this, name, index);
}

CString CKeyedTable::GetData(LPCTSTR name, LPCTSTR index) {
    const int found = FindData(name, index);
    if (found < 0) return table_lookup::NotFound();
    // The unchecked cast needs a table of CKeyedItem objects only. GetColor returns the data text
    // whatever kind of table this is.
    return static_cast<CKeyedItem*>(GetCustomObject(found))->GetColor();
}
