// The process's menus: one table of menu objects behind one lock, shared by the
// menu sources of the windowing layer.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

#include "win32/menus.h"
#include "win32/types.h"

namespace plat::menus {

struct Item {
    UINT type = MFT_STRING;  // MFT_* (never MF_POPUP: a submenu says that)
    UINT state = 0;          // MFS_*
    UINT id = 0;
    HMENU submenu = nullptr;
    HBITMAP checked = nullptr;
    HBITMAP unchecked = nullptr;
    ULONG_PTR data = 0;
    std::u16string text;
    bool hasText = false;
    HBITMAP bitmap = nullptr;  // MFT_BITMAP's or hbmpItem
};

struct Menu {
    bool popup = false;
    std::vector<Item> items;
};

// The lock over every menu. Never held while a message is sent.
std::mutex& Lock();
// The menu of a handle, or null. Lock held.
Menu* Find(HMENU menu);
// Adds a menu and returns its handle. Lock held.
HMENU Add(bool popup);
// Removes a menu and, recursively, its submenus. Lock held.
void Destroy(HMENU menu);

struct Where {
    Menu* menu = nullptr;
    HMENU handle = nullptr;
    size_t index = 0;
};
// An item by position in this menu, or by command in it or its submenus (depth
// first; a popup item matches its own id after its submenu was searched). Lock
// held; menu null when not found.
Where Locate(HMENU menu, UINT item, bool byPosition);

// Number of living menus. Lock held.
size_t Count();

// The text shown for an item without '&' and what follows a tab.
std::u16string PlainText(const std::u16string& text);

}  // namespace plat::menus
