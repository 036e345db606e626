// Airbrack's export macros and the enumerations and status codes its callers
// share with it. Every enumeration is 32 bits wide.
#pragma once

#include <cstdint>

#ifdef AIRBRACK_EXPORTS
#define AIRBRACK_API extern "C" __attribute__((visibility("default")))
#define AIRBRACK_CLASS __attribute__((visibility("default")))
#else
#define AIRBRACK_API extern "C"
#define AIRBRACK_CLASS
#endif

// Value 2, which has no enumerator, stands for neither of the two.
enum _NETWORK_TYPE : int32_t { NT_ADHOC = 0, NT_INFRASTRUCTURE = 1 };

enum _PROFILE_TYPE : int32_t { PT_802_11B = 0, PT_802_11G = 1, PT_802_11BG = 2, PT_UNKNOWN = 3 };

enum _ENCRYPTION_TYPE : int32_t { ET_NONE = 0, ET_WEP = 1, ET_WPA = 2, ET_UNKNOWN = 3 };

// IT_ALL is only a filter.
enum _INTERFACE_TYPE : int32_t { IT_ALL = 0, IT_ETHERNET = 1, IT_WIFI = 2, IT_UNKNOWN = 3 };

// The result of the exported interface list.
enum _WEX_STATUS : int32_t {
    WEX_SUCCESS = 0,
    WEX_INCORRECTPARAMETER = 4,
    WEX_UNKNOWNFAILURE = 7,
};

// How the key field of _PC_WEP_PARAMETER holds the key.
enum _KEY_FORMAT : int32_t { KF_ASCII = 0, KF_HEXA = 1 };

// The security settings the caller hands over, 276 bytes, passed by value.
struct _PC_WEP_PARAMETER {
    _ENCRYPTION_TYPE EncryptionType;  // ET_WPA is refused
    int32_t AuthMode;                 // 1 open, 2 shared key, 3 automatic (any other: 3)
    int32_t KeyLength;                // 0: 5-byte key, 1: 13-byte key
    int32_t KeyIndex;                 // 0 to 3
    int32_t KeyFormat;                // _KEY_FORMAT
    char Key[256];                    // zero-padded
};

// The signal level in percent (0 to 100); the two bytes after it are cleared.
struct _WIFI_STATUS {
    unsigned char SignalLevel;
    unsigned char Reserved[2];
};

static_assert(sizeof(_NETWORK_TYPE) == 4 && sizeof(_WEX_STATUS) == 4);
static_assert(sizeof(_PC_WEP_PARAMETER) == 276 && sizeof(_WIFI_STATUS) == 3);
