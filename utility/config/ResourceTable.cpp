#include "ResourceTable.h"

// The run-time chain skips the shared base, as archives and IsKindOf have always seen it.
IMPLEMENT_DYNCREATE(CResourceItem, CElement)
IMPLEMENT_DYNCREATE(CResourceTable, CContainer)

CResourceItem::CResourceItem() : CKeyedItem(_T("ResourceItem")) {}

CResourceItem::~CResourceItem() = default;

CResourceTable::CResourceTable() : CKeyedTable(_T("ResourceTable")) {}

CResourceTable::~CResourceTable() = default;

CCustomObject* CResourceTable::CreateCustomObject() { return new CResourceItem(); }

CString CResourceTable::GetResource(LPCTSTR name, LPCTSTR index) { return GetData(name, index); }

CString CResourceTable::GetResourceGif(LPCTSTR name, LPCTSTR index) {
    return GetResource(name, index);
}
