// The dialog manager: dialogs from templates, the dialog class and its default
// procedure, the modal loop, keyboard navigation and the helpers by control id.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "DialogInternal.h"
#include "plat/Ansi.h"
#include "plat/DialogTemplates.h"
#include "machine/Render.h"
#include "windows.h"

namespace plat {
namespace ui {
namespace {

// Names the registered class below, and also serves as the class of a template that gives none of
// its own.
constexpr WCHAR kDialogClass[] = u"#32770";

// The one font's average character at 8 points.
constexpr int kUnitX = 6;
constexpr int kUnitY = 13;

// What the manager remembers about one dialog. It is held by shared_ptr, so code that has fetched
// it, such as the modal loop, can still read the result after the window is gone.
struct DialogState {
    bool wide = true;
    // Four horizontal template units make one unitX and eight vertical ones make one unitY, so at
    // 6 a width of 40 units becomes 60 pixels.
    int unitX = kUnitX;
    int unitY = kUnitY;
    // EndDialog may come from another thread, and the rendering reads the default.
    std::atomic<int> defId{0};  // 0: the first BS_DEFPUSHBUTTON child, if any
    // EndDialog stores result before it sets this flag, so a loop that sees the flag also sees the
    // final result.
    std::atomic<bool> ended{false};
    std::atomic<INT_PTR> result{0};
    HFONT font = nullptr;  // the template's font, the dialog's to delete
};

// One mutex guards both the map and the hook. It is not recursive, so window messages and the hook
// run with it released; they may well come back here for a lookup.
struct Registry {
    std::mutex m;
    std::map<HWND, std::shared_ptr<DialogState>> dialogs;
    DialogShownHook shown;
};

// The registry is created on first use and never freed, so it works during static initialization
// and stays valid while other statics are being destroyed.
Registry& R() {
    static Registry* r = new Registry;
    return *r;
}

// Gives null for a window that has no entry. That includes a dialog still inside its own
// CreateWindowExW call, as the entry is added afterwards, and one whose WM_NCDESTROY has been
// handled.
std::shared_ptr<DialogState> StateOf(HWND hwnd) {
    Registry& r = R();
    std::lock_guard<std::mutex> guard(r.m);
    auto it = r.dialogs.find(hwnd);
    return it == r.dialogs.end() ? nullptr : it->second;
}

// The shift state that VK_TAB handling reads. PressDialogKey sets it for the length of one call,
// and being per thread it leaves dialogs of other threads alone.
thread_local bool tShiftHeld = false;

// Rounds half away from zero, as MulDiv does.
LONG Scale(LONG value, LONG mul, LONG div) {
    // The product is taken in 64 bits so that it cannot overflow a LONG. The divisor must be
    // positive. Scale(3, 6, 4) is 4.5 and gives 5, and Scale(-3, 6, 4) gives -5.
    long long p = static_cast<long long>(value) * mul;
    long long q = p >= 0 ? (p + div / 2) / div : -((-p + div / 2) / div);
    return static_cast<LONG>(q);
}

DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)); }
DWORD ExStyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_EXSTYLE)); }

