// Where windows are: positions, sizes and z-order, coordinates between windows and
// the screen, and showing and hiding.
#include <algorithm>

#include "PaintHooks.h"  // painting hooks (drawing layer)
#include "WindowTable.h"
#include "plat/Errno.h"
#include "win32/errors.h"

namespace plat::ui {

// Changes and reports the stored position, size, order and visibility of windows. MoveWindow and
// SetWindowPos both go through SetPos, which announces the change, stores it, has ReorderLocked
// place the window among its siblings and then announces the result; ShowWindow changes the
// visible, minimized and maximized style bits by its own path. The coordinate functions add up
// positions along the parent chain, because a window's x and y are relative to its parent. The
// shared window state is read and written under its one mutex, which is released before a window
// is notified, since a handler may call back into these functions.
void ReorderLocked(State& s, Window& w, HWND after) {
    std::vector<HWND>& list = SiblingsLocked(s, w);
    // The window leaves the list first, so the positions computed below are indexes into a list
    // without it and can be used for the insertion as they stand.
    Unlink(list, w.hwnd);
    bool topLevel = &list == &s.top;
    size_t at = 0;
    // Children have no topmost band: HWND_TOPMOST and HWND_NOTOPMOST put a child at the front just
    // as HWND_TOP does, and its extended style stays as it was.
    if (!topLevel) {
        if (after == HWND_BOTTOM) {
            at = list.size();
        } else if (after != HWND_TOP && after != HWND_TOPMOST && after != HWND_NOTOPMOST) {
            auto it = std::find(list.begin(), list.end(), after);
            // Index 0 is the front. A sibling at index 2 gives 3, directly behind it; a handle
            // that is not in this list gives 0.
            at = it == list.end() ? 0 : static_cast<size_t>(it - list.begin()) + 1;
        }
        list.insert(list.begin() + static_cast<ptrdiff_t>(at), w.hwnd);
        return;
    }
    if (after == HWND_TOPMOST) {
        w.exStyle |= WS_EX_TOPMOST;
        at = 0;
    } else if (after == HWND_NOTOPMOST) {
        w.exStyle &= ~static_cast<DWORD>(WS_EX_TOPMOST);
        // The topmost bit is cleared and the window goes to the head of the ordinary windows, just
        // behind the topmost ones.
        at = FirstNonTopmostLocked(s);
    } else if (after == HWND_BOTTOM) {
        // Going to the bottom also costs a window its topmost bit; otherwise a topmost window
        // would end up behind ordinary ones and break the two bands.
        w.exStyle &= ~static_cast<DWORD>(WS_EX_TOPMOST);
        at = list.size();
    } else if (after == HWND_TOP) {
        at = (w.exStyle & WS_EX_TOPMOST) ? 0 : FirstNonTopmostLocked(s);
    } else {
        auto it = std::find(list.begin(), list.end(), after);
        at = it == list.end() ? 0 : static_cast<size_t>(it - list.begin()) + 1;
        // A window stays in its band.
        size_t band = FirstNonTopmostLocked(s);
        // With one topmost window the band border is 1: a topmost window asked to go behind index
        // 2 gets min(3, 1) = 1, and an ordinary one asked to go to the front gets max(0, 1) = 1.
        at = (w.exStyle & WS_EX_TOPMOST) ? std::min(at, band) : std::max(at, band);
    }
    list.insert(list.begin() + static_cast<ptrdiff_t>(at), w.hwnd);
}

namespace {

BOOL SetPos(HWND h, HWND after, int x, int y, int cx, int cy, UINT flags) {
    WindowPtr w = Get(h);
    if (!w) return FALSE;
    State& s = S();
    WINDOWPOS pos{h, after, x, y, cx, cy, flags};
    {
        std::lock_guard<std::mutex> guard(s.m);
        // The fields the caller asked to leave alone are filled with the current values, so the
        // handler of WM_WINDOWPOSCHANGING sees real numbers and storing them later changes
        // nothing.
        if (flags & SWP_NOMOVE) {
            pos.x = w->x;
            pos.y = w->y;
        }
        if (flags & SWP_NOSIZE) {
            pos.cx = w->cx;
            pos.cy = w->cy;
        }
    }
    // The handler gets a pointer to pos and may alter it, so from here on pos counts and not the
    // arguments. The lock is not held during the call.
    if (!(flags & SWP_NOSENDCHANGING))
        Notify(w, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
    bool showChanged = false;
    {
        std::lock_guard<std::mutex> guard(s.m);
        // The handler may have destroyed the window while the lock was free.
        if (!w->alive) return FALSE;
        // A move or resize to the present values is marked as none, so the default procedure sends
        // no WM_MOVE or WM_SIZE for it.
        if (pos.x == w->x && pos.y == w->y) pos.flags |= SWP_NOMOVE;
        if (pos.cx == w->cx && pos.cy == w->cy) pos.flags |= SWP_NOSIZE;
        w->x = pos.x;
        w->y = pos.y;
        w->cx = std::max(pos.cx, 0);
        w->cy = std::max(pos.cy, 0);
        if (!(pos.flags & SWP_NOZORDER)) ReorderLocked(s, *w, pos.hwndInsertAfter);
        bool visible = (w->style & WS_VISIBLE) != 0;
        if ((pos.flags & SWP_SHOWWINDOW) && !visible) {
            w->style |= WS_VISIBLE;
            showChanged = true;
        } else if ((pos.flags & SWP_HIDEWINDOW) && visible) {
            w->style &= ~static_cast<DWORD>(WS_VISIBLE);
            showChanged = true;
        }
    }
    // Showing a visible window or hiding a hidden one is no change, so the flags are removed
    // before WM_WINDOWPOSCHANGED reports them.
    if (!showChanged) pos.flags &= ~static_cast<UINT>(SWP_SHOWWINDOW | SWP_HIDEWINDOW);
    Notify(w, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
    if (showChanged) WindowShown(h, (pos.flags & SWP_SHOWWINDOW) != 0);  // painting hook
    return TRUE;
}

}  // namespace
}  // namespace plat::ui

// ---- Win32 ------------------------------------------------------------------------------

using namespace plat;
using namespace plat::ui;

BOOL WINAPI GetWindowRect(HWND hWnd, LPRECT lpRect) {
    WindowPtr w = Get(hWnd);
    if (!w) return FALSE;
    if (!lpRect) return FailWith(ERROR_NOACCESS);
    State& s = S();
    std::lock_guard<std::mutex> guard(s.m);
    LONG x = w->x, y = w->y;
    // The lock is held over the whole walk, so no ancestor moves halfway through. A child at (10,
    // 20) in a parent at (100, 50) starts at (110, 70) on the screen.
    for (WindowPtr p = FindLocked(s, w->parent); p; p = FindLocked(s, p->parent)) {
        x += p->x;
        y += p->y;
    }
    *lpRect = RECT{x, y, x + w->cx, y + w->cy};
    return TRUE;
}

// The client area is as large as the window itself: no frame or caption is subtracted, which
// matches ClientOrigin using the window's own corner.
BOOL WINAPI GetClientRect(HWND hWnd, LPRECT lpRect) {
    WindowPtr w = Get(hWnd);
    if (!w) return FALSE;
    if (!lpRect) return FailWith(ERROR_NOACCESS);
    State& s = S();
    std::lock_guard<std::mutex> guard(s.m);
    *lpRect = RECT{0, 0, w->cx, w->cy};
    return TRUE;
}

namespace {

// Where a window's client area starts on the screen (the desktop and null: the
// screen itself). Null when the window does not exist.
bool ClientOrigin(HWND h, POINT* origin) {
    *origin = POINT{0, 0};
    if (!h) return true;
    WindowPtr w = Get(h);
    if (!w) return false;
    State& s = S();
    std::lock_guard<std::mutex> guard(s.m);
    // The origin stays (0, 0) here, whatever position is stored for the desktop.
    if (h == s.desktop) return true;
    LONG x = w->x, y = w->y;
    for (WindowPtr p = FindLocked(s, w->parent); p; p = FindLocked(s, p->parent)) {
        x += p->x;
        y += p->y;
    }
    *origin = POINT{x, y};
    return true;
}

}  // namespace

BOOL WINAPI ClientToScreen(HWND hWnd, LPPOINT lpPoint) {
    POINT origin;
    // ClientOrigin takes null for the screen, so a null handle has to be turned away before it is
    // called.
    if (!hWnd) return FailWith(ERROR_INVALID_WINDOW_HANDLE);
    if (!ClientOrigin(hWnd, &origin)) return FALSE;
    if (!lpPoint) return FailWith(ERROR_NOACCESS);
    lpPoint->x += origin.x;
    lpPoint->y += origin.y;
    return TRUE;
}

BOOL WINAPI ScreenToClient(HWND hWnd, LPPOINT lpPoint) {
    POINT origin;
    if (!hWnd) return FailWith(ERROR_INVALID_WINDOW_HANDLE);
    if (!ClientOrigin(hWnd, &origin)) return FALSE;
    if (!lpPoint) return FailWith(ERROR_NOACCESS);
    lpPoint->x -= origin.x;
    lpPoint->y -= origin.y;
    return TRUE;
}

int WINAPI MapWindowPoints(HWND hWndFrom, HWND hWndTo, LPPOINT lpPoints, UINT cPoints) {
    POINT from, to;
    if (!ClientOrigin(hWndFrom, &from) || !ClientOrigin(hWndTo, &to)) return 0;
    // The shift is the same for every point. From an origin at (100, 50) to one at (30, 70) it is
    // (70, -20).
    LONG dx = from.x - to.x, dy = from.y - to.y;
    if (cPoints && !lpPoints) {
        FailWith(ERROR_NOACCESS);
        return 0;
    }
    for (UINT i = 0; i < cPoints; ++i) {
        lpPoints[i].x += dx;
        lpPoints[i].y += dy;
    }
    // The low word is dx and the high word dy, each cut to 16 bits, so -20 comes back as 0xFFEC.
    // Equal origins give 0, the same value as a failure.
    return static_cast<int>(MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy)));
}

