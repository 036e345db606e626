/*
 * Holds named font descriptions and turns them into a LOGFONTW or a GDI font. A weight is kept as
 * an index into kWeights, which serves both to find an index by name and to give the name or
 * number of an index. A request runs from GetFont through GetFontIndirect and FindData to the
 * item's ToLogFont, with a fixed description when the name is not found. The rows of kWeights, the
 * values of TFontWeight and the archived weights must stay in step, so a row cannot be moved
 * alone.
 */
#include "FontTable.h"

#include <algorithm>
#include <cwchar>
#include <iterator>

IMPLEMENT_DYNCREATE(CFontItem, CElement)
IMPLEMENT_DYNCREATE(CFontTable, CContainer)

namespace {

// Several names share a number, as ExtraLight and UltraLight do with 200, so a number cannot be
// turned back into its name; that is why items keep the index.
struct WeightEntry {
    LPCTSTR name;
    DWORD weight;
};

// Indexed by TFontWeight.
const WeightEntry kWeights[] = {
    {_T("DontCare"), 0},    {_T("Thin"), 100},     {_T("ExtraLight"), 200}, {_T("UltraLight"), 200},
    {_T("Light"), 300},     {_T("Normal"), 400},   {_T("Regular"), 400},    {_T("Medium"), 500},
    {_T("SemiBold"), 600},  {_T("DemiBold"), 600}, {_T("Bold"), 700},       {_T("ExtraBold"), 800},
    {_T("UltraBold"), 800}, {_T("Heavy"), 900},    {_T("Black"), 900},
};
constexpr int kWeightCount = static_cast<int>(std::size(kWeights));

// A stored or set value outside the table stands for "Normal", so no value
// indexes past it.
const WeightEntry& Weight(int weight) {
    // Index 10 gives Bold with 700; 15 or -1 falls back to index 5, Normal with 400.
    return kWeights[weight >= 0 && weight < kWeightCount ? weight : fwNormal];
}

}  // namespace

CFontItem::CFontItem() : m_Name(_T("!Untitled!")), m_FontA(_T("unnamed")), m_FontW(_T("unnamed")) {
    _SetClassName(_T("FontItem"));
    EnableLocalize();
    _SetPackedXMLFormat(false);
}

CFontItem::~CFontItem() = default;

// The row number found is itself the enumerator: "demibold" gives 9, fwDemiBold, although its
// number 600 is also SemiBold's at row 8.
TFontWeight CFontItem::StringToFontWeight(LPCTSTR text) {
    if (text)
        for (int i = 0; i < kWeightCount; ++i)
            if (_tcsicmp(kWeights[i].name, text) == 0) return static_cast<TFontWeight>(i);
    return fwNormal;
}

DWORD CFontItem::FontWeightToDWord(TFontWeight weight) { return Weight(weight).weight; }

CString CFontItem::FontWeightToString(TFontWeight weight) { return Weight(weight).name; }

// The values carry no tags, so the storing and loading halves must keep the same order and types;
// a change to one alone shifts every later read.
void CFontItem::Serialize(CArchive& ar) {
    CElement::Serialize(ar);
    if (ar.IsStoring()) {
        CUtility::ArStoreString(ar, m_Name);
        CUtility::ArStoreString(ar, m_FontA);
        CUtility::ArStoreString(ar, m_FontW);
        CUtility::ArStoreInt(ar, m_nSize);
        CUtility::ArStoreBool(ar, m_bItalic);
        CUtility::ArStoreBool(ar, m_bUnderline);
        CUtility::ArStoreBool(ar, m_bStrikeout);
        // The index is stored, not the number: Bold goes out as 10, not as 700.
        CUtility::ArStoreInt(ar, m_Weight);
        return;
    }
    m_Name = CUtility::ArLoadString(ar);
    m_FontA = CUtility::ArLoadString(ar);
    m_FontW = CUtility::ArLoadString(ar);
    m_nSize = CUtility::ArLoadInt(ar);
    m_bItalic = CUtility::ArLoadBool(ar);
    m_bUnderline = CUtility::ArLoadBool(ar);
    m_bStrikeout = CUtility::ArLoadBool(ar);
    const int weight = CUtility::ArLoadInt(ar);
    // Archives come from outside: an unknown weight reads as "Normal".
    m_Weight = weight >= 0 && weight < kWeightCount ? static_cast<TFontWeight>(weight) : fwNormal;
}

