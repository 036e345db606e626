// Painting: each window's update region, WM_PAINT when a thread looks at its
// queue, BeginPaint/EndPaint, and the default handling of the painting messages.
// The painting lock is taken under the message queue's lock (TakePaintMessage),
// so it is never held while calling anything that may take a queue's lock or the
// window table's.
#include <algorithm>
#include <map>
#include <mutex>

#include "GdiInternal.h"
#include "PaintHooks.h"
#include "WindowTable.h"
#include "plat/Errno.h"
#include "plat/MessageQueue.h"
#include "win32/errors.h"
#include "win32/process.h"
#include "win32/time.h"

using namespace plat::gdi;

namespace {

// One window's pending paint work. The thread id is noted at each invalidation so that
// TakePaintMessage can pick its thread's windows without asking the window table. WM_PAINT is due
// while update has rectangles or internal is set; erase asks the next BeginPaint to send
// WM_ERASEBKGND.
struct PaintState {
    DWORD tid = 0;
    Region update;
    bool erase = false;
    bool internal = false;  // RDW_INTERNALPAINT: WM_PAINT without an update region
};

// State shared by all threads, guarded by m. An entry in windows is made by Invalidate and stays,
// possibly empty, until WindowGone; a window without one has nothing to paint. A window without an
// entry in shapes has no region set.
struct Painting {
    std::mutex m;
    std::map<HWND, PaintState> windows;
    std::map<HWND, Region> shapes;  // SetWindowRgn
};

// Allocated once and never destroyed, so threads still running during process exit can keep using
// it.
Painting& P() {
    static Painting* p = new Painting;
    return *p;
}

Region ClientRegion(HWND hwnd) {
    RECT rc{};
    GetClientRect(hwnd, &rc);
    return RectRegion(rc.left, rc.top, rc.right, rc.bottom);
}

POINT Origin(HWND hwnd) {
    RECT rc{};
    GetWindowRect(hwnd, &rc);
    return POINT{rc.left, rc.top};
}

// Lists the direct children up front, so callers can send messages or recurse without walking
// sibling links that may change meanwhile.
std::vector<HWND> Children(HWND hwnd) {
    std::vector<HWND> out;
    for (HWND c = GetWindow(hwnd, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) out.push_back(c);
    return out;
}

// RDW_NOCHILDREN wins over RDW_ALLCHILDREN. With neither flag the parent's style decides: children
// are included unless it has WS_CLIPCHILDREN.
bool IncludeChildren(HWND hwnd, UINT flags) {
    if (flags & RDW_NOCHILDREN) return false;
    if (flags & RDW_ALLCHILDREN) return true;
    return !(GetWindowLongW(hwnd, GWL_STYLE) & WS_CLIPCHILDREN);
}

// Adds area (client coordinates; null: all of it) to the window's update region,
// then to its children's where it covers them.
void Invalidate(HWND hwnd, const Region* area, bool erase, UINT flags) {
    // A hidden window collects no update region, and neither do its children, because the
    // recursion ends here too.
    if (!IsWindowVisible(hwnd)) return;
    Region client = ClientRegion(hwnd);
    // Clipping to the client area keeps out parts that could not be painted. For a child that the
    // parent's area misses, the result is empty and the recursion stops there.
    Region add = area ? CombineRegions(*area, client, RGN_AND) : client;
    DWORD tid = GetWindowThreadProcessId(hwnd, nullptr);
    bool wake = false;
    // With RDW_INTERNALPAINT the state is recorded even when the area is empty, since WM_PAINT is
    // then due without any region.
    if (!add.rects.empty() || (flags & RDW_INTERNALPAINT)) {
        std::lock_guard<std::mutex> guard(P().m);
        PaintState& st = P().windows[hwnd];
        bool before = !st.update.rects.empty() || st.internal;
        st.tid = tid;
        st.update = CombineRegions(st.update, add, RGN_OR);
        // A pending erase is kept when a later call does not ask for one. An empty area asks for
        // none, as there would be nothing to erase.
        st.erase = st.erase || (erase && !add.rects.empty());
        st.internal = st.internal || (flags & RDW_INTERNALPAINT);
        // Only the step from nothing pending to something pending needs a wake-up; after that the
        // owner finds WM_PAINT at its next look anyway. The wake-up is an empty call, sent below
        // once the painting lock is released, which makes a sleeping owner run its queue check
        // again.
        wake = !before;
    }
    // A thread waiting in GetMessage looks at its queue again.
    if (wake && tid != GetCurrentThreadId()) plat::NotifyThread(tid, [] {});
    if (add.rects.empty() || !IncludeChildren(hwnd, flags)) return;
    POINT origin = Origin(hwnd);
    for (HWND c : Children(hwnd)) {
        POINT co = Origin(c);
        Region part = add;
        // Moves the area from the parent's coordinates to the child's. With origins at (100, 50)
        // and (110, 70) the shift is (-10, -20), so a left edge at 15 becomes 5.
        OffsetRegion(part, origin.x - co.x, origin.y - co.y);
        // Internal paint is meant for the named window alone, so the flag is not handed down; the
        // children get only the area.
        Invalidate(c, &part, erase, flags & ~static_cast<UINT>(RDW_INTERNALPAINT));
    }
}

// Takes area (null: everything) off the update region, and creates no entry for a window that has
// none. Children are visited only with RDW_ALLCHILDREN, whatever the parent's style says, unlike
// in Invalidate.
void Validate(HWND hwnd, const Region* area, UINT flags) {
    {
        std::lock_guard<std::mutex> guard(P().m);
        auto it = P().windows.find(hwnd);
        if (it != P().windows.end()) {
            PaintState& st = it->second;
            st.update = area ? CombineRegions(st.update, *area, RGN_DIFF) : Region{};
            // With nothing left to paint, a remembered erase would wrongly carry over to the next
            // invalidation that does not ask for one.
            if (st.update.rects.empty()) st.erase = false;
            // Validating just a part leaves an internal paint request standing unless
            // RDW_NOINTERNALPAINT is given.
            if (!area || (flags & RDW_NOINTERNALPAINT)) st.internal = false;
        }
    }
    if (!(flags & RDW_ALLCHILDREN)) return;
    POINT origin = Origin(hwnd);
    for (HWND c : Children(hwnd)) {
        if (!area) {
            Validate(c, nullptr, flags);
            continue;
        }
        POINT co = Origin(c);
        Region part = *area;
        OffsetRegion(part, origin.x - co.x, origin.y - co.y);
        Validate(c, &part, flags);
    }
}

// The lock is released on return, which UpdateNow relies on: the WM_PAINT handler it calls goes
// into BeginPaint, which takes the same non-recursive mutex.
bool NeedsPaint(HWND hwnd) {
    std::lock_guard<std::mutex> guard(P().m);
    auto it = P().windows.find(hwnd);
    return it != P().windows.end() && (!it->second.update.rects.empty() || it->second.internal);
}

// Sends WM_PAINT directly, past the message queue, to the parent first and then down the tree. A
// handler may destroy windows, so each listed child is checked again before its turn.
void UpdateNow(HWND hwnd, bool children) {
    if (NeedsPaint(hwnd)) SendMessageW(hwnd, WM_PAINT, 0, 0);
    if (!children) return;
    for (HWND c : Children(hwnd))
        if (IsWindow(c)) UpdateNow(c, true);
}

// Only this process's windows are painted here: another process paints its own.
BOOL CheckWindow(HWND hwnd) {
    if (!plat::ui::Find(hwnd)) return plat::FailWith(ERROR_INVALID_WINDOW_HANDLE);
    return TRUE;
}

// Copies the region while holding the drawing objects' lock, so the caller works on its own copy
// and need not hold that lock together with the painting lock. Returns false, with out untouched,
// if the handle is no region.
bool RegionFrom(HRGN hrgn, Region* out) {
    std::lock_guard<std::mutex> guard(Lock());
    ObjectPtr o = FindKindLocked(hrgn, Kind::Region);
    if (!o) return false;
    *out = o->region;
    return true;
}

std::vector<HWND> TopLevel() {
    std::vector<HWND> out;
    for (const plat::ui::WindowPtr& w : plat::ui::TopLevelWindows()) out.push_back(w->hwnd);
    return out;
}

}  // namespace

namespace plat::ui {

// Runs with the caller's queue lock held, so it reads only the recorded state and calls no window
// functions. Nothing is consumed, even for PM_REMOVE: the same WM_PAINT is returned again until
// BeginPaint or a validation clears the state. With several windows due, the first in handle order
// is chosen.
bool TakePaintMessage(HWND filter, UINT first, UINT last, MSG* out) {
    // A range of 0 to 0 means no filter; otherwise it must contain WM_PAINT (0x000F). A keyboard
    // range such as 0x0100 to 0x0108 finds nothing here.
    if (!(first == 0 && last == 0) && (WM_PAINT < first || WM_PAINT > last)) return false;
    // The handle -1 asks for messages that belong to no window, and WM_PAINT always belongs to
    // one.
    if (filter == reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1))) return false;
    DWORD me = GetCurrentThreadId();
    std::lock_guard<std::mutex> guard(P().m);
    for (auto& [hwnd, st] : P().windows) {
        if (st.tid != me || (st.update.rects.empty() && !st.internal)) continue;
        if (filter && filter != hwnd) continue;
        *out = MSG{};
        out->hwnd = hwnd;
        out->message = WM_PAINT;
        out->time = GetTickCount();
        return true;
    }
    return false;
}

