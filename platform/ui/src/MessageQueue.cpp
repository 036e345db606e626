// The threads' message queues. A queue lives in a registry keyed by thread id
// from the thread's first message call until the thread ends.
//
// MsgWaitForMultipleObjects: the kernel-object waits have no hook for other wake
// sources, so with handles it waits on them in short slices (a few real
// milliseconds, measured on the layer's clock) and looks at the queue between
// slices; without handles it waits on the queue alone.
#include "plat/MessageQueue.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "plat/Clock.h"
#include "plat/Errno.h"
#include "plat/ThreadControl.h"
#include "win32/errors.h"
#include "win32/messages.h"
#include "win32/process.h"
#include "win32/sync.h"
#include "win32/time.h"

namespace plat {
namespace {

constexpr size_t kMaxPosted = 10000;
constexpr DWORD kPostedBits = QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
// Real milliseconds between looks at the queue while waiting on handles.
constexpr double kSliceRealMs = 5.0;

struct Queue {
    std::mutex m;
    std::condition_variable cv;
    std::deque<MSG> posted;
    bool quit = false;
    int quitCode = 0;
    DWORD changed = 0;   // kinds added since the owner last looked
    bool woken = false;  // the owner was asked to look at its termination requests
    LONG lastTime = 0;   // owner thread only
    DWORD Current() const { return (!posted.empty() || quit) ? kPostedBits : 0; }
};

struct Registry {
    std::mutex m;
    std::unordered_map<DWORD, std::shared_ptr<Queue>> queues;
    std::mutex hookMutex;
    DispatchHook dispatch;
};

Registry& Reg() {
    // Never destroyed: threads may end (and drop their queues) during exit.
    static Registry* r = new Registry;
    return *r;
}

struct Holder {
    std::shared_ptr<Queue> queue;
    DWORD tid = 0;
    ~Holder() {
        if (!queue) return;
        Registry& r = Reg();
        std::lock_guard<std::mutex> guard(r.m);
        auto it = r.queues.find(tid);
        if (it != r.queues.end() && it->second == queue) r.queues.erase(it);
    }
};

thread_local Holder tlsHolder;

Queue& MyQueue() {
    if (!tlsHolder.queue) {
        auto q = std::make_shared<Queue>();
        DWORD tid = GetCurrentThreadId();
        Registry& r = Reg();
        std::lock_guard<std::mutex> guard(r.m);
        r.queues[tid] = q;
        tlsHolder.tid = tid;
        tlsHolder.queue = std::move(q);
    }
    return *tlsHolder.queue;
}

std::shared_ptr<Queue> FindQueue(DWORD tid) {
    Registry& r = Reg();
    std::lock_guard<std::mutex> guard(r.m);
    auto it = r.queues.find(tid);
    return it == r.queues.end() ? nullptr : it->second;
}

bool Matches(const MSG& msg, HWND hWnd, UINT first, UINT last) {
    if (hWnd == reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1))) {
        if (msg.hwnd) return false;
    } else if (hWnd && msg.hwnd != hWnd) {
        return false;
    }
    if (first == 0 && last == 0) return true;
    return msg.message >= first && msg.message <= last;
}

// Takes (or looks at) the first message matching the filter. Queue lock held.
bool TakeLocked(Queue& q, LPMSG out, HWND hWnd, UINT first, UINT last, UINT flags) {
    q.changed = 0;
    DWORD kinds = flags >> 16;
    if (kinds == 0 || (kinds & (QS_POSTMESSAGE | QS_ALLPOSTMESSAGE))) {
        for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
            if (!Matches(*it, hWnd, first, last)) continue;
            *out = *it;
            if (flags & PM_REMOVE) q.posted.erase(it);
            q.lastTime = static_cast<LONG>(out->time);
            return true;
        }
    }
    if (q.quit) {
        *out = MSG{};
        out->message = WM_QUIT;
        out->wParam = static_cast<WPARAM>(static_cast<LONG_PTR>(q.quitCode));
        out->time = GetTickCount();
        if (flags & PM_REMOVE) q.quit = false;
        q.lastTime = static_cast<LONG>(out->time);
        return true;
    }
    return false;
}

