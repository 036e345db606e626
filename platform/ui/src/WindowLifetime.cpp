// Creating and destroying windows, and the windows of threads that end.
#include <algorithm>

#include "PaintHooks.h"  // painting hooks (drawing layer)
#include "WindowDirectory.h"
#include "WindowPorts.h"
#include "WindowTable.h"
#include "plat/Errno.h"
#include "machine/Menus.h"
#include "plat/MessageQueue.h"
#include "win32/errors.h"
#include "win32/menus.h"
#include "win32/process.h"

namespace plat::ui {
namespace {

// Builds a window from a class and links it into the shared state, then takes it apart again in
// the reverse direction. Creation registers the window under s.m first and runs its procedure
// afterwards without the lock, so handlers can already use the handle, and may even destroy it.
// Destruction hides the window, sends WM_DESTROY from parent to children, then frees from children
// to parent. A thread that ends takes a shorter way that removes its windows without messages.
// Both ways meet in RemoveLocked, which clears what the state holds about a window.
constexpr LONG kDefaultWidth = 640;
constexpr LONG kDefaultHeight = 480;

// Destroys the windows of a thread that ends, with no messages: the thread can no
// longer run their procedures.
void DropThreadWindows(DWORD tid);

// One object per thread whose destructor runs at thread exit. While tid is 0, as on a thread that
// has created no window, it does nothing.
struct ThreadWindows {
    DWORD tid = 0;
    ~ThreadWindows() {
        if (tid) DropThreadWindows(tid);
    }
};
thread_local ThreadWindows tlsThreadWindows;

// Both callers fill this by position, so the order of the fields must match their braced lists.
// The two name pointers are untyped because wide decides whether they point to ANSI or UTF-16
// text.
struct CreateInput {
    DWORD exStyle;
    ClassKey key;
    const void* className;  // as the caller gave it, for CREATESTRUCT
    const void* windowName;
    DWORD style;
    int x, y, cx, cy;
    HWND parent;
    HMENU menu;
    HINSTANCE instance;
    LPVOID param;
    bool wide;
};

// A handle no window of this process has, unique across the root's processes
// when the root's table can be used, so that another process's window is never
// taken for one of this process.
HWND NewHandleLocked(State& s) {
    // Shared and locally numbered handles can meet in one process, so each candidate is checked
    // against the windows here and the loop tries again on a clash. The caller holds s.m until the
    // window is stored, so no other thread can take the same handle in between.
    for (;;) {
        HWND h = NewSharedHandle();
        if (!h) {
            h = reinterpret_cast<HWND>(s.nextHandle);
            s.nextHandle += 4;
        }
        if (!s.windows.count(h)) return h;
    }
}

// Returns null with nothing registered when the class or parent is not found. Once the window is
// registered, a refusal by its procedure must go through Destroy to undo the links.
HWND Create(const CreateInput& in) {
    State& s = S();
    WindowPtr w = std::make_shared<Window>();
    // Other processes reach a top-level window through the port, open before the
    // window is listed.
    if (!(in.style & WS_CHILD) && in.parent != HWND_MESSAGE) OpenWindowPort();
    {
        std::lock_guard<std::mutex> guard(s.m);
        auto cls = FindClassLocked(s, in.key);
        if (!cls) {
            SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
            return nullptr;
        }
        WindowPtr parent;
        bool messageOnly = in.parent == HWND_MESSAGE;
        if (in.parent && !messageOnly && in.parent != s.desktop) {
            parent = FindLocked(s, in.parent);
            if (!parent) {
                SetLastError(ERROR_INVALID_WINDOW_HANDLE);
                return nullptr;
            }
        }
        bool child = (in.style & WS_CHILD) != 0;
        // A child needs a real parent to be linked to; under HWND_MESSAGE it is let through and
        // kept in the message-only list.
        if (child && !parent && !messageOnly) {
            SetLastError(ERROR_TLW_WITH_WSCHILD);
            return nullptr;
        }
        w->hwnd = NewHandleLocked(s);
        w->cls = cls;
        w->proc = cls->proc;
        w->wide = cls->wide;
        // An ANSI caller gets the class's ANSI procedure when there is one; otherwise the window
        // keeps the class's own procedure and width.
        if (!in.wide && cls->procA) {
            w->proc = cls->procA;
            w->wide = false;
        }
        // The window starts hidden whatever the caller asked; ShowWindow at the end makes it
        // visible once the procedure has accepted it.
        w->style = in.style & ~static_cast<DWORD>(WS_VISIBLE);
        w->exStyle = in.exStyle;
        w->tid = GetCurrentThreadId();
        w->messageOnly = messageOnly;
        w->instance = in.instance;
        w->extra.assign(static_cast<size_t>(cls->wndExtra), 0);
        bool defaultPos = in.x == CW_USEDEFAULT;
        bool defaultSize = in.cx == CW_USEDEFAULT;
        w->x = defaultPos ? 0 : in.x;
        w->y = defaultPos ? 0 : in.y;
        // With CW_USEDEFAULT a top-level window gets 640 by 480 and a child 0 by 0. A negative
        // size such as -5 becomes 0.
        w->cx = defaultSize ? (child ? 0 : kDefaultWidth) : std::max(in.cx, 0);
        w->cy = defaultSize ? (child ? 0 : kDefaultHeight) : std::max(in.cy, 0);
        if (child && parent) {
            w->parent = parent->hwnd;
            w->id = reinterpret_cast<LONG_PTR>(in.menu);
            // Children keep their creation order, the first on top.
            parent->children.push_back(w->hwnd);
        } else {
            // The owner is always a root: a dialog given a button as its parent is owned by the
            // window that holds the button.
            if (parent) w->owner = RootLocked(s, parent->hwnd);
            if (messageOnly) {
                s.messageOnly.insert(s.messageOnly.begin(), w->hwnd);
            } else {
                // The front of s.top is the top of the order. A topmost window goes to index 0,
                // any other behind the topmost ones, so that the two groups never mix.
                size_t at = (w->exStyle & WS_EX_TOPMOST) ? 0 : FirstNonTopmostLocked(s);
                s.top.insert(s.top.begin() + static_cast<ptrdiff_t>(at), w->hwnd);
                // The result is kept so that RemoveLocked unlists only a window that the table
                // took.
                w->listed = ListWindow(w->hwnd, w->tid, u"");
            }
        }
        cls->windows++;
        s.windows[w->hwnd] = w;
    }
    EnsureThreadQueue();
    // Arms this thread's destructor, which drops whatever windows are left when the thread ends.
    tlsThreadWindows.tid = GetCurrentThreadId();

    HWND h = w->hwnd;
    CREATESTRUCTW cs{};
    cs.lpCreateParams = in.param;
    cs.hInstance = in.instance;
    cs.hMenu = in.menu;
    cs.hwndParent = in.parent;
    cs.cy = w->cy;
    cs.cx = w->cx;
    cs.y = w->y;
    cs.x = w->x;
    cs.style = static_cast<LONG>(in.style);
    cs.lpszName = static_cast<LPCWSTR>(in.windowName);
    cs.lpszClass = static_cast<LPCWSTR>(in.className);
    cs.dwExStyle = in.exStyle;
    // CREATESTRUCTA has the same layout; the pointers are the caller's, in its width.
    auto csParam = reinterpret_cast<LPARAM>(&cs);
    // A top-level window's hMenu is its menu bar.
    if (!(in.style & WS_CHILD) && in.menu) SetMenu(h, in.menu);
    // An answer of 0 to WM_NCCREATE or -1 to WM_CREATE refuses the window. The lock is not held
    // here, since the procedure may create windows of its own.
    if (!CallProc(w, WM_NCCREATE, 0, csParam, in.wide)) {
        Destroy(h);
        return nullptr;
    }
    if (CallProc(w, WM_CREATE, 0, csParam, in.wide) == -1) {
        Destroy(h);
        return nullptr;
    }
    // A handler may have destroyed the window and still returned success.
    if (!IsWindow(h)) return nullptr;
    RECT place;
    HWND parentNow;
    LONG_PTR idNow;
    {
        std::lock_guard<std::mutex> guard(s.m);
        // The right and bottom fields carry width and height here, not edges: a default top-level
        // window gives 640 and 480 to WM_SIZE.
        place = RECT{w->x, w->y, w->cx, w->cy};
        parentNow = w->parent;
        idNow = w->id;
    }
    Notify(w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(place.right, place.bottom));
    Notify(w, WM_MOVE, 0, MAKELPARAM(place.left, place.top));
    if ((in.style & WS_CHILD) && parentNow && !(in.exStyle & WS_EX_NOPARENTNOTIFY)) {
        if (WindowPtr p = Find(parentNow))
            Notify(p, WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, LOWORD(idNow)),
                   reinterpret_cast<LPARAM>(h));
    }
    if ((in.style & WS_VISIBLE) && IsWindow(h)) ShowWindow(h, SW_SHOW);
    return IsWindow(h) ? h : nullptr;
}

// Tells the parent before its children. The child list is copied after the parent's handler has
// run, so children that it destroyed are not visited, and Find skips those that go during the
// loop.
void SendDestroy(const WindowPtr& w) {
    Notify(w, WM_DESTROY, 0, 0);
    std::vector<HWND> children;
    {
        State& s = S();
        std::lock_guard<std::mutex> guard(s.m);
        children = w->children;
    }
    for (HWND c : children)
        if (WindowPtr cw = Find(c)) SendDestroy(cw);
}

// The caller holds s.m. Afterwards no sibling list, focus entry, foreground or owner field names
// the handle. Owned windows of other threads outlive their owner, which is why their owner field
// is cleared here.
void RemoveLocked(State& s, const WindowPtr& w) {
    Unlink(SiblingsLocked(s, *w), w->hwnd);
    s.windows.erase(w->hwnd);
    w->alive = false;
    if (w->listed) UnlistWindow(w->hwnd);
    w->listed = false;
    w->cls->windows--;
    if (s.foreground == w->hwnd) s.foreground = nullptr;
    auto f = s.focus.find(w->tid);
    if (f != s.focus.end() && f->second == w->hwnd) s.focus.erase(f);
    for (auto& [h, other] : s.windows)
        if (other->owner == w->hwnd) other->owner = nullptr;
}

// Works from the leaves up: each child gets WM_NCDESTROY and is removed before its parent does.
// The child list is a copy, since removing a child changes the original.
void Free(const WindowPtr& w) {
    std::vector<HWND> children;
    {
        State& s = S();
        std::lock_guard<std::mutex> guard(s.m);
        children = w->children;
    }
    for (HWND c : children)
        if (WindowPtr cw = Find(c)) Free(cw);
    Notify(w, WM_NCDESTROY, 0, 0);
    {
        State& s = S();
        std::lock_guard<std::mutex> guard(s.m);
        // The window may have been removed while WM_NCDESTROY was handled; removing it twice would
        // count the class's windows down twice.
        if (!w->alive) return;
        RemoveLocked(s, w);
    }
    ForgetWindowMessages(w->tid, w->hwnd);
    WindowGone(w->hwnd);  // painting hook
    ForgetWindowMenus(w->hwnd);
}

}  // namespace