bool DefPaintMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM, LRESULT* result) {
    switch (msg) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            // The empty BeginPaint/EndPaint pair matters: BeginPaint clears the update region,
            // without which WM_PAINT would be retrieved endlessly.
            if (BeginPaint(hwnd, &ps)) EndPaint(hwnd, &ps);
            *result = 0;
            return true;
        }
        case WM_ERASEBKGND: {
            WCHAR name[256];
            WNDCLASSW wc{};
            *result = 0;
            // Without a class brush the result stays 0, which BeginPaint passes on as fErase TRUE:
            // the background is still to be drawn.
            if (!GetClassNameW(hwnd, name, 256) || !GetClassInfoW(nullptr, name, &wc) ||
                !wc.hbrBackground)
                return true;
            RECT rc;
            GetClientRect(hwnd, &rc);
            *result = FillRect(reinterpret_cast<HDC>(wParam), &rc, wc.hbrBackground) ? 1 : 0;
            return true;
        }
        case WM_CTLCOLORMSGBOX:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC: {
            HDC hdc = reinterpret_cast<HDC>(wParam);
            // The text background and the returned brush use the same system colour, so text
            // blends into the control: the window colour for edit and list boxes, the face colour
            // for the rest.
            int back =
                (msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX) ? COLOR_WINDOW : COLOR_3DFACE;
            SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
            SetBkColor(hdc, GetSysColor(back));
            *result = reinterpret_cast<LRESULT>(GetSysColorBrush(back));
            return true;
        }
        default:
            return false;
    }
}

