// Menu objects and their items: creating, changing and reading them.
#include <cstddef>
#include <map>
#include <memory>
#include <type_traits>

#include "MenuStore.h"
#include "plat/Ansi.h"
#include "plat/Errno.h"
#include "machine/Menus.h"
#include "machine/Unicode.h"
#include "win32/errors.h"
#include "win32/menus.h"

namespace plat::menus {
namespace {

// Menus inside menus deeper than this are not followed: a menu made its own
// submenu would otherwise never end a search.
constexpr int kMaxDepth = 32;

// The one table behind every menu handle: it owns the Menu objects, and items refer to submenus by
// handle, not by pointer. Find, Add, Destroy, Locate and Count use it without locking, so their
// callers must hold Lock() for the call and for as long as they use a returned pointer. The mutex
// is not recursive: a function that takes it must not be called by one that already holds it.
struct Table {
    std::mutex lock;
    std::map<HMENU, std::unique_ptr<Menu>> menus;
    // Handles are never reused, so a stale handle never reaches a newer menu. They
    // stay below 2^32, as an item's id holds its submenu's handle.
    uintptr_t next = 0x40000000;
};

Table& TheTable() {
    // Created on first use and never deleted, so menu calls made while static objects are being
    // destroyed still find it.
    static Table* table = new Table;
    return *table;
}

void DestroyAt(HMENU handle, int depth) {
    Table& t = TheTable();
    auto it = t.menus.find(handle);
    if (it == t.menus.end()) return;
    // The entry leaves the table before its submenus are visited. A menu that contains itself is
    // then no longer found the second time, and the local pointer keeps the items alive for the
    // loop.
    std::unique_ptr<Menu> menu = std::move(it->second);
    t.menus.erase(it);
    if (depth >= kMaxDepth) return;
    for (const Item& item : menu->items)
        if (item.submenu) DestroyAt(item.submenu, depth + 1);
}

// Searches depth first and looks into an item's submenu before comparing the item's own id, so a
// command inside a popup wins over a later match or the popup item itself. On success, out names
// the menu that directly holds the item, which may be a submenu of the one asked for.
bool LocateIn(HMENU handle, UINT command, int depth, Where& out) {
    Menu* menu = Find(handle);
    if (!menu || depth > kMaxDepth) return false;
    for (size_t i = 0; i < menu->items.size(); ++i) {
        const Item& item = menu->items[i];
        if (item.submenu && LocateIn(item.submenu, command, depth + 1, out)) return true;
        if (item.id == command) {
            out = {menu, handle, i};
            return true;
        }
    }
    return false;
}

}  // namespace

std::mutex& Lock() { return TheTable().lock; }

// Gives null for an unknown, null or destroyed handle, which is how stale submenu handles are
// noticed. The pointer stays owned by the table and ends with Destroy.
Menu* Find(HMENU menu) {
    Table& t = TheTable();
    auto it = t.menus.find(menu);
    return it == t.menus.end() ? nullptr : it->second.get();
}

HMENU Add(bool popup) {
    Table& t = TheTable();
    auto handle = reinterpret_cast<HMENU>(t.next);
    t.next += 4;
    auto menu = std::make_unique<Menu>();
    menu->popup = popup;
    t.menus.emplace(handle, std::move(menu));
    return handle;
}

void Destroy(HMENU menu) { DestroyAt(menu, 0); }

// By position only the given menu is looked at; by command its submenus are searched too. Callers
// test the menu in the result for null to learn that nothing was found, and must use the index
// before the items change.
Where Locate(HMENU handle, UINT item, bool byPosition) {
    Where where;
    if (byPosition) {
        Menu* menu = Find(handle);
        if (menu && item < menu->items.size()) where = {menu, handle, item};
        return where;
    }
    LocateIn(handle, item, 0, where);
    return where;
}

// Gives the label without prefixes and without what follows a tab: "&Open\tCtrl+O" becomes "Open",
// and "Save && E&xit" becomes "Save & Exit".
std::u16string PlainText(const std::u16string& text) {
    std::u16string shown;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\t') break;
        if (text[i] == u'&') {
            if (i + 1 < text.size() && text[i + 1] == u'&') shown += u'&', ++i;
            continue;
        }
        shown += text[i];
    }
    return shown;
}

