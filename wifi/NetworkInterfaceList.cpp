/*
 * Builds the list of the PC's adapters from IP Helper's GetAdaptersInfo, whose entry point is
 * looked up in Iphlpapi.dll at run time. A rebuild empties the list, has the answer written into
 * one fixed buffer, walks the records chained inside it and makes an interface object for each one
 * accepted. After the walk the interfaces read their Wi-Fi parameters, which also settles their
 * kind, and the request by type relies on that order. Pointers into the list last until it is next
 * emptied or rebuilt, so the request by type hands out copies instead.
 */
#include "NetworkInterfaceList.h"

#include "LoadedLibrary.h"
#include "WifiLog.h"
#include "iphlpapi.h"

namespace {

// The buffer for the adapter records: room for 256 of them.
constexpr ULONG kAdaptersBuffer = 163840;

// Whether a record the answer points to lies wholly inside the buffer.
template <class Record>
bool Inside(const Record* record, const std::vector<BYTE>& buffer) {
    auto at = reinterpret_cast<const BYTE*>(record);
    return at >= buffer.data() && at + sizeof(Record) <= buffer.data() + buffer.size();
}

// Whether every address entry chained from the first one lies inside the buffer
// (the first one is inside its record), and the chain ends.
bool ChainInside(const IP_ADDR_STRING* first, const std::vector<BYTE>& buffer) {
    // The step limit ends a chain that loops back on itself. With 40-byte entries, 163840 / 40 =
    // 4096 steps pass and the next one fails.
    size_t steps = 0;
    for (const IP_ADDR_STRING* entry = first->Next; entry; entry = entry->Next) {
        if (!Inside(entry, buffer) || ++steps > buffer.size() / sizeof(IP_ADDR_STRING)) {
            return false;
        }
    }
    return true;
}

}  // namespace

CNetworkInterfaceList::CNetworkInterfaceList() = default;
CNetworkInterfaceList::~CNetworkInterfaceList() = default;

void CNetworkInterfaceList::RemoveAll() { m_Interfaces.clear(); }

DWORD CNetworkInterfaceList::RetrieveNetworkInterfaces() {
    WifiLog("RetrieveNetworkInterfaces()");
    RemoveAll();
    CLoadedLibrary library("Iphlpapi.dll");
    if (!library.IsLoaded()) {
        WifiLog("ERROR : LoadLibrary(Iphlpapi.dll) fails");
        return ERROR_DLL_INIT_FAILED;
    }
    using GetAdaptersInfoFn = DWORD(WINAPI*)(PIP_ADAPTER_INFO, PULONG);
    auto getAdaptersInfo = library.Entry<GetAdaptersInfoFn>("GetAdaptersInfo");
    if (!getAdaptersInfo) {
        DWORD error = ::GetLastError();
        WifiLog("GetAdaptersInfo returns %d", static_cast<int>(error));
        // A last error of 0 would read as success to the caller, so it is replaced.
        return error ? error : ERROR_PROC_NOT_FOUND;
    }
    std::vector<BYTE> buffer(kAdaptersBuffer);
    ULONG size = kAdaptersBuffer;
    DWORD result = getAdaptersInfo(reinterpret_cast<PIP_ADAPTER_INFO>(buffer.data()), &size);
    WifiLog("GetAdaptersInfo returns %d", static_cast<int>(result));
    library.Free();
    // The list was emptied at the start, so a failed call leaves it empty, not with the previous
    // adapters.
    if (result != ERROR_SUCCESS) return result;

    // The answer's chain is followed only inside the buffer, and only as far as
    // the buffer has room for records.
    int index = 0;
    const auto* adapter = reinterpret_cast<const IP_ADAPTER_INFO*>(buffer.data());
    while (adapter && Inside(adapter, buffer) &&
           static_cast<size_t>(index) < buffer.size() / sizeof(IP_ADAPTER_INFO)) {
        if (!ChainInside(&adapter->IpAddressList, buffer) ||
            !ChainInside(&adapter->GatewayList, buffer)) {
            // A bad address chain ends the whole walk. Adapters added before it stay, and the
            // rebuild still returns ERROR_SUCCESS.
            break;
        }
        WifiLog("RetrieveNetworkInterfaces : adding adapter #%d...", index);
        AddNetworkInterface(adapter);
        ++index;
        adapter = adapter->Next;
    }
    WifiLog("GetAdaptersInfo found  %d adapter(s)", index);
    RetrieveNetworkInterfacesType();
    return ERROR_SUCCESS;
}

void CNetworkInterfaceList::RetrieveNetworkInterfacesType() {
    WifiLog("RetrieveNetworkInterfacesType()");
    for (const auto& networkInterface : m_Interfaces) networkInterface->RetrieveWiFiParameters();
}

void CNetworkInterfaceList::AddNetworkInterface(const _IP_ADAPTER_INFO* adapter) {
    if (!adapter) {
        WifiLog("ERROR : NULL pointer passed to AddNetworkInterface()");
        return;
    }
    // The size before the insertion serves as the interface's number, so it equals the position:
    // the first gets 0, the second 1.
    m_Interfaces.push_back(
        std::make_unique<CNetworkInterface>(static_cast<UINT>(m_Interfaces.size()), adapter));
}

CNetworkInterface* CNetworkInterfaceList::GetNetworkInterface(int index) const {
    if (index < 0 || index >= GetCount()) {
        WifiLog("ERROR : Index out of bound GetNetworkInterface(nIndex=%d)", index);
        return nullptr;
    }
    return m_Interfaces[static_cast<size_t>(index)].get();
}

DWORD CNetworkInterfaceList::GetNetworkInterfaces(_INTERFACE_TYPE type, CPtrArray& result) {
    DWORD error = RetrieveNetworkInterfaces();
    if (error != ERROR_SUCCESS) return error;
    // The kinds compared here were settled by the rebuild just above.
    for (const auto& networkInterface : m_Interfaces) {
        if (type == IT_ALL || networkInterface->GetInterfaceType() == type) {
            result.Add(new CNetworkInterface(*networkInterface));
        }
    }
    return ERROR_SUCCESS;
}
