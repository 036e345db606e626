// A parent window for the common controls' tests: it writes down what its
// controls tell it (WM_NOTIFY, WM_COMMAND, WM_HSCROLL/WM_VSCROLL) as lines, and
// answers notifications as a test asks.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <commctrl.h>

#include "machine/Unicode.h"

namespace cctest {

// Pieces appended one after another (GCC 12 misreads `"text" + std::string` as an
// overlapping copy).
template <class... Parts>
std::string Concat(const Parts&... parts) {
    // The fold appends from left to right, since each += hands back the string for the next one.
    // An empty pack gives an empty string.
    std::string out;
    (out += ... += parts);
    return out;
}

// Looks the code up in a fixed table. The ANSI and Unicode forms of a notification are separate
// entries, so a logged line also shows which width the control chose.
inline std::string CodeName(UINT code) {
    struct Name {
        UINT code;
        const char* name;
    };
    static const Name names[] = {
        {NM_CLICK, "NM_CLICK"},
        {NM_DBLCLK, "NM_DBLCLK"},
        {NM_RCLICK, "NM_RCLICK"},
        {NM_CUSTOMDRAW, "NM_CUSTOMDRAW"},
        {TVN_SELCHANGINGA, "TVN_SELCHANGINGA"},
        {TVN_SELCHANGINGW, "TVN_SELCHANGINGW"},
        {TVN_SELCHANGEDA, "TVN_SELCHANGEDA"},
        {TVN_SELCHANGEDW, "TVN_SELCHANGEDW"},
        {TVN_ITEMEXPANDINGA, "TVN_ITEMEXPANDINGA"},
        {TVN_ITEMEXPANDINGW, "TVN_ITEMEXPANDINGW"},
        {TVN_ITEMEXPANDEDA, "TVN_ITEMEXPANDEDA"},
        {TVN_ITEMEXPANDEDW, "TVN_ITEMEXPANDEDW"},
        {TVN_DELETEITEMA, "TVN_DELETEITEMA"},
        {TVN_DELETEITEMW, "TVN_DELETEITEMW"},
        {TVN_GETDISPINFOA, "TVN_GETDISPINFOA"},
        {TVN_GETDISPINFOW, "TVN_GETDISPINFOW"},
        {UDN_DELTAPOS, "UDN_DELTAPOS"},
        {IPN_FIELDCHANGED, "IPN_FIELDCHANGED"},
        {TCN_SELCHANGING, "TCN_SELCHANGING"},
        {TCN_SELCHANGE, "TCN_SELCHANGE"},
        {TTN_SHOW, "TTN_SHOW"},
        {TTN_POP, "TTN_POP"},
        {TTN_GETDISPINFOA, "TTN_GETDISPINFOA"},
        {TTN_GETDISPINFOW, "TTN_GETDISPINFOW"},
    };
    for (const Name& n : names)
        if (n.code == code) return n.name;
    // Notification codes are small negative numbers held in an unsigned type, so the cast keeps
    // them readable: 0xFFFFFFFC becomes "code -4".
    return "code " + std::to_string(static_cast<int>(code));
}

// The item texts a tree notification carries, in either width.
inline std::string TreeDetail(const NMHDR* nm) {
    // Gives "-" for no item, "#" and the lParam when the mask carries no text, and otherwise the
    // text. It is generic because the ANSI and wide items differ only in the type of their
    // strings.
    auto text = [](const auto& item) -> std::string {
        if (!item.hItem) return "-";
        if (!(item.mask & TVIF_TEXT)) return Concat("#", std::to_string(item.lParam));
        // Decided at compile time, so the branch for the other character width isn't instantiated.
        // Narrow text goes into the log as its raw bytes.
        if constexpr (sizeof(*item.pszText) == 1)
            return item.pszText;
        else
            return plat::Utf16ToUtf8(item.pszText);
    };
    // The code decides which structure the header belongs to. Whatever isn't listed here is read
    // as NMTREEVIEWA, so callers must pass tree notifications only, as Describe does.
    bool wide = nm->code == TVN_SELCHANGINGW || nm->code == TVN_SELCHANGEDW ||
                nm->code == TVN_ITEMEXPANDINGW || nm->code == TVN_ITEMEXPANDEDW ||
                nm->code == TVN_DELETEITEMW;
    if (wide) {
        auto* tv = reinterpret_cast<const NMTREEVIEWW*>(nm);
        // A deletion names its item in itemOld, an expansion in itemNew, and a selection change
        // uses both.
        if (nm->code == TVN_DELETEITEMW) return Concat(" ", text(tv->itemOld));
        if (nm->code == TVN_ITEMEXPANDINGW || nm->code == TVN_ITEMEXPANDEDW)
            return Concat(" ", text(tv->itemNew), " action ", std::to_string(tv->action));
        // Reads as old > new, for example " - > USB action 0" when nothing was selected before.
        return Concat(" ", text(tv->itemOld), " > ", text(tv->itemNew), " action ",
                      std::to_string(tv->action));
    }
    auto* tv = reinterpret_cast<const NMTREEVIEWA*>(nm);
    if (nm->code == TVN_DELETEITEMA) return Concat(" ", text(tv->itemOld));
    if (nm->code == TVN_ITEMEXPANDINGA || nm->code == TVN_ITEMEXPANDEDA)
        return Concat(" ", text(tv->itemNew), " action ", std::to_string(tv->action));
    return Concat(" ", text(tv->itemOld), " > ", text(tv->itemNew), " action ",
                  std::to_string(tv->action));
}

// Makes one log line from a notification. NMHDR is the first member of each larger structure, so
// the code must be matched before the pointer is cast. A code without a case gives its name alone.
inline std::string Describe(const NMHDR* nm) {
    std::string line = CodeName(nm->code);
    switch (nm->code) {
        case TVN_SELCHANGINGA:
        case TVN_SELCHANGINGW:
        case TVN_SELCHANGEDA:
        case TVN_SELCHANGEDW:
        case TVN_ITEMEXPANDINGA:
        case TVN_ITEMEXPANDINGW:
        case TVN_ITEMEXPANDEDA:
        case TVN_ITEMEXPANDEDW:
        case TVN_DELETEITEMA:
        case TVN_DELETEITEMW:
            return line + TreeDetail(nm);
        case UDN_DELTAPOS: {
            auto* ud = reinterpret_cast<const NMUPDOWN*>(nm);
            return line + " " + std::to_string(ud->iPos) + " " + std::to_string(ud->iDelta);
        }
        case IPN_FIELDCHANGED: {
            auto* ip = reinterpret_cast<const NMIPADDRESS*>(nm);
            return line + " " + std::to_string(ip->iField) + " " + std::to_string(ip->iValue);
        }
        case NM_CUSTOMDRAW: {
            auto* cd = reinterpret_cast<const NMCUSTOMDRAW*>(nm);
            return line + " stage " + std::to_string(cd->dwDrawStage);
        }
        default:
            return line;
    }
}

class Parent {
public:
    // The window class is registered once per process, by the first Parent, because registering
    // the same name again would fail. The member initialisers have run before this body, so Proc
    // can already use log and onNotify for messages sent during CreateWindowExW, while hwnd is
    // still null.
    Parent() {
        static const bool registered = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = Proc;
            wc.lpszClassName = u"CommonTestParent";
            return RegisterClassW(&wc) != 0;
        }();
        (void)registered;
        hwnd = CreateWindowExW(0, u"CommonTestParent", u"Parent", WS_OVERLAPPED | WS_VISIBLE, 0, 0,
                               400, 300, nullptr, nullptr, nullptr, this);
    }
    // What the test's answers refer to is gone by now.
    ~Parent() {
        // Destroying the window takes the child controls with it, and they may still notify. With
        // no handler, Proc answers 0, and log is still alive because members go after this body.
        onNotify = nullptr;
        DestroyWindow(hwnd);
    }
    // The window keeps a pointer to this object, so the object must stay where it is. A copy would
    // also destroy the same window a second time.
    Parent(const Parent&) = delete;
    Parent& operator=(const Parent&) = delete;

