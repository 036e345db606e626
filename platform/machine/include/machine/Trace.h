// Where the trace library's lines go (see Tracelor.h), for tests and the demo.
#pragma once

#include <string>

#include "win32/types.h"

namespace plat {

// "<root>/trace.log": one line per trace call of every process of the machine.
PLATFORM_API std::string TraceLogPath();

}  // namespace plat
