// IP Helper over the machine root's emulated adapters.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

#include "iphlpapi.h"
#include "machine/Adapters.h"
#include "machine/Unicode.h"

namespace {

using plat::net::Adapter;

constexpr DWORD kFirstIndex = 2;  // index 1 is the loopback interface's

// Text that does not fit is cut and still terminated: a room of 16 takes 15 characters. The room
// must be at least 1, because room - 1 is unsigned and would wrap at 0.
void CopyText(char* to, size_t room, const std::string& from) {
    size_t n = std::min(from.size(), room - 1);
    std::memcpy(to, from.data(), n);
    to[n] = 0;
}

void FillAddress(IP_ADDR_STRING* entry, const std::string& address, const std::string& mask) {
    CopyText(entry->IpAddress.String, sizeof entry->IpAddress.String, address);
    CopyText(entry->IpMask.String, sizeof entry->IpMask.String, mask);
}

// Extra entries beyond the first address and gateway, placed after the records.
size_t ExtraEntries(const Adapter& a) {
    // The first address and the first gateway sit inside the adapter's own record. Three addresses
    // and two gateways therefore give 2 + 1 = 3 extra entries. The count must match the entries
    // GetAdaptersInfo takes from its spare area, or that area would overrun the buffer.
    size_t extra = a.addresses.size() > 1 ? a.addresses.size() - 1 : 0;
    return extra + (a.gateways.size() > 1 ? a.gateways.size() - 1 : 0);
}

std::u16string TcpipName(const Adapter& a) {
    return u"\\DEVICE\\TCPIP_" + plat::Utf8ToUtf16(a.name);
}

// The adapter that an index-map entry names by its index, or null.
const Adapter* ByIndex(const std::vector<Adapter>& list, ULONG index) {
    // The first test keeps the unsigned subtraction from wrapping. With two adapters, indexes 2
    // and 3 are valid and 4 gives null. The result points into the list, so the list must outlive
    // it.
    if (index < kFirstIndex || index - kFirstIndex >= list.size()) return nullptr;
    return &list[index - kFirstIndex];
}

DWORD ChangeLease(PIP_ADAPTER_INDEX_MAP map, bool renew) {
    if (!map) return ERROR_INVALID_PARAMETER;
    // The adapters are read afresh and the index is a position among them, so it names the same
    // adapter just as long as their order holds. The name in the map is not consulted.
    std::vector<Adapter> list = plat::net::Adapters();
    const Adapter* a = ByIndex(list, map->Index);
    if (!a) return ERROR_INVALID_PARAMETER;
    // An adapter without DHCP has no lease to change, which is reported apart from an unknown
    // index.
    if (!a->dhcp) return ERROR_NOT_SUPPORTED;
    bool ok = renew ? plat::net::RenewLease(a->name) : plat::net::ReleaseLease(a->name);
    return ok ? ERROR_SUCCESS : ERROR_INVALID_PARAMETER;
}

}  // namespace

