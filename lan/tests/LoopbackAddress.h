// Loopback addresses of this test process's own, so that tests running at once
// (on one machine, from several build trees) never share a device's port 80.
#pragma once

#include <unistd.h>

#include <string>

// kind tells apart the addresses one process needs (0 to 3).
inline std::string OwnLoopbackAddress(int kind) {
    const unsigned pid = static_cast<unsigned>(::getpid());
    return "127." + std::to_string(2 + kind * 60 + (pid / 64000) % 60) + "." +
           std::to_string((pid / 250) % 256) + "." + std::to_string(2 + pid % 250);
}
