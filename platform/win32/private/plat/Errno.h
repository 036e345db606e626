// The one place where POSIX errno values become Win32 error codes.
#pragma once

#include "win32/types.h"

namespace plat {

PLATFORM_API DWORD ErrnoToWin32(int err);
// Sets the last error from errno and returns FALSE, for the usual failure path.
PLATFORM_API BOOL FailWithErrno();
// Sets the last error to code and returns FALSE.
PLATFORM_API BOOL FailWith(DWORD code);

}  // namespace plat
