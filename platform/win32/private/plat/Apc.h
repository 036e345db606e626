// Completion routines queued to a thread: they run on that thread while it waits
// alertably (SleepEx with bAlertable), as asynchronous procedure calls do.
#pragma once

#include <functional>
#include <thread>

#include "win32/types.h"

namespace plat {

PLATFORM_API void QueueCompletion(std::thread::id thread, std::function<void()> routine);
// Waits up to ms (INFINITE: without end) on the layer's clock for routines queued
// to the calling thread and runs them all: whether any ran.
PLATFORM_API bool RunCompletions(DWORD ms);

}  // namespace plat
