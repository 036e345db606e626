/*
 * Keeps texts in a container of string items and finds them with a linear scan over the keys, so
 * the first of several equal keys answers. Reading, writing and creating by key share that search.
 * A failed archive load is rolled back to the state before it.
 */
#include "StringTable.h"

IMPLEMENT_DYNCREATE(CStringTable, CContainer)

namespace {

const TCHAR kNoString[] = _T("!No String Description!");

}  // namespace

CStringTable::CStringTable(TLocalizeLanguage language) : m_Language(language) {
    _SetClassName(_T("StringTable"));
    EnableLocalize();
    SetLoadAdding(true);
}

CStringTable::~CStringTable() = default;

CCustomObject* CStringTable::CreateCustomObject() { return new CStringItem(); }

void CStringTable::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        CContainer::Serialize(ar);
        return;
    }
    // A load that fails part-way takes back what it appended, so that a damaged
    // file leaves the table as it was.
    const int before = GetCount();
    // The archive begins with both names, so a failure in a later item comes after they were
    // replaced.
    const CString className = _GetClassName();
    const CString objectName = _GetObjectName();
    try {
        CContainer::Serialize(ar);
    } catch (CException*) {
        // With 5 items before and 7 at the failure, this is DeleteAt(5, 2).
        DeleteAt(before, GetCount() - before);
        _SetClassName(className);
        _SetObjectName(objectName);
        throw;
    }
}

int CStringTable::FindData(LPCTSTR key) const {
    if (!key) return -1;
    for (int i = 0; i < GetCount(); ++i) {
        CStringItem* item = GetStringItem(i);
        if (item && item->GetName().CompareNoCase(key) == 0) return i;
    }
    return -1;
}

void CStringTable::CreateData(LPCTSTR key) {
    if (FindData(key) < 0) Add(new CStringItem(key));
}

CString CStringTable::GetData(LPCTSTR key) {
    const int index = FindData(key);
    if (index < 0) return kNoString;
    CStringItem* item = GetStringItem(index);
    CString text = item->GetData(m_Language);
    // An item without the language answers with the placeholder, not an empty text, so both are
    // tested. If English is missing too, the placeholder is returned.
    if (text.IsEmpty() || text.CompareNoCase(kNoString) == 0) text = item->GetData(llEnglish);
    return text;
}

void CStringTable::SetData(LPCTSTR key, LPCTSTR text) {
    const int index = FindData(key);
    if (index >= 0) GetStringItem(index)->SetData(m_Language, text);
}

CString CStringTable::ToCSV() {
    CString csv;
    for (int i = 0; i < GetCount(); ++i) csv += GetStringItem(i)->ToCSVString() + _T("\r\n");
    return csv;
}
