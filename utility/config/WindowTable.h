// The dialogs of an application: each item names one dialog whose own resource
// files are looked up by that name.
#pragma once

#include "IdTable.h"

// Saved as an element named "WindowItem" whatever the object name.
class BASEWERK_API CWindowItem : public CIdItem {
    DECLARE_DYNCREATE(CWindowItem)

public:
    CWindowItem();
    explicit CWindowItem(LPCTSTR id);
    ~CWindowItem() override;

    CString GetDialogName() const { return GetId(); }
    void SetDialogName(LPCTSTR name) { SetId(name); }
};

class BASEWERK_API CWindowTable : public CIdTable {
    DECLARE_DYNCREATE(CWindowTable)

public:
    CWindowTable();
    ~CWindowTable() override;

protected:
    CCustomObject* CreateCustomObject() override;
};
