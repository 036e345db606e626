#include <linux/futex.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <ctime>

#include "SyncSegment.h"
#include "ThreadState.h"
#include "machine/Clock.h"
#include "plat/Apc.h"
#include "plat/Errno.h"
#include "plat/ThreadControl.h"
#include "win32/errors.h"
#include "win32/process.h"
#include "win32/sync.h"

namespace plat::sync {
namespace {

using namespace std::chrono_literals;

#define PSEUDO_CURRENT_PROCESS ((HANDLE)(LONG_PTR)-1)
#define PSEUDO_CURRENT_THREAD ((HANDLE)(LONG_PTR)-2)

// A wait that sleeps on its words alone is woken by every change it must see
// (objects, its thread's requests, the clock's speed); it still looks now and
// then. A wait on the segment's word alone wakes this often to follow the speed.
constexpr auto kLongSlice = 10s;
constexpr auto kShortSlice = 200ms;
// and this often while it must watch other processes (mutex owners, processes
// this machine root did not start), which cannot wake it when they die.
constexpr auto kPollSlice = 100ms;
constexpr auto kPollEvery = 50ms;

struct Entry {
    std::shared_ptr<SyncObject> object;
    uint32_t slot = kNoSlot;
    Kind kind = Kind::Free;
    uint32_t pulseGen = 0;
    bool never = false;
};

bool Satisfied(Segment* s, const Entry& e) {
    if (e.never) return false;
    const Slot& slot = s->slots[e.slot];
    switch (e.kind) {
        case Kind::Event:
            return slot.signaled ||
                   (slot.pulseGen != e.pulseGen && (slot.manualReset || slot.pulseCredit > 0));
        case Kind::Mutex:
            return slot.ownerPid == 0 || (slot.ownerPid == getpid() && slot.ownerTid == MyTid() &&
                                          slot.ownerStart == MyStart());
        case Kind::Semaphore:
            return slot.count > 0;
        case Kind::Thread:
        case Kind::Process:
            return slot.signaled != 0;
        default:
            return false;
    }
}

// Takes what the wait was waiting for; true when that was an abandoned mutex.
bool Consume(Segment* s, const Entry& e) {
    Slot& slot = s->slots[e.slot];
    switch (e.kind) {
        case Kind::Event:
            if (!slot.manualReset) {
                if (slot.signaled) {
                    slot.signaled = 0;
                } else {
                    slot.pulseCredit = 0;
                }
            }
            return false;
        case Kind::Mutex: {
            bool abandoned = slot.abandoned != 0;
            slot.abandoned = 0;
            slot.ownerPid = getpid();
            slot.ownerTid = MyTid();
            slot.ownerStart = MyStart();
            slot.recursion++;
            NoteMutexOwner(e.slot);
            return abandoned;
        }
        case Kind::Semaphore:
            slot.count--;
            return false;
        default:
            return false;
    }
}

// Notices owners and processes that ended without telling anyone. Lock held.
// Returns whether the wait has to keep watching.
bool CheckOtherProcesses(Segment* s, const std::array<Entry, MAXIMUM_WAIT_OBJECTS>& e, DWORD n,
                         bool look) {
    bool watch = false;
    for (DWORD i = 0; i < n; ++i) {
        if (e[i].never) continue;
        Slot& slot = s->slots[e[i].slot];
        if (e[i].kind == Kind::Mutex && slot.ownerPid != 0 && slot.ownerPid != getpid()) {
            watch = true;
            if (look && OwnerGone(slot)) {
                slot.ownerPid = 0;
                slot.ownerTid = 0;
                slot.ownerStart = 0;
                slot.recursion = 0;
                slot.abandoned = 1;
                Signal(s, slot);
            }
        } else if (ProcessNeedsWatch(slot)) {
            watch = true;
            if (look) LookAtProcess(s, slot);
        }
    }
    return watch;
}

// The words a wait sleeps on: the segment's, the thread's own (WakeThread), the
// clock's, and one for each object waited for.
struct WakeWords {
    std::array<futex_waitv, MAXIMUM_WAIT_OBJECTS + 4> words{};
    unsigned count = 0;

