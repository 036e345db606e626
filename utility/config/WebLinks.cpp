/*
 * Reads links from XML and finds them by position or by identifier, which is stored as the object
 * name.
 */
#include "WebLinks.h"

#include "LocalizeSupport.h"
#include "XMLNodeAbstract.h"

IMPLEMENT_DYNAMIC(WebLink, CElement)

WebLink::WebLink() {
    _SetClassName(_T("webLink"));
    _Localize(_T("webLink"));
}

WebLink::WebLink(const WebLink& source)
    : CElement(),
      m_Path(source.m_Path),
      m_DisplayName(source.m_DisplayName),
      m_ShowInMonitor(source.m_ShowInMonitor) {
    // The base is default-constructed above, so its state has to be brought over separately.
    CLocalizeSupport::CopyState(*this, source);
}

WebLink::~WebLink() = default;

void WebLink::Serialize(CArchive&) {}

bool WebLink::LoadFromXML(CXMLNodeAbstract* element) {
    // A null element leaves the link unchanged and still counts as loaded.
    if (!element) return true;
    _SetObjectName(element->GetAttribute(_T("ID")));
    m_DisplayName = element->ReadString(_T("display"), _T(""));
    m_Path = element->ReadString(_T("path"), _T(""));
    // The comparison is case-sensitive: "TRUE" gives 1, while "true" or "1" gives 0.
    m_ShowInMonitor = element->GetAttribute(_T("displayInMonitor")) == _T("TRUE") ? 1 : 0;
    return true;
}

IMPLEMENT_DYNAMIC(WebLinks, CContainer)

WebLinks::WebLinks() {
    _SetClassName(_T("webLinks"));
    _Localize(_T("webLinks"));
}

WebLinks::WebLinks(const WebLinks& source) : CContainer() {
    CLocalizeSupport::CopyList<WebLink>(*this, source);
}

WebLinks::~WebLinks() = default;

WebLink* WebLinks::GetWebLink(int index) const {
    if (index < 0 || index >= GetCount()) return nullptr;
    // The cast turns an item of another type into null, as it does for a null item.
    return dynamic_cast<WebLink*>(GetCustomObject(index));
}

WebLink* WebLinks::GetWebLink(LPCTSTR id) const {
    return dynamic_cast<WebLink*>(GetCustomObject(id));
}

CCustomObject* WebLinks::CreateCustomObject() { return new WebLink(); }
