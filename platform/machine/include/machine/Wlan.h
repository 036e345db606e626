// The machine's Wi-Fi side as tests, the demo and machine-root set it up: the
// access points in range, the radio state of each Wi-Fi adapter (what the NDIS
// user-mode I/O device reads and writes), scripted answers of that device, and the
// preferred networks handed to the wireless configuration service. Everything is
// kept in the machine root, so every process of the machine sees the same radios.
#pragma once

#include <string>
#include <vector>

#include "win32/types.h"

namespace plat::wlan {

// BSS types and default ciphers as the native Wi-Fi interface numbers them.
inline constexpr DWORD kBssInfrastructure = 1;
inline constexpr DWORD kBssIndependent = 2;
inline constexpr DWORD kCipherNone = 0;
inline constexpr DWORD kCipherWep40 = 1;
inline constexpr DWORD kCipherTkip = 2;
inline constexpr DWORD kCipherCcmp = 4;
inline constexpr DWORD kCipherWep104 = 5;
inline constexpr DWORD kCipherWep = 0x101;

struct AccessPoint {
    std::string ssid;  // at most 32 bytes are kept
    DWORD channel = 1;
    DWORD bssType = kBssInfrastructure;
    LONG signalDbm = -50;
    DWORD cipher = kCipherNone;
    std::string key;  // the WEP key bytes (5 or 13) for a WEP cipher
};

// The most access points one machine keeps; what is beyond is dropped.
inline constexpr size_t kMaxAccessPoints = 32;

PLATFORM_API std::vector<AccessPoint> AccessPoints();
PLATFORM_API bool SetAccessPoints(const std::vector<AccessPoint>& points);

// One adapter's radio: the values of its 802.11 objects as the driver reports
// them, and what the device was asked.
struct Radio {
    DWORD ssidLength = 0;      // as reported; a seeded value above 32 is kept as it is
    std::string ssid;          // at most 32 bytes
    DWORD infrastructure = 1;  // 0 independent, 1 infrastructure
    DWORD wepStatus = 1;       // 0 enabled, 1 disabled; other values as seeded
    DWORD authMode = 0;        // 0 open, 1 shared key, 2 automatic switch
    DWORD keyIndex = 0;        // as sent, with its transmit bit
    std::string key;           // the WEP key bytes last added
    DWORD busyOpens = 0;       // the next opens that answer busy (170)
    DWORD opens = 0;           // open requests received, busy ones included
    // Scripted failures: an object that answers the given error to queries and sets.
    std::vector<std::pair<DWORD, DWORD>> failures;  // (OID, error)
};

// The radio of the adapter (a default one when none was stored).
PLATFORM_API Radio RadioOf(const std::string& adapter);
PLATFORM_API bool SetRadio(const std::string& adapter, const Radio& radio);
// The next `count` opens of the adapter answer busy.
PLATFORM_API bool ScriptBusyOpens(const std::string& adapter, DWORD count);
// Queries and sets of `oid` on the adapter fail with `error` (0: answer again).
PLATFORM_API bool ScriptOidFailure(const std::string& adapter, DWORD oid, DWORD error);
// The access point the adapter's radio is on: the first whose SSID, BSS type
// (infrastructure or independent) and security (no cipher with WEP disabled, a
// WEP cipher with WEP enabled and the same key bytes) match. Null when none does.
PLATFORM_API bool JoinedAccessPoint(const std::string& adapter, AccessPoint* point);

// What the wireless configuration service library was handed by a set of its
// preferred networks: the interface GUID, the in-flags, the size of the entry
// (92 or 100) and the list's bytes.
struct PreferredList {
    std::string guid;
    DWORD inFlags = 0;
    DWORD entrySize = 0;
    std::vector<BYTE> bytes;
};
// Oldest first (at most 64 are kept, the oldest dropped).
PLATFORM_API std::vector<PreferredList> PreferredLists();

// The "ProductVersion" of the machine's "wzcsapi.dll" (the root setting
// "wzcsapiversion"); it also decides which entry layout the library takes:
// "5.1.2600.2658" the newer 100-byte one, any other the older 92-byte one.
inline constexpr const char* kWzcVersionSetting = "wzcsapiversion";
inline constexpr const char* kWzcOlderVersion = "5.1.2600.2180";
inline constexpr const char* kWzcNewerVersion = "5.1.2600.2658";
PLATFORM_API std::string WzcVersion();

// The client handles of the native Wi-Fi interface, kept for the whole process
// (the library that hands them out may be loaded and unloaded in between).
PLATFORM_API HANDLE OpenWlanClient();
PLATFORM_API bool IsWlanClient(HANDLE handle);
PLATFORM_API bool CloseWlanClient(HANDLE handle);

// Forgets the access points, the radios and the recorded preferred lists.
PLATFORM_API void ClearWlan();

}  // namespace plat::wlan
