// The requests to end the session or the system that programs of this machine
// made (ExitWindowsEx), oldest first. They are recorded, never carried out.
#pragma once

#include <string>
#include <vector>

#include "win32/types.h"

namespace plat {

struct ShutdownRequest {
    DWORD flags = 0;    // EWX_*
    DWORD reason = 0;   // the reason code as given
    DWORD process = 0;  // the asking process's id
};

PLATFORM_API std::vector<ShutdownRequest> ShutdownRequests();

}  // namespace plat
