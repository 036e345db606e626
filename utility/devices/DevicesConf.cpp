/*
 * Manages a list of devices: loads and saves it with its global attributes, gives out IDs, and
 * finds devices by ID, serial number or network address. The index loops go through GetDevice,
 * which answers null for an item of another type, so each loop tests for null. Load empties the
 * list before it reads the file. A search by network address may ask the name service once for the
 * text and once more for each device, so it can take long.
 */
#include "DevicesConf.h"

#include <winsock2.h>

#include <bitset>
#include <memory>

#include "Utility.h"

IMPLEMENT_DYNCREATE(DevicesConf, CContainer)

namespace {

constexpr LPCTSTR kFileName = _T("Devices.xml");

// Name resolution needs the socket library started, whoever the caller is.
class SocketsStarted {
public:
    SocketsStarted() {
        WSADATA data;
        // The result is remembered because WSAStartup and WSACleanup are counted in pairs: only a
        // successful start may be undone.
        m_bStarted = WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }
    ~SocketsStarted() {
        if (m_bStarted) WSACleanup();
    }
    // A copy would call WSACleanup a second time for one start.
    SocketsStarted(const SocketsStarted&) = delete;
    SocketsStarted& operator=(const SocketsStarted&) = delete;

private:
    bool m_bStarted = false;
};

// The IPv4 address a host name or dotted address stands for; false when it does
// not resolve.
bool ResolveHostName(const CString& text, ULONG& address) {
    // An empty network field counts as unresolved. gethostbyname would answer an empty name with
    // the local computer, and devices without an address would then match it.
    if (text.IsEmpty()) return false;
    SocketsStarted sockets;
    const CStringA name(text);
    // A dotted address needs no lookup. The value is in network byte order, the same as the bytes
    // copied from h_addr_list below, so results of both ways can be compared directly.
    const ULONG dotted = inet_addr(name);
    if (dotted != INADDR_NONE) {
        address = dotted;
        return true;
    }
    const hostent* host = gethostbyname(name);
    if (!host || host->h_addrtype != AF_INET || !host->h_addr_list || !host->h_addr_list[0])
        return false;
    // Only the first address of the host is used. It is copied out because the hostent belongs to
    // Winsock, which is cleaned up when this function returns.
    memcpy(&address, host->h_addr_list[0], sizeof address);
    return true;
}

}  // namespace

DevicesConf::DevicesConf() {
    _SetClassName(_T("devicesConf"));
    _SetObjectName(_T("devicesConf"));
    EnableLocalize();
}

DevicesConf::~DevicesConf() = default;

CCustomObject* DevicesConf::CreateCustomObject() { return new DeviceInfo(); }

bool DevicesConf::LoadFromXML(CXMLNodeAbstract* element) {
    if (!element) return false;
    m_CurDevID = element->GetAttributeString(_T("curDevID"), _T(""));
    m_bWarningAlreadyDisplayed =
        element->GetAttributeBool(_T("warningNoDeviceSelectedAlreadyDisplayed"), false);
    // A missing attribute loads as 0, while a list that was never loaded starts with 10.
    m_MaxDevicesAmount = element->GetAttributeInteger(_T("maxDevicesAmount"), 0);
    m_bPdfEnabled = element->GetAttributeBool(_T("PdfEnabled"), false);
    m_bMailEnabled = element->GetAttributeBool(_T("MailEnabled"), false);
    return CContainer::LoadFromXML(element);
}

CXMLNodeAbstract* DevicesConf::SaveToXML(CXMLNodeAbstract* parent) {
    CXMLNodeAbstract* element = CContainer::SaveToXML(parent);
    if (!element) return nullptr;
    element->AddAttributeString(_T("curDevID"), m_CurDevID);
    element->AddAttributeBool(_T("warningNoDeviceSelectedAlreadyDisplayed"),
                              m_bWarningAlreadyDisplayed);
    element->AddAttributeInteger(_T("maxDevicesAmount"), m_MaxDevicesAmount);
    element->AddAttributeBool(_T("PdfEnabled"), m_bPdfEnabled);
    element->AddAttributeBool(_T("MailEnabled"), m_bMailEnabled);
    return element;
}

CString DevicesConf::FilePath() { return CUtility::GetCfgComPath(kFileName); }