size_t Count() { return TheTable().menus.size(); }

}  // namespace plat::menus

namespace {

using plat::menus::Item;
using plat::menus::Menu;
using Guard = std::lock_guard<std::mutex>;

// The flags argument of the older calls mixes type, state and call options. These two masks pick
// out what an item stores; MF_POPUP and MF_BYPOSITION are left out, since the submenu handle and
// the call itself carry that meaning.
constexpr UINT kTypeFlags = MF_BITMAP | MF_OWNERDRAW | MF_SEPARATOR | MF_MENUBARBREAK |
                            MF_MENUBREAK | MF_RIGHTJUSTIFY | MFT_RADIOCHECK | MFT_RIGHTORDER;
constexpr UINT kStateFlags = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT;

// Functions that report failure as -1 call this for the error code only and return their own
// value.
BOOL FailMenu() { return plat::FailWith(ERROR_INVALID_MENU_HANDLE); }
BOOL FailItem() { return plat::FailWith(ERROR_MENU_ITEM_NOT_FOUND); }

// An item as AppendMenu, InsertMenu and ModifyMenu describe it. The text is given
// already widened; bitmap and owner-drawn items pass their pointer through.
bool ItemFromFlags(UINT flags, UINT_PTR idOrMenu, const void* newItem, const std::u16string& text,
                   Item& item) {
    item = Item{};
    item.type = flags & kTypeFlags;
    item.state = flags & kStateFlags;
    if (flags & MF_POPUP) {
        item.submenu = reinterpret_cast<HMENU>(idOrMenu);
        // A popup must name a live menu; both callers turn false into the invalid menu handle
        // error. The lock must be held here because of this lookup.
        if (!plat::menus::Find(item.submenu)) return false;
    }
    // For a popup this stores the submenu's handle as the id, so a search by command can find the
    // item through that handle.
    item.id = static_cast<UINT>(idOrMenu);
    if (flags & MF_BITMAP) {
        item.bitmap = static_cast<HBITMAP>(const_cast<void*>(newItem));
    } else if (flags & MF_OWNERDRAW) {
        item.data = reinterpret_cast<ULONG_PTR>(newItem);
    } else if (!(flags & MF_SEPARATOR)) {
        item.text = text;
        // Remembers whether a text was given at all, as an empty text and a null one read the same
        // in item.text.
        item.hasText = newItem != nullptr;
    }
    return true;
}

// Inserts at a position (beyond the last: at the end) or before a command.
BOOL InsertItem(HMENU handle, UINT where, bool byPosition, Item item) {
    // Takes the lock itself, so callers must have released theirs.
    Guard guard(plat::menus::Lock());
    Menu* menu = plat::menus::Find(handle);
    if (!menu) return FailMenu();
    // Checked again although the callers checked it while building the item: they let go of the
    // lock in between, and another thread may have destroyed the submenu.
    if (item.submenu && !plat::menus::Find(item.submenu)) return FailMenu();
    if (byPosition) {
        // In a menu of three items, position 1 inserts before the second and position 7 becomes 3,
        // the end.
        size_t at = where < menu->items.size() ? where : menu->items.size();
        menu->items.insert(menu->items.begin() + static_cast<ptrdiff_t>(at), std::move(item));
        return TRUE;
    }
    plat::menus::Where found = plat::menus::Locate(handle, where, false);
    if (!found.menu) return FailItem();
    // The new item goes into the menu where the command was found, which may be a submenu of
    // handle.
    found.menu->items.insert(found.menu->items.begin() + static_cast<ptrdiff_t>(found.index),
                             std::move(item));
    return TRUE;
}

// The block ends the first lock before InsertItem takes it again; holding it across the call would
// deadlock.
BOOL InsertByFlags(HMENU handle, UINT position, UINT flags, UINT_PTR id, const void* newItem,
                   const std::u16string& text) {
    Item item;
    {
        Guard guard(plat::menus::Lock());
        if (!plat::menus::Find(handle)) return FailMenu();
        if (!ItemFromFlags(flags, id, newItem, text, item)) return FailMenu();
    }
    return InsertItem(handle, position, (flags & MF_BYPOSITION) != 0, std::move(item));
}

// Replaces the whole item but carries over what the flags cannot describe: the check mark bitmaps
// and, unless the new item is owner-drawn, the data value. The item is built before anything is
// changed, so a bad submenu handle leaves the old one intact.
BOOL ModifyByFlags(HMENU handle, UINT position, UINT flags, UINT_PTR id, const void* newItem,
                   const std::u16string& text) {
    Guard guard(plat::menus::Lock());
    if (!plat::menus::Find(handle)) return FailMenu();
    plat::menus::Where found = plat::menus::Locate(handle, position, flags & MF_BYPOSITION);
    if (!found.menu) return FailItem();
    Item item;
    if (!ItemFromFlags(flags, id, newItem, text, item)) return FailMenu();
    Item& old = found.menu->items[found.index];
    // The item's former submenu goes with it, unless it stays.
    HMENU former = old.submenu != item.submenu ? old.submenu : nullptr;
    item.checked = old.checked;
    item.unchecked = old.unchecked;
    if (!(flags & MF_OWNERDRAW)) item.data = old.data;
    old = std::move(item);
    // Destroying comes last, because with menus nested in a circle it can free the very menu that
    // old refers into.
    if (former) plat::menus::Destroy(former);
    return TRUE;
}

BOOL RemoveItem(HMENU handle, UINT position, UINT flags, bool destroySubmenu) {
    Guard guard(plat::menus::Lock());
    if (!plat::menus::Find(handle)) return FailMenu();
    plat::menus::Where found = plat::menus::Locate(handle, position, flags & MF_BYPOSITION);
    if (!found.menu) return FailItem();
    // Read before the erase, which invalidates the item. RemoveMenu leaves this submenu alive for
    // the caller to use again, while DeleteMenu destroys it.
    HMENU submenu = found.menu->items[found.index].submenu;
    found.menu->items.erase(found.menu->items.begin() + static_cast<ptrdiff_t>(found.index));
    if (destroySubmenu && submenu) plat::menus::Destroy(submenu);
    return TRUE;
}

// MENUITEMINFO in either width: the layouts differ only in dwTypeData's type.
static_assert(sizeof(MENUITEMINFOA) == sizeof(MENUITEMINFOW));
constexpr UINT kInfoSize = sizeof(MENUITEMINFOW);
// The size of the older structure, which ends just before hbmpItem.
constexpr UINT kInfoSizeOld = offsetof(MENUITEMINFOW, hbmpItem);
constexpr UINT kNewMasks = MIIM_BITMAP | MIIM_STRING | MIIM_FTYPE;

// MIIM_TYPE is the older way to say what the three newer masks say; mixing them
// is refused.
bool InfoSizeValid(UINT cbSize, UINT mask) {
    if ((mask & MIIM_TYPE) && (mask & kNewMasks)) return false;
    if (cbSize == kInfoSize) return true;
    // The short structure is accepted only without the newer masks. ApplyInfo and ReadInfo touch
    // hbmpItem only for MIIM_BITMAP, so they stay within the memory such a caller passed.
    return cbSize == kInfoSizeOld && !(mask & kNewMasks);
}

// Text has no type bit of its own; it is the absence of the other three.
bool IsTextType(UINT type) { return !(type & (MFT_BITMAP | MFT_SEPARATOR | MFT_OWNERDRAW)); }

std::u16string InfoText(const char* text) { return plat::AnsiToWide(text); }
std::u16string InfoText(const WCHAR* text) { return std::u16string(plat::WideView(text)); }

// Changes only the fields named in the mask. The submenu is checked before the first change, and
// callers pass a new item or a copy, so a failure leaves no half-changed menu. The lock must be
// held, as it calls Find.
template <class Info>
BOOL ApplyInfo(const Info* info, Item& item) {
    UINT mask = info->fMask;
    if (mask & MIIM_SUBMENU) {
        if (info->hSubMenu && !plat::menus::Find(info->hSubMenu)) return FailMenu();
        item.submenu = info->hSubMenu;
    }
    if (mask & MIIM_TYPE) {
        // MF_POPUP is not stored, because item.submenu alone decides whether an item opens a menu.
        item.type = info->fType & ~MF_POPUP;
        item.bitmap = nullptr;
        if (item.type & MFT_BITMAP) {
            // With MIIM_TYPE the same field carries a bitmap handle or a text, so the type must be
            // settled before it is read.
            item.bitmap = reinterpret_cast<HBITMAP>(info->dwTypeData);
            item.hasText = false;
            item.text.clear();
        } else if (IsTextType(item.type)) {
            item.hasText = info->dwTypeData != nullptr;
            item.text = InfoText(info->dwTypeData);
        } else if (item.type & MFT_SEPARATOR) {
            item.hasText = false;
            item.text.clear();
        }
    }
    if (mask & MIIM_FTYPE) item.type = info->fType & ~MF_POPUP;
    if (mask & MIIM_STRING) {
        item.hasText = info->dwTypeData != nullptr;
        item.text = InfoText(info->dwTypeData);
    }
    if (mask & MIIM_BITMAP) item.bitmap = info->hbmpItem;
    if (mask & MIIM_STATE) item.state = info->fState & kStateFlags;
    if (mask & MIIM_ID) item.id = info->wID;
    if (mask & MIIM_CHECKMARKS) {
        item.checked = info->hbmpChecked;
        item.unchecked = info->hbmpUnchecked;
    }
    if (mask & MIIM_DATA) item.data = info->dwItemData;
    return TRUE;
}

// The second parameter is never read; its type picks the narrow or wide result, so the templates
// below can pass their buffer.
std::string TextOut(const std::u16string& text, char*) { return plat::WideToAnsi(text); }
std::u16string TextOut(const std::u16string& text, WCHAR*) { return text; }

// dwTypeData null (or cch 0): cch gets the length. Otherwise at most cch - 1
// characters and a terminator; cch gets the number copied.
template <class Char>
void CopyItemText(const std::u16string& text, Char* buffer, UINT& cch) {
    // Converted before measuring, so the lengths count characters of the caller's width. For
    // "Open", cch = 3 gives "Op" and 2, and a null buffer gives 4. Zero is handled before cch - 1,
    // which would wrap round.
    auto out = TextOut(text, buffer);
    if (!buffer || cch == 0) {
        cch = static_cast<UINT>(out.size());
        return;
    }
    size_t n = out.size() < cch - 1 ? out.size() : cch - 1;
    for (size_t i = 0; i < n; ++i) buffer[i] = out[i];
    buffer[n] = 0;
    cch = static_cast<UINT>(n);
}

// Fills only the fields the mask asks for and leaves the rest of the caller's structure alone. For
// text, cch is both input and output: the buffer's size going in, a length coming out.
template <class Info>
void ReadInfo(const Item& item, Info* info) {
    using Char = std::remove_pointer_t<decltype(info->dwTypeData)>;
    UINT mask = info->fMask;
    if (mask & (MIIM_TYPE | MIIM_FTYPE)) info->fType = item.type;
    if (mask & MIIM_TYPE) {
        if (item.type & MFT_BITMAP) {
            info->dwTypeData = reinterpret_cast<Char*>(item.bitmap);
            info->cch = 0;
        } else if (IsTextType(item.type)) {
            CopyItemText(item.text, info->dwTypeData, info->cch);
        } else {
            info->cch = 0;
        }
    }
    if (mask & MIIM_STRING) {
        if (item.hasText) {
            CopyItemText(item.text, info->dwTypeData, info->cch);
        } else {
            // An item without text empties the caller's buffer, so no earlier content is taken for
            // its label.
            if (info->dwTypeData && info->cch) info->dwTypeData[0] = 0;
            info->cch = 0;
        }
    }
    if (mask & MIIM_BITMAP) info->hbmpItem = item.bitmap;
    if (mask & MIIM_STATE) info->fState = item.state;
    if (mask & MIIM_ID) info->wID = item.id;
    if (mask & MIIM_SUBMENU) info->hSubMenu = item.submenu;
    if (mask & MIIM_CHECKMARKS) {
        info->hbmpChecked = item.checked;
        info->hbmpUnchecked = item.unchecked;
    }
    if (mask & MIIM_DATA) info->dwItemData = item.data;
}

// Starts from a default item, so fields outside the mask keep their defaults. The lock is released
// before InsertItem, which takes it again and repeats the handle checks.
template <class Info>
BOOL InsertItemInfo(HMENU handle, UINT where, BOOL byPosition, const Info* info) {
    if (!info || !InfoSizeValid(info->cbSize, info->fMask))
        return plat::FailWith(ERROR_INVALID_PARAMETER);
    Item item;
    {
        Guard guard(plat::menus::Lock());
        if (!plat::menus::Find(handle)) return FailMenu();
        if (!ApplyInfo(info, item)) return FALSE;
    }
    return InsertItem(handle, where, byPosition != FALSE, std::move(item));
}

template <class Info>
BOOL SetItemInfo(HMENU handle, UINT where, BOOL byPosition, const Info* info) {
    if (!info || !InfoSizeValid(info->cbSize, info->fMask))
        return plat::FailWith(ERROR_INVALID_PARAMETER);
    Guard guard(plat::menus::Lock());
    if (!plat::menus::Find(handle)) return FailMenu();
    plat::menus::Where found = plat::menus::Locate(handle, where, byPosition != FALSE);
    if (!found.menu) return FailItem();
    // Works on a copy: if ApplyInfo refuses the submenu, the stored item is unchanged.
    Item changed = found.menu->items[found.index];
    if (!ApplyInfo(info, changed)) return FALSE;
    found.menu->items[found.index] = std::move(changed);
    return TRUE;
}

template <class Info>
BOOL GetItemInfo(HMENU handle, UINT where, BOOL byPosition, Info* info) {
    if (!info || !InfoSizeValid(info->cbSize, info->fMask))
        return plat::FailWith(ERROR_INVALID_PARAMETER);
    Guard guard(plat::menus::Lock());
    if (!plat::menus::Find(handle)) return FailMenu();
    plat::menus::Where found = plat::menus::Locate(handle, where, byPosition != FALSE);
    if (!found.menu) return FailItem();
    ReadInfo(found.menu->items[found.index], info);
    return TRUE;
}

// Copies the text under the lock, then converts and writes it after release. Items that show no
// text give an empty string. For "Open", cchMax = 3 writes "Op" and returns 2, while a null buffer
// or a size of 0 returns the full length 4.
template <class Char>
int GetString(HMENU handle, UINT where, Char* buffer, int cchMax, UINT flags) {
    std::u16string text;
    {
        Guard guard(plat::menus::Lock());
        if (!plat::menus::Find(handle)) return FailMenu();
        plat::menus::Where found = plat::menus::Locate(handle, where, flags & MF_BYPOSITION);
        if (!found.menu) return FailItem();
        const Item& item = found.menu->items[found.index];
        if (item.hasText && IsTextType(item.type)) text = item.text;
    }
    auto out = TextOut(text, buffer);
    if (!buffer || cchMax <= 0) return static_cast<int>(out.size());
    size_t n = out.size() < static_cast<size_t>(cchMax - 1) ? out.size() : cchMax - 1;
    for (size_t i = 0; i < n; ++i) buffer[i] = out[i];
    buffer[n] = 0;
    return static_cast<int>(n);
}

// The MF_ flags GetMenuState reports for an item.
UINT StateFlags(const Item& item) {
    UINT flags = item.type | item.state;
    if (!item.submenu) return flags;
    Menu* sub = plat::menus::Find(item.submenu);
    UINT count = sub ? static_cast<UINT>(sub->items.size()) : 0;
    // For a popup the item count sits above the low byte: a checked popup with three items gives
    // 0x0318. Flags beyond the low byte, such as MF_DEFAULT, are cut off so they cannot mix with
    // the count. A submenu that no longer exists counts as 0.
    return ((flags | MF_POPUP) & 0xFF) | (count << 8);
}

// The first item marked as default decides. If it opens a submenu and GMDI_GOINTOPOPUPS is set, a
// default found inside wins, and the position or id returned then belongs to that inner menu;
// otherwise the item itself is the answer. The depth limit ends menus nested in a circle.
UINT DefaultIn(HMENU handle, UINT byPos, UINT gmdiFlags, int depth) {
    Menu* menu = plat::menus::Find(handle);
    if (!menu) return static_cast<UINT>(-1);
    for (size_t i = 0; i < menu->items.size(); ++i) {
        const Item& item = menu->items[i];
        if (!(item.state & MFS_DEFAULT)) continue;
        // A disabled default ends the search with -1; no later item is tried.
        if ((item.state & MFS_DISABLED) && !(gmdiFlags & GMDI_USEDISABLED))
            return static_cast<UINT>(-1);
        if (item.submenu && (gmdiFlags & GMDI_GOINTOPOPUPS) && depth < 32) {
            UINT inner = DefaultIn(item.submenu, byPos, gmdiFlags, depth + 1);
            if (inner != static_cast<UINT>(-1)) return inner;
        }
        return byPos ? static_cast<UINT>(i) : item.id;
    }
    return static_cast<UINT>(-1);
}

}  // namespace

