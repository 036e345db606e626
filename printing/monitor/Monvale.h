// What the spooler finds in the library: the two initialisation functions (the only
// exports besides the library's attach entry).
#pragma once

#include <windows.h>

// The table for Windows 2000 and later; the monitor handle is the spooler's own
// MONITORINIT pointer.
extern "C" PLATFORM_API LPMONITOR2 WINAPI InitializePrintMonitor2(PMONITORINIT pMonitorInit,
                                                                  PHANDLE phMonitor);
// The 9x family: fills the caller's table in place. A null or empty registry root
// fails with ERROR_INVALID_PARAMETER.
extern "C" PLATFORM_API BOOL WINAPI InitializeMonitorEx(LPWSTR pRegistryRoot, LPMONITOR pMonitor);
extern "C" PLATFORM_API BOOL WINAPI DllMain(HINSTANCE hInstance, DWORD dwReason, LPVOID pReserved);
