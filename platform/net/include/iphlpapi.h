// IP Helper: the machine's network adapters and their addresses, and DHCP lease
// release and renewal. The adapters are the emulated ones kept in the machine
// root (see machine/Adapters.h).
//
// It is the system library "Iphlpapi.dll": LoadLibrary of that name gives the
// layer, and GetProcAddress finds these calls by their names. A root that lists
// "Iphlpapi.dll" in its "absentmodules" setting has none (LoadLibrary fails with
// ERROR_MOD_NOT_FOUND), as a system without it.
//
// The records hold pointers and never leave the process: they have this
// process's native (64-bit) layout.
#pragma once

#include <ctime>

#include <windows.h>

#define MAX_ADAPTER_NAME_LENGTH 256
#define MAX_ADAPTER_DESCRIPTION_LENGTH 128
#define MAX_ADAPTER_ADDRESS_LENGTH 8
#define MAX_ADAPTER_NAME 128

#define MIB_IF_TYPE_OTHER 1
#define MIB_IF_TYPE_ETHERNET 6
#define IF_TYPE_IEEE80211 71

typedef struct {
    char String[4 * 4];
} IP_ADDRESS_STRING, *PIP_ADDRESS_STRING, IP_MASK_STRING, *PIP_MASK_STRING;

typedef struct _IP_ADDR_STRING {
    struct _IP_ADDR_STRING* Next;
    IP_ADDRESS_STRING IpAddress;
    IP_MASK_STRING IpMask;
    DWORD Context;
} IP_ADDR_STRING, *PIP_ADDR_STRING;

// One adapter. AdapterName is its GUID text in braces; IpAddressList and
// GatewayList hold the first entry, further ones chain through Next.
typedef struct _IP_ADAPTER_INFO {
    struct _IP_ADAPTER_INFO* Next;
    DWORD ComboIndex;
    char AdapterName[MAX_ADAPTER_NAME_LENGTH + 4];
    char Description[MAX_ADAPTER_DESCRIPTION_LENGTH + 4];
    UINT AddressLength;
    BYTE Address[MAX_ADAPTER_ADDRESS_LENGTH];
    DWORD Index;
    UINT Type;
    UINT DhcpEnabled;
    PIP_ADDR_STRING CurrentIpAddress;
    IP_ADDR_STRING IpAddressList;
    IP_ADDR_STRING GatewayList;
    IP_ADDR_STRING DhcpServer;
    BOOL HaveWins;
    IP_ADDR_STRING PrimaryWinsServer;
    IP_ADDR_STRING SecondaryWinsServer;
    time_t LeaseObtained;
    time_t LeaseExpires;
} IP_ADAPTER_INFO, *PIP_ADAPTER_INFO;

// Name is "\DEVICE\TCPIP_" followed by the adapter's GUID text.
typedef struct _IP_ADAPTER_INDEX_MAP {
    ULONG Index;
    WCHAR Name[MAX_ADAPTER_NAME];
} IP_ADAPTER_INDEX_MAP, *PIP_ADAPTER_INDEX_MAP;

typedef struct _IP_INTERFACE_INFO {
    LONG NumAdapters;
    IP_ADAPTER_INDEX_MAP Adapter[1];
} IP_INTERFACE_INFO, *PIP_INTERFACE_INFO;

#ifdef __cplusplus
extern "C" {
#endif

// Every adapter, in the root's order, as a chain of records in the caller's
// buffer. ERROR_NO_DATA when the machine has no adapter; ERROR_BUFFER_OVERFLOW
// with *pOutBufLen set to the size needed when the buffer is short;
// ERROR_INVALID_PARAMETER for a null size.
PLATFORM_API DWORD WINAPI GetAdaptersInfo(PIP_ADAPTER_INFO pAdapterInfo, PULONG pOutBufLen);
// The adapters that take DHCP leases' table. ERROR_INSUFFICIENT_BUFFER with
// *dwOutBufLen set to the size needed when the buffer is short or null;
// ERROR_NO_DATA when there is no adapter.
PLATFORM_API DWORD WINAPI GetInterfaceInfo(PIP_INTERFACE_INFO pIfTable, PULONG dwOutBufLen);
// Releases, respectively renews, the lease of the adapter of that index (its
// addresses read 0.0.0.0 while released). ERROR_INVALID_PARAMETER for a null
// record or an unknown index; an adapter without DHCP answers ERROR_NOT_SUPPORTED.
PLATFORM_API DWORD WINAPI IpReleaseAddress(PIP_ADAPTER_INDEX_MAP AdapterInfo);
PLATFORM_API DWORD WINAPI IpRenewAddress(PIP_ADAPTER_INDEX_MAP AdapterInfo);

#ifdef __cplusplus
}
#endif
