// The IP address control, the animation and the tab control.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "CommonControlKit.h"
#include "machine/CommonControls.h"
#include "machine/Render.h"
#include "machine/Unicode.h"

namespace plat::cc {
namespace {

// ---- IP address ------------------------------------------------------------------

struct IpAddress {
    // Guards the fields below. It is not recursive, so code that may send a message back to this
    // window has to release it first.
    std::mutex m;
    HWND notify = nullptr;
    // A blank field is stored with value 0, so code that packs or prints the address never meets a
    // stale number.
    int value[4] = {0, 0, 0, 0};
    bool blank[4] = {true, true, true, true};
    // Inclusive limits per field. IPM_SETRANGE keeps low <= high, which std::clamp in Clamp needs
    // for a defined result.
    BYTE low[4] = {0, 0, 0, 0};
    BYTE high[4] = {255, 255, 255, 255};
    int focus = 0;

    // Writes three dots whatever is blank: 10, blank, 0, 1 gives "10..0.1", and four blank fields
    // give "...". The caller holds the lock.
    std::u16string Text() const {
        std::string out;
        for (int i = 0; i < 4; ++i) {
            if (i) out += '.';
            if (!blank[i]) out += std::to_string(value[i]);
        }
        return Utf8ToUtf16(out);
    }
    int Clamp(int field, int v) const { return std::clamp(v, int{low[field]}, int{high[field]}); }
};

StateTable<IpAddress>& IpAddresses() {
    // Allocated once and never deleted, so the table outlives static destructors and late messages
    // at process exit can still look up their state.
    static auto* table = new StateTable<IpAddress>;
    return *table;
}

// The window text follows the fields, so GetWindowText gives "a.b.c.d".
void ShowText(HWND h, const std::u16string& text) {
    // Goes straight to DefWindowProcW. Sending WM_SETTEXT to the window instead would enter
    // IpProc, which calls ShowText again without end.
    DefWindowProcW(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

// "a.b.c.d" with blank fields allowed ("10..0.1"); other texts leave the fields.
void ParseInto(IpAddress& ip, const std::u16string& text) {
    // Starts with one empty part, so empty text blanks all four fields and "10.1" gives 10, 1,
    // blank, blank. The whole text is checked before a field is written: a fourth dot, a fourth
    // digit in one part or any other character returns with the old address intact.
    std::vector<std::u16string> parts(1);
    for (char16_t c : text) {
        if (c == u'.') {
            if (parts.size() == 4) return;
            parts.emplace_back();
        } else if (c >= u'0' && c <= u'9' && parts.back().size() < 3) {
            parts.back() += c;
        } else {
            return;
        }
    }
    for (size_t i = 0; i < 4; ++i) {
        bool empty = i >= parts.size() || parts[i].empty();
        ip.blank[i] = empty;
        // A part has at most three digits, so stoi cannot overflow. With the default range "999"
        // is stored as 255.
        ip.value[i] = empty ? 0 : ip.Clamp(static_cast<int>(i), std::stoi(Utf16ToUtf8(parts[i])));
    }
}

LRESULT CALLBACK IpProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    // The state has to exist before the lookup below, because WM_NCCREATE itself is handled in the
    // switch with it.
    if (msg == WM_NCCREATE)
        IpAddresses().Create(h)->notify = NotifyTarget(reinterpret_cast<CREATESTRUCTW*>(lp));
    auto ip = IpAddresses().Get(h);
    // The lookup comes before the removal, so this last message still takes the normal path with
    // the state in hand.
    if (msg == WM_NCDESTROY) IpAddresses().Remove(h);
    if (!ip) return DefWindowProcW(h, msg, wp, lp);
    // Held through the switch. Branches that call DefWindowProcW, ShowText or SetFocus unlock
    // first, since those can re-enter this procedure on the same thread and would block on the
    // mutex.
    std::unique_lock<std::mutex> lock(ip->m);
    switch (msg) {
        case WM_NCCREATE: {
            auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
            // A window name may be a resource ordinal instead of a pointer. It is not read as text
            // then, and the fields stay blank.
            if (cs && !IS_INTRESOURCE(cs->lpszName)) ParseInto(*ip, TextIn(cs->lpszName, true));
            std::u16string text = ip->Text();
            lock.unlock();
            DefWindowProcW(h, msg, wp, lp);
            // The default handling stores the name as the creator gave it, so the normalized text
            // must be written afterwards: "300.1" becomes "255.1..".
            ShowText(h, text);
            return TRUE;
        }
        case WM_SETTEXT: {
            // Unusable text leaves the fields alone, and the window text is then rewritten from
            // them. The answer is TRUE in both cases.
            ParseInto(*ip, TextIn(reinterpret_cast<const void*>(lp), true));
            std::u16string text = ip->Text();
            lock.unlock();
            ShowText(h, text);
            return TRUE;
        }
        case IPM_SETADDRESS: {
            DWORD a = static_cast<DWORD>(lp);
            // The first field is the highest byte: 0xC0A80001 splits into 192, 168, 0 and 1.
            int parts[4] = {
                static_cast<int>(FIRST_IPADDRESS(a)), static_cast<int>(SECOND_IPADDRESS(a)),
                static_cast<int>(THIRD_IPADDRESS(a)), static_cast<int>(FOURTH_IPADDRESS(a))};
            for (int i = 0; i < 4; ++i) {
                // A part outside its field's range is pulled to the nearest limit; the message
                // does not fail for it.
                ip->value[i] = ip->Clamp(i, parts[i]);
                ip->blank[i] = false;
            }
            std::u16string text = ip->Text();
            lock.unlock();
            ShowText(h, text);
            return TRUE;
        }
        case IPM_GETADDRESS: {
            int filled = 0;
            DWORD a = 0;
            for (int i = 0; i < 4; ++i) {
                if (!ip->blank[i]) ++filled;
                // Shifts the first field up to the top byte and packs a blank as 0. For 10, blank,
                // 0, 1 the caller gets 0x0A000001 and the return value 3, which tells a blank from
                // a typed zero.
                a = (a << 8) | static_cast<DWORD>(ip->blank[i] ? 0 : ip->value[i]);
            }
            if (lp) *reinterpret_cast<DWORD*>(lp) = a;
            return filled;
        }
        case IPM_CLEARADDRESS:
            std::fill(std::begin(ip->blank), std::end(ip->blank), true);
            std::fill(std::begin(ip->value), std::end(ip->value), 0);
            lock.unlock();
            // The literal is what Text() gives for four blank fields.
            ShowText(h, u"...");
            return 0;
        case IPM_ISBLANK:
            return std::all_of(std::begin(ip->blank), std::end(ip->blank), [](bool b) { return b; })
                       ? TRUE
                       : FALSE;
        case IPM_SETRANGE: {
            if (wp > 3) return FALSE;
            // The low byte is the lower limit and the high byte the upper one: 0xC80A allows 10 to
            // 200. A value already in the field is not clamped again until it is next set.
            BYTE low = LOBYTE(lp), high = HIBYTE(lp);
            if (low > high) return FALSE;
            ip->low[wp] = low;
            ip->high[wp] = high;
            return TRUE;
        }
        case IPM_SETFOCUS:
            ip->focus = wp > 3 ? 0 : static_cast<int>(wp);
            // SetFocus sends WM_SETFOCUS to this same procedure, which would wait on the lock if
            // it were still held.
            lock.unlock();
            SetFocus(h);
            return 0;
        default:
            lock.unlock();
            return DefWindowProcW(h, msg, wp, lp);
    }
}

std::string DescribeIp(HWND h) {
    auto ip = IpAddresses().Get(h);
    if (!ip) return {};
    std::lock_guard<std::mutex> guard(ip->m);
    // Four blanks are put into words here instead of the bare "..." that Text() would give.
    if (std::all_of(std::begin(ip->blank), std::end(ip->blank), [](bool b) { return b; }))
        return "address blank";
    return "address " + Utf16ToUtf8(ip->Text());
}

// ---- animation -------------------------------------------------------------------

struct Animation {
    // Guards the fields below. It is released before a notification goes out, because the parent
    // may answer by sending this control another message.
    std::mutex m;
    HWND notify = nullptr;
    HINSTANCE instance = nullptr;
    std::u16string opened;  // "#164" for a resource number, else the name or path
    // True only while a clip is open: ACM_PLAY refuses without one, and opening or closing clears
    // this together with the name.
    bool playing = false;
    int from = 0;
    // As in ACM_PLAY, -1 here means the last frame, and a repeat of -1 means play without end.
    int to = -1;
    int repeat = 0;
};

StateTable<Animation>& Animations() {
    static auto* table = new StateTable<Animation>;
    return *table;
}

// A clip is an "AVI" resource of the module, or else a file.
bool FindClip(HINSTANCE instance, const std::u16string& name, bool number, WORD id) {
    // A number can match only a resource. A name is tried as a resource first and then as a file
    // path, where a directory does not count.
    LPCWSTR resName = number ? MAKEINTRESOURCEW(id) : name.c_str();
    if (FindResourceW(instance, resName, u"AVI")) return true;
    if (number) return false;
    DWORD attributes = GetFileAttributesW(name.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

LRESULT CALLBACK AnimateProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
        auto a = Animations().Create(h);
        a->notify = NotifyTarget(cs);
        a->instance = cs->hInstance;
    }
    auto a = Animations().Get(h);
    if (msg == WM_NCDESTROY) Animations().Remove(h);
    if (!a) return DefWindowProcW(h, msg, wp, lp);
    switch (msg) {
        case ACM_OPENA:
        case ACM_OPENW: {
            HINSTANCE instance;
            bool wasPlaying;
            {
                std::lock_guard<std::mutex> guard(a->m);
                // A module passed in wp takes precedence over the one that created the window.
                instance = wp ? reinterpret_cast<HINSTANCE>(wp) : a->instance;
                wasPlaying = a->playing;
                // The old clip is closed before the new one is looked up, so a failed open leaves
                // nothing open.
                a->playing = false;
                a->opened.clear();
            }
            // Sent after unlocking and after the state is cleared, so a parent that asks
            // ACM_ISPLAYING from its handler gets FALSE.
            if (wasPlaying) SendCommand(h, a->notify, ACN_STOP);
            if (!lp) return TRUE;  // closing
            // A value that fits in 16 bits is a resource number, not a pointer, and must not be
            // read as text: 164 is kept as "#164".
            bool number = IS_INTRESOURCE(lp);
            WORD id = number ? static_cast<WORD>(lp) : 0;
            std::u16string name = number
                                      ? u"#" + Utf8ToUtf16(std::to_string(id))
                                      : TextIn(reinterpret_cast<const void*>(lp), msg == ACM_OPENW);
            if (!FindClip(instance, name, number, id)) {
                // A number has no file to fall back on, so its error names the resource; a name
                // has failed both lookups.
                SetLastError(number ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_FILE_NOT_FOUND);
                return FALSE;
            }
            {
                std::lock_guard<std::mutex> guard(a->m);
                a->opened = name;
            }
            // Plays from frame 0 to the end without stopping: the high word 0xFFFF reads back as
            // -1, and so does the repeat count. The lock must be free here, since ACM_PLAY takes
            // it.
            if (GetWindowLongW(h, GWL_STYLE) & ACS_AUTOPLAY)
                SendMessageW(h, ACM_PLAY, static_cast<WPARAM>(-1), MAKELONG(0, 0xFFFF));
            return TRUE;
        }
        case ACM_PLAY: {
            {
                std::lock_guard<std::mutex> guard(a->m);
                if (a->opened.empty()) return FALSE;
                a->playing = true;
                a->repeat = static_cast<int>(static_cast<UINT>(wp));
                // Going through SHORT keeps the sign, so 0xFFFF becomes -1 and not 65535.
                a->from = static_cast<SHORT>(LOWORD(lp));
                a->to = static_cast<SHORT>(HIWORD(lp));
            }
            // No timer ends the clip. It counts as playing until ACM_STOP or the next open, and a
            // second ACM_PLAY sends ACN_START again.
            SendCommand(h, a->notify, ACN_START);
            return TRUE;
        }
        case ACM_STOP: {
            bool was;
            {
                std::lock_guard<std::mutex> guard(a->m);
                if (a->opened.empty()) return FALSE;
                // Reads and clears in one step, so ACN_STOP goes out only if the clip was playing.
                // Stopping an open but idle clip still returns TRUE.
                was = std::exchange(a->playing, false);
            }
            if (was) SendCommand(h, a->notify, ACN_STOP);
            return TRUE;
        }
        case ACM_ISPLAYING: {
            std::lock_guard<std::mutex> guard(a->m);
            return a->playing ? TRUE : FALSE;
        }
        default:
            return DefWindowProcW(h, msg, wp, lp);
    }
}

std::string DescribeAnimation(HWND h) {
    auto a = Animations().Get(h);
    if (!a) return {};
    std::lock_guard<std::mutex> guard(a->m);
    if (a->opened.empty()) return {};
    // Gives for example "playing #164"; a control without an open clip is described by an empty
    // string.
    return (a->playing ? "playing " : "stopped ") + Utf16ToUtf8(a->opened);
}

// ---- tab control -----------------------------------------------------------------

struct Tab {
    std::u16string text;
    int image = -1;
    LPARAM param = 0;
    DWORD state = 0;
};

struct Tabs {
    std::mutex m;
    HWND notify = nullptr;
    std::vector<Tab> tabs;
    // Either -1 for no selection or a valid index into tabs. Every insert and delete has to keep
    // it on the same tab.
    int selected = -1;
    HIMAGELIST images = nullptr;
};

StateTable<Tabs>& TabControls() {
    static auto* table = new StateTable<Tabs>;
    return *table;
}

// The limit also keeps the conversions between size_t and int indexes lossless.
constexpr size_t kMaxTabs = 10000;

// TCITEMA and TCITEMW differ only in the text pointer's type.
void ApplyItem(Tab& tab, const TCITEMW& in, bool wide) {
    // Only the members named in the mask are touched, so an update can change the text and keep
    // the image, parameter and state.
    if (in.mask & TCIF_TEXT) tab.text = TextIn(in.pszText, wide);
    if (in.mask & TCIF_IMAGE) tab.image = in.iImage;
    if (in.mask & TCIF_PARAM) tab.param = in.lParam;
    if (in.mask & TCIF_STATE)
        tab.state = (tab.state & ~in.dwStateMask) | (in.dwState & in.dwStateMask);
}

LRESULT CALLBACK TabProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE)
        TabControls().Create(h)->notify = NotifyTarget(reinterpret_cast<CREATESTRUCTW*>(lp));
    auto t = TabControls().Get(h);
    if (msg == WM_NCDESTROY) TabControls().Remove(h);
    // Messages outside the tab range leave before the lock is taken, including those of window
    // creation and destruction.
    if (!t || msg < TCM_FIRST || msg >= TCM_FIRST + 0x100) return DefWindowProcW(h, msg, wp, lp);
    bool wide = msg == TCM_INSERTITEMW || msg == TCM_GETITEMW || msg == TCM_SETITEMW;
    int index = static_cast<int>(wp);
    std::lock_guard<std::mutex> guard(t->m);
    // Captures by reference, so it tests the current index. A wp of -1 becomes a negative int and
    // is refused.
    auto valid = [&] { return index >= 0 && static_cast<size_t>(index) < t->tabs.size(); };
    switch (msg) {
        case TCM_INSERTITEMA:
        case TCM_INSERTITEMW: {
            if (!lp || index < 0 || t->tabs.size() >= kMaxTabs) return -1;
            Tab tab;
            ApplyItem(tab, *reinterpret_cast<const TCITEMW*>(lp), wide);
            // An index past the end appends: 99 with three tabs inserts at 3, and that real
            // position is returned.
            index = std::min(index, static_cast<int>(t->tabs.size()));
            t->tabs.insert(t->tabs.begin() + index, std::move(tab));
            // The first tab of an empty control becomes selected. Otherwise the selection follows
            // its tab: with tab 1 selected, an insert at 0 or 1 moves it to 2.
            if (t->selected < 0 && t->tabs.size() == 1) {
                t->selected = 0;
            } else if (t->selected >= index) {
                ++t->selected;
            }
            return index;
        }
        case TCM_SETITEMA:
        case TCM_SETITEMW:
            if (!lp || !valid()) return FALSE;
            ApplyItem(t->tabs[static_cast<size_t>(index)], *reinterpret_cast<const TCITEMW*>(lp),
                      wide);
            return TRUE;
        case TCM_GETITEMA:
        case TCM_GETITEMW: {
            if (!lp || !valid()) return FALSE;
            auto* out = reinterpret_cast<TCITEMW*>(lp);
            const Tab& tab = t->tabs[static_cast<size_t>(index)];
            // The caller's mask picks what is written, and cchTextMax is passed on as the size of
            // its text buffer.
            if (out->mask & TCIF_TEXT) TextOut(tab.text, out->pszText, out->cchTextMax, wide);
            if (out->mask & TCIF_IMAGE) out->iImage = tab.image;
            if (out->mask & TCIF_PARAM) out->lParam = tab.param;
            if (out->mask & TCIF_STATE) out->dwState = tab.state & out->dwStateMask;
            return TRUE;
        }
        case TCM_DELETEITEM:
            if (!valid()) return FALSE;
            t->tabs.erase(t->tabs.begin() + index);
            // Deleting the selected tab leaves no selection; no neighbour takes over. Deleting an
            // earlier one shifts the index: selected 3, delete 1, selected 2.
            if (t->selected == index) {
                t->selected = -1;
            } else if (t->selected > index) {
                --t->selected;
            }
            return TRUE;
        case TCM_DELETEALLITEMS:
            t->tabs.clear();
            t->selected = -1;
            return TRUE;
        case TCM_GETITEMCOUNT:
            return static_cast<LRESULT>(t->tabs.size());
        case TCM_GETCURSEL:
            return t->selected;
        case TCM_SETCURSEL: {
            if (!valid()) return -1;
            // Returns the previous selection, which may be -1, and sends no notification.
            // TabUserClick is the path that does.
            return std::exchange(t->selected, index);
        }
        case TCM_GETIMAGELIST:
            return reinterpret_cast<LRESULT>(t->images);
        case TCM_SETIMAGELIST:
            // Swaps the handle and hands the old one back to the caller; no image list is
            // destroyed here.
            return reinterpret_cast<LRESULT>(
                std::exchange(t->images, reinterpret_cast<HIMAGELIST>(lp)));
        default:
            return DefWindowProcW(h, msg, wp, lp);
    }
}

std::string DescribeTabs(HWND h) {
    auto t = TabControls().Get(h);
    if (!t) return {};
    std::lock_guard<std::mutex> guard(t->m);
    if (t->tabs.empty()) return {};
    std::string out = "tabs: ";
    for (size_t i = 0; i < t->tabs.size(); ++i) {
        if (i) out += " | ";
        out += Utf16ToUtf8(t->tabs[i].text);
        // Marks the selected tab, as in "tabs: General | Advanced*".
        if (static_cast<int>(i) == t->selected) out += "*";
    }
    return out;
}

struct Registrar {
    // Runs during static initialization, so the three classes and their describers are registered
    // without a call from elsewhere.
    Registrar() {
        RegisterControlClass(WC_IPADDRESSW, IpProc);
        RegisterControlClass(ANIMATE_CLASSW, AnimateProc);
        RegisterControlClass(WC_TABCONTROLW, TabProc);
        RegisterWindowDescriber(WC_IPADDRESSW, DescribeIp);
        RegisterWindowDescriber(ANIMATE_CLASSW, DescribeAnimation);
        RegisterWindowDescriber(WC_TABCONTROLW, DescribeTabs);
    }
} registrar;

}  // namespace
}  // namespace plat::cc

