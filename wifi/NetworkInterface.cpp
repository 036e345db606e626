/*
 * Builds a picture of one adapter from an IP Helper record and acts on the real adapter through
 * it. The constructors copy the record's texts and addresses into objects this one owns; the lease
 * and DHCP methods later find the adapter by the stored name or description. Each object also
 * holds its own load of wzcsapi.dll, with entry points looked up by InitWzcDll into one of two
 * layout tables. Those pointers are good only while that load lasts, so ClearWzcEntries wipes them
 * on both binding and unbinding, and the destructor unbinds.
 */
#include "NetworkInterface.h"

#include <cstdint>
#include <cstring>

#include "FileVersionInfo.h"
#include "LoadedLibrary.h"
#include "StringHelper.h"
#include "WifiLog.h"
#include "WmiHelper.h"
#include "iphlpapi.h"

namespace {

// The service library's version whose structures have the newer layout.
const char kNewLayoutVersion[] = "5.1.2600.2658";

// A text field of a fixed size that may lack its terminator.
CString FieldText(const char* field, size_t size) {
    // The search stops at the field's size, so a field filled to its last byte is not read past
    // its end.
    size_t length = strnlen(field, size);
    CString text;
    text.Append(field, static_cast<int>(length));
    return text;
}

}  // namespace

CNetworkInterface::CNetworkInterface()
    : m_hDriver(INVALID_HANDLE_VALUE),
      m_nID(0),
      m_bIsActive(FALSE),
      m_eInterfaceType(IT_UNKNOWN),
      m_bDhcpEnabled(FALSE),
      m_pWiFiParameters(std::make_unique<CWiFiParameters>()),
      m_hWzcDll(nullptr) {
    ClearWzcEntries();
    InitWzcDll();
}

CNetworkInterface::CNetworkInterface(UINT index, const _IP_ADAPTER_INFO* adapter)
    : m_hDriver(INVALID_HANDLE_VALUE),
      m_nID(index),
      m_bIsActive(FALSE),
      m_eInterfaceType(IT_UNKNOWN),
      m_bDhcpEnabled(FALSE),
      m_hWzcDll(nullptr) {
    // The initialiser list leaves the entry pointers and the layout flag unset, so they are
    // cleared here, ahead of the early return for a null record.
    ClearWzcEntries();
    if (!adapter) return;
    m_strName = FieldText(adapter->AdapterName, sizeof adapter->AdapterName);
    m_strDescription = FieldText(adapter->Description, sizeof adapter->Description);
    const IP_ADDR_STRING* gateway = &adapter->GatewayList;
    // The gateway list may be shorter than the address list (its first entry
    // is empty when there is none).
    for (const IP_ADDR_STRING* address = &adapter->IpAddressList; address;
         address = address->Next) {
        // Gateways are paired with addresses by position: with two addresses and one gateway, the
        // second configuration gets an empty gateway text.
        CString gatewayText;
        if (gateway) {
            gatewayText = FieldText(gateway->IpAddress.String, sizeof gateway->IpAddress.String);
            gateway = gateway->Next;
        }
        AddIpConfiguration(FieldText(address->IpAddress.String, sizeof address->IpAddress.String),
                           FieldText(address->IpMask.String, sizeof address->IpMask.String),
                           gatewayText);
    }
    m_bDhcpEnabled = adapter->DhcpEnabled ? TRUE : FALSE;
    m_bIsActive = TRUE;
    m_pWiFiParameters = std::make_unique<CWiFiParameters>();
    InitWzcDll();
}

// Makes a deep copy: the IP configurations and Wi-Fi parameters are duplicated, so either object
// may be destroyed first. The driver handle is not taken over, and the library is loaded again so
// that each object frees only its own load.
CNetworkInterface::CNetworkInterface(const CNetworkInterface& other)
    : m_hDriver(INVALID_HANDLE_VALUE),
      m_nID(other.m_nID),
      m_strName(other.m_strName),
      m_strDescription(other.m_strDescription),
      m_bIsActive(other.m_bIsActive),
      m_eInterfaceType(other.m_eInterfaceType),
      m_bDhcpEnabled(other.m_bDhcpEnabled),
      m_hWzcDll(nullptr) {
    for (const auto& configuration : other.m_IpConfigurations) {
        AddIpConfiguration(*configuration);
    }
    if (other.m_pWiFiParameters) {
        m_pWiFiParameters = std::make_unique<CWiFiParameters>(*other.m_pWiFiParameters);
    }
    ClearWzcEntries();
    InitWzcDll();
}

CNetworkInterface::~CNetworkInterface() { CloseWzcDll(); }