// Gathers what it needs under the lock, then releases it before any message or nested Destroy, as
// both lock s.m again.
BOOL Destroy(HWND h) {
    WindowPtr w = Get(h);
    if (!w) return FALSE;
    State& s = S();
    std::vector<HWND> owned;
    bool notifyParent;
    HWND parent;
    LONG_PTR id;
    {
        std::lock_guard<std::mutex> guard(s.m);
        notifyParent = (w->style & WS_CHILD) && w->parent && !(w->exStyle & WS_EX_NOPARENTNOTIFY);
        parent = w->parent;
        id = w->id;
        if (w->tid != GetCurrentThreadId()) return FailWith(ERROR_ACCESS_DENIED);
        // A handler of WM_DESTROY that calls DestroyWindow on the same window ends here, with
        // success and no second round of messages.
        if (w->destroying) return TRUE;
        w->destroying = true;
        // Owned windows of the same thread go with their owner. Those of other threads are left
        // out, because Destroy refuses a window that the caller's thread does not own.
        for (auto& [oh, other] : s.windows)
            if (other->owner == h && other->tid == w->tid) owned.push_back(oh);
        // Hidden without messages; focus and foreground leave it and its children.
        w->style &= ~static_cast<DWORD>(WS_VISIBLE);
        if (s.foreground == h) s.foreground = nullptr;
        auto f = s.focus.find(w->tid);
        if (f != s.focus.end() && (f->second == h || IsDescendantLocked(s, h, f->second)))
            s.focus.erase(f);
    }
    for (HWND o : owned) Destroy(o);
    if (notifyParent) {
        if (WindowPtr p = Find(parent))
            Notify(p, WM_PARENTNOTIFY, MAKEWPARAM(WM_DESTROY, LOWORD(id)),
                   reinterpret_cast<LPARAM>(h));
    }
    SendDestroy(w);
    Free(w);
    return TRUE;
}

