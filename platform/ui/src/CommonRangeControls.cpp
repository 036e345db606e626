// The controls that hold a position in a range: progress bar, trackbar, up-down.
#include <algorithm>
#include <utility>
#include <cstdio>
#include <string>

#include "CommonControlKit.h"
#include "machine/CommonControls.h"
#include "machine/Render.h"
#include "machine/Unicode.h"

namespace plat::cc {
namespace {

// Implements the progress bar, trackbar and up-down as window classes, with functions that play a
// user's scroll, drag or click on them. Each window's state is made in a StateTable at WM_NCCREATE
// and removed at WM_NCDESTROY; the window procedure looks it up and hands the control's own
// messages to a message function, which works under the state's mutex. The user functions change
// the position under that mutex but release it before telling the notify window, whose handler may
// well send messages back. Positions are kept between the two ends of the range, and a range may
// run backwards. A static registrar installs the classes and their describers.
int Clamp(int value, int low, int high) {
    if (low > high) std::swap(low, high);
    return std::clamp(value, low, high);
}

// ---- progress bar ----------------------------------------------------------------

struct Progress {
    // Guards the fields below. ProgressMessage holds it for the whole message.
    std::mutex m;
    int low = 0;
    int high = 100;
    int pos = 0;
    int step = 10;
    COLORREF bar = CLR_DEFAULT;
    COLORREF back = CLR_DEFAULT;
    bool marquee = false;
    UINT marqueeMs = 0;
    int state = PBST_NORMAL;
};

StateTable<Progress>& Progresses() {
    // Built on first use and never freed, so windows that go away late in the process's exit still
    // find it. The other two tables work the same way.
    static auto* table = new StateTable<Progress>;
    return *table;
}

// A step past either end starts over from the other, as the bar does.
int Wrap(int value, int low, int high) {
    // An empty or reversed range has nothing to wrap in, and a zero span would divide by zero
    // below.
    if (high <= low) return low;
    long long span = static_cast<long long>(high) - low;
    long long v = static_cast<long long>(value) - low;
    // Only a value beyond the end wraps, so 100 in 0..100 stays 100 while 105 becomes 5.
    if (v > span) v %= span;
    // Below the start it counts back from the end: -10 in 0..100 gives 90, and -100 gives 100.
    if (v < 0) v = span - ((-v) % span);
    return static_cast<int>(low + v);
}

LRESULT ProgressMessage(HWND h, Progress& p, UINT msg, WPARAM wp, LPARAM lp) {
    std::lock_guard<std::mutex> guard(p.m);
    switch (msg) {
        case PBM_SETRANGE: {
            // The old range is returned as two 16-bit halves, so larger limits lose their upper
            // bits.
            LRESULT old = MAKELONG(p.low, p.high);
            // Both limits are read as unsigned words, 0 to 65535; PBM_SETRANGE32 takes full and
            // negative ones.
            p.low = LOWORD(lp);
            p.high = HIWORD(lp);
            p.pos = Clamp(p.pos, p.low, p.high);
            return old;
        }
        case PBM_SETRANGE32: {
            LRESULT old = MAKELONG(p.low, p.high);
            p.low = static_cast<int>(wp);
            p.high = static_cast<int>(lp);
            p.pos = Clamp(p.pos, p.low, p.high);
            return old;
        }
        case PBM_GETRANGE:
            if (lp) {
                auto* range = reinterpret_cast<PBRANGE*>(lp);
                range->iLow = p.low;
                range->iHigh = p.high;
            }
            // A non-zero wParam asks for the low limit and zero for the high one, whether or not
            // the structure was filled.
            return wp ? p.low : p.high;
        case PBM_SETPOS:
            return std::exchange(p.pos, Clamp(static_cast<int>(wp), p.low, p.high));
        case PBM_DELTAPOS: {
            int old = p.pos;
            p.pos = Clamp(static_cast<int>(static_cast<long long>(old) + static_cast<int>(wp)),
                          p.low, p.high);
            return old;
        }
        case PBM_GETPOS:
            return p.pos;
        case PBM_SETSTEP:
            return std::exchange(p.step, static_cast<int>(wp));
        case PBM_GETSTEP:
            return p.step;
        case PBM_STEPIT: {
            int old = p.pos;
            long long next = static_cast<long long>(old) + p.step;
            // Summed in 64 bits and cut to the int range, so a huge step can't overflow before
            // Wrap sees it. Position 95 with step 10 gives 105, which wraps to 5 in 0..100.
            next = std::clamp<long long>(next, INT32_MIN, INT32_MAX);
            p.pos = Wrap(static_cast<int>(next), p.low, p.high);
            return old;
        }
        case PBM_SETBARCOLOR:
            return std::exchange(p.bar, static_cast<COLORREF>(lp));
        case PBM_GETBARCOLOR:
            return p.bar;
        case PBM_SETBKCOLOR:
            return std::exchange(p.back, static_cast<COLORREF>(lp));
        case PBM_GETBKCOLOR:
            return p.back;
        case PBM_SETMARQUEE:
            // The animation can be turned on only for a window with the marquee style.
            p.marquee = (GetWindowLongW(h, GWL_STYLE) & PBS_MARQUEE) && wp;
            // An interval of zero selects 30 milliseconds.
            p.marqueeMs = lp ? static_cast<UINT>(lp) : 30;
            return TRUE;
        case PBM_SETSTATE: {
            int old = p.state;
            // A value outside the known states is ignored, and the old state is returned either
            // way.
            if (wp >= PBST_NORMAL && wp <= PBST_PAUSED) p.state = static_cast<int>(wp);
            return old;
        }
        case PBM_GETSTATE:
            return p.state;
        default:
            return DefWindowProcW(h, msg, wp, lp);
    }
}

LRESULT CALLBACK ProgressProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    // Comes before the lookup, so the state already exists for this first message.
    if (msg == WM_NCCREATE) Progresses().Create(h);
    auto p = Progresses().Get(h);
    // Comes after the lookup, so `p` is still found for this last message.
    if (msg == WM_NCDESTROY) Progresses().Remove(h);
    // PBM_SETBKCOLOR is a common-control message numbered far above the progress bar's own block,
    // so it is let through by name.
    if (!p || msg < WM_USER || (msg >= WM_USER + 0x100 && msg != PBM_SETBKCOLOR))
        return DefWindowProcW(h, msg, wp, lp);
    return ProgressMessage(h, *p, msg, wp, lp);
}

std::string DescribeProgress(HWND h) {
    auto p = Progresses().Get(h);
    if (!p) return {};
    std::lock_guard<std::mutex> guard(p->m);
    if (p->marquee) return "marquee";
    long long span = static_cast<long long>(p->high) - p->low;
    // Measured from the low end and rounded towards zero: 75 in 50..150 reads "25% (75 of
    // 50..150)". An empty or reversed range reads 0%.
    long long percent = span > 0 ? (static_cast<long long>(p->pos) - p->low) * 100 / span : 0;
    return std::to_string(percent) + "% (" + std::to_string(p->pos) + " of " +
           std::to_string(p->low) + ".." + std::to_string(p->high) + ")";
}

// ---- trackbar --------------------------------------------------------------------

struct Trackbar {
    std::mutex m;
    // The window that gets scroll messages and notifications, written only during creation.
    HWND notify = nullptr;
    int low = 0;
    int high = 100;
    int pos = 0;
    int ticFreq = 1;
    // TrackbarUserScroll moves by `page` for page codes and by `line` for line codes.
    int page = 20;
    int line = 1;
    int selStart = 0;
    int selEnd = 0;
    HWND buddyLeft = nullptr;
    HWND buddyRight = nullptr;
};

StateTable<Trackbar>& Trackbars() {
    static auto* table = new StateTable<Trackbar>;
    return *table;
}

LRESULT TrackbarMessage(HWND h, Trackbar& t, UINT msg, WPARAM wp, LPARAM lp) {
    std::lock_guard<std::mutex> guard(t.m);
    switch (msg) {
        case TBM_GETPOS:
            return t.pos;
        case TBM_GETRANGEMIN:
            return t.low;
        case TBM_GETRANGEMAX:
            return t.high;
        case TBM_SETPOS:
            // The position is in lParam here, unlike PBM_SETPOS, which has it in wParam.
            t.pos = Clamp(static_cast<int>(lp), t.low, t.high);
            return 0;
        case TBM_SETRANGE:
            // The casts keep the sign of each 16-bit half, so a packed 0xFFF6 means -10.
            t.low = static_cast<SHORT>(LOWORD(lp));
            t.high = static_cast<SHORT>(HIWORD(lp));
            t.pos = Clamp(t.pos, t.low, t.high);
            return 0;
        case TBM_SETRANGEMIN:
            t.low = static_cast<int>(lp);
            // Moving one limit may leave it beyond the other for a while; Clamp accepts the two in
            // either order.
            t.pos = Clamp(t.pos, t.low, t.high);
            return 0;
        case TBM_SETRANGEMAX:
            t.high = static_cast<int>(lp);
            t.pos = Clamp(t.pos, t.low, t.high);
            return 0;
        case TBM_SETTICFREQ:
            t.ticFreq = static_cast<int>(wp);
            return 0;
        case TBM_GETNUMTICS: {
            if (GetWindowLongW(h, GWL_STYLE) & TBS_NOTICKS) return 0;
            long long span = static_cast<long long>(t.high) - t.low;
            // Counts the ticks strictly between the ends, which are added as 2 below. For 0..100
            // with frequency 10 that is 99 / 10 = 9, so 11 in all; subtracting 1 keeps a tick on
            // the high end from being counted twice.
            long long inner = t.ticFreq > 0 && span > 0 ? (span - 1) / t.ticFreq : 0;
            return static_cast<LRESULT>(inner + 2);
        }
        case TBM_SETPAGESIZE:
            return std::exchange(t.page, static_cast<int>(lp));
        case TBM_GETPAGESIZE:
            return t.page;
        case TBM_SETLINESIZE:
            return std::exchange(t.line, static_cast<int>(lp));
        case TBM_GETLINESIZE:
            return t.line;
        case TBM_SETSEL:
            t.selStart = static_cast<SHORT>(LOWORD(lp));
            t.selEnd = static_cast<SHORT>(HIWORD(lp));
            return 0;
        case TBM_SETSELSTART:
            t.selStart = static_cast<int>(lp);
            return 0;
        case TBM_SETSELEND:
            t.selEnd = static_cast<int>(lp);
            return 0;
        case TBM_GETSELSTART:
            return t.selStart;
        case TBM_GETSELEND:
            return t.selEnd;
        case TBM_CLEARSEL:
            t.selStart = t.selEnd = 0;
            return 0;
        case TBM_SETBUDDY: {
            // A reference, so the old handle is read from and the new one written to the same
            // side: non-zero wParam for left, zero for right.
            HWND& slot = wp ? t.buddyLeft : t.buddyRight;
            HWND old = slot;
            slot = reinterpret_cast<HWND>(lp);
            return reinterpret_cast<LRESULT>(old);
        }
        case TBM_GETBUDDY:
            return reinterpret_cast<LRESULT>(wp ? t.buddyLeft : t.buddyRight);
        default:
            return DefWindowProcW(h, msg, wp, lp);
    }
}

void TrackbarCustomDraw(HWND h, HWND target) {
    NMCUSTOMDRAW cd{};
    cd.dwDrawStage = CDDS_PREPAINT;
    // The header is the first member of NMCUSTOMDRAW, so the receiver can cast the pointer back to
    // the whole structure.
    LRESULT want = SendNotify(h, target, NM_CUSTOMDRAW, &cd.hdr);
    // The second stage is sent only when the answer to the first asks for it.
    if (want & CDRF_NOTIFYPOSTPAINT) {
        cd.dwDrawStage = CDDS_POSTPAINT;
        SendNotify(h, target, NM_CUSTOMDRAW, &cd.hdr);
    }
}

LRESULT CALLBACK TrackbarProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE)
        Trackbars().Create(h)->notify = NotifyTarget(reinterpret_cast<CREATESTRUCTW*>(lp));
    auto t = Trackbars().Get(h);
    if (msg == WM_NCDESTROY) Trackbars().Remove(h);
    if (!t) return DefWindowProcW(h, msg, wp, lp);
    if (msg == WM_PAINT) {
        // Sent without the mutex, so the handler may query the trackbar while it paints.
        TrackbarCustomDraw(h, t->notify);
        return DefWindowProcW(h, msg, wp, lp);  // validates, so WM_PAINT stops coming
    }
    if (msg < WM_USER || msg > TBM_GETBUDDY) return DefWindowProcW(h, msg, wp, lp);
    return TrackbarMessage(h, *t, msg, wp, lp);
}

