// Ending the session or the system. The machine is emulated: a request is
// recorded in the machine root (see machine/Shutdown.h) and never carried out.
#pragma once

#include "win32/types.h"

#define EWX_LOGOFF 0x00000000
#define EWX_SHUTDOWN 0x00000001
#define EWX_REBOOT 0x00000002
#define EWX_FORCE 0x00000004
#define EWX_POWEROFF 0x00000008
#define EWX_FORCEIFHUNG 0x00000010

// A shut-down, reboot or power-off asks the process to hold the shutdown
// privilege enabled (AdjustTokenPrivileges), else ERROR_PRIVILEGE_NOT_HELD; a
// log-off needs none. Unknown flags: ERROR_INVALID_PARAMETER.
WINBASEAPI BOOL WINAPI ExitWindowsEx(UINT uFlags, DWORD dwReason);
