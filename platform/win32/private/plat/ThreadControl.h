// Cooperative control of the layer's threads. POSIX has no safe way to stop a
// thread from outside, so TerminateThread and SuspendThread are requests that the
// target honours at its next termination point: every wait and Sleep of the layer,
// and whatever blocking call a later room marks as one (message loops).
#pragma once

#include <cstdint>
#include <functional>

#include "win32/types.h"

namespace plat {

// Thrown inside a thread asked to end (TerminateThread, ExitThread); caught at the
// thread's start, whose exit code it carries. Code that catches everything should
// let it pass: the thread stops again at its next termination point.
class PLATFORM_API ThreadTerminated {
public:
    explicit ThreadTerminated(DWORD code) : exitCode(code) {}
    DWORD exitCode;
};

// Throws ThreadTerminated when the calling thread was asked to end; blocks while it
// is suspended. Never call it while holding a lock that others need to stop it.
PLATFORM_API void TerminationPoint();

// While it lives, TerminateThread and ResumeThread on the calling thread also call
// wake (from the requesting thread), so a thread blocked outside the layer's waits
// (e.g. on its message queue) can return to a termination point. wake runs under
// the thread's control lock, which the destructor also takes: do not destroy the
// waker while holding a lock that wake takes.
class PLATFORM_API TerminationWaker {
public:
    explicit TerminationWaker(std::function<void()> wake);
    ~TerminationWaker();
    TerminationWaker(const TerminationWaker&) = delete;
    TerminationWaker& operator=(const TerminationWaker&) = delete;
};

// Waits, as WaitForMultipleObjects for any one object, until an object is
// signalled or a futex word of this process no longer holds `seen` (then
// WAIT_OBJECT_0 + n): for waits on objects and something else at once (a message
// queue). Whoever changes the word wakes it with FUTEX_WAKE_PRIVATE. False from
// WordWaits: the layer cannot sleep on both, and such a wait must look in slices.
PLATFORM_API DWORD WaitForObjectsOrWord(DWORD n, const HANDLE* handles, DWORD ms,
                                        const uint32_t* word, uint32_t seen);
PLATFORM_API bool WordWaits();

}  // namespace plat
