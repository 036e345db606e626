// What the menu and window tables share: an item that names one file or dialog by
// its Id, and a table of them. Each table names its own classes; the run-time class
// chain of an item still reads CElement, of a table CContainer.
#pragma once

#include "BasewerkApi.h"
#include "Container.h"
#include "Element.h"

class BASEWERK_API CIdItem : public CElement {
public:
    ~CIdItem() override;

    // Archive form: the base part, then Id.
    void Serialize(CArchive& ar) override;
    bool LoadFromXML(CXMLNodeAbstract* element) override;
    // An element named after the item's class whatever the object name.
    CXMLNodeAbstract* SaveToXML(CXMLNodeAbstract* parent) override;

    CString GetId() const { return m_Id; }
    void SetId(LPCTSTR id) { m_Id = id ? id : _T(""); }

protected:
    CIdItem(LPCTSTR className, LPCTSTR id);

private:
    CString m_Id;
};

class BASEWERK_API CIdTable : public CContainer {
public:
    ~CIdTable() override;

protected:
    explicit CIdTable(LPCTSTR className);
};
