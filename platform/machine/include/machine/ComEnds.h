// A watcher of the threads' COM ends, for tests: it is called on the thread whose
// last CoUninitialize ends its COM, before that call returns, so that a test can
// check what a program has done, and not yet done, at the moment it lets COM go.
#pragma once

#include <functional>

#include "win32/types.h"

namespace plat {

// Replaces the watcher of this process (one for all threads); an empty one stops
// the watching.
PLATFORM_API void WatchComEnds(std::function<void()> watcher);

}  // namespace plat
