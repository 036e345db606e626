/*
 * Keeps the settings of one device and carries them to and from an XML element. The two scan parts
 * are created by the constructor and replaced only by new objects, so copying, loading and saving
 * use them without a null check. LoadFromXML and SaveToXML have to agree on each child name, and a
 * new field needs a line in both as well as in the assignment.
 */
#include "DeviceInfo.h"

#include "Utility.h"
#include "XMLNodeRef.h"

IMPLEMENT_DYNCREATE(DeviceInfo, CElement)

namespace {

constexpr LPCTSTR kNotConnected = _T("Not Connected");

}  // namespace

// These are the values of a device that was never loaded. The output format here differs from the
// "TIFF" that LoadFromXML takes when the element names none.
DeviceInfo::DeviceInfo()
    : m_State(kNotConnected),
      m_pScanToConf(std::make_unique<ScanToConf>()),
      m_pScanCapabilities(std::make_unique<ScanCapabilities>()),
      m_ScanOutputFormat(_T("PaperPort PDF")) {
    _SetClassName(_T("deviceInfo"));
    _SetObjectName(_T(""));
    EnableLocalize();
}

// The default constructor runs first, so the base class names, the state and both parts exist
// before the assignment fills in the rest.
DeviceInfo::DeviceInfo(const DeviceInfo& source) : DeviceInfo() { *this = source; }

// The ID is copied too, so a copy meant for the same list needs a new one, as
// DevicesConf::AddWithUniqueId gives.
DeviceInfo& DeviceInfo::operator=(const DeviceInfo& source) {
    if (this == &source) return *this;
    SetID(source.GetID());
    m_Name = source.m_Name;
    m_SerialNumber = source.m_SerialNumber;
    m_NetbiosOrIP = source.m_NetbiosOrIP;
    m_NetbiosName2 = source.m_NetbiosName2;
    m_MacAddress = source.m_MacAddress;
    m_RegisteredPCNetBIOSName = source.m_RegisteredPCNetBIOSName;
    m_RegisteredPCName = source.m_RegisteredPCName;
    m_DeviceType = source.m_DeviceType;
    m_ConnectionType = source.m_ConnectionType;
    // The parts are copied, not shared, and the old ones are destroyed. Pointers taken earlier
    // from the target's GetScanToConf or GetScanCapabilities are invalid afterwards.
    m_pScanToConf = std::make_unique<ScanToConf>(*source.m_pScanToConf);
    m_pScanCapabilities = std::make_unique<ScanCapabilities>(*source.m_pScanCapabilities);
    m_ScanOutputFormat = source.m_ScanOutputFormat;
    m_PrinterPortName = source.m_PrinterPortName;
    return *this;
}

DeviceInfo::~DeviceInfo() = default;

bool DeviceInfo::LoadFromXML(CXMLNodeAbstract* element) {
    if (!element) return false;
    SetID(element->GetAttribute(_T("ID")));
    // A missing child overwrites the field with the default given here, so loading into a used
    // object leaves no old text behind in these fields.
    m_Name = element->ReadString(_T("name"), _T(""));
    m_State = element->ReadString(_T("State"), kNotConnected);
    m_SerialNumber = element->ReadString(_T("serialNumber"), _T(""));
    m_NetbiosOrIP = element->ReadString(_T("netBiosOrIP"), _T(""));
    m_NetbiosName2 = element->ReadString(_T("netBiosName2"), _T(""));
    m_MacAddress = element->ReadString(_T("macAddress"), _T(""));
    m_RegisteredPCNetBIOSName = element->ReadString(_T("registeredPCNetBIOSName"), _T(""));
    m_RegisteredPCName = element->ReadString(_T("registeredPCName"), _T(""));
    // The cast keeps the low 16 bits: a stored 65537 would load as 1.
    m_DeviceType = static_cast<WORD>(element->ReadInteger(_T("deviceType"), 0));
    m_ConnectionType = element->ReadString(_T("connectionType"), _T(""));
    m_ScanOutputFormat = element->ReadString(_T("ScanOutputFormat"), _T("TIFF"));
    m_PrinterPortName = element->ReadString(_T("PrinterPortName"), _T(""));
    {
        // The inner braces end this reference before the next search begins.
        CXMLNodeRef scanTo(element->SearchNode(_T("ScanToConf")));
        if (scanTo.p) m_pScanToConf->LoadFromXML(scanTo.p);
    }
    CXMLNodeRef capabilities(element->SearchNode(_T("ScanCapabilities")));
    if (capabilities.p) m_pScanCapabilities->LoadFromXML(capabilities.p);
    return true;
}

CXMLNodeAbstract* DeviceInfo::SaveToXML(CXMLNodeAbstract* parent) {
    if (!parent) return nullptr;
    // The parent serves here only to create the node; the new element is not added to it.
    CXMLNodeAbstract* element = parent->CreateNode(_GetClassName(), XML_NODE_ELEMENT);
    if (!element) return nullptr;
    element->AddAttribute(_T("Class"), _GetClassName());
    element->AddAttribute(_T("ID"), GetID());
    element->WriteString(_T("name"), m_Name);
    element->WriteString(_T("serialNumber"), m_SerialNumber);
    element->WriteString(_T("netBiosOrIP"), m_NetbiosOrIP);
    element->WriteString(_T("netBiosName2"), m_NetbiosName2);
    element->WriteString(_T("macAddress"), m_MacAddress);
    element->WriteString(_T("registeredPCNetBIOSName"), m_RegisteredPCNetBIOSName);
    element->WriteString(_T("registeredPCName"), m_RegisteredPCName);
    element->WriteInteger(_T("deviceType"), m_DeviceType);
    element->WriteString(_T("connectionType"), m_ConnectionType);
    element->WriteString(_T("ScanOutputFormat"), m_ScanOutputFormat);
    element->WriteString(_T("PrinterPortName"), m_PrinterPortName);
    element->WriteString(_T("State"), m_State);
    // The casts give both pointers one common type, which the braced list needs.
    for (CElement* part : {static_cast<CElement*>(m_pScanToConf.get()),
                           static_cast<CElement*>(m_pScanCapabilities.get())}) {
        CXMLNodeAbstract* partElement = part->SaveToXML(element);
        // A part that returns no node is skipped and the rest of the device is still saved. The
        // CXMLNodeRef takes up the node that AddNode returns.
        if (partElement) CXMLNodeRef appended(element->AddNode(partElement));
    }
    return element;
}

void DeviceInfo::Serialize(CArchive&) {}
