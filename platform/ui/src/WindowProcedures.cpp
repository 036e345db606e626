// Window procedures: calls across the A and W widths, the default procedure, and
// what DispatchMessage hands to a window.
#include <algorithm>
#include <cstring>

#include "PaintHooks.h"  // painting hooks (drawing layer)
#include "WindowDispatch.h"
#include "WindowDirectory.h"
#include "WindowTable.h"
#include "plat/Ansi.h"
#include "machine/Unicode.h"
#include "win32/process.h"
#include "win32/time.h"

namespace plat::ui {
namespace {

// Text messages cross between the A and W forms.
LRESULT CallConverted(WNDPROC proc, bool procWide, HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_SETTEXT:
            if (lp) {
                if (procWide) {
                    // The converted text lives only until the procedure returns, so a procedure
                    // that wants to keep it must copy it.
                    std::u16string t = AnsiToWide(reinterpret_cast<const char*>(lp));
                    return proc(h, msg, wp, reinterpret_cast<LPARAM>(t.c_str()));
                }
                std::string t = WideToAnsi(WideView(reinterpret_cast<const WCHAR*>(lp)));
                return proc(h, msg, wp, reinterpret_cast<LPARAM>(t.c_str()));
            }
            break;
        case WM_GETTEXT: {
            if (!lp || wp == 0) break;
            // The buffer size comes from the caller and may be huge; the temporary buffer is
            // limited to 1048576 characters.
            size_t size = std::min<size_t>(wp, 1u << 20);
            if (procWide) {
                // The caller wants ANSI bytes; the procedure gives UTF-16.
                std::u16string buf(size + 1, u'\0');
                LRESULT n = proc(h, msg, size, reinterpret_cast<LPARAM>(buf.data()));
                // The procedure's return value is not relied on: a negative count becomes 0 and
                // one above the buffer is cut to it.
                buf.resize(std::clamp<LRESULT>(n, 0, static_cast<LRESULT>(size)));
                std::string a = WideToAnsi(buf);
                // One place is kept for the terminator. With wp 4 and the text "Hello" the caller
                // gets "Hel" and a zero, and the result is 3.
                size_t count = std::min(a.size(), size - 1);
                auto* out = reinterpret_cast<char*>(lp);
                std::copy_n(a.data(), count, out);
                out[count] = '\0';
                return static_cast<LRESULT>(count);
            }
            // A character can take more than one ANSI byte, so the procedure is offered twice as
            // many bytes as the caller has characters. What is still too long is cut after the
            // conversion.
            std::string buf(size * 2 + 1, '\0');
            LRESULT n = proc(h, msg, size * 2, reinterpret_cast<LPARAM>(buf.data()));
            buf.resize(std::clamp<LRESULT>(n, 0, static_cast<LRESULT>(size * 2)));
            std::u16string t = AnsiToWide(buf);
            size_t count = std::min(t.size(), size - 1);
            auto* out = reinterpret_cast<WCHAR*>(lp);
            std::copy_n(t.data(), count, out);
            out[count] = u'\0';
            return static_cast<LRESULT>(count);
        }
        case WM_NCCREATE:
        case WM_CREATE:
            if (lp) {
                if (procWide) {
                    CREATESTRUCTW cs;
                    const auto* in = reinterpret_cast<const CREATESTRUCTA*>(lp);
                    static_assert(sizeof(CREATESTRUCTA) == sizeof(CREATESTRUCTW));
                    // The two forms differ only in the type of their string pointers, so the
                    // structure is copied whole and then the name and class are replaced. The
                    // procedure works on this copy, and changes it makes to the fields do not
                    // reach the caller's structure.
                    std::memcpy(&cs, in, sizeof cs);
                    std::u16string name = AnsiToWide(in->lpszName);
                    std::u16string cls = IsAtom(in->lpszClass) ? u"" : AnsiToWide(in->lpszClass);
                    cs.lpszName = in->lpszName ? name.c_str() : nullptr;
                    // A class given as an atom is a small number in a pointer, not an address; it
                    // is passed on unchanged and never read as text.
                    cs.lpszClass = IsAtom(in->lpszClass) ? reinterpret_cast<LPCWSTR>(in->lpszClass)
                                                         : cls.c_str();
                    return proc(h, msg, wp, reinterpret_cast<LPARAM>(&cs));
                }
                CREATESTRUCTA cs;
                const auto* in = reinterpret_cast<const CREATESTRUCTW*>(lp);
                std::memcpy(&cs, in, sizeof cs);
                std::string name = WideToAnsi(WideView(in->lpszName));
                std::string cls = IsAtom(in->lpszClass) ? "" : WideToAnsi(WideView(in->lpszClass));
                cs.lpszName = in->lpszName ? name.c_str() : nullptr;
                cs.lpszClass =
                    IsAtom(in->lpszClass) ? reinterpret_cast<LPCSTR>(in->lpszClass) : cls.c_str();
                return proc(h, msg, wp, reinterpret_cast<LPARAM>(&cs));
            }
            break;
        default:
            break;
    }
    // Other messages, and text messages with a null pointer, have nothing to convert and go
    // through as they are.
    return proc(h, msg, wp, lp);
}

}  // namespace

