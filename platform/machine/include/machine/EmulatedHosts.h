// The emulated network's names: NetBIOS names of emulated devices (a printer that
// joined the emulated Wi-Fi network, ...) and the loopback address each answers
// on. Winsock's gethostbyname looks a name up here before it asks the host's
// resolver, so a program reaches the device by its name as it would on a real
// network. The table lives in the machine root, so devices in other processes of
// the machine are found as well.
#pragma once

#include <string>

#include "win32/types.h"

namespace plat::net {

// The longest NetBIOS name (the sixteenth byte of the wire form is its type).
inline constexpr size_t kMaxEmulatedHostName = 15;

// Records name (any case; names are compared without case) for the dotted
// loopback address, replacing what the name had. False when the address is not a
// 127.x.x.x address, when the name is empty, longer than kMaxEmulatedHostName,
// a dotted address itself, or holds a blank, a control character or one of
// / \ : * ? " < > |, and when the root cannot be written.
PLATFORM_API bool AddEmulatedHost(const std::string& name, const std::string& loopback);
// Forgets name; with a loopback address, only while the name still stands for it
// (a device that leaves does not take the name from one that took it over).
PLATFORM_API void RemoveEmulatedHost(const std::string& name, const std::string& loopback = {});
// The dotted address recorded for name, empty when none is.
PLATFORM_API std::string EmulatedHostAddress(const std::string& name);

}  // namespace plat::net
