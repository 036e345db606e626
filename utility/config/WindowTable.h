// The dialogs of an application: each item names one dialog whose own resource
// files are looked up by that name.
#pragma once

#include "BasewerkApi.h"
#include "Container.h"
#include "Element.h"

class BASEWERK_API CWindowItem : public CElement {
    DECLARE_DYNCREATE(CWindowItem)

public:
    CWindowItem();
    explicit CWindowItem(LPCTSTR id);
    ~CWindowItem() override;

    // Archive form: the base part, then Id.
    void Serialize(CArchive& ar) override;
    bool LoadFromXML(CXMLNodeAbstract* element) override;
    // An element named "WindowItem" whatever the object name.
    CXMLNodeAbstract* SaveToXML(CXMLNodeAbstract* parent) override;

    CString GetId() const { return m_Id; }
    void SetId(LPCTSTR id) { m_Id = id ? id : _T(""); }
    CString GetDialogName() const { return m_Id; }
    void SetDialogName(LPCTSTR name) { SetId(name); }

private:
    CString m_Id;
};

class BASEWERK_API CWindowTable : public CContainer {
    DECLARE_DYNCREATE(CWindowTable)

public:
    CWindowTable();
    ~CWindowTable() override;

protected:
    CCustomObject* CreateCustomObject() override;
};
