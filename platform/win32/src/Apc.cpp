// Per-thread queues of completion routines, run by the thread's alertable waits.
#include "plat/Apc.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>

#include "machine/Clock.h"
#include "win32/sync.h"

namespace plat {
namespace {

struct Queue {
    std::mutex m;
    std::condition_variable cv;
    std::deque<std::function<void()>> routines;
};

std::mutex& TableLock() {
    static std::mutex* m = new std::mutex;
    return *m;
}

// A thread's queue lives while routines may still be queued to it; a finished
// thread's entry is small and is reused by a later thread of the same id.
std::shared_ptr<Queue> QueueOf(std::thread::id thread) {
    static auto* table = new std::map<std::thread::id, std::shared_ptr<Queue>>;
    std::lock_guard guard(TableLock());
    auto& queue = (*table)[thread];
    if (!queue) queue = std::make_shared<Queue>();
    return queue;
}

// The longest real wait between looks at the clock, whose speed may change.
constexpr auto kSlice = std::chrono::milliseconds(50);

}  // namespace

void QueueCompletion(std::thread::id thread, std::function<void()> routine) {
    auto queue = QueueOf(thread);
    {
        std::lock_guard guard(queue->m);
        queue->routines.push_back(std::move(routine));
    }
    queue->cv.notify_all();
}

bool RunCompletions(DWORD ms) {
    auto queue = QueueOf(std::this_thread::get_id());
    const bool infinite = ms == INFINITE;
    const uint64_t deadline = ClockNowMs() + ms;
    std::deque<std::function<void()>> due;
    {
        std::unique_lock lock(queue->m);
        for (;;) {
            if (!queue->routines.empty()) break;
            std::chrono::nanoseconds slice = kSlice;
            if (!infinite) {
                const uint64_t now = ClockNowMs();
                if (now >= deadline) return false;
                slice = std::min<std::chrono::nanoseconds>(slice, ClockToReal(deadline - now));
            }
            queue->cv.wait_for(lock, slice);
        }
        due.swap(queue->routines);
    }
    for (auto& routine : due) routine();
    return true;
}

}  // namespace plat