// Blocks the owner on its queue until ready() (queue lock held) or the deadline
// (infinite when deadline is 0), following termination requests. Returns ready().
template <class Ready>
bool WaitOnQueue(Queue& q, uint64_t deadline, Ready ready) {
    TerminationWaker waker([&q] {
        std::lock_guard<std::mutex> guard(q.m);
        q.woken = true;
        q.cv.notify_all();
    });
    for (;;) {
        TerminationPoint();
        std::unique_lock<std::mutex> lock(q.m);
        if (ready()) return true;
        if (q.woken) {
            q.woken = false;
            continue;
        }
        // Wakes at least every 200 ms of real time to follow changes of the clock's speed.
        auto slice = std::chrono::nanoseconds(std::chrono::milliseconds(200));
        if (deadline) {
            uint64_t now = ClockNowMs();
            if (now >= deadline) return false;
            slice = std::min(slice, ClockToReal(deadline - now));
        }
        // ready() may take a message: its answer must not be asked twice.
        bool got = false;
        q.cv.wait_for(lock, slice, [&] { return q.woken || (got = ready()); });
        if (got) return true;
    }
}

DWORD SliceMs() {
    double ms = kSliceRealMs * ClockSpeed();
    return ms < 1.0 ? 1 : ms > 1000.0 ? 1000 : static_cast<DWORD>(ms);
}

BOOL Peek(LPMSG lpMsg, HWND hWnd, UINT first, UINT last, UINT flags) {
    TerminationPoint();
    if (!lpMsg) {
        SetLastError(ERROR_NOACCESS);
        return FALSE;
    }
    Queue& q = MyQueue();
    std::lock_guard<std::mutex> guard(q.m);
    return TakeLocked(q, lpMsg, hWnd, first, last, flags) ? TRUE : FALSE;
}

BOOL Get(LPMSG lpMsg, HWND hWnd, UINT first, UINT last) {
    TerminationPoint();
    if (!lpMsg) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    Queue& q = MyQueue();
    WaitOnQueue(q, 0, [&] { return TakeLocked(q, lpMsg, hWnd, first, last, PM_REMOVE); });
    return lpMsg->message == WM_QUIT ? FALSE : TRUE;
}

DWORD MsgWait(DWORD n, const HANDLE* handles, DWORD ms, DWORD mask, DWORD flags) {
    TerminationPoint();
    if (n >= MAXIMUM_WAIT_OBJECTS || (n > 0 && !handles) || (flags & MWMO_WAITALL)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    Queue& q = MyQueue();
    bool any = (flags & MWMO_INPUTAVAILABLE) != 0;
    auto input = [&] { return ((any ? q.Current() : (q.changed & q.Current())) & mask) != 0; };
    bool infinite = ms == INFINITE;
    uint64_t deadline = infinite ? 0 : ClockNowMs() + ms;
    for (;;) {
        if (n > 0) {
            DWORD r = WaitForMultipleObjects(n, handles, FALSE, 0);
            if (r != WAIT_TIMEOUT) return r;
        }
        {
            std::lock_guard<std::mutex> guard(q.m);
            if (input()) return WAIT_OBJECT_0 + n;
        }
        uint64_t now = ClockNowMs();
        if (!infinite && now >= deadline) return WAIT_TIMEOUT;
        if (n == 0) {
            // deadline 0 stands for "no deadline" in WaitOnQueue.
            if (WaitOnQueue(q, infinite ? 0 : std::max<uint64_t>(deadline, 1), input))
                return WAIT_OBJECT_0;
            return WAIT_TIMEOUT;
        }
        DWORD slice = SliceMs();
        if (!infinite) slice = static_cast<DWORD>(std::min<uint64_t>(slice, deadline - now));
        DWORD r = WaitForMultipleObjects(n, handles, FALSE, slice);
        if (r != WAIT_TIMEOUT) return r;
    }
}

}  // namespace

