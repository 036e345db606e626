// The emulated LAN: devices that run on loopback addresses of their own (a
// loopback has no broadcast) join the network of one of the machine's emulated
// adapters. A datagram that a program sends to that adapter's directed broadcast
// address (address OR NOT mask) is then delivered by Winsock to the same port of
// every device that joined the network. Memberships live in the machine root, so
// devices in other processes of the machine are reached as well.
#pragma once

#include <string>
#include <vector>

#include "win32/types.h"

namespace plat::net {

// The device at the dotted loopback address joins the network given by its
// dotted network number (an adapter's address AND its mask), replacing any earlier
// membership of that address. False when either text is not an address or the
// root cannot be written.
PLATFORM_API bool JoinEmulatedLan(const std::string& loopback, const std::string& network);
PLATFORM_API void LeaveEmulatedLan(const std::string& loopback);
// The loopback addresses that joined network, in ascending order.
PLATFORM_API std::vector<std::string> EmulatedLanMembers(const std::string& network);

}  // namespace plat::net
