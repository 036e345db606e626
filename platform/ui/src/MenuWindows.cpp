// Menus that belong to windows (menu bars, system menus) and menus loaded from
// templates.
#include <cstring>
#include <map>

#include "MenuStore.h"
#include "plat/Ansi.h"
#include "plat/Errno.h"
#include "machine/Menus.h"
#include "win32/resource_script.h"
#include "machine/Unicode.h"
#include "win32/errors.h"
#include "win32/menus.h"
#include "win32/resources.h"

namespace {

using Guard = std::lock_guard<std::mutex>;

// Null means the window has no bar, or that its system menu has not been asked for yet.
struct WindowMenus {
    HMENU bar = nullptr;
    HMENU system = nullptr;
};

// Lock order: this lock, then the windows' own, then the menus'.
struct WindowTable {
    std::mutex lock;
    std::map<HWND, WindowMenus> windows;
};

WindowTable& TheWindows() {
    static WindowTable* table = new WindowTable;
    return *table;
}

// Takes the menus' lock that Destroy expects, so the caller must not hold it. Holding the window
// table's lock is fine by the lock order.
void DestroyMenus(const WindowMenus& menus) {
    Guard guard(plat::menus::Lock());
    if (menus.bar) plat::menus::Destroy(menus.bar);
    if (menus.system) plat::menus::Destroy(menus.system);
}

// A window's menus go with the window; gone windows are swept here. Lock held.
void SweepGoneWindows(WindowTable& t) {
    // The step forward happens in only one branch, because erase already returns the next entry.
    for (auto it = t.windows.begin(); it != t.windows.end();) {
        if (IsWindow(it->first)) {
            ++it;
            continue;
        }
        DestroyMenus(it->second);
        it = t.windows.erase(it);
    }
}

// Built through the public menu calls, so the menus' lock must not be held here. The final FALSE
// makes SC_CLOSE a command id, not a position.
HMENU MakeSystemMenu() {
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING | MF_GRAYED, SC_RESTORE, u"&Restore");
    AppendMenuW(menu, MF_STRING, SC_MOVE, u"&Move");
    AppendMenuW(menu, MF_STRING, SC_SIZE, u"&Size");
    AppendMenuW(menu, MF_STRING, SC_MINIMIZE, u"Mi&nimize");
    AppendMenuW(menu, MF_STRING, SC_MAXIMIZE, u"Ma&ximize");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, SC_CLOSE, u"&Close\tAlt+F4");
    SetMenuDefaultItem(menu, SC_CLOSE, FALSE);
    return menu;
}

// Reads a standard template. `size` bounds the bytes read: a resource's size, or
// unbounded for LoadMenuIndirect, which is given no size.
class TemplateReader {
public:
    // Keeps the pointer without copying, so the bytes must outlive the reader. A reader serves one
    // Load, as its position and item count are not reset.
    TemplateReader(const BYTE* bytes, size_t size) : bytes_(bytes), size_(size) {}

    HMENU Load() {
        WORD version = 0, offset = 0;
        // The offset counts from the end of these two words. With version 0 and offset 0 the items
        // start at byte 4; an extended template with offset 4 starts them at byte 8.
        bool ok = Word(version) && Word(offset) && version <= 1 && Skip(offset);
        HMENU menu = ok ? CreateMenu() : nullptr;
        // A failed level leaves a partly filled menu; destroying it also frees the submenus
        // already attached.
        if (menu && !(version == 0 ? Level(menu, 0) : LevelEx(menu, 0))) {
            DestroyMenu(menu);
            menu = nullptr;
        }
        if (!menu) SetLastError(ERROR_INVALID_PARAMETER);
        return menu;
    }

private:
    // Enough for any menu a person would use; stops a malformed template early.
    static constexpr int kMaxDepth = 16;
    // Counts items over all levels together, as `items_` belongs to the reader and not to one
    // level.
    static constexpr size_t kMaxItems = 4096;

