// The spooler's port-monitor configuration channel: a handle opened with
// OpenPrinter(",XcvPort <port>") or OpenPrinter(",XcvMonitor <monitor>") and
// closed with ClosePrinter carries named queries and commands to the port's
// monitor.
//
// Commands on a monitor's handle (",XcvMonitor <monitor>"):
// - "AddPort" on "Standard TCP/IP Port" takes one PORT_DATA_1 (cbInputData 964):
//   the port is registered with sztHostAddress and dwPortNumber (raw TCP only,
//   dwProtocol 1). Status ERROR_ALREADY_EXISTS when a port of that name exists,
//   ERROR_INVALID_PARAMETER for another size, an empty or unterminated name or
//   address, another protocol, or a port number outside 1..65535.
// - "AddPort" on the maker's monitor (machine/MakerTcpMonitor.h) takes its own
//   record, in either width, little-endian, zero elsewhere:
//     548 bytes: port name UTF-16 (256 units at 0), address UTF-16 (16 units at
//                512), TCP port u32 at 544;
//     276 bytes: port name 8-bit (256 bytes at 0), address 8-bit (16 bytes at
//                256), TCP port u32 at 272;
//   each text zero-terminated inside its field. Status as above.
// Any other command on a monitor's handle: status ERROR_INVALID_PARAMETER; any
// command on another monitor: ERROR_NOT_SUPPORTED.
#pragma once

#include "win32/types.h"

#define MAX_PORTNAME_LEN 64
#define MAX_NETWORKNAME_LEN 49
#define MAX_SNMP_COMMUNITY_STR_LEN 33
#define MAX_QUEUENAME_LEN 33
#define MAX_IPADDR_STR_LEN 16
#define PROTOCOL_RAWTCP_TYPE 1
#define PROTOCOL_LPR_TYPE 2

// The standard TCP/IP monitor's port record (version 1). Its bytes cross to the
// monitor as they are, so its layout is fixed: 964 bytes, the three closing
// DWORDs after two bytes of alignment.
typedef struct _PORT_DATA_1 {
    WCHAR sztPortName[MAX_PORTNAME_LEN];
    DWORD dwVersion;
    DWORD dwProtocol;
    DWORD cbSize;
    DWORD dwReserved;
    WCHAR sztHostAddress[MAX_NETWORKNAME_LEN];
    WCHAR sztSNMPCommunity[MAX_SNMP_COMMUNITY_STR_LEN];
    DWORD dwDoubleSpool;
    WCHAR sztQueue[MAX_QUEUENAME_LEN];
    WCHAR sztIPAddress[MAX_IPADDR_STR_LEN];
    BYTE Reserved[540];
    DWORD dwPortNumber;
    DWORD dwSNMPEnabled;
    DWORD dwSNMPDevIndex;
} PORT_DATA_1, *PPORT_DATA_1;

#ifdef __cplusplus
static_assert(sizeof(PORT_DATA_1) == 964, "PORT_DATA_1 is 964 bytes");
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Hands the query pszDataName with its input to the monitor. TRUE when the call
// reached the monitor: *pdwStatus then holds the monitor's own answer (a Win32
// code, ERROR_INSUFFICIENT_BUFFER with *pcbOutputNeeded set when the output does
// not fit). FALSE (last error set) for a handle that is not a configuration handle
// or missing arguments.
WINBASEAPI BOOL WINAPI XcvDataW(HANDLE hXcv, LPCWSTR pszDataName, PBYTE pInputData,
                                DWORD cbInputData, PBYTE pOutputData, DWORD cbOutputData,
                                PDWORD pcbOutputNeeded, PDWORD pdwStatus);

#ifdef __cplusplus
}
#endif
