// The processes of the machine root: every program on the layer enters itself
// when it starts; the list gives those that still run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "win32/types.h"

namespace plat {

struct RootProcess {
    DWORD pid = 0;
    std::string name;  // the program's file name, UTF-8, ending in ".exe"
};

// Enters this process in the current root (again after the root changed), when
// that root exists.
PLATFORM_API void RegisterRootProcess();
// The running processes of the root, by increasing id; entries of processes that
// have ended are dropped.
PLATFORM_API std::vector<RootProcess> ListRootProcesses();

}  // namespace plat
