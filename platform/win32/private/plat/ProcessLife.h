// Telling whether another process of the machine still runs, for state that
// processes leave in the root (a process id alone may be reused by a later
// process: its start time tells them apart).
#pragma once

#include <cstdint>

namespace plat {

// The start time of this process (clock ticks since the host's boot).
uint64_t ProcessStartTime();
// Whether the process pid that started at start still runs (a zombie has ended).
bool ProcessRunning(int32_t pid, uint64_t start);

}  // namespace plat