namespace plat {

size_t MenuCount() {
    Guard guard(menus::Lock());
    return menus::Count();
}

}  // namespace plat

extern "C" {

HMENU WINAPI CreateMenu(void) {
    Guard guard(plat::menus::Lock());
    return plat::menus::Add(false);
}

HMENU WINAPI CreatePopupMenu(void) {
    Guard guard(plat::menus::Lock());
    return plat::menus::Add(true);
}

// Takes the submenus along. An item elsewhere that still names a destroyed menu keeps the handle,
// but Find no longer resolves it.
BOOL WINAPI DestroyMenu(HMENU hMenu) {
    Guard guard(plat::menus::Lock());
    if (!plat::menus::Find(hMenu)) return FailMenu();
    plat::menus::Destroy(hMenu);
    return TRUE;
}

// A negative answer is a normal result here, so no error is set.
BOOL WINAPI IsMenu(HMENU hMenu) {
    Guard guard(plat::menus::Lock());
    return plat::menus::Find(hMenu) != nullptr;
}

BOOL WINAPI AppendMenuA(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem) {
    // Only a text item's pointer may be read as a string. For the other kinds it is a bitmap
    // handle or a caller's value, and widening it would read memory that holds no text.
    bool text = !(uFlags & (MF_BITMAP | MF_OWNERDRAW | MF_SEPARATOR));
    // Position -1 is beyond any item, so with MF_BYPOSITION forced on InsertItem puts the item at
    // the end.
    return InsertByFlags(hMenu, static_cast<UINT>(-1), uFlags | MF_BYPOSITION, uIDNewItem,
                         lpNewItem, text ? plat::AnsiToWide(lpNewItem) : std::u16string());
}

BOOL WINAPI AppendMenuW(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCWSTR lpNewItem) {
    bool text = !(uFlags & (MF_BITMAP | MF_OWNERDRAW | MF_SEPARATOR));
    return InsertByFlags(hMenu, static_cast<UINT>(-1), uFlags | MF_BYPOSITION, uIDNewItem,
                         lpNewItem,
                         text ? std::u16string(plat::WideView(lpNewItem)) : std::u16string());
}

BOOL WINAPI InsertMenuA(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem,
                        LPCSTR lpNewItem) {
    bool text = !(uFlags & (MF_BITMAP | MF_OWNERDRAW | MF_SEPARATOR));
    // Without MF_BYPOSITION the position is a command id, and the item goes before the one that
    // has it, even inside a submenu.
    return InsertByFlags(hMenu, uPosition, uFlags, uIDNewItem, lpNewItem,
                         text ? plat::AnsiToWide(lpNewItem) : std::u16string());
}

BOOL WINAPI InsertMenuW(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem,
                        LPCWSTR lpNewItem) {
    bool text = !(uFlags & (MF_BITMAP | MF_OWNERDRAW | MF_SEPARATOR));
    return InsertByFlags(hMenu, uPosition, uFlags, uIDNewItem, lpNewItem,
                         text ? std::u16string(plat::WideView(lpNewItem)) : std::u16string());
}

BOOL WINAPI ModifyMenuA(HMENU hMnu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem,
                        LPCSTR lpNewItem) {
    bool text = !(uFlags & (MF_BITMAP | MF_OWNERDRAW | MF_SEPARATOR));
    return ModifyByFlags(hMnu, uPosition, uFlags, uIDNewItem, lpNewItem,
                         text ? plat::AnsiToWide(lpNewItem) : std::u16string());
}

BOOL WINAPI ModifyMenuW(HMENU hMnu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem,
                        LPCWSTR lpNewItem) {
    bool text = !(uFlags & (MF_BITMAP | MF_OWNERDRAW | MF_SEPARATOR));
    return ModifyByFlags(hMnu, uPosition, uFlags, uIDNewItem, lpNewItem,
                         text ? std::u16string(plat::WideView(lpNewItem)) : std::u16string());
}

BOOL WINAPI RemoveMenu(HMENU hMenu, UINT uPosition, UINT uFlags) {
    return RemoveItem(hMenu, uPosition, uFlags, false);
}

BOOL WINAPI DeleteMenu(HMENU hMenu, UINT uPosition, UINT uFlags) {
    return RemoveItem(hMenu, uPosition, uFlags, true);
}

BOOL WINAPI InsertMenuItemA(HMENU hmenu, UINT item, BOOL fByPosition, LPCMENUITEMINFOA lpmi) {
    return InsertItemInfo(hmenu, item, fByPosition, lpmi);
}

BOOL WINAPI InsertMenuItemW(HMENU hmenu, UINT item, BOOL fByPosition, LPCMENUITEMINFOW lpmi) {
    return InsertItemInfo(hmenu, item, fByPosition, lpmi);
}

BOOL WINAPI GetMenuItemInfoA(HMENU hmenu, UINT item, BOOL fByPosition, LPMENUITEMINFOA lpmii) {
    return GetItemInfo(hmenu, item, fByPosition, lpmii);
}

BOOL WINAPI GetMenuItemInfoW(HMENU hmenu, UINT item, BOOL fByPosition, LPMENUITEMINFOW lpmii) {
    return GetItemInfo(hmenu, item, fByPosition, lpmii);
}

BOOL WINAPI SetMenuItemInfoA(HMENU hmenu, UINT item, BOOL fByPositon, LPCMENUITEMINFOA lpmii) {
    return SetItemInfo(hmenu, item, fByPositon, lpmii);
}

BOOL WINAPI SetMenuItemInfoW(HMENU hmenu, UINT item, BOOL fByPositon, LPCMENUITEMINFOW lpmii) {
    return SetItemInfo(hmenu, item, fByPositon, lpmii);
}

int WINAPI GetMenuItemCount(HMENU hMenu) {
    Guard guard(plat::menus::Lock());
    Menu* menu = plat::menus::Find(hMenu);
    if (!menu) {
        plat::FailWith(ERROR_INVALID_MENU_HANDLE);
        // Zero is a valid count for an empty menu, so failure needs a value of its own.
        return -1;
    }
    return static_cast<int>(menu->items.size());
}

// The result -1 stands for a bad menu, a bad position or an item that opens a submenu; no error
// code tells them apart.
UINT WINAPI GetMenuItemID(HMENU hMenu, int nPos) {
    Guard guard(plat::menus::Lock());
    Menu* menu = plat::menus::Find(hMenu);
    if (!menu || nPos < 0 || static_cast<size_t>(nPos) >= menu->items.size())
        return static_cast<UINT>(-1);
    const Item& item = menu->items[static_cast<size_t>(nPos)];
    return item.submenu ? static_cast<UINT>(-1) : item.id;
}

UINT WINAPI GetMenuState(HMENU hMenu, UINT uId, UINT uFlags) {
    Guard guard(plat::menus::Lock());
    if (!plat::menus::Find(hMenu)) {
        FailMenu();
        return static_cast<UINT>(-1);
    }
    plat::menus::Where found = plat::menus::Locate(hMenu, uId, uFlags & MF_BYPOSITION);
    if (!found.menu) return static_cast<UINT>(-1);
    return StateFlags(found.menu->items[found.index]);
}

int WINAPI GetMenuStringA(HMENU hMenu, UINT uIDItem, LPSTR lpString, int cchMax, UINT flags) {
    return GetString(hMenu, uIDItem, lpString, cchMax, flags);
}

int WINAPI GetMenuStringW(HMENU hMenu, UINT uIDItem, LPWSTR lpString, int cchMax, UINT flags) {
    return GetString(hMenu, uIDItem, lpString, cchMax, flags);
}

HMENU WINAPI GetSubMenu(HMENU hMenu, int nPos) {
    Guard guard(plat::menus::Lock());
    Menu* menu = plat::menus::Find(hMenu);
    if (!menu || nPos < 0 || static_cast<size_t>(nPos) >= menu->items.size()) return nullptr;
    return menu->items[static_cast<size_t>(nPos)].submenu;
}

BOOL WINAPI EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable) {
    Guard guard(plat::menus::Lock());
    if (!plat::menus::Find(hMenu)) {
        FailMenu();
        return -1;
    }
    plat::menus::Where found = plat::menus::Locate(hMenu, uIDEnableItem, uEnable & MF_BYPOSITION);
    if (!found.menu) return -1;
    Item& item = found.menu->items[found.index];
    UINT previous = item.state & (MF_GRAYED | MF_DISABLED);
    // Both bits are replaced, not added, so passing neither of them enables the item. The former
    // bits are returned, and 0 means it was enabled; hence -1 for a failure.
    item.state = (item.state & ~(MF_GRAYED | MF_DISABLED)) | (uEnable & (MF_GRAYED | MF_DISABLED));
    return static_cast<BOOL>(previous);
}

