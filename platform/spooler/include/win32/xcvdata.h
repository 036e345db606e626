// The spooler's port-monitor configuration channel: a handle opened with
// OpenPrinter(",XcvPort <port>") or OpenPrinter(",XcvMonitor <monitor>") and
// closed with ClosePrinter carries named queries and commands to the port's
// monitor.
#pragma once

#include "win32/types.h"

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