void WindowShown(HWND hwnd, bool visible) {
    if (visible) {
        Invalidate(hwnd, nullptr, true, 0);
        return;
    }
    // Hidden windows are not painted; showing them again repaints them whole.
    Validate(hwnd, nullptr, RDW_ALLCHILDREN);
}

// Without this, TakePaintMessage could go on returning WM_PAINT for the destroyed window, and a
// later window with the same handle would inherit its state.
void WindowGone(HWND hwnd) {
    {
        std::lock_guard<std::mutex> guard(P().m);
        P().windows.erase(hwnd);
        P().shapes.erase(hwnd);
    }
    ForgetWindowDrawing(hwnd);
}

}  // namespace plat::ui

HDC WINAPI BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint) {
    if (!lpPaint) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (!CheckWindow(hWnd)) return nullptr;
    Region update;
    bool erase = false;
    {
        std::lock_guard<std::mutex> guard(P().m);
        auto it = P().windows.find(hWnd);
        if (it != P().windows.end()) {
            // The pending state is taken and cleared before any drawing or erasing, so whatever is
            // invalidated while painting counts as new and brings another WM_PAINT.
            update = std::move(it->second.update);
            it->second.update = Region{};
            erase = it->second.erase;
            it->second.erase = false;
            it->second.internal = false;
        }
    }
    RECT client{};
    GetClientRect(hWnd, &client);
    HDC hdc = CreateDcFor(hWnd, DcType::Paint, &client);
    RECT box = RegionBox(update);
    IntersectClipRect(hdc, box.left, box.top, box.right, box.bottom);
    StartPaintRecords(hWnd);
    *lpPaint = PAINTSTRUCT{};
    lpPaint->hdc = hdc;
    lpPaint->rcPaint = box;
    // Sent after the lock is released, since the handler may invalidate or validate windows. A
    // nonzero answer means the background was erased, hence the inverted fErase.
    if (erase)
        lpPaint->fErase =
            SendMessageW(hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0) ? FALSE : TRUE;
    return hdc;
}

