// Sending and posting to windows (broadcasts included), registered messages and
// timers.
#include <optional>

#include "WindowDirectory.h"
#include "WindowPorts.h"
#include "WindowTable.h"
#include "plat/Ansi.h"
#include "plat/Errno.h"
#include "plat/MessageQueue.h"
#include "machine/Unicode.h"
#include "machine/Windows.h"
#include "win32/errors.h"
#include "win32/process.h"

namespace plat::ui {

// Routes a message by where its target lives. A window of the calling thread has its procedure
// called at once, one of another thread of this process gets the call through that thread, and one
// of another process is reached through DeliverAcross. Sending waits for the answer, notifying and
// posting do not. Window handles are looked up again when a queued call finally runs, so a window
// destroyed in the meantime is skipped. Registered message numbers live in the shared state under
// s.m, and timers in the thread queues.
bool SendTo(const WindowPtr& w, UINT msg, WPARAM wp, LPARAM lp, bool wide, DWORD timeoutMs,
            bool abortIfHung, LRESULT* result) {
    *result = 0;
    if (w->tid == GetCurrentThreadId()) {
        *result = CallProcHere(w, msg, wp, lp, wide);
        return true;
    }
    if (w->tid == 0) return true;  // the desktop answers nothing
    HWND h = w->hwnd;
    // The call carries the handle, not the window, and looks it up on the owner thread. If the
    // window was destroyed while the call waited, the sender gets 0.
    auto call = [h, msg, wp, lp, wide]() -> LRESULT {
        WindowPtr target = Find(h);
        return target ? CallProcHere(target, msg, wp, lp, wide) : 0;
    };
    if (SendToThread(w->tid, call, timeoutMs, abortIfHung, result)) return true;
    // The owner thread ended: so did the window.
    if (GetLastError() == ERROR_INVALID_THREAD_ID) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
}

// Waits without limit. A send that fails also gives 0, as SendTo clears the result first, so
// callers cannot tell it from an answer of 0.
LRESULT CallProc(const WindowPtr& w, UINT msg, WPARAM wp, LPARAM lp, bool callerWide) {
    LRESULT r = 0;
    SendTo(w, msg, wp, lp, callerWide, INFINITE, false, &r);
    return r;
}

LRESULT Notify(const WindowPtr& w, UINT msg, WPARAM wp, LPARAM lp) {
    return CallProc(w, msg, wp, lp, true);
}

namespace {

// A window of another process of the root; null with ERROR_INVALID_WINDOW_HANDLE
// when there is none of either.
std::optional<ForeignWindow> Other(HWND h) {
    // The process's own windows are not found here, so callers try Find first.
    std::optional<ForeignWindow> other = FindOtherWindow(h);
    if (!other) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return other;
}

LRESULT Send(HWND h, UINT msg, WPARAM wp, LPARAM lp, bool wide) {
    if (h == HWND_BROADCAST) {
        for (const WindowPtr& w : TopLevelWindows()) CallProc(w, msg, wp, lp, wide);
        return 0;
    }
    WindowPtr w = Find(h);
    if (!w) {
        // Another process's window answers within the bound, else 0 (last error set).
        std::optional<ForeignWindow> other = Other(h);
        LRESULT r = 0;
        if (other)
            DeliverAcross(*other, PortOp::Send, msg, wp, lp, wide, kAcrossProcessesMs, false, &r);
        return r;
    }
    return CallProc(w, msg, wp, lp, wide);
}

LRESULT SendTimeout(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT flags, UINT timeout,
                    PDWORD_PTR result, bool wide) {
    // Cleared before anything can fail, so a caller that ignores the return value reads 0 and not
    // an old value.
    if (result) *result = 0;
    bool hung = (flags & SMTO_ABORTIFHUNG) != 0;
    if (h == HWND_BROADCAST) {
        // Windows are asked one after another, each with the full timeout. Three windows of other
        // threads that do not answer within 1000 ms can hold the caller for about 3 seconds. The
        // answers are dropped and the broadcast reports TRUE regardless.
        for (const WindowPtr& w : TopLevelWindows()) {
            LRESULT r;
            SendTo(w, msg, wp, lp, wide, timeout, hung, &r);
        }
        return TRUE;
    }
    WindowPtr w = Find(h);
    LRESULT r = 0;
    if (!w) {
        std::optional<ForeignWindow> other = Other(h);
        if (!other || !DeliverAcross(*other, PortOp::Send, msg, wp, lp, wide, timeout, hung, &r))
            return 0;
        if (result) *result = static_cast<DWORD_PTR>(r);
        return TRUE;
    }
    if (!SendTo(w, msg, wp, lp, wide, timeout, hung, &r)) {
        return 0;
    }
    if (result) *result = static_cast<DWORD_PTR>(r);
    return TRUE;
}

// Windows of the calling thread are handled before this returns; for other threads the call is
// only handed over, and its answer is lost. TRUE for windows of this process therefore does not
// mean that the message was handled.
BOOL SendNotify(HWND h, UINT msg, WPARAM wp, LPARAM lp, bool wide) {
    std::vector<WindowPtr> targets;
    if (h == HWND_BROADCAST) {
        targets = TopLevelWindows();
    } else {
        WindowPtr w = Find(h);
        if (!w) {
            std::optional<ForeignWindow> other = Other(h);
            return other && DeliverAcross(*other, PortOp::Notify, msg, wp, lp, wide, 0, false,
                                          nullptr)
                       ? TRUE
                       : FALSE;
        }
        targets.push_back(w);
    }
    for (const WindowPtr& w : targets) {
        if (w->tid == GetCurrentThreadId()) {
            CallProcHere(w, msg, wp, lp, wide);
            continue;
        }
        HWND target = w->hwnd;
        // The pointer arguments are captured as they are, so what they point to must live until
        // the other thread has run the call.
        NotifyThread(w->tid, [target, msg, wp, lp, wide] {
            if (WindowPtr tw = Find(target)) CallProcHere(tw, msg, wp, lp, wide);
        });
    }
    return TRUE;
}

BOOL Post(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    // With no window the message goes to the caller's own queue as a thread message.
    if (!h) return PostToThread(GetCurrentThreadId(), nullptr, msg, wp, lp);
    if (h == HWND_BROADCAST) {
        for (const WindowPtr& w : TopLevelWindows()) PostToThread(w->tid, w->hwnd, msg, wp, lp);
        return TRUE;
    }
    WindowPtr w = Find(h);
    if (!w) {
        std::optional<ForeignWindow> other = Other(h);
        return other && DeliverAcross(*other, PortOp::Post, msg, wp, lp, false, 0, false, nullptr)
                   ? TRUE
                   : FALSE;
    }
    if (!w->tid) return TRUE;  // the desktop takes and ignores it
    return PostToThread(w->tid, h, msg, wp, lp);
}

// The same name gives the same number for as long as the state lives. Lookup and insertion share
// one lock, so two threads registering a name at once cannot get two numbers.
UINT RegisterMessage(std::u16string_view name) {
    if (name.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    State& s = S();
    std::lock_guard<std::mutex> guard(s.m);
    std::u16string key = Fold(name);
    auto it = s.messages.find(key);
    if (it != s.messages.end()) return it->second;
    // The last number given is 0xFFFF. After that new names fail, while names already registered
    // are still found above.
    if (s.nextAtom > 0xFFFF) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    UINT id = s.nextAtom++;
    s.messages.emplace(std::move(key), id);
    return id;
}

}  // namespace

}  // namespace plat::ui

namespace plat {

// Asks each top-level window in turn, giving up early on hung threads, and records an entry even
// for those that did not answer. Their result is 0 with answered false.
std::vector<BroadcastAnswer> Broadcast(UINT msg, WPARAM wParam, LPARAM lParam, DWORD timeoutMs) {
    std::vector<BroadcastAnswer> answers;
    for (const auto& w : ui::TopLevelWindows()) {
        LRESULT r = 0;
        bool ok = ui::SendTo(w, msg, wParam, lParam, true, timeoutMs, true, &r);
        answers.push_back({w->hwnd, r, ok});
    }
    return answers;
}

bool BroadcastDenied(UINT msg, const std::vector<BroadcastAnswer>& answers) {
    for (const BroadcastAnswer& a : answers) {
        // Silence is not a refusal. Without this check a window that timed out on
        // WM_QUERYENDSESSION would count as denying it, since its result of 0 equals FALSE.
        if (!a.answered) continue;
        // These two messages are refused by the special value BROADCAST_QUERY_DENY, so a plain 0
        // does not deny them, unlike WM_QUERYENDSESSION below.
        if ((msg == WM_POWERBROADCAST || msg == WM_DEVICECHANGE) &&
            a.result == BROADCAST_QUERY_DENY)
            return true;
        if (msg == WM_QUERYENDSESSION && a.result == FALSE) return true;
    }
    return false;
}

}  // namespace plat

// ---- Win32 ------------------------------------------------------------------------------

using namespace plat;
using namespace plat::ui;

UINT WINAPI RegisterWindowMessageA(LPCSTR lpString) {
    if (!lpString) return static_cast<UINT>(FailWith(ERROR_INVALID_PARAMETER));
    return RegisterMessage(AnsiToWide(lpString));
}

UINT WINAPI RegisterWindowMessageW(LPCWSTR lpString) {
    if (!lpString) return static_cast<UINT>(FailWith(ERROR_INVALID_PARAMETER));
    return RegisterMessage(WideView(lpString));
}

LRESULT WINAPI SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    return Send(hWnd, Msg, wParam, lParam, false);
}

