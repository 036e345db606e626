/*
 * Holds a localised text with its font, colours and alignment, and a list that finds such texts by
 * index or name. The text is the only value store: the bool, int and DWORD accessors convert to
 * and from it, so each setter replaces whatever text was there and no record of the type is kept.
 * Unlike the other description elements that keep no archive form, a string stores its values in
 * archives and writes them to XML.
 */
#include "LocalizeString.h"

#include "LocalizeSupport.h"

IMPLEMENT_DYNAMIC(CLocalizeString, CElement)

CLocalizeString::CLocalizeString(LPCTSTR name) {
    _SetClassName(_T("String"));
    _Localize(name);
}

CLocalizeString::CLocalizeString(const CLocalizeString& source)
    : CElement(),
      m_strColor(source.m_strColor),
      m_strColorIn(source.m_strColorIn),
      m_strColorOut(source.m_strColorOut),
      m_strString(source.m_strString),
      m_strFont(source.m_strFont),
      m_eTextAlign(source.m_eTextAlign) {
    CLocalizeSupport::CopyState(*this, source);
}

CLocalizeString::~CLocalizeString() = default;

// Six untagged values, read in the order they are written, starting with the font. The base part
// is not included, so loading leaves the object's name as it was.
void CLocalizeString::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        CLocalizeSupport::StoreString(ar, m_strFont);
        CLocalizeSupport::StoreString(ar, m_strString);
        CLocalizeSupport::StoreString(ar, m_strColor);
        CLocalizeSupport::StoreString(ar, m_strColorIn);
        CLocalizeSupport::StoreString(ar, m_strColorOut);
        CLocalizeSupport::StoreInt(ar, m_eTextAlign);
        return;
    }
    m_strFont = CLocalizeSupport::LoadString(ar);
    m_strString = CLocalizeSupport::LoadString(ar);
    m_strColor = CLocalizeSupport::LoadString(ar);
    m_strColorIn = CLocalizeSupport::LoadString(ar);
    m_strColorOut = CLocalizeSupport::LoadString(ar);
    m_eTextAlign = static_cast<TTextAlign>(CLocalizeSupport::LoadInt(ar));
}

bool CLocalizeString::LoadFromXML(CXMLNodeAbstract* element) {
    if (!CElement::LoadFromXML(element)) return false;
    m_strString = element->GetAttributeString(_T("Data"), _T(""));
    m_strColor = element->GetAttributeString(_T("TextColor"), _T(""));
    m_strColorIn = element->GetAttributeString(_T("TextColorIn"), _T(""));
    m_strColorOut = element->GetAttributeString(_T("TextColorOut"), _T(""));
    // A description without "TextAlign" is read as "Center"; the other missing attributes give
    // empty texts.
    m_eTextAlign = CUtility::TextAlign(element->GetAttributeString(_T("TextAlign"), _T("Center")));
    m_strFont = element->GetAttributeString(_T("Font"), _T(""));
    return true;
}

CXMLNodeAbstract* CLocalizeString::SaveToXML(CXMLNodeAbstract* parent) {
    CXMLNodeAbstract* element = CElement::SaveToXML(parent);
    // Nothing is written when the base yields no element. Otherwise the attributes are added even
    // when empty, so an empty colour or font is visible in the saved description.
    if (!element) return nullptr;
    element->AddAttributeString(_T("Data"), m_strString);
    element->AddAttributeString(_T("TextColor"), m_strColor);
    element->AddAttributeString(_T("TextColorIn"), m_strColorIn);
    element->AddAttributeString(_T("TextColorOut"), m_strColorOut);
    element->AddAttributeString(_T("TextAlign"), CUtility::TextAlignString(m_eTextAlign));
    element->AddAttributeString(_T("Font"), m_strFont);
    return element;
}

// The comparison is exact and matches what SetBool writes: "True" and "1" both give false.
bool CLocalizeString::GetBool() const { return m_strString == _T("TRUE"); }

int CLocalizeString::GetInt() const { return CUtility::StrToInteger(m_strString); }

DWORD CLocalizeString::GetDWord() const {
    return static_cast<DWORD>(CUtility::StrToInteger(m_strString));
}

void CLocalizeString::SetBool(bool value) { m_strString = value ? _T("TRUE") : _T("FALSE"); }

void CLocalizeString::SetInt(int value) { m_strString = CUtility::IntToStr(value); }

// The value passes through int in both directions. 4294967295 is stored as the text for -1, and
// GetDWord casts -1 back to 4294967295, so the text can show a negative number for a large DWORD.
void CLocalizeString::SetDWord(DWORD value) {
    m_strString = CUtility::IntToStr(static_cast<int>(value));
}

CLocalizeStrings::CLocalizeStrings(LPCTSTR name) {
    _SetClassName(_T("Strings"));
    _Localize(name);
}

CLocalizeStrings::CLocalizeStrings(const CLocalizeStrings& source) : CContainer() {
    CLocalizeSupport::CopyList<CLocalizeString>(*this, source);
}

CLocalizeStrings::~CLocalizeStrings() = default;

CCustomObject* CLocalizeStrings::CreateCustomObject() { return new CLocalizeString(_T("String")); }

CLocalizeString* CLocalizeStrings::GetLocalizeString(int index) const {
    // The bounds are checked before the container is asked: with three items, -1 and 3 give null.
    if (index < 0 || index >= GetCount()) return nullptr;
    return dynamic_cast<CLocalizeString*>(GetCustomObject(index));
}

CLocalizeString* CLocalizeStrings::GetLocalizeString(LPCTSTR name) const {
    return dynamic_cast<CLocalizeString*>(GetCustomObject(name));
}

// A missing item and an item with an empty text look the same here; GetLocalizeString tells them
// apart by returning null.
CString CLocalizeStrings::GetString(int index) const {
    const CLocalizeString* item = GetLocalizeString(index);
    return item ? item->GetString() : CString();
}

CString CLocalizeStrings::GetString(LPCTSTR name) const {
    const CLocalizeString* item = GetLocalizeString(name);
    return item ? item->GetString() : CString();
}
