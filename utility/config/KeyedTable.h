// What the colour and resource tables share: an item of a key, a variant (the
// colour scheme) and a data text, and a table of them kept in the order loaded so
// that the first entry of a name wins. Each table names its own classes; the run-time
// class chain of an item still reads CElement, of a table CContainer.
#pragma once

#include "BasewerkApi.h"
#include "Container.h"
#include "Element.h"

class BASEWERK_API CKeyedItem : public CElement {
public:
    ~CKeyedItem() override;

    // Archive form: the base part, then Data, Name and Index.
    void Serialize(CArchive& ar) override;
    bool LoadFromXML(CXMLNodeAbstract* element) override;
    CXMLNodeAbstract* SaveToXML(CXMLNodeAbstract* parent) override;

    CString GetName() const { return m_Name; }
    void SetName(LPCTSTR name) { m_Name = name ? name : _T(""); }
    CString GetColor() const { return m_Data; }
    void SetColor(LPCTSTR data) { m_Data = data ? data : _T(""); }
    CString GetIndex() const { return m_Index; }

protected:
    explicit CKeyedItem(LPCTSTR className);

private:
    CString m_Name;
    CString m_Data;
    CString m_Index;
};

class BASEWERK_API CKeyedTable : public CContainer {
public:
    ~CKeyedTable() override;

protected:
    explicit CKeyedTable(LPCTSTR className);

    // The position of the name in that variant, else of the name in any variant, or -1.
    int FindData(LPCTSTR name, LPCTSTR index);
    // The data of that entry, else "!No String Description!".
    CString GetData(LPCTSTR name, LPCTSTR index);
};
