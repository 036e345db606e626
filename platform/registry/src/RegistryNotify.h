// Watches of keys for RegNotifyChangeKeyValue: one thread per process reads the
// store's change notes, whoever wrote them, and sets the watchers' events.
#pragma once
#include <cstdint>

#include "RegistryStore.h"

namespace plat::reg {

// seen: the newest change note when the watch was asked for.
void AddWatch(HKEY handle, KeyId id, bool subtree, DWORD filter, HANDLE event, int64_t seen);
// Ends the watches of a closed handle.
void DropWatches(HKEY handle);
// Stops the thread at the end of the process.
void StopWatching();

}  // namespace plat::reg
