#include "MenuTable.h"

// The run-time chain skips the shared base, as archives and IsKindOf have always seen it.
IMPLEMENT_DYNCREATE(CMenuItem, CElement)
IMPLEMENT_DYNCREATE(CMenuTable, CContainer)

CMenuItem::CMenuItem() : CMenuItem(_T("!Default!")) {}

CMenuItem::CMenuItem(LPCTSTR id) : CIdItem(_T("MenuItem"), id) {}

CMenuItem::~CMenuItem() = default;

CMenuTable::CMenuTable() : CIdTable(_T("MenuTable")) {}

CMenuTable::~CMenuTable() = default;

CCustomObject* CMenuTable::CreateCustomObject() { return new CMenuItem(); }
