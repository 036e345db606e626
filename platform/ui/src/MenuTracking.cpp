// Popup menus that answer from a script: the owner gets the messages a real
// tracking sends (menu loop, initialisation, owner-draw measuring and drawing),
// then the scripted choice, and every tracking is recorded.
#include <deque>
#include <string>
#include <vector>

#include "MenuStore.h"
#include "plat/Errno.h"
#include "machine/Menus.h"
#include "machine/Unicode.h"
#include "win32/debug.h"
#include "win32/errors.h"
#include "win32/gdi.h"
#include "win32/menus.h"

namespace plat {
namespace {

using Guard = std::lock_guard<std::mutex>;

// One scripted answer. `id` counts only for kId and `text` only for kText; the push functions
// leave the unused one zero or empty.
struct Choice {
    enum Kind { kId, kText, kDismiss } kind;
    UINT id;
    std::u16string text;
};

// Answers wait in `choices` and finished trackings collect in `records`, both under `lock`. Track
// never holds this lock together with the menus' lock, nor while it sends a message.
struct Script {
    std::mutex lock;
    std::deque<Choice> choices;
    std::vector<MenuTrackRecord> records;
};

// The script is never deleted, so code that runs late in process exit can still use it. The
// function-local static makes the first call from several threads create just one.
Script& TheScript() {
    static Script* script = new Script;
    return *script;
}

// Whether this thread is inside a tracking (a second one needs TPM_RECURSE).
thread_local bool tTracking = false;

// Bounds the recursion of the three walks below: depth 32 is still visited, 33 is not. A menu
// reachable from itself therefore cannot recurse forever.
constexpr int kMaxDepth = 32;
// Heights of items that are not measured by their owner.
constexpr LONG kItemHeight = 19;
constexpr LONG kSeparatorHeight = 9;

bool Disabled(UINT state) { return (state & MFS_DISABLED) != 0; }

// Appends one line per item, two spaces of indent per depth, with each submenu's lines directly
// after its own item. A checked default item "Open" at depth 1 gives "  [x] Open (default)". Text
// is written raw, with '&' and tabs. The menus' lock must be held; the recursion relies on that
// and does not take it.
void RenderLevel(HMENU handle, int depth, std::string& out) {
    menus::Menu* menu = menus::Find(handle);
    if (!menu || depth > kMaxDepth) return;
    for (const menus::Item& item : menu->items) {
        out.append(static_cast<size_t>(depth) * 2, ' ');
        if (item.type & MFT_SEPARATOR) {
            out += "----\n";
            continue;
        }
        if (item.state & MFS_CHECKED)
            out += (item.type & MFT_RADIOCHECK) ? "(o) " : "[x] ";
        else
            out += "[ ] ";
        if (item.type & MFT_BITMAP)
            out += "<bitmap>";
        else if ((item.type & MFT_OWNERDRAW) && !item.hasText)
            out += "<owner-drawn>";
        else
            out += Utf16ToUtf8(item.text);
        if (item.state & MFS_DEFAULT) out += " (default)";
        if (item.state & MF_GRAYED)
            out += " (grayed)";
        else if (item.state & MF_DISABLED)
            out += " (disabled)";
        out += '\n';
        if (item.submenu) RenderLevel(item.submenu, depth + 1, out);
    }
}

// Flattens the tree in the same order as RenderLevel, so `depth` is what tells a reader of the
// list where a submenu ends. A popup item is recorded with id 0. Lock held.
void SnapshotLevel(HMENU handle, int depth, std::vector<MenuItemSeen>& out) {
    menus::Menu* menu = menus::Find(handle);
    if (!menu || depth > kMaxDepth) return;
    for (const menus::Item& item : menu->items) {
        out.push_back({depth, item.text, item.submenu ? 0u : item.id, item.type, item.state,
                       item.submenu != nullptr, (item.state & MFS_DEFAULT) != 0});
        if (item.submenu) SnapshotLevel(item.submenu, depth + 1, out);
    }
}

// The way from the popup to the chosen item: the menus passed and the position
// in each.
struct Step {
    HMENU menu;
    size_t index;
};

// Depth-first search that keeps `path` as a stack: a step is pushed before its item is tested and
// popped if neither it nor its submenu matches. On true the path runs from the popup to the chosen
// item; on false it is as it was on entry. Lock held.
bool FindPath(HMENU handle, const Choice& choice, int depth, std::vector<Step>& path) {
    menus::Menu* menu = menus::Find(handle);
    if (!menu || depth > kMaxDepth) return false;
    for (size_t i = 0; i < menu->items.size(); ++i) {
        const menus::Item& item = menu->items[i];
        path.push_back({handle, i});
        // An id matches only items without a submenu, while a text can also match a popup item,
        // and does so before its submenu is searched.
        bool match = choice.kind == Choice::kId
                         ? !item.submenu && item.id == choice.id
                         : item.hasText && menus::PlainText(item.text) == choice.text;
        if (match) return true;
        if (item.submenu && FindPath(item.submenu, choice, depth + 1, path)) return true;
        path.pop_back();
    }
    return false;
}

void Log(const std::string& line) { OutputDebugStringW(Utf8ToUtf16(line).c_str()); }

UINT DrawState(const menus::Item& item, bool selected) {
    UINT state = selected ? ODS_SELECTED : 0;
    if (item.state & MF_GRAYED) state |= ODS_GRAYED;
    if (item.state & MF_DISABLED) state |= ODS_DISABLED;
    if (item.state & MFS_CHECKED) state |= ODS_CHECKED;
    if (item.state & MFS_DEFAULT) state |= ODS_DEFAULT;
    return state;
}

// Measures and draws the popup's owner-drawn items, stacked from the top.
std::vector<MenuDrawRecord> DrawOwnerItems(HMENU handle, HWND owner, long selected) {
    // Works on a copy, because the owner is sent messages below and may change or destroy the menu
    // in its handlers; the lock must be free by then.
    std::vector<menus::Item> items;
    {
        Guard guard(menus::Lock());
        if (menus::Menu* menu = menus::Find(handle)) items = menu->items;
    }
    struct Extent {
        LONG cx;
        LONG cy;
    };
    // Items not drawn by the owner keep a width of 0, so the popup's width comes from the measured
    // items alone.
    std::vector<Extent> sizes(items.size(), Extent{0, kItemHeight});
    LONG width = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        const menus::Item& item = items[i];
        if (item.type & MFT_OWNERDRAW) {
            // The owner's answer is read back from this struct, so the message has to be sent, not
            // posted. A size the owner leaves alone stays 0 by 0.
            MEASUREITEMSTRUCT mis{ODT_MENU, 0, item.id, 0, 0, item.data};
            SendMessageW(owner, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mis));
            sizes[i] = {static_cast<LONG>(mis.itemWidth), static_cast<LONG>(mis.itemHeight)};
        } else if (item.type & MFT_SEPARATOR) {
            sizes[i].cy = kSeparatorHeight;
        }
        if (sizes[i].cx > width) width = sizes[i].cx;
    }
    std::vector<MenuDrawRecord> drawn;
    // The owner draws on a memory DC that lives for this tracking.
    HDC dc = CreateCompatibleDC(nullptr);
    LONG top = 0;
    // A second pass, since each rectangle spans the full width, known only once everything is
    // measured. A text item, a separator and an owner-drawn item measured 120 by 24 occupy 0-19,
    // 19-28 and 28-52, so the last gets {0, 28, 120, 52}.
    for (size_t i = 0; i < items.size(); ++i) {
        const menus::Item& item = items[i];
        RECT rc{0, top, width, top + sizes[i].cy};
        top = rc.bottom;
        if (!(item.type & MFT_OWNERDRAW)) continue;
        // For menus the window field of this struct carries the menu handle.
        DRAWITEMSTRUCT dis{ODT_MENU,
                           0,
                           item.id,
                           ODA_DRAWENTIRE,
                           DrawState(item, static_cast<long>(i) == selected),
                           reinterpret_cast<HWND>(handle),
                           dc,
                           rc,
                           item.data};
        SendMessageW(owner, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&dis));
        drawn.push_back({dis.itemID, dis.itemState, rc});
    }
    if (dc) DeleteDC(dc);
    return drawn;
}

