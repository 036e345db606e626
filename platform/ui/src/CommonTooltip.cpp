// The tooltip: tools (a window, or an id and a rectangle of a window) with their
// tip texts, the one tip shown at a time, tracking tips and balloons.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "CommonControlKit.h"
#include "plat/Ansi.h"
#include "machine/CommonControls.h"
#include "machine/Render.h"
#include "machine/Unicode.h"

namespace plat::cc {
namespace {

// Also keeps the tool indexes within int, in which Find and shown hold them.
constexpr size_t kMaxTools = 10000;
constexpr size_t kMaxText = 1024;  // a tip's text is cut here, as Windows cuts long ones

struct Tool {
    UINT flags = 0;
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    RECT rect{};
    HINSTANCE hinst = nullptr;
    std::u16string text;
    // When set, text is empty and AskText fetches the tip from the tool's window each time it is
    // needed.
    bool callback = false;
    LPARAM param = 0;
    bool unicode = true;  // how the tool's window wants TTN_GETDISPINFO
};

struct Tooltip {
    // Guards everything below. It must not be held while a message is sent, because the receiver
    // may send messages back to this tooltip.
    std::mutex m;
    std::vector<Tool> tools;
    bool active = true;
    // An index into tools, or -1 for none. Deleting a tool shifts the ones behind it, so
    // TTM_DELTOOL has to adjust this.
    int shown = -1;  // the tool whose tip shows
    // Set for a tip raised by TTM_TRACKACTIVATE. Such a tip may show on an inactive tooltip and
    // stays up when TTM_ACTIVATE turns it off.
    bool tracking = false;
    POINT trackAt{};
    int maxWidth = -1;
    std::u16string title;
    WPARAM titleIcon = TTI_NONE;
    // Milliseconds, indexed by the TTDT_ constants. The defaults are what an automatic time of 500
    // gives: 500 / 5 = 100 and 500 * 10 = 5000.
    int delays[4] = {500, 100, 5000, 500};  // automatic, reshow, autopop, initial
    COLORREF back = CLR_DEFAULT;
    COLORREF text = CLR_DEFAULT;

