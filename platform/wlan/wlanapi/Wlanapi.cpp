// "wlanapi.dll": the native Wi-Fi interface over the machine root's Wi-Fi adapters
// and the access points in range. Client handles live in the layer, so they
// outlast a load of this library.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "machine/Adapters.h"
#include "machine/Unicode.h"
#include "machine/Wlan.h"
#include "plat/Paths.h"
#include "win32/errors.h"
#include "wlanapi.h"

// Turns the machine layer's adapters and access points into the structures of the native Wi-Fi
// interface. A client handle from WlanOpenHandle is needed before the network list can be fetched;
// the list call checks its pointers, then the handle, then the adapter, and only then builds the
// result. That result is a single heap block which the caller gives back through WlanFreeMemory.
// The profile, connection and settings entries look at no handle and keep no state.
#define WLAN_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::string GuidText(const GUID& g) {
    // The braced text takes 38 characters and a terminator, so 40 leaves one spare.
    char text[40];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned>(g.Data1), g.Data2, g.Data3, g.Data4[0], g.Data4[1],
                  g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return text;
}

// 0 for a Wi-Fi adapter of the machine, ERROR_NOT_SUPPORTED for a wired one,
// ERROR_NOT_FOUND for any other GUID.
DWORD AdapterKind(const GUID& guid) {
    // GuidText writes upper-case hex digits, hence the comparison without regard to case.
    std::u16string name = plat::Utf8ToUtf16(GuidText(guid));
    for (const plat::net::Adapter& adapter : plat::net::Adapters())
        if (plat::NamesEqualNoCase(plat::Utf8ToUtf16(adapter.name), name))
            return adapter.wifi ? ERROR_SUCCESS : ERROR_NOT_SUPPORTED;
    return ERROR_NOT_FOUND;
}

// Derives the authentication from the cipher alone: no cipher means open, the WEP kinds mean
// shared key, and any other value counts as RSNA with a pre-shared key.
DOT11_AUTH_ALGORITHM AuthOf(DWORD cipher) {
    switch (cipher) {
        case DOT11_CIPHER_ALGO_NONE:
            return DOT11_AUTH_ALGO_80211_OPEN;
        case DOT11_CIPHER_ALGO_WEP40:
        case DOT11_CIPHER_ALGO_WEP104:
        case DOT11_CIPHER_ALGO_WEP:
            return DOT11_AUTH_ALGO_80211_SHARED_KEY;
        default:
            return DOT11_AUTH_ALGO_RSNA_PSK;
    }
}

}  // namespace

WLAN_EXPORT DWORD WINAPI WlanOpenHandle(DWORD clientVersion, PVOID, PDWORD negotiatedVersion,
                                        PHANDLE clientHandle) {
    // A refused call writes neither output. Otherwise the lower version wins: a client asking for
    // 1 gets 1, one asking for 3 gets 2.
    if (!negotiatedVersion || !clientHandle || clientVersion == 0) return ERROR_INVALID_PARAMETER;
    *negotiatedVersion = std::min<DWORD>(clientVersion, WLAN_API_VERSION_2_0);
    *clientHandle = plat::wlan::OpenWlanClient();
    return ERROR_SUCCESS;
}