// Plays one tracking from start to end without waiting for input. The failures at the top return
// before any message is sent or any choice is taken, and leave no record.
UINT Track(HMENU handle, UINT flags, int x, int y, HWND owner) {
    if (!IsMenu(handle)) return FailWith(ERROR_INVALID_MENU_HANDLE);
    if (!IsWindow(owner)) return FailWith(ERROR_INVALID_WINDOW_HANDLE);
    if (tTracking && !(flags & TPM_RECURSE)) return FailWith(ERROR_POPUP_ALREADY_ACTIVE);
    // Only the outermost tracking clears the flag at the end; a nested one allowed by TPM_RECURSE
    // must leave it set for the tracking around it.
    bool outer = !tTracking;
    tTracking = true;
    bool notify = !(flags & TPM_NONOTIFY);
    if (notify) {
        SendMessageW(owner, WM_ENTERMENULOOP, TRUE, 0);
        SendMessageW(owner, WM_INITMENU, reinterpret_cast<WPARAM>(handle), 0);
        SendMessageW(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(handle), MAKELPARAM(0, 0));
    }

    // Filled after the initialisation messages, so the snapshot and rendering show what the owner
    // changed in answer to them.
    MenuTrackRecord record{handle, owner, flags, x, y, {}, {}, 0, false, {}};
    {
        Guard guard(menus::Lock());
        SnapshotLevel(handle, 0, record.items);
        RenderLevel(handle, 0, record.rendering);
    }
    Script& s = TheScript();
    Choice choice{Choice::kDismiss, 0, {}};
    {
        Guard guard(s.lock);
        // One choice is used up per tracking, even if no item matches it. With an empty queue the
        // tracking ends as dismissed and `scripted` stays false.
        if (!s.choices.empty()) {
            choice = s.choices.front();
            s.choices.pop_front();
            record.scripted = true;
        }
    }

    std::vector<Step> path;
    if (choice.kind != Choice::kDismiss) {
        Guard guard(menus::Lock());
        FindPath(handle, choice, 0, path);
    }
    // Submenus on the way to the choice open as the user would open them.
    for (size_t i = 0; notify && i + 1 < path.size(); ++i) {
        HMENU sub = GetSubMenu(path[i].menu, static_cast<int>(path[i].index));
        SendMessageW(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(sub),
                     MAKELPARAM(path[i].index, 0));
    }
    // Only the top level is drawn, so the highlight is on the path's first step: the popup item
    // leading to the choice when that lies deeper.
    long selected = path.empty() ? -1 : static_cast<long>(path.front().index);
    record.drawn = DrawOwnerItems(handle, owner, selected);

    if (!path.empty()) {
        // The item as it is now: the owner may have changed it on the way.
        Guard guard(menus::Lock());
        menus::Menu* menu = menus::Find(path.back().menu);
        if (menu && path.back().index < menu->items.size()) {
            const menus::Item& item = menu->items[path.back().index];
            // A popup item, separator or disabled item leaves `chosen` at 0, the same as a
            // dismissal.
            if (!item.submenu && !(item.type & MFT_SEPARATOR) && !Disabled(item.state))
                record.chosen = item.id;
        }
    }
    if (notify) SendMessageW(owner, WM_EXITMENULOOP, TRUE, 0);
    if (outer) tTracking = false;

    std::string line = "TrackPopupMenu at (" + std::to_string(x) + "," + std::to_string(y) + "): " +
                       (record.scripted ? "chose " + std::to_string(record.chosen) + " (scripted)"
                                        : std::string("nothing chosen (no script)")) +
                       "\n";
    Log(line);
    // Read before the record is moved from.
    UINT chosen = record.chosen;
    {
        Guard guard(s.lock);
        s.records.push_back(std::move(record));
    }
    // With TPM_RETURNCMD the id is the result and no WM_COMMAND follows. Otherwise the result is
    // TRUE even if nothing was chosen, and the command is posted, so the owner handles it after
    // this call.
    if (flags & TPM_RETURNCMD) return chosen;
    if (chosen && notify) PostMessageW(owner, WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
    return TRUE;
}

}  // namespace

