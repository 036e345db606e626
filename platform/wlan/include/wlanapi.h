// The native Wi-Fi interface of the later systems, "wlanapi.dll", loaded at run
// time. Records are in this layer's 64-bit layout: handles are pointer-sized; the
// available-network list holds no pointers.
#pragma once

#include "win32/types.h"

#define WLAN_API_VERSION_2_0 2
#define WLAN_MAX_NAME_LENGTH 256
#define DOT11_SSID_MAX_LENGTH 32
#define WLAN_MAX_PHY_TYPE_NUMBER 8

typedef struct _DOT11_SSID {
    ULONG uSSIDLength;
    UCHAR ucSSID[DOT11_SSID_MAX_LENGTH];
} DOT11_SSID, *PDOT11_SSID;

typedef enum _DOT11_BSS_TYPE {
    dot11_BSS_type_infrastructure = 1,
    dot11_BSS_type_independent = 2,
    dot11_BSS_type_any = 3,
} DOT11_BSS_TYPE;

typedef enum _DOT11_AUTH_ALGORITHM {
    DOT11_AUTH_ALGO_80211_OPEN = 1,
    DOT11_AUTH_ALGO_80211_SHARED_KEY = 2,
    DOT11_AUTH_ALGO_WPA = 3,
    DOT11_AUTH_ALGO_WPA_PSK = 4,
    DOT11_AUTH_ALGO_RSNA = 6,
    DOT11_AUTH_ALGO_RSNA_PSK = 7,
} DOT11_AUTH_ALGORITHM;

typedef enum _DOT11_CIPHER_ALGORITHM {
    DOT11_CIPHER_ALGO_NONE = 0x00,
    DOT11_CIPHER_ALGO_WEP40 = 0x01,
    DOT11_CIPHER_ALGO_TKIP = 0x02,
    DOT11_CIPHER_ALGO_CCMP = 0x04,
    DOT11_CIPHER_ALGO_WEP104 = 0x05,
    DOT11_CIPHER_ALGO_WPA_USE_GROUP = 0x100,
    DOT11_CIPHER_ALGO_RSN_USE_GROUP = 0x100,
    DOT11_CIPHER_ALGO_WEP = 0x101,
    DOT11_CIPHER_ALGO_IHV_START = 0x80000000,
    DOT11_CIPHER_ALGO_IHV_END = 0xffffffff,
} DOT11_CIPHER_ALGORITHM;

typedef DWORD WLAN_REASON_CODE;
typedef ULONG WLAN_SIGNAL_QUALITY;  // 0 to 100
typedef DWORD DOT11_PHY_TYPE;

typedef struct _WLAN_AVAILABLE_NETWORK {
    WCHAR strProfileName[WLAN_MAX_NAME_LENGTH];
    DOT11_SSID dot11Ssid;
    DOT11_BSS_TYPE dot11BssType;
    ULONG uNumberOfBssids;
    BOOL bNetworkConnectable;
    WLAN_REASON_CODE wlanNotConnectableReason;
    ULONG uNumberOfPhyTypes;
    DOT11_PHY_TYPE dot11PhyTypes[WLAN_MAX_PHY_TYPE_NUMBER];
    BOOL bMorePhyTypes;
    WLAN_SIGNAL_QUALITY wlanSignalQuality;
    BOOL bSecurityEnabled;
    DOT11_AUTH_ALGORITHM dot11DefaultAuthAlgorithm;
    DOT11_CIPHER_ALGORITHM dot11DefaultCipherAlgorithm;
    DWORD dwFlags;
    DWORD dwReserved;
} WLAN_AVAILABLE_NETWORK, *PWLAN_AVAILABLE_NETWORK;

typedef struct _WLAN_AVAILABLE_NETWORK_LIST {
    DWORD dwNumberOfItems;
    DWORD dwIndex;
    WLAN_AVAILABLE_NETWORK Network[1];
} WLAN_AVAILABLE_NETWORK_LIST, *PWLAN_AVAILABLE_NETWORK_LIST;

// The entry points the suite binds by name. A list comes from the library and goes
// back through WlanFreeMemory. The GUID of a wired adapter: ERROR_NOT_SUPPORTED;
// one the machine has no adapter for: ERROR_NOT_FOUND; an unknown client handle:
// ERROR_INVALID_HANDLE.
// The signal quality is 2 x (dBm + 100), within 0 to 100.
typedef DWORD(WINAPI* PFN_WlanOpenHandle)(DWORD clientVersion, PVOID reserved,
                                          PDWORD negotiatedVersion, PHANDLE clientHandle);
typedef DWORD(WINAPI* PFN_WlanCloseHandle)(HANDLE clientHandle, PVOID reserved);
typedef DWORD(WINAPI* PFN_WlanGetAvailableNetworkList)(HANDLE clientHandle,
                                                       const GUID* interfaceGuid, DWORD flags,
                                                       PVOID reserved,
                                                       PWLAN_AVAILABLE_NETWORK_LIST* list);
typedef VOID(WINAPI* PFN_WlanFreeMemory)(PVOID memory);
// The others answer ERROR_SUCCESS and change nothing in this layer.
typedef DWORD(WINAPI* PFN_WlanDisconnect)(HANDLE clientHandle, const GUID* interfaceGuid,
                                          PVOID reserved);
