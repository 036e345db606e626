// Enabling windows, the foreground and active windows, and each thread's focus.
#include "WindowDirectory.h"
#include "WindowTable.h"
#include "machine/Windows.h"
#include "win32/errors.h"
#include "win32/process.h"

// ---- Win32 ------------------------------------------------------------------------------

using namespace plat;
using namespace plat::ui;

// Keeps three pieces of shared input state under s.m: the disabled bit in a window's style, the
// process's one foreground window, and a map from thread to focused window. The active window is
// not stored but worked out from the foreground window and its thread. Messages are sent with the
// mutex released, because a window procedure may call back into these functions, which lock it
// again. State read before a message is therefore checked again after it.
BOOL WINAPI EnableWindow(HWND hWnd, BOOL bEnable) {
    WindowPtr w = Get(hWnd);
    if (!w) return FALSE;
    State& s = S();
    bool wasDisabled;
    bool enable = bEnable != FALSE;
    HWND lostFocus = nullptr;
    {
        std::lock_guard<std::mutex> guard(s.m);
        wasDisabled = (w->style & WS_DISABLED) != 0;
        // Already in the wanted state, so nothing changes and no WM_ENABLE is sent. Enabling an
        // enabled window compares false with false and returns FALSE.
        if (wasDisabled == !enable) return wasDisabled ? TRUE : FALSE;
        if (enable) {
            w->style &= ~static_cast<DWORD>(WS_DISABLED);
        } else {
            w->style |= WS_DISABLED;
            auto f = s.focus.find(w->tid);
            if (f != s.focus.end() && (f->second == hWnd || IsDescendantLocked(s, hWnd, f->second)))
                lostFocus = f->second;
        }
    }
    // SetFocus locks s.m itself and changes the calling thread's entry alone, so it runs after the
    // guarded block and for a window of this thread.
    if (lostFocus && w->tid == GetCurrentThreadId()) SetFocus(nullptr);
    Notify(w, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled ? TRUE : FALSE;
}

BOOL WINAPI IsWindowEnabled(HWND hWnd) {
    WindowPtr w = Find(hWnd);
    return w && !(GetWindowLongW(hWnd, GWL_STYLE) & WS_DISABLED) ? TRUE : FALSE;
}

BOOL WINAPI SetForegroundWindow(HWND hWnd) {
    // Another process's window: the request is counted for that process to see.
    if (hWnd && !Find(hWnd) && FindOtherWindow(hWnd)) return RequestForeground(hWnd) ? TRUE : FALSE;
    WindowPtr w = Get(hWnd);
    if (!w) return FALSE;
    State& s = S();
    std::lock_guard<std::mutex> guard(s.m);
    HWND root = RootLocked(s, hWnd);
    WindowPtr r = FindLocked(s, root);
    // A child was replaced by its root above; message-only windows and the desktop are refused
    // before s.foreground changes.
    if (!r || r->messageOnly || root == s.desktop) return FALSE;
    s.foreground = root;
    ReorderLocked(s, *r, HWND_TOP);
    return TRUE;
}

namespace plat {

unsigned ForegroundRequests(HWND hWnd) { return ui::ForegroundRequestCount(hWnd); }

}  // namespace plat

HWND WINAPI GetForegroundWindow(void) {
    State& s = S();
    std::lock_guard<std::mutex> guard(s.m);
    return s.foreground;
}

HWND WINAPI GetActiveWindow(void) {
    State& s = S();
    std::lock_guard<std::mutex> guard(s.m);
    WindowPtr w = FindLocked(s, s.foreground);
    // Null when the foreground window belongs to another thread, even one of this process.
    return w && w->tid == GetCurrentThreadId() ? w->hwnd : nullptr;
}

HWND WINAPI SetFocus(HWND hWnd) {
    State& s = S();
    DWORD me = GetCurrentThreadId();
    WindowPtr w;
    HWND old;
    {
        std::lock_guard<std::mutex> guard(s.m);
        if (hWnd) {
            w = FindLocked(s, hWnd);
            if (!w) {
                SetLastError(ERROR_INVALID_WINDOW_HANDLE);
                return nullptr;
            }
            if (w->tid != me) {
                SetLastError(ERROR_ACCESS_DENIED);
                return nullptr;
            }
        }
        auto f = s.focus.find(me);
        old = f == s.focus.end() ? nullptr : f->second;
    }
    if (old == hWnd) return old;
    if (WindowPtr ow = Find(old)) Notify(ow, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hWnd), 0);
    {
        std::lock_guard<std::mutex> guard(s.m);
        // The WM_KILLFOCUS handler may have destroyed the new window meanwhile; its handle must
        // not be put back in the focus map, so the entry is erased instead.
        if (w && w->alive)
            s.focus[me] = hWnd;
        else
            s.focus.erase(me);
    }
    if (w) Notify(w, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    return old;
}

HWND WINAPI GetFocus(void) {
    State& s = S();
    std::lock_guard<std::mutex> guard(s.m);
    auto f = s.focus.find(GetCurrentThreadId());
    return f == s.focus.end() ? nullptr : f->second;
}
