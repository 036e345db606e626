// The colours an application's look names: each a key, a variant (the colour
// scheme) and a colour text such as "#00808080", kept in the order loaded so that
// the first entry of a name wins.
#pragma once

#include "BasewerkApi.h"
#include "Container.h"
#include "Element.h"

class BASEWERK_API CColorItem : public CElement {
    DECLARE_DYNCREATE(CColorItem)

public:
    CColorItem();
    ~CColorItem() override;

    // Archive form: the base part, then Data, Name and Index.
    void Serialize(CArchive& ar) override;
    bool LoadFromXML(CXMLNodeAbstract* element) override;
    CXMLNodeAbstract* SaveToXML(CXMLNodeAbstract* parent) override;

    CString GetName() const { return m_Name; }
    void SetName(LPCTSTR name) { m_Name = name ? name : _T(""); }
    CString GetColor() const { return m_Data; }
    void SetColor(LPCTSTR color) { m_Data = color ? color : _T(""); }
    CString GetIndex() const { return m_Index; }

private:
    CString m_Name;
    CString m_Data;
    CString m_Index;
};

class BASEWERK_API CColorTable : public CContainer {
    DECLARE_DYNCREATE(CColorTable)

public:
    CColorTable();
    ~CColorTable() override;

    // The colour of the name in that variant, else of the name in any variant,
    // else "!No String Description!".
    CString GetColor(LPCTSTR name, LPCTSTR index);

protected:
    CCustomObject* CreateCustomObject() override;
    int FindData(LPCTSTR name, LPCTSTR index);
};