extern "C" {

DWORD WINAPI GetAdaptersInfo(PIP_ADAPTER_INFO pAdapterInfo, PULONG pOutBufLen) {
    if (!pOutBufLen) return ERROR_INVALID_PARAMETER;
    std::vector<Adapter> list = plat::net::Adapters();
    if (list.empty()) return ERROR_NO_DATA;
    size_t extra = 0;
    for (const Adapter& a : list) extra += ExtraEntries(a);
    size_t need = list.size() * sizeof(IP_ADAPTER_INFO) + extra * sizeof(IP_ADDR_STRING);
    // A null buffer serves as the size query: the length needed is stored and the caller calls
    // again with that much room.
    if (!pAdapterInfo || *pOutBufLen < need) {
        *pOutBufLen = static_cast<ULONG>(need);
        return ERROR_BUFFER_OVERFLOW;
    }
    // Clearing the whole area leaves the Next pointers null, so each address or gateway chain ends
    // by itself at its last entry.
    std::memset(pAdapterInfo, 0, need);
    // One cursor runs through the area behind the last record and is shared by all the adapters,
    // so their extra entries follow one another in adapter order.
    auto* spare = reinterpret_cast<IP_ADDR_STRING*>(pAdapterInfo + list.size());
    for (size_t i = 0; i < list.size(); ++i) {
        const Adapter& a = list[i];
        IP_ADAPTER_INFO& r = pAdapterInfo[i];
        r.Next = i + 1 < list.size() ? &pAdapterInfo[i + 1] : nullptr;
        r.Index = kFirstIndex + static_cast<DWORD>(i);
        r.ComboIndex = r.Index;
        CopyText(r.AdapterName, sizeof r.AdapterName, a.name);
        CopyText(r.Description, sizeof r.Description, a.description);
        r.AddressLength = 6;
        r.Address[0] = 0x02;  // a locally administered address made from the index
        // The bytes between stay zero from the memset, so the first adapter gets
        // 02-00-00-00-00-02.
        r.Address[5] = static_cast<BYTE>(r.Index);
        r.Type = a.wifi ? IF_TYPE_IEEE80211 : MIB_IF_TYPE_ETHERNET;
        r.DhcpEnabled = a.dhcp ? 1 : 0;
        IP_ADDR_STRING* last = nullptr;
        for (size_t k = 0; k < a.addresses.size(); ++k) {
            IP_ADDR_STRING* entry = k == 0 ? &r.IpAddressList : spare++;
            // A released adapter keeps its number of entries and just their text changes, so the
            // size worked out above still holds.
            if (a.released) {
                FillAddress(entry, "0.0.0.0", "0.0.0.0");
            } else {
                FillAddress(entry, a.addresses[k].address, a.addresses[k].mask);
            }
            if (last) last->Next = entry;
            last = entry;
        }
        if (a.addresses.empty()) FillAddress(&r.IpAddressList, "0.0.0.0", "0.0.0.0");
        r.CurrentIpAddress = &r.IpAddressList;
        last = nullptr;
        for (size_t k = 0; k < a.gateways.size(); ++k) {
            IP_ADDR_STRING* entry = k == 0 ? &r.GatewayList : spare++;
            // Gateways have no mask text here. Those of a released adapter become empty strings,
            // but their entries remain in the chain.
            FillAddress(entry, a.released ? std::string() : a.gateways[k], std::string());
            if (last) last->Next = entry;
            last = entry;
        }
    }
    *pOutBufLen = static_cast<ULONG>(need);
    return ERROR_SUCCESS;
}

DWORD WINAPI GetInterfaceInfo(PIP_INTERFACE_INFO pIfTable, PULONG dwOutBufLen) {
    if (!dwOutBufLen) return ERROR_INVALID_PARAMETER;
    std::vector<Adapter> list = plat::net::Adapters();
    if (list.empty()) return ERROR_NO_DATA;
    // The structure already declares one array element, so the size is taken up to the array and
    // the adapters are added to it; using sizeof would count one twice.
    size_t need = offsetof(IP_INTERFACE_INFO, Adapter) + list.size() * sizeof(IP_ADAPTER_INDEX_MAP);
    if (!pIfTable || *dwOutBufLen < need) {
        *dwOutBufLen = static_cast<ULONG>(need);
        return ERROR_INSUFFICIENT_BUFFER;
    }
    std::memset(pIfTable, 0, need);
    pIfTable->NumAdapters = static_cast<LONG>(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
        IP_ADAPTER_INDEX_MAP& m = pIfTable->Adapter[i];
        m.Index = kFirstIndex + static_cast<ULONG>(i);
        std::u16string name = TcpipName(list[i]);
        // Lengths are in UTF-16 units here and in bytes for the copy. The unit held back stays
        // zero from the memset and terminates the name.
        size_t n = std::min<size_t>(name.size(), MAX_ADAPTER_NAME - 1);
        std::memcpy(m.Name, name.data(), n * sizeof(WCHAR));
    }
    *dwOutBufLen = static_cast<ULONG>(need);
    return ERROR_SUCCESS;
}

DWORD WINAPI IpReleaseAddress(PIP_ADAPTER_INDEX_MAP AdapterInfo) {
    return ChangeLease(AdapterInfo, false);
}

DWORD WINAPI IpRenewAddress(PIP_ADAPTER_INDEX_MAP AdapterInfo) {
    return ChangeLease(AdapterInfo, true);
}

}  // extern "C"
