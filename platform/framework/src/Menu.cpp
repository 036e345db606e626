// CMenu, its handle map, and the routing of owner-drawn items to its objects.
#include <vector>

#include "afxwin.h"
#include "GdiHandleMap.h"

namespace {

// Wraps menu handles in CMenu objects and passes owner-drawn item messages to the object
// responsible. A per-thread map links handles to permanent objects, entered by Attach, and
// temporary ones, made by FromHandle; ReleaseMenu, given to that map, clears an object's handle so
// that ~CMenu does not destroy the menu with it. During popup tracking the root handle is kept in
// a thread-local, where measuring starts its search and where both message paths fall back when
// the item's own menu has no permanent object.
void ReleaseMenu(CMenu* menu) { menu->m_hMenu = nullptr; }
using MenuMap = AfxHandleMap<CMenu, HMENU, &ReleaseMenu>;

thread_local HMENU t_trackingMenu = nullptr;

// The menu (the given one or a submenu) holding the command item nID. Menus can
// be made to contain themselves, so the walk is bounded.
HMENU FindMenuHolding(HMENU menu, UINT nID, int depth) {
    if (!menu || depth > 16) return nullptr;
    int count = ::GetMenuItemCount(menu);
    // A failed count is -1, which skips the loop.
    for (int i = 0; i < count && i < 4096; ++i) {
        // An item that opens a submenu is searched, not compared by its own ID. With duplicate IDs
        // the first one found, depth first, wins.
        if (HMENU sub = ::GetSubMenu(menu, i)) {
            if (HMENU found = FindMenuHolding(sub, nID, depth + 1)) return found;
        } else if (::GetMenuItemID(menu, i) == nID) {
            return menu;
        }
    }
    return nullptr;
}

// The object of the popup's root thus also serves submenus that have no object. A null holder,
// from an item not found, goes straight to that fallback.
CMenu* ObjectForItem(HMENU holder) {
    if (CMenu* menu = CMenu::FromHandlePermanent(holder)) return menu;
    return CMenu::FromHandlePermanent(t_trackingMenu);
}

// Remembers the menu being tracked for the time of one tracking.
class TrackingScope {
public:
    // The previous handle is saved first, so a popup tracked inside another hands the outer one
    // back when it ends.
    explicit TrackingScope(HMENU menu) : outer_(t_trackingMenu) { t_trackingMenu = menu; }
    ~TrackingScope() { t_trackingMenu = outer_; }
    TrackingScope(const TrackingScope&) = delete;
    TrackingScope& operator=(const TrackingScope&) = delete;

private:
    HMENU outer_;
};

}  // namespace

IMPLEMENT_DYNCREATE(CMenu, CObject)

CMenu::~CMenu() { DestroyMenu(); }

CMenu* PASCAL CMenu::FromHandle(HMENU hMenu) {
    if (!hMenu) return nullptr;
    MenuMap* map = AfxThreadMap<MenuMap>(true);
    if (!map) return nullptr;
    // The permanent object comes first, so callers get the program's own CMenu, with its
    // overrides, and a plain wrapper only when there is none.
    if (CMenu* menu = map->Permanent(hMenu)) return menu;
    if (CMenu* menu = map->Temporary(hMenu, typeid(CMenu))) return menu;
    CMenu* menu = new CMenu;
    menu->m_hMenu = hMenu;
    map->AddTemporary(hMenu, typeid(CMenu), menu);
    return menu;
}

CMenu* PASCAL CMenu::FromHandlePermanent(HMENU hMenu) {
    MenuMap* map = AfxThreadMap<MenuMap>(false);
    return map && hMenu ? map->Permanent(hMenu) : nullptr;
}

void PASCAL CMenu::DeleteTempMap() {
    if (MenuMap* map = AfxThreadMap<MenuMap>(false)) map->DeleteTemporaries();
}

BOOL CMenu::Attach(HMENU hMenu) {
    if (!hMenu || m_hMenu) return FALSE;
    MenuMap* map = AfxThreadMap<MenuMap>(true);
    // Registered before the handle is stored: if the map refuses, this object stays unattached.
    if (map && !map->AddPermanent(hMenu, this)) return FALSE;
    m_hMenu = hMenu;
    return TRUE;
}

