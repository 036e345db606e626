// An icon of a localised description (a file, how its image is chosen, its size,
// index and colour depth), and the list of them.
#pragma once

#include "BasewerkApi.h"
#include "Container.h"
#include "Element.h"

// Of a fixed width: values read from files or passed by callers beyond the listed
// ones stay values of the type, handled as unknown.
enum EIconMode : int {
    imAutoSelect = 0,
    imManualSelect = 1,
    imIndexed = 2,
};

class BASEWERK_API CLocalizeIcon : public CElement {
    DECLARE_DYNAMIC(CLocalizeIcon)

public:
    explicit CLocalizeIcon(LPCTSTR name);
    CLocalizeIcon(const CLocalizeIcon& source);
    CLocalizeIcon& operator=(const CLocalizeIcon&) = delete;
    ~CLocalizeIcon() override;

    // The form is empty.
    void Serialize(CArchive& ar) override;
    // Its file name; counts as one.
    int InventoryFiles(CDictionary* list, LPCTSTR tag) override;
    // A description without "BitPerPixel" loads 0, not the constructor's 32.
    bool LoadFromXML(CXMLNodeAbstract* element) override;
    CXMLNodeAbstract* SaveToXML(CXMLNodeAbstract* parent) override;

    CString GetFileName() const { return m_strFileName; }
    EIconMode GetMode() const { return m_eMode; }
    DWORD GetHeight() const { return m_dwHeight; }
    DWORD GetWidth() const { return m_dwWidth; }
    DWORD GetIndex() const { return m_dwIndex; }
    BYTE GetBitPerPixel() const { return static_cast<BYTE>(m_dwBitPerPixel); }

    // Names ignoring case; a null or unknown name gives AutoSelect, an unknown
    // value "AutoSelect".
    static EIconMode StringToIconMode(LPCTSTR name);
    static CString IconModeToString(EIconMode mode);

private:
    CString m_strFileName;
    EIconMode m_eMode = imAutoSelect;
    DWORD m_dwHeight = 32;
    DWORD m_dwWidth = 32;
    DWORD m_dwIndex = 0;
    DWORD m_dwBitPerPixel = 32;
};

class BASEWERK_API CLocalizeIcons : public CContainer {
public:
    explicit CLocalizeIcons(LPCTSTR name);
    CLocalizeIcons(const CLocalizeIcons& source);
    CLocalizeIcons& operator=(const CLocalizeIcons&) = delete;
    ~CLocalizeIcons() override;

protected:
    CCustomObject* CreateCustomObject() override;
};
