// Menus as tests and the demo drive them from outside: the script that answers
// popup menus, the record of every tracking, a text rendering of a menu, a writer
// of RT_MENU templates and a count of living menus for leak checks. Process-wide.
#pragma once

#include <string>
#include <vector>

#include "win32/types.h"
#include "win32/windows_ui.h"

namespace plat {

// Choices for coming popup menus, taken in order, one per tracking. An id picks
// the item with that command (in the popup or its submenus); a text picks the
// first item whose text, without '&' and without what follows a tab, equals it;
// a dismissal chooses nothing. A choice that names no item, a popup item, a
// separator or a disabled item answers 0.
PLATFORM_API void PushMenuChoice(UINT id);
PLATFORM_API void PushMenuChoiceText(std::u16string text);
PLATFORM_API void PushMenuDismiss();
PLATFORM_API size_t PendingMenuChoices();

// One item as the popup showed it.
struct MenuItemSeen {
    int level;  // 0 for the popup's own items, 1 for a submenu's, ...
    std::u16string text;
    UINT id;     // the command, or 0 for popup items
    UINT type;   // MFT_*
    UINT state;  // MFS_*
    bool popup;
    bool isDefault;
};

struct MenuDrawRecord {
    UINT itemID;
    UINT itemState;  // ODS_*
    RECT rcItem;
};

struct MenuTrackRecord {
    HMENU menu;
    HWND owner;
    UINT flags;
    int x;
    int y;
    std::vector<MenuItemSeen> items;  // after WM_INITMENUPOPUP, depth first
    std::vector<MenuDrawRecord> drawn;
    UINT chosen;            // 0: nothing
    bool scripted;          // false: no choice was queued
    std::string rendering;  // RenderMenu at that moment
};

PLATFORM_API std::vector<MenuTrackRecord> MenuRecords();
// Reset hook for tests: forgets the script and the record.
PLATFORM_API void ResetMenuScript();

// A menu as text, one line per item, UTF-8:
//   "[x] Open on error", "[ ] Exit\tAlt+F4 (default)", "----", "About... (grayed)",
//   a popup's text followed by its items two spaces further in.
// Unchecked items have "[ ] ", radio-checked ones "(o) "; owner-drawn items show
// their stored text, or "<owner-drawn>" without one; bitmap items "<bitmap>".
PLATFORM_API std::string RenderMenu(HMENU menu);

// Number of living menus of this process.
PLATFORM_API size_t MenuCount();

// Drops the menus this layer keeps for a window (its menu bar and its copy of the
// system menu), destroying them; for the window code to call when the window goes.
PLATFORM_API void ForgetWindowMenus(HWND hwnd);

// One item of a menu template: a popup when it has children (the format has no
// way to write a popup without any).
struct MenuTemplateItem {
    std::u16string text;
    WORD id = 0;
    WORD flags = 0;  // MF_GRAYED, MF_CHECKED, MF_MENUBARBREAK, ...
    std::vector<MenuTemplateItem> children;
};
// A separator as resource compilers write it (no flags, id 0, empty text).
inline MenuTemplateItem MenuTemplateSeparator() { return {}; }
// The bytes of a standard (version 0) RT_MENU template; MF_END is set on the last
// item of each level.
PLATFORM_API std::vector<BYTE> BuildMenuTemplate(const std::vector<MenuTemplateItem>& items);

}  // namespace plat
