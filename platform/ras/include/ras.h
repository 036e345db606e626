// Dial-up entries of the default phone book ("rasapi32.dll", loaded at run time by
// its callers). Entries live in the machine root; an entry's password is kept in
// a store of its own there, never in the entry and never in a log.
#pragma once

#include "win32/types.h"

#define RAS_MaxEntryName 256
#define RAS_MaxDeviceType 16
#define RAS_MaxDeviceName 128
#define RAS_MaxPadType 32
#define RAS_MaxX25Address 200
#define RAS_MaxFacilities 200
#define RAS_MaxUserData 200
#define RAS_MaxAreaCode 10
#define RAS_MaxPhoneNumber 128
#define RAS_MaxCallbackNumber 128
#define UNLEN 256
#define PWLEN 256
#define DNLEN 15
#ifndef MAX_PATH
#define MAX_PATH 260
#endif

#define RASEO_RemoteDefaultGateway 0x00000010
#define RASNP_NetBEUI 0x00000001
#define RASNP_Ipx 0x00000002
#define RASNP_Ip 0x00000004
#define RASFP_Ppp 0x00000001
#define RASDT_Modem u"modem"

#ifndef ERROR_ALREADY_EXISTS
#define ERROR_ALREADY_EXISTS 183L
#endif
#define ERROR_BUFFER_TOO_SMALL 603L
#define ERROR_CANNOT_OPEN_PHONEBOOK 605L
#define ERROR_CANNOT_FIND_PHONEBOOK_ENTRY 623L
#define ERROR_INVALID_SIZE 632L

typedef struct tagRASIPADDR {
    BYTE a, b, c, d;
} RASIPADDR;

// The entry record as the first systems with dial-up networking knew it.
typedef struct tagRASENTRYW {
    DWORD dwSize;
    DWORD dwfOptions;
    DWORD dwCountryID;
    DWORD dwCountryCode;
    WCHAR szAreaCode[RAS_MaxAreaCode + 1];
    WCHAR szLocalPhoneNumber[RAS_MaxPhoneNumber + 1];
    DWORD dwAlternateOffset;
    RASIPADDR ipaddr;
    RASIPADDR ipaddrDns;
    RASIPADDR ipaddrDnsAlt;
    RASIPADDR ipaddrWins;
    RASIPADDR ipaddrWinsAlt;
    DWORD dwFrameSize;
    DWORD dwfNetProtocols;
    DWORD dwFramingProtocol;
    WCHAR szScript[MAX_PATH];
    WCHAR szAutodialDll[MAX_PATH];
    WCHAR szAutodialFunc[MAX_PATH];
    WCHAR szDeviceType[RAS_MaxDeviceType + 1];
    WCHAR szDeviceName[RAS_MaxDeviceName + 1];
    WCHAR szX25PadType[RAS_MaxPadType + 1];
    WCHAR szX25Address[RAS_MaxX25Address + 1];
    WCHAR szX25Facilities[RAS_MaxFacilities + 1];
    WCHAR szX25UserData[RAS_MaxUserData + 1];
    DWORD dwChannels;
    DWORD dwReserved1;
    DWORD dwReserved2;
} RASENTRYW, *LPRASENTRYW;
static_assert(sizeof(RASENTRYW) == 3468, "RASENTRYW is 3468 bytes");

typedef struct tagRASDIALPARAMSW {
    DWORD dwSize;
    WCHAR szEntryName[RAS_MaxEntryName + 1];
    WCHAR szPhoneNumber[RAS_MaxPhoneNumber + 1];
    WCHAR szCallbackNumber[RAS_MaxCallbackNumber + 1];
    WCHAR szUserName[UNLEN + 1];
    WCHAR szPassword[PWLEN + 1];
    WCHAR szDomain[DNLEN + 1];
} RASDIALPARAMSW, *LPRASDIALPARAMSW;
static_assert(sizeof(RASDIALPARAMSW) == 2096, "RASDIALPARAMSW is 2096 bytes");

// Only the default phone book (null) is known: ERROR_CANNOT_OPEN_PHONEBOOK for
// another. Entry names are 1 to 256 characters, not starting with a dot, without
// \ / : * ? " < > | or control characters (else ERROR_INVALID_NAME).
// 0 for a free valid name, ERROR_ALREADY_EXISTS for an entry's.
WINBASEAPI DWORD WINAPI RasValidateEntryNameW(LPCWSTR lpszPhonebook, LPCWSTR lpszEntry);
// An empty or null entry name answers the default properties. A null record or a
// *lpdwEntryInfoSize below the record's size answers ERROR_BUFFER_TOO_SMALL with
// the size needed; a record whose dwSize is not 3468, ERROR_INVALID_SIZE. No
// device information is kept (*lpdwDeviceInfoSize becomes 0).
WINBASEAPI DWORD WINAPI RasGetEntryPropertiesW(LPCWSTR lpszPhonebook, LPCWSTR lpszEntry,
                                               LPRASENTRYW lpRasEntry, LPDWORD lpdwEntryInfoSize,
                                               LPBYTE lpbDeviceInfo, LPDWORD lpdwDeviceInfoSize);
// Creates or replaces the entry.
WINBASEAPI DWORD WINAPI RasSetEntryPropertiesW(LPCWSTR lpszPhonebook, LPCWSTR lpszEntry,
                                               LPRASENTRYW lpRasEntry, DWORD dwEntryInfoSize,
                                               LPBYTE lpbDeviceInfo, DWORD dwDeviceInfoSize);
// Stores the entry's user name, domain and callback number with the entry, and
// its password in the password store (fRemovePassword: the stored one is
// dropped). ERROR_CANNOT_FIND_PHONEBOOK_ENTRY for an unknown entry.
WINBASEAPI DWORD WINAPI RasSetEntryDialParamsW(LPCWSTR lpszPhonebook,
                                               LPRASDIALPARAMSW lpRasDialParams,
                                               BOOL fRemovePassword);
