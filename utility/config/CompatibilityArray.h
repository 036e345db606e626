// Per-system texts: each entry a description and one text for each Windows
// family, read from XML only (the entries have neither an XML element of their
// own nor an archive form).
#pragma once

#include "BasewerkApi.h"
#include "Container.h"
#include "Element.h"

class BASEWERK_API CCompatibility : public CElement {
    DECLARE_DYNCREATE(CCompatibility)

public:
    CCompatibility();
    ~CCompatibility() override;

    void Serialize(CArchive& ar) override;
    bool LoadFromXML(CXMLNodeAbstract* element) override;
    // Null: the entries are read-only.
    CXMLNodeAbstract* SaveToXML(CXMLNodeAbstract* parent) override;

    // The text of that system; empty for any value past Windows XP.
    CString GetString(TOSVersion version) const;
    CString GetAutoSelectString() const;

protected:
    CString GetWinUnknown() const { return m_WinUnknown; }
    CString GetWin32s() const { return m_Win32s; }
    CString GetWin95() const { return m_Win95; }
    CString GetWin98() const { return m_Win98; }
    CString GetWinMe() const { return m_WinMe; }
    CString GetWinNT() const { return m_WinNT; }
    CString GetWin2000() const { return m_Win2000; }
    CString GetWinXP() const { return m_WinXP; }

private:
    friend class CCompatibilityArray;

    CString m_Description;
    CString m_WinUnknown;
    CString m_Win32s;
    CString m_Win95;
    CString m_Win98;
    CString m_WinMe;
    CString m_WinNT;
    CString m_Win2000;
    CString m_WinXP;
};

class BASEWERK_API CCompatibilityArray : public CContainer {
    DECLARE_DYNCREATE(CCompatibilityArray)

public:
    CCompatibilityArray();
    ~CCompatibilityArray() override;

    // The first entry whose description matches ignoring case; -1 when none.
    int GetItemIndex(LPCTSTR description) const;
    CCompatibility* GetItem(LPCTSTR description) const;

protected:
    CCustomObject* CreateCustomObject() override;
};
