// The PC's own side of the network: its host name, resolving a name or a dotted
// address, checking address texts, whether an address is in the PC's subnet, and
// the PC's IPv4 interfaces. Every operation is static; the ones that reach Winsock
// start and release it themselves and trace their steps to the trace log under
// the module name "Basewerk".
#pragma once

#include <afx.h>

#include "BasewerkApi.h"

#include <vector>

// An IPv4 address in network byte order, as inet_addr gives it.
struct ip_address {
    ULONG ip = 0;
};

class BASEWERK_API CLANHelper {
public:
    CLANHelper() = default;
    CLANHelper(const CLANHelper&) = default;
    virtual ~CLANHelper() = default;

    // Empty when Winsock does not start or the name cannot be had.
    static CString GetHostName();
    // A valid dotted address directly; any other text by a name look-up (the first
    // address of the answer). The name goes to Winsock in the system code page.
    static bool ResolveHostName(LPCTSTR name, ip_address& out);
    // "a.b.c.d" of the resolved address; empty when it does not resolve.
    static CString ResolveHostName(LPCTSTR name);
    // Only digits and dots, and a text inet_addr takes (so 255.255.255.255 is not).
    static bool IsValidIPAddress(LPCTSTR text);
    // IsValidIPAddress, and not a first part made only of zeros.
    static bool IsValidIPAddressEx(LPCTSTR text);
    static bool IsSameIPAddress(ip_address a, ip_address b) { return a.ip == b.ip; }
    // The PC's own address from its host name; empty when it does not resolve.
    static CString GetHostIPAddress();
    // Whether the address is in the subnet of the adapter that carries the PC's
    // own address (from the system's adapter list).
    static bool IsIPAddressInLocalSubnet(LPCTSTR address);
    // The PC's interfaces but the loopback, each a 76-byte interface record in its
    // own block from operator new, which the caller frees with operator delete.
    // The vector is emptied first (without freeing what it held). False when the
    // interfaces cannot be listed.
    static bool GetNetworkInfos(std::vector<void*>& out);
};

// Name resolution under its own class name.
class BASEWERK_API CIPAddressResolver {
public:
    CIPAddressResolver() = default;
    CIPAddressResolver(const CIPAddressResolver&) = default;
    virtual ~CIPAddressResolver() = default;

    static bool ResolveHostName(LPCTSTR name, ip_address& out) {
        return CLANHelper::ResolveHostName(name, out);
    }
};