// Leaves the update region alone, as BeginPaint has already cleared it; areas invalidated since
// then stay pending. The DC from BeginPaint is invalid afterwards.
BOOL WINAPI EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint) {
    if (!lpPaint) return plat::FailWith(ERROR_INVALID_PARAMETER);
    FinishPaintRecords(hWnd);
    DestroyDc(lpPaint->hdc, DcType::Paint);
    return TRUE;
}

BOOL WINAPI InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase) {
    UINT flags = RDW_INVALIDATE | (bErase ? RDW_ERASE : 0);
    return RedrawWindow(hWnd, lpRect, nullptr, flags);
}

BOOL WINAPI InvalidateRgn(HWND hWnd, HRGN hRgn, BOOL bErase) {
    UINT flags = RDW_INVALIDATE | (bErase ? RDW_ERASE : 0);
    return RedrawWindow(hWnd, nullptr, hRgn, flags);
}

BOOL WINAPI ValidateRect(HWND hWnd, const RECT* lpRect) {
    return RedrawWindow(hWnd, lpRect, nullptr, RDW_VALIDATE | RDW_NOCHILDREN);
}

BOOL WINAPI ValidateRgn(HWND hWnd, HRGN hRgn) {
    return RedrawWindow(hWnd, nullptr, hRgn, RDW_VALIDATE | RDW_NOCHILDREN);
}

BOOL WINAPI UpdateWindow(HWND hWnd) {
    if (!CheckWindow(hWnd)) return FALSE;
    UpdateNow(hWnd, true);
    return TRUE;
}

BOOL WINAPI RedrawWindow(HWND hWnd, const RECT* lprcUpdate, HRGN hrgnUpdate, UINT flags) {
    if (!hWnd) {
        // The handles are listed first; a window destroyed by painting along the way fails
        // CheckWindow on its turn, and the others are still handled.
        for (HWND h : TopLevel()) RedrawWindow(h, lprcUpdate, hrgnUpdate, flags | RDW_ALLCHILDREN);
        return TRUE;
    }
    if (!CheckWindow(hWnd)) return FALSE;
    Region area;
    const Region* pa = nullptr;
    // A region takes precedence over a rectangle. With neither, pa stays null, which stands for
    // the whole client area.
    if (hrgnUpdate) {
        if (!RegionFrom(hrgnUpdate, &area)) return plat::FailWith(ERROR_INVALID_HANDLE);
        pa = &area;
    } else if (lprcUpdate) {
        area = RectRegion(lprcUpdate->left, lprcUpdate->top, lprcUpdate->right, lprcUpdate->bottom);
        pa = &area;
    }
    // For RDW_INTERNALPAINT alone the area itself is passed, not pa: when no area was given it is
    // empty and only the internal flag gets set, whereas null would invalidate the whole window.
    if (flags & RDW_INVALIDATE)
        Invalidate(hWnd, pa, (flags & RDW_ERASE) != 0, flags);
    else if (flags & RDW_INTERNALPAINT)
        Invalidate(hWnd, &area, false, flags);
    if (flags & RDW_VALIDATE) Validate(hWnd, pa, flags);
    // Comes last so that it acts on the region as the steps above left it.
    if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) UpdateNow(hWnd, !(flags & RDW_NOCHILDREN));
    return TRUE;
}

