// The monitor's side of the names of the kernel objects that travel with a port's
// status record: it creates them per printer port under the names the contract
// with the agent gives them.
#pragma once

#include <windows.h>

#include <cstddef>

#include "MonitorAgentContract.h"

// The NT platform (NT 4, 2000, XP and later) as GetVersionEx reports it.
BOOL IsNtPlatform();

// Whether the monitor puts "Global\" in front of the object's name on this system.
BOOL IsCreatedGlobal(TSharedObject object);

// The object's name for the port, with "Global\" in front when bGlobal. Fails with
// ERROR_INVALID_PARAMETER for a null port name or buffer, and with
// ERROR_FILENAME_EXCED_RANGE when the name does not fit in cchName characters:
// a cut name could be another port's.
BOOL FormatSharedName(TSharedObject object, LPCTSTR pszPortName, BOOL bGlobal, LPTSTR pszName,
                      size_t cchName);

// The name as the monitor creates the object on this system.
BOOL FormatMonitorName(TSharedObject object, LPCTSTR pszPortName, LPTSTR pszName, size_t cchName);

// Creates (or opens) the port's cancel or resume event as the job thread does:
// auto-reset, not signalled, default security. NULL with the last error on failure,
// ERROR_INVALID_PARAMETER when the object is not one of the two events.
HANDLE CreatePortEvent(TSharedObject object, LPCTSTR pszPortName);
