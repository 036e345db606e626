#include "ColorTable.h"

// The run-time chain skips the shared base, as archives and IsKindOf have always seen it.
IMPLEMENT_DYNCREATE(CColorItem, CElement)
IMPLEMENT_DYNCREATE(CColorTable, CContainer)

CColorItem::CColorItem() : CKeyedItem(_T("ColorItem")) {}

CColorItem::~CColorItem() = default;

CColorTable::CColorTable() : CKeyedTable(_T("ColorTable")) {}

CColorTable::~CColorTable() = default;

CCustomObject* CColorTable::CreateCustomObject() { return new CColorItem(); }

CString CColorTable::GetColor(LPCTSTR name, LPCTSTR index) { return GetData(name, index); }
