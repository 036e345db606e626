// The threads' message queues. A queue lives in a registry keyed by thread id
// from the thread's first message call until the thread ends.
//
// Messages sent from other threads wait in the receiver's queue as calls; the
// receiver runs them at its message calls and signals the sender's queue. Timers
// live in their thread's queue and become WM_TIMER when retrieved.
//
// MsgWaitForMultipleObjects with handles sleeps on the objects and on the queue's
// word together, until the next timer at the latest (where the layer cannot sleep
// on both, it waits on the objects in short slices and looks at the queue between
// them); without handles it waits on the queue alone.
#include "plat/MessageQueue.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "machine/Clock.h"
#include "plat/Errno.h"
#include "plat/ThreadControl.h"
#include "PaintHooks.h"  // painting hook (drawing layer)
#include "WindowDispatch.h"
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
// A thread that has not looked at its queue for this long is hung.
constexpr uint64_t kHungMs = 5000;
// Bounds of a timer's interval (USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM).
constexpr uint64_t kTimerMinMs = 10;
constexpr uint64_t kTimerMaxMs = 0x7FFFFFFF;

struct Queue;

struct SentCall {
    std::function<LRESULT()> call;
    std::shared_ptr<Queue> reply;  // the sender's queue; null for notifications
    bool done = false;             // guarded by reply->m
    bool dropped = false;          // the receiver ended first; guarded by reply->m
    LRESULT result = 0;
};

struct Timer {
    HWND hwnd;
    UINT_PTR id;
    uint64_t interval;
    uint64_t due;
    LPARAM proc;
    bool flagged;  // its coming due was reported in `changed`
};

struct Queue {
    std::mutex m;
    std::condition_variable cv;
    std::deque<MSG> posted;
    std::deque<std::shared_ptr<SentCall>> sent;
    std::vector<Timer> timers;
    bool quit = false;
    int quitCode = 0;
    bool closed = false;   // the owner thread ended
    DWORD changed = 0;     // kinds added since the owner last looked
    bool woken = false;    // the owner is asked to look again (termination, timers, clock)
    bool waiting = false;  // the owner is blocked in its queue
    uint32_t changes = 0;  // futex word, bumped with every notify (waits on handles too)
    std::atomic<int> changeWaiters{0};  // waits asleep on `changes`
    uint64_t lastLook = ClockNowMs();
    LONG lastTime = 0;  // owner thread only
    DWORD Current() {
        DWORD bits = (!posted.empty() || quit) ? kPostedBits : 0;
        if (!sent.empty()) bits |= QS_SENDMESSAGE;
        if (!timers.empty()) {
            uint64_t now = ClockNowMs();
            for (Timer& t : timers) {
                if (t.due > now) continue;
                bits |= QS_TIMER;
                if (!t.flagged) {
                    t.flagged = true;
                    changed |= QS_TIMER;
                }
            }
        }
        return bits;
    }
    // Emulated milliseconds until the next timer that is not yet due; 0 for none.
    uint64_t UntilNextTimer() const {
        uint64_t now = ClockNowMs(), best = 0;
        for (const Timer& t : timers)
            if (t.due > now && (best == 0 || t.due - now < best)) best = t.due - now;
        return best;
    }
};