DWORD WINAPI CheckMenuItem(HMENU hMenu, UINT uIDCheckItem, UINT uCheck) {
    Guard guard(plat::menus::Lock());
    if (!plat::menus::Find(hMenu)) {
        FailMenu();
        return static_cast<DWORD>(-1);
    }
    plat::menus::Where found = plat::menus::Locate(hMenu, uIDCheckItem, uCheck & MF_BYPOSITION);
    if (!found.menu) return static_cast<DWORD>(-1);
    Item& item = found.menu->items[found.index];
    DWORD previous = item.state & MF_CHECKED;
    // Without MF_CHECKED in uCheck the mark is cleared; other state bits stay.
    item.state = (item.state & ~MF_CHECKED) | (uCheck & MF_CHECKED);
    return previous;
}

BOOL WINAPI CheckMenuRadioItem(HMENU hmenu, UINT first, UINT last, UINT check, UINT flags) {
    Guard guard(plat::menus::Lock());
    if (!plat::menus::Find(hmenu)) return FailMenu();
    bool byPos = flags & MF_BYPOSITION;
    plat::menus::Where from = plat::menus::Locate(hmenu, first, byPos);
    plat::menus::Where to = plat::menus::Locate(hmenu, last, byPos);
    plat::menus::Where chosen = plat::menus::Locate(hmenu, check, byPos);
    // By command the three items may turn up in different submenus, but the indexes below make
    // sense only within one menu.
    if (!from.menu || !to.menu || !chosen.menu || from.menu != to.menu || chosen.menu != from.menu)
        return FailItem();
    // The ends may come in either order. With first 5, last 2 and check 3, items 2, 4 and 5 are
    // cleared and 3 is marked.
    size_t lo = from.index < to.index ? from.index : to.index;
    size_t hi = from.index < to.index ? to.index : from.index;
    if (chosen.index < lo || chosen.index > hi) return FailItem();
    for (size_t i = lo; i <= hi; ++i) {
        Item& item = from.menu->items[i];
        if (i == chosen.index) {
            item.state |= MFS_CHECKED;
            item.type |= MFT_RADIOCHECK;
        } else {
            item.state &= ~MFS_CHECKED;
        }
    }
    return TRUE;
}

