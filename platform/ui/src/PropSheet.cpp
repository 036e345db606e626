// Property sheets: a dialog of our own that holds the pages, creates them when
// first shown, and tells them of page changes and of the buttons through
// WM_NOTIFY.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <prsht.h>

#include "DialogInternal.h"
#include "WindowTable.h"
#include "plat/Ansi.h"
#include "plat/DialogTemplates.h"
#include "machine/Unicode.h"
#include "windows.h"

// A page: the program's record as copied, whatever its width.
struct _PSP {
    bool wide = true;
    std::unique_ptr<std::byte[]> record;  // at least sizeof(PROPSHEETPAGEW), dwSize copied
    // Null until EnsurePageWindow first makes the page, and null again once ReleasePage has run.
    // Code that sends to a page treats null as nothing to ask.
    HWND hwnd = nullptr;
    // Set when a sheet takes the page, which from then on releases it. A page with this set is
    // passed over by RunSheet, refused by PSM_ADDPAGE and refused by DestroyPropertySheetPage, so
    // it has one owner and is deleted once.
    bool inSheet = false;
    // The two record layouts differ only in the character type of their strings, so flags, handles
    // and pointers can be read through W() for either width. Strings must go through TextOf with
    // the page's wide flag.
    PROPSHEETPAGEW* W() { return reinterpret_cast<PROPSHEETPAGEW*>(record.get()); }
    PROPSHEETPAGEA* A() { return reinterpret_cast<PROPSHEETPAGEA*>(record.get()); }
};