BOOL WINAPI MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL) {
    // SWP_NOZORDER is what makes the null handle harmless: null equals HWND_TOP and would
    // otherwise raise the window.
    return SetPos(hWnd, nullptr, X, Y, nWidth, nHeight, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL WINAPI SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy,
                         UINT uFlags) {
    return SetPos(hWnd, hWndInsertAfter, X, Y, cx, cy, uFlags);
}

// The result tells whether the window was visible before, not whether the call succeeded.
BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow) {
    if (nCmdShow < SW_HIDE || nCmdShow > SW_FORCEMINIMIZE) return FailWith(ERROR_INVALID_PARAMETER);
    WindowPtr w = Get(hWnd);
    if (!w) return FALSE;
    State& s = S();
    bool was;
    {
        std::lock_guard<std::mutex> guard(s.m);
        was = (w->style & WS_VISIBLE) != 0;
    }
    bool show = nCmdShow != SW_HIDE;
    // WM_SHOWWINDOW goes out before the style changes, and only when visibility is about to
    // change; minimizing a visible window sends none.
    if (show != was) Notify(w, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    {
        std::lock_guard<std::mutex> guard(s.m);
        constexpr DWORD kState = WS_MINIMIZE | WS_MAXIMIZE;
        switch (nCmdShow) {
            case SW_HIDE:
                // The minimized and maximized bits survive hiding, so a later SW_SHOW brings the
                // window back in the same state.
                w->style &= ~static_cast<DWORD>(WS_VISIBLE);
                break;
            case SW_SHOWMINIMIZED:
            case SW_MINIMIZE:
            case SW_SHOWMINNOACTIVE:
            case SW_FORCEMINIMIZE:
                // Both state bits are cleared before one is set, so a window does not become
                // minimized and maximized at once.
                w->style = (w->style & ~kState) | WS_MINIMIZE | WS_VISIBLE;
                break;
            case SW_SHOWMAXIMIZED:
                w->style = (w->style & ~kState) | WS_MAXIMIZE | WS_VISIBLE;
                break;
            case SW_SHOWNORMAL:
            case SW_RESTORE:
            case SW_SHOWDEFAULT:
                w->style = (w->style & ~kState) | WS_VISIBLE;
                break;
            default:
                w->style |= WS_VISIBLE;
                break;
        }
    }
    if (show != was) plat::ui::WindowShown(hWnd, show);  // painting hook
    return was ? TRUE : FALSE;
}

BOOL WINAPI IsWindowVisible(HWND hWnd) {
    State& s = S();
    std::lock_guard<std::mutex> guard(s.m);
    WindowPtr w = FindLocked(s, hWnd);
    if (!w) return FALSE;
    // One hidden ancestor is enough for FALSE, even when the window has its own WS_VISIBLE bit.
    for (; w; w = FindLocked(s, w->parent))
        if (!(w->style & WS_VISIBLE)) return FALSE;
    return TRUE;
}

BOOL WINAPI IsIconic(HWND hWnd) {
    WindowPtr w = Find(hWnd);
    return w && (GetWindowLongW(hWnd, GWL_STYLE) & WS_MINIMIZE) ? TRUE : FALSE;
}

BOOL WINAPI IsZoomed(HWND hWnd) {
    WindowPtr w = Find(hWnd);
    return w && (GetWindowLongW(hWnd, GWL_STYLE) & WS_MAXIMIZE) ? TRUE : FALSE;
}
