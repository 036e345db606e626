// A bitmap of a localised description (a file, an option file, how it is drawn
// and its background colour), and the list of them.
#pragma once

#include "BasewerkApi.h"
#include "Container.h"
#include "Element.h"

// Of a fixed width: values read from files or passed by callers beyond the listed
// ones (-1 for none, a form not known) stay values of the type, handled as unknown.
enum TBmpDrawingMode : int {
    bdmNone = 0,
    bdmOne = 1,
    bdmTile = 2,
    bdmStretch = 3,
    bdmMatrix = 4,
    bdmMask = 5,
    bdmAlpha = 6,
    bdmStretchMask = 7,
    bdmAlphaMask = 8,
    bdmAlphaStretch = 9,
    bdmAlphaStretchMask = 10,
};

class BASEWERK_API CLocalizeBitmap : public CElement {
    DECLARE_DYNAMIC(CLocalizeBitmap)

public:
    explicit CLocalizeBitmap(LPCTSTR name);
    CLocalizeBitmap(const CLocalizeBitmap& source);
    CLocalizeBitmap& operator=(const CLocalizeBitmap&) = delete;
    ~CLocalizeBitmap() override;

    // The base part, file name, option file name, drawing mode, background colour.
    void Serialize(CArchive& ar) override;
    // The file name and the option file name; counts as one.
    int InventoryFiles(CDictionary* list, LPCTSTR tag) override;
    // "Mode" knows the eight names that predate the alpha modes: the others load
    // as None.
    bool LoadFromXML(CXMLNodeAbstract* element) override;
    CXMLNodeAbstract* SaveToXML(CXMLNodeAbstract* parent) override;

    CString GetFileName() const { return m_strFileName; }
    CString GetOptionFileName() const { return m_strOptionFileName; }
    TBmpDrawingMode GetMode() const { return m_eMode; }
    CString GetBkColor() const { return m_strBkColor; }

    // All eleven names, ignoring case; a null or unknown name gives None, an
    // unknown value "None".
    static TBmpDrawingMode StringToBmpDrawingMode(LPCTSTR name);
    static CString BmpDrawingModeToString(TBmpDrawingMode mode);

private:
    CString m_strFileName;
    CString m_strOptionFileName;
    TBmpDrawingMode m_eMode = bdmNone;
    CString m_strBkColor;
};

class BASEWERK_API CLocalizeBitmaps : public CContainer {
public:
    explicit CLocalizeBitmaps(LPCTSTR name);
    CLocalizeBitmaps(const CLocalizeBitmaps& source);
    CLocalizeBitmaps& operator=(const CLocalizeBitmaps&) = delete;
    ~CLocalizeBitmaps() override;

    // Null past the end, or when no item has the name (case-sensitive).
    CLocalizeBitmap* GetBitmap(int index) const;
    CLocalizeBitmap* GetBitmap(LPCTSTR name) const;

protected:
    CCustomObject* CreateCustomObject() override;
};