BOOL PostToThread(DWORD threadId, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    std::shared_ptr<Queue> q = threadId ? FindQueue(threadId) : nullptr;
    if (!q) return FailWith(ERROR_INVALID_THREAD_ID);
    {
        std::lock_guard<std::mutex> guard(q->m);
        if (q->posted.size() >= kMaxPosted) return FailWith(ERROR_NOT_ENOUGH_QUOTA);
        MSG msg{};
        msg.hwnd = hwnd;
        msg.message = message;
        msg.wParam = wParam;
        msg.lParam = lParam;
        msg.time = GetTickCount();
        q->posted.push_back(msg);
        q->changed |= kPostedBits;
    }
    q->cv.notify_all();
    return TRUE;
}

bool ThreadHasQueue(DWORD threadId) { return threadId && FindQueue(threadId) != nullptr; }

void EnsureThreadQueue() { MyQueue(); }

void SetDispatchHook(DispatchHook hook) {
    Registry& r = Reg();
    std::lock_guard<std::mutex> guard(r.hookMutex);
    r.dispatch = std::move(hook);
}

}  // namespace plat

using namespace plat;

BOOL WINAPI PeekMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax,
                         UINT wRemoveMsg) {
    return Peek(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, wRemoveMsg);
}

BOOL WINAPI PeekMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax,
                         UINT wRemoveMsg) {
    return Peek(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, wRemoveMsg);
}

BOOL WINAPI GetMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax) {
    return Get(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax);
}

BOOL WINAPI GetMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax) {
    return Get(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax);
}

BOOL WINAPI PostThreadMessageA(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam) {
    return PostToThread(idThread, nullptr, Msg, wParam, lParam);
}

BOOL WINAPI PostThreadMessageW(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam) {
    return PostToThread(idThread, nullptr, Msg, wParam, lParam);
}

void WINAPI PostQuitMessage(int nExitCode) {
    Queue& q = MyQueue();
    {
        std::lock_guard<std::mutex> guard(q.m);
        q.quit = true;
        q.quitCode = nExitCode;
        q.changed |= kPostedBits;
    }
    q.cv.notify_all();
}

DWORD WINAPI GetQueueStatus(UINT flags) {
    Queue& q = MyQueue();
    std::lock_guard<std::mutex> guard(q.m);
    DWORD current = q.Current() & flags;
    DWORD added = q.changed & current;
    q.changed = 0;
    return static_cast<DWORD>(MAKELONG(added, current));
}

BOOL WINAPI WaitMessage(void) {
    TerminationPoint();
    Queue& q = MyQueue();
    WaitOnQueue(q, 0, [&] { return (q.changed & q.Current()) != 0; });
    return TRUE;
}

LONG WINAPI GetMessageTime(void) { return tlsHolder.queue ? tlsHolder.queue->lastTime : 0; }

DWORD WINAPI MsgWaitForMultipleObjects(DWORD nCount, const HANDLE* pHandles, BOOL fWaitAll,
                                       DWORD dwMilliseconds, DWORD dwWakeMask) {
    return MsgWait(nCount, pHandles, dwMilliseconds, dwWakeMask, fWaitAll ? MWMO_WAITALL : 0);
}

DWORD WINAPI MsgWaitForMultipleObjectsEx(DWORD nCount, const HANDLE* pHandles, DWORD dwMilliseconds,
                                         DWORD dwWakeMask, DWORD dwFlags) {
    return MsgWait(nCount, pHandles, dwMilliseconds, dwWakeMask, dwFlags);
}

namespace {
LRESULT Dispatch(const MSG* lpMsg, bool wide) {
    if (!lpMsg) return 0;
    DispatchHook hook;
    {
        Registry& r = Reg();
        std::lock_guard<std::mutex> guard(r.hookMutex);
        hook = r.dispatch;
    }
    return hook ? hook(*lpMsg, wide) : 0;
}
}  // namespace

LRESULT WINAPI DispatchMessageA(const MSG* lpMsg) { return Dispatch(lpMsg, false); }

LRESULT WINAPI DispatchMessageW(const MSG* lpMsg) { return Dispatch(lpMsg, true); }

BOOL WINAPI TranslateMessage(const MSG*) { return FALSE; }
