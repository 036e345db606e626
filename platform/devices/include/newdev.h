// Driver updates for plug-and-play devices ("newdev.dll"). Not carried out by the
// layer: the call fails with ERROR_CALL_NOT_IMPLEMENTED.
#pragma once

#include "win32/types.h"

WINBASEAPI BOOL WINAPI UpdateDriverForPlugAndPlayDevicesA(HWND hwndParent, LPCSTR HardwareId,
                                                          LPCSTR FullInfPath, DWORD InstallFlags,
                                                          PBOOL bRebootRequired);
