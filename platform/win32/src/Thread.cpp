/*
 * Runs Windows-style threads on pthreads, with termination and suspension carried out
 * cooperatively. CreateThread reserves a slot in the segment, starts ThreadEntry and waits until
 * the new thread has published its tid. A thread finds its ThreadControl through thread-local
 * storage; other threads set requests there and call WakeThread, and the target acts on them when
 * it reaches TerminationPoint, by sleeping or by throwing ThreadTerminated. ThreadEntry catches
 * that exception, then EndThreadSlot publishes the exit code and wakes waiters. Threads started by
 * other means get a control on first use and a slot only when a handle to them is opened.
 */
#include <linux/futex.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <optional>

#include "SyncSegment.h"
#include "ThreadState.h"
#include "plat/Errno.h"
#include "plat/ServiceSession.h"
#include "plat/ThreadControl.h"
#include "win32/errors.h"
#include "win32/process.h"

namespace plat::sync {
namespace {

// Names whichever thread uses it: ControlOf resolves it to the caller's own control, without a
// handle lookup.
#define PSEUDO_CURRENT_THREAD ((HANDLE)(LONG_PTR)-2)

// Tested before the increment, so a count can reach 127 but not pass it.
constexpr int kMaxSuspendCount = 127;
// Small stacks asked for on Windows (where they are rounded up to 64 KiB and
// grow on demand) would overflow here, under the sanitizers above all.
constexpr size_t kMinStack = 1024 * 1024;

// Marks the calling thread's slot ended, on its way out: its mutexes are
// abandoned, waiters are woken and the thread's own reference goes.
void EndThreadSlot(Segment* s, uint32_t slot, DWORD code) {
    if (!s || slot == kNoSlot || Detached()) return;
    SegmentLock lock(s);
    AbandonMutexesOfThisThread(s);
    // The exit code is written before the signal and under the same lock, so GetExitCodeThread
    // can't see an ended thread without its code. The reference goes last because the steps before
    // it still use the slot.
    s->slots[slot].exitCode = code;
    s->slots[slot].signaled = 1;
    Signal(s, s->slots[slot]);
    ReleaseLocked(s, slot);
}

// Its destructor runs at thread exit. Layer threads are skipped because ThreadEntry has already
// ended their slot, and a second call would release the thread's reference twice.
struct ControlHolder {
    std::shared_ptr<ThreadControl> control;
    ~ControlHolder() {
        // Threads the layer did not start end here, with exit code 0.
        if (control && !control->layerThread) {
            EndThreadSlot(control->seg, control->slot, 0);
        }
    }
};
thread_local ControlHolder t_holder;

// Allocated by CreateThread; ThreadEntry owns and frees it once pthread_create has succeeded,
// otherwise CreateThread deletes it.
struct StartInfo {
    std::shared_ptr<ThreadControl> control;
    LPTHREAD_START_ROUTINE start;
    LPVOID parameter;
    std::optional<DWORD> session;  // the creator's, when it acts as a service
};

void* ThreadEntry(void* arg) {
    std::unique_ptr<StartInfo> info(static_cast<StartInfo*>(arg));
    std::shared_ptr<ThreadControl> c = info->control;
    // Must precede anything that calls CurrentControl, which would otherwise make a fresh control
    // that no handle refers to.
    t_holder.control = c;
    SetThreadSessionOverride(info->session);
    {
        // CreateThread sleeps on cv until tid is nonzero. This comes before TerminationPoint, so
        // creating a suspended thread doesn't block its creator until somebody resumes it.
        std::lock_guard<std::mutex> guard(c->m);
        c->tid = MyTid();
    }
    c->cv.notify_all();
    DWORD code = 0;
    try {
        // A thread created suspended waits here; one terminated before it ran never runs.
        TerminationPoint();
        code = info->start(info->parameter);
    } catch (const ThreadTerminated& t) {
        code = t.exitCode;
    }
    EndThreadSlot(c->seg, c->slot, code);
    return nullptr;
}

std::shared_ptr<ThreadControl> ControlOf(HANDLE h) {
    if (h == PSEUDO_CURRENT_THREAD) return CurrentControl();
    auto object = ReferenceHandleAs<ThreadObject>(h);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return object->control;
}

}  // namespace

const std::shared_ptr<ThreadControl>& CurrentControl() {
    if (!t_holder.control) {
        t_holder.control = std::make_shared<ThreadControl>();
        t_holder.control->tid = MyTid();
    }
    return t_holder.control;
}

// Taking m also closes a gap for TerminateThread, which sets its flag without the lock: a thread
// in TerminationPoint holds m from its check until it sleeps, so it either sees the flag or gets
// the notification. The waker runs on the requesting thread with m held and so must not lock m
// itself.
void WakeThread(ThreadControl& c) {
    {
        // Under the lock so that a waker is never called after its owner removed it.
        std::lock_guard<std::mutex> guard(c.m);
        if (c.waker) c.waker();
    }
    c.cv.notify_all();
    if (VectorWaits()) {
        // A wait of the thread sleeps on this word too.
        __atomic_fetch_add(&c.wake, 1, __ATOMIC_SEQ_CST);
        syscall(SYS_futex, &c.wake, FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
    } else if (c.seg && !Detached()) {
        Broadcast(c.seg);
    }
}

HANDLE OpenCurrentThreadHandle(DWORD access) {
    std::shared_ptr<ThreadControl> c = CurrentControl();
    Segment* s = Attach();
    if (!s) return nullptr;
    {
        SegmentLock lock(s);
        // Only the first call allocates a slot and takes the thread's own reference; later calls
        // just add one reference for the new handle.
        if (c->slot == kNoSlot) {
            uint32_t slot = AllocSlot(s, Kind::Thread, kUnnamed, {});
            if (slot == kNoSlot) {
                SetLastError(ERROR_NOT_ENOUGH_MEMORY);
                return nullptr;
            }
            s->slots[slot].pid = getpid();
            AddRef(s, slot);  // the thread's own, until it ends
            c->seg = s;
            c->slot = slot;
        }
        AddRef(s, c->slot);
    }
    return HandleForSlot(s, c->slot, access, [c](Segment* seg, uint32_t slot, DWORD a) {
        return std::make_shared<ThreadObject>(seg, slot, a, c);
    });
}

}  // namespace plat::sync

namespace plat {

// The first two tests read atomics without locking, so a thread with no request pays little.
// Termination wins over suspension: a suspended thread that is terminated wakes and throws without
// being resumed.
void TerminationPoint() {
    sync::ThreadControl& c = *sync::CurrentControl();
    if (c.terminate) throw ThreadTerminated(c.terminateCode);
    if (c.suspendCount > 0) {
        std::unique_lock<std::mutex> lock(c.m);
        c.cv.wait(lock, [&] { return c.suspendCount <= 0 || c.terminate; });
        if (c.terminate) throw ThreadTerminated(c.terminateCode);
    }
}

// Holds one callback per thread: a second waker replaces the first, and destroying either leaves
// none. Construct and destroy it on the same thread, since both ends look up the caller's control.
TerminationWaker::TerminationWaker(std::function<void()> wake) {
    sync::ThreadControl& c = *sync::CurrentControl();
    std::lock_guard<std::mutex> guard(c.m);
    c.waker = std::move(wake);
}

TerminationWaker::~TerminationWaker() {
    sync::ThreadControl& c = *sync::CurrentControl();
    std::lock_guard<std::mutex> guard(c.m);
    c.waker = nullptr;
}

}  // namespace plat

using namespace plat::sync;

HANDLE WINAPI CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T dwStackSize,
                           LPTHREAD_START_ROUTINE lpStartAddress, LPVOID lpParameter,
                           DWORD dwCreationFlags, LPDWORD lpThreadId) {
    if (!lpStartAddress) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Segment* s = Attach();
    if (!s) return nullptr;
    uint32_t slot;
    {
        SegmentLock lock(s);
        slot = AllocSlot(s, Kind::Thread, kUnnamed, {});
        if (slot == kNoSlot) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        s->slots[slot].pid = getpid();
        AddRef(s, slot);  // the handle's
        AddRef(s, slot);  // the thread's own, until it ends
    }
    auto c = std::make_shared<ThreadControl>();
    c->layerThread = true;
    c->seg = s;
    c->slot = slot;
    // Set before pthread_create, so a thread created suspended can't reach its start routine
    // first.
    c->suspendCount = (dwCreationFlags & CREATE_SUSPENDED) ? 1 : 0;
    auto object = std::make_shared<ThreadObject>(s, slot, THREAD_ALL_ACCESS, c);

    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    if (dwStackSize != 0) {
        size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        size_t size = std::max<size_t>(dwStackSize, kMinStack);
        // Rounded up to whole pages. With 4096-byte pages, a request of 65536 becomes 1048576
        // through kMinStack, and 1048577 becomes 257 pages, 1052672 bytes. A size of 0 keeps the
        // pthread default.
        pthread_attr_setstacksize(&attr, (size + page - 1) / page * page);
    }
    auto* info = new StartInfo{c, lpStartAddress, lpParameter, plat::ThreadSessionOverride()};
    pthread_t thread;
    int rc = pthread_create(&thread, &attr, ThreadEntry, info);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        delete info;
        {
            SegmentLock lock(s);
            ReleaseLocked(s, slot);  // the thread's own; the handle's goes with object
        }
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    {
        // The id is the new thread's tid, which only it can tell.
        std::unique_lock<std::mutex> lock(c->m);
        c->cv.wait(lock, [&] { return c->tid != 0; });
    }
    if (lpThreadId) *lpThreadId = static_cast<DWORD>(c->tid);
    return plat::InsertHandle(std::move(object));
}