    void Add(const uint32_t* word, bool shared) {
        Add(word, shared, __atomic_load_n(word, __ATOMIC_SEQ_CST));
    }
    void Add(const uint32_t* word, bool shared, uint32_t seen) {
        futex_waitv& w = words[count++];
        w.val = seen;
        w.uaddr = reinterpret_cast<uintptr_t>(word);
        w.flags = FUTEX_32 | (shared ? 0 : FUTEX_PRIVATE_FLAG);
    }
};

void FutexWait(WakeWords& wait, std::chrono::nanoseconds timeout) {
    if (VectorWaits()) {
        struct timespec ts;
        clock_gettime(CLOCK_MONOTONIC, &ts);
        auto at = std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec) + timeout;
        ts.tv_sec = static_cast<time_t>(at.count() / 1000000000);
        ts.tv_nsec = static_cast<long>(at.count() % 1000000000);
        syscall(SYS_futex_waitv, wait.words.data(), wait.count, 0, &ts, CLOCK_MONOTONIC);
        return;
    }
    // Every change bumps the segment's word (the first).
    struct timespec ts;
    ts.tv_sec = static_cast<time_t>(timeout.count() / 1000000000);
    ts.tv_nsec = static_cast<long>(timeout.count() % 1000000000);
    syscall(SYS_futex, wait.words[0].uaddr, FUTEX_WAIT, static_cast<uint32_t>(wait.words[0].val),
            &ts, nullptr, 0);
}

// The real time left until an emulated deadline, capped at cap.
std::chrono::nanoseconds SliceUntil(bool infinite, uint64_t deadline,
                                    std::chrono::nanoseconds cap) {
    if (infinite) return cap;
    uint64_t now = ClockNowMs();
    if (now >= deadline) return std::chrono::nanoseconds(0);
    return std::min(cap, ClockToReal(deadline - now));
}

// Sleeps ms on the layer's clock; with a word (of this process), only until the
// word no longer holds seen, which answers true.
bool SleepCore(DWORD ms, const uint32_t* word = nullptr, uint32_t seen = 0) {
    ThreadControl& c = *CurrentControl();
    auto changed = [&] { return word && __atomic_load_n(word, __ATOMIC_SEQ_CST) != seen; };
    TerminationPoint();
    if (changed()) return true;
    if (ms == 0) {
        sched_yield();
        return false;
    }
    bool infinite = ms == INFINITE;
    uint64_t deadline = ClockNowMs() + ms;
    for (;;) {
        if (VectorWaits()) {
            WakeWords wake;
            wake.Add(&c.wake, false);
            wake.Add(ClockSpeedChanges(), false);
            if (word) wake.Add(word, false, seen);
            TerminationPoint();
            if (changed()) return true;
            auto slice = SliceUntil(infinite, deadline, kLongSlice);
            if (slice.count() <= 0) return false;
            FutexWait(wake, slice);
        } else {
            // Words are only given where the layer can sleep on them.
            auto slice = SliceUntil(infinite, deadline, kShortSlice);
            if (slice.count() <= 0) return false;
            std::unique_lock<std::mutex> lock(c.m);
            c.cv.wait_for(lock, slice, [&] { return c.terminate || c.suspendCount > 0; });
        }
        TerminationPoint();
    }
}

// extra: a word of this process that ends the wait with WAIT_OBJECT_0 + n once it
// no longer holds extraSeen.
DWORD WaitCore(DWORD n, const HANDLE* handles, bool all, DWORD ms, const uint32_t* extra = nullptr,
               uint32_t extraSeen = 0) {
    if (n == 0 || n > MAXIMUM_WAIT_OBJECTS || !handles) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    std::array<Entry, MAXIMUM_WAIT_OBJECTS> e;
    Segment* s = nullptr;
    for (DWORD i = 0; i < n; ++i) {
        HANDLE h = handles[i];
        if (h == PSEUDO_CURRENT_PROCESS || h == PSEUDO_CURRENT_THREAD) {
            e[i].never = true;
            continue;
        }
        auto object = ReferenceHandleAs<SyncObject>(h);
        if (!object) {
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
        Kind kind = object->segment()->slots[object->slot()].kind;
        if (kind == Kind::Mapping) {
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
        if (!(object->access() & SYNCHRONIZE)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return WAIT_FAILED;
        }
        if (all) {
            for (DWORD j = 0; j < i; ++j) {
                if (!e[j].never && e[j].slot == object->slot()) {
                    SetLastError(ERROR_INVALID_PARAMETER);
                    return WAIT_FAILED;
                }
            }
        }
        s = object->segment();
        e[i].slot = object->slot();
        e[i].kind = kind;
        e[i].object = std::move(object);
    }
    // Only pseudo handles: nothing can become signalled.
    if (!s) return SleepCore(ms, extra, extraSeen) ? WAIT_OBJECT_0 + n : WAIT_TIMEOUT;
    bool infinite = ms == INFINITE;
    uint64_t deadline = infinite ? 0 : ClockNowMs() + ms;
    auto lastLook = std::chrono::steady_clock::now() - kPollEvery;
    ThreadControl& control = *CurrentControl();
    // While a wait sleeps, it counts among the waiters of its objects: a change of
    // an object nobody waits for needs no wake.
    struct Registration {
        Segment* s;
        const std::array<Entry, MAXIMUM_WAIT_OBJECTS>& e;
        DWORD n;
        bool on = false;
        void Set(bool wanted) {  // lock held
            if (wanted == on) return;
            for (DWORD i = 0; i < n; ++i) {
                if (e[i].never) continue;
                uint32_t& waiters = s->slots[e[i].slot].waiters;
                waiters = wanted ? waiters + 1 : (waiters > 0 ? waiters - 1 : 0);
            }
            on = wanted;
        }
        ~Registration() {
            if (!on) return;
            SegmentLock lock(s);
            Set(false);
        }
    } registration{s, e, n};
    bool first = true;
    for (;;) {
        // The words are read before anything is looked at, so that a change made
        // after the look ends the sleep below.
        WakeWords wake;
        wake.Add(&s->wake, true);
        wake.Add(&control.wake, false);
        wake.Add(ClockSpeedChanges(), false);
        if (extra) wake.Add(extra, false, extraSeen);
        for (DWORD i = 0; i < n; ++i) {
            if (!e[i].never) wake.Add(&s->slots[e[i].slot].wake, true);
        }
        TerminationPoint();
        bool watch;
        {
            SegmentLock lock(s);
            if (first) {
                // Pulses from now on release this wait.
                for (DWORD i = 0; i < n; ++i) {
                    if (e[i].kind == Kind::Event) e[i].pulseGen = s->slots[e[i].slot].pulseGen;
                }
                first = false;
            }
            auto now = std::chrono::steady_clock::now();
            bool look = now - lastLook >= kPollEvery;
            if (look) lastLook = now;
            watch = CheckOtherProcesses(s, e, n, look);
            if (all) {
                bool ready = true;
                for (DWORD i = 0; i < n && ready; ++i) ready = Satisfied(s, e[i]);
                if (ready) {
                    DWORD result = WAIT_OBJECT_0;
                    for (DWORD i = 0; i < n; ++i) {
                        if (Consume(s, e[i]) && result == WAIT_OBJECT_0)
                            result = WAIT_ABANDONED_0 + i;
                    }
                    registration.Set(false);
                    return result;
                }
            } else {
                for (DWORD i = 0; i < n; ++i) {
                    if (!Satisfied(s, e[i])) continue;
                    registration.Set(false);
                    return Consume(s, e[i]) ? WAIT_ABANDONED_0 + i : WAIT_OBJECT_0 + i;
                }
            }
            if (extra && __atomic_load_n(extra, __ATOMIC_SEQ_CST) != extraSeen) {
                registration.Set(false);
                return WAIT_OBJECT_0 + n;
            }
            // In the same hold of the lock as the look: no change comes between.
            if (ms != 0) registration.Set(true);
        }
        auto slice = SliceUntil(infinite, deadline,
                                watch           ? kPollSlice
                                : VectorWaits() ? kLongSlice
                                                : kShortSlice);
        if (ms == 0 || slice.count() <= 0) return WAIT_TIMEOUT;
        FutexWait(wake, slice);
    }
}

}  // namespace
}  // namespace plat::sync

using namespace plat::sync;

DWORD WINAPI WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds) {
    return WaitCore(1, &hHandle, false, dwMilliseconds);
}