// Runs the window's procedure on the current thread, so choosing the right thread is up to the
// caller. The procedure and its width are read together under the lock, because a subclass may
// replace both; the lock is released before the call, since the procedure may call back into
// functions that take it. A destroyed window answers 0.
LRESULT CallProcHere(const WindowPtr& w, UINT msg, WPARAM wp, LPARAM lp, bool callerWide) {
    WNDPROC proc;
    bool procWide;
    {
        State& s = S();
        std::lock_guard<std::mutex> guard(s.m);
        if (!w->alive) return 0;
        proc = w->proc;
        procWide = w->wide;
    }
    if (!proc) return 0;
    if (procWide == callerWide) return proc(w->hwnd, msg, wp, lp);
    return CallConverted(proc, procWide, w->hwnd, msg, wp, lp);
}

namespace {

// Default handling for both widths: wide says whether text in the parameters is UTF-16 or ANSI,
// while the window's own text is kept in UTF-16. The lock is taken only around the stored fields,
// not around Notify, Destroy or the painting hook.
LRESULT DefProc(HWND h, UINT msg, WPARAM wp, LPARAM lp, bool wide) {
    WindowPtr w = Find(h);
    if (!w) return 0;
    State& s = S();
    switch (msg) {
        case WM_NCCREATE: {
            // Reading the structure as the W form is enough for both widths, as the layouts agree;
            // only the name pointer is cast back for ANSI callers.
            const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lp);
            if (cs && cs->lpszName && !IsAtom(cs->lpszName)) {
                std::u16string t = wide ? std::u16string(WideView(cs->lpszName))
                                        : AnsiToWide(reinterpret_cast<LPCSTR>(cs->lpszName));
                std::lock_guard<std::mutex> guard(s.m);
                w->text = std::move(t);
                // A listed window has its title in the listing as well. Both are changed under the
                // same lock, so they stay in step.
                if (w->listed) SetListedTitle(w->hwnd, w->text);
            }
            // A window without a name succeeds too: FALSE for WM_NCCREATE would stop its creation.
            return TRUE;
        }
        case WM_SETTEXT: {
            // A null pointer sets an empty text. The conversion is done before the lock is taken.
            std::u16string t = !lp    ? std::u16string()
                               : wide ? std::u16string(WideView(reinterpret_cast<LPCWSTR>(lp)))
                                      : AnsiToWide(reinterpret_cast<LPCSTR>(lp));
            std::lock_guard<std::mutex> guard(s.m);
            w->text = std::move(t);
            if (w->listed) SetListedTitle(w->hwnd, w->text);
            return TRUE;
        }
        case WM_GETTEXT: {
            if (!lp || wp == 0) return 0;
            std::u16string t;
            {
                std::lock_guard<std::mutex> guard(s.m);
                // Working on a copy lets the conversion and the write to the caller's buffer
                // happen without the lock.
                t = w->text;
            }
            if (wide) {
                // wp counts the terminator, and it is not 0 here, so wp - 1 cannot wrap around.
                size_t n = std::min<size_t>(t.size(), wp - 1);
                auto* out = reinterpret_cast<WCHAR*>(lp);
                std::copy_n(t.data(), n, out);
                out[n] = u'\0';
                return static_cast<LRESULT>(n);
            }
            std::string a = WideToAnsi(t);
            size_t n = std::min<size_t>(a.size(), wp - 1);
            auto* out = reinterpret_cast<char*>(lp);
            std::copy_n(a.data(), n, out);
            out[n] = '\0';
            return static_cast<LRESULT>(n);
        }
        case WM_GETTEXTLENGTH: {
            std::lock_guard<std::mutex> guard(s.m);
            // The length is in the caller's units, so an ANSI caller gets bytes, which can be more
            // than the number of UTF-16 units.
            return static_cast<LRESULT>(wide ? w->text.size() : WideToAnsi(w->text).size());
        }
        case WM_CLOSE:
            Destroy(h);
            return 0;
        // WM_SIZE and WM_MOVE are made here from the flags SetPos left in the structure. A
        // procedure that handles WM_WINDOWPOSCHANGED without passing it on therefore gets neither
        // from this step.
        case WM_WINDOWPOSCHANGED: {
            const auto* pos = reinterpret_cast<const WINDOWPOS*>(lp);
            if (!pos) return 0;
            if (!(pos->flags & SWP_NOSIZE)) {
                DWORD style;
                {
                    std::lock_guard<std::mutex> guard(s.m);
                    style = w->style;
                }
                WPARAM kind = (style & WS_MINIMIZE)   ? SIZE_MINIMIZED
                              : (style & WS_MAXIMIZE) ? SIZE_MAXIMIZED
                                                      : SIZE_RESTORED;
                Notify(w, WM_SIZE, kind, MAKELPARAM(pos->cx, pos->cy));
            }
            // The coordinates are packed into 16 bits each, so an x of -5 travels as 0xFFFB and
            // must be read back as signed.
            if (!(pos->flags & SWP_NOMOVE)) Notify(w, WM_MOVE, 0, MAKELPARAM(pos->x, pos->y));
            return 0;
        }
        case WM_QUERYENDSESSION:
            return TRUE;
        case WM_NOTIFYFORMAT:
            // A control asks in which width its parent wants notifications.
            if (lp == NF_QUERY) return wide ? NFR_UNICODE : NFR_ANSI;
            return 0;
        default: {
            LRESULT painted = 0;  // painting hook: WM_PAINT, WM_ERASEBKGND, WM_CTLCOLOR*
            if (DefPaintMessage(h, msg, wp, lp, &painted)) return painted;
            return 0;
        }
    }
}

}  // namespace