namespace plat::ui {
namespace {

// Records beyond this are refused rather than copied.
constexpr DWORD kMaxPageRecord = 64 * 1024;

// Indexes Sheet::buttons and the three tables below, so a new button needs an entry at the same
// place in each of them. The order is also the left-to-right order on screen and in DescribeSheet.
enum Button { kBack, kNext, kFinish, kOk, kCancel, kApply, kHelp, kButtonCount };
constexpr int kButtonIds[kButtonCount] = {ID_WIZBACK, ID_WIZNEXT,   ID_WIZFINISH, IDOK,
                                          IDCANCEL,   ID_APPLY_NOW, IDHELP};
constexpr const char* kButtonNames[kButtonCount] = {"Back",   "Next",  "Finish", "OK",
                                                    "Cancel", "Apply", "Help"};
constexpr const char16_t* kButtonTexts[kButtonCount] = {u"< &Back", u"&Next >", u"Finish", u"OK",
                                                        u"Cancel",  u"&Apply",  u"Help"};

// What the button should look like. UpdateButtons copies it to the control, so a change made here
// shows only after that call.
struct ButtonState {
    bool shown = false;
    bool enabled = false;
    std::u16string text;
    HWND hwnd = nullptr;
};

// State of one sheet, shared between the window table and whichever message handler is running. It
// outlives its window if a handler still holds a reference.
struct Sheet {
    HWND hwnd = nullptr;
    bool wide = true;
    DWORD flags = 0;
    HINSTANCE instance = nullptr;
    PFNPROPSHEETCALLBACK callback = nullptr;
    std::u16string caption;
    // Owned by the sheet. Handlers that run during a notification may add or remove pages, so
    // loops that notify work on a copy and test HasPage before touching a page.
    std::vector<HPROPSHEETPAGE> pages;
    // Index into pages, or -1 when no page is active. Inserting or removing a page before it has
    // to shift it.
    int current = -1;
    int startPage = 0;
    ButtonState buttons[kButtonCount];
    // Windows of pages that reported PSM_CHANGED and have not taken it back. Apply is enabled
    // while this is not empty.
    std::vector<HWND> changed;
    // Set by a successful Apply. A later Cancel then returns 1 instead of 0, since some changes
    // have already been made.
    bool applied = false;
    bool closed = false;
    // Restart and reboot bits asked for by pages, merged into the result by Close.
    INT_PTR restart = 0;
    INT_PTR result = 0;
    bool Wizard() const { return (flags & (PSH_WIZARD | PSH_WIZARD97 | PSH_AEROWIZARD)) != 0; }
};

// The mutex guards the map alone, not the contents of a Sheet.
struct Sheets {
    std::mutex m;
    std::map<HWND, std::shared_ptr<Sheet>> byWindow;
};

Sheets& S() {
    // Allocated once and not deleted, so the table is still there for windows that go away while
    // static objects are being destroyed.
    static Sheets* s = new Sheets;
    return *s;
}

std::shared_ptr<Sheet> SheetOf(HWND hwnd) {
    Sheets& s = S();
    // The returned shared_ptr keeps the sheet alive after the lock is released, even if WM_DESTROY
    // erases the entry in the meantime.
    std::lock_guard<std::mutex> guard(s.m);
    auto it = s.byWindow.find(hwnd);
    return it == s.byWindow.end() ? nullptr : it->second;
}

// Texts of the records: a string of the record's width, or a string resource id.
std::u16string TextOf(HINSTANCE instance, const void* text, bool wide) {
    if (!text) return {};
    if (IS_INTRESOURCE(text)) {
        // A resource string is cut at 255 characters by this buffer. A missing one gives n = 0 and
        // so an empty text.
        WCHAR buf[256] = {};
        int n =
            LoadStringW(instance, static_cast<UINT>(reinterpret_cast<ULONG_PTR>(text)), buf, 256);
        return std::u16string(buf, n > 0 ? static_cast<size_t>(n) : 0);
    }
    return wide ? std::u16string(WideView(static_cast<LPCWSTR>(text)))
                : AnsiToWide(static_cast<LPCSTR>(text));
}

HPROPSHEETPAGE MakePage(const void* record, bool wide) {
    if (!record) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Both layouts begin with dwSize, so it can be read before the rest of the record is known to
    // be there.
    DWORD size = *static_cast<const DWORD*>(record);
    DWORD minimum = wide ? PROPSHEETPAGEW_V1_SIZE : PROPSHEETPAGEA_V1_SIZE;
    if (size < minimum || size > kMaxPageRecord) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto page = new _PSP;
    page->wide = wide;
    // A caller may pass an older, shorter record. The buffer is still a full PROPSHEETPAGEW and
    // starts zeroed, so fields beyond the caller's dwSize read as zero or null instead of running
    // past the end.
    size_t alloc = std::max<size_t>(size, sizeof(PROPSHEETPAGEW));
    page->record.reset(new std::byte[alloc]());
    std::memcpy(page->record.get(), record, size);
    PROPSHEETPAGEW* w = page->W();
    // Counted up here and down again in ReleasePage, so each page that gets this far must end
    // there.
    if ((w->dwFlags & PSP_USEREFPARENT) && w->pcRefParent) ++*w->pcRefParent;
    return page;
}

// With the sheet going, its pages' windows go with it.
void ReleasePage(HPROPSHEETPAGE page, bool destroyWindow = true) {
    if (!page) return;
    PROPSHEETPAGEW* w = page->W();
    // The window goes first, while the record its dialog procedure was given still exists. After
    // that come the release callback, the reference count and the delete, because the callback is
    // still handed the record.
    if (destroyWindow && page->hwnd && IsWindow(page->hwnd)) DestroyWindow(page->hwnd);
    page->hwnd = nullptr;
    if ((w->dwFlags & PSP_USECALLBACK) && w->pfnCallback) {
        if (page->wide)
            w->pfnCallback(nullptr, PSPCB_RELEASE, w);
        else
            page->A()->pfnCallback(nullptr, PSPCB_RELEASE, page->A());
    }
    // A count already at zero is left alone, so it cannot wrap round.
    if ((w->dwFlags & PSP_USEREFPARENT) && w->pcRefParent && *w->pcRefParent) --*w->pcRefParent;
    delete page;
}

// The page's template bytes (read as far as they go for an in-memory one).
bool PageTemplate(HPROPSHEETPAGE page, const void** bytes, size_t* size) {
    PROPSHEETPAGEW* w = page->W();
    // The length of an in-memory template is not known, so a bound of 1 GB stands in for it and
    // the parser stops where the template's own structure ends.
    if (w->dwFlags & PSP_DLGINDIRECT) {
        if (!w->pResource) return false;
        *bytes = w->pResource;
        *size = static_cast<size_t>(1) << 30;
        return true;
    }
    return FindDialogResource(w->hInstance, w->pszTemplate, page->wide, bytes, size);
}

std::u16string PageTitle(HPROPSHEETPAGE page) {
    PROPSHEETPAGEW* w = page->W();
    // PSP_USETITLE overrides the template's caption. Without the flag the template is parsed on
    // each call, and one that is not found or does not parse gives an empty title.
    if (w->dwFlags & PSP_USETITLE) return TextOf(w->hInstance, w->pszTitle, page->wide);
    const void* bytes = nullptr;
    size_t size = 0;
    DialogTemplate t;
    if (PageTemplate(page, &bytes, &size) && ParseDialogTemplate(bytes, size, &t))
        return t.title.name;
    return {};
}

// The page's resource id, 0 for in-memory templates and named ones.
ULONG_PTR PageId(HPROPSHEETPAGE page) {
    PROPSHEETPAGEW* w = page->W();
    // An in-memory template is identified by its address, so IndexOfId can find such a page by
    // that pointer. Templates given by name answer 0, which IndexOfId does not match.
    if (w->dwFlags & PSP_DLGINDIRECT) return reinterpret_cast<ULONG_PTR>(w->pResource);
    return IS_INTRESOURCE(w->pszTemplate) ? reinterpret_cast<ULONG_PTR>(w->pszTemplate) : 0;
}

int IndexOfPage(const Sheet& s, HPROPSHEETPAGE page) {
    for (size_t i = 0; i < s.pages.size(); ++i)
        if (s.pages[i] == page) return static_cast<int>(i);
    return -1;
}

int IndexOfWindow(const Sheet& s, HWND hwnd) {
    // Pages not made yet hold a null window, so a null hwnd must be ruled out or it would match
    // the first of them.
    for (size_t i = 0; i < s.pages.size(); ++i)
        if (hwnd && s.pages[i]->hwnd == hwnd) return static_cast<int>(i);
    return -1;
}

int IndexOfId(const Sheet& s, ULONG_PTR id) {
    for (size_t i = 0; i < s.pages.size(); ++i)
        if (id && PageId(s.pages[i]) == id) return static_cast<int>(i);
    return -1;
}

// Compares pointers without following them, so it can be asked about a page that may already have
// been deleted.
bool HasPage(const Sheet& s, HPROPSHEETPAGE page) { return IndexOfPage(s, page) >= 0; }

LRESULT Notify(Sheet& s, HPROPSHEETPAGE page, UINT code, LPARAM lParam = 0) {
    // A page without a window answers 0, which the callers take as consent. The call is
    // synchronous, and the page's handler may send messages back that change the sheet before it
    // returns.
    if (!page || !page->hwnd || !IsWindow(page->hwnd)) return 0;
    PSHNOTIFY n{};
    n.hdr.hwndFrom = s.hwnd;
    n.hdr.idFrom = 0;
    n.hdr.code = code;
    n.lParam = lParam;
    return SendMessageW(page->hwnd, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&n));
}

HPROPSHEETPAGE Current(const Sheet& s) {
    return s.current >= 0 && static_cast<size_t>(s.current) < s.pages.size() ? s.pages[s.current]
                                                                             : nullptr;
}

int DefaultButton(const Sheet& s) {
    if (!s.Wizard()) return IDOK;
    const ButtonState& fin = s.buttons[kFinish];
    const ButtonState& next = s.buttons[kNext];
    // Finish is the default only when it can be pressed and Next cannot. With Back and Finish set
    // in a plain wizard, Next is hidden and Finish becomes the default; with both usable, as
    // PSH_WIZARDHASFINISH allows, Next stays the default.
    return fin.shown && fin.enabled && !(next.shown && next.enabled) ? ID_WIZFINISH : ID_WIZNEXT;
}

void UpdateButtons(Sheet& s) {
    int def = DefaultButton(s);
    for (int b = 0; b < kButtonCount; ++b) {
        ButtonState& st = s.buttons[b];
        if (!st.hwnd) continue;
        ShowWindow(st.hwnd, st.shown ? SW_SHOW : SW_HIDE);
        EnableWindow(st.hwnd, st.enabled ? TRUE : FALSE);
        SetWindowTextW(st.hwnd, st.text.c_str());
    }
    // Sent even when there are no button controls, so that Enter in the dialog follows the current
    // state.
    SendMessageW(s.hwnd, DM_SETDEFID, static_cast<WPARAM>(def), 0);
}

void SetWizardButtons(Sheet& s, DWORD flags) {
    s.buttons[kBack].enabled = (flags & PSWIZB_BACK) != 0;
    s.buttons[kNext].enabled = (flags & PSWIZB_NEXT) != 0;
    bool finish = (flags & (PSWIZB_FINISH | PSWIZB_DISABLEDFINISH)) != 0;
    // With PSH_WIZARDHASFINISH, Next and Finish stand side by side and Finish is enabled unless
    // PSWIZB_DISABLEDFINISH is given. Otherwise Finish takes the place of Next:
    // PSWIZB_DISABLEDFINISH alone hides Next and shows Finish greyed.
    if (s.flags & PSH_WIZARDHASFINISH) {
        s.buttons[kFinish].shown = true;
        s.buttons[kFinish].enabled = !(flags & PSWIZB_DISABLEDFINISH);
        s.buttons[kNext].shown = true;
    } else {
        s.buttons[kFinish].shown = finish;
        s.buttons[kFinish].enabled = (flags & PSWIZB_FINISH) != 0;
        s.buttons[kNext].shown = !finish;
    }
    UpdateButtons(s);
}

bool EnsurePageWindow(Sheet& s, HPROPSHEETPAGE page) {
    // Pages are made on first activation, so a second visit returns here and the create callback
    // is not run again.
    if (page->hwnd && IsWindow(page->hwnd)) return true;
    PROPSHEETPAGEW* w = page->W();
    if ((w->dwFlags & PSP_USECALLBACK) && w->pfnCallback) {
        UINT ok = page->wide ? w->pfnCallback(nullptr, PSPCB_CREATE, w)
                             : page->A()->pfnCallback(nullptr, PSPCB_CREATE, page->A());
        // A zero answer to PSPCB_CREATE forbids the page. No window is made, and Select fails
        // without making the page current.
        if (!ok) return false;
    }
    const void* bytes = nullptr;
    size_t size = 0;
    DialogTemplate t;
    if (!PageTemplate(page, &bytes, &size) || !ParseDialogTemplate(bytes, size, &t)) return false;
    // A page lives inside the sheet, whatever its template says.
    t.style &=
        ~static_cast<DWORD>(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME |
                            WS_VISIBLE | WS_DISABLED | DS_CENTER | DS_ABSALIGN | DS_SYSMODAL);
    // DS_CONTROL lets the keyboard move between the page's controls and the sheet's buttons as in
    // one dialog. WS_VISIBLE was removed above, so the page stays hidden until ShowOnly shows it.
    t.style |= WS_CHILD | DS_CONTROL | DS_3DLOOK;
    t.x = 0;
    t.y = 0;
    std::vector<BYTE> own = t.Bytes();
    // WM_INITDIALOG gets the sheet's own copy of the record, not the program's original, so the
    // pointer is good for as long as the page exists.
    page->hwnd = CreateDialogFromBytes(w->hInstance, own.data(), own.size(), s.hwnd, w->pfnDlgProc,
                                       reinterpret_cast<LPARAM>(page->record.get()), page->wide);
    return page->hwnd != nullptr;
}

void ShowOnly(Sheet& s, HPROPSHEETPAGE page) {
    for (HPROPSHEETPAGE p : s.pages)
        if (p->hwnd && p != page) ShowWindow(p->hwnd, SW_HIDE);
    if (page && page->hwnd) ShowWindow(page->hwnd, SW_SHOW);
}

// Makes page index current, sending PSN_KILLACTIVE to the page left (which may
// refuse) and PSN_SETACTIVE to the new one, which may pass activation on: -1 to
// the next page in the direction of travel, a resource id to that page.
bool Select(Sheet& s, int index, int direction, bool askCurrent = true) {
    if (index < 0 || static_cast<size_t>(index) >= s.pages.size()) return false;
    HPROPSHEETPAGE old = Current(s);
    // Asked before anything changes, so a refusal leaves the sheet as it was. Callers pass
    // askCurrent as false when the old page is gone or has already been asked.
    if (askCurrent && old && Notify(s, old, PSN_KILLACTIVE)) return false;
    // Bounds the number of times activation is passed on. With 3 pages at most 4 activations are
    // tried, so two pages that keep pointing at each other cannot loop for ever.
    for (size_t hops = 0; hops <= s.pages.size(); ++hops) {
        HPROPSHEETPAGE page = s.pages[static_cast<size_t>(index)];
        if (!EnsurePageWindow(s, page)) return false;
        // Set before PSN_SETACTIVE, because a page commonly sends PSM_SETWIZBUTTONS or asks for
        // the current page from that handler.
        s.current = index;
        LRESULT r = Notify(s, page, PSN_SETACTIVE);
        // The handler may have removed its own page, in which case the pointer must not be used
        // again.
        if (!HasPage(s, page)) return false;
        if (r == 0) break;
        // Going forward from index 1, an answer of -1 tries index 2; going back it tries index 0.
        // An unknown id gives -1, and an index outside the list ends the search with the last page
        // tried still current.
        int next =
            r == -1 ? index + (direction < 0 ? -1 : 1) : IndexOfId(s, static_cast<ULONG_PTR>(r));
        if (next < 0 || static_cast<size_t>(next) >= s.pages.size()) break;
        index = next;
    }
    // Shown only after the passing on has ended, so pages that declined activation do not flash
    // up.
    ShowOnly(s, Current(s));
    if (HPROPSHEETPAGE cur = Current(s)) {
        if (HWND first = GetNextDlgTabItem(cur->hwnd, nullptr, FALSE)) SetFocus(first);
    }
    return true;
}

void Close(Sheet& s, INT_PTR result) {
    // Restart bits are merged whatever the button was, so they reach the caller after a Cancel
    // too.
    s.result = result | s.restart;
    s.closed = true;
    if (s.flags & PSH_MODELESS) {
        // A modeless sheet is hidden, not destroyed. The program learns of the end because
        // PSM_GETCURRENTPAGEHWND now answers null, can then read PSM_GETRESULT, and destroys the
        // window itself.
        ShowWindow(s.hwnd, SW_HIDE);
    } else {
        EndDialog(s.hwnd, s.result);
    }
}

// Sends PSN_APPLY to every page made so far; false when one refuses (it then
// becomes the current page unless it asked not to).
bool ApplyAll(Sheet& s, bool ok) {
    // A copy, because a handler may remove pages while the loop runs. HasPage is tested before the
    // page is dereferenced, since a removed page has been deleted.
    std::vector<HPROPSHEETPAGE> pages = s.pages;
    for (HPROPSHEETPAGE p : pages) {
        if (!HasPage(s, p) || !p->hwnd) continue;
        // The lParam tells the page whether the sheet is about to close: TRUE for OK, FALSE for
        // Apply.
        LRESULT r = Notify(s, p, PSN_APPLY, ok ? TRUE : FALSE);
        if (r == PSNRET_INVALID_NOCHANGEPAGE) return false;
        if (r == PSNRET_INVALID) {
            int index = IndexOfPage(s, p);
            // The current page is not asked again, as Press has already sent it PSN_KILLACTIVE.
            if (index >= 0 && index != s.current) Select(s, index, 1, false);
            return false;
        }
    }
    return true;
}

bool Press(Sheet& s, int button) {
    // A closed modeless sheet still has its window, so late presses have to be turned away here.
    if (s.closed || button < 0 || button >= kButtonCount) return false;
    const ButtonState& b = s.buttons[button];
    HPROPSHEETPAGE cur = Current(s);
    switch (button) {
        case kBack:
        case kNext: {
            if (!b.shown || !b.enabled || !cur) return false;
            bool back = button == kBack;
            // The page may answer -1 to stay, 0 for the neighbouring page or a resource id to jump
            // to. From index 2, Back with answer 0 goes to 1. A target outside the list makes
            // Select return false.
            LRESULT r = Notify(s, cur, back ? PSN_WIZBACK : PSN_WIZNEXT);
            if (r == -1) return false;
            int target =
                r == 0 ? s.current + (back ? -1 : 1) : IndexOfId(s, static_cast<ULONG_PTR>(r));
            return Select(s, target, back ? -1 : 1);
        }
        case kFinish:
            if (!b.shown || !b.enabled) return false;
            // Any nonzero answer keeps the wizard open. Finish sends neither PSN_KILLACTIVE nor
            // PSN_APPLY, so pages of a wizard do their final work on PSN_WIZFINISH.
            if (cur && Notify(s, cur, PSN_WIZFINISH)) return false;
            Close(s, 1);
            return true;
        case kOk:
            // The current page checks its input first; only if it agrees are the pages told to
            // apply. A refusal at either step leaves the sheet open.
            if (cur && Notify(s, cur, PSN_KILLACTIVE)) return false;
            if (!ApplyAll(s, true)) return false;
            Close(s, 1);
            return true;
        case kApply:
            if (!b.shown || !b.enabled) return false;
            if (cur && Notify(s, cur, PSN_KILLACTIVE)) return false;
            if (!ApplyAll(s, false)) return false;
            s.applied = true;
            s.changed.clear();
            s.buttons[kApply].enabled = false;
            UpdateButtons(s);
            // The page was told PSN_KILLACTIVE above but stays on screen, so it is activated
            // again. Its answer is not used here.
            if (HPROPSHEETPAGE now = Current(s)) Notify(s, now, PSN_SETACTIVE);
            return true;
        case kCancel: {
            if (cur && Notify(s, cur, PSN_QUERYCANCEL)) return false;
            // Every page that has a window hears PSN_RESET, not just the current one. The list is
            // copied because handlers may change it.
            std::vector<HPROPSHEETPAGE> pages = s.pages;
            for (HPROPSHEETPAGE p : pages)
                if (HasPage(s, p)) Notify(s, p, PSN_RESET, FALSE);
            Close(s, s.applied ? 1 : 0);
            return true;
        }
        case kHelp:
            if (cur) Notify(s, cur, PSN_HELP);
            return true;
        default:
            return false;
    }
}

void RemovePage(Sheet& s, int index) {
    if (index < 0 || static_cast<size_t>(index) >= s.pages.size()) return;
    HPROPSHEETPAGE page = s.pages[static_cast<size_t>(index)];
    bool wasCurrent = index == s.current;
    // Taken out of the list before it is released, so messages sent while its window is destroyed
    // no longer find it.
    s.pages.erase(s.pages.begin() + index);
    if (page->hwnd)
        s.changed.erase(std::remove(s.changed.begin(), s.changed.end(), page->hwnd),
                        s.changed.end());
    ReleasePage(page);
    // Keeps the same page current when one before it goes: with page 3 current, removing page 1
    // makes it 2.
    if (s.current > index) --s.current;
    if (wasCurrent) {
        s.current = -1;
        if (!s.pages.empty())
            Select(s, std::min<int>(index, static_cast<int>(s.pages.size()) - 1), 1, false);
    }
}

void SizeSheet(Sheet& s) {
    // The largest page, and a row of buttons beneath.
    int cx = 0, cy = 0;
    for (HPROPSHEETPAGE p : s.pages) {
        const void* bytes = nullptr;
        size_t size = 0;
        DialogTemplate t;
        if (!PageTemplate(p, &bytes, &size) || !ParseDialogTemplate(bytes, size, &t)) continue;
        int ux = 0, uy = 0;
        FontUnits(t.font.pointSize, &ux, &uy);
        // Rounded as the pages' own dialog units are.
        cx = std::max(cx, (std::max<int>(t.cx, 0) * ux * 2 + 4) / 8);
        // The vertical form of the same rounding: cy * uy / 8 to the nearest pixel. A height of 61
        // with uy = 13 is 99.125 and gives (1586 + 8) / 16 = 99.
        cy = std::max(cy, (std::max<int>(t.cy, 0) * uy * 2 + 8) / 16);
    }
    constexpr int kButtonW = 75, kButtonH = 23, kGap = 7;
    // Room for four buttons at least: 4 * (75 + 7) + 7 = 335.
    cx = std::max(cx, 4 * (kButtonW + kGap) + kGap);
    int top = cy + kGap;
    RECT rc{};
    GetWindowRect(s.hwnd, &rc);
    MoveWindow(s.hwnd, rc.left, rc.top, cx, top + kButtonH + kGap, FALSE);
    int x = cx - kGap;
    // Laid out from the right edge. At width 335 the buttons of a plain sheet without Help start
    // at 253 for Apply, 171 for Cancel and 89 for OK. A button without a control takes no space,
    // but a hidden control keeps its place.
    for (int b = kButtonCount - 1; b >= 0; --b) {
        ButtonState& st = s.buttons[b];
        if (!st.hwnd) continue;
        x -= kButtonW;
        MoveWindow(st.hwnd, x, top, kButtonW, kButtonH, FALSE);
        x -= kGap;
    }
}

void InitSheet(Sheet& s) {
    bool wizard = s.Wizard();
    for (int b = 0; b < kButtonCount; ++b) s.buttons[b].text = kButtonTexts[b];
    if (wizard) {
        s.buttons[kBack].shown = s.buttons[kNext].shown = s.buttons[kCancel].shown = true;
        s.buttons[kCancel].enabled = true;
    } else {
        s.buttons[kOk].shown = s.buttons[kOk].enabled = true;
        s.buttons[kCancel].shown = s.buttons[kCancel].enabled = true;
        s.buttons[kApply].shown = !(s.flags & PSH_NOAPPLYNOW);
    }
    s.buttons[kHelp].shown = (s.flags & PSH_HASHELP) != 0;
    s.buttons[kHelp].enabled = s.buttons[kHelp].shown;
    // The buttons are controls when the button class is there; the sheet keeps
    // their state either way.
    WNDCLASSW probe{};
    if (GetClassInfoW(nullptr, u"Button", &probe)) {
        for (int b = 0; b < kButtonCount; ++b) {
            bool belongs = wizard ? (b == kBack || b == kNext || b == kFinish || b == kCancel)
                                  : (b == kOk || b == kCancel || b == kApply);
            if (b == kHelp) belongs = s.buttons[kHelp].shown;
            if (!belongs) continue;
            s.buttons[b].hwnd = CreateWindowExW(
                0, u"Button", s.buttons[b].text.c_str(), WS_CHILD | WS_TABSTOP | BS_PUSHBUTTON, 0,
                0, 0, 0, s.hwnd, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kButtonIds[b])),
                s.instance, nullptr);
        }
    }
    if (wizard)
        SetWizardButtons(s, PSWIZB_BACK | PSWIZB_NEXT);
    else
        UpdateButtons(s);
    SizeSheet(s);
    // Called once the window and buttons exist but before the first page is made, so the callback
    // can still change the sheet.
    if (s.callback) s.callback(s.hwnd, PSCB_INITIALIZED, 0);
    // The inner max keeps the upper bound from falling below the lower one when there are no
    // pages. A start page of 9 with 3 pages becomes 2.
    int start = std::clamp(s.startPage, 0, std::max(0, static_cast<int>(s.pages.size()) - 1));
    Select(s, start, 1, false);
}