DWORD WINAPI WaitForSingleObjectEx(HANDLE hHandle, DWORD dwMilliseconds, BOOL) {
    return WaitCore(1, &hHandle, false, dwMilliseconds);
}

DWORD WINAPI WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll,
                                    DWORD dwMilliseconds) {
    return WaitCore(nCount, lpHandles, bWaitAll != FALSE, dwMilliseconds);
}

DWORD WINAPI WaitForMultipleObjectsEx(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll,
                                      DWORD dwMilliseconds, BOOL) {
    return WaitCore(nCount, lpHandles, bWaitAll != FALSE, dwMilliseconds);
}

void WINAPI Sleep(DWORD dwMilliseconds) { SleepCore(dwMilliseconds); }

namespace plat {

DWORD WaitForObjectsOrWord(DWORD n, const HANDLE* handles, DWORD ms, const uint32_t* word,
                           uint32_t seen) {
    return WaitCore(n, handles, false, ms, word, seen);
}

bool WordWaits() { return VectorWaits(); }

}  // namespace plat

DWORD WINAPI SleepEx(DWORD dwMilliseconds, BOOL bAlertable) {
    if (bAlertable) return plat::RunCompletions(dwMilliseconds) ? WAIT_IO_COMPLETION : 0;
    SleepCore(dwMilliseconds);
    return 0;
}
