// The window tree: parents, owners, children and siblings, finding and enumerating
// windows.
#include <algorithm>

#include "WindowDirectory.h"
#include "WindowPorts.h"
#include "WindowTable.h"
#include "plat/Ansi.h"
#include "plat/Errno.h"
#include "machine/Unicode.h"
#include "win32/errors.h"
#include "win32/process.h"

#ifndef ERROR_INVALID_GW_COMMAND
// Answers questions about how windows are related and changes a window's parent, with the table's
// lock held while it reads or relinks the tree. Searches and enumerations go through this
// process's windows first and then, at top level, through the list of windows of other processes.
// Enumerations copy the handles or window pointers out under the lock and call the callback after
// releasing it, so a callback may itself create, move or destroy windows. The A and W search
// functions differ only in how they turn their texts into folded UTF-16 before they share one
// search.
#define ERROR_INVALID_GW_COMMAND 1418L
#endif
#ifndef ERROR_CONTROL_ID_NOT_FOUND
#define ERROR_CONTROL_ID_NOT_FOUND 1421L
#endif

namespace plat::ui {
namespace {

// A null title matches any window. The title passed in must be folded already, since only the
// window's own text is folded here.
bool TitleMatches(const Window& w, const std::u16string* folded) {
    return !folded || Fold(w.text) == *folded;
}

HWND FindIn(HWND parent, HWND after, const ClassKey& cls, const std::u16string* title) {
    State& s = S();
    std::lock_guard<std::mutex> guard(s.m);
    // The list pointer stays valid without holding the parent, because the table's map keeps the
    // parent alive while the lock is held.
    std::vector<HWND>* list = &s.top;
    if (parent == HWND_MESSAGE) {
        list = &s.messageOnly;
    } else if (parent && parent != s.desktop) {
        WindowPtr p = FindLocked(s, parent);
        if (!p) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        list = &p->children;
    }
    auto it = list->begin();
    // The search resumes behind `after`, which must be in this very list; a window with another
    // parent ends the search with null.
    if (after) {
        it = std::find(list->begin(), list->end(), after);
        if (it == list->end()) return nullptr;
        ++it;
    }
    for (; it != list->end(); ++it) {
        WindowPtr w = FindLocked(s, *it);
        if (!w) continue;
        // An invalid key, which a null class name gives, lets every class through.
        if (cls.valid && !ClassMatches(*w->cls, cls)) continue;
        if (TitleMatches(*w, title)) return w->hwnd;
    }
    return nullptr;
}

// Among the top-level windows, this process's come first, then those of the
// root's other processes (the newest first), which are matched by title alone:
// their class is not known here, so a search by class finds none of them.
HWND FindWindowCommon(HWND parent, HWND after, const ClassKey& cls, const std::u16string* title) {
    const bool topLevel = !parent || parent == GetDesktopWindow();
    // When `after` belongs to another process, this process's windows have all been passed
    // already, so the local search is skipped. Find takes the lock itself, so it must be called
    // here while the lock is free.
    const bool afterForeign = topLevel && after && !Find(after) && FindOtherWindow(after);
    if (!afterForeign) {
        HWND found = FindIn(parent, after, cls, title);
        // Only a top-level search by title alone goes on to the other processes.
        if (found || !topLevel || cls.valid) return found;
        if (after && !Find(after)) return nullptr;  // `after` is no window at all
    }
    // False only when resuming behind another process's window. The loop then skips entries up to
    // and including `after`, and finds nothing if `after` has left the list meanwhile.
    bool past = !afterForeign;
    for (const ForeignWindow& w : OtherProcessesWindows()) {
        if (!past) {
            past = w.hwnd == after;
            continue;
        }
        if (!title || Fold(w.title) == *title) return w.hwnd;
    }
    return nullptr;
}

// Lists a window's descendants, each parent before its children. With children A and B, where A
// has a child A1, the result is A, A1, B.
std::vector<HWND> Descendants(HWND parent) {
    State& s = S();
    std::lock_guard<std::mutex> guard(s.m);
    std::vector<HWND> out;
    std::vector<HWND> stack;
    auto pushChildren = [&](const std::vector<HWND>& list) {
        // Pushed in reverse so that the topmost child is popped first and z-order is kept.
        for (auto it = list.rbegin(); it != list.rend(); ++it) stack.push_back(*it);
    };
    WindowPtr p = FindLocked(s, parent);
    if (!p) return out;
    pushChildren(ChildrenLocked(s, *p));
    // For the desktop only the top-level windows are listed, without their children.
    bool desktop = parent == s.desktop;
    while (!stack.empty()) {
        HWND h = stack.back();
        stack.pop_back();
        WindowPtr w = FindLocked(s, h);
        if (!w) continue;
        out.push_back(h);
        if (!desktop) pushChildren(w->children);
    }
    return out;
}

}  // namespace
}  // namespace plat::ui