BOOL WINAPI SetMenuDefaultItem(HMENU hMenu, UINT uItem, UINT fByPos) {
    Guard guard(plat::menus::Lock());
    Menu* menu = plat::menus::Find(hMenu);
    if (!menu) return FailMenu();
    // The item count serves as "none". With uItem -1 it stays so, and the last loop then clears
    // every default mark in this menu.
    size_t target = menu->items.size();
    if (uItem != static_cast<UINT>(-1)) {
        // Looks only at this menu's own items, not into submenus, and stops at the first match.
        for (size_t i = 0; i < menu->items.size() && target == menu->items.size(); ++i)
            if (fByPos ? i == uItem : menu->items[i].id == uItem) target = i;
        if (target == menu->items.size()) return FailItem();
    }
    // Setting one mark and clearing the others keeps at most one default per call, which suits
    // DefaultIn, as it stops at the first one.
    for (size_t i = 0; i < menu->items.size(); ++i) {
        if (i == target)
            menu->items[i].state |= MFS_DEFAULT;
        else
            menu->items[i].state &= ~MFS_DEFAULT;
    }
    return TRUE;
}

UINT WINAPI GetMenuDefaultItem(HMENU hMenu, UINT fByPos, UINT gmdiFlags) {
    Guard guard(plat::menus::Lock());
    if (!plat::menus::Find(hMenu)) {
        FailMenu();
        return static_cast<UINT>(-1);
    }
    return DefaultIn(hMenu, fByPos, gmdiFlags, 0);
}

}  // extern "C"