// Wakes the owner wherever it waits for its queue: on the condition variable, or
// on the queue's word together with kernel objects (MsgWaitForMultipleObjects).
void Notify(Queue& q) {
    __atomic_fetch_add(&q.changes, 1, __ATOMIC_SEQ_CST);
    if (q.changeWaiters.load() > 0)
        syscall(SYS_futex, &q.changes, FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
    q.cv.notify_all();
}

thread_local int tlsHandlingSent = 0;

void Complete(SentCall& s, LRESULT result, bool dropped = false) {
    if (!s.reply) return;
    {
        std::lock_guard<std::mutex> guard(s.reply->m);
        s.done = true;
        s.dropped = dropped;
        s.result = result;
    }
    s.reply->cv.notify_all();
}

// Runs the calls sent to the calling thread, oldest first. Queue lock not held.
void DeliverSent(Queue& q) {
    for (;;) {
        std::shared_ptr<SentCall> s;
        {
            std::lock_guard<std::mutex> guard(q.m);
            if (q.sent.empty()) return;
            s = std::move(q.sent.front());
            q.sent.pop_front();
        }
        struct Depth {
            bool counted;
            explicit Depth(bool c) : counted(c) { tlsHandlingSent += counted; }
            ~Depth() { tlsHandlingSent -= counted; }
        } depth(s->reply != nullptr);
        LRESULT r = 0;
        try {
            r = s->call();
        } catch (...) {
            Complete(*s, 0);
            throw;
        }
        Complete(*s, r);
    }
}

struct Registry {
    std::mutex m;
    std::unordered_map<DWORD, std::shared_ptr<Queue>> queues;
    std::mutex hookMutex;
    DispatchHook dispatch;
};

// Wakes every waiting queue to measure its time-out again.
void WakeAllQueues();

Registry& Reg() {
    // Never destroyed: threads may end (and drop their queues) during exit.
    static Registry* r = [] {
        auto* made = new Registry;
        OnClockSpeedChange(WakeAllQueues);
        return made;
    }();
    return *r;
}

void WakeAllQueues() {
    std::vector<std::shared_ptr<Queue>> queues;
    {
        Registry& r = Reg();
        std::lock_guard<std::mutex> guard(r.m);
        for (auto& [tid, q] : r.queues) queues.push_back(q);
    }
    for (auto& q : queues) {
        {
            std::lock_guard<std::mutex> guard(q->m);
            q->woken = true;
        }
        Notify(*q);
    }
}

struct Holder {
    std::shared_ptr<Queue> queue;
    DWORD tid = 0;
    ~Holder() {
        if (!queue) return;
        {
            Registry& r = Reg();
            std::lock_guard<std::mutex> guard(r.m);
            auto it = r.queues.find(tid);
            if (it != r.queues.end() && it->second == queue) r.queues.erase(it);
        }
        // Senders still waiting for this thread get their answer: none.
        std::deque<std::shared_ptr<SentCall>> orphans;
        {
            std::lock_guard<std::mutex> guard(queue->m);
            queue->closed = true;
            orphans.swap(queue->sent);
            queue->timers.clear();
        }
        for (auto& s : orphans) Complete(*s, 0, true);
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
    // Painting hook: WM_PAINT comes after posted messages and WM_QUIT, before WM_TIMER.
    if (!q.quit && (kinds == 0 || (kinds & QS_PAINT)) &&
        ui::TakePaintMessage(hWnd, first, last, out)) {
        q.lastTime = static_cast<LONG>(out->time);
        return true;
    }
    if (!q.quit && (kinds == 0 || (kinds & QS_TIMER)) && !q.timers.empty()) {
        uint64_t now = ClockNowMs();
        Timer* best = nullptr;
        for (Timer& t : q.timers) {
            if (t.due > now || (best && best->due <= t.due)) continue;
            MSG probe{};
            probe.hwnd = t.hwnd;
            probe.message = WM_TIMER;
            if (Matches(probe, hWnd, first, last)) best = &t;
        }
        if (best) {
            *out = MSG{};
            out->hwnd = best->hwnd;
            out->message = WM_TIMER;
            out->wParam = best->id;
            out->lParam = best->proc;
            out->time = GetTickCount();
            if (flags & PM_REMOVE) {
                best->due = now + best->interval;
                best->flagged = false;
            }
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
// (infinite when deadline is 0), following termination requests and running the
// calls sent to it (before looking at ready() when sentFirst). Returns ready().
template <class Ready>
bool WaitOnQueue(Queue& q, uint64_t deadline, Ready ready, bool sentFirst = true) {
    TerminationWaker waker([&q] {
        std::lock_guard<std::mutex> guard(q.m);
        q.woken = true;
        Notify(q);
    });
    struct Waiting {
        Queue& q;
        ~Waiting() {
            std::lock_guard<std::mutex> guard(q.m);
            q.waiting = false;
            q.lastLook = ClockNowMs();
        }
    } waiting{q};
    for (;;) {
        TerminationPoint();
        std::unique_lock<std::mutex> lock(q.m);
        q.waiting = true;
        if (sentFirst && !q.sent.empty()) {
            lock.unlock();
            DeliverSent(q);
            continue;
        }
        if (ready()) return true;
        if (!q.sent.empty()) {
            lock.unlock();
            DeliverSent(q);
            continue;
        }
        if (q.woken) {
            q.woken = false;
            continue;
        }
        // Whatever shortens the wait wakes it (messages, calls, timers set, the
        // clock's speed changed); it still looks now and then.
        auto slice = std::chrono::nanoseconds(std::chrono::seconds(10));
        uint64_t now = ClockNowMs();
        if (deadline) {
            if (now >= deadline) return false;
            slice = std::min(slice, ClockToReal(deadline - now));
        }
        if (uint64_t next = q.UntilNextTimer()) slice = std::min(slice, ClockToReal(next));
        // ready() may take a message: its answer must not be asked twice.
        bool got = false;
        q.cv.wait_for(lock, slice, [&] { return q.woken || !q.sent.empty() || (got = ready()); });
        if (got) return true;
    }
}

void Looked(Queue& q) {
    std::lock_guard<std::mutex> guard(q.m);
    q.lastLook = ClockNowMs();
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
    DeliverSent(q);
    std::lock_guard<std::mutex> guard(q.m);
    q.lastLook = ClockNowMs();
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
    Looked(q);
    bool any = (flags & MWMO_INPUTAVAILABLE) != 0;
    // Sent calls are run here unless the caller wants to hear of them.
    bool deliver = (mask & QS_SENDMESSAGE) == 0;
    auto input = [&] {
        // Current() first: a timer coming due counts as new from this look on.
        DWORD current = q.Current();
        return ((any ? current : (q.changed & current)) & mask) != 0;
    };
    bool infinite = ms == INFINITE;
    uint64_t deadline = infinite ? 0 : ClockNowMs() + ms;
    for (;;) {
        // Read before looking, so that whatever changes after the look ends the wait below.
        uint32_t seen = __atomic_load_n(&q.changes, __ATOMIC_SEQ_CST);
        if (n > 0) {
            DWORD r = WaitForMultipleObjects(n, handles, FALSE, 0);
            if (r != WAIT_TIMEOUT) return r;
        }
        if (deliver) DeliverSent(q);
        {
            std::lock_guard<std::mutex> guard(q.m);
            if (input()) return WAIT_OBJECT_0 + n;
        }
        uint64_t now = ClockNowMs();
        if (!infinite && now >= deadline) return WAIT_TIMEOUT;
        if (n == 0) {
            // deadline 0 stands for "no deadline" in WaitOnQueue.
            if (WaitOnQueue(q, infinite ? 0 : std::max<uint64_t>(deadline, 1), input, deliver))
                return WAIT_OBJECT_0;
            return WAIT_TIMEOUT;
        }
        if (WordWaits()) {
            uint64_t wait = infinite ? INFINITE : deadline - now;
            {
                std::lock_guard<std::mutex> guard(q.m);
                if (uint64_t next = q.UntilNextTimer()) wait = std::min(wait, next);
            }
            // Counted before the sleep reads the word: a change made after it wakes it.
            struct Counted {
                std::atomic<int>& n;
                explicit Counted(std::atomic<int>& c) : n(c) { n.fetch_add(1); }
                ~Counted() { n.fetch_sub(1); }
            } counted(q.changeWaiters);
            DWORD r = WaitForObjectsOrWord(n, handles,
                                           static_cast<DWORD>(std::min<uint64_t>(wait, INFINITE)),
                                           &q.changes, seen);
            if (r != WAIT_TIMEOUT && r != WAIT_OBJECT_0 + n) return r;
            continue;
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
    Notify(*q);
    return TRUE;
}

bool ThreadHasQueue(DWORD threadId) { return threadId && FindQueue(threadId) != nullptr; }

void EnsureThreadQueue() { MyQueue(); }

void SetDispatchHook(DispatchHook hook) {
    Registry& r = Reg();
    std::lock_guard<std::mutex> guard(r.hookMutex);
    r.dispatch = std::move(hook);
}

BOOL SendToThread(DWORD threadId, std::function<LRESULT()> call, DWORD timeoutMs, bool abortIfHung,
                  LRESULT* result) {
    if (result) *result = 0;
    std::shared_ptr<Queue> target = threadId ? FindQueue(threadId) : nullptr;
    if (!target) return FailWith(ERROR_INVALID_THREAD_ID);
    Queue& me = MyQueue();
    auto s = std::make_shared<SentCall>();
    s->call = std::move(call);
    s->reply = tlsHolder.queue;
    {
        std::lock_guard<std::mutex> guard(target->m);
        if (target->closed) return FailWith(ERROR_INVALID_THREAD_ID);
        if (abortIfHung && !target->waiting && ClockNowMs() - target->lastLook > kHungMs)
            return FailWith(ERROR_TIMEOUT);
        target->sent.push_back(s);
        target->changed |= QS_SENDMESSAGE;
    }
    Notify(*target);
    // A call not yet started is withdrawn when the sender stops waiting (time-out or
    // termination): its parameters may live on the sender's stack.
    struct Withdraw {
        std::shared_ptr<Queue>& target;
        std::shared_ptr<SentCall>& s;
        ~Withdraw() {
            std::lock_guard<std::mutex> guard(target->m);
            auto it = std::find(target->sent.begin(), target->sent.end(), s);
            if (it != target->sent.end()) target->sent.erase(it);
        }
    } withdraw{target, s};
    uint64_t deadline = 0;
    if (timeoutMs != INFINITE) deadline = std::max<uint64_t>(ClockNowMs() + timeoutMs, 1);
    bool done = WaitOnQueue(me, deadline, [&] { return s->done; });
    if (!done) return FailWith(ERROR_TIMEOUT);
    if (s->dropped) return FailWith(ERROR_INVALID_THREAD_ID);
    if (result) *result = s->result;
    return TRUE;
}

BOOL NotifyThread(DWORD threadId, std::function<void()> call) {
    std::shared_ptr<Queue> target = threadId ? FindQueue(threadId) : nullptr;
    if (!target) return FailWith(ERROR_INVALID_THREAD_ID);
    auto s = std::make_shared<SentCall>();
    s->call = [c = std::move(call)]() -> LRESULT {
        c();
        return 0;
    };
    {
        std::lock_guard<std::mutex> guard(target->m);
        if (target->closed) return FailWith(ERROR_INVALID_THREAD_ID);
        target->sent.push_back(std::move(s));
        target->changed |= QS_SENDMESSAGE;
    }
    Notify(*target);
    return TRUE;
}

void DeliverSentCalls() {
    Queue& q = MyQueue();
    Looked(q);
    DeliverSent(q);
}

bool HandlingSentCall() { return tlsHandlingSent > 0; }

UINT_PTR SetQueueTimer(DWORD threadId, HWND hwnd, UINT_PTR id, UINT elapseMs, LPARAM proc) {
    std::shared_ptr<Queue> q = threadId ? FindQueue(threadId) : nullptr;
    if (!q) {
        FailWith(ERROR_INVALID_THREAD_ID);
        return 0;
    }
    uint64_t interval = std::clamp<uint64_t>(elapseMs, kTimerMinMs, kTimerMaxMs);
    {
        std::lock_guard<std::mutex> guard(q->m);
        auto find = [&](UINT_PTR wanted) {
            return std::find_if(q->timers.begin(), q->timers.end(),
                                [&](const Timer& t) { return t.hwnd == hwnd && t.id == wanted; });
        };
        auto it = find(id);
        if (!hwnd && (id == 0 || it == q->timers.end())) {
            // Thread timers get ids of their own, never 0.
            static std::atomic<UINT_PTR> next{0};
            do {
                id = next.fetch_add(1) % 0x7FFF + 1;
            } while (find(id) != q->timers.end());
            it = q->timers.end();
        }
        Timer t{hwnd, id, interval, ClockNowMs() + interval, proc, false};
        if (it != q->timers.end())
            *it = t;
        else
            q->timers.push_back(t);
        q->woken = true;  // a waiting owner measures its wait again
    }
    Notify(*q);
    return id;
}

bool KillQueueTimer(DWORD threadId, HWND hwnd, UINT_PTR id) {
    std::shared_ptr<Queue> q = threadId ? FindQueue(threadId) : nullptr;
    if (!q) return false;
    std::lock_guard<std::mutex> guard(q->m);
    auto it = std::find_if(q->timers.begin(), q->timers.end(),
                           [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    if (it == q->timers.end()) return false;
    q->timers.erase(it);
    return true;
}

void ForgetWindowMessages(DWORD threadId, HWND hwnd) {
    std::shared_ptr<Queue> q = threadId ? FindQueue(threadId) : nullptr;
    if (!q || !hwnd) return;
    std::lock_guard<std::mutex> guard(q->m);
    std::erase_if(q->posted, [&](const MSG& m) { return m.hwnd == hwnd; });
    std::erase_if(q->timers, [&](const Timer& t) { return t.hwnd == hwnd; });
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
    Notify(q);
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
    WaitOnQueue(q, 0, [&] {
        DWORD current = q.Current();  // first: it marks timers coming due as new
        return (q.changed & current) != 0;
    });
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
    LRESULT result = 0;
    if (ui::DispatchToWindow(*lpMsg, wide, &result)) return result;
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