CIpConfiguration* CNetworkInterface::GetIpConfiguration(int i) const {
    if (i < 0 || i >= GetIpConfigurationsCount()) return nullptr;
    return m_IpConfigurations[static_cast<size_t>(i)].get();
}

void CNetworkInterface::AddIpConfiguration(const CIpConfiguration& configuration) {
    m_IpConfigurations.push_back(std::make_unique<CIpConfiguration>(configuration));
}

void CNetworkInterface::AddIpConfiguration(const CString& ip, const CString& mask,
                                           const CString& gateway) {
    m_IpConfigurations.push_back(std::make_unique<CIpConfiguration>(ip, mask, gateway));
}

void CNetworkInterface::ClearWzcEntries() {
    m_pfnWZCEnumInterfaces = nullptr;
    m_pfnWZCPassword2Key = nullptr;
    m_OldLayout = WZC_LAYOUT_ENTRIES{};
    m_NewLayout = WZC_LAYOUT_ENTRIES{};
    m_bNewWzcLayout = FALSE;
}

int CNetworkInterface::InitWzcDll() {
    ClearWzcEntries();
    // A handle already held is kept, so a repeated call looks the entries up again without adding
    // a load that CloseWzcDll would not release.
    if (!m_hWzcDll) m_hWzcDll = ::LoadLibraryA("wzcsapi.dll");
    if (!m_hWzcDll) return 0;
    CFileVersionInfo version;
    // Has to follow the load, because Create finds only modules already in the process.
    if (version.Create("wzcsapi.dll")) {
        // This is an exact text match, not an ordering: any other version text, or a failed
        // Create, leaves the old layout selected.
        m_bNewWzcLayout = version.GetString("ProductVersion") == kNewLayoutVersion;
    }
    m_pfnWZCEnumInterfaces = ::GetProcAddress(m_hWzcDll, "WZCEnumInterfaces");
    m_pfnWZCPassword2Key = ::GetProcAddress(m_hWzcDll, "WZCPassword2Key");
    // Only the table of the chosen layout is filled and the other stays null, so users must pick
    // by m_bNewWzcLayout. An entry the library lacks is null as well, while the result is still 1;
    // check each pointer before calling it.
    WZC_LAYOUT_ENTRIES& layout = m_bNewWzcLayout ? m_NewLayout : m_OldLayout;
    layout.pfnQueryInterface = ::GetProcAddress(m_hWzcDll, "WZCQueryInterface");
    layout.pfnSetInterface = ::GetProcAddress(m_hWzcDll, "WZCSetInterface");
    layout.pfnRefreshInterface = ::GetProcAddress(m_hWzcDll, "WZCRefreshInterface");
    layout.pfnDeleteIntfObj = ::GetProcAddress(m_hWzcDll, "WZCDeleteIntfObj");
    return 1;
}

int CNetworkInterface::CloseWzcDll() {
    if (!m_hWzcDll) return 0;
    ::FreeLibrary(m_hWzcDll);
    m_hWzcDll = nullptr;
    // The entries pointed into the library just released, so they must not outlive the handle.
    ClearWzcEntries();
    return 1;
}

const char* CNetworkInterface::InterfaceTypeName(int type) {
    switch (type) {
        case IT_ALL:
            return "IT_ALL";
        case IT_ETHERNET:
            return "IT_ETHERNET";
        case IT_WIFI:
            return "IT_WIFI";
        case IT_UNKNOWN:
            return "IT_UNKNOWN";
        default:
            return "UNDEFINED_INTERFACE_TYPE";
    }
}

void CNetworkInterface::Trace() const {
    WifiLog("----------------------------------------");
    WifiLog("CNetworkInterface object (0x%08x)",
            static_cast<unsigned>(reinterpret_cast<uintptr_t>(this)));
    WifiLog("m_nID              = %d", static_cast<int>(m_nID));
    WifiLog("m_strName          = %s", static_cast<LPCSTR>(m_strName));
    WifiLog("m_strDescription   = %s", static_cast<LPCSTR>(m_strDescription));
    WifiLog("m_bIsActive        = %s", m_bIsActive ? "TRUE" : "FALSE");
    WifiLog("m_eInterfaceType   = %s", InterfaceTypeName(m_eInterfaceType));
    WifiLog("m_bDhcpEnabled\t\t= %s", m_bDhcpEnabled ? "TRUE" : "FALSE");
    for (size_t i = 0; i < m_IpConfigurations.size(); ++i) {
        WifiLog("IP parameters #%d:", static_cast<int>(i));
        m_IpConfigurations[i]->Trace();
    }
    if (m_eInterfaceType == IT_WIFI && m_pWiFiParameters) m_pWiFiParameters->Trace();
}

