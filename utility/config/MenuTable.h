// The menu files of an application: each item names one menu description file
// in the table's own folder.
#pragma once

#include "IdTable.h"

// Saved as an element named "MenuItem" whatever the object name.
class BASEWERK_API CMenuItem : public CIdItem {
    DECLARE_DYNCREATE(CMenuItem)

public:
    CMenuItem();
    explicit CMenuItem(LPCTSTR id);
    ~CMenuItem() override;
};

class BASEWERK_API CMenuTable : public CIdTable {
    DECLARE_DYNCREATE(CMenuTable)

public:
    CMenuTable();
    ~CMenuTable() override;

protected:
    CCustomObject* CreateCustomObject() override;
};
