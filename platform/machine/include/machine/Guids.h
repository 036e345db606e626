// Fixed GUIDs for tests: CoCreateGuid hands out the queued GUIDs in order, one per
// call, and random ones again once the queue is empty, so a test can compare
// texts that carry a new GUID (message identifiers, file names) byte for byte.
#pragma once

#include <vector>

#include "objbase.h"
#include "win32/types.h"

namespace plat {

// Replaces the queue of this process (shared by all threads) with these GUIDs.
PLATFORM_API void SetFixedGuids(const std::vector<GUID>& guids);
// Empties the queue: every later GUID is random.
PLATFORM_API void ClearFixedGuids();

}  // namespace plat
