// Switches an adapter to DHCP through the management instrumentation.
#pragma once

#include <afx.h>

#include "WifiTypes.h"

class AIRBRACK_CLASS WmiHelper {
public:
    // The first IP-enabled adapter configuration whose description equals the
    // text exactly is switched to DHCP; true when its EnableDHCP answered 0.
    static bool EnableDhcp(const CString& description);
};