BOOL CNetworkInterface::RenewDhcpLease() {
    if (!m_bDhcpEnabled) {
        WifiLog(
            "ERROR CNetworkInterface::RenewDhcpLease() called on an interface which does NOT "
            "have DHCP enabled.");
        return FALSE;
    }
    using GetInterfaceInfoFn = DWORD(WINAPI*)(PIP_INTERFACE_INFO, PULONG);
    using LeaseFn = DWORD(WINAPI*)(PIP_ADAPTER_INDEX_MAP);
    // The table of a machine with the most adapters IP Helper reports fits well
    // within this; a larger answer is refused rather than allocated.
    constexpr ULONG kMaxTable = 1u << 20;

    DWORD error = ERROR_SUCCESS;
    BOOL success = FALSE;
    CLoadedLibrary library("Iphlpapi.dll");
    if (!library.IsLoaded()) {
        error = ERROR_DLL_INIT_FAILED;
    } else {
        auto getInterfaceInfo = library.Entry<GetInterfaceInfoFn>("GetInterfaceInfo");
        ULONG size = 0;
        std::vector<BYTE> table;
        if (!getInterfaceInfo) {
            error = ::GetLastError();
        } else {
            // This first call only asks for the needed size, so its result is ignored.
            getInterfaceInfo(nullptr, &size);
            // With the size forced to 0, the second call gets no buffer and its error ends the
            // attempt.
            if (size > kMaxTable) size = 0;
            table.resize(size);
            // The call may overwrite its size argument; passing a copy keeps size equal to the
            // bytes really allocated, which the bounds check below needs.
            ULONG given = size;
            error = getInterfaceInfo(
                size ? reinterpret_cast<PIP_INTERFACE_INFO>(table.data()) : nullptr, &given);
        }
        if (error == ERROR_SUCCESS) {
            const auto* info = reinterpret_cast<const IP_INTERFACE_INFO*>(table.data());
            // Limits the reported count to what the buffer can hold. An entry takes 260 bytes (a
            // 4-byte index and 128 wide characters) after a 4-byte count, so 524 bytes have room
            // for 2 entries and a NumAdapters of 5 would be cut to 2.
            size_t room =
                size >= offsetof(IP_INTERFACE_INFO, Adapter)
                    ? (size - offsetof(IP_INTERFACE_INFO, Adapter)) / sizeof(IP_ADAPTER_INDEX_MAP)
                    : 0;
            size_t count = info->NumAdapters > 0 ? static_cast<size_t>(info->NumAdapters) : 0;
            if (count > room) count = room;
            // IP Helper's name is this prefix followed by the adapter name, so an adapter {A} is
            // sought as \DEVICE\TCPIP_{A}. The comparison is case-sensitive.
            CString wanted = "\\DEVICE\\TCPIP_" + m_strName;
            IP_ADAPTER_INDEX_MAP match{};
            bool found = false;
            for (size_t i = 0; i < count && !found; ++i) {
                WCHAR name[MAX_ADAPTER_NAME + 1] = {};
                // The local array is one element longer than the field and zeroed, so the name is
                // terminated even if the field is full.
                std::memcpy(name, info->Adapter[i].Name, sizeof info->Adapter[i].Name);
                if (CStringHelper::WstrToString(name) == wanted) {
                    match = info->Adapter[i];
                    found = true;
                }
            }
            if (!found) return FALSE;  // the library goes with its holder
            auto release = library.Entry<LeaseFn>("IpReleaseAddress");
            auto renew = library.Entry<LeaseFn>("IpRenewAddress");
            if (release) {
                // A failed release is noted but does not stop the renewal, and success depends on
                // the renewal alone. The log can therefore show a non-zero dwError beside
                // success=true.
                DWORD released = release(&match);
                if (released != ERROR_SUCCESS) error = released;
            }
            if (renew) {
                DWORD renewed = renew(&match);
                if (renewed == ERROR_SUCCESS) {
                    success = TRUE;
                } else {
                    error = renewed;
                }
            }
        }
        library.Free();
    }
    WifiLog("CNetworkInterface::RenewDhcpLease() dwError=%d", static_cast<int>(error));
    WifiLog("CNetworkInterface::RenewDhcpLease() success=%s", success ? "true" : "false");
    return success;
}

void CNetworkInterface::SaveDhcpEnabled() {
    // Only the stored flag is consulted, not the adapter's present setting, and the caller gets no
    // result back.
    if (m_bDhcpEnabled) WmiHelper::EnableDhcp(m_strDescription);
}