void PushMenuChoice(UINT id) {
    Script& s = TheScript();
    Guard guard(s.lock);
    s.choices.push_back({Choice::kId, id, {}});
}

// Give the text as PlainText leaves it: "Save" finds "&Save\tCtrl+S", while a text with the '&'
// does not match.
void PushMenuChoiceText(std::u16string text) {
    Script& s = TheScript();
    Guard guard(s.lock);
    s.choices.push_back({Choice::kText, 0, std::move(text)});
}

// Unlike an empty queue, this marks the tracking as scripted and holds its place among the queued
// choices.
void PushMenuDismiss() {
    Script& s = TheScript();
    Guard guard(s.lock);
    s.choices.push_back({Choice::kDismiss, 0, {}});
}

size_t PendingMenuChoices() {
    Script& s = TheScript();
    Guard guard(s.lock);
    return s.choices.size();
}

// Returns a copy made under the lock, so later trackings do not alter what the caller holds.
std::vector<MenuTrackRecord> MenuRecords() {
    Script& s = TheScript();
    Guard guard(s.lock);
    return s.records;
}

// Drops unused choices as well as records. A tracking still running adds its record afterwards.
void ResetMenuScript() {
    Script& s = TheScript();
    Guard guard(s.lock);
    s.choices.clear();
    s.records.clear();
}

// Takes the menus' lock itself, so the caller must not hold it. An unknown handle gives an empty
// string.
std::string RenderMenu(HMENU menu) {
    std::string out;
    Guard guard(menus::Lock());
    RenderLevel(menu, 0, out);
    return out;
}

}  // namespace plat

extern "C" {

BOOL WINAPI TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int nReserved, HWND hWnd,
                           const RECT* prcRect) {
    (void)nReserved;
    (void)prcRect;
    // The cast keeps the command id that Track returns under TPM_RETURNCMD, so the result is not
    // limited to TRUE and FALSE.
    return static_cast<BOOL>(plat::Track(hMenu, uFlags, x, y, hWnd));
}

BOOL WINAPI TrackPopupMenuEx(HMENU hMenu, UINT uFlags, int x, int y, HWND hwnd, LPTPMPARAMS lptpm) {
    // The structure is optional. Only its size is checked; the rectangle in it has no effect on
    // the tracking.
    if (lptpm && lptpm->cbSize != sizeof(TPMPARAMS)) return plat::FailWith(ERROR_INVALID_PARAMETER);
    return static_cast<BOOL>(plat::Track(hMenu, uFlags, x, y, hwnd));
}

BOOL WINAPI EndMenu(void) { return TRUE; }

}  // extern "C"