    // A tool is known by its window and id together. Adding does not check for duplicates, so the
    // first match wins. The caller holds the lock.
    int Find(HWND hwnd, UINT_PTR id) const {
        for (size_t i = 0; i < tools.size(); ++i)
            if (tools[i].hwnd == hwnd && tools[i].id == id) return static_cast<int>(i);
        return -1;
    }
};

StateTable<Tooltip>& Tooltips() {
    static auto* table = new StateTable<Tooltip>;
    return *table;
}

// The A and W records differ only in the text pointer's type; `size` is the
// caller's cbSize, which decides which fields exist.
bool ValidSize(const TTTOOLINFOW* ti) {
    // The smallest accepted record ends before lParam, so code that touches lParam has to test for
    // the V2 size as well.
    return ti && ti->cbSize >= TTTOOLINFOW_V1_SIZE && ti->cbSize <= 4096;
}

std::u16string ToolText(const TTTOOLINFOW* ti, bool wide, bool* callback) {
    *callback = ti->lpszText == LPSTR_TEXTCALLBACKW;
    // The callback marker is not a readable address, so it is ruled out before anything looks at
    // the text. A null pointer gives an empty text that is not a callback.
    if (*callback || !ti->lpszText) return {};
    // A pointer value that fits in 16 bits is a string resource id in hinst. If the string cannot
    // be loaded the text is empty.
    if (IS_INTRESOURCE(ti->lpszText)) {
        WCHAR buffer[kMaxText] = {};
        int n = LoadStringW(ti->hinst, static_cast<UINT>(reinterpret_cast<ULONG_PTR>(ti->lpszText)),
                            buffer, static_cast<int>(kMaxText));
        return std::u16string(buffer, n > 0 ? static_cast<size_t>(n) : 0);
    }
    std::u16string text = TextIn(ti->lpszText, wide);
    if (text.size() > kMaxText) text.resize(kMaxText);
    return text;
}

// TTN_SHOW, TTN_POP and TTN_GETDISPINFO go to the tool's window, naming the tool.
LRESULT NotifyTool(HWND tooltip, const Tool& tool, UINT code, NMHDR* header) {
    header->hwndFrom = tooltip;
    header->idFrom = tool.id;
    header->code = code;
    // A tool without a living window gets no message, and the result is 0 as if the notification
    // had gone unanswered.
    if (!tool.hwnd || !IsWindow(tool.hwnd)) return 0;
    return SendMessageW(tool.hwnd, WM_NOTIFY, tool.id, reinterpret_cast<LPARAM>(header));
}

std::u16string AskText(HWND h, const Tool& tool) {
    // The record must match the format found when the tool was added, since the two variants hold
    // different character types. The tool is passed as a copy and the lock is free, so the handler
    // may change the tool list.
    if (tool.unicode) {
        NMTTDISPINFOW di{};
        di.lParam = tool.param;
        di.uFlags = tool.flags;
        NotifyTool(h, tool, TTN_GETDISPINFOW, &di.hdr);
        // The answer is looked for as a resource id, then as a pointer, then in szText. The id
        // test comes first because such a value cannot be read as an address.
        if (di.lpszText && IS_INTRESOURCE(di.lpszText)) {
            WCHAR buffer[kMaxText] = {};
            int n =
                LoadStringW(di.hinst, static_cast<UINT>(reinterpret_cast<ULONG_PTR>(di.lpszText)),
                            buffer, static_cast<int>(kMaxText));
            return std::u16string(buffer, n > 0 ? static_cast<size_t>(n) : 0);
        }
        if (di.lpszText && di.lpszText != LPSTR_TEXTCALLBACKW)
            return std::u16string(WideView(di.lpszText));
        // szText holds 80 characters. Ending it here bounds the read even if the handler filled it
        // to the last one.
        di.szText[79] = 0;
        return std::u16string(WideView(di.szText));
    }
    NMTTDISPINFOA di{};
    di.lParam = tool.param;
    di.uFlags = tool.flags;
    NotifyTool(h, tool, TTN_GETDISPINFOA, &di.hdr);
    if (di.lpszText && IS_INTRESOURCE(di.lpszText)) {
        WCHAR buffer[kMaxText] = {};
        int n = LoadStringW(di.hinst, static_cast<UINT>(reinterpret_cast<ULONG_PTR>(di.lpszText)),
                            buffer, static_cast<int>(kMaxText));
        return std::u16string(buffer, n > 0 ? static_cast<size_t>(n) : 0);
    }
    // Takes the same three steps as the wide branch, with the text converted from ANSI.
    if (di.lpszText && di.lpszText != LPSTR_TEXTCALLBACKA) return AnsiToWide(di.lpszText);
    di.szText[79] = 0;
    return AnsiToWide(di.szText);
}

// What the tip shows: '&' marks are taken out unless TTS_NOPREFIX ("&&" is "&").
std::u16string Shown(HWND h, const std::u16string& text) {
    if (GetWindowLongW(h, GWL_STYLE) & TTS_NOPREFIX) return text;
    std::u16string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Skips the mark and copies the character after it: "&File" gives "File" and "A && B"
        // gives "A & B". A mark at the very end has nothing after it and is dropped.
        if (text[i] == u'&' && i + 1 < text.size())
            ++i;
        else if (text[i] == u'&')
            continue;
        out += text[i];
    }
    return out;
}

void Hide(HWND h, Tooltip& t) {
    Tool tool;
    {
        std::lock_guard<std::mutex> guard(t.m);
        // With no tip showing there is nothing to do, and no TTN_POP is sent.
        if (t.shown < 0) return;
        tool = t.tools[static_cast<size_t>(t.shown)];
        // Cleared before TTN_POP goes out, so a handler that hides the tip again returns at the
        // check above. The copied tool stays usable even if the handler deletes the original.
        t.shown = -1;
        t.tracking = false;
    }
    ShowWindow(h, SW_HIDE);
    NMHDR nm{};
    NotifyTool(h, tool, TTN_POP, &nm);
}

bool Show(HWND h, Tooltip& t, int index, bool tracking) {
    Tool tool;
    {
        std::lock_guard<std::mutex> guard(t.m);
        if (index < 0 || static_cast<size_t>(index) >= t.tools.size()) return false;
        // An inactive tooltip refuses ordinary tips but still shows a tracking one.
        if (!t.active && !tracking) return false;
        // Asking for the tip that already shows updates the tracking flag and sends no second
        // TTN_SHOW.
        if (t.shown == index) {
            t.tracking = tracking;
            return true;
        }
    }
    // One tip shows at a time, so the old one goes first. Hide takes the mutex itself, hence the
    // separate locked blocks.
    Hide(h, t);
    {
        std::lock_guard<std::mutex> guard(t.m);
        // The TTN_POP handler may have removed tools in the meantime, so the index is tested
        // again.
        if (static_cast<size_t>(index) >= t.tools.size()) return false;
        t.shown = index;
        t.tracking = tracking;
        tool = t.tools[static_cast<size_t>(index)];
    }
    NMHDR nm{};
    // A nonzero answer means the tool's window placed the tip itself.
    NotifyTool(h, tool, TTN_SHOW, &nm);
    // TTN_SHOW has been sent by now, so a handler can place the window before it appears. Showing
    // it without activation leaves the keyboard focus where it was.
    ShowWindow(h, SW_SHOWNOACTIVATE);
    return true;
}

std::u16string ShownText(HWND h, Tooltip& t) {
    Tool tool;
    {
        std::lock_guard<std::mutex> guard(t.m);
        if (t.shown < 0) return {};
        // Copies the tool so that AskText can send its message without the lock.
        tool = t.tools[static_cast<size_t>(t.shown)];
    }
    return Shown(h, tool.callback ? AskText(h, tool) : tool.text);
}

void FillOut(const Tool& tool, TTTOOLINFOW* out, bool wide, size_t textSize) {
    out->uFlags = tool.flags;
    out->hwnd = tool.hwnd;
    out->uId = tool.id;
    out->rect = tool.rect;
    out->hinst = tool.hinst;
    // A V1 record has no room for lParam, and writing it would run past the caller's structure.
    if (out->cbSize >= TTTOOLINFOW_V2_SIZE) out->lParam = tool.param;
    // On input lpszText says where the text should go; null means the caller wants none.
    if (!out->lpszText) return;
    if (tool.callback) {
        // Replaces the caller's pointer with the marker and leaves its buffer untouched. The
        // tool's window is not asked for the text.
        out->lpszText = LPSTR_TEXTCALLBACKW;
        return;
    }
    TextOut(tool.text, out->lpszText, static_cast<int>(textSize), wide);
}

LRESULT ToolMessage(HWND h, Tooltip& t, UINT msg, WPARAM wp, LPARAM lp) {
    // Tells the text helpers how to read or write characters; the rest of the record has the same
    // layout in both variants.
    bool wide = msg == TTM_ADDTOOLW || msg == TTM_DELTOOLW || msg == TTM_UPDATETIPTEXTW ||
                msg == TTM_GETTEXTW || msg == TTM_GETTOOLINFOW || msg == TTM_SETTOOLINFOW ||
                msg == TTM_ENUMTOOLSW || msg == TTM_NEWTOOLRECTW || msg == TTM_SETTITLEW;
    // For many messages lp is no pointer at all, so ti is used only in cases that pass it through
    // ValidSize first.
    auto* ti = reinterpret_cast<TTTOOLINFOW*>(lp);
    switch (msg) {
        case TTM_ADDTOOLA:
        case TTM_ADDTOOLW: {
            if (!ValidSize(ti)) return FALSE;
            Tool tool;
            tool.flags = ti->uFlags;
            tool.hwnd = ti->hwnd;
            tool.id = ti->uId;
            tool.rect = ti->rect;
            tool.hinst = ti->hinst;
            // The tool is built completely before the lock is taken, so neither reading its text
            // nor QueryUnicode runs under it.
            tool.text = ToolText(ti, wide, &tool.callback);
            if (ti->cbSize >= TTTOOLINFOW_V2_SIZE) tool.param = ti->lParam;
            tool.unicode = QueryUnicode(h, tool.hwnd);
            std::lock_guard<std::mutex> guard(t.m);
            if (t.tools.size() >= kMaxTools) return FALSE;
            t.tools.push_back(std::move(tool));
            return TRUE;
        }
        case TTM_DELTOOLA:
        case TTM_DELTOOLW: {
            if (!ValidSize(ti)) return 0;
            int index;
            {
                std::lock_guard<std::mutex> guard(t.m);
                index = t.Find(ti->hwnd, ti->uId);
                if (index < 0) return 0;
            }
            bool shown;
            {
                std::lock_guard<std::mutex> guard(t.m);
                shown = t.shown == index;
            }
            // The tip is hidden while its tool is still in the list. Hide locks for itself and
            // sends TTN_POP, so the lock cannot be held here.
            if (shown) Hide(h, t);
            std::lock_guard<std::mutex> guard(t.m);
            // The handler of TTN_POP may have changed the list, so the earlier index cannot be
            // reused.
            index = t.Find(ti->hwnd, ti->uId);
            if (index < 0) return 0;
            t.tools.erase(t.tools.begin() + index);
            // Keeps the index on the same tool: with tool 4 showing, deleting tool 2 makes it 3.
            if (t.shown > index) --t.shown;
            return 0;
        }
        case TTM_UPDATETIPTEXTA:
        case TTM_UPDATETIPTEXTW:
        case TTM_SETTOOLINFOA:
        case TTM_SETTOOLINFOW:
        case TTM_NEWTOOLRECTA:
        case TTM_NEWTOOLRECTW: {
            if (!ValidSize(ti)) return 0;
            bool callback = false;
            std::u16string text;
            // A new rectangle says nothing about the text, so lpszText is not looked at for these
            // two messages.
            if (msg != TTM_NEWTOOLRECTA && msg != TTM_NEWTOOLRECTW)
                text = ToolText(ti, wide, &callback);
            std::lock_guard<std::mutex> guard(t.m);
            int index = t.Find(ti->hwnd, ti->uId);
            if (index < 0) return 0;
            Tool& tool = t.tools[static_cast<size_t>(index)];
            if (msg == TTM_NEWTOOLRECTA || msg == TTM_NEWTOOLRECTW) {
                tool.rect = ti->rect;
                return 0;
            }
            // TTM_UPDATETIPTEXT skips this block and replaces only the text and its module; flags,
            // rectangle and parameter stay.
            if (msg == TTM_SETTOOLINFOA || msg == TTM_SETTOOLINFOW) {
                tool.flags = ti->uFlags;
                tool.rect = ti->rect;
                if (ti->cbSize >= TTTOOLINFOW_V2_SIZE) tool.param = ti->lParam;
            }
            tool.hinst = ti->hinst;
            // ShownText reads the tool afresh on each call, so a tip that is already up gives the
            // new text from here on.
            tool.text = std::move(text);
            tool.callback = callback;
            return 0;
        }
        case TTM_GETTEXTA:
        case TTM_GETTEXTW: {
            if (!ValidSize(ti) || !ti->lpszText) return 0;
            Tool tool;
            {
                std::lock_guard<std::mutex> guard(t.m);
                int index = t.Find(ti->hwnd, ti->uId);
                if (index < 0) {
                    // An unknown tool gives an empty string; a size of 1 claims room for no more
                    // than the terminator.
                    TextOut(u"", ti->lpszText, 1, wide);
                    return 0;
                }
                tool = t.tools[static_cast<size_t>(index)];
            }
            // Runs on a copy after unlocking, since a callback tool is asked by message.
            std::u16string text = tool.callback ? AskText(h, tool) : tool.text;
            // Older callers give no size: their buffers hold 80 characters.
            int size = wp ? static_cast<int>(std::min<WPARAM>(wp, 0x7FFFFFFF)) : 80;
            return TextOut(text, ti->lpszText, size, wide);
        }
        case TTM_GETTOOLINFOA:
        case TTM_GETTOOLINFOW: {
            if (!ValidSize(ti)) return FALSE;
            std::lock_guard<std::mutex> guard(t.m);
            int index = t.Find(ti->hwnd, ti->uId);
            if (index < 0) return FALSE;
            // The record carries no buffer size, so 80 characters are assumed, as for TTM_GETTEXT
            // without a size.
            FillOut(t.tools[static_cast<size_t>(index)], ti, wide, 80);
            return TRUE;
        }
        case TTM_ENUMTOOLSA:
        case TTM_ENUMTOOLSW: {
            if (!ValidSize(ti)) return FALSE;
            std::lock_guard<std::mutex> guard(t.m);
            // wp is a position in the order of adding. Callers can count up from 0 until this
            // returns FALSE.
            if (wp >= t.tools.size()) return FALSE;
            FillOut(t.tools[wp], ti, wide, 80);
            return TRUE;
        }
        case TTM_GETTOOLCOUNT: {
            std::lock_guard<std::mutex> guard(t.m);
            return static_cast<LRESULT>(t.tools.size());
        }
        case TTM_ACTIVATE: {
            {
                std::lock_guard<std::mutex> guard(t.m);
                t.active = wp != 0;
                // Turning the tooltip off takes down an ordinary tip but leaves a tracking one up.
                // Turning it on shows nothing by itself.
                if (t.active || t.tracking) return 0;
            }
            Hide(h, t);
            return 0;
        }
        case TTM_TRACKACTIVATE: {
            // Switching tracking off does not look at the record, so lp may be anything. It hides
            // whichever tip shows.
            if (!wp) {
                Hide(h, t);
                return TRUE;
            }
            if (!ValidSize(ti)) return FALSE;
            int index;
            {
                std::lock_guard<std::mutex> guard(t.m);
                index = t.Find(ti->hwnd, ti->uId);
            }
            // An unknown tool has index -1, which Show refuses, so the caller gets FALSE.
            return Show(h, t, index, true) ? TRUE : FALSE;
        }
        case TTM_TRACKPOSITION: {
            {
                std::lock_guard<std::mutex> guard(t.m);
                // Screen coordinates can be negative on a monitor left of or above the primary
                // one, so the words are read as signed: 0xFFF6 is -10.
                t.trackAt = {static_cast<SHORT>(LOWORD(lp)), static_cast<SHORT>(HIWORD(lp))};
            }
            // Outside the lock, because moving the window sends messages to it.
            SetWindowPos(h, nullptr, static_cast<SHORT>(LOWORD(lp)), static_cast<SHORT>(HIWORD(lp)),
                         0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            return 0;
        }
        case TTM_POPUP: {
            int index;
            {
                std::lock_guard<std::mutex> guard(t.m);
                // Keeps the tip that shows, or else takes the first tool. Without tools the index
                // is -1 and Show does nothing.
                index = t.shown >= 0 ? t.shown : (t.tools.empty() ? -1 : 0);
            }
            Show(h, t, index, false);
            return 0;
        }
        case TTM_POP:
            Hide(h, t);
            return 0;
        case TTM_SETMAXTIPWIDTH: {
            std::lock_guard<std::mutex> guard(t.m);
            return std::exchange(t.maxWidth, static_cast<int>(lp));
        }
        case TTM_GETMAXTIPWIDTH: {
            std::lock_guard<std::mutex> guard(t.m);
            return t.maxWidth;
        }
        case TTM_SETTITLEA:
        case TTM_SETTITLEW: {
            std::u16string title = TextIn(reinterpret_cast<const void*>(lp), wide);
            // Titles are cut to 99 characters.
            if (title.size() > 99) title.resize(99);
            std::lock_guard<std::mutex> guard(t.m);
            t.title = std::move(title);
            t.titleIcon = wp;
            return TRUE;
        }
        case TTM_SETDELAYTIME: {
            std::lock_guard<std::mutex> guard(t.m);
            int value = static_cast<SHORT>(LOWORD(lp));
            if (wp == TTDT_AUTOMATIC) {
                // One time sets all four: 1000 gives initial 1000, reshow 200 and autopop 10000. A
                // negative time restores the defaults. The value comes from 16 bits, so
                // multiplying by 10 cannot overflow an int.
                int automatic = value < 0 ? 500 : value;
                t.delays[TTDT_AUTOMATIC] = automatic;
                t.delays[TTDT_INITIAL] = automatic;
                t.delays[TTDT_RESHOW] = automatic / 5;
                t.delays[TTDT_AUTOPOP] = automatic * 10;
            } else if (wp <= TTDT_INITIAL) {
                // The test above keeps wp within the four entries; other values of wp are ignored.
                t.delays[wp] = value;
            }
            return 0;
        }
        case TTM_GETDELAYTIME: {
            std::lock_guard<std::mutex> guard(t.m);
            return wp <= TTDT_INITIAL ? t.delays[wp] : 0;
        }
        case TTM_SETTIPBKCOLOR: {
            std::lock_guard<std::mutex> guard(t.m);
            t.back = static_cast<COLORREF>(wp);
            return 0;
        }
        case TTM_SETTIPTEXTCOLOR: {
            std::lock_guard<std::mutex> guard(t.m);
            t.text = static_cast<COLORREF>(wp);
            return 0;
        }
        case TTM_RELAYEVENT:
        // Relayed mouse messages raise no tip here; hovering comes in through TooltipUserHover.
        case TTM_UPDATE:
            return 0;
        default:
            return DefWindowProcW(h, msg, wp, lp);
    }
}

LRESULT CALLBACK TooltipProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) Tooltips().Create(h);
    auto t = Tooltips().Get(h);
    if (msg == WM_NCDESTROY) Tooltips().Remove(h);
    // Creation, showing, moving and other standard messages go to the default handling, and the
    // range from WM_USER up goes to ToolMessage. No lock is held on entry there, because Show,
    // Hide and AskText must run without it.
    if (!t || msg < WM_USER || msg > TTM_ENUMTOOLSW) return DefWindowProcW(h, msg, wp, lp);
    return ToolMessage(h, *t, msg, wp, lp);
}

