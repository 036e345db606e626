// Ctrlvane's window classes: the labels run on the static control's procedure,
// the progress bar on the common progress bar's, with gradient colours and a band
// of its own. Each class has a describer for the window rendering.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include <windows.h>

#include "ctrlvane/CtrlvaneClasses.h"
#include "machine/Render.h"
#include "machine/Windows.h"

namespace plat::ctrlvane {
namespace {

// The procedure of a layer class, looked up on first use: the classes this
// library builds on register in other objects, whose start-up may come later.
WNDPROC BaseProc(const char16_t* className) {
    WNDCLASSW wc{};
    return GetClassInfoW(nullptr, className, &wc) ? wc.lpfnWndProc : nullptr;
}

LRESULT CALLBACK LabelProcW(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    // Resolved once, at the first message to a label, and kept: if Static were not registered by
    // then, the null would stay and labels would run on DefWindowProcW.
    static WNDPROC base = BaseProc(u"Static");
    return base ? CallWindowProcW(base, h, msg, wp, lp) : DefWindowProcW(h, msg, wp, lp);
}

LRESULT CALLBACK LabelProcA(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    // The static control's ANSI procedure reads the strings of a narrow caller's
    // messages, so a label made or joined narrow runs on it.
    static WNDPROC base = GetClassAnsiProcedure(u"Static");
    return base ? CallWindowProcA(base, h, msg, wp, lp) : DefWindowProcA(h, msg, wp, lp);
}

WNDPROC ProgressProc() {
    static WNDPROC proc = BaseProc(PROGRESS_CLASSW);
    return proc;
}

// What this library adds to the common progress bar, plus a copy of that bar's range and position.
// On a banded bar PBM_SETPOS may leave pos above high by up to band. The mutex guards the other
// fields.
struct Bar {
    std::mutex m;
    std::vector<COLORREF> colors;
    int band = 0;
    int low = 0;
    int high = 100;
    int pos = 0;
};

class Bars {
public:
    // Hands out shared ownership, so a message still being handled keeps its Bar when Remove drops
    // the map entry. Null for a window without a record.
    std::shared_ptr<Bar> Get(HWND h) {
        std::lock_guard<std::mutex> guard(m_);
        auto it = map_.find(h);
        return it == map_.end() ? nullptr : it->second;
    }
    std::shared_ptr<Bar> Create(HWND h) {
        auto bar = std::make_shared<Bar>();
        std::lock_guard<std::mutex> guard(m_);
        map_[h] = bar;
        return bar;
    }
    void Remove(HWND h) {
        std::lock_guard<std::mutex> guard(m_);
        map_.erase(h);
    }

private:
    std::mutex m_;
    std::unordered_map<HWND, std::shared_ptr<Bar>> map_;
};

Bars& AllBars() {
    // Never deleted, so windows destroyed while the process shuts down still find the map and its
    // mutex.
    static Bars* bars = new Bars;
    return *bars;
}

bool Banded(HWND h) { return (GetWindowLongW(h, GWL_STYLE) & PBSX_BAND) != 0; }

// Reads the range and position back from the common bar after it changed them.
void Refresh(HWND h, WNDPROC base, Bar& bar) {
    PBRANGE range{0, 0};
    // Asked of the base procedure directly: through the window, a banded bar would answer
    // PBM_GETPOS with the old bar.pos. Both calls come before the lock, which is not recursive, in
    // case the base sends the window a message.
    CallWindowProcW(base, h, PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&range));
    int pos = static_cast<int>(CallWindowProcW(base, h, PBM_GETPOS, 0, 0));
    std::lock_guard<std::mutex> guard(bar.m);
    bar.low = range.iLow;
    bar.high = range.iHigh;
    bar.pos = pos;
}

LRESULT BarMessage(HWND h, WNDPROC base, Bar& bar, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case PBMX_SETGRADIENT: {
            // Further colours are cut: 20 given leaves 16. A null lParam empties the list.
            size_t count = std::min<size_t>(wp, PBMX_MAX_COLORS);
            const auto* colors = reinterpret_cast<const COLORREF*>(lp);
            std::lock_guard<std::mutex> guard(bar.m);
            bar.colors.assign(colors ? colors : nullptr, colors ? colors + count : nullptr);
            InvalidateRect(h, nullptr, FALSE);
            return TRUE;
        }
        case PBMX_GETGRADIENT: {
            auto* out = reinterpret_cast<COLORREF*>(lp);
            std::lock_guard<std::mutex> guard(bar.m);
            if (out) std::copy_n(bar.colors.begin(), std::min<size_t>(wp, bar.colors.size()), out);
            return static_cast<LRESULT>(bar.colors.size());
        }
        case PBMX_SETBANDWIDTH: {
            std::lock_guard<std::mutex> guard(bar.m);
            int before = bar.band;
            bar.band = std::max(0, static_cast<int>(wp));
            return before;
        }
        case PBMX_GETBANDWIDTH: {
            std::lock_guard<std::mutex> guard(bar.m);
            return bar.band;
        }
        case PBM_SETPOS:
            if (Banded(h)) {
                // The common bar stops at its upper limit; the band runs on past it.
                CallWindowProcW(base, h, msg, wp, lp);
                std::lock_guard<std::mutex> guard(bar.m);
                // The old position comes from bar.pos, not from the common bar's answer, which
                // knows nothing past the limit.
                int before = bar.pos;
                long long wanted = static_cast<int>(wp);
                // With range 0..100 and band 30, 115 is kept, 400 becomes 130 and -5 becomes 0.
                // The sum is made in long long so that the upper limit plus the band cannot
                // overflow.
                bar.pos = static_cast<int>(std::clamp<long long>(
                    wanted, bar.low, static_cast<long long>(bar.high) + bar.band));
                InvalidateRect(h, nullptr, FALSE);
                return before;
            }
            break;
        case PBM_GETPOS:
            if (Banded(h)) {
                std::lock_guard<std::mutex> guard(bar.m);
                return bar.pos;
            }
            break;
        default:
            break;
    }
    LRESULT result = CallWindowProcW(base, h, msg, wp, lp);
    // These messages may have changed the common bar, so the copy is read again once the base has
    // handled them. A banded PBM_SETPOS has already returned above and keeps its own position.
    if (msg == WM_CREATE || (msg >= PBM_SETRANGE && msg <= PBM_SETRANGE32)) Refresh(h, base, bar);
    return result;
}

