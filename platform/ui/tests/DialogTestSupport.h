// What the dialog and property-sheet tests share: plain "Button" and "Edit"
// classes when the layer has none of its own yet, and a log of what dialog
// procedures saw.
#pragma once

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <windows.h>
#include "win32/controls.h"

#ifndef BS_AUTOCHECKBOX
#define BS_AUTOCHECKBOX 0x00000003L
#endif
#ifndef BS_AUTORADIOBUTTON
#define BS_AUTORADIOBUTTON 0x00000009L
#endif

namespace dialogtest {

// The check state lives in the window's extra bytes at offset 0, so the class needs cbWndExtra of
// at least sizeof(LONG_PTR), which EnsureControls passes.
inline LRESULT CALLBACK PlainButtonProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_NCCREATE:
            SetWindowLongPtrW(h, 0, BST_UNCHECKED);
            // Breaks rather than returning, since a zero result from WM_NCCREATE would cancel the
            // creation of the window.
            break;
        case BM_GETCHECK:
            return GetWindowLongPtrW(h, 0);
        case BM_SETCHECK:
            SetWindowLongPtrW(h, 0, static_cast<LONG_PTR>(wp));
            return 0;
        case BM_SETSTYLE: {
            LONG style = GetWindowLongW(h, GWL_STYLE);
            // Only the low word, where the button type sits, is replaced; WS_CHILD, WS_VISIBLE and
            // the other high-word styles survive.
            SetWindowLongW(h, GWL_STYLE, (style & ~0xFFFF) | static_cast<LONG>(LOWORD(wp)));
            return 0;
        }
        case BM_CLICK:
            // Sent, not posted, so the parent has handled BN_CLICKED before BM_CLICK returns. The
            // check state is left as it was.
            SendMessageW(GetParent(h), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(h), BN_CLICKED),
                         reinterpret_cast<LPARAM>(h));
            return 0;
        case WM_GETDLGCODE: {
            LONG type = GetWindowLongW(h, GWL_STYLE) & BS_TYPEMASK;
            if (type == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
            if (type == BS_PUSHBUTTON) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
            return DLGC_BUTTON;
        }
        default:
            break;
    }
    return DefWindowProcW(h, msg, wp, lp);
}

// Registers a plain class under the name unless the layer already has one.
inline void EnsureClass(const WCHAR* name, WNDPROC proc, int extra) {
    WNDCLASSW existing{};
    // A class that is already there wins, which also makes repeated calls harmless.
    if (GetClassInfoW(nullptr, name, &existing)) return;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = proc;
    wc.cbWndExtra = extra;
    wc.lpszClassName = name;
    RegisterClassExW(&wc);
}

inline void EnsureControls() {
    EnsureClass(u"Button", PlainButtonProc, sizeof(LONG_PTR));
    EnsureClass(u"Edit", DefWindowProcW, 0);
    EnsureClass(u"Static", DefWindowProcW, 0);
}

// Both methods take the lock, so dialog procedures on several threads can share one log.
struct Log {
    std::mutex m;
    std::vector<std::string> lines;
    void Add(std::string line) {
        std::lock_guard<std::mutex> guard(m);
        lines.push_back(std::move(line));
    }
    std::vector<std::string> Take() {
        std::lock_guard<std::mutex> guard(m);
        // Leaves the log empty, so the next Take returns just the lines added since.
        return std::exchange(lines, {});
    }
};

}  // namespace dialogtest
