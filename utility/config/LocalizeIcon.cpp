/*
 * Holds one icon's file name, selection mode, size, index and colour depth, and a list type that
 * copies and creates such icons. The values come from the constructor's defaults or from XML
 * attributes; archives and SaveToXML carry none of them. One table translates the mode between its
 * name and its value in both directions.
 */
#include "LocalizeIcon.h"

#include "LocalizeSupport.h"

IMPLEMENT_DYNAMIC(CLocalizeIcon, CElement)

namespace {

constexpr LPCTSTR kNoFile = _T("!No File Description!");

struct ModeName {
    EIconMode mode;
    LPCTSTR name;
};
// The first row doubles as the fallback of IconModeToString, so it has to stay the AutoSelect one
// to agree with StringToIconMode.
const ModeName kModes[] = {
    {imAutoSelect, _T("AutoSelect")},
    {imManualSelect, _T("ManualSelect")},
    {imIndexed, _T("Indexed")},
};

}  // namespace

CLocalizeIcon::CLocalizeIcon(LPCTSTR name) : m_strFileName(kNoFile) {
    _SetClassName(_T("Icon"));
    _Localize(name);
}

// The base is default-constructed, not copied; CopyState brings over its part, and the fields
// declared here are listed by hand.
CLocalizeIcon::CLocalizeIcon(const CLocalizeIcon& source)
    : CElement(),
      m_strFileName(source.m_strFileName),
      m_eMode(source.m_eMode),
      m_dwHeight(source.m_dwHeight),
      m_dwWidth(source.m_dwWidth),
      m_dwIndex(source.m_dwIndex),
      m_dwBitPerPixel(source.m_dwBitPerPixel) {
    CLocalizeSupport::CopyState(*this, source);
}

CLocalizeIcon::~CLocalizeIcon() = default;

void CLocalizeIcon::Serialize(CArchive&) {}

int CLocalizeIcon::InventoryFiles(CDictionary* list, LPCTSTR tag) {
    CLocalizeSupport::AddFile(list, m_strFileName, tag, *this);
    return 1;
}

bool CLocalizeIcon::LoadFromXML(CXMLNodeAbstract* element) {
    if (!CElement::LoadFromXML(element)) return false;
    m_strFileName = element->GetAttributeString(_T("FileName"), kNoFile);
    // The numbers are read as signed and cast, so an "Index" of -1 is held as 4294967295.
    m_dwIndex = static_cast<DWORD>(element->GetAttributeInteger(_T("Index"), 0));
    m_dwHeight = static_cast<DWORD>(element->GetAttributeInteger(_T("Height"), 32));
    m_dwWidth = static_cast<DWORD>(element->GetAttributeInteger(_T("Width"), 32));
    m_eMode = StringToIconMode(element->GetAttributeString(_T("Mode"), _T("AutoSelect")));
    m_dwBitPerPixel = static_cast<DWORD>(element->GetAttributeInteger(_T("BitPerPixel"), 0));
    return true;
}

CXMLNodeAbstract* CLocalizeIcon::SaveToXML(CXMLNodeAbstract*) { return nullptr; }

EIconMode CLocalizeIcon::StringToIconMode(LPCTSTR name) {
    // "indexed" matches the third row and gives imIndexed; "Other" matches none and falls through
    // to imAutoSelect.
    if (name)
        for (const ModeName& m : kModes)
            if (CString(m.name).CompareNoCase(name) == 0) return m.mode;
    return imAutoSelect;
}

CString CLocalizeIcon::IconModeToString(EIconMode mode) {
    for (const ModeName& m : kModes)
        if (m.mode == mode) return m.name;
    return kModes[0].name;
}

CLocalizeIcons::CLocalizeIcons(LPCTSTR name) {
    _SetClassName(_T("Icons"));
    _Localize(name);
}

CLocalizeIcons::CLocalizeIcons(const CLocalizeIcons& source) : CContainer() {
    CLocalizeSupport::CopyList<CLocalizeIcon>(*this, source);
}

CLocalizeIcons::~CLocalizeIcons() = default;

CCustomObject* CLocalizeIcons::CreateCustomObject() { return new CLocalizeIcon(_T("Icon")); }
