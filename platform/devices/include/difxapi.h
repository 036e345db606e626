// Driver-package removal ("difxapi.dll"). Not carried out by the layer yet: the
// call answers ERROR_CALL_NOT_IMPLEMENTED as its result.
#pragma once

#include "win32/types.h"

typedef struct INSTALLERINFO_A {
    PSTR pApplicationId;
    PSTR pDisplayName;
    PSTR pProductName;
    PSTR pMfgName;
} INSTALLERINFO_A, *PINSTALLERINFO_A;

WINBASEAPI DWORD WINAPI DriverPackageUninstallA(PCSTR DriverPackageInfPath, DWORD Flags,
                                                PINSTALLERINFO_A pInstallerInfo, BOOL* pNeedReboot);
