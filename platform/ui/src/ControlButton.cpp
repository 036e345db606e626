// Buttons: push buttons, check boxes (two and three states), radio buttons with
// their groups, group boxes and owner-drawn buttons. A click is the left button
// going down and up on the button; it changes an automatic button's state first,
// then tells the parent BN_CLICKED.
#include "ControlState.h"

namespace plat::ctl {
namespace {

// The type is read from the window's style on each call rather than kept in the record, so a
// change made by BM_SETSTYLE counts from the next message on.
DWORD TypeOf(HWND h) { return StyleOf(h) & BS_TYPEMASK; }

bool IsCheckable(DWORD type) {
    switch (type) {
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON:
        case BS_3STATE:
        case BS_AUTO3STATE:
            return true;
        default:
            return false;
    }
}

// The kind must be tested before the style, because other classes give the same low bits other
// meanings: a multi-line edit (ES_MULTILINE, 4) would otherwise pass for a BS_RADIOBUTTON (4).
bool IsRadio(HWND h) {
    ControlPtr c = Find(h);
    if (!c || c->kind != Kind::Button) return false;
    DWORD type = TypeOf(h);
    return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
}

// Stores the value unchecked, so callers must pass a BST_ check value. It neither notifies the
// parent nor touches the rest of a radio group; a window with no record is ignored.
void SetCheck(HWND h, UINT check) {
    if (ControlPtr c = Find(h)) {
        std::lock_guard<std::mutex> guard(c->m);
        c->check = check;
    }
}

// The radio buttons of h's group lose their check: the group runs from the
// nearest sibling at or before h with WS_GROUP to the next sibling with WS_GROUP.
void UncheckGroup(HWND h) {
    HWND parent = GetParent(h);
    if (!parent) return;
    HWND first = h;
    // With siblings A (WS_GROUP), B, C, D (WS_GROUP) and a click on C, this walks back to A; the
    // loop below then clears A and B, skips C and stops at D. If no sibling before h has WS_GROUP,
    // the group starts at the first sibling.
    while (!(StyleOf(first) & WS_GROUP)) {
        HWND prev = GetWindow(first, GW_HWNDPREV);
        if (!prev) break;
        first = prev;
    }
    for (HWND w = first; w; w = GetWindow(w, GW_HWNDNEXT)) {
        // The first window usually has WS_GROUP itself, so without the exception for it the walk
        // would end before clearing anything.
        if (w != first && (StyleOf(w) & WS_GROUP)) break;
        if (w != h && IsRadio(w)) SetCheck(w, BST_UNCHECKED);
    }
}

// Types that are not automatic keep their check here; their parent has to answer BN_CLICKED with
// BM_SETCHECK. Each lock ends with its case, before the parent is called: a parent that sends
// BM_GETCHECK from its handler takes the same non-recursive mutex.
void Click(HWND h) {
    ControlPtr c = Find(h);
    if (!c) return;
    switch (TypeOf(h)) {
        case BS_AUTOCHECKBOX: {
            std::lock_guard<std::mutex> guard(c->m);
            c->check = c->check == BST_UNCHECKED ? BST_CHECKED : BST_UNCHECKED;
            break;
        }
        case BS_AUTO3STATE: {
            std::lock_guard<std::mutex> guard(c->m);
            // Goes through unchecked (0), checked (1) and indeterminate (2), then back to 0.
            c->check = (c->check + 1) % 3;
            break;
        }
        case BS_AUTORADIOBUTTON:
            SetCheck(h, BST_CHECKED);
            UncheckGroup(h);
            break;
        default:
            break;
    }
    NotifyParent(h, BN_CLICKED);
}

// Compares old and new state under the lock, so pressing a button that is already pushed sends no
// second BN_HILITE. The notification goes out after the lock is released, since the parent may
// send messages back to the button.
void SetPushed(HWND h, bool pushed) {
    ControlPtr c = Find(h);
    if (!c) return;
    bool notify;
    {
        std::lock_guard<std::mutex> guard(c->m);
        notify = c->pushed != pushed;
        c->pushed = pushed;
    }
    if (notify && (StyleOf(h) & BS_NOTIFY)) NotifyParent(h, pushed ? BN_HILITE : BN_UNHILITE);
}

bool Inside(HWND h, LPARAM lp) {
    RECT r{};
    GetClientRect(h, &r);
    // The coordinates are signed: a release one pixel left of the button arrives as 0xFFFF and
    // must be read as -1, not 65535. Right and bottom are exclusive, so a width of 80 takes x from
    // 0 to 79.
    auto x = static_cast<short>(LOWORD(lp));
    auto y = static_cast<short>(HIWORD(lp));
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

}  // namespace

// Cases that return have dealt with the message completely; those that break, creation and
// destruction included, also go on to the default procedure. The width of the caller's strings
// matters only there.
LRESULT ButtonMessage(HWND h, UINT msg, WPARAM wp, LPARAM lp, bool wide) {
    switch (msg) {
        case WM_NCCREATE:
            Attach(h, Kind::Button);
            break;
        case WM_NCDESTROY:
            Detach(h);
            break;
        case WM_PAINT:
            Paint(h);
            return 0;
        case WM_GETDLGCODE:
            // The dialog manager uses these flags to move the default button and to handle radio
            // buttons. A group box answers as a static because it takes no input.
            switch (TypeOf(h)) {
                case BS_DEFPUSHBUTTON:
                    return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
                case BS_PUSHBUTTON:
                case BS_OWNERDRAW:
                    return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
                case BS_RADIOBUTTON:
                case BS_AUTORADIOBUTTON:
                    return DLGC_BUTTON | DLGC_RADIOBUTTON;
                case BS_GROUPBOX:
                    return DLGC_STATIC;
                default:
                    return DLGC_BUTTON;
            }
        case WM_LBUTTONDOWN:
        // The class has CS_DBLCLKS, so the second press of a quick pair arrives as a double click.
        // It must start tracking too, or the release after it would not count as a click.
        case WM_LBUTTONDBLCLK:
            if (ControlPtr c = Find(h)) {
                std::lock_guard<std::mutex> guard(c->m);
                c->tracking = true;
            }
            SetPushed(h, true);
            return 0;
        case WM_LBUTTONUP: {
            ControlPtr c = Find(h);
            if (!c) return 0;
            bool tracking;
            {
                std::lock_guard<std::mutex> guard(c->m);
                // Reads and clears the flag in one step. A release without a press on this button,
                // or after BM_SETSTATE alone, still lifts the button below but makes no click.
                tracking = std::exchange(c->tracking, false);
            }
            SetPushed(h, false);
            // SetPushed may have run the parent's code, which can destroy the window; Click
            // therefore looks the record up again and does nothing if it is gone.
            if (tracking && Inside(h, lp) && TypeOf(h) != BS_GROUPBOX) Click(h);
            return 0;
        }
        case BM_CLICK:
            // The mouse cases below do not test for a disabled window, so it is done here. The
            // zero position stands for the client area's top left corner, which lets the release
            // pass the Inside test.
            if (!IsWindowEnabled(h)) return 0;
            ButtonMessage(h, WM_LBUTTONDOWN, 0, 0, wide);
            ButtonMessage(h, WM_LBUTTONUP, 0, 0, wide);
            return 0;
        case BM_GETCHECK: {
            ControlPtr c = Find(h);
            if (!c || !IsCheckable(TypeOf(h))) return BST_UNCHECKED;
            std::lock_guard<std::mutex> guard(c->m);
            return c->check;
        }
        case BM_SETCHECK: {
            DWORD type = TypeOf(h);
            if (!IsCheckable(type)) return 0;
            bool three = type == BS_3STATE || type == BS_AUTO3STATE;
            // Any nonzero value checks the button, and only three-state types accept
            // indeterminate: 2 sent to a BS_AUTOCHECKBOX gives BST_CHECKED, sent to a BS_3STATE it
            // stays 2.
            UINT check = wp == BST_INDETERMINATE && three ? BST_INDETERMINATE
                         : wp != BST_UNCHECKED            ? BST_CHECKED
                                                          : BST_UNCHECKED;
            SetCheck(h, check);
            return 0;
        }
        case BM_GETSTATE: {
            ControlPtr c = Find(h);
            if (!c) return 0;
            bool checkable = IsCheckable(TypeOf(h));
            std::lock_guard<std::mutex> guard(c->m);
            // The check value takes the low two bits, with pushed (4) and focus (8) above it: a
            // checked button with the focus returns 1 | 8 = 9.
            return (checkable ? c->check : 0) | (c->pushed ? BST_PUSHED : 0) |
                   (c->focused ? BST_FOCUS : 0);
        }
        case BM_SETSTATE:
            SetPushed(h, wp != 0);
            return 0;
        case BM_SETSTYLE: {
            // Only the low word, which holds the button styles, is replaced. The high word keeps
            // window styles such as WS_VISIBLE and WS_GROUP, on which UncheckGroup depends.
            DWORD style = (StyleOf(h) & ~0xFFFFu) | LOWORD(wp);
            SetWindowLongPtrW(h, GWL_STYLE, static_cast<LONG_PTR>(style));
            return 0;
        }
        case BM_GETIMAGE: {
            ControlPtr c = Find(h);
            if (!c) return 0;
            std::lock_guard<std::mutex> guard(c->m);
            HANDLE img = wp == IMAGE_BITMAP ? c->bitmap : wp == IMAGE_ICON ? c->icon : nullptr;
            return reinterpret_cast<LRESULT>(img);
        }
        case BM_SETIMAGE: {
            ControlPtr c = Find(h);
            if (!c || (wp != IMAGE_BITMAP && wp != IMAGE_ICON)) return 0;
            std::lock_guard<std::mutex> guard(c->m);
            HANDLE& slot = wp == IMAGE_BITMAP ? c->bitmap : c->icon;
            // The caller gets the previous handle back, and this code does not delete it. The slot
            // refers into the record, so the lock has to cover the exchange.
            return reinterpret_cast<LRESULT>(std::exchange(slot, reinterpret_cast<HANDLE>(lp)));
        }
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            if (ControlPtr c = Find(h)) {
                std::lock_guard<std::mutex> guard(c->m);
                c->focused = msg == WM_SETFOCUS;
            }
            if (StyleOf(h) & BS_NOTIFY)
                NotifyParent(h, msg == WM_SETFOCUS ? BN_SETFOCUS : BN_KILLFOCUS);
            return 0;
        default:
            break;
    }
    return Default(h, msg, wp, lp, wide);
}

// Gives the state as words in a fixed order, such as "checked pushed", or an empty string without
// a record. An image is named only when the style asks for it and a handle is set.
std::string DescribeButton(HWND h) {
    ControlPtr c = Find(h);
    if (!c) return {};
    DWORD style = StyleOf(h);
    DWORD type = style & BS_TYPEMASK;
    std::vector<std::string> parts;
    {
        std::lock_guard<std::mutex> guard(c->m);
        if (IsCheckable(type) && c->check == BST_CHECKED) parts.push_back("checked");
        if (IsCheckable(type) && c->check == BST_INDETERMINATE) parts.push_back("indeterminate");
        if (type == BS_DEFPUSHBUTTON) parts.push_back("default");
        if (c->pushed) parts.push_back("pushed");
        if ((style & BS_BITMAP) && c->bitmap) parts.push_back("bitmap");
        if ((style & BS_ICON) && c->icon) parts.push_back("icon");
    }
    if (type == BS_OWNERDRAW) parts.push_back("owner-drawn");
    std::string out;
    for (const std::string& p : parts) out += (out.empty() ? "" : " ") + p;
    return out;
}

}  // namespace plat::ctl
