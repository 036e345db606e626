// What the wizard asks of the system it runs on: its own two version tests, over
// the same cached version record as the built-in ones (OSVersionInfo.h), and
// whether the user may set a printer up.
#pragma once

#include <windows.h>

#include "OSVersionInfo.h"

// The NT family from XP with Service Pack 2 on (and every later version).
BOOL IsWinXPSP2OrLater();
// The NT family, major version 6.
BOOL IsWinVista();

// Whether the process's token holds the built-in Administrators group enabled (a
// group held for deny only does not count). Each step and each Administrators
// group found is logged; a failing step gives FALSE. Asked on 2000 and later only.
BOOL IsAdmin();
