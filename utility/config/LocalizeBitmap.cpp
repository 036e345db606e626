/*
 * Keeps what describes a bitmap: two file names, a drawing mode and a background colour as text.
 * The values come from the attributes of an XML node or from an archive, and go out through the
 * getters and the file inventory. Mode names become values through a shared lookup over one of two
 * tables, the shorter one for XML. The list class creates, copies and finds these items.
 */
#include "LocalizeBitmap.h"

#include "LocalizeSupport.h"

IMPLEMENT_DYNAMIC(CLocalizeBitmap, CElement)

namespace {

constexpr LPCTSTR kNoFile = _T("!No File Description!");
constexpr LPCTSTR kBkColor = _T("#00FFFFFF");

struct ModeName {
    TBmpDrawingMode mode;
    LPCTSTR name;
};
// None has to stay first: BmpDrawingModeToString falls back to entry 0 for a value it does not
// find.
const ModeName kModes[] = {
    {bdmNone, _T("None")},
    {bdmOne, _T("One")},
    {bdmTile, _T("Tile")},
    {bdmStretch, _T("Stretch")},
    {bdmMatrix, _T("Matrix")},
    {bdmMask, _T("Mask")},
    {bdmAlpha, _T("Alpha")},
    {bdmStretchMask, _T("StretchMask")},
    {bdmAlphaMask, _T("AlphaMask")},
    {bdmAlphaStretch, _T("AlphaStretch")},
    {bdmAlphaStretchMask, _T("AlphaStretchMask")},
};
// The names a description file's "Mode" attribute is read with.
const ModeName kFileModes[] = {
    {bdmNone, _T("None")},
    {bdmOne, _T("One")},
    {bdmTile, _T("Tile")},
    {bdmStretch, _T("Stretch")},
    {bdmMatrix, _T("Matrix")},
    {bdmMask, _T("Mask")},
    {bdmStretchMask, _T("StretchMask")},
    {bdmAlpha, _T("Alpha")},
};

// The array's length is part of its type, so both tables work without a count passed in.
// AlphaMask, for example, gives 8 with kModes but bdmNone with kFileModes, which has no such
// entry.
template <size_t N>
TBmpDrawingMode Lookup(const ModeName (&table)[N], LPCTSTR name) {
    if (name)
        for (const ModeName& m : table)
            if (CString(m.name).CompareNoCase(name) == 0) return m.mode;
    return bdmNone;
}

}  // namespace

CLocalizeBitmap::CLocalizeBitmap(LPCTSTR name)
    : m_strFileName(kNoFile), m_strOptionFileName(kNoFile), m_strBkColor(kBkColor) {
    _SetClassName(_T("Bitmap"));
    _Localize(name);
}

CLocalizeBitmap::CLocalizeBitmap(const CLocalizeBitmap& source)
    : CElement(),
      m_strFileName(source.m_strFileName),
      m_strOptionFileName(source.m_strOptionFileName),
      m_eMode(source.m_eMode),
      m_strBkColor(source.m_strBkColor) {
    // The base was default-constructed above, so this call brings over state that the initialisers
    // do not cover.
    CLocalizeSupport::CopyState(*this, source);
}

CLocalizeBitmap::~CLocalizeBitmap() = default;

void CLocalizeBitmap::Serialize(CArchive& ar) {
    CElement::Serialize(ar);
    if (ar.IsStoring()) {
        CLocalizeSupport::StoreString(ar, m_strFileName);
        CLocalizeSupport::StoreString(ar, m_strOptionFileName);
        CLocalizeSupport::StoreInt(ar, m_eMode);
        CLocalizeSupport::StoreString(ar, m_strBkColor);
        return;
    }
    m_strFileName = CLocalizeSupport::LoadString(ar);
    m_strOptionFileName = CLocalizeSupport::LoadString(ar);
    // The number is cast as it is, so a value outside the enumeration stays in the member;
    // BmpDrawingModeToString gives None for it.
    m_eMode = static_cast<TBmpDrawingMode>(CLocalizeSupport::LoadInt(ar));
    m_strBkColor = CLocalizeSupport::LoadString(ar);
}

int CLocalizeBitmap::InventoryFiles(CDictionary* list, LPCTSTR tag) {
    CLocalizeSupport::AddFile(list, m_strFileName, tag, *this);
    CLocalizeSupport::AddFile(list, m_strOptionFileName, tag, *this);
    return 1;
}

bool CLocalizeBitmap::LoadFromXML(CXMLNodeAbstract* element) {
    if (!CElement::LoadFromXML(element)) return false;
    // A missing attribute resets its member to the default, so nothing from an earlier load
    // survives; when the base load fails, the members here stay as they were.
    m_strFileName = element->GetAttributeString(_T("FileName"), kNoFile);
    m_strOptionFileName = element->GetAttributeString(_T("Option"), kNoFile);
    m_strBkColor = element->GetAttributeString(_T("BkColor"), kBkColor);
    m_eMode = Lookup(kFileModes, element->GetAttributeString(_T("Mode"), _T("None")));
    return true;
}

// Writes nothing and returns null whatever the parent.
CXMLNodeAbstract* CLocalizeBitmap::SaveToXML(CXMLNodeAbstract*) { return nullptr; }

TBmpDrawingMode CLocalizeBitmap::StringToBmpDrawingMode(LPCTSTR name) {
    return Lookup(kModes, name);
}

CString CLocalizeBitmap::BmpDrawingModeToString(TBmpDrawingMode mode) {
    for (const ModeName& m : kModes)
        if (m.mode == mode) return m.name;
    return kModes[0].name;
}

CLocalizeBitmaps::CLocalizeBitmaps(LPCTSTR name) {
    _SetClassName(_T("Bitmaps"));
    _Localize(name);
}

CLocalizeBitmaps::CLocalizeBitmaps(const CLocalizeBitmaps& source) : CContainer() {
    CLocalizeSupport::CopyList<CLocalizeBitmap>(*this, source);
}

CLocalizeBitmaps::~CLocalizeBitmaps() = default;

CCustomObject* CLocalizeBitmaps::CreateCustomObject() { return new CLocalizeBitmap(_T("Bitmap")); }

CLocalizeBitmap* CLocalizeBitmaps::GetBitmap(int index) const {
    if (index < 0 || index >= GetCount()) return nullptr;
    // The cast gives null as well for an item of another class.
    return dynamic_cast<CLocalizeBitmap*>(GetCustomObject(index));
}

CLocalizeBitmap* CLocalizeBitmaps::GetBitmap(LPCTSTR name) const {
    return dynamic_cast<CLocalizeBitmap*>(GetCustomObject(name));
}
