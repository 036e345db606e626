// The machine's network adapters as tests, the demo and machine-root set them:
// kept in the machine root, so every process of the machine (IP Helper, the
// emulated "ipconfig", Winsock's interface list) sees the same ones.
#pragma once

#include <string>
#include <vector>

#include "win32/types.h"

namespace plat::net {

struct IpAddress {
    std::string address;  // dotted decimal
    std::string mask;
};

struct Adapter {
    std::string name;         // the GUID text in braces
    std::string description;  // at most 128 bytes are reported
    bool wifi = false;        // Wi-Fi, else wired
    bool dhcp = false;
    std::vector<IpAddress> addresses;  // in the order the adapter reports them
    std::vector<std::string> gateways;
    // Lease state, kept by IP Helper and ipconfig: while released the adapter's
    // addresses read 0.0.0.0.
    bool released = false;
    DWORD releases = 0;
    DWORD renewals = 0;
};

// The most adapters, addresses and gateways one machine keeps; what is beyond is
// dropped when the adapters are set.
inline constexpr size_t kMaxAdapters = 64;
inline constexpr size_t kMaxAddressesPerAdapter = 16;

// The adapters in order (empty when none were set). Each has the index
// (position + 2) that IP Helper reports.
PLATFORM_API std::vector<Adapter> Adapters();
// Replaces every adapter; also places the emulated "ipconfig.exe" in the system
// folder when the program is built (see PlaceIpconfig). False when the root
// cannot be written.
PLATFORM_API bool SetAdapters(const std::vector<Adapter>& adapters);
// Appends one adapter (replacing one of the same name in place).
PLATFORM_API bool AddAdapter(const Adapter& adapter);

// Changes one adapter's lease under the store's lock: released or renewed, its
// counter raised. False for an unknown name or an adapter without DHCP.
PLATFORM_API bool ReleaseLease(const std::string& name);
PLATFORM_API bool RenewLease(const std::string& name);

// Turns an adapter's DHCP flag on or off; false for an unknown name.
PLATFORM_API bool SetAdapterDhcp(const std::string& name, bool dhcp);

// Puts "ipconfig.exe" into the machine's system folder: the emulated program
// (suite-ipconfig, built beside the layer's library), which answers "/all",
// "/release_all" and "/renew_all" from these adapters. False when the program is
// missing or the link cannot be made.
PLATFORM_API bool PlaceIpconfig();

}  // namespace plat::net