void TrackbarScrollMessage(HWND h, HWND target, int code, int pos) {
    // The target may have been destroyed since the trackbar was created.
    if (!target || !IsWindow(target)) return;
    UINT msg = (GetWindowLongW(h, GWL_STYLE) & TBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
    // Only the two thumb codes carry a position, cut to 16 bits; with other codes the receiver
    // asks by TBM_GETPOS.
    WORD high = (code == TB_THUMBPOSITION || code == TB_THUMBTRACK) ? static_cast<WORD>(pos) : 0;
    SendMessageW(target, msg, MAKEWPARAM(code, high), reinterpret_cast<LPARAM>(h));
}

std::string DescribeTrackbar(HWND h) {
    auto t = Trackbars().Get(h);
    if (!t) return {};
    std::lock_guard<std::mutex> guard(t->m);
    return "at " + std::to_string(t->pos) + " of " + std::to_string(t->low) + ".." +
           std::to_string(t->high);
}

// ---- up-down ---------------------------------------------------------------------

struct UpDown {
    std::mutex m;
    HWND notify = nullptr;
    int low = 100;  // the up arrow goes towards `high`, which starts below `low`
    int high = 0;
    int pos = 0;
    int base = 10;
    HWND buddy = nullptr;
    // One entry to begin with: from second 0, step by 1.
    std::vector<UDACCEL> accel{{0, 1}};
};

StateTable<UpDown>& UpDowns() {
    static auto* table = new StateTable<UpDown>;
    return *table;
}

std::u16string FormatPosition(int pos, int base, bool thousands) {
    // Room for the longest results, "-2147483648" and "0xFFFFFFFF".
    char text[32];
    if (base == 16) {
        // At least four digits: 255 gives 0x00FF. A negative position shows its 32-bit pattern, so
        // -1 gives 0xFFFFFFFF.
        std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(pos));
        return Utf8ToUtf16(text);
    }
    std::snprintf(text, sizeof text, "%d", pos);
    std::string digits = text;
    if (!thousands) return Utf8ToUtf16(digits);
    // The sign is set aside so that a comma can't follow it.
    size_t first = digits[0] == '-' ? 1 : 0;
    std::string grouped = digits.substr(0, first);
    for (size_t i = first; i < digits.size(); ++i) {
        // A comma goes in wherever a multiple of three digits is left: 1234567 gets them with 6
        // and 3 left, giving 1,234,567.
        if (i > first && (digits.size() - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    return Utf8ToUtf16(grouped);
}

// The buddy's text as a position: decimal (thousands separators allowed) or, in
// base 16, hexadecimal with or without "0x".
bool ParsePosition(const std::u16string& text, int base, int* out) {
    std::string s;
    // Separators are dropped wherever they stand. A character outside ASCII becomes '?', which
    // fails the digit test below instead of being narrowed into something that might pass.
    for (char16_t c : text)
        if (c != u',' && c != u' ') s += c < 0x80 ? static_cast<char>(c) : '?';
    if (s.empty()) return false;
    size_t i = 0;
    bool negative = false;
    if (s[0] == '-') {
        negative = true;
        i = 1;
    }
    // The prefix is skipped after an optional minus sign. "0x" with nothing after it leaves no
    // digits and is refused by the next test.
    if (base == 16 && s.size() > i + 1 && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X'))
        i += 2;
    if (i >= s.size()) return false;
    long long value = 0;
    for (; i < s.size(); ++i) {
        int digit;
        char c = s[i];
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (base == 16 && c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (base == 16 && c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else {
            return false;
        }
        value = value * base + digit;
        // Stops long before the 64-bit sum could overflow, yet lets eight hex digits through, so
        // that 0xFFFFFFFF reads back as -1, matching what FormatPosition writes.
        if (value > 0xFFFFFFFFLL) return false;
    }
    *out = static_cast<int>(negative ? -value : value);
    return true;
}

// Callers pass a copy of the state and hold no lock, because setting the text sends a message to
// the buddy, and its parent may react by calling back into the up-down.
void UpdateBuddyText(HWND h, const UpDown& u) {
    if (!u.buddy || !(GetWindowLongW(h, GWL_STYLE) & UDS_SETBUDDYINT)) return;
    bool thousands = !(GetWindowLongW(h, GWL_STYLE) & UDS_NOTHOUSANDS);
    SetWindowTextW(u.buddy, FormatPosition(u.pos, u.base, thousands).c_str());
}

// Reads the buddy's text into the position; false when it is not a position in
// the range (or there is no buddy to read).
bool ReadBuddy(HWND h, UpDown& u) {
    // With no buddy, or without the style that ties its text to the position, the stored position
    // stands and the answer is true.
    if (!u.buddy || !(GetWindowLongW(h, GWL_STYLE) & UDS_SETBUDDYINT)) return true;
    WCHAR text[64] = {};
    GetWindowTextW(u.buddy, text, 64);
    int value = 0;
    if (!ParsePosition(std::u16string(text), u.base, &value)) return false;
    // Low may be above high, so the bounds are sorted first. A refused text leaves the position as
    // it was.
    if (value < std::min(u.low, u.high) || value > std::max(u.low, u.high)) return false;
    u.pos = value;
    return true;
}

void AttachBuddy(HWND h, HWND buddy) {
    LONG style = GetWindowLongW(h, GWL_STYLE);
    // Without an alignment style the buddy and the arrows stay where they are.
    if (!buddy || !(style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT))) return;
    RECT self{}, other{};
    GetWindowRect(h, &self);
    GetWindowRect(buddy, &other);
    HWND parent = GetParent(buddy);
    RECT base{};
    if (parent) GetWindowRect(parent, &base);
    int width = self.right - self.left;
    int bx = other.left - base.left, by = other.top - base.top;
    int bw = other.right - other.left, bh = other.bottom - other.top;
    // Arrows created without a width get 16 pixels.
    if (width <= 0) width = 16;
    // The arrows take the buddy's edge, and the buddy gives up that width.
    int nbw = std::max(0, bw - width);
    // With a buddy 100 wide and arrows 16 wide, the buddy shrinks to 84; the arrows sit 84 from
    // its left edge when aligned right, or take its old left edge, with the buddy moved 16 to the
    // right, when aligned left.
    if (style & UDS_ALIGNRIGHT) {
        MoveWindow(buddy, bx, by, nbw, bh, FALSE);
        MoveWindow(h, bx + nbw, by, width, bh, FALSE);
    } else {
        MoveWindow(buddy, bx + width, by, nbw, bh, FALSE);
        MoveWindow(h, bx, by, width, bh, FALSE);
    }
}

LRESULT UpDownMessage(HWND h, UpDown& u, UINT msg, WPARAM wp, LPARAM lp) {
    // A unique_lock, since some cases must let go before they call into other windows.
    std::unique_lock<std::mutex> lock(u.m);
    switch (msg) {
        case UDM_SETRANGE:
            // The upper limit is in the low word and the lower limit in the high word;
            // UDM_SETRANGE32 below takes the lower limit first.
            u.high = static_cast<SHORT>(LOWORD(lp));
            u.low = static_cast<SHORT>(HIWORD(lp));
            u.pos = Clamp(u.pos, u.low, u.high);
            return 0;
        case UDM_SETRANGE32:
            u.low = static_cast<int>(wp);
            u.high = static_cast<int>(lp);
            u.pos = Clamp(u.pos, u.low, u.high);
            return 0;
        case UDM_GETRANGE:
            return MAKELONG(static_cast<SHORT>(u.high), static_cast<SHORT>(u.low));
        case UDM_GETRANGE32:
            if (wp) *reinterpret_cast<int*>(wp) = u.low;
            if (lp) *reinterpret_cast<int*>(lp) = u.high;
            return 0;
        case UDM_SETPOS:
        case UDM_SETPOS32: {
            int old = u.pos;
            // The 16-bit message carries a signed word, the 32-bit one the whole lParam.
            int want = msg == UDM_SETPOS ? static_cast<SHORT>(LOWORD(lp)) : static_cast<int>(lp);
            u.pos = Clamp(want, u.low, u.high);
            // The mutex makes the state uncopyable, so just the three fields UpdateBuddyText reads
            // are carried over.
            UpDown copy;
            copy.pos = u.pos;
            copy.base = u.base;
            copy.buddy = u.buddy;
            // Released before the buddy's text is set, as that may bring messages back to this
            // window.
            lock.unlock();
            UpdateBuddyText(h, copy);
            return msg == UDM_SETPOS ? static_cast<SHORT>(old) : old;
        }
        case UDM_GETPOS: {
            // The text is read first, so what the user typed counts. If it can't be used, the
            // stored position is returned with 1 in the high word.
            bool ok = ReadBuddy(h, u);
            return MAKELONG(static_cast<SHORT>(u.pos), ok ? 0 : 1);
        }
        case UDM_GETPOS32: {
            bool ok = ReadBuddy(h, u);
            // The flag reports an error, so it is the opposite of `ok`.
            if (lp) *reinterpret_cast<BOOL*>(lp) = ok ? FALSE : TRUE;
            return u.pos;
        }
        case UDM_SETBUDDY: {
            HWND old = u.buddy;
            u.buddy = reinterpret_cast<HWND>(wp);
            HWND buddy = u.buddy;
            UpDown copy;
            copy.pos = u.pos;
            copy.base = u.base;
            copy.buddy = u.buddy;
            // Moving the buddy and setting its text both send messages, so the lock must be gone
            // by now.
            lock.unlock();
            AttachBuddy(h, buddy);
            UpdateBuddyText(h, copy);
            return reinterpret_cast<LRESULT>(old);
        }
        case UDM_GETBUDDY:
            return reinterpret_cast<LRESULT>(u.buddy);
        case UDM_SETBASE: {
            // Only decimal and hexadecimal are taken; any other base returns 0 and changes
            // nothing.
            if (wp != 10 && wp != 16) return 0;
            int old = u.base;
            u.base = static_cast<int>(wp);
            return old;
        }
        case UDM_GETBASE:
            return u.base;
        case UDM_SETACCEL: {
            // At most 64 entries, and never none, so the table can't be emptied this way.
            if (!lp || wp == 0 || wp > 64) return FALSE;
            auto* accel = reinterpret_cast<const UDACCEL*>(lp);
            u.accel.assign(accel, accel + wp);
            return TRUE;
        }
        case UDM_GETACCEL: {
            if (lp) {
                // Copies no more than the caller has room for but returns the full count, so a
                // call with a null buffer tells how much is needed.
                size_t n = std::min(u.accel.size(), static_cast<size_t>(wp));
                std::copy_n(u.accel.begin(), n, reinterpret_cast<UDACCEL*>(lp));
            }
            return static_cast<LRESULT>(u.accel.size());
        }
        default:
            // The default handling runs without the lock, as it may send further messages.
            lock.unlock();
            return DefWindowProcW(h, msg, wp, lp);
    }
}

LRESULT CALLBACK UpDownProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE)
        UpDowns().Create(h)->notify = NotifyTarget(reinterpret_cast<CREATESTRUCTW*>(lp));
    auto u = UpDowns().Get(h);
    if (msg == WM_NCDESTROY) UpDowns().Remove(h);
    if (!u) return DefWindowProcW(h, msg, wp, lp);
    if (msg == WM_CREATE && (reinterpret_cast<CREATESTRUCTW*>(lp)->style & UDS_AUTOBUDDY)) {
        // The window before it in the z-order of its siblings, as when a dialog
        // template lists the edit just before the arrows.
        HWND previous = GetWindow(h, GW_HWNDPREV);
        // Goes through the same path as the message, so the buddy is also aligned and given its
        // text.
        if (previous) UpDownMessage(h, *u, UDM_SETBUDDY, reinterpret_cast<WPARAM>(previous), 0);
        return 0;
    }
    // Messages outside the up-down's own block go to the default procedure.
    if (msg < UDM_SETRANGE || msg > UDM_GETPOS32) return DefWindowProcW(h, msg, wp, lp);
    return UpDownMessage(h, *u, msg, wp, lp);
}

std::string DescribeUpDown(HWND h) {
    auto u = UpDowns().Get(h);
    if (!u) return {};
    std::lock_guard<std::mutex> guard(u->m);
    return "at " + std::to_string(u->pos) + " of " + std::to_string(u->low) + ".." +
           std::to_string(u->high);
}

// The constructor of the object declared with it runs during static initialisation, so the classes
// are registered without an explicit call.
struct Registrar {
    Registrar() {
        RegisterControlClass(PROGRESS_CLASSW, ProgressProc);
        RegisterControlClass(TRACKBAR_CLASSW, TrackbarProc);
        RegisterControlClass(UPDOWN_CLASSW, UpDownProc);
        RegisterWindowDescriber(PROGRESS_CLASSW, DescribeProgress);
        RegisterWindowDescriber(TRACKBAR_CLASSW, DescribeTrackbar);
        RegisterWindowDescriber(UPDOWN_CLASSW, DescribeUpDown);
    }
} registrar;

}  // namespace
}  // namespace plat::cc

namespace plat {

using namespace plat::cc;

int TrackbarUserScroll(HWND trackbar, int code) {
    auto t = Trackbars().Get(trackbar);
    if (!t) return 0;
    int pos;
    HWND target;
    {
        std::lock_guard<std::mutex> guard(t->m);
        // 64 bits wide, so a large line or page size can't overflow before the clamp.
        long long next = t->pos;
        switch (code) {
            case TB_LINEUP:
                next -= t->line;
                break;
            case TB_LINEDOWN:
                next += t->line;
                break;
            case TB_PAGEUP:
                next -= t->page;
                break;
            case TB_PAGEDOWN:
                next += t->page;
                break;
            case TB_TOP:
                next = t->low;
                break;
            case TB_BOTTOM:
                next = t->high;
                break;
            // Other codes leave the position alone, but the notify window is still told.
            default:
                break;
        }
        // std::clamp needs ordered bounds and the range may be reversed. From 95 in 0..100, a page
        // of 20 reaches 115 and stops at 100.
        next = std::clamp<long long>(next, std::min(t->low, t->high), std::max(t->low, t->high));
        t->pos = static_cast<int>(next);
        pos = t->pos;
        target = t->notify;
    }
    // Sent after the lock is released: the handler is likely to ask for the position, which takes
    // the same mutex.
    TrackbarScrollMessage(trackbar, target, code, pos);
    TrackbarScrollMessage(trackbar, target, TB_ENDTRACK, pos);
    return pos;
}

int TrackbarUserDrag(HWND trackbar, int position) {
    auto t = Trackbars().Get(trackbar);
    if (!t) return 0;
    int pos;
    HWND target;
    {
        std::lock_guard<std::mutex> guard(t->m);
        t->pos = Clamp(position, t->low, t->high);
        pos = t->pos;
        target = t->notify;
    }
    // One drag is reported as a move, a drop and an end, in that order, all with the position
    // already stored.
    TrackbarScrollMessage(trackbar, target, TB_THUMBTRACK, pos);
    TrackbarScrollMessage(trackbar, target, TB_THUMBPOSITION, pos);
    TrackbarScrollMessage(trackbar, target, TB_ENDTRACK, pos);
    // The drag's end gives the mouse back.
    NMHDR released{};
    cc::SendNotify(trackbar, target, NM_RELEASEDCAPTURE, &released);
    return pos;
}

int UpDownUserClick(HWND updown, bool up) {
    auto u = UpDowns().Get(updown);
    if (!u) return 0;
    NMUPDOWN nm{};
    HWND target;
    {
        std::lock_guard<std::mutex> guard(u->m);
        // The answer is ignored: if the text isn't a valid position, the click starts from the
        // stored one.
        ReadBuddy(updown, *u);
        int delta = u->accel.empty() ? 1 : static_cast<int>(u->accel[0].nInc);
        // Up means towards `high`. With the initial range, low 100 and high 0, an up click
        // therefore subtracts 1.
        if (u->high < u->low) delta = -delta;
        nm.iPos = u->pos;
        nm.iDelta = up ? delta : -delta;
        target = u->notify;
    }
    // A non-zero answer refuses the change. The position is read again because the handler may
    // have set it.
    if (SendNotify(updown, target, UDN_DELTAPOS, &nm.hdr)) {
        std::lock_guard<std::mutex> guard(u->m);
        return u->pos;
    }
    UpDown copy;
    {
        std::lock_guard<std::mutex> guard(u->m);
        int low = std::min(u->low, u->high), high = std::max(u->low, u->high);
        // Uses the delta as the handler left it, which may differ from the one sent, and the
        // position as it is now.
        long long next = static_cast<long long>(u->pos) + nm.iDelta;
        if (next > high) {
            // With the wrap style, 10 plus 1 in 0..10 goes to 0; without it the position stays at
            // 10.
            next = (GetWindowLongW(updown, GWL_STYLE) & UDS_WRAP) ? low : high;
        } else if (next < low) {
            next = (GetWindowLongW(updown, GWL_STYLE) & UDS_WRAP) ? high : low;
        }
        u->pos = static_cast<int>(next);
        copy.pos = u->pos;
        copy.base = u->base;
        copy.buddy = u->buddy;
    }
    // The buddy is updated before the scroll messages, so their handler already finds the new
    // text.
    UpdateBuddyText(updown, copy);
    if (target && IsWindow(target)) {
        // Vertical unless the style says horizontal, the reverse of the trackbar's test.
        UINT msg = (GetWindowLongW(updown, GWL_STYLE) & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL;
        SendMessageW(target, msg, MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(copy.pos)),
                     reinterpret_cast<LPARAM>(updown));
        SendMessageW(target, msg, MAKEWPARAM(SB_ENDSCROLL, static_cast<WORD>(copy.pos)),
                     reinterpret_cast<LPARAM>(updown));
    }
    return copy.pos;
}

}  // namespace plat

HWND WINAPI CreateUpDownControl(DWORD dwStyle, int x, int y, int cx, int cy, HWND hParent, int nID,
                                HINSTANCE hInst, HWND hBuddy, int nUpper, int nLower, int nPos) {
    HWND updown =
        CreateWindowExW(0, UPDOWN_CLASSW, nullptr, dwStyle, x, y, cx, cy, hParent,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(nID)), hInst, nullptr);
    if (!updown) return nullptr;
    // The buddy comes first, so that setting the position at the end leaves the final text in it.
    if (hBuddy) SendMessageW(updown, UDM_SETBUDDY, reinterpret_cast<WPARAM>(hBuddy), 0);
    // The range must be set before the position: under the initial 0 to 100, a position of 500
    // would be cut to 100.
    SendMessageW(updown, UDM_SETRANGE, 0,
                 MAKELONG(static_cast<WORD>(nUpper), static_cast<WORD>(nLower)));
    SendMessageW(updown, UDM_SETPOS, 0, MAKELONG(static_cast<WORD>(nPos), 0));
    return updown;
}