LRESULT CALLBACK ProgressXProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    WNDPROC base = ProgressProc();
    if (!base) return DefWindowProcW(h, msg, wp, lp);
    // The record must exist before the lookup below. Messages that reach the window before
    // WM_NCCREATE find none and go to the base.
    if (msg == WM_NCCREATE) AllBars().Create(h);
    auto bar = AllBars().Get(h);
    // Removed after the lookup: the local pointer keeps the record alive for this last message.
    if (msg == WM_NCDESTROY) AllBars().Remove(h);
    if (!bar) return CallWindowProcW(base, h, msg, wp, lp);
    return BarMessage(h, base, *bar, msg, wp, lp);
}

std::string Hex(COLORREF color) {
    char text[16];
    // A COLORREF holds blue, green and red from the high byte down, so pure blue reads 0xFF0000.
    // The mask keeps the number to six digits.
    std::snprintf(text, sizeof text, "0x%06X", static_cast<unsigned>(color & 0xFFFFFFu));
    return text;
}

std::string DescribeBar(HWND h) {
    auto bar = AllBars().Get(h);
    if (!bar) return {};
    bool banded = Banded(h);
    std::lock_guard<std::mutex> guard(bar->m);
    std::string out;
    std::string range = std::to_string(bar->low) + ".." + std::to_string(bar->high);
    if (banded) {
        // The band is cut to the range: at 115 with width 30 in 0..100 it is 85..100; at 130 both
        // ends are 100 and it is empty.
        int from = std::max(bar->low, bar->pos - bar->band);
        int to = std::min(bar->high, bar->pos);
        out = from < to
                  ? "band " + std::to_string(from) + ".." + std::to_string(to) + " of " + range
                  : "band empty of " + range;
        out += " (at " + std::to_string(bar->pos) + ", width " + std::to_string(bar->band) + ")";
    } else {
        long long span = static_cast<long long>(bar->high) - bar->low;
        // Multiplied before the division, in long long, so 1 of 0..3 gives 33 and large ranges do
        // not overflow; an empty range gives 0.
        long long percent =
            span > 0 ? (static_cast<long long>(bar->pos) - bar->low) * 100 / span : 0;
        out = std::to_string(percent) + "% (" + std::to_string(bar->pos) + " of " + range + ")";
    }
    if (!bar->colors.empty()) {
        out += " colours";
        for (COLORREF c : bar->colors) out += " " + Hex(c);
    }
    return out;
}

void RegisterControl(const char16_t* name, WNDPROC proc, WNDPROC procA = nullptr) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_GLOBALCLASS;
    wc.lpfnWndProc = proc;
    wc.lpszClassName = name;
    RegisterClassExW(&wc);
    if (procA) SetClassAnsiProcedure(name, procA);
}

// The static object below registers the classes and describers at start-up. The base procedures
// are not looked up here but at a window's first message.
struct Registrar {
    Registrar() {
        RegisterControl(CTRLVANE_LABEL_CLASSW, LabelProcW, LabelProcA);
        RegisterControl(CTRLVANE_TOVALABEL_CLASSW, LabelProcW, LabelProcA);
        RegisterControl(CTRLVANE_PROGRESSX_CLASSW, ProgressXProc);
        RegisterWindowDescriber(CTRLVANE_LABEL_CLASSW, [](HWND) { return std::string("label"); });
        RegisterWindowDescriber(CTRLVANE_TOVALABEL_CLASSW,
                                [](HWND) { return std::string("tova label"); });
        RegisterWindowDescriber(CTRLVANE_PROGRESSX_CLASSW, DescribeBar);
    }
} registrar;

}  // namespace
}  // namespace plat::ctrlvane
