// The colours an application's look names: each a key, a variant (the colour
// scheme) and a colour text such as "#00808080", kept in the order loaded so that
// the first entry of a name wins.
#pragma once

#include "KeyedTable.h"

class BASEWERK_API CColorItem : public CKeyedItem {
    DECLARE_DYNCREATE(CColorItem)

public:
    CColorItem();
    ~CColorItem() override;
};

class BASEWERK_API CColorTable : public CKeyedTable {
    DECLARE_DYNCREATE(CColorTable)

public:
    CColorTable();
    ~CColorTable() override;

    // The colour of the name in that variant, else of the name in any variant,
    // else "!No String Description!".
    CString GetColor(LPCTSTR name, LPCTSTR index);

protected:
    CCustomObject* CreateCustomObject() override;
};
