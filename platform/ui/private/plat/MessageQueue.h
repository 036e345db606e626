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

// Runs call on thread threadId at its next message call (or while it waits for a
// reply of its own) and waits for the answer, handling what is sent to the calling
// thread meanwhile. timeoutMs is on the layer's clock (INFINITE: no limit). With
// abortIfHung, a thread that has not looked at its queue for 5 seconds (and is not
// waiting in it) is not asked. FALSE with ERROR_INVALID_THREAD_ID (no queue, or the
// thread ended before answering: *result is then 0) or ERROR_TIMEOUT.
PLATFORM_API BOOL SendToThread(DWORD threadId, std::function<LRESULT()> call, DWORD timeoutMs,
                               bool abortIfHung, LRESULT* result);
// The same without waiting for the answer.
PLATFORM_API BOOL NotifyThread(DWORD threadId, std::function<void()> call);
// Runs the calls other threads have sent to the calling thread, as its message
// calls do while they wait (for waits outside the queue that must still answer).
PLATFORM_API void DeliverSentCalls();
// Whether the calling thread is running a call sent by another thread.
PLATFORM_API bool HandlingSentCall();

// Timers of thread threadId's queue; proc travels in WM_TIMER's lParam. A timer is
// (hwnd, id); a thread timer (null hwnd) with an id that is not one of the thread's
// gets a new id. Returns the timer's id, 0 with ERROR_INVALID_THREAD_ID.
PLATFORM_API UINT_PTR SetQueueTimer(DWORD threadId, HWND hwnd, UINT_PTR id, UINT elapseMs,
                                    LPARAM proc);
PLATFORM_API bool KillQueueTimer(DWORD threadId, HWND hwnd, UINT_PTR id);
// Drops a destroyed window's posted messages and timers.
PLATFORM_API void ForgetWindowMessages(DWORD threadId, HWND hwnd);

}  // namespace plat
