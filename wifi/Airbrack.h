// The callers' header of Airbrack, the Wi-Fi library: the enumerations, the
// exported classes and the exported functions. Callers are built against the
// same framework (8-bit text).
#pragma once

#include <afx.h>

#include "CmdLineHelper.h"
#include "DebugOutput.h"
#include "FileVersionInfo.h"
#include "IpConfiguration.h"
#include "NetworkInterface.h"
#include "StringHelper.h"
#include "WiFiHelper.h"
#include "WiFiParameters.h"
#include "WifiTypes.h"
#include "WmiHelper.h"

// Appends to result new copies (CNetworkInterface*) of the PC's adapters of the
// type (IT_ALL: all); the caller deletes them. Nothing is appended on failure.
AIRBRACK_API _WEX_STATUS GetNetworkInterfaces(_INTERFACE_TYPE type, CPtrArray& result);

// The wireless configuration service "wzcsvc": whether it runs (TRUE or FALSE),
// start and stop (waiting for it; the outcome is logged), start type on demand.
AIRBRACK_API int IsWzcServiceRunning();
AIRBRACK_API void StartWzcService();
AIRBRACK_API void StopWzcService();
AIRBRACK_API void ChangeWzcServiceStartingModeToOnDemand();
// Whether the wizard may configure the PC's Wi-Fi itself (TRUE or FALSE); FALSE at
// once when the service was not running when the library loaded.
AIRBRACK_API int IsWifiConfigurationSupported();