bool DispatchToWindow(const MSG& msg, bool wide, LRESULT* result) {
    // A timer with a callback is served before the window is looked up, so it needs no window; its
    // result is 0.
    if (msg.message == WM_TIMER && msg.lParam) {
        auto proc = reinterpret_cast<TIMERPROC>(msg.lParam);
        proc(msg.hwnd, WM_TIMER, msg.wParam, GetTickCount());
        *result = 0;
        return true;
    }
    WindowPtr w = Find(msg.hwnd);
    // False means only that the window is gone, and *result is then left untouched. A window of
    // another thread is not called from here: the message counts as handled, with the result 0.
    if (!w) return false;
    *result = w->tid == GetCurrentThreadId()
                  ? CallProcHere(w, msg.message, msg.wParam, msg.lParam, wide)
                  : 0;
    return true;
}

}  // namespace plat::ui

// ---- Win32 ------------------------------------------------------------------------------

using namespace plat;
using namespace plat::ui;

// The A and W entry points differ only in the width they report to DefProc.
LRESULT WINAPI DefWindowProcA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    return DefProc(hWnd, Msg, wParam, lParam, false);
}

LRESULT WINAPI DefWindowProcW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    return DefProc(hWnd, Msg, wParam, lParam, true);
}

namespace {

// A subclass passes a message on in its own width; the procedure it replaced
// gets it in that procedure's width (a procedure the window never had is taken
// to be of the caller's width).
LRESULT CallPrevious(WNDPROC prev, HWND h, UINT msg, WPARAM wp, LPARAM lp, bool callerWide) {
    if (!prev) return 0;
    bool procWide = callerWide;
    if (WindowPtr w = Find(h)) {
        // The lock ends with this block, before the procedure is called, as that procedure may
        // need it itself.
        std::lock_guard<std::mutex> guard(S().m);
        if (prev == w->proc) {
            procWide = w->wide;
        } else {
            // The window's former procedures are remembered with their widths. If one was
            // installed more than once, the last matching entry decides.
            for (const auto& [proc, wide] : w->replacedProcs) {
                if (proc == prev) procWide = wide;
            }
        }
    }
    if (procWide == callerWide) return prev(h, msg, wp, lp);
    // For example, an ANSI subclass over a wide procedure passes WM_SETTEXT on with ANSI text, and
    // the wide procedure receives it as UTF-16.
    return CallConverted(prev, procWide, h, msg, wp, lp);
}

}  // namespace

LRESULT WINAPI CallWindowProcA(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam,
                               LPARAM lParam) {
    return CallPrevious(lpPrevWndFunc, hWnd, Msg, wParam, lParam, false);
}

LRESULT WINAPI CallWindowProcW(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam,
                               LPARAM lParam) {
    return CallPrevious(lpPrevWndFunc, hWnd, Msg, wParam, lParam, true);
}