namespace plat {

void IpAddressUserType(HWND ipaddress, int field, const std::u16string& text) {
    // Follows the order of real typing: IPN_FIELDCHANGED first, then the fields and window text,
    // then EN_CHANGE. The lock is dropped around each send so that the parent can query the
    // control.
    auto ip = cc::IpAddresses().Get(ipaddress);
    if (!ip || field < 0 || field > 3) return;
    NMIPADDRESS nm{};
    HWND target;
    {
        std::lock_guard<std::mutex> guard(ip->m);
        std::string digits;
        // Keeps the first three digits and skips other characters, so "1a2b34" is read as 123.
        for (char16_t c : text)
            if (c >= u'0' && c <= u'9' && digits.size() < 3) digits += static_cast<char>(c);
        nm.iField = field;
        // No digits at all give -1, which tells the parent that the field is blank.
        nm.iValue = digits.empty() ? -1 : std::stoi(digits);
        if (nm.iValue >= 0) nm.iValue = ip->Clamp(field, nm.iValue);
        target = ip->notify;
    }
    // The parent may change the value it is told about.
    cc::SendNotify(ipaddress, target, IPN_FIELDCHANGED, &nm.hdr);
    std::u16string shown;
    {
        std::lock_guard<std::mutex> guard(ip->m);
        // Works from the value the parent left behind: a negative one blanks the field, and others
        // are clamped again, as the parent may have written one out of range.
        ip->blank[field] = nm.iValue < 0;
        ip->value[field] = nm.iValue < 0 ? 0 : ip->Clamp(field, nm.iValue);
        ip->focus = field;
        shown = ip->Text();
    }
    // The window text is updated before EN_CHANGE, so a handler that calls GetWindowText sees the
    // new address.
    cc::ShowText(ipaddress, shown);
    cc::SendCommand(ipaddress, target, EN_CHANGE);
}

void TabUserClick(HWND tab, int index) {
    auto t = cc::TabControls().Get(tab);
    if (!t) return;
    HWND target;
    {
        std::lock_guard<std::mutex> guard(t->m);
        if (index < 0 || static_cast<size_t>(index) >= t->tabs.size()) return;
        target = t->notify;
        // A click on the selected tab changes nothing. The null target skips both selection
        // notifications, while NM_CLICK below is still sent.
        if (t->selected == index) target = nullptr;
    }
    NMHDR nm{};
    if (target) {
        // A nonzero answer vetoes the change, and the click then ends without TCN_SELCHANGE or
        // NM_CLICK.
        if (cc::SendNotify(tab, target, TCN_SELCHANGING, &nm)) return;
        {
            std::lock_guard<std::mutex> guard(t->m);
            // The TCN_SELCHANGING handler ran without the lock and may have deleted tabs, so the
            // index is checked again.
            if (static_cast<size_t>(index) < t->tabs.size()) t->selected = index;
        }
        cc::SendNotify(tab, target, TCN_SELCHANGE, &nm);
    }
    HWND notify;
    {
        std::lock_guard<std::mutex> guard(t->m);
        // Read again because target is null when the clicked tab was already selected.
        notify = t->notify;
    }
    cc::SendNotify(tab, notify, NM_CLICK, &nm);
}

}  // namespace plat
