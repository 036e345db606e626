/*
 * Keeps a colour as one 32-bit value, filled from the Data attribute of an XML node or from an
 * archive. The list class creates, copies and finds these items, and its GetRgbColor methods go
 * through GetColor to hand out the plain number.
 */
#include "LocalizeColor.h"

#include "LocalizeSupport.h"

IMPLEMENT_DYNAMIC(CLocalizeColor, CElement)

CLocalizeColor::CLocalizeColor(LPCTSTR name) {
    _SetClassName(_T("Color"));
    _Localize(name);
}

CLocalizeColor::CLocalizeColor(const CLocalizeColor& source)
    : CElement(), m_dwColor(source.m_dwColor) {
    CLocalizeSupport::CopyState(*this, source);
}

CLocalizeColor::~CLocalizeColor() = default;

void CLocalizeColor::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        CElement::Serialize(ar);
        // The archive keeps the colour as a signed integer with the same bits: 0xFF000000 is
        // stored as -16777216, and the cast on loading gives 0xFF000000 back.
        CLocalizeSupport::StoreInt(ar, static_cast<int>(m_dwColor));
        return;
    }
    CElement::Serialize(ar);
    m_dwColor = static_cast<DWORD>(CLocalizeSupport::LoadInt(ar));
}

bool CLocalizeColor::LoadFromXML(CXMLNodeAbstract* element) {
    if (!CElement::LoadFromXML(element)) return false;
    m_dwColor = static_cast<DWORD>(element->GetAttributeInteger(_T("Data"), 0));
    return true;
}

CXMLNodeAbstract* CLocalizeColor::SaveToXML(CXMLNodeAbstract*) { return nullptr; }

CLocalizeColors::CLocalizeColors(LPCTSTR name) {
    _SetClassName(_T("Colors"));
    _Localize(name);
}

CLocalizeColors::CLocalizeColors(const CLocalizeColors& source) : CContainer() {
    CLocalizeSupport::CopyList<CLocalizeColor>(*this, source);
}

CLocalizeColors::~CLocalizeColors() = default;

CCustomObject* CLocalizeColors::CreateCustomObject() { return new CLocalizeColor(_T("Color")); }

CLocalizeColor* CLocalizeColors::GetColor(int index) const {
    if (index < 0 || index >= GetCount()) return nullptr;
    return dynamic_cast<CLocalizeColor*>(GetCustomObject(index));
}

CLocalizeColor* CLocalizeColors::GetColor(LPCTSTR name) const {
    return dynamic_cast<CLocalizeColor*>(GetCustomObject(name));
}

// A stored colour of 0 looks the same as a missing item here; a caller that has to tell them apart
// checks GetColor for null.
DWORD CLocalizeColors::GetRgbColor(int index) const {
    const CLocalizeColor* color = GetColor(index);
    return color ? color->GetColor() : 0;
}

DWORD CLocalizeColors::GetRgbColor(LPCTSTR name) const {
    const CLocalizeColor* color = GetColor(name);
    return color ? color->GetColor() : 0;
}
