// Driver-package removal ("difxapi.dll").
#pragma once

#include "win32/types.h"

typedef struct INSTALLERINFO_A {
    PSTR pApplicationId;
    PSTR pDisplayName;
    PSTR pProductName;
    PSTR pMfgName;
} INSTALLERINFO_A, *PINSTALLERINFO_A;

#define DRIVER_PACKAGE_SILENT 0x00000002
#define DRIVER_PACKAGE_FORCE 0x00000004
#define ERROR_DRIVER_PACKAGE_NOT_IN_STORE 0xE0000302L

// Removes the package of the INF file from the system: the installed copy
// ("oemN.inf" in the Windows folder's "inf" folder, the path itself when it names
// one, else the copy with the same bytes) and its precompiled twin ("oemN.pnf").
// ERROR_SUCCESS, ERROR_FILE_NOT_FOUND for a missing file, or
// ERROR_DRIVER_PACKAGE_NOT_IN_STORE when no copy is installed. The layer keeps no
// record of which devices use a package, so the force flag changes nothing and no
// reboot is ever needed.
WINBASEAPI DWORD WINAPI DriverPackageUninstallA(PCSTR DriverPackageInfPath, DWORD Flags,
                                                PINSTALLERINFO_A pInstallerInfo, BOOL* pNeedReboot);