// ---- Win32 ------------------------------------------------------------------------------

using namespace plat;
using namespace plat::ui;

HWND WINAPI GetParent(HWND hWnd) {
    WindowPtr w = Get(hWnd);
    if (!w) return nullptr;
    State& s = S();
    std::lock_guard<std::mutex> guard(s.m);
    // A child reports its parent and a popup its owner; a window with neither style reports null
    // even if it has an owner.
    if (w->style & WS_CHILD) return w->parent;
    if (w->style & WS_POPUP) return w->owner;
    return nullptr;
}

HWND WINAPI SetParent(HWND hWndChild, HWND hWndNewParent) {
    WindowPtr w = Get(hWndChild);
    if (!w) return nullptr;
    State& s = S();
    std::lock_guard<std::mutex> guard(s.m);
    WindowPtr np;
    bool messageOnly = hWndNewParent == HWND_MESSAGE;
    if (hWndNewParent && !messageOnly && hWndNewParent != s.desktop) {
        np = FindLocked(s, hWndNewParent);
        if (!np) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        // Refuses a window as its own parent or under one of its descendants. Such a loop would
        // make the walks up the parent links run forever.
        if (np == w || IsDescendantLocked(s, hWndChild, hWndNewParent)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
    }
    HWND old = w->parent ? w->parent : s.desktop;
    // The window must leave its old list before parent and messageOnly change, since
    // SiblingsLocked picks the list from those two fields.
    Unlink(SiblingsLocked(s, *w), hWndChild);
    w->parent = np ? np->hwnd : nullptr;
    w->messageOnly = messageOnly;
    if (np)
        np->children.insert(np->children.begin(), hWndChild);
    else if (messageOnly)
        s.messageOnly.insert(s.messageOnly.begin(), hWndChild);
    else
        s.top.insert(
            s.top.begin() +
                static_cast<ptrdiff_t>((w->exStyle & WS_EX_TOPMOST) ? 0 : FirstNonTopmostLocked(s)),
            hWndChild);
    // Other processes see the top-level windows only.
    bool topLevel = !np && !messageOnly;
    // `listed` records whether the window was entered, so it is neither entered twice nor taken
    // out without having been entered.
    if (topLevel && !w->listed) {
        OpenWindowPort();
        w->listed = ListWindow(hWndChild, w->tid, w->text);
    } else if (!topLevel && w->listed) {
        UnlistWindow(hWndChild);
        w->listed = false;
    }
    return old;
}

HWND WINAPI GetWindow(HWND hWnd, UINT uCmd) {
    WindowPtr w = Get(hWnd);
    if (!w) return nullptr;
    State& s = S();
    std::lock_guard<std::mutex> guard(s.m);
    // GW_CHILD, GW_OWNER and GW_ENABLEDPOPUP are numbered above GW_HWNDPREV, so they must be
    // handled before the range check below.
    if (uCmd == GW_CHILD) {
        auto& list = ChildrenLocked(s, *w);
        return list.empty() ? nullptr : list.front();
    }
    if (uCmd == GW_OWNER) return w->owner;
    if (uCmd == GW_ENABLEDPOPUP) return nullptr;
    if (uCmd > GW_HWNDPREV) {
        SetLastError(ERROR_INVALID_GW_COMMAND);
        return nullptr;
    }
    // The desktop is in no sibling list: it is its own first and last, with nothing before or
    // behind it.
    if (hWnd == s.desktop) return uCmd <= GW_HWNDLAST ? hWnd : nullptr;
    auto& list = SiblingsLocked(s, *w);
    auto it = std::find(list.begin(), list.end(), hWnd);
    // Past this point the list holds at least this window, so front and back are valid.
    if (it == list.end()) return nullptr;
    switch (uCmd) {
        case GW_HWNDFIRST:
            return list.front();
        case GW_HWNDLAST:
            return list.back();
        case GW_HWNDNEXT:
            return std::next(it) == list.end() ? nullptr : *std::next(it);
        default:
            return it == list.begin() ? nullptr : *std::prev(it);
    }
}

HWND WINAPI GetTopWindow(HWND hWnd) {
    // Null stands for the desktop, whose first child is the highest top-level window.
    if (!hWnd) hWnd = S().desktop;
    return GetWindow(hWnd, GW_CHILD);
}

HWND WINAPI GetDesktopWindow(void) { return S().desktop; }

HWND WINAPI GetDlgItem(HWND hDlg, int nIDDlgItem) {
    WindowPtr w = Get(hDlg);
    if (!w) return nullptr;
    State& s = S();
    std::lock_guard<std::mutex> guard(s.m);
    // Looks at direct children only; where an id is used twice, the one higher in z-order wins.
    for (HWND c : w->children) {
        WindowPtr cw = FindLocked(s, c);
        if (cw && static_cast<int>(cw->id) == nIDDlgItem) return c;
    }
    SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
    return nullptr;
}

int WINAPI GetDlgCtrlID(HWND hWnd) {
    WindowPtr w = Get(hWnd);
    if (!w) return 0;
    State& s = S();
    std::lock_guard<std::mutex> guard(s.m);
    return (w->style & WS_CHILD) ? static_cast<int>(w->id) : 0;
}

BOOL WINAPI IsChild(HWND hWndParent, HWND hWnd) {
    State& s = S();
    std::lock_guard<std::mutex> guard(s.m);
    WindowPtr w = FindLocked(s, hWnd);
    // Each link on the way up must have WS_CHILD, so a popup ends the walk and owners are not
    // followed.
    while (w && (w->style & WS_CHILD) && w->parent) {
        if (w->parent == hWndParent) return TRUE;
        w = FindLocked(s, w->parent);
    }
    return FALSE;
}

HWND WINAPI FindWindowA(LPCSTR lpClassName, LPCSTR lpWindowName) {
    return FindWindowExA(nullptr, nullptr, lpClassName, lpWindowName);
}

HWND WINAPI FindWindowW(LPCWSTR lpClassName, LPCWSTR lpWindowName) {
    return FindWindowExW(nullptr, nullptr, lpClassName, lpWindowName);
}

HWND WINAPI FindWindowExA(HWND hWndParent, HWND hWndChildAfter, LPCSTR lpszClass,
                          LPCSTR lpszWindow) {
    std::u16string title = lpszWindow ? Fold(AnsiToWide(lpszWindow)) : std::u16string();
    return FindWindowCommon(hWndParent, hWndChildAfter, KeyA(lpszClass),
                            lpszWindow ? &title : nullptr);
}

HWND WINAPI FindWindowExW(HWND hWndParent, HWND hWndChildAfter, LPCWSTR lpszClass,
                          LPCWSTR lpszWindow) {
    std::u16string title = lpszWindow ? Fold(WideView(lpszWindow)) : std::u16string();
    return FindWindowCommon(hWndParent, hWndChildAfter, KeyW(lpszClass),
                            lpszWindow ? &title : nullptr);
}

BOOL WINAPI EnumWindows(WNDENUMPROC lpEnumFunc, LPARAM lParam) {
    if (!lpEnumFunc) return FailWith(ERROR_INVALID_PARAMETER);
    // This process's windows in their z-order, then those of the root's other
    // processes, the newest first.
    for (const WindowPtr& w : TopLevelWindows())
        if (IsWindow(w->hwnd) && !lpEnumFunc(w->hwnd, lParam)) return FALSE;
    for (const ForeignWindow& w : OtherProcessesWindows())
        if (IsWindow(w.hwnd) && !lpEnumFunc(w.hwnd, lParam)) return FALSE;
    return TRUE;
}

BOOL WINAPI EnumChildWindows(HWND hWndParent, WNDENUMPROC lpEnumFunc, LPARAM lParam) {
    if (!hWndParent) return EnumWindows(lpEnumFunc, lParam);
    if (!lpEnumFunc) return FailWith(ERROR_INVALID_PARAMETER);
    for (HWND h : Descendants(hWndParent))
        if (IsWindow(h) && !lpEnumFunc(h, lParam)) return FALSE;
    return TRUE;
}

BOOL WINAPI EnumThreadWindows(DWORD dwThreadId, WNDENUMPROC lpfn, LPARAM lParam) {
    if (!lpfn) return FailWith(ERROR_INVALID_PARAMETER);
    bool any = false;
    for (const WindowPtr& w : TopLevelWindows()) {
        if (w->tid != dwThreadId || !IsWindow(w->hwnd)) continue;
        // Set before the callback runs, so TRUE means that at least one window was found and none
        // of the callbacks stopped the walk.
        any = true;
        if (!lpfn(w->hwnd, lParam)) return FALSE;
    }
    return any ? TRUE : FALSE;
}

DWORD WINAPI GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId) {
    // Find rather than Get, because a handle missing from this table may still belong to another
    // process; the error is set only after both look-ups fail.
    if (WindowPtr w = Find(hWnd)) {
        if (lpdwProcessId) *lpdwProcessId = GetCurrentProcessId();
        return w->tid;
    }
    std::optional<ForeignWindow> other = FindOtherWindow(hWnd);
    if (!other) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (lpdwProcessId) *lpdwProcessId = other->pid;
    return other->tid;
}
