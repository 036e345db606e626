/*
 * Holds a rectangle that is set by the caller or read from four XML attributes, and that neither
 * the archive nor SaveToXML keeps.
 */
#include "LocalizeRect.h"

#include "LocalizeSupport.h"

IMPLEMENT_DYNAMIC(CLocalizeRect, CElement)

CLocalizeRect::CLocalizeRect(LPCTSTR name) : m_Rect(0, 0, 0, 0) {
    _SetClassName(_T("Rect"));
    _Localize(name);
}

CLocalizeRect::CLocalizeRect(const CLocalizeRect& source) : CElement(), m_Rect(source.m_Rect) {
    CLocalizeSupport::CopyState(*this, source);
}

CLocalizeRect::~CLocalizeRect() = default;

void CLocalizeRect::Serialize(CArchive&) {}

bool CLocalizeRect::LoadFromXML(CXMLNodeAbstract* element) {
    if (!CElement::LoadFromXML(element)) return false;
    // The attributes are edges, not a size: "Left" 10 and "Right" 110 make a rectangle 100 wide.
    // Nothing here orders them, so a left edge beyond the right one stays as read.
    m_Rect.left = CUtility::StrToInteger(element->GetAttribute(_T("Left")));
    m_Rect.top = CUtility::StrToInteger(element->GetAttribute(_T("Top")));
    m_Rect.right = CUtility::StrToInteger(element->GetAttribute(_T("Right")));
    m_Rect.bottom = CUtility::StrToInteger(element->GetAttribute(_T("Bottom")));
    return true;
}

CXMLNodeAbstract* CLocalizeRect::SaveToXML(CXMLNodeAbstract*) { return nullptr; }
