// A colour of a localised description (red in bits 0-7, green 8-15, blue 16-23,
// alpha 24-31) and the list of them.
#pragma once

#include "BasewerkApi.h"
#include "Container.h"
#include "Element.h"

class BASEWERK_API CLocalizeColor : public CElement {
    DECLARE_DYNAMIC(CLocalizeColor)

public:
    explicit CLocalizeColor(LPCTSTR name);
    CLocalizeColor(const CLocalizeColor& source);
    CLocalizeColor& operator=(const CLocalizeColor&) = delete;
    ~CLocalizeColor() override;

    // The base part, then the colour.
    void Serialize(CArchive& ar) override;
    bool LoadFromXML(CXMLNodeAbstract* element) override;
    CXMLNodeAbstract* SaveToXML(CXMLNodeAbstract* parent) override;

    DWORD GetColor() const { return m_dwColor; }
    BYTE GetRed() const { return static_cast<BYTE>(m_dwColor & 0xFF); }
    BYTE GetGreen() const { return static_cast<BYTE>((m_dwColor >> 8) & 0xFF); }
    BYTE GetBlue() const { return static_cast<BYTE>((m_dwColor >> 16) & 0xFF); }
    BYTE GetAlpha() const { return static_cast<BYTE>((m_dwColor >> 24) & 0xFF); }
    void Reset() { m_dwColor = 0; }

private:
    DWORD m_dwColor = 0;
};

class BASEWERK_API CLocalizeColors : public CContainer {
public:
    explicit CLocalizeColors(LPCTSTR name);
    CLocalizeColors(const CLocalizeColors& source);
    CLocalizeColors& operator=(const CLocalizeColors&) = delete;
    ~CLocalizeColors() override;

    // Null past the end, or when no item has the name (case-sensitive).
    CLocalizeColor* GetColor(int index) const;
    CLocalizeColor* GetColor(LPCTSTR name) const;
    // 0 when there is no such item.
    DWORD GetRgbColor(int index) const;
    DWORD GetRgbColor(LPCTSTR name) const;

protected:
    CCustomObject* CreateCustomObject() override;
};
