// The process's enabled privileges (see win32/security.h), for the calls that
// ask for one.
#pragma once

#include "win32/types.h"

namespace plat {

// Whether the privilege of that value (LookupPrivilegeValue's LowPart) is enabled.
bool PrivilegeEnabled(DWORD value);

}  // namespace plat
