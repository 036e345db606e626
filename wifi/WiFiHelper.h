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

class AIRBRACK_CLASS CWiFiHelper {
public:
    // A failed query counts as not running.
    static bool IsWzcServiceRunning();
    // Nothing when it runs; else up to 49 attempts of start, 100 ms, query.
    static void StartWzcService();
    // Nothing when it does not run; else up to 49 attempts of stop, 100 ms, query.
    static void StopWzcService();
};
