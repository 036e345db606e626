// Stopping and starting a service and waiting for it, as the spooler's restart
// before a monitor is deleted needs.
#pragma once

#include <windows.h>

// Both wait at most 15 s for the service; true when it got there (a service that
// already runs counts as started).
bool StopServiceAndWait(const char* service);
bool StartServiceAndWait(const char* service);
// Polls the service's status until it is in the wanted state (true), the time-out
// passes (false, last error ERROR_TIMEOUT), a query fails, or the service stops
// making progress (the same state without a growing check point).
bool WaitForServiceState(SC_HANDLE service, DWORD wanted, SERVICE_STATUS* status, DWORD timeoutMs);