HMENU CMenu::Detach() {
    HMENU h = m_hMenu;
    if (!h) return nullptr;
    if (MenuMap* map = AfxThreadMap<MenuMap>(false)) map->RemovePermanent(h, this);
    m_hMenu = nullptr;
    return h;
}

BOOL CMenu::LoadMenu(LPCTSTR lpszResourceName) {
    // Tested before loading, so an object already in use does not load a second menu.
    return m_hMenu ? FALSE : Attach(::LoadMenu(AfxGetResourceHandle(), lpszResourceName));
}

BOOL CMenu::DestroyMenu() {
    if (!m_hMenu) return FALSE;
    // Detach runs first and takes the handle out of the map, so no entry is left for a handle
    // value the system may use again.
    return ::DestroyMenu(Detach());
}

namespace {
LPCTSTR BitmapAsText(const CBitmap* pBmp) {
    return reinterpret_cast<LPCTSTR>(CGdiObject::SafeHandleOf(pBmp));
}
}  // namespace

BOOL CMenu::AppendMenu(UINT nFlags, UINT_PTR nIDNewItem, const CBitmap* pBmp) {
    return ::AppendMenu(m_hMenu, nFlags | MF_BITMAP, nIDNewItem, BitmapAsText(pBmp));
}

BOOL CMenu::InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, const CBitmap* pBmp) {
    return ::InsertMenu(m_hMenu, nPosition, nFlags | MF_BITMAP, nIDNewItem, BitmapAsText(pBmp));
}

BOOL CMenu::ModifyMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, const CBitmap* pBmp) {
    return ::ModifyMenu(m_hMenu, nPosition, nFlags | MF_BITMAP, nIDNewItem, BitmapAsText(pBmp));
}

int CMenu::GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const {
    // Grows the buffer until the text fits (menu texts are short; the bound keeps
    // a broken answer from growing it for ever).
    for (int size = 256; size <= 65536; size *= 4) {
        std::vector<TCHAR> buffer(static_cast<size_t>(size));
        int n = ::GetMenuString(m_hMenu, nIDItem, buffer.data(), size, nFlags);
        // A result of size - 1 may be cut short, so it is tried again: 255 characters in the 256
        // buffer lead to a call with 1024.
        if (n < size - 1) {
            rString = CString(buffer.data(), n > 0 ? n : 0);
            return n;
        }
    }
    rString.Empty();
    return 0;
}

BOOL CMenu::TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect) {
    // The scope must last through the call, since the measure and draw messages arrive while it
    // runs.
    TrackingScope scope(m_hMenu);
    return ::TrackPopupMenu(m_hMenu, nFlags, x, y, 0, pWnd ? pWnd->GetSafeHwnd() : nullptr, lpRect);
}

BOOL CMenu::TrackPopupMenuEx(UINT fuFlags, int x, int y, CWnd* pWnd, LPTPMPARAMS lptpm) {
    TrackingScope scope(m_hMenu);
    return ::TrackPopupMenuEx(m_hMenu, fuFlags, x, y, pWnd ? pWnd->GetSafeHwnd() : nullptr, lptpm);
}

void CMenu::DrawItem(LPDRAWITEMSTRUCT) {}
void CMenu::MeasureItem(LPMEASUREITEMSTRUCT) {}

HMENU AFXAPI AfxGetTrackingMenu() { return t_trackingMenu; }

BOOL AFXAPI AfxMeasureMenuItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) {
    // The measure message names no menu, so without a tracked one there is nowhere to search.
    if (!lpMeasureItemStruct || lpMeasureItemStruct->CtlType != ODT_MENU || !t_trackingMenu)
        return FALSE;
    CMenu* menu = ObjectForItem(FindMenuHolding(t_trackingMenu, lpMeasureItemStruct->itemID, 0));
    if (!menu) return FALSE;
    menu->MeasureItem(lpMeasureItemStruct);
    return TRUE;
}

BOOL AFXAPI AfxDrawMenuItem(LPDRAWITEMSTRUCT lpDrawItemStruct) {
    if (!lpDrawItemStruct || lpDrawItemStruct->CtlType != ODT_MENU) return FALSE;
    // The item's menu comes with the message, in place of a window.
    CMenu* menu = ObjectForItem(reinterpret_cast<HMENU>(lpDrawItemStruct->hwndItem));
    if (!menu) return FALSE;
    menu->DrawItem(lpDrawItemStruct);
    return TRUE;
}