    // Copies with memcpy because the template may lie at an odd address. The readers move `at_`
    // only after checking the room left, so it never passes `size_` and the subtraction does not
    // wrap.
    bool Word(WORD& out) {
        if (size_ - at_ < 2 || size_ < at_) return false;
        std::memcpy(&out, bytes_ + at_, 2);
        at_ += 2;
        return true;
    }
    bool Dword(DWORD& out) {
        if (size_ - at_ < 4) return false;
        std::memcpy(&out, bytes_ + at_, 4);
        at_ += 4;
        return true;
    }
    // The extended form keeps its items and popups' help ids on 4-byte bounds.
    bool Align() { return Skip((4 - at_ % 4) % 4); }
    // Fails without moving when fewer than `n` bytes are left.
    bool Skip(size_t n) {
        if (size_ - at_ < n) return false;
        at_ += n;
        return true;
    }
    // Reads up to and including the zero word. The length limit ends the scan when no terminator
    // comes, which matters most when the size is unbounded. A text of exactly 4096 units still
    // passes.
    bool Text(std::u16string& out) {
        out.clear();
        for (WORD c; Word(c);) {
            if (c == 0) return true;
            if (out.size() >= 4096) return false;
            out += static_cast<WCHAR>(c);
        }
        return false;
    }
    // Reads items until one carries MF_END. A popup has no id word, and its children follow its
    // text directly, so the recursion leaves `at_` at this level's next item.
    bool Level(HMENU menu, int depth) {
        if (depth > kMaxDepth) return false;
        for (;;) {
            WORD option = 0, id = 0;
            std::u16string text;
            if (!Word(option) || ++items_ > kMaxItems) return false;
            // MF_END and MF_POPUP describe the template's structure and are kept out of the flags;
            // MF_POPUP is added again where a submenu is appended.
            UINT flags = option & ~(MF_END | MF_POPUP);
            if (option & MF_POPUP) {
                if (!Text(text)) return false;
                HMENU sub = CreatePopupMenu();
                // Until AppendMenuW succeeds the submenu belongs to no menu, so destroying `menu`
                // would not reach it and it has to be freed here.
                if (!Level(sub, depth + 1) ||
                    !AppendMenuW(menu, flags | MF_POPUP, reinterpret_cast<UINT_PTR>(sub),
                                 text.c_str())) {
                    DestroyMenu(sub);
                    return false;
                }
            } else {
                if (!Word(id) || !Text(text)) return false;
                // Resource compilers write a separator as an empty item with id 0.
                if (id == 0 && text.empty()) flags |= MF_SEPARATOR;
                const WCHAR* item = (flags & MF_SEPARATOR) ? nullptr : text.c_str();
                if (!AppendMenuW(menu, flags, id, item)) return false;
            }
            // Tested on this item's own option after its children were read; their MF_END closes
            // only their level.
            if (option & MF_END) return true;
        }
    }

    // The extended form (version 1): type, state, id and help id as MENUITEMINFO
    // has them.
    bool LevelEx(HMENU menu, int depth) {
        if (depth > kMaxDepth) return false;
        for (;;) {
            DWORD type = 0, state = 0, id = 0, help = 0;
            WORD resInfo = 0;
            std::u16string text;
            // Alignment counts from the template's start. An item at byte 32 with text "Cut" has
            // 14 bytes of fields and 8 of text, ending at 54, so the next one is read from 56.
            if (!Align() || !Dword(type) || !Dword(state) || !Dword(id) || !Word(resInfo) ||
                !Text(text) || ++items_ > kMaxItems)
                return false;
            MENUITEMINFOW info{};
            info.cbSize = sizeof info;
            info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID;
            info.fType = type;
            info.fState = state;
            info.wID = id;
            if (!(type & MFT_SEPARATOR)) {
                info.fMask |= MIIM_STRING;
                // Points into `text`, which must stay alive and unchanged until InsertMenuItemW
                // below.
                info.dwTypeData = text.data();
            }
            HMENU sub = nullptr;
            // Bit 0 marks a popup. Its help id is read only to move past it to the children.
            if (resInfo & 0x01) {
                if (!Align() || !Dword(help)) return false;
                sub = CreatePopupMenu();
                if (!LevelEx(sub, depth + 1)) {
                    DestroyMenu(sub);
                    return false;
                }
                info.fMask |= MIIM_SUBMENU;
                info.hSubMenu = sub;
            }
            // Position -1 appends. As in the standard form, a submenu that was not attached must
            // be freed separately.
            if (!InsertMenuItemW(menu, static_cast<UINT>(-1), TRUE, &info)) {
                if (sub) DestroyMenu(sub);
                return false;
            }
            // The end mark sits in `resInfo` here, not in the type, and is tested after any
            // submenu was read.
            if (resInfo & MF_END) return true;
        }
    }

    const BYTE* bytes_;
    size_t size_;
    size_t at_ = 0;
    size_t items_ = 0;
};

// Returns null if the resource is missing or cannot be loaded. The resource's own size bounds the
// reader, so a truncated template fails instead of being read past its end.
HMENU LoadFromResource(HINSTANCE instance, LPCWSTR name) {
    HRSRC found = FindResourceW(instance, name, MAKEINTRESOURCEW(plat::RT_MENU_ID));
    if (!found) return nullptr;
    HGLOBAL loaded = LoadResource(instance, found);
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes) return nullptr;
    return TemplateReader(static_cast<const BYTE*>(bytes), SizeofResource(instance, found)).Load();
}

// Low byte first, the order TemplateReader::Word expects on a little-endian machine: 0x0110
// becomes 10 01.
void Put(std::vector<BYTE>& out, WORD value) {
    out.push_back(static_cast<BYTE>(value & 0xFF));
    out.push_back(static_cast<BYTE>(value >> 8));
}