    // For a child window the menu argument carries the control's id, the number that comes back in
    // WM_COMMAND.
    HWND Child(const char16_t* cls, DWORD style, int id, const char16_t* text = u"", int x = 0,
               int y = 0, int cx = 100, int cy = 20) {
        return CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, cx, cy, hwnd,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    }
    // Hands over the lines and leaves the log empty, so each check sees just what happened since
    // the previous Take.
    std::vector<std::string> Take() { return std::exchange(log, {}); }

    HWND hwnd = nullptr;
    std::vector<std::string> log;
    // The answer to WM_NOTIFYFORMAT. Set it before calling Child, or send the control NF_REQUERY
    // afterwards.
    LRESULT notifyFormat = NFR_UNICODE;
    // Its result goes back to the control as the answer to WM_NOTIFY; when it is unset the answer
    // is 0.
    std::function<LRESULT(NMHDR*)> onNotify;

private:
    static LRESULT CALLBACK Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
        // Stores the pointer given to CreateWindowExW, then carries on to the default handling,
        // which must accept this message for the creation to succeed.
        if (msg == WM_NCCREATE) {
            auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
            SetWindowLongPtrW(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
        }
        auto* self = reinterpret_cast<Parent*>(GetWindowLongPtrW(h, GWLP_USERDATA));
        // Messages that come before WM_NCCREATE find no object yet.
        if (!self) return DefWindowProcW(h, msg, wp, lp);
        switch (msg) {
            case WM_NOTIFY: {
                auto* nm = reinterpret_cast<NMHDR*>(lp);
                // Logged before the handler runs, so the line shows the notification as it was
                // sent, and lines caused by the handler itself come after it.
                self->log.push_back(Describe(nm));
                return self->onNotify ? self->onNotify(nm) : 0;
            }
            case WM_NOTIFYFORMAT:
                return self->notifyFormat;
            case WM_COMMAND:
                // The low word is the control's id and the high word its notification code.
                self->log.push_back("COMMAND " + std::to_string(LOWORD(wp)) + " " +
                                    std::to_string(HIWORD(wp)));
                return 0;
            case WM_HSCROLL:
            case WM_VSCROLL:
                // The request comes first, then the position. Both are unsigned words, so a
                // position of -1 would read 65535.
                self->log.push_back(std::string(msg == WM_HSCROLL ? "HSCROLL " : "VSCROLL ") +
                                    std::to_string(LOWORD(wp)) + " " + std::to_string(HIWORD(wp)));
                return 0;
            default:
                return DefWindowProcW(h, msg, wp, lp);
        }
    }
};

}  // namespace cctest
