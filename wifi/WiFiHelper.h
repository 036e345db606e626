// The wireless configuration service "wzcsvc": service operations by name on the
// local service control manager, and the helper that waits for the service.
#pragma once

#include <afx.h>

#include "WifiTypes.h"

// Each returns 0 or the Win32 error; every handle opened is closed again.
DWORD IsServiceRunning(LPCSTR name, bool& running);
// 0 when it already runs; otherwise the start request's result.
DWORD StartServiceByName(LPCSTR name);
// 0 when the status query says it does not run; otherwise the stop request's result.
DWORD StopServiceByName(LPCSTR name);
// Changes only the start type, to on demand.
DWORD SetServiceStartOnDemand(LPCSTR name);

// Whether the wireless configuration service configures every Wi-Fi interface it
// knows (enabled false when one is left to its own software); 0 or the error.
DWORD IsWirelessZeroConfigurationEnabled(bool& enabled);
// The conditions under which the wizard may configure the PC's Wi-Fi itself:
// a driver handle, Wi-Fi interfaces that take their settings, the service running
// and configuring them, and a service library of a known version. Leaves the
// service as it found it.
bool RunWifiConfigurationSupportTest();

class AIRBRACK_CLASS CWiFiHelper {
public:
    // A failed query counts as not running.
    static bool IsWzcServiceRunning();
    // Nothing when it runs; else up to 49 attempts of start, 100 ms, query.
    static void StartWzcService();
    // Nothing when it does not run; else up to 49 attempts of stop, 100 ms, query.
    static void StopWzcService();
    static void ChangeWzcServiceStartingModeToOnDemand();
};
