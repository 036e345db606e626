/*
 * Keeps the scanner's link settings and its list of resolutions, and moves both between memory and
 * XML. The settings object is a container whose entries are resolution objects: a load runs the
 * container's part first and then reads the settings' own values, and a save writes the entries as
 * child elements followed by those values. Each settings object also opens its own handle to one
 * named semaphore and holds it until destruction. The load and save here do not take that
 * semaphore, so the caller has to hold it around them.
 */
#include "Settings.h"

#include <Tracelor.h>

#include "Utility.h"
#include "XMLNodeRef.h"

IMPLEMENT_DYNCREATE(CResolution, CCustomObject)
IMPLEMENT_DYNCREATE(CSettings, CContainer)

namespace {

void Trace(const char16_t* text) { TracePrintfW("Basewerk", u"%s", text); }

constexpr LPCTSTR kResolutionName = _T("Resolution");

}  // namespace

CResolution::CResolution() {
    _SetClassName(kResolutionName);
    _SetObjectName(kResolutionName);
    EnableLocalize();
}

// The delegated constructor sets the names and localization; the assignment then copies just the
// number and the default flag, so nothing of the base object comes from the source.
CResolution::CResolution(const CResolution& source) : CResolution() { *this = source; }

CResolution& CResolution::operator=(const CResolution& source) {
    m_Value = source.m_Value;
    m_Default = source.m_Default;
    return *this;
}

CResolution::~CResolution() = default;

bool CResolution::LoadFromXML(CXMLNodeAbstract* element) {
    Trace(u"CResolution::LoadFromXML()");
    if (!element) return false;
    m_Value = static_cast<WORD>(element->ReadInteger(_T("VALUE"), 1));
    // The match is exact: "TRUE" gives 1 and any other text, "true" included, gives 0. SaveToXML
    // leaves the attribute out for 0, so both states survive a save and load.
    m_Default = element->GetAttribute(_T("DEFAULT")) == _T("TRUE") ? 1 : 0;
    return true;
}

CXMLNodeAbstract* CResolution::SaveToXML(CXMLNodeAbstract* element) {
    if (!element) return nullptr;
    if (m_Default) element->AddAttribute(_T("DEFAULT"), _T("TRUE"));
    element->WriteInteger(_T("VALUE"), m_Value);
    return element;
}

CSettings::CSettings() {
    _SetClassName(_T("ZeZadovSettings"));
    _SetObjectName(_T("ZeZadovSettings"));
    EnableLocalize();
    // Count and maximum are both 1, so one holder at a time gets through. A failure is traced and
    // leaves the handle null, which the destructor checks for.
    m_hFileAccess = CreateSemaphore(nullptr, 1, 1, CUtility::AddPrefixToStr(kSemaphoreName));
    if (!m_hFileAccess)
        TracePrintfW("Basewerk",
                     u"CSettings::CSettings() Semaphore creation failed : GetLastError() = %d\n",
                     static_cast<int>(GetLastError()));
}

// Delegating gives the copy a semaphore handle of its own, so each destructor closes its own
// handle. Entries are cloned, not shared; one that is not a CResolution is skipped.
CSettings::CSettings(const CSettings& source) : CSettings() {
    for (int i = 0; i < source.GetCount(); ++i) {
        const auto* entry = dynamic_cast<const CResolution*>(source.GetCustomObject(i));
        if (entry) Add(new CResolution(*entry));
    }
    m_LinkType = source.m_LinkType;
    m_MaxScanSize = source.m_MaxScanSize;
    m_Device = source.m_Device;
    m_DeviceTemp = source.m_DeviceTemp;
    m_SocketPort = source.m_SocketPort;
    m_Service = source.m_Service;
}

CSettings::~CSettings() {
    if (m_hFileAccess) CloseHandle(m_hFileAccess);
}

CCustomObject* CSettings::CreateCustomObject() {
    Trace(u"CSettings::CreateCustomObject()");
    return new CResolution();
}

bool CSettings::LoadFromXML(CXMLNodeAbstract* element) {
    Trace(u"CSettings::LoadFromXML()");
    // When the container's load fails, none of the six fields below has been changed yet.
    if (!CContainer::LoadFromXML(element)) return false;
    m_LinkType = static_cast<_LinkType>(element->ReadInteger(_T("LINKTYPE"), LINK_NONE));
    m_MaxScanSize = element->ReadInteger(_T("MAXSIZE"), 0);
    m_Device = element->ReadString(_T("DEVICE"), _T(""));
    m_DeviceTemp = element->ReadString(_T("DEVICE_TEMP"), _T(""));
    m_SocketPort = static_cast<WORD>(element->ReadInteger(_T("SOCKET_PORT"), 0));
    m_Service = element->ReadString(_T("SERVICE"), _T("DQVNT"));
    Trace(u"CSettings::LoadFromXML() - Done");
    return true;
}

// The element is made through the parent but not added to it here; the caller gets it back to
// attach.
CXMLNodeAbstract* CSettings::SaveToXML(CXMLNodeAbstract* parent) {
    Trace(u"CSettings::SaveToXML() - Entering");
    if (!parent) return nullptr;
    CXMLNodeAbstract* element = parent->CreateNode(_GetObjectName(), XML_NODE_ELEMENT);
    if (!element) return nullptr;
    element->AddAttribute(_T("Class"), _GetClassName());
    // Each entry gets an element of its own, in the form the load reads back.
    for (int i = 0; i < GetCount(); ++i) {
        CCustomObject* entry = GetCustomObject(i);
        if (!entry) continue;
        CXMLNodeAbstract* entryElement =
            element->CreateNode(entry->_GetObjectName(), XML_NODE_ELEMENT);
        if (!entryElement) continue;
        entryElement->AddAttribute(_T("Class"), entry->_GetClassName());
        entry->SaveToXML(entryElement);
        CXMLNodeRef appended(element->AddNode(entryElement));
    }
    element->WriteInteger(_T("LINKTYPE"), m_LinkType);
    element->WriteInteger(_T("MAXSIZE"), m_MaxScanSize);
    element->WriteString(_T("DEVICE"), m_Device);
    element->WriteInteger(_T("SOCKET_PORT"), m_SocketPort);
    element->WriteString(_T("DEVICE_TEMP"), m_DeviceTemp);
    element->WriteString(_T("SERVICE"), m_Service);
    Trace(u"CSettings::SaveToXML() - Done");
    return element;
}

CString CSettings::LinkTypeName(_LinkType type) {
    switch (type) {
        case LINK_NONE:
            return _T("LINK_NONE");
        case LINK_SERIAL:
            return _T("LINK_SERIAL");
        case LINK_LAN:
            return _T("LINK_LAN");
    }
    // Reached by numbers outside the enumeration, which the cast in LoadFromXML lets through: a
    // LINKTYPE of 7 ends here.
    return _T("LINK_????");
}
