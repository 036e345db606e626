// The process-local side of a thread: its termination and suspension requests,
// priority and waker, shared between the thread and the handles that name it.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "SyncSegment.h"

namespace plat::sync {

struct ThreadControl {
    std::mutex m;
    std::condition_variable cv;
    std::atomic<bool> terminate{false};
    std::atomic<DWORD> terminateCode{0};
    std::atomic<int> suspendCount{0};
    std::atomic<int> priority{0};
    std::function<void()> waker;  // under m
    uint32_t wake = 0;            // futex word of this process, bumped by WakeThread
    pid_t tid = 0;
    // Started by CreateThread: its start catches ThreadTerminated.
    bool layerThread = false;
    // A thread of another process (the first thread of a child): no control here.
    bool remote = false;
    // The thread's slot, for handles to it (kNoSlot until one is needed).
    Segment* seg = nullptr;
    uint32_t slot = kNoSlot;
};

// The calling thread's control, created on first use.
const std::shared_ptr<ThreadControl>& CurrentControl();
// Wakes the thread wherever it waits in the layer, to look at its requests.
void WakeThread(ThreadControl& c);

// A handle to a thread.
class ThreadObject : public SyncObject {
public:
    ThreadObject(Segment* s, uint32_t slot, DWORD access, std::shared_ptr<ThreadControl> c)
        : SyncObject(s, slot, access), control(std::move(c)) {}
    std::shared_ptr<ThreadControl> control;
};

// A handle to the calling thread's slot (made on first use for threads the layer
// did not start; such a slot is signalled when the thread ends).
HANDLE OpenCurrentThreadHandle(DWORD access);

}  // namespace plat::sync