BOOL WINAPI GetUpdateRect(HWND hWnd, LPRECT lpRect, BOOL bErase) {
    if (!CheckWindow(hWnd)) return FALSE;
    Region update;
    bool erase = false;
    {
        std::lock_guard<std::mutex> guard(P().m);
        auto it = P().windows.find(hWnd);
        if (it != P().windows.end()) {
            update = it->second.update;
            erase = it->second.erase;
            // Taking the erase request under the lock keeps the next BeginPaint from erasing a
            // second time. The update region itself stays pending.
            if (bErase) it->second.erase = false;
        }
    }
    if (lpRect) *lpRect = RegionBox(update);
    if (bErase && erase && !update.rects.empty()) {
        HDC hdc = GetDC(hWnd);
        SendMessageW(hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0);
        ReleaseDC(hWnd, hdc);
    }
    // A window with only an internal paint request reports FALSE, although WM_PAINT is due for it.
    return update.rects.empty() ? FALSE : TRUE;
}

int WINAPI GetUpdateRgn(HWND hWnd, HRGN hRgn, BOOL bErase) {
    if (!CheckWindow(hWnd)) return ERROR;
    Region update;
    {
        std::lock_guard<std::mutex> guard(P().m);
        auto it = P().windows.find(hWnd);
        if (it != P().windows.end()) update = it->second.update;
    }
    {
        // Taken only after the painting lock is released; the two locks are not nested, so no
        // order between them is needed.
        std::lock_guard<std::mutex> guard(Lock());
        ObjectPtr o = FindKindLocked(hRgn, Kind::Region);
        if (!o) {
            SetLastError(ERROR_INVALID_HANDLE);
            return ERROR;
        }
        o->region = update;
    }
    // The region was copied before this, so the result is not affected by what the WM_ERASEBKGND
    // handler invalidates or validates.
    if (bErase) GetUpdateRect(hWnd, nullptr, TRUE);
    return RegionKind(update);
}

// Stores a copy of the region as the window's shape, or removes the shape when hRgn is null. On
// success the handle leaves the object table, so the caller must not use it again. An invalid
// handle returns 0 and keeps the old shape.
int WINAPI SetWindowRgn(HWND hWnd, HRGN hRgn, BOOL bRedraw) {
    if (!CheckWindow(hWnd)) return 0;
    Region shape;
    if (hRgn) {
        std::lock_guard<std::mutex> guard(Lock());
        ObjectPtr o = FindKindLocked(hRgn, Kind::Region);
        if (!o) {
            SetLastError(ERROR_INVALID_HANDLE);
            return 0;
        }
        shape = o->region;
        // The window owns the region from now on.
        RemoveLocked(hRgn);
    }
    {
        std::lock_guard<std::mutex> guard(P().m);
        if (hRgn)
            P().shapes[hWnd] = std::move(shape);
        else
            P().shapes.erase(hWnd);
    }
    if (bRedraw) InvalidateRect(hWnd, nullptr, TRUE);
    return 1;
}

// Copies the shape into the caller's region. A window without one gives ERROR and leaves that
// region as it was.
int WINAPI GetWindowRgn(HWND hWnd, HRGN hRgn) {
    Region shape;
    {
        std::lock_guard<std::mutex> guard(P().m);
        auto it = P().shapes.find(hWnd);
        if (it == P().shapes.end()) return ERROR;
        shape = it->second;
    }
    std::lock_guard<std::mutex> guard(Lock());
    ObjectPtr o = FindKindLocked(hRgn, Kind::Region);
    if (!o) return ERROR;
    o->region = shape;
    return RegionKind(shape);
}

namespace plat {

// Returns a copy, usable without the lock. An empty result can mean either no shape or a shape
// with an empty region; the caller cannot tell them apart.
std::vector<RECT> WindowRegion(HWND hwnd) {
    std::lock_guard<std::mutex> guard(P().m);
    auto it = P().shapes.find(hwnd);
    return it == P().shapes.end() ? std::vector<RECT>{} : it->second.rects;
}

}  // namespace plat
