// The resource files an application's look names: each a key, a variant (the
// colour scheme) and a file name, kept in the order loaded so that the first
// entry of a name wins. An application keeps one table for ordinary files and one
// for GIF files.
#pragma once

#include "KeyedTable.h"

// The resource file name is the item's data (GetColor, SetColor).
class BASEWERK_API CResourceItem : public CKeyedItem {
    DECLARE_DYNCREATE(CResourceItem)

public:
    CResourceItem();
    ~CResourceItem() override;
};

class BASEWERK_API CResourceTable : public CKeyedTable {
    DECLARE_DYNCREATE(CResourceTable)

public:
    CResourceTable();
    ~CResourceTable() override;

    // The file of the name in that variant, else of the name in any variant,
    // else "!No String Description!". The two differ only in the table the
    // caller holds.
    CString GetResource(LPCTSTR name, LPCTSTR index);
    CString GetResourceGif(LPCTSTR name, LPCTSTR index);

protected:
    CCustomObject* CreateCustomObject() override;
};
