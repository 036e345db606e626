// A localised text with its colours, font and alignment, and the list of them.
// The only class of the description family that writes itself back to XML.
#pragma once

#include "BasewerkApi.h"
#include "Container.h"
#include "Element.h"

class BASEWERK_API CLocalizeString : public CElement {
    DECLARE_DYNAMIC(CLocalizeString)

public:
    explicit CLocalizeString(LPCTSTR name);
    CLocalizeString(const CLocalizeString& source);
    CLocalizeString& operator=(const CLocalizeString&) = delete;
    ~CLocalizeString() override;

    // Font, string, colour, colour in, colour out, alignment; no base part.
    void Serialize(CArchive& ar) override;
    bool LoadFromXML(CXMLNodeAbstract* element) override;
    CXMLNodeAbstract* SaveToXML(CXMLNodeAbstract* parent) override;

    CString GetString() const { return m_strString; }
    void SetString(LPCTSTR text) { m_strString = text ? text : _T(""); }
    CString GetColor() const { return m_strColor; }
    void SetColor(LPCTSTR color) { m_strColor = color ? color : _T(""); }
    CString GetColorIn() const { return m_strColorIn; }
    void SetColorIn(LPCTSTR color) { m_strColorIn = color ? color : _T(""); }
    CString GetColorOut() const { return m_strColorOut; }
    void SetColorOut(LPCTSTR color) { m_strColorOut = color ? color : _T(""); }
    CString GetFont() const { return m_strFont; }
    void SetFont(LPCTSTR font) { m_strFont = font ? font : _T(""); }
    TTextAlign GetTextAlign() const { return m_eTextAlign; }

    // True only for exactly "TRUE".
    bool GetBool() const;
    int GetInt() const;
    DWORD GetDWord() const;
    void SetBool(bool value);
    void SetInt(int value);
    void SetDWord(DWORD value);

private:
    CString m_strColor;
    CString m_strColorIn;
    CString m_strColorOut;
    CString m_strString;
    CString m_strFont;
    TTextAlign m_eTextAlign = taCenter;
};

class BASEWERK_API CLocalizeStrings : public CContainer {
public:
    explicit CLocalizeStrings(LPCTSTR name);
    CLocalizeStrings(const CLocalizeStrings& source);
    CLocalizeStrings& operator=(const CLocalizeStrings&) = delete;
    ~CLocalizeStrings() override;

    // Null past the end, or when no item has the name (case-sensitive).
    CLocalizeString* GetLocalizeString(int index) const;
    CLocalizeString* GetLocalizeString(LPCTSTR name) const;
    // The empty text when there is no such item.
    CString GetString(int index) const;
    CString GetString(LPCTSTR name) const;
    // Ignoring case.
    bool ContainsString(LPCTSTR name) const { return _ObjectExists(name); }

protected:
    CCustomObject* CreateCustomObject() override;
};
