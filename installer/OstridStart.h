// A run's start and end: the system code the actions consult and the device
// installation entry points bound from the system's libraries.
#pragma once

#include <windows.h>

#include <difxapi.h>
#include <newdev.h>
#include <setupapi.h>
#include <win32/setupapi_install.h>

// The system codes (-1 until a start call detects the system).
enum TOstridSystem {
    OS_UNKNOWN = -1,
    OS_WINNT4 = 1,
    OS_WIN95 = 2,
    OS_WIN98 = 3,
    OS_WIN2000 = 4,
    OS_WINME = 5,
    OS_WINXP = 6,
    OS_VISTA = 8,
};

int& OstridSystemCode();

// The entry points of "setupapi.dll" in binding order (null when not bound).
struct SetupApiEntries {
    decltype(&::SetupDiCreateDeviceInfoList) SetupDiCreateDeviceInfoList = nullptr;
    decltype(&::SetupDiCreateDeviceInfoA) SetupDiCreateDeviceInfoA = nullptr;
    decltype(&::SetupDiDestroyDeviceInfoList) SetupDiDestroyDeviceInfoList = nullptr;
    decltype(&::SetupDiSetDeviceRegistryPropertyA) SetupDiSetDeviceRegistryPropertyA = nullptr;
    decltype(&::SetupDiRegisterDeviceInfo) SetupDiRegisterDeviceInfo = nullptr;
    decltype(&::SetupDiOpenDeviceInfoA) SetupDiOpenDeviceInfoA = nullptr;
    decltype(&::SetupDiOpenDevRegKey) SetupDiOpenDevRegKey = nullptr;
    decltype(&::SetupDiRemoveDevice) SetupDiRemoveDevice = nullptr;
    decltype(&::SetupDiInstallDevice) SetupDiInstallDevice = nullptr;
    decltype(&::SetupDiCallClassInstaller) SetupDiCallClassInstaller = nullptr;
    decltype(&::SetupDiGetDeviceInstanceIdA) SetupDiGetDeviceInstanceIdA = nullptr;
    decltype(&::SetupDiCreateDevRegKeyA) SetupDiCreateDevRegKeyA = nullptr;
    decltype(&::SetupOpenInfFileA) SetupOpenInfFileA = nullptr;
    decltype(&::SetupCloseInfFile) SetupCloseInfFile = nullptr;
    decltype(&::SetupCloseFileQueue) SetupCloseFileQueue = nullptr;
    decltype(&::SetupInitDefaultQueueCallbackEx) SetupInitDefaultQueueCallbackEx = nullptr;
    decltype(&::SetupOpenFileQueue) SetupOpenFileQueue = nullptr;
    decltype(&::SetupInstallFromInfSectionA) SetupInstallFromInfSectionA = nullptr;
    decltype(&::SetupInstallFilesFromInfSectionA) SetupInstallFilesFromInfSectionA = nullptr;
    decltype(&::SetupDefaultQueueCallbackA) SetupDefaultQueueCallbackA = nullptr;
    decltype(&::SetupCommitFileQueueA) SetupCommitFileQueueA = nullptr;
    decltype(&::SetupTermDefaultQueueCallback) SetupTermDefaultQueueCallback = nullptr;
    decltype(&::SetupDiEnumDeviceInterfaces) SetupDiEnumDeviceInterfaces = nullptr;
    decltype(&::SetupDiRemoveDeviceInterface) SetupDiRemoveDeviceInterface = nullptr;
    decltype(&::SetupCopyOEMInfA) SetupCopyOEMInfA = nullptr;
    decltype(&::SetupDiEnumDeviceInfo) SetupDiEnumDeviceInfo = nullptr;
    decltype(&::SetupDiGetClassDevsA) SetupDiGetClassDevsA = nullptr;
    decltype(&::SetupDiGetDeviceRegistryPropertyA) SetupDiGetDeviceRegistryPropertyA = nullptr;
};

// The bound modules and entry points of the run.
struct OstridBindings {
    HMODULE newdev = nullptr;
    decltype(&::UpdateDriverForPlugAndPlayDevicesA) UpdateDriverForPlugAndPlayDevicesA = nullptr;
    HMODULE setupapi = nullptr;
    SetupApiEntries setup;
};

OstridBindings& OstridBound();

// Sets the system code from the system's version and logs its name; 1, or 0
// when the version cannot be read or the platform is neither 9x nor NT.
int DetectOs();