// The exception unwinds a layer thread's stack to ThreadEntry, running destructors on the way. In
// other threads nothing would catch it, so they leave through pthread_exit and ControlHolder ends
// their slot.
void WINAPI ExitThread(DWORD dwExitCode) {
    if (CurrentControl()->layerThread) throw plat::ThreadTerminated(dwExitCode);
    pthread_exit(nullptr);
}

BOOL WINAPI TerminateThread(HANDLE hThread, DWORD dwExitCode) {
    std::shared_ptr<ThreadControl> c = ControlOf(hThread);
    if (!c) return FALSE;
    // Only a layer thread of this process has a ThreadEntry to catch the exception.
    if (c->remote || !c->layerThread) return plat::FailWith(ERROR_NOT_SUPPORTED);
    if (c == CurrentControl()) throw plat::ThreadTerminated(dwExitCode);
    // With repeated requests only the first one's exit code is stored. The call returns without
    // waiting for the target to end.
    if (!c->terminate.exchange(true)) c->terminateCode = dwExitCode;
    WakeThread(*c);
    return TRUE;
}

BOOL WINAPI GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode) {
    if (!lpExitCode) return plat::FailWith(ERROR_INVALID_PARAMETER);
    if (hThread == PSEUDO_CURRENT_THREAD) {
        *lpExitCode = STILL_ACTIVE;
        return TRUE;
    }
    auto object = Lookup(hThread, Kind::Thread);
    if (!object) return FALSE;
    Segment* s = object->segment();
    SegmentLock lock(s);
    const Slot& slot = s->slots[object->slot()];
    *lpExitCode = slot.signaled ? slot.exitCode : STILL_ACTIVE;
    return TRUE;
}