// Writes what TemplateReader::Level reads. A single item with flags 0, id 5 and text "A" becomes
// 80 00 05 00 41 00 00 00.
void PutLevel(std::vector<BYTE>& out, const std::vector<plat::MenuTemplateItem>& items) {
    for (size_t i = 0; i < items.size(); ++i) {
        const plat::MenuTemplateItem& item = items[i];
        // Children alone decide what is a popup: MF_POPUP in the given flags is dropped, and a
        // popup's id is not written.
        bool popup = !item.children.empty();
        WORD option = static_cast<WORD>(item.flags & ~(MF_END | MF_POPUP));
        if (popup) option |= MF_POPUP;
        if (i + 1 == items.size()) option |= MF_END;
        Put(out, option);
        if (!popup) Put(out, item.id);
        for (WCHAR c : item.text) Put(out, static_cast<WORD>(c));
        Put(out, 0);
        if (popup) PutLevel(out, item.children);
    }
}

}  // namespace

namespace plat {

// Takes the entry out under the table's lock and destroys both menus after releasing it. A window
// without an entry is left alone.
void ForgetWindowMenus(HWND hwnd) {
    WindowTable& t = TheWindows();
    WindowMenus gone;
    {
        Guard guard(t.lock);
        auto it = t.windows.find(hwnd);
        if (it == t.windows.end()) return;
        gone = it->second;
        t.windows.erase(it);
    }
    DestroyMenus(gone);
}

// An empty list gives just the 4-byte header, which the reader rejects because a level needs at
// least one item.
std::vector<BYTE> BuildMenuTemplate(const std::vector<MenuTemplateItem>& items) {
    std::vector<BYTE> out;
    Put(out, 0);  // version
    Put(out, 0);  // offset of the items after the header
    PutLevel(out, items);
    return out;
}

}  // namespace plat

extern "C" {

HMENU WINAPI GetSystemMenu(HWND hWnd, BOOL bRevert) {
    WindowTable& t = TheWindows();
    Guard guard(t.lock);
    SweepGoneWindows(t);
    if (!IsWindow(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // Creates the entry on first use, which is why the window is checked before.
    WindowMenus& menus = t.windows[hWnd];
    if (bRevert) {
        // Passes a null bar so that only the system menu is destroyed. Handles to it go stale, and
        // the next call without bRevert builds a fresh one.
        if (menus.system) DestroyMenus({nullptr, menus.system});
        menus.system = nullptr;
        return nullptr;
    }
    if (!menus.system) menus.system = MakeSystemMenu();
    return menus.system;
}

// A null menu takes the bar away. The checks come before the table is touched, so a refused call
// leaves the old bar in place.
BOOL WINAPI SetMenu(HWND hWnd, HMENU hMenu) {
    WindowTable& t = TheWindows();
    Guard guard(t.lock);
    SweepGoneWindows(t);
    if (!IsWindow(hWnd)) return plat::FailWith(ERROR_INVALID_WINDOW_HANDLE);
    if (GetWindowLongW(hWnd, GWL_STYLE) & WS_CHILD) return plat::FailWith(ERROR_CHILD_WINDOW_MENU);
    if (hMenu && !IsMenu(hMenu)) return plat::FailWith(ERROR_INVALID_MENU_HANDLE);
    // The menu it had is left to its owner, as SetMenu does.
    t.windows[hWnd].bar = hMenu;
    return TRUE;
}

HMENU WINAPI GetMenu(HWND hWnd) {
    WindowTable& t = TheWindows();
    Guard guard(t.lock);
    SweepGoneWindows(t);
    // Uses find, not operator[], so that asking about a window does not add an entry for it.
    auto it = t.windows.find(hWnd);
    if (it == t.windows.end()) return nullptr;
    // The bar's owner may have destroyed it since SetMenu; a stale handle is cleared here and
    // reported as no menu.
    if (!IsMenu(it->second.bar)) it->second.bar = nullptr;
    return it->second.bar;
}

// Only checks the window; no drawing is done here.
BOOL WINAPI DrawMenuBar(HWND hWnd) {
    if (!IsWindow(hWnd)) return plat::FailWith(ERROR_INVALID_WINDOW_HANDLE);
    return TRUE;
}

HMENU WINAPI LoadMenuW(HINSTANCE hInstance, LPCWSTR lpMenuName) {
    return LoadFromResource(hInstance, lpMenuName);
}

HMENU WINAPI LoadMenuA(HINSTANCE hInstance, LPCSTR lpMenuName) {
    // An integer id travels in the pointer value itself and must not be read as a string, so it is
    // passed on before the conversion.
    if (IS_INTRESOURCE(lpMenuName))
        return LoadFromResource(hInstance, reinterpret_cast<LPCWSTR>(lpMenuName));
    std::u16string name = plat::AnsiToWide(lpMenuName);
    return LoadFromResource(hInstance, name.c_str());
}

HMENU WINAPI LoadMenuIndirectW(const MENUTEMPLATEW* lpMenuTemplate) {
    if (!lpMenuTemplate) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The caller gives no size, so the template must be well formed; the reader stops only at its
    // own depth, item and text limits.
    return TemplateReader(static_cast<const BYTE*>(lpMenuTemplate), SIZE_MAX).Load();
}

// Menu templates hold UTF-16 text in both variants, so there is nothing to convert.
HMENU WINAPI LoadMenuIndirectA(const MENUTEMPLATEA* lpMenuTemplate) {
    return LoadMenuIndirectW(lpMenuTemplate);
}

}  // extern "C"