namespace {

// Takes the thread's windows and all their descendants, including children made by other threads.
// A window can be on the stack twice, as one of the thread's own and as a child of another; the
// alive flag lets the second visit pass.
void DropThreadWindows(DWORD tid) {
    std::vector<std::pair<DWORD, HWND>> gone;
    {
        State& s = S();
        std::lock_guard<std::mutex> guard(s.m);
        std::vector<WindowPtr> roots;
        for (auto& [h, w] : s.windows)
            if (w->tid == tid) roots.push_back(w);
        std::vector<WindowPtr> stack(roots.begin(), roots.end());
        while (!stack.empty()) {
            WindowPtr w = stack.back();
            stack.pop_back();
            if (!w->alive) continue;
            for (HWND c : w->children)
                if (WindowPtr cw = FindLocked(s, c)) stack.push_back(cw);
            RemoveLocked(s, w);
            gone.emplace_back(w->tid, w->hwnd);
        }
    }
    // The hooks run after the lock is released, from handles saved while it was held.
    for (auto& [t, h] : gone) {
        if (t != tid) ForgetWindowMessages(t, h);
        WindowGone(h);  // painting hook
    }
}

}  // namespace
}  // namespace plat::ui

// ---- Win32 ------------------------------------------------------------------------------

using namespace plat;
using namespace plat::ui;

HWND WINAPI CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle,
                            int X, int Y, int nWidth, int nHeight, HWND hWndParent, HMENU hMenu,
                            HINSTANCE hInstance, LPVOID lpParam) {
    return Create({dwExStyle, KeyA(lpClassName), lpClassName, lpWindowName, dwStyle, X, Y, nWidth,
                   nHeight, hWndParent, hMenu, hInstance, lpParam, false});
}

HWND WINAPI CreateWindowExW(DWORD dwExStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName,
                            DWORD dwStyle, int X, int Y, int nWidth, int nHeight, HWND hWndParent,
                            HMENU hMenu, HINSTANCE hInstance, LPVOID lpParam) {
    return Create({dwExStyle, KeyW(lpClassName), lpClassName, lpWindowName, dwStyle, X, Y, nWidth,
                   nHeight, hWndParent, hMenu, hInstance, lpParam, true});
}

BOOL WINAPI DestroyWindow(HWND hWnd) { return Destroy(hWnd); }

// Also true for a listed window of another running process, though such a window cannot be
// destroyed or changed from here.
BOOL WINAPI IsWindow(HWND hWnd) { return Find(hWnd) || FindOtherWindow(hWnd) ? TRUE : FALSE; }
