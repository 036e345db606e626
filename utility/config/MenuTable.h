// The menu files of an application: each item names one menu description file
// in the table's own folder.
#pragma once

#include "BasewerkApi.h"
#include "Container.h"
#include "Element.h"

class BASEWERK_API CMenuItem : public CElement {
    DECLARE_DYNCREATE(CMenuItem)

public:
    CMenuItem();
    explicit CMenuItem(LPCTSTR id);
    ~CMenuItem() override;

    // Archive form: the base part, then Id.
    void Serialize(CArchive& ar) override;
    bool LoadFromXML(CXMLNodeAbstract* element) override;
    // An element named "MenuItem" whatever the object name.
    CXMLNodeAbstract* SaveToXML(CXMLNodeAbstract* parent) override;

    CString GetId() const { return m_Id; }
    void SetId(LPCTSTR id) { m_Id = id ? id : _T(""); }

private:
    CString m_Id;
};

class BASEWERK_API CMenuTable : public CContainer {
    DECLARE_DYNCREATE(CMenuTable)

public:
    CMenuTable();
    ~CMenuTable() override;

protected:
    CCustomObject* CreateCustomObject() override;
};
