// The status texts that trace lines carry, and the one map from the Win32 codes
// the library's operations report to the statuses its exports return.
#pragma once

#include "Nettrove.h"

// The text of a status; "Unsuccessful" for any value outside the table.
LPCSTR TrovixStatusText(TROVIX_STATUS status);
// The status a Win32 error code stands for; 12 for every code outside the table.
TROVIX_STATUS TrovixStatusFromWin32(DWORD code);
