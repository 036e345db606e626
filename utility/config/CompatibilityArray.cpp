/*
 * Reads one text per Windows family for each described entry and picks the one for the running
 * system. The array creates the entries and LoadFromXML fills them; GetItem finds one by its
 * description, and GetAutoSelectString then returns its text for the current Windows version.
 */
#include "CompatibilityArray.h"

IMPLEMENT_DYNCREATE(CCompatibility, CElement)
IMPLEMENT_DYNCREATE(CCompatibilityArray, CContainer)

CCompatibility::CCompatibility() : m_Description(_T("Unknown")) {
    _SetClassName(_T("Compatibility"));
    EnableLocalize();
    _SetPackedXMLFormat(false);
}

CCompatibility::~CCompatibility() = default;

void CCompatibility::Serialize(CArchive&) {}

bool CCompatibility::LoadFromXML(CXMLNodeAbstract* element) {
    if (!CElement::LoadFromXML(element)) return false;
    // The description comes from an attribute, unlike the texts. An entry without the attribute is
    // called "Unknown" and can be found under that name.
    m_Description = element->GetAttributeString(_T("Description"), _T("Unknown"));
    m_WinUnknown = element->ReadString(_T("WinUnknown"), _T(""));
    m_Win32s = element->ReadString(_T("Win32s"), _T(""));
    m_Win95 = element->ReadString(_T("Win95"), _T(""));
    m_Win98 = element->ReadString(_T("Win98"), _T(""));
    m_WinMe = element->ReadString(_T("WinMe"), _T(""));
    m_WinNT = element->ReadString(_T("WinNT"), _T(""));
    m_Win2000 = element->ReadString(_T("Win2000"), _T(""));
    m_WinXP = element->ReadString(_T("WinXP"), _T(""));
    return true;
}

CXMLNodeAbstract* CCompatibility::SaveToXML(CXMLNodeAbstract*) { return nullptr; }

CString CCompatibility::GetString(TOSVersion version) const {
    switch (version) {
        case WinUnknown:
            return GetWinUnknown();
        case Win32s:
            return GetWin32s();
        case Win95:
            return GetWin95();
        case Win98:
            return GetWin98();
        case WinMe:
            return GetWinMe();
        case WinNT:
            return GetWinNT();
        case Win2000:
            return GetWin2000();
        case WinXP:
            return GetWinXP();
        default:
            return CString();
    }
}

// The choice follows CUtility::GetVersion, so a system without a case in GetString gives an empty
// text, which callers must expect.
CString CCompatibility::GetAutoSelectString() const { return GetString(CUtility::GetVersion()); }

CCompatibilityArray::CCompatibilityArray() {
    _SetClassName(_T("CompatibilityArray"));
    _Localize(_T("CompatibilitySystem"));
}

CCompatibilityArray::~CCompatibilityArray() = default;

CCustomObject* CCompatibilityArray::CreateCustomObject() { return new CCompatibility(); }

// Equal descriptions are not prevented here, but a later one cannot be reached by name. A null
// description matches nothing.
int CCompatibilityArray::GetItemIndex(LPCTSTR description) const {
    if (!description) return -1;
    for (int i = 0; i < GetCount(); ++i) {
        auto* entry = static_cast<CCompatibility*>(GetCustomObject(i));
        if (entry && entry->m_Description.CompareNoCase(description) == 0) return i;
    }
    return -1;
}

CCompatibility* CCompatibilityArray::GetItem(LPCTSTR description) const {
    const int found = GetItemIndex(description);
    // Tests the index first, so that -1 does not reach GetCustomObject.
    return found < 0 ? nullptr : static_cast<CCompatibility*>(GetCustomObject(found));
}