bool DevicesConf::Load() {
    // Emptying first keeps devices of an earlier load from mixing with the new ones. The second
    // DeleteAll drops what a failed load had already added.
    DeleteAll();
    if (LoadFromXMLFile(FilePath())) return true;
    DeleteAll();
    return false;
}

void DevicesConf::Save() { SaveToXMLFile(FilePath()); }

CString DevicesConf::FreeId() const {
    // One pass over the list, not one per candidate, so a full list stays quick.
    // Only an ID that is exactly the "%i" text of 1 .. 999 takes a number.
    std::bitset<kMaxDeviceId + 1> taken;
    for (int i = 0; i < GetCount(); ++i) {
        const DeviceInfo* device = GetDevice(i);
        if (!device) continue;
        const CString id = device->GetID();
        // Texts such as "007" or "1000" can't equal an ID given out here. The length limit also
        // keeps value at 999 or less, inside the bitset, whose set() throws beyond its size.
        if (id.IsEmpty() || id.GetLength() > 3 || id[0] == _T('0')) continue;
        int value = 0;
        bool digits = true;
        // "42" gives 4, then 4 * 10 + 2 = 42. In "4a" the letter clears digits, and the value is
        // then ignored.
        for (int k = 0; k < id.GetLength() && digits; ++k) {
            digits = id[k] >= _T('0') && id[k] <= _T('9');
            value = value * 10 + (id[k] - _T('0'));
        }
        if (digits) taken.set(static_cast<size_t>(value));
    }
    // The lowest gap is taken: with "1", "2" and "4" in use the answer is "3". The ID of a removed
    // device can therefore come back for a new one.
    for (int i = 1; i <= kMaxDeviceId; ++i)
        if (!taken.test(static_cast<size_t>(i))) {
            CString id;
            id.Format(_T("%i"), i);
            return id;
        }
    return CString();
}

DeviceInfo* DevicesConf::FindById(LPCTSTR id) const {
    for (int i = 0; i < GetCount(); ++i) {
        DeviceInfo* device = GetDevice(i);
        if (device && device->GetID() == id) return device;
    }
    return nullptr;
}

DeviceInfo* DevicesConf::AddDevice() {
    // The pointer owns the device until it has been added, so a failure deletes it. release() then
    // leaves it to the list, and the caller gets a pointer it must not delete.
    auto device = std::make_unique<DeviceInfo>();
    if (AddWithUniqueId(device.get()) < 0) return nullptr;
    return device.release();
}

int DevicesConf::AddWithUniqueId(DeviceInfo* device) {
    if (!device) return -1;
    const CString id = FreeId();
    if (id.IsEmpty()) return -1;
    // Overwrites the ID the device came with, and does so before Add, so the device is never in
    // the list under its old ID.
    device->SetID(id);
    return Add(device);
}

DeviceInfo* DevicesConf::GetDevice(int index) const {
    if (index < 0 || index >= GetCount()) return nullptr;
    return dynamic_cast<DeviceInfo*>(GetCustomObject(index));
}

DeviceInfo* DevicesConf::FindDevice(LPCTSTR text, bool bySerial) const {
    if (!text) return nullptr;
    if (bySerial) {
        for (int i = 0; i < GetCount(); ++i) {
            DeviceInfo* device = GetDevice(i);
            if (device && device->GetSerialNumber() == text) return device;
        }
        return nullptr;
    }
    ULONG wanted = 0;
    if (!ResolveHostName(text, wanted)) return FindByNetworkField(text);
    for (int i = 0; i < GetCount(); ++i) {
        DeviceInfo* device = GetDevice(i);
        ULONG address = 0;
        if (device && ResolveHostName(device->GetNetbiosOrIP(), address) && address == wanted)
            return device;
    }
    return nullptr;
}

DeviceInfo* DevicesConf::FindByNetworkField(LPCTSTR text) const {
    if (!text) return nullptr;
    for (int i = 0; i < GetCount(); ++i) {
        DeviceInfo* device = GetDevice(i);
        if (device && device->GetNetbiosOrIP() == text) return device;
    }
    return nullptr;
}

// The ID is checked at this moment only; LoadFromXML takes the stored one as it stands.
bool DevicesConf::SetCurDevID(LPCTSTR id) {
    if (!id || !FindById(id)) return false;
    m_CurDevID = id;
    return true;
}