LRESULT WINAPI SendMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    return Send(hWnd, Msg, wParam, lParam, true);
}

LRESULT WINAPI SendMessageTimeoutA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam, UINT fuFlags,
                                   UINT uTimeout, PDWORD_PTR lpdwResult) {
    return SendTimeout(hWnd, Msg, wParam, lParam, fuFlags, uTimeout, lpdwResult, false);
}

LRESULT WINAPI SendMessageTimeoutW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam, UINT fuFlags,
                                   UINT uTimeout, PDWORD_PTR lpdwResult) {
    return SendTimeout(hWnd, Msg, wParam, lParam, fuFlags, uTimeout, lpdwResult, true);
}

BOOL WINAPI SendNotifyMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    return SendNotify(hWnd, Msg, wParam, lParam, false);
}

BOOL WINAPI SendNotifyMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    return SendNotify(hWnd, Msg, wParam, lParam, true);
}

BOOL WINAPI InSendMessage(void) { return HandlingSentCall() ? TRUE : FALSE; }

BOOL WINAPI PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    return Post(hWnd, Msg, wParam, lParam);
}

BOOL WINAPI PostMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    return Post(hWnd, Msg, wParam, lParam);
}

UINT_PTR WINAPI SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc) {
    auto proc = reinterpret_cast<LPARAM>(lpTimerFunc);
    if (!hWnd) {
        // A timer without a window lives in the calling thread's queue, which may not exist yet if
        // the thread has made no window.
        EnsureThreadQueue();
        return SetQueueTimer(GetCurrentThreadId(), nullptr, nIDEvent, uElapse, proc);
    }
    WindowPtr w = Get(hWnd);
    if (!w) return 0;
    // A timer can be set only by the thread that owns the window.
    if (w->tid != GetCurrentThreadId()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return 0;
    }
    UINT_PTR id = SetQueueTimer(w->tid, hWnd, nIDEvent, uElapse, proc);
    return id ? id : 1;
}

BOOL WINAPI KillTimer(HWND hWnd, UINT_PTR uIDEvent) {
    DWORD tid = GetCurrentThreadId();
    if (hWnd) {
        WindowPtr w = Get(hWnd);
        if (!w) return FALSE;
        // The timer is kept in the queue of the window's owner thread, so that queue is searched,
        // whichever thread calls. Without a window it is the caller's own.
        tid = w->tid;
    }
    return KillQueueTimer(tid, hWnd, uIDEvent) ? TRUE : FALSE;
}
