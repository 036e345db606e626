// Who serves a device socket of the machine root. An emulator claims the socket's
// path before it binds it: an exclusive lock on "<path>.lock", held as long as the
// descriptor stays open and let go when the process ends, however it ends. A socket
// left behind by an emulator that ended is free to take; one that a running
// emulator serves is not, so a second device on the port cannot cut off the first.
#pragma once

#include <string>

namespace emu {

// The claim's descriptor, or -1 with errno set: EWOULDBLOCK when another emulator
// (of this process or another) holds the path.
int ClaimSocketPath(const std::string& socketPath);

// Lets the claim go (nothing when fd is -1) and sets fd to -1.
void ReleaseSocketClaim(int* fd);

}  // namespace emu
