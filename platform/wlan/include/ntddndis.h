// The 802.11 objects of network adapters that the NDIS user-mode I/O device
// queries and sets, with the values they carry. All values are 32-bit
// little-endian words unless stated.
#pragma once

#include "win32/types.h"

#define OID_802_11_SSID 0x0D010102u
#define OID_802_11_INFRASTRUCTURE_MODE 0x0D010108u
#define OID_802_11_ADD_WEP 0x0D010113u
#define OID_802_11_AUTHENTICATION_MODE 0x0D010118u
#define OID_802_11_WEP_STATUS 0x0D01011Bu
#define OID_802_11_ENCRYPTION_STATUS OID_802_11_WEP_STATUS
#define OID_802_11_RSSI 0x0D010206u

typedef enum _NDIS_802_11_NETWORK_INFRASTRUCTURE {
    Ndis802_11IBSS = 0,
    Ndis802_11Infrastructure = 1,
    Ndis802_11AutoUnknown = 2,
} NDIS_802_11_NETWORK_INFRASTRUCTURE;

typedef enum _NDIS_802_11_AUTHENTICATION_MODE {
    Ndis802_11AuthModeOpen = 0,
    Ndis802_11AuthModeShared = 1,
    Ndis802_11AuthModeAutoSwitch = 2,
} NDIS_802_11_AUTHENTICATION_MODE;

typedef enum _NDIS_802_11_WEP_STATUS {
    Ndis802_11WEPEnabled = 0,
    Ndis802_11WEPDisabled = 1,
    Ndis802_11WEPKeyAbsent = 2,
    Ndis802_11WEPNotSupported = 3,
    Ndis802_11Encryption2Enabled = 4,
    Ndis802_11Encryption2KeyAbsent = 5,
    Ndis802_11Encryption3Enabled = 6,
    Ndis802_11Encryption3KeyAbsent = 7,
} NDIS_802_11_WEP_STATUS;

typedef struct _NDIS_802_11_SSID {
    ULONG SsidLength;  // 0 to 32
    UCHAR Ssid[32];
} NDIS_802_11_SSID;

// OID_802_11_ADD_WEP: Length = 12 + KeyLength; KeyIndex with bit 31 for the
// transmit key; the key bytes follow.
typedef struct _NDIS_802_11_WEP {
    ULONG Length;
    ULONG KeyIndex;
    ULONG KeyLength;
    UCHAR KeyMaterial[1];
} NDIS_802_11_WEP;

typedef LONG NDIS_802_11_RSSI;  // dBm
