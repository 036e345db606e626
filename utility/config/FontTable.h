// The fonts an application's look names, each a face (for 8-bit and for wide
// use), a size, style flags and a weight, turned into the system's font
// description on request.
#pragma once

#include <afxwin.h>

#include "BasewerkApi.h"
#include "Container.h"
#include "Element.h"

// The weights a font item names in XML, in the order of their stored values.
// Of a fixed width: values read from files or passed by callers beyond the listed
// ones (-1 for none, a form not known) stay values of the type, handled as unknown.
enum TFontWeight : int {
    fwDontCare = 0,
    fwThin = 1,
    fwExtraLight = 2,
    fwUltraLight = 3,
    fwLight = 4,
    fwNormal = 5,
    fwRegular = 6,
    fwMedium = 7,
    fwSemiBold = 8,
    fwDemiBold = 9,
    fwBold = 10,
    fwExtraBold = 11,
    fwUltraBold = 12,
    fwHeavy = 13,
    fwBlack = 14,
};

class BASEWERK_API CFontItem : public CElement {
    DECLARE_DYNCREATE(CFontItem)

public:
    CFontItem();
    ~CFontItem() override;

    // Archive form: the base part, then Name, FontA, FontW, Size, Italic,
    // Underline, Strikeout and Weight.
    void Serialize(CArchive& ar) override;
    // One "Font" attribute sets both faces; otherwise "FontA" and "FontW".
    bool LoadFromXML(CXMLNodeAbstract* element) override;
    // Always the two faces apart.
    CXMLNodeAbstract* SaveToXML(CXMLNodeAbstract* parent) override;

    // Height Size, the table's weight, the face cut to 31 characters.
    LOGFONTW ToLogFont() const;

    // The weight of that name ignoring case; "Normal" for any other text.
    static TFontWeight StringToFontWeight(LPCTSTR text);
    // A value outside the table stands for "Normal".
    static DWORD FontWeightToDWord(TFontWeight weight);
    static CString FontWeightToString(TFontWeight weight);

    CString GetName() const { return m_Name; }
    void SetName(LPCTSTR name) { m_Name = name ? name : _T(""); }
    CString GetFontNameA() const { return m_FontA; }
    void SetFontNameA(LPCTSTR face) { m_FontA = face ? face : _T(""); }
    CString GetFontNameW() const { return m_FontW; }
    void SetFontNameW(LPCTSTR face) { m_FontW = face ? face : _T(""); }
    CString GetFontName() const { return m_FontW; }
    void SetFontName(LPCTSTR face) { SetFontNameW(face); }
    int GetSize() const { return m_nSize; }
    void SetSize(int size) { m_nSize = size; }
    bool GetItalic() const { return m_bItalic; }
    void SetItalic(bool italic) { m_bItalic = italic; }
    bool GetUnderline() const { return m_bUnderline; }
    void SetUnderline(bool underline) { m_bUnderline = underline; }
    bool GetStrikeout() const { return m_bStrikeout; }
    void SetStrikeout(bool strikeout) { m_bStrikeout = strikeout; }
    TFontWeight GetWeight() const { return m_Weight; }
    void SetWeight(TFontWeight weight) { m_Weight = weight; }

private:
    CString m_Name;
    CString m_FontA;
    CString m_FontW;
    int m_nSize = 10;
    bool m_bItalic = false;
    bool m_bUnderline = false;
    bool m_bStrikeout = false;
    TFontWeight m_Weight = fwNormal;
};

class BASEWERK_API CFontTable : public CContainer {
    DECLARE_DYNCREATE(CFontTable)

public:
    CFontTable();
    ~CFontTable() override;

    // The named font's description; for an unknown name the system's GUI font
    // as an italic Arial of height -10.
    LOGFONTW GetFontIndirect(LPCTSTR name);
    // Attaches a new font of GetFontIndirect to the given object, which owns it
    // from then on; nothing without one.
    void GetFont(LPCTSTR name, CFont* font);
    // No range check: the caller tests against GetCount.
    CFontItem* GetFontItem(int index) const;

protected:
    CCustomObject* CreateCustomObject() override;
    int FindData(LPCTSTR name);
};
