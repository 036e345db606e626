// The PC's IPv4 network interfaces, other than loopback, with their masks: where
// the discovery request is broadcast.
#pragma once

#include <afx.h>

#include <vector>

struct CNetworkInfo {
    ULONG m_ulAddress;  // network order
    ULONG m_ulMask;     // network order
};

// FALSE when the list cannot be had; interfaces in the system's order.
BOOL GetNetworkInfos(std::vector<CNetworkInfo>& infos);