// A dialog procedure's own return value says only whether it handled the message, so answers to
// PSM_ messages travel through DWLP_MSGRESULT.
void SetResult(HWND hwnd, LRESULT value) { SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, value); }

INT_PTR CALLBACK SheetProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_INITDIALOG) {
        // Points at a shared_ptr on RunSheet's stack, so it is copied now and not kept.
        auto* holder = reinterpret_cast<std::shared_ptr<Sheet>*>(lp);
        std::shared_ptr<Sheet> s = *holder;
        s->hwnd = hwnd;
        {
            Sheets& all = S();
            std::lock_guard<std::mutex> guard(all.m);
            // Registered before InitSheet, which sends messages to this window and runs callbacks
            // that may do the same. Until the entry exists, SheetOf finds nothing and such
            // messages go unhandled.
            all.byWindow[hwnd] = s;
        }
        InitSheet(*s);
        // FALSE because Select has already set the focus and the dialog manager should not move
        // it.
        return FALSE;
    }
    // Held for the whole message, so the sheet survives a handler that destroys the window on the
    // way.
    std::shared_ptr<Sheet> sp = SheetOf(hwnd);
    if (!sp) return FALSE;
    Sheet& s = *sp;
    switch (msg) {
        case WM_COMMAND: {
            // A control inside a page may use the same id as a sheet button, so commands from
            // controls that are not direct children are ignored. Commands without a control, such
            // as Escape's IDCANCEL, pass.
            if (lp && GetParent(reinterpret_cast<HWND>(lp)) != hwnd) return FALSE;
            for (int b = 0; b < kButtonCount; ++b)
                if (LOWORD(wp) == kButtonIds[b]) {
                    Press(s, b);
                    return TRUE;
                }
            return FALSE;
        }
        case WM_DESTROY: {
            // Emptied before the pages are released, so a release callback that queries the sheet
            // sees no half-deleted pages.
            std::vector<HPROPSHEETPAGE> pages = std::move(s.pages);
            s.pages.clear();
            s.current = -1;
            // Run before the lock is taken: a callback that sends this sheet a message goes
            // through SheetOf, which takes the same non-recursive mutex. The page windows are
            // children and are destroyed along with the sheet.
            for (HPROPSHEETPAGE p : pages) ReleasePage(p, false);
            Sheets& all = S();
            std::lock_guard<std::mutex> guard(all.m);
            all.byWindow.erase(hwnd);
            return TRUE;
        }
        case PSM_SETCURSEL: {
            // A page handle in lParam takes precedence over the index in wParam. An unknown handle
            // gives -1, which Select refuses.
            int index =
                lp ? IndexOfPage(s, reinterpret_cast<HPROPSHEETPAGE>(lp)) : static_cast<int>(wp);
            SetResult(hwnd, Select(s, index, index < s.current ? -1 : 1) ? TRUE : FALSE);
            return TRUE;
        }
        case PSM_SETCURSELID: {
            int index = IndexOfId(s, static_cast<ULONG_PTR>(lp));
            SetResult(hwnd, Select(s, index, index < s.current ? -1 : 1) ? TRUE : FALSE);
            return TRUE;
        }
        case PSM_ADDPAGE:
        case PSM_INSERTPAGE: {
            auto page = reinterpret_cast<HPROPSHEETPAGE>(lp);
            // On refusal the page stays with the caller, who still has to destroy it.
            if (!page || page->inSheet || s.pages.size() >= MAXPROPPAGES) {
                SetResult(hwnd, FALSE);
                return TRUE;
            }
            size_t at = s.pages.size();
            if (msg == PSM_INSERTPAGE) {
                // A small value is a position, cut to the end of the list; otherwise it is the
                // page to insert after. Position 9 in a list of 3 appends. An unknown page gives
                // -1 + 1 = 0, so the new page goes to the front.
                if (IS_INTRESOURCE(wp))
                    at = std::min<size_t>(wp, s.pages.size());
                else
                    at = static_cast<size_t>(IndexOfPage(s, reinterpret_cast<HPROPSHEETPAGE>(wp)) +
                                             1);
            }
            page->inSheet = true;
            s.pages.insert(s.pages.begin() + static_cast<std::ptrdiff_t>(at), page);
            // The current page has moved one place along if the new one went in at or before it.
            if (s.current >= static_cast<int>(at)) ++s.current;
            if (s.current < 0) Select(s, 0, 1, false);
            SetResult(hwnd, TRUE);
            return TRUE;
        }
        case PSM_REMOVEPAGE: {
            int index =
                lp ? IndexOfPage(s, reinterpret_cast<HPROPSHEETPAGE>(lp)) : static_cast<int>(wp);
            RemovePage(s, index);
            return TRUE;
        }
        case PSM_CHANGED:
        case PSM_UNCHANGED: {
            HWND page = reinterpret_cast<HWND>(wp);
            auto it = std::find(s.changed.begin(), s.changed.end(), page);
            // A page is listed once however often it reports a change, so a single PSM_UNCHANGED
            // clears it.
            if (msg == PSM_CHANGED && it == s.changed.end()) s.changed.push_back(page);
            if (msg == PSM_UNCHANGED && it != s.changed.end()) s.changed.erase(it);
            s.buttons[kApply].enabled = !s.changed.empty();
            UpdateButtons(s);
            return TRUE;
        }
        case PSM_QUERYSIBLINGS: {
            std::vector<HPROPSHEETPAGE> pages = s.pages;
            for (HPROPSHEETPAGE p : pages) {
                if (!HasPage(s, p) || !p->hwnd) continue;
                LRESULT r = SendMessageW(p->hwnd, PSM_QUERYSIBLINGS, wp, lp);
                // The first nonzero answer ends the round, and pages after it are not asked.
                if (r) {
                    SetResult(hwnd, r);
                    return TRUE;
                }
            }
            return TRUE;
        }
        case PSM_SETWIZBUTTONS:
            SetWizardButtons(s, static_cast<DWORD>(lp));
            return TRUE;
        case PSM_PRESSBUTTON: {
            // Follows the PSBTN_ numbering, which puts Apply before Cancel, unlike Button. A
            // wParam of 4 therefore presses kApply, whose own index is 5.
            static constexpr int kByPsbtn[] = {kBack, kNext, kFinish, kOk, kApply, kCancel, kHelp};
            if (wp < std::size(kByPsbtn)) Press(s, kByPsbtn[wp]);
            return TRUE;
        }
        case PSM_APPLY:
            SetResult(hwnd, Press(s, kApply) ? TRUE : FALSE);
            return TRUE;
        case PSM_GETCURRENTPAGEHWND: {
            HPROPSHEETPAGE cur = Current(s);
            SetResult(hwnd, s.closed || !cur ? 0 : reinterpret_cast<LRESULT>(cur->hwnd));
            return TRUE;
        }
        case PSM_SETTITLEA:
        case PSM_SETTITLEW: {
            std::u16string text =
                TextOf(s.instance, reinterpret_cast<const void*>(lp), msg == PSM_SETTITLEW);
            if (wp & PSH_PROPTITLE) text += u" Properties";
            s.caption = text;
            SetWindowTextW(hwnd, text.c_str());
            return TRUE;
        }
        case PSM_SETFINISHTEXTA:
        case PSM_SETFINISHTEXTW: {
            s.buttons[kFinish].text =
                TextOf(s.instance, reinterpret_cast<const void*>(lp), msg == PSM_SETFINISHTEXTW);
            s.buttons[kFinish].shown = s.buttons[kFinish].enabled = true;
            // With Next hidden, DefaultButton turns to Finish, so Enter finishes the wizard.
            s.buttons[kBack].shown = s.buttons[kNext].shown = false;
            UpdateButtons(s);
            return TRUE;
        }
        case PSM_CANCELTOCLOSE:
            s.buttons[kOk].text = u"Close";
            s.buttons[kCancel].enabled = false;
            UpdateButtons(s);
            return TRUE;
        case PSM_RESTARTWINDOWS:
            s.restart |= ID_PSRESTARTWINDOWS;
            return TRUE;
        case PSM_REBOOTSYSTEM:
            s.restart |= ID_PSREBOOTSYSTEM;
            return TRUE;
        case PSM_ISDIALOGMESSAGE: {
            auto* m = reinterpret_cast<LPMSG>(lp);
            SetResult(hwnd, s.wide ? IsDialogMessageW(hwnd, m) : IsDialogMessageA(hwnd, m));
            return TRUE;
        }
        case PSM_GETTABCONTROL:
            return TRUE;
        case PSM_HWNDTOINDEX:
            SetResult(hwnd, IndexOfWindow(s, reinterpret_cast<HWND>(wp)));
            return TRUE;
        case PSM_INDEXTOHWND:
            // Null also for a valid index whose page has not been made yet.
            SetResult(hwnd, wp < s.pages.size() ? reinterpret_cast<LRESULT>(s.pages[wp]->hwnd) : 0);
            return TRUE;
        case PSM_PAGETOINDEX:
            SetResult(hwnd, IndexOfPage(s, reinterpret_cast<HPROPSHEETPAGE>(lp)));
            return TRUE;
        case PSM_INDEXTOPAGE:
            SetResult(hwnd, wp < s.pages.size() ? reinterpret_cast<LRESULT>(s.pages[wp]) : 0);
            return TRUE;
        case PSM_IDTOINDEX:
            SetResult(hwnd, IndexOfId(s, static_cast<ULONG_PTR>(lp)));
            return TRUE;
        case PSM_INDEXTOID:
            SetResult(hwnd, wp < s.pages.size() ? static_cast<LRESULT>(PageId(s.pages[wp])) : 0);
            return TRUE;
        case PSM_GETRESULT:
            // -1 means the sheet is still open, which sets it apart from 0 for a cancelled one.
            SetResult(hwnd, s.closed ? s.result : -1);
            return TRUE;
        default:
            return FALSE;
    }
}

