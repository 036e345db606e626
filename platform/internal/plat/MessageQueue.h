// The threads' message queues as the later rooms see them (windows, timers,
// sockets' notifications): post to a thread with an optional window, and take
// over dispatching.
#pragma once

#include <functional>

#include "win32/messages.h"
#include "win32/types.h"

namespace plat {

// Posts to the queue of thread threadId (of this process), with hwnd carried
// through to the MSG. FALSE with ERROR_INVALID_THREAD_ID when the thread has no
// queue, ERROR_NOT_ENOUGH_QUOTA when its queue is full.
PLATFORM_API BOOL PostToThread(DWORD threadId, HWND hwnd, UINT message, WPARAM wParam,
                               LPARAM lParam);
// Whether the thread has a queue.
PLATFORM_API bool ThreadHasQueue(DWORD threadId);
// Gives the calling thread its queue now (what its first message call would do).
PLATFORM_API void EnsureThreadQueue();

// Called by DispatchMessageA/W with every message (also those without a window, so
// that timer callbacks can run) and whether the wide form was called; its result
// is DispatchMessage's. Without a hook DispatchMessage returns 0. An empty
// function removes the hook.
using DispatchHook = std::function<LRESULT(const MSG& msg, bool wide)>;
PLATFORM_API void SetDispatchHook(DispatchHook hook);

}  // namespace plat
