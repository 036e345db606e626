// The user controls' common ground: their records, their notifications, strings in
// either width, painting, the classes' registration at load and the helpers that
// act as a user would.
#include <map>

#include "ControlState.h"
#include "plat/Ansi.h"
#include "machine/Controls.h"
#include "machine/Windows.h"
#include "machine/Render.h"
#include "machine/Unicode.h"
#include "win32/controls.h"
#include "win32/windows_ui.h"

// Device contexts come from the drawing part of the layer when it is built in;
// without it the controls paint with no device context.
extern "C" {
// An undefined weak function has a null address, so each of these must be tested before it is
// called.
__attribute__((weak)) HDC WINAPI GetDC(HWND hWnd);
__attribute__((weak)) int WINAPI ReleaseDC(HWND hWnd, HDC hDC);
__attribute__((weak)) BOOL WINAPI ValidateRect(HWND hWnd, const RECT* lpRect);
}

namespace plat::ctl {
namespace {

// This mutex guards the map alone; the contents of each Control are guarded by that record's own
// mutex.
struct Records {
    std::mutex m;
    std::map<HWND, ControlPtr> controls;
};

Records& R() {
    // Built at first use and never deleted, so the map does not depend on the order of static
    // construction and still exists if a window is destroyed during exit.
    static Records* r = new Records;
    return *r;
}

}  // namespace

// Replaces any record already stored for the handle, so a reused handle starts with fresh state.
ControlPtr Attach(HWND h, Kind kind) {
    auto c = std::make_shared<Control>();
    c->kind = kind;
    c->hwnd = h;
    Records& r = R();
    std::lock_guard<std::mutex> guard(r.m);
    r.controls[h] = c;
    return c;
}

// Drops only the map's reference. Code that got the record from Find earlier can finish with it,
// and the last holder frees it.
void Detach(HWND h) {
    Records& r = R();
    std::lock_guard<std::mutex> guard(r.m);
    r.controls.erase(h);
}

// Returns a shared reference, which keeps the record alive even if another thread detaches it. The
// map's lock is released on return, before the caller takes the record's own. Callers must expect
// null, for a window that is no control or is already destroyed.
ControlPtr Find(HWND h) {
    Records& r = R();
    std::lock_guard<std::mutex> guard(r.m);
    auto it = r.controls.find(h);
    return it == r.controls.end() ? nullptr : it->second;
}

DWORD StyleOf(HWND h) { return static_cast<DWORD>(GetWindowLongPtrW(h, GWL_STYLE)); }

// The parent's handler runs before this returns, and it may send messages to the control or
// destroy it. Callers must therefore hold no record lock and look the record up again afterwards.
void NotifyParent(HWND h, int code) {
    HWND parent = GetParent(h);
    if (!parent) return;
    int id = GetDlgCtrlID(h);
    // The id goes in the low word and the code in the high word: id 5 with BN_SETFOCUS (6) gives
    // 0x00060005.
    SendMessageW(parent, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(h));
}

LRESULT Default(HWND h, UINT msg, WPARAM wp, LPARAM lp, bool wide) {
    // The width must match the message's origin, because the default procedure reads string
    // parameters such as WM_SETTEXT's in its own width.
    return wide ? DefWindowProcW(h, msg, wp, lp) : DefWindowProcA(h, msg, wp, lp);
}

void StoreWindowText(HWND h, const std::u16string& text) {
    // Calls the default procedure directly instead of sending WM_SETTEXT, so the control's own
    // handling of that message does not run again.
    DefWindowProcW(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

std::u16string ReadString(LPARAM lp, bool wide) {
    if (!lp) return {};
    if (wide) return std::u16string(WideView(reinterpret_cast<const WCHAR*>(lp)));
    return AnsiToWide(reinterpret_cast<const char*>(lp));
}

// No buffer size is passed, so the caller must provide room for the text and its terminator. The
// result leaves out the terminator and counts UTF-16 units or ANSI bytes, the same measure as
// LengthIn.
LRESULT WriteString(std::u16string_view text, LPARAM buffer, bool wide) {
    if (wide) {
        auto* out = reinterpret_cast<WCHAR*>(buffer);
        std::copy(text.begin(), text.end(), out);
        out[text.size()] = u'\0';
        return static_cast<LRESULT>(text.size());
    }
    std::string a = WideToAnsi(text);
    auto* out = reinterpret_cast<char*>(buffer);
    std::copy(a.begin(), a.end(), out);
    out[a.size()] = '\0';
    return static_cast<LRESULT>(a.size());
}

LRESULT LengthIn(std::u16string_view text, bool wide) {
    // The ANSI length needs a real conversion, since in a multi-byte code page one character can
    // take two bytes.
    return static_cast<LRESULT>(wide ? text.size() : WideToAnsi(text).size());
}

// Keeps the parent's answer for ControlBrush to return later. The record is looked up only after
// the send, without a lock held across it, because the parent may call back or destroy the
// control. Without a parent the earlier brush stays.
void AskBrush(HWND h, UINT ctlColorMsg, HDC dc) {
    HWND parent = GetParent(h);
    if (!parent) return;
    auto brush = reinterpret_cast<HBRUSH>(SendMessageW(
        parent, ctlColorMsg, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(h)));
    if (ControlPtr c = Find(h)) {
        std::lock_guard<std::mutex> guard(c->m);
        c->brush = brush;
    }
}

namespace {

// Which WM_CTLCOLOR* a control asks at painting (0: none).
UINT CtlColorOf(HWND h, Kind kind) {
    DWORD style = StyleOf(h);
    bool enabled = IsWindowEnabled(h) != FALSE;
    switch (kind) {
        case Kind::Static:
            return WM_CTLCOLORSTATIC;
        case Kind::Button:
            // Push-type buttons ask for the button colour; check boxes, radio buttons and group
            // boxes show their text on the parent's background and so ask as statics do.
            switch (style & BS_TYPEMASK) {
                case BS_PUSHBUTTON:
                case BS_DEFPUSHBUTTON:
                case BS_OWNERDRAW:
                case BS_PUSHBOX:
                case BS_USERBUTTON:
                    return WM_CTLCOLORBTN;
                default:
                    return WM_CTLCOLORSTATIC;
            }
        case Kind::Edit:
            return (style & ES_READONLY) || !enabled ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT;
        case Kind::ComboBox:
            // The combo box types are the numbers 1 to 3, not separate flags, so both bits have to
            // be compared: CBS_DROPDOWN (2) shares a bit with CBS_DROPDOWNLIST (3).
            return (style & 3) == CBS_DROPDOWNLIST ? WM_CTLCOLORLISTBOX : WM_CTLCOLOREDIT;
        case Kind::ListBox:
            return WM_CTLCOLORLISTBOX;
        case Kind::ScrollBar:
            return WM_CTLCOLORSCROLLBAR;
        case Kind::RichEdit:
            return 0;
    }
    return 0;
}

void DrawItem(HWND h, HDC dc, UINT type, UINT state) {
    HWND parent = GetParent(h);
    if (!parent) return;
    // The structure lives on this stack frame, so the parent may use the pointer only while it
    // handles WM_DRAWITEM. The device context in it can be null.
    DRAWITEMSTRUCT dis{};
    dis.CtlType = type;
    dis.CtlID = static_cast<UINT>(GetDlgCtrlID(h));
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = state | (IsWindowEnabled(h) ? 0 : ODS_DISABLED);
    dis.hwndItem = h;
    dis.hDC = dc;
    GetClientRect(h, &dis.rcItem);
    SendMessageW(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
}

void PaintWith(HWND h, HDC dc) {
    ControlPtr c = Find(h);
    if (!c) return;
    // The brush comes first, as a parent expects WM_CTLCOLOR* before it draws. The state is read
    // afterwards, so it includes what the parent changed in that handler, and the lock is released
    // before DrawItem calls the parent again.
    if (UINT msg = CtlColorOf(h, c->kind)) AskBrush(h, msg, dc);
    DWORD style = StyleOf(h);
    UINT state = 0;
    {
        std::lock_guard<std::mutex> guard(c->m);
        if (c->pushed) state |= ODS_SELECTED;
        if (c->focused) state |= ODS_FOCUS;
    }
    if (c->kind == Kind::Button && (style & BS_TYPEMASK) == BS_OWNERDRAW)
        DrawItem(h, dc, ODT_BUTTON, state);
    if (c->kind == Kind::Static && (style & SS_TYPEMASK) == SS_OWNERDRAW)
        DrawItem(h, dc, ODT_STATIC, 0);
}

}  // namespace

namespace {

void PaintNow(HWND h) {
    // Tests whether the function is linked in, not what it returns; a null device context is
    // passed on, and the parent still gets its messages.
    HDC dc = GetDC ? GetDC(h) : nullptr;
    PaintWith(h, dc);
    if (dc && ReleaseDC) ReleaseDC(h, dc);
}

}  // namespace

void Paint(HWND h) {
    PaintNow(h);
    // There is no BeginPaint on this path to clear the update region. Without this call the window
    // would stay invalid and WM_PAINT would keep coming.
    if (ValidateRect) ValidateRect(h, nullptr);
}

namespace {

// The ANSI rich edit class: the layer gives it window texts in UTF-16 (and
// converts them for ANSI callers), its own messages carry ANSI strings.
LRESULT AnsiRichEditMessage(HWND h, UINT msg, WPARAM wp, LPARAM lp, bool) {
    switch (msg) {
        case WM_NCCREATE:
        case WM_CREATE:
        case WM_SETTEXT:
        case WM_GETTEXT:
        case WM_GETTEXTLENGTH:
            // These messages carry or measure the window text, the creation ones through their
            // CREATESTRUCT, so they are always handled as UTF-16. Only the class's wide procedure
            // comes through here; its ANSI one passes false for everything.
            return RichEditMessage(h, msg, wp, lp, true);
        default:
            return RichEditMessage(h, msg, wp, lp, false);
    }
}

template <LRESULT (*Handle)(HWND, UINT, WPARAM, LPARAM, bool), bool Wide>
LRESULT CALLBACK Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    // A window procedure has no parameter for the string width, so the width is fixed at compile
    // time, giving each handler two procedures.
    return Handle(h, msg, wp, lp, Wide);
}

struct ClassEntry {
    const char16_t* name;
    WNDPROC wide;
    WNDPROC ansi;
    WindowDescriber describer;
    UINT style;
};

const std::vector<ClassEntry>& Classes() {
    // Built at first use, because the registrar needs it during static construction. It is neither
    // changed nor freed, so the pointers that EntryOf returns stay valid.
    static const auto* classes = new std::vector<ClassEntry>{
        {u"Static", Proc<StaticMessage, true>, Proc<StaticMessage, false>, DescribeStatic, 0},
        {u"Button", Proc<ButtonMessage, true>, Proc<ButtonMessage, false>, DescribeButton,
         CS_DBLCLKS | CS_PARENTDC},
        {u"Edit", Proc<EditMessage, true>, Proc<EditMessage, false>, DescribeEdit,
         CS_DBLCLKS | CS_PARENTDC},
        {u"ComboBox", Proc<ComboBoxMessage, true>, Proc<ComboBoxMessage, false>, DescribeList,
         CS_DBLCLKS | CS_PARENTDC},
        {u"ListBox", Proc<ListBoxMessage, true>, Proc<ListBoxMessage, false>, DescribeList,
         CS_DBLCLKS | CS_PARENTDC},
        {u"ScrollBar", Proc<ScrollBarMessage, true>, Proc<ScrollBarMessage, false>,
         DescribeScrollBar, CS_DBLCLKS | CS_PARENTDC},
        {u"RichEdit20W", Proc<RichEditMessage, true>, Proc<RichEditMessage, false>, DescribeEdit,
         CS_DBLCLKS},
        {u"RichEdit20A", Proc<AnsiRichEditMessage, true>, Proc<RichEditMessage, false>,
         DescribeEdit, CS_DBLCLKS},
    };
    return *classes;
}

bool SameFolded(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // Folds only a to z, with no locale: "BUTTON" matches "Button", while accented letters
        // must be identical.
        auto fold = [](char16_t c) {
            return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
        };
        if (fold(a[i]) != fold(b[i])) return false;
    }
    return true;
}

const ClassEntry* EntryOf(std::u16string_view name) {
    for (const ClassEntry& e : Classes())
        if (SameFolded(e.name, name)) return &e;
    return nullptr;
}

// The classes exist from the library's load, as the system's do. They are
// registered in UTF-16 so that registering needs no code page (the machine root
// is not known yet at load).
struct Registrar {
    Registrar() {
        for (const ClassEntry& e : Classes()) {
            WNDCLASSEXW wc{};
            wc.cbSize = sizeof wc;
            wc.style = e.style;
            wc.lpfnWndProc = e.wide;
            wc.lpszClassName = e.name;
            RegisterClassExW(&wc);
            // A window made by CreateWindowExA gets the ANSI procedure, so the
            // strings of its messages are read in the caller's width.
            SetClassAnsiProcedure(e.name, e.ansi);
            RegisterWindowDescriber(e.name, e.describer);
        }
    }
};
// Constructing this object is what registers the classes. Nothing refers to it by name, yet
// without it no control class would exist.
Registrar gRegistrar;

}  // namespace
}  // namespace plat::ctl

namespace plat {

using namespace plat::ctl;

// The class name is matched without regard to ASCII case; a name that is not in the table gives
// null, which the caller must handle.
WNDPROC ControlProcedure(std::u16string_view className, bool wide) {
    const ClassEntry* e = EntryOf(className);
    if (!e) return nullptr;
    return wide ? e->wide : e->ansi;
}

bool ChooseListItem(HWND control, int index, bool doubleClick) {
    ControlPtr c = Find(control);
    // A disabled control is refused, as a user could not choose in it either. Kinds other than
    // list and combo boxes give false.
    if (!c || !IsWindowEnabled(control)) return false;
    if (c->kind == Kind::ListBox) return ChooseListBoxItem(control, index, doubleClick);
    if (c->kind == Kind::ComboBox) return ChooseComboItem(control, index, doubleClick);
    return false;
}

bool TypeText(HWND control, std::u16string_view text) {
    if (!IsWindow(control) || !IsWindowEnabled(control)) return false;
    // The Enter key produces a carriage return, so "a\nb" is sent as a, \r, b. Each UTF-16 unit is
    // its own message, so a surrogate pair takes two. True means the characters were sent, not
    // that the control accepted them.
    for (char16_t ch : text) SendMessageW(control, WM_CHAR, ch == u'\n' ? u'\r' : ch, 1);
    return true;
}

// Paints at once without validating the window, so a WM_PAINT that is already due still comes.
void PaintControl(HWND control) { PaintNow(control); }

// Gives the parent's answer from the latest painting that asked for a brush, not a fresh one;
// paint the control first if the parent's colours may have changed.
HBRUSH ControlBrush(HWND control) {
    ControlPtr c = Find(control);
    if (!c) return nullptr;
    std::lock_guard<std::mutex> guard(c->m);
    return c->brush;
}

std::u16string RtfToText(std::string_view rtf) { return RtfText(rtf); }

}  // namespace plat
