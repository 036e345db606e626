// The wireless configuration service's client library, "wzcsapi.dll", loaded at
// run time. Its interface entry comes in two layouts, chosen by the library's
// "ProductVersion": the older one (92 bytes) and the newer one (100 bytes, from
// "5.1.2600.2658"). The entries are byte records in this layer's 64-bit layout:
// each pointer takes 8 bytes at the offset given, without alignment padding,
// and each (length, pointer) pair is a u32 followed by that pointer.
#pragma once

#include "win32/types.h"

// Interface entry offsets.
#define WZC_ENTRY_GUID 0        // LPWSTR: the interface GUID in braces
#define WZC_ENTRY_CTL_FLAGS 36  // DWORD
#define WZC_OLD_ENTRY_SIZE 92
#define WZC_OLD_ENTRY_PREFLIST 72  // DWORD length, then the list pointer at 76
#define WZC_NEW_ENTRY_SIZE 100
#define WZC_NEW_ENTRY_PREFLIST 80  // DWORD length, then the list pointer at 84

// In-flags: which parts of the entry a query or set concerns.
#define INTF_ALL_FLAGS 0x0000FFFFu
#define INTF_PREFLIST 0x00040000u
#define INTF_ENABLED_QUERY 0x00008000u
// Control flag: the service configures the interface.
#define INTFCTL_ENABLED 0x00008000u

// The preferred list: a u32 item count, a u32 index, then records of 712 bytes.
#define WZC_PREFLIST_HEADER 8
#define WZC_CONFIG_SIZE 712

// The interface keys WZCEnumInterfaces hands out: count, then a pointer to
// `count` records each holding one LPWSTR GUID text. The library owns the texts
// until it is unloaded.
typedef struct _INTF_KEY_ENTRY {
    LPWSTR wszGuid;
} INTF_KEY_ENTRY;
typedef struct _INTFS_KEY_TABLE {
    DWORD dwNumIntfs;
    INTF_KEY_ENTRY* pIntfs;
} INTFS_KEY_TABLE;

// The entry points; the entry is one of the two layouts above.
typedef DWORD(WINAPI* PFN_WZCEnumInterfaces)(LPWSTR server, INTFS_KEY_TABLE* keys);
typedef DWORD(WINAPI* PFN_WZCQueryInterface)(LPWSTR server, DWORD inFlags, void* entry,
                                             LPDWORD outFlags);
typedef DWORD(WINAPI* PFN_WZCSetInterface)(LPWSTR server, DWORD inFlags, void* entry,
                                           LPDWORD outFlags);
typedef DWORD(WINAPI* PFN_WZCRefreshInterface)(LPWSTR server, DWORD inFlags, void* entry,
                                               LPDWORD outFlags);
typedef void(WINAPI* PFN_WZCDeleteIntfObj)(void* entry);