// The header's fields, whatever its width.
INT_PTR RunSheet(const void* header, bool wide) {
    if (!header) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    // As with pages, the two header layouts differ only in the character type of their strings, so
    // one view serves both and TextOf gets the width.
    const auto* h = static_cast<const PROPSHEETHEADERW*>(header);
    DWORD minimum = wide ? PROPSHEETHEADERW_V1_SIZE : PROPSHEETHEADERA_V1_SIZE;
    if (h->dwSize < minimum || h->nPages > MAXPROPPAGES || (h->nPages && !h->ppsp)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    auto s = std::make_shared<Sheet>();
    s->wide = wide;
    s->flags = h->dwFlags;
    s->instance = h->hInstance;
    s->callback = (h->dwFlags & PSH_USECALLBACK) ? h->pfnCallback : nullptr;
    s->caption = TextOf(h->hInstance, h->pszCaption, wide);
    if ((h->dwFlags & PSH_PROPTITLE) && !s->Wizard()) s->caption += u" Properties";

    bool ok = true;
    if (h->dwFlags & PSH_PROPSHEETPAGE) {
        // The records follow each other, each as long as its dwSize.
        const auto* p = reinterpret_cast<const BYTE*>(h->ppsp);
        for (UINT i = 0; i < h->nPages && ok; ++i) {
            HPROPSHEETPAGE page = MakePage(p, wide);
            if (!page) {
                ok = false;
                break;
            }
            page->inSheet = true;
            s->pages.push_back(page);
            // MakePage has checked dwSize against the minimum, so the step is not zero and the
            // pointer moves on. The size is read from the caller's array, not from the copy.
            p += *reinterpret_cast<const DWORD*>(p);
        }
    } else {
        for (UINT i = 0; i < h->nPages; ++i) {
            HPROPSHEETPAGE page = h->phpage[i];
            // Null handles and pages already in a sheet are skipped. A handle listed twice is
            // taken once, as the first pass sets inSheet.
            if (!page || page->inSheet) continue;
            page->inSheet = true;
            s->pages.push_back(page);
        }
    }
    if (!ok) {
        // The pages made before the bad record belong to nobody else, so they are released here.
        for (HPROPSHEETPAGE p : s->pages) ReleasePage(p);
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    if (h->dwFlags & PSH_USEPSTARTPAGE) {
        std::u16string want = TextOf(h->hInstance, h->pStartPage, wide);
        // Compared with the title PageTitle gives. If several pages share it the last one is
        // taken, and with no match the start page stays 0.
        for (size_t i = 0; i < s->pages.size(); ++i)
            if (PageTitle(s->pages[i]) == want) s->startPage = static_cast<int>(i);
    } else {
        s->startPage = static_cast<int>(h->nStartPage);
    }

    DialogTemplate t;
    t.title = DlgName(s->caption);
    // No WS_VISIBLE and no size: SizeSheet sets the size during WM_INITDIALOG, and the window is
    // shown afterwards.
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_3DLOOK;
    t.exStyle = WS_EX_CONTROLPARENT | WS_EX_DLGMODALFRAME;
    t.font = {8, u"MS Shell Dlg"};
    std::vector<BYTE> bytes = t.Bytes();
    // The callback gets the template itself and may change it in place before the window is made.
    // It cannot lengthen it, because the size passed on is that of the vector.
    if (s->callback) s->callback(nullptr, PSCB_PRECREATE, reinterpret_cast<LPARAM>(bytes.data()));
    std::shared_ptr<Sheet> holder = s;
    HWND hwnd = CreateDialogFromBytes(h->hInstance, bytes.data(), bytes.size(), h->hwndParent,
                                      SheetProc, reinterpret_cast<LPARAM>(&holder), wide);
    if (!hwnd) {
        // If WM_DESTROY already ran for a window that failed late, it emptied this list, so no
        // page is released twice.
        for (HPROPSHEETPAGE p : s->pages) ReleasePage(p);
        s->pages.clear();
        return -1;
    }
    plat::ui::MarkLayerWindow(hwnd);
    if (h->dwFlags & PSH_MODELESS) {
        ShowWindow(hwnd, SW_SHOW);
        // A modeless sheet returns its window at once and the program's own message loop drives
        // it. A modal one stays in RunModalDialog until Close ends it.
        return reinterpret_cast<INT_PTR>(hwnd);
    }
    return RunModalDialog(hwnd, OwnerWindow(h->hwndParent));
}

std::string Quote(const std::u16string& text) {
    std::string out = "\"";
    // Escaping byte by byte is sound because bytes of a multi-byte UTF-8 character are never equal
    // to a quote or a backslash.
    for (char c : Utf16ToUtf8(text)) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

}  // namespace

std::string DescribeSheet(HWND dlg) {
    // Gives one line such as: sheet page 1/2 "General"; tabs: General* | Advanced; buttons: OK* |
    // Cancel | Apply (disabled). The star marks the current tab and the default button. A window
    // that is not a sheet gives an empty string.
    std::shared_ptr<Sheet> sp = SheetOf(dlg);
    if (!sp) return {};
    Sheet& s = *sp;
    std::string out = s.Wizard() ? "wizard" : "sheet";
    if (s.closed) return out + " closed";
    HPROPSHEETPAGE cur = Current(s);
    out += " page ";
    out += std::to_string(s.current + 1);
    out += '/';
    out += std::to_string(s.pages.size());
    if (cur) {
        out += ' ';
        out += Quote(PageTitle(cur));
    }
    if (!s.Wizard()) {
        out += "; tabs:";
        for (size_t i = 0; i < s.pages.size(); ++i) {
            out += i ? " | " : " ";
            out += Utf16ToUtf8(PageTitle(s.pages[i]));
            if (static_cast<int>(i) == s.current) out += "*";
        }
    }
    out += "; buttons:";
    int defId = DefaultButton(s);
    bool first = true;
    for (int b = 0; b < kButtonCount; ++b) {
        const ButtonState& st = s.buttons[b];
        if (!st.shown) continue;
        out += first ? " " : " | ";
        first = false;
        out += kButtonNames[b];
        // A default button that is disabled gets no star.
        if (kButtonIds[b] == defId && st.enabled) out += "*";
        if (!st.enabled) out += " (disabled)";
    }
    return out;
}

}  // namespace plat::ui

HPROPSHEETPAGE WINAPI CreatePropertySheetPageA(LPCPROPSHEETPAGEA constPropSheetPagePointer) {
    // The caller owns the new page until a sheet takes it, and has to destroy it if none does.
    return plat::ui::MakePage(constPropSheetPagePointer, false);
}

HPROPSHEETPAGE WINAPI CreatePropertySheetPageW(LPCPROPSHEETPAGEW constPropSheetPagePointer) {
    return plat::ui::MakePage(constPropSheetPagePointer, true);
}

BOOL WINAPI DestroyPropertySheetPage(HPROPSHEETPAGE hPage) {
    // A page in a sheet is released by that sheet, so destroying it here as well would delete it
    // twice.
    if (!hPage || hPage->inSheet) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    plat::ui::ReleasePage(hPage);
    return TRUE;
}

INT_PTR WINAPI PropertySheetA(LPCPROPSHEETHEADERA lppsph) {
    return plat::ui::RunSheet(lppsph, false);
}

INT_PTR WINAPI PropertySheetW(LPCPROPSHEETHEADERW lppsph) {
    return plat::ui::RunSheet(lppsph, true);
}
