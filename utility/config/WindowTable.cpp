#include "WindowTable.h"

// The run-time chain skips the shared base, as archives and IsKindOf have always seen it.
IMPLEMENT_DYNCREATE(CWindowItem, CElement)
IMPLEMENT_DYNCREATE(CWindowTable, CContainer)

CWindowItem::CWindowItem() : CWindowItem(_T("!Default!")) {}

CWindowItem::CWindowItem(LPCTSTR id) : CIdItem(_T("WindowItem"), id) {}

CWindowItem::~CWindowItem() = default;

CWindowTable::CWindowTable() : CIdTable(_T("WindowTable")) {}

CWindowTable::~CWindowTable() = default;

CCustomObject* CWindowTable::CreateCustomObject() { return new CWindowItem(); }