DWORD WINAPI ResumeThread(HANDLE hThread) {
    std::shared_ptr<ThreadControl> c = ControlOf(hThread);
    if (!c) return static_cast<DWORD>(-1);
    int previous;
    {
        std::lock_guard<std::mutex> guard(c->m);
        previous = c->suspendCount;
        if (previous > 0) c->suspendCount = previous - 1;
    }
    // Only the step from 1 to 0 lets the thread run, so only that one wakes it. From 3 the count
    // drops to 2 and 3 is returned; at 0 nothing changes and 0 is returned.
    if (previous == 1) WakeThread(*c);
    return static_cast<DWORD>(previous);
}

DWORD WINAPI SuspendThread(HANDLE hThread) {
    std::shared_ptr<ThreadControl> c = ControlOf(hThread);
    if (!c) return static_cast<DWORD>(-1);
    int previous;
    {
        std::lock_guard<std::mutex> guard(c->m);
        previous = c->suspendCount;
        if (previous >= kMaxSuspendCount) {
            SetLastError(ERROR_SIGNAL_REFUSED);
            return static_cast<DWORD>(-1);
        }
        c->suspendCount = previous + 1;
    }
    // Suspending oneself sleeps here until another thread resumes or terminates this one. Another
    // thread merely has its count raised and stops at its next TerminationPoint.
    if (c == CurrentControl()) plat::TerminationPoint();
    return static_cast<DWORD>(previous);
}

DWORD WINAPI GetCurrentThreadId(void) { return static_cast<DWORD>(MyTid()); }

HANDLE WINAPI GetCurrentThread(void) { return PSEUDO_CURRENT_THREAD; }

DWORD WINAPI GetThreadId(HANDLE Thread) {
    std::shared_ptr<ThreadControl> c = ControlOf(Thread);
    return c ? static_cast<DWORD>(c->tid) : 0;
}

// Checks the level before the handle, so a bad level reports ERROR_INVALID_PARAMETER whatever the
// handle is. The value is kept in the control, where GetThreadPriority reads it back.
BOOL WINAPI SetThreadPriority(HANDLE hThread, int nPriority) {
    switch (nPriority) {
        case THREAD_PRIORITY_IDLE:
        case THREAD_PRIORITY_LOWEST:
        case THREAD_PRIORITY_BELOW_NORMAL:
        case THREAD_PRIORITY_NORMAL:
        case THREAD_PRIORITY_ABOVE_NORMAL:
        case THREAD_PRIORITY_HIGHEST:
        case THREAD_PRIORITY_TIME_CRITICAL:
            break;
        default:
            return plat::FailWith(ERROR_INVALID_PARAMETER);
    }
    std::shared_ptr<ThreadControl> c = ControlOf(hThread);
    if (!c) return FALSE;
    c->priority = nPriority;
    return TRUE;
}

int WINAPI GetThreadPriority(HANDLE hThread) {
    std::shared_ptr<ThreadControl> c = ControlOf(hThread);
    return c ? c->priority.load() : THREAD_PRIORITY_ERROR_RETURN;
}