// Looks at the window's own style bits and not at its parents. Controls of a dialog that is still
// hidden therefore count, which the choice of the first focus before showing depends on.
bool Usable(HWND hwnd) {
    DWORD style = StyleOf(hwnd);
    return (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

// The controls of a dialog for tabbing, in order; containers marked
// WS_EX_CONTROLPARENT give their own controls instead of themselves.
void CollectTabItems(HWND parent, int depth, std::vector<HWND>* out) {
    // Bounds the recursion through nested containers; anything deeper is left out of the tab
    // order.
    if (depth > 16) return;
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        // A hidden or disabled container is skipped together with everything inside it.
        if (!Usable(c)) continue;
        if (ExStyleOf(c) & WS_EX_CONTROLPARENT)
            CollectTabItems(c, depth + 1, out);
        else if (StyleOf(c) & WS_TABSTOP)
            out->push_back(c);
    }
}

// Searches direct children in sibling order, so a default button inside a nested page is not found
// here.
HWND FirstDefaultButton(HWND dlg) {
    for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (IsClass(c, u"Button") && (StyleOf(c) & BS_TYPEMASK) == BS_DEFPUSHBUTTON) return c;
    return nullptr;
}

// An id set through DM_SETDEFID wins over the button styles. As 0 means "not set", setting 0
// brings back the search by style.
int DefaultId(HWND dlg, const DialogState& st) {
    if (st.defId) return st.defId;
    HWND b = FirstDefaultButton(dlg);
    return b ? GetDlgCtrlID(b) : 0;
}

void SetDefaultId(HWND dlg, DialogState& st, int id) {
    // The old default has to be read before the new id is stored, because DefaultId would return
    // the new one afterwards.
    int old = DefaultId(dlg, st);
    st.defId = id;
    if (old == id) return;
    // Just the two plain push button types are swapped, so a check box or an owner-drawn button
    // keeps its style. The id stays the default even if no such control exists.
    HWND oldButton = old ? GetDlgItem(dlg, old) : nullptr;
    if (oldButton && IsClass(oldButton, u"Button") &&
        (StyleOf(oldButton) & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
        SendMessageW(oldButton, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    HWND newButton = GetDlgItem(dlg, id);
    if (newButton && IsClass(newButton, u"Button") &&
        (StyleOf(newButton) & BS_TYPEMASK) == BS_PUSHBUTTON)
        SendMessageW(newButton, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
}

// Messages whose answer is the dialog procedure's return value itself.
bool AnswersDirectly(UINT msg) {
    // For these the value returned by the procedure is itself the answer, such as a brush, an
    // index or the focus flag. For other messages it merely says "handled", and the answer lies in
    // DWLP_MSGRESULT.
    switch (msg) {
        case WM_CTLCOLORMSGBOX:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC:
        case WM_COMPAREITEM:
        case WM_VKEYTOITEM:
        case WM_CHARTOITEM:
        case WM_QUERYDRAGICON:
        case WM_INITDIALOG:
            return true;
        default:
            return false;
    }
}

LRESULT DefDlg(HWND h, UINT msg, WPARAM wp, LPARAM lp, bool wide) {
    if (msg == WM_NCDESTROY) {
        // The dialog's state goes whatever its procedure answers.
        struct Forget {
            HWND h;
            // Runs once the return value below has been computed, so the dialog procedure and the
            // default window procedure can still use the state and the font during WM_NCDESTROY.
            ~Forget() {
                std::shared_ptr<DialogState> st;
                {
                    Registry& r = R();
                    std::lock_guard<std::mutex> guard(r.m);
                    auto it = r.dialogs.find(h);
                    // A window destroyed before it was registered has no entry and nothing to
                    // release.
                    if (it == r.dialogs.end()) return;
                    st = it->second;
                    r.dialogs.erase(it);
                }
                // The font is deleted outside the lock. DialogState has no destructor that would
                // do it, so this is the place where the template's font ends.
                if (st->font) DeleteObject(st->font);
            }
        } forget{h};
        auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtrW(h, DWLP_DLGPROC));
        if (proc) proc(h, msg, wp, lp);
        return wide ? DefWindowProcW(h, msg, wp, lp) : DefWindowProcA(h, msg, wp, lp);
    }
    auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtrW(h, DWLP_DLGPROC));
    if (proc) {
        // Cleared first, so that a procedure which handles a message without setting a result
        // answers 0 and not the leftover of an earlier message.
        SetWindowLongPtrW(h, DWLP_MSGRESULT, 0);
        INT_PTR handled = proc(h, msg, wp, lp);
        if (handled) {
            // The procedure may have destroyed the dialog, in which case the window's extra bytes
            // can no longer be read and its return value is passed on instead.
            if (AnswersDirectly(msg) || !IsWindow(h)) return handled;
            return GetWindowLongPtrW(h, DWLP_MSGRESULT);
        }
    }
    // No default handling is attempted on a window that the procedure destroyed.
    if (!IsWindow(h)) return 0;
    std::shared_ptr<DialogState> st = StateOf(h);
    switch (msg) {
        // Closing is turned into a posted Cancel command, and the dialog procedure decides what
        // happens. A disabled Cancel button blocks it; with no such button the command still goes
        // out with a null handle.
        case WM_CLOSE: {
            HWND cancel = GetDlgItem(h, IDCANCEL);
            if (cancel && !IsWindowEnabled(cancel)) return 0;
            PostMessageW(h, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                         reinterpret_cast<LPARAM>(cancel));
            return 0;
        }
        case DM_GETDEFID: {
            int id = st ? DefaultId(h, *st) : 0;
            // The high word marks that a default exists and the low word carries its id, so a
            // result of 0 means there is none.
            return id ? MAKELRESULT(id, DC_HASDEFID) : 0;
        }
        case DM_SETDEFID:
            if (st) SetDefaultId(h, *st, static_cast<int>(wp));
            return TRUE;
        case WM_NEXTDLGCTL: {
            HWND target;
            // A nonzero low word means that wp is the window to focus. Otherwise wp is a
            // direction, with nonzero going to the previous control.
            if (LOWORD(lp))
                target = reinterpret_cast<HWND>(wp);
            else
                target = GetNextDlgTabItem(h, GetFocus(), wp != 0);
            if (target) SetFocus(target);
            return 0;
        }
        case WM_GETFONT:
            return st ? reinterpret_cast<LRESULT>(st->font) : 0;
        // Answering 0 here means that creation leaves the focus alone when the dialog procedure
        // does not handle the message.
        case WM_INITDIALOG:
            return 0;
        default:
            break;
    }
    return wide ? DefWindowProcW(h, msg, wp, lp) : DefWindowProcA(h, msg, wp, lp);
}

// Returns TRUE for any message that belongs to the dialog, including one it simply dispatched, so
// the caller must not dispatch it again. FALSE leaves the message to the caller.
BOOL DialogMessage(HWND dlg, LPMSG msg, bool wide) {
    if (!dlg || !msg) return FALSE;
    if (msg->hwnd != dlg && !IsChild(dlg, msg->hwnd)) return FALSE;
    if (msg->message == WM_KEYDOWN) {
        HWND target = msg->hwnd;
        // The control with the key is asked first which keys it wants for itself. A break out of
        // the switch below hands the key to it through the normal dispatch.
        LRESULT code =
            SendMessageW(target, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg));
        if (!(code & DLGC_WANTMESSAGE)) {
            switch (msg->wParam) {
                case VK_TAB:
                    if (code & DLGC_WANTTAB) break;
                    // With the dialog itself as target there is no current control, and null makes
                    // the search start from the first item, or from the last when shift is held.
                    if (HWND next = GetNextDlgTabItem(dlg, target == dlg ? nullptr : target,
                                                      tShiftHeld ? TRUE : FALSE))
                        SetFocus(next);
                    return TRUE;
                case VK_RETURN: {
                    int id;
                    HWND button;
                    // A push button that has the focus is pressed itself, ahead of the dialog's
                    // default.
                    if (target != dlg && (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) {
                        button = target;
                        id = GetDlgCtrlID(target);
                    } else {
                        // The default is asked for by message, so that the dialog procedure may
                        // answer in place of the stored state. Without a default the command is
                        // IDOK.
                        LRESULT def = SendMessageW(dlg, DM_GETDEFID, 0, 0);
                        id = HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK;
                        button = GetDlgItem(dlg, id);
                    }
                    // A disabled button swallows the key: no command is sent, yet the message
                    // counts as handled.
                    if (button && !IsWindowEnabled(button)) return TRUE;
                    // A button on a page (a WS_EX_CONTROLPARENT child) tells its page.
                    SendMessageW(button ? GetParent(button) : dlg, WM_COMMAND,
                                 MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
                    return TRUE;
                }
                case VK_ESCAPE: {
                    HWND cancel = GetDlgItem(dlg, IDCANCEL);
                    if (cancel && !IsWindowEnabled(cancel)) return TRUE;
                    SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                                 reinterpret_cast<LPARAM>(cancel));
                    return TRUE;
                }
                case VK_LEFT:
                case VK_UP:
                case VK_RIGHT:
                case VK_DOWN: {
                    // Edit controls and the like move their own caret with the arrows.
                    if (code & DLGC_WANTARROWS) break;
                    if (target == dlg) return TRUE;
                    bool back = msg->wParam == VK_LEFT || msg->wParam == VK_UP;
                    HWND next = GetNextDlgGroupItem(dlg, target, back ? TRUE : FALSE);
                    // The group search gives back the same control when there is no other usable
                    // one, and the focus then stays put.
                    if (next && next != target) SetFocus(next);
                    return TRUE;
                }
                default:
                    break;
            }
        }
    }
    if (wide)
        DispatchMessageW(msg);
    else
        DispatchMessageA(msg);
    return TRUE;
}

// A text from DescribeSheet takes precedence. Otherwise a dialog whose default id is 1 gives
// "default=1", and a window without a default gives an empty text.
std::string Describe(HWND hwnd) {
    std::string sheet = DescribeSheet(hwnd);
    if (!sheet.empty()) return sheet;
    std::shared_ptr<DialogState> st = StateOf(hwnd);
    int id = st ? DefaultId(hwnd, *st) : 0;
    return id ? "default=" + std::to_string(id) : std::string();
}

// The value itself carries nothing; its initializer runs for its effects, registering the class
// and the describer during static initialization.
const bool kRegistered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_DBLCLKS | CS_SAVEBITS;
    wc.lpfnWndProc = DefDlgProcW;
    // Reserves the extra bytes behind DWLP_DLGPROC and DWLP_MSGRESULT, which DefDlg reads and
    // writes on each message.
    wc.cbWndExtra = DLGWINDOWEXTRA;
    wc.lpszClassName = kDialogClass;
    RegisterClassExW(&wc);
    RegisterWindowDescriber(kDialogClass, Describe);
    return true;
}();

}  // namespace

// Gives the size in pixels of an average character. 8 points make 11 pixels and a cell of 13,
// hence 6 by 13, the same as the defaults; 12 points make 16 pixels and a cell of 19, hence 9 by
// 19.
void FontUnits(WORD points, int* cx, int* cy) {
    *cx = kUnitX;
    *cy = kUnitY;
    // A size of 0 means no font was given, and the defaults stay.
    if (!points) return;
    // The drawing layer's fixed metrics: a cell of the font's pixel height plus
    // its internal leading, and an average width of 6/13 of the cell.
    LONG pixels = Scale(points, 96, 72);
    LONG cell = pixels + (pixels + 2) / 5;
    *cx = std::max<int>(1, Scale(cell, 6, 13));
    *cy = std::max<int>(1, cell);
}

// Compares whole names and folds ASCII letters only, as window class names ignore case. A failed
// lookup gives a length of 0 and so no match.
bool IsClass(HWND hwnd, std::u16string_view name) {
    WCHAR buf[64] = {};
    int n = GetClassNameW(hwnd, buf, 64);
    if (n <= 0 || static_cast<size_t>(n) != name.size()) return false;
    for (size_t i = 0; i < name.size(); ++i) {
        char16_t a = buf[i], b = name[i];
        if (a >= u'a' && a <= u'z') a = static_cast<char16_t>(a - 32);
        if (b >= u'a' && b <= u'z') b = static_cast<char16_t>(b - 32);
        if (a != b) return false;
    }
    return true;
}

// Climbs from a child window to the top-level window around it, since a child cannot own a dialog.
// Null stays null, and the step limit ends the walk in any case.
HWND OwnerWindow(HWND parent) {
    HWND owner = parent;
    for (int i = 0; owner && (StyleOf(owner) & WS_CHILD) && i < 256; ++i) owner = GetParent(owner);
    return owner;
}

// A window without state, such as one already destroyed, counts as ended.
bool DialogEnded(HWND dlg) {
    std::shared_ptr<DialogState> st = StateOf(dlg);
    return !st || st->ended;
}

// Builds the dialog hidden, registers its state, attaches the procedure and font, creates the
// controls, sends WM_INITDIALOG and shows it last. Null comes back if the template does not parse,
// a window cannot be created, or the procedure destroys the dialog during WM_INITDIALOG.
HWND CreateDialogFromBytes(HINSTANCE instance, const void* bytes, size_t size, HWND parent,
                           DLGPROC proc, LPARAM param, bool wide) {
    DialogTemplate t;
    if (!ParseDialogTemplate(bytes, size, &t)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto st = std::make_shared<DialogState>();
    st->wide = wide;
    if (t.font.pointSize) {
        FontUnits(t.font.pointSize, &st->unitX, &st->unitY);
    }
    // With the default units a width of 50 becomes 75 pixels, and a height of 14 becomes 22.75,
    // rounded to 23.
    auto mapX = [&](LONG v) { return static_cast<int>(Scale(v, st->unitX, 4)); };
    auto mapY = [&](LONG v) { return static_cast<int>(Scale(v, st->unitY, 8)); };

    DWORD style = t.style;
    DWORD exStyle = t.exStyle;
    if (style & DS_MODALFRAME) exStyle |= WS_EX_DLGMODALFRAME;
    // Lets the tab order of an outer dialog reach the controls inside this one.
    if (style & DS_CONTROL) exStyle |= WS_EX_CONTROLPARENT;
    int x = mapX(t.x), y = mapY(t.y), cx = mapX(t.cx), cy = mapY(t.cy);
    HWND owner = nullptr;
    // A child keeps the given parent and a position relative to it. Any other dialog is owned by a
    // top-level window and placed in screen coordinates.
    if (style & WS_CHILD) {
        owner = parent;
    } else {
        owner = OwnerWindow(parent);
        RECT orc{};
        if (owner && GetWindowRect(owner, &orc)) {
            if (style & DS_CENTER) {
                // Centring replaces the template's position: an owner from 100 to 500 and a width
                // of 200 give x = 200. Without an owner the template's position stands.
                x = orc.left + ((orc.right - orc.left) - cx) / 2;
                y = orc.top + ((orc.bottom - orc.top) - cy) / 2;
            } else if (!(style & DS_ABSALIGN)) {
                x += orc.left;
                y += orc.top;
            }
        }
    }
    // This string must outlive the CreateWindowExW call, because cls may point into it.
    std::u16string className =
        t.className.name.empty() ? std::u16string(kDialogClass) : t.className.name;
    // A class given by number travels as an atom in the pointer value, not as a string.
    LPCWSTR cls = t.className.ordinal
                      ? reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(t.className.ordinal))
                      : className.c_str();
    // WS_VISIBLE is held back so that the dialog does not appear before its controls exist and
    // WM_INITDIALOG has run.
    HWND dlg =
        CreateWindowExW(exStyle, cls, t.title.name.c_str(), style & ~static_cast<DWORD>(WS_VISIBLE),
                        x, y, cx, cy, owner, nullptr, instance, nullptr);
    if (!dlg) return nullptr;
    {
        Registry& r = R();
        std::lock_guard<std::mutex> guard(r.m);
        r.dialogs[dlg] = st;
    }
    // The dialog's text messages come in the form it was made with.
    if (!wide && GetWindowLongPtrW(dlg, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(DefDlgProcW))
        SetWindowLongPtrA(dlg, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(DefDlgProcA));
    // Set after the window exists, so the dialog procedure does not see the messages of its own
    // window's creation.
    SetWindowLongPtrW(dlg, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
    if (t.style & DS_SETFONT) {
        LOGFONTW lf{};
        // A negative height asks for the character height without internal leading; 8 points give
        // -11.
        lf.lfHeight = -Scale(t.font.pointSize, 96, 72);
        lf.lfWeight = t.font.weight ? t.font.weight : FW_NORMAL;
        lf.lfItalic = t.font.italic;
        lf.lfCharSet = t.font.charset;
        // Leaves room for the terminating zero, which the cleared structure already holds.
        size_t n = std::min<size_t>(t.font.face.size(), LF_FACESIZE - 1);
        std::copy_n(t.font.face.data(), n, lf.lfFaceName);
        // Kept in the state so that WM_NCDESTROY deletes it, also when a control fails below and
        // the dialog is destroyed. If the font cannot be made, the dialog goes on without it.
        st->font = CreateFontIndirectW(&lf);
        if (st->font) SendMessageW(dlg, WM_SETFONT, reinterpret_cast<WPARAM>(st->font), FALSE);
    }

    for (const DialogControl& c : t.controls) {
        std::u16string ctlClass =
            c.className.ordinal ? DialogClassName(c.className.ordinal) : c.className.name;
        std::vector<BYTE> data;
        if (!c.creationData.empty()) {
            // The creation data is handed over behind a WORD that counts its own two bytes too, so
            // 4 bytes of data are announced as 6.
            WORD n = static_cast<WORD>(c.creationData.size() + sizeof(WORD));
            data.resize(sizeof(WORD));
            std::memcpy(data.data(), &n, sizeof n);
            data.insert(data.end(), c.creationData.begin(), c.creationData.end());
        }
        HWND ctl = nullptr;
        if (!ctlClass.empty()) {
            // Controls come in the width the dialog was made in, so that the
            // strings of their messages are read as the program passes them.
            auto menuId = reinterpret_cast<HMENU>(static_cast<UINT_PTR>(c.id));
            // Points into a buffer that lives for this one pass of the loop, so a control has to
            // read it while it is being created.
            LPVOID create = data.empty() ? nullptr : data.data();
            if (wide) {
                ctl = CreateWindowExW(c.exStyle, ctlClass.c_str(), c.text.name.c_str(),
                                      c.style | WS_CHILD, mapX(c.x), mapY(c.y), mapX(c.cx),
                                      mapY(c.cy), dlg, menuId, instance, create);
            } else {
                std::string classA = plat::WideToAnsi(ctlClass);
                std::string textA = plat::WideToAnsi(c.text.name);
                ctl = CreateWindowExA(c.exStyle, classA.c_str(), textA.c_str(),
                                      c.style | WS_CHILD, mapX(c.x), mapY(c.y), mapX(c.cx),
                                      mapY(c.cy), dlg, menuId, instance, create);
            }
        } else {
            // Gives the failure path below an error to report, as no creation call was made that
            // could set one.
            SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        }
        if (ctl && st->font)
            SendMessageW(ctl, WM_SETFONT, reinterpret_cast<WPARAM>(st->font), FALSE);
        // One missing control fails the whole dialog, unless DS_NOFAILCREATE lets it go on without
        // that control.
        if (!ctl && !(style & DS_NOFAILCREATE)) {
            // Saved first, as destroying the dialog runs more window code that may overwrite the
            // error.
            DWORD err = GetLastError();
            DestroyWindow(dlg);
            SetLastError(err);
            return nullptr;
        }
    }

    HWND first = GetNextDlgTabItem(dlg, nullptr, FALSE);
    // A nonzero answer asks for the focus to be set here; zero means the procedure has dealt with
    // it itself.
    LRESULT focus = SendMessageW(dlg, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param);
    if (!IsWindow(dlg)) return nullptr;
    if (focus) SetFocus(first ? first : dlg);
    // A dialog ended during WM_INITDIALOG stays hidden; for a modal one RunModalDialog then skips
    // its loop and destroys it.
    if ((style & WS_VISIBLE) && !st->ended) ShowWindow(dlg, SW_SHOWNORMAL);
    return dlg;
}

// The result points at the module's own resource data, which is not copied, so the module must
// stay loaded while it is in use. On failure the outputs are left untouched.
bool FindDialogResource(HINSTANCE instance, const void* name, bool wideName, const void** bytes,
                        size_t* size) {
    HRSRC res = wideName ? FindResourceW(instance, static_cast<LPCWSTR>(name), MAKEINTRESOURCEW(5))
                         : FindResourceA(instance, static_cast<LPCSTR>(name), MAKEINTRESOURCEA(5));
    if (!res) return false;
    HGLOBAL loaded = LoadResource(instance, res);
    const void* p = loaded ? LockResource(loaded) : nullptr;
    if (!p) return false;
    *bytes = p;
    *size = SizeofResource(instance, res);
    return true;
}

// Runs until EndDialog, the end of the window, or WM_QUIT, and destroys the dialog before it
// returns.
INT_PTR RunModalDialog(HWND dlg, HWND owner) {
    bool disabledOwner = false;
    // An owner that was already disabled, for instance by an outer modal dialog, is left so and
    // must not be enabled at the end.
    if (owner && IsWindowEnabled(owner)) {
        EnableWindow(owner, FALSE);
        disabledOwner = true;
    }
    std::shared_ptr<DialogState> st = StateOf(dlg);
    if (st && !st->ended) {
        ShowWindow(dlg, SW_SHOWNORMAL);
        DialogShownHook hook;
        {
            Registry& r = R();
            std::lock_guard<std::mutex> guard(r.m);
            // Copied out so that the hook runs without the lock and may itself call functions that
            // take it.
            hook = r.shown;
        }
        if (hook) hook(dlg);
    }
    MSG msg;
    while (st && !st->ended && IsWindow(dlg)) {
        // No window filter: the thread's other windows keep getting their messages while the
        // dialog is open.
        BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            // The quit message is posted again, so that the loop outside this one sees it as well.
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (got == -1) break;
        if (!IsDialogMessageW(dlg, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    // A dialog that was destroyed or interrupted without EndDialog gives 0.
    INT_PTR result = st && st->ended ? st->result.load() : 0;
    // The owner is enabled before the dialog goes away, so that activation can return to it and
    // does not pass to some other window.
    if (disabledOwner) EnableWindow(owner, TRUE);
    if (IsWindow(dlg)) DestroyWindow(dlg);
    return result;
}

}  // namespace ui

// Feeds one key press straight into the dialog's keyboard handling, without the message queue, and
// returns what IsDialogMessageW says.
BOOL PressDialogKey(HWND hDlg, UINT vk, bool shift) {
    HWND focus = GetFocus();
    // With the focus elsewhere, or nowhere, the key goes to the dialog itself.
    if (focus != hDlg && !IsChild(hDlg, focus)) focus = hDlg;
    MSG msg{};
    msg.hwnd = focus;
    msg.message = WM_KEYDOWN;
    msg.wParam = vk;
    // The old value is put back and not just cleared, as a handler run by this key may press
    // another key.
    bool was = ui::tShiftHeld;
    ui::tShiftHeld = shift;
    BOOL r = IsDialogMessageW(hDlg, &msg);
    ui::tShiftHeld = was;
    return r;
}

// Refuses a control that is missing, hidden or disabled. A control of another class than Button
// cannot take BM_CLICK, so its parent gets the command such a click would send.
BOOL PressDialogButton(HWND hDlg, int id) {
    HWND c = GetDlgItem(hDlg, id);
    if (!c || !ui::Usable(c)) return FALSE;
    if (ui::IsClass(c, u"Button"))
        SendMessageW(c, BM_CLICK, 0, 0);
    else
        SendMessageW(GetParent(c), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                     reinterpret_cast<LPARAM>(c));
    return TRUE;
}

// Handles what is waiting without blocking and returns the number of messages taken, a WM_QUIT
// included.
size_t PumpDialogMessages(HWND hDlg) {
    // A bound, as a message may post another each time it runs.
    constexpr size_t kMaxMessages = 10000;
    size_t count = 0;
    MSG msg;
    while (count < kMaxMessages && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ++count;
        if (msg.message == WM_QUIT) {
            // Put back for the main loop, and pumping stops at this point.
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        // The window is checked for each message, since any earlier one may have destroyed the
        // dialog.
        if (hDlg && IsWindow(hDlg) && IsDialogMessageW(hDlg, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return count;
}

// There is one hook for all threads, and a new one replaces the old. It is called for modal
// dialogs just after they are shown, on the thread that runs them.
void OnDialogShown(DialogShownHook hook) {
    ui::Registry& r = ui::R();
    std::lock_guard<std::mutex> guard(r.m);
    r.shown = std::move(hook);
}

// Either output may be null when the caller needs one value alone.
bool DialogBaseUnits(HWND hDlg, int* cx, int* cy) {
    std::shared_ptr<ui::DialogState> st = ui::StateOf(hDlg);
    if (!st) return false;
    if (cx) *cx = st->unitX;
    if (cy) *cy = st->unitY;
    return true;
}

}  // namespace plat

using plat::ui::StateOf;

namespace {

// wideName tells how to read the resource name, while wide tells which form the dialog and its
// controls are created in.
HWND CreateNamed(HINSTANCE instance, const void* name, bool wideName, HWND parent, DLGPROC proc,
                 LPARAM param, bool wide) {
    const void* bytes = nullptr;
    size_t size = 0;
    if (!plat::ui::FindDialogResource(instance, name, wideName, &bytes, &size)) return nullptr;
    return plat::ui::CreateDialogFromBytes(instance, bytes, size, parent, proc, param, wide);
}

// A template given by pointer is read as far as it goes.
constexpr size_t kUnboundedTemplate = static_cast<size_t>(1) << 30;

// A dialog that could not be created gives -1. The owner is worked out from the parent again, so a
// child window passed as parent disables its top-level window.
INT_PTR Modal(HWND dlg, HWND parent) {
    if (!dlg) return -1;
    return plat::ui::RunModalDialog(dlg, plat::ui::OwnerWindow(parent));
}

// A missing control gives an empty text and a count of 0. Otherwise the control fills the buffer
// itself, and cchMax includes the terminating zero.
template <typename Char>
UINT GetItemText(HWND hDlg, int id, Char* out, int cchMax, bool wide) {
    HWND c = GetDlgItem(hDlg, id);
    if (!c) {
        if (out && cchMax > 0) out[0] = 0;
        return 0;
    }
    LRESULT n = wide ? SendMessageW(c, WM_GETTEXT, static_cast<WPARAM>(cchMax),
                                    reinterpret_cast<LPARAM>(out))
                     : SendMessageA(c, WM_GETTEXT, static_cast<WPARAM>(cchMax),
                                    reinterpret_cast<LPARAM>(out));
    return static_cast<UINT>(n);
}

}  // namespace

HWND WINAPI CreateDialogParamA(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent,
                               DLGPROC lpDialogFunc, LPARAM dwInitParam) {
    return CreateNamed(hInstance, lpTemplateName, false, hWndParent, lpDialogFunc, dwInitParam,
                       false);
}

HWND WINAPI CreateDialogParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent,
                               DLGPROC lpDialogFunc, LPARAM dwInitParam) {
    return CreateNamed(hInstance, lpTemplateName, true, hWndParent, lpDialogFunc, dwInitParam,
                       true);
}

// The template bytes are parsed the same way for both forms; the last argument makes this dialog
// and its controls ANSI windows.
HWND WINAPI CreateDialogIndirectParamA(HINSTANCE hInstance, LPCDLGTEMPLATEA lpTemplate,
                                       HWND hWndParent, DLGPROC lpDialogFunc, LPARAM dwInitParam) {
    return plat::ui::CreateDialogFromBytes(hInstance, lpTemplate, kUnboundedTemplate, hWndParent,
                                           lpDialogFunc, dwInitParam, false);
}

HWND WINAPI CreateDialogIndirectParamW(HINSTANCE hInstance, LPCDLGTEMPLATEW lpTemplate,
                                       HWND hWndParent, DLGPROC lpDialogFunc, LPARAM dwInitParam) {
    return plat::ui::CreateDialogFromBytes(hInstance, lpTemplate, kUnboundedTemplate, hWndParent,
                                           lpDialogFunc, dwInitParam, true);
}

// WM_INITDIALOG is sent while the dialog is being created, thus before Modal disables the owner.
INT_PTR WINAPI DialogBoxParamA(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent,
                               DLGPROC lpDialogFunc, LPARAM dwInitParam) {
    return Modal(
        CreateNamed(hInstance, lpTemplateName, false, hWndParent, lpDialogFunc, dwInitParam, false),
        hWndParent);
}

INT_PTR WINAPI DialogBoxParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent,
                               DLGPROC lpDialogFunc, LPARAM dwInitParam) {
    return Modal(
        CreateNamed(hInstance, lpTemplateName, true, hWndParent, lpDialogFunc, dwInitParam, true),
        hWndParent);
}

INT_PTR WINAPI DialogBoxIndirectParamA(HINSTANCE hInstance, LPCDLGTEMPLATEA hDialogTemplate,
                                       HWND hWndParent, DLGPROC lpDialogFunc, LPARAM dwInitParam) {
    return Modal(plat::ui::CreateDialogFromBytes(hInstance, hDialogTemplate, kUnboundedTemplate,
                                                 hWndParent, lpDialogFunc, dwInitParam, false),
                 hWndParent);
}

INT_PTR WINAPI DialogBoxIndirectParamW(HINSTANCE hInstance, LPCDLGTEMPLATEW hDialogTemplate,
                                       HWND hWndParent, DLGPROC lpDialogFunc, LPARAM dwInitParam) {
    return Modal(plat::ui::CreateDialogFromBytes(hInstance, hDialogTemplate, kUnboundedTemplate,
                                                 hWndParent, lpDialogFunc, dwInitParam, true),
                 hWndParent);
}

// Marks the dialog as ended and hides it without destroying it. The modal loop does that once it
// sees the flag, so a modeless dialog ended this way remains as a hidden window.
BOOL WINAPI EndDialog(HWND hDlg, INT_PTR nResult) {
    auto st = StateOf(hDlg);
    if (!st) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    st->result = nResult;
    st->ended = true;
    ShowWindow(hDlg, SW_HIDE);
    // Wakes the loop when another thread ends the dialog.
    if (GetWindowThreadProcessId(hDlg, nullptr) != GetCurrentThreadId())
        PostMessageW(hDlg, WM_NULL, 0, 0);
    return TRUE;
}

LRESULT WINAPI DefDlgProcA(HWND hDlg, UINT Msg, WPARAM wParam, LPARAM lParam) {
    return plat::ui::DefDlg(hDlg, Msg, wParam, lParam, false);
}

LRESULT WINAPI DefDlgProcW(HWND hDlg, UINT Msg, WPARAM wParam, LPARAM lParam) {
    return plat::ui::DefDlg(hDlg, Msg, wParam, lParam, true);
}

// Key handling is the same in both forms; the width decides which dispatch call passes the message
// on.
BOOL WINAPI IsDialogMessageA(HWND hDlg, LPMSG lpMsg) {
    return plat::ui::DialogMessage(hDlg, lpMsg, false);
}

BOOL WINAPI IsDialogMessageW(HWND hDlg, LPMSG lpMsg) {
    return plat::ui::DialogMessage(hDlg, lpMsg, true);
}

// Converts template units to pixels with this dialog's own font: at 6 by 13, a rectangle of 0, 0,
// 40, 16 becomes 0, 0, 60, 26.
BOOL WINAPI MapDialogRect(HWND hDlg, LPRECT lpRect) {
    int ux = 0, uy = 0;
    if (!plat::DialogBaseUnits(hDlg, &ux, &uy)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (!lpRect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    lpRect->left = plat::ui::Scale(lpRect->left, ux, 4);
    lpRect->right = plat::ui::Scale(lpRect->right, ux, 4);
    lpRect->top = plat::ui::Scale(lpRect->top, uy, 8);
    lpRect->bottom = plat::ui::Scale(lpRect->bottom, uy, 8);
    return TRUE;
}

// The width is in the low word and the height in the high word. These are the default units, not
// those of a dialog with a font of its own.
LONG WINAPI GetDialogBaseUnits(void) { return MAKELONG(plat::ui::kUnitX, plat::ui::kUnitY); }

// A missing control gives 0, which a caller cannot tell from a control that answers 0.
LRESULT WINAPI SendDlgItemMessageA(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam,
                                   LPARAM lParam) {
    HWND c = GetDlgItem(hDlg, nIDDlgItem);
    return c ? SendMessageA(c, Msg, wParam, lParam) : 0;
}

LRESULT WINAPI SendDlgItemMessageW(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam,
                                   LPARAM lParam) {
    HWND c = GetDlgItem(hDlg, nIDDlgItem);
    return c ? SendMessageW(c, Msg, wParam, lParam) : 0;
}

BOOL WINAPI SetDlgItemTextA(HWND hDlg, int nIDDlgItem, LPCSTR lpString) {
    HWND c = GetDlgItem(hDlg, nIDDlgItem);
    return c ? SetWindowTextA(c, lpString) : FALSE;
}

BOOL WINAPI SetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPCWSTR lpString) {
    HWND c = GetDlgItem(hDlg, nIDDlgItem);
    return c ? SetWindowTextW(c, lpString) : FALSE;
}

UINT WINAPI GetDlgItemTextA(HWND hDlg, int nIDDlgItem, LPSTR lpString, int cchMax) {
    return GetItemText(hDlg, nIDDlgItem, lpString, cchMax, false);
}

UINT WINAPI GetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPWSTR lpString, int cchMax) {
    return GetItemText(hDlg, nIDDlgItem, lpString, cchMax, true);
}

// The same bits can give two texts: 0xFFFFFFFF is written as "-1" when signed and as "4294967295"
// when not.
BOOL WINAPI SetDlgItemInt(HWND hDlg, int nIDDlgItem, UINT uValue, BOOL bSigned) {
    std::string digits =
        bSigned ? std::to_string(static_cast<INT>(uValue)) : std::to_string(uValue);
    std::u16string text(digits.begin(), digits.end());
    return SetDlgItemTextW(hDlg, nIDDlgItem, text.c_str());
}

// The whole text must be a number, with spaces allowed around it: " -12 " gives -12 when signed,
// while "12x" fails. Failure returns 0, so lpTranslated is what tells it from a real zero.
UINT WINAPI GetDlgItemInt(HWND hDlg, int nIDDlgItem, BOOL* lpTranslated, BOOL bSigned) {
    if (lpTranslated) *lpTranslated = FALSE;
    WCHAR buf[64] = {};
    HWND c = GetDlgItem(hDlg, nIDDlgItem);
    if (!c) return 0;
    // A number needs far fewer than 64 characters; a longer text is no number.
    if (GetWindowTextLengthW(c) >= 63) return 0;
    GetWindowTextW(c, buf, 64);
    const WCHAR* p = buf;
    while (*p == u' ') ++p;
    bool negative = false;
    // The pointer moves past the sign only if one is there. In unsigned mode a sign is left in
    // place and fails the digit test below.
    if (bSigned && (*p == u'-' || *p == u'+')) negative = *p++ == u'-';
    if (*p < u'0' || *p > u'9') return 0;
    unsigned long long value = 0;
    while (*p >= u'0' && *p <= u'9') {
        value = value * 10 + static_cast<unsigned>(*p++ - u'0');
        // Checked after each digit, so value is at most 32 bits wide before the next
        // multiplication and cannot overflow its 64 bits.
        if (value > 0xFFFFFFFFull) return 0;
    }
    while (*p == u' ') ++p;
    if (*p) return 0;
    if (bSigned) {
        // The negative side reaches one further: -2147483648 is accepted and 2147483648 is
        // refused.
        if (negative ? value > 0x80000000ull : value > 0x7FFFFFFFull) return 0;
        if (lpTranslated) *lpTranslated = TRUE;
        // Negated in 64 bits, because 2147483648 does not fit an INT before the sign is applied.
        long long v = negative ? -static_cast<long long>(value) : static_cast<long long>(value);
        return static_cast<UINT>(static_cast<INT>(v));
    }
    if (lpTranslated) *lpTranslated = TRUE;
    return static_cast<UINT>(value);
}

// TRUE means that the control exists; what it answered to the message is not looked at.
BOOL WINAPI CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck) {
    HWND c = GetDlgItem(hDlg, nIDButton);
    if (!c) return FALSE;
    SendMessageW(c, BM_SETCHECK, uCheck, 0);
    return TRUE;
}

// A missing button reads the same as an unchecked one.
UINT WINAPI IsDlgButtonChecked(HWND hDlg, int nIDButton) {
    HWND c = GetDlgItem(hDlg, nIDButton);
    return c ? static_cast<UINT>(SendMessageW(c, BM_GETCHECK, 0, 0)) : 0;
}

// Goes by the id range, both ends included, and not by WS_GROUP. An id to check that lies outside
// the range leaves all buttons in it unchecked.
BOOL WINAPI CheckRadioButton(HWND hDlg, int nIDFirstButton, int nIDLastButton, int nIDCheckButton) {
    if (!IsWindow(hDlg)) return FALSE;
    for (HWND c = GetWindow(hDlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        int id = GetDlgCtrlID(c);
        if (id < nIDFirstButton || id > nIDLastButton) continue;
        SendMessageW(c, BM_SETCHECK, id == nIDCheckButton ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    return TRUE;
}

// The list is collected anew on each call, so controls shown, hidden or disabled since the last
// one are taken into account.
HWND WINAPI GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious) {
    if (!IsWindow(hDlg)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    std::vector<HWND> items;
    plat::ui::CollectTabItems(hDlg, 0, &items);
    if (items.empty()) return nullptr;
    size_t n = items.size();
    // Wraps at both ends: with three items, going back from index 0 gives (0 + 3 - 1) % 3 = 2. A
    // sole item is its own neighbour.
    for (size_t i = 0; i < n; ++i)
        if (items[i] == hCtl) return items[bPrevious ? (i + n - 1) % n : (i + 1) % n];
    // Reached when hCtl is null or not a tab stop at present; the search then starts from the
    // matching end.
    return bPrevious ? items.back() : items.front();
}

HWND WINAPI GetNextDlgGroupItem(HWND hDlg, HWND hCtl, BOOL bPrevious) {
    if (!IsWindow(hDlg)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // The search stays among the control's own siblings, so arrows on a nested page do not leave
    // that page.
    HWND container = hCtl && IsChild(hDlg, hCtl) ? GetParent(hCtl) : hDlg;
    std::vector<HWND> siblings;
    for (HWND c = GetWindow(container, GW_CHILD); c && siblings.size() < 65536;
         c = GetWindow(c, GW_HWNDNEXT))
        siblings.push_back(c);
    if (siblings.empty()) return nullptr;
    size_t at = 0;
    while (at < siblings.size() && siblings[at] != hCtl) ++at;
    // A null or unknown control is treated as the first sibling.
    if (at == siblings.size()) at = 0;
    // The group runs from a WS_GROUP control up to the next one.
    size_t begin = at;
    while (begin > 0 && !(plat::ui::StyleOf(siblings[begin]) & WS_GROUP)) --begin;
    // Starts behind the control, whose own WS_GROUP opens the group and must not close it.
    size_t end = at + 1;
    while (end < siblings.size() && !(plat::ui::StyleOf(siblings[end]) & WS_GROUP)) ++end;
    size_t n = end - begin;
    for (size_t step = 1; step < n; ++step) {
        // Steps around inside the group: with begin 2, n 3 and at 2, one step back gives 2 + (0 +
        // 3 - 1) % 3 = 4, the last member.
        size_t k =
            bPrevious ? begin + (at - begin + n - step) % n : begin + (at - begin + step) % n;
        if (plat::ui::Usable(siblings[k])) return siblings[k];
    }
    // No other member is usable, so the control itself comes back, which callers take as "stay
    // here".
    return hCtl ? hCtl : siblings[at];
}