WLAN_EXPORT DWORD WINAPI WlanCloseHandle(HANDLE clientHandle, PVOID) {
    return plat::wlan::CloseWlanClient(clientHandle) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

WLAN_EXPORT DWORD WINAPI WlanGetAvailableNetworkList(HANDLE clientHandle, const GUID* interfaceGuid,
                                                     DWORD, PVOID,
                                                     PWLAN_AVAILABLE_NETWORK_LIST* list) {
    // Each early return leaves *list untouched, so the caller has a block to free only after
    // success.
    if (!interfaceGuid || !list) return ERROR_INVALID_PARAMETER;
    if (!plat::wlan::IsWlanClient(clientHandle)) return ERROR_INVALID_HANDLE;
    if (DWORD error = AdapterKind(*interfaceGuid)) return error;
    std::vector<plat::wlan::AccessPoint> points = plat::wlan::AccessPoints();
    size_t count = points.size();
    // Room for at least one entry is kept, so even an empty list covers the whole declared
    // structure.
    size_t size = offsetof(WLAN_AVAILABLE_NETWORK_LIST, Network) +
                  std::max<size_t>(count, 1) * sizeof(WLAN_AVAILABLE_NETWORK);
    // Zeroed memory gives the fields the loop doesn't set a defined value, such as an empty
    // profile name.
    auto* result = static_cast<PWLAN_AVAILABLE_NETWORK_LIST>(std::calloc(1, size));
    if (!result) return ERROR_NOT_ENOUGH_MEMORY;
    result->dwNumberOfItems = static_cast<DWORD>(count);
    for (size_t i = 0; i < count; ++i) {
        const plat::wlan::AccessPoint& p = points[i];
        WLAN_AVAILABLE_NETWORK& n = result->Network[i];
        // The SSID field holds 32 bytes without a terminator, so a longer name is cut and the
        // length marks its end.
        n.dot11Ssid.uSSIDLength = static_cast<ULONG>(std::min<size_t>(p.ssid.size(), 32));
        std::memcpy(n.dot11Ssid.ucSSID, p.ssid.data(), n.dot11Ssid.uSSIDLength);
        n.dot11BssType = static_cast<DOT11_BSS_TYPE>(p.bssType);
        // Each access point gets its own entry, so two that share an SSID appear twice.
        n.uNumberOfBssids = 1;
        n.bNetworkConnectable = TRUE;
        // Maps -100 dBm to 0 and -50 dBm to 100, linearly between: -70 dBm gives 2 * 30 = 60. The
        // clamp holds stronger or weaker signals within 0 to 100.
        n.wlanSignalQuality =
            static_cast<WLAN_SIGNAL_QUALITY>(std::clamp<LONG>(2 * (p.signalDbm + 100), 0, 100));
        n.bSecurityEnabled = p.cipher != DOT11_CIPHER_ALGO_NONE;
        n.dot11DefaultAuthAlgorithm = AuthOf(p.cipher);
        n.dot11DefaultCipherAlgorithm = static_cast<DOT11_CIPHER_ALGORITHM>(p.cipher);
    }
    *list = result;
    return ERROR_SUCCESS;
}

// Must stay paired with the calloc in WlanGetAvailableNetworkList; null is accepted, as free
// ignores it.
WLAN_EXPORT VOID WINAPI WlanFreeMemory(PVOID memory) { std::free(memory); }

// What the suite never asks of the native interface here answers success and
// changes nothing.
WLAN_EXPORT DWORD WINAPI WlanDisconnect(HANDLE, const GUID*, PVOID) { return ERROR_SUCCESS; }
WLAN_EXPORT DWORD WINAPI WlanConnect(HANDLE, const GUID*, const void*, PVOID) {
    return ERROR_SUCCESS;
}
WLAN_EXPORT DWORD WINAPI WlanSetProfile(HANDLE, const GUID*, DWORD, LPCWSTR, LPCWSTR, BOOL, PVOID,
                                        DWORD* reason) {
    if (reason) *reason = 0;
    return ERROR_SUCCESS;
}
// Unlike its neighbours this reports failure, since WlanSetProfile stores nothing to find. The
// outputs are cleared first, so a caller that ignores the result doesn't pick up a stale pointer.
WLAN_EXPORT DWORD WINAPI WlanGetProfile(HANDLE, const GUID*, LPCWSTR, PVOID, LPWSTR* xml,
                                        DWORD* flags, DWORD* access) {
    if (xml) *xml = nullptr;
    if (flags) *flags = 0;
    if (access) *access = 0;
    return ERROR_NOT_FOUND;
}
WLAN_EXPORT DWORD WINAPI WlanSetSecuritySettings(HANDLE, DWORD, LPCWSTR) { return ERROR_SUCCESS; }
WLAN_EXPORT DWORD WINAPI WlanReasonCodeToString(DWORD, DWORD size, LPWSTR buffer, PVOID) {
    if (!buffer || size == 0) return ERROR_INVALID_PARAMETER;
    // Every reason code yields an empty string, so a buffer of one character is enough.
    buffer[0] = 0;
    return ERROR_SUCCESS;
}