bool CFontItem::LoadFromXML(CXMLNodeAbstract* element) {
    if (!CElement::LoadFromXML(element)) return false;
    m_Name = element->GetAttributeString(_T("Name"), _T("!Untitled!"));
    // The presence of the attribute decides, not its text: an empty "Font" still sets both faces
    // and leaves "FontA" and "FontW" unread.
    if (element->ContainsAttribute(_T("Font"))) {
        m_FontA = m_FontW = element->GetAttribute(_T("Font"));
    } else {
        m_FontA = element->GetAttributeString(_T("FontA"), _T("unnamed"));
        m_FontW = element->GetAttributeString(_T("FontW"), _T("unnamed"));
    }
    m_nSize = element->GetAttributeInteger(_T("Size"), 10);
    m_bItalic = element->GetAttributeBool(_T("Italic"), false);
    m_bUnderline = element->GetAttributeBool(_T("Underline"), false);
    m_bStrikeout = element->GetAttributeBool(_T("Strikeout"), false);
    m_Weight = StringToFontWeight(element->GetAttributeString(_T("Weight"), _T("Normal")));
    return true;
}

CXMLNodeAbstract* CFontItem::SaveToXML(CXMLNodeAbstract* parent) {
    CXMLNodeAbstract* element = CElement::SaveToXML(parent);
    if (!element) return nullptr;
    element->AddAttributeString(_T("Name"), m_Name);
    element->AddAttributeString(_T("FontA"), m_FontA);
    element->AddAttributeString(_T("FontW"), m_FontW);
    element->AddAttributeInteger(_T("Size"), m_nSize);
    element->AddAttributeBool(_T("Italic"), m_bItalic);
    element->AddAttributeBool(_T("Underline"), m_bUnderline);
    element->AddAttributeBool(_T("Strikeout"), m_bStrikeout);
    // Written as a name, so a weight outside the table is saved as "Normal" and loads back as
    // fwNormal.
    element->AddAttributeString(_T("Weight"), FontWeightToString(m_Weight));
    return element;
}

LOGFONTW CFontItem::ToLogFont() const {
    LOGFONTW font{};
    // Windows takes a positive height as the cell height in logical units and a negative one as
    // the character height, so a Size of 10 is not 10 points.
    font.lfHeight = m_nSize;
    font.lfWeight = static_cast<LONG>(FontWeightToDWord(m_Weight));
    font.lfItalic = m_bItalic ? 1 : 0;
    font.lfUnderline = m_bUnderline ? 1 : 0;
    font.lfStrikeOut = m_bStrikeout ? 1 : 0;
    font.lfCharSet = DEFAULT_CHARSET;
    const CStringW face(m_FontW);
    // One place is kept for the terminator: of a 40-character face 31 characters are copied and
    // the zero lands at index 31.
    const int length = std::min(face.GetLength(), static_cast<int>(LF_FACESIZE) - 1);
    std::copy(face.GetString(), face.GetString() + length, font.lfFaceName);
    font.lfFaceName[length] = 0;
    return font;
}

CFontTable::CFontTable() {
    _SetClassName(_T("FontTable"));
    EnableLocalize();
    SetLoadAdding(true);
}

CFontTable::~CFontTable() = default;

// GetFontItem casts entries without a check, so the table must hold nothing but CFontItem objects.
CCustomObject* CFontTable::CreateCustomObject() { return new CFontItem(); }

// Searches from the front and ignores case, so of two fonts with the same name the earlier one is
// found.
int CFontTable::FindData(LPCTSTR name) {
    if (!name) return -1;
    for (int i = 0; i < GetCount(); ++i) {
        CFontItem* item = GetFontItem(i);
        if (item && item->GetName().CompareNoCase(name) == 0) return i;
    }
    return -1;
}

CFontItem* CFontTable::GetFontItem(int index) const {
    return static_cast<CFontItem*>(GetCustomObject(index));
}

LOGFONTW CFontTable::GetFontIndirect(LPCTSTR name) {
    const int found = FindData(name);
    // FindData returns only positions whose item is not null, so the result can be used directly.
    if (found >= 0) return GetFontItem(found)->ToLogFont();
    // The GUI font supplies the fields not set below, such as the character set and quality.
    LOGFONTW font{};
    ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
    font.lfHeight = -10;
    font.lfWeight = FW_NORMAL;
    font.lfItalic = 1;
    font.lfUnderline = 0;
    font.lfStrikeOut = 0;
    const WCHAR face[] = u"Arial";
    // The array's end includes the terminator, so six characters are copied and leftovers of the
    // previous face name are cut off.
    std::copy(std::begin(face), std::end(face), font.lfFaceName);
    return font;
}

void CFontTable::GetFont(LPCTSTR name, CFont* font) {
    if (!font) return;
    // An unknown name still yields a font, the fallback description; if Windows cannot create one,
    // the caller's object is left as it was.
    const LOGFONTW description = GetFontIndirect(name);
    HFONT made = ::CreateFontIndirectW(&description);
    // An object that already holds a font refuses the new one, which must not leak.
    if (made && !font->Attach(made)) ::DeleteObject(made);
}
