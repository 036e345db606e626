// Winsock's side of the emulated LAN (machine/EmulatedLan.h).
#pragma once

#include <cstdint>
#include <vector>

namespace plat::net {

// Whether destination (network order) is the directed broadcast address of one of
// the machine's emulated adapters; when it is, members receives the loopback
// addresses (network order) of the devices on that adapter's network.
bool EmulatedBroadcastTargets(uint32_t destination, std::vector<uint32_t>& members);

}  // namespace plat::net