// "tools: "A" | "B"" and, while a tip shows, "balloon "Title: A"" (or "tip ...").
std::string DescribeTooltip(HWND h) {
    auto t = Tooltips().Get(h);
    if (!t) return {};
    std::string out;
    std::u16string title;
    bool shown;
    {
        std::lock_guard<std::mutex> guard(t->m);
        // A tooltip without tools is described by an empty string, even if it has a title.
        if (t->tools.empty()) return {};
        out = "tools: ";
        for (size_t i = 0; i < t->tools.size(); ++i) {
            if (i) out += " | ";
            const Tool& tool = t->tools[i];
            if (tool.callback) {
                out += "(callback)";
            } else {
                out += '"';
                out += Utf16ToUtf8(tool.text);
                out += '"';
            }
        }
        if (!t->active) out += " inactive";
        // Copied under the lock for use after it, since ShownText below takes the mutex again.
        shown = t->shown >= 0;
        title = t->title;
    }
    if (!shown) return out;
    // Reading a callback tool's text would send to its window: only from its thread.
    std::u16string text;
    // On another thread the text stays empty, so a showing tip is described as "tip """, with its
    // title if it has one.
    if (GetWindowThreadProcessId(h, nullptr) == GetCurrentThreadId()) text = ShownText(h, *t);
    bool balloon = GetWindowLongW(h, GWL_STYLE) & TTS_BALLOON;
    out += balloon ? "; balloon \"" : "; tip \"";
    if (!title.empty()) out += Utf16ToUtf8(title) + ": ";
    return out + Utf16ToUtf8(text) + "\"";
}

struct Registrar {
    // Runs during static initialization, like the registration of the other small controls.
    Registrar() {
        RegisterControlClass(TOOLTIPS_CLASSW, TooltipProc);
        RegisterWindowDescriber(TOOLTIPS_CLASSW, DescribeTooltip);
    }
} registrar;

}  // namespace
}  // namespace plat::cc

namespace plat {

bool TooltipUserHover(HWND tooltip, HWND toolWindow, UINT_PTR toolId) {
    auto t = cc::Tooltips().Get(tooltip);
    if (!t) return false;
    int index;
    {
        std::lock_guard<std::mutex> guard(t->m);
        index = t->Find(toolWindow, toolId);
    }
    // Shows an ordinary tip, not a tracking one. The result is false for an unknown tool or an
    // inactive tooltip, and true if that tip was already up.
    return cc::Show(tooltip, *t, index, false);
}

std::u16string TooltipShownText(HWND tooltip) {
    auto t = cc::Tooltips().Get(tooltip);
    // A callback tool is asked by message on each call, so its window's handler runs before this
    // returns. No state or no tip gives an empty string.
    return t ? cc::ShownText(tooltip, *t) : std::u16string();
}

}  // namespace plat
