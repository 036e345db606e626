// The resource files an application's look names: each a key, a variant (the
// colour scheme) and a file name, kept in the order loaded so that the first
// entry of a name wins. An application keeps one table for ordinary files and one
// for GIF files.
#pragma once

#include "BasewerkApi.h"
#include "Container.h"
#include "Element.h"

class BASEWERK_API CResourceItem : public CElement {
    DECLARE_DYNCREATE(CResourceItem)

public:
    CResourceItem();
    ~CResourceItem() override;

    // Archive form: the base part, then Data, Name and Index.
    void Serialize(CArchive& ar) override;
    bool LoadFromXML(CXMLNodeAbstract* element) override;
    CXMLNodeAbstract* SaveToXML(CXMLNodeAbstract* parent) override;

    CString GetName() const { return m_Name; }
    void SetName(LPCTSTR name) { m_Name = name ? name : _T(""); }
    // The resource file name (Data).
    CString GetColor() const { return m_Data; }
    void SetColor(LPCTSTR data) { m_Data = data ? data : _T(""); }
    CString GetIndex() const { return m_Index; }

private:
    CString m_Name;
    CString m_Data;
    CString m_Index;
};

class BASEWERK_API CResourceTable : public CContainer {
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
    int FindData(LPCTSTR name, LPCTSTR index);
};
