// CMenu: a C++ object over a menu of the windowing layer (win32/menus.h), with the
// owner-drawn items of a popup reaching the object's MeasureItem and DrawItem.
//
// Handle maps are per thread as those of CWnd: FromHandle gives the menu's
// attached object or a temporary one (deleted by DeleteTempMap at the thread's
// idle time, or with the thread).
//
// Owner-drawn items: while CMenu::TrackPopupMenu(Ex) runs, the menu being tracked
// is remembered for the thread. The owner window's WM_MEASUREITEM and WM_DRAWITEM
// for menus go to AfxMeasureMenuItem and AfxDrawMenuItem (which CWnd's default
// handlers call), and these find the attached object of the menu holding the item.
// Popup menus never wait (see win32/menus.h): the choice comes from the script.
#pragma once

#include "framework/AfxDef.h"
#include "framework/Object.h"
#include "framework/String.h"

class CBitmap;
class CWnd;

class AFX_API CMenu : public CObject {
    DECLARE_DYNCREATE(CMenu)
public:
    CMenu() = default;
    // Destroys the menu it holds.
    ~CMenu() override;

    HMENU m_hMenu = nullptr;
    operator HMENU() const { return m_hMenu; }
    HMENU GetSafeHmenu() const { return m_hMenu; }
    BOOL operator==(const CMenu& menu) const { return menu.m_hMenu == m_hMenu; }
    BOOL operator!=(const CMenu& menu) const { return menu.m_hMenu != m_hMenu; }

    static CMenu* PASCAL FromHandle(HMENU hMenu);
    static CMenu* PASCAL FromHandlePermanent(HMENU hMenu);
    static void PASCAL DeleteTempMap();
    // FALSE for a null handle, a handle attached on this thread, or when this
    // object holds one.
    BOOL Attach(HMENU hMenu);
    HMENU Detach();

    BOOL CreateMenu() { return m_hMenu ? FALSE : Attach(::CreateMenu()); }
    BOOL CreatePopupMenu() { return m_hMenu ? FALSE : Attach(::CreatePopupMenu()); }
    // From the resource module.
    BOOL LoadMenu(LPCTSTR lpszResourceName);
    BOOL LoadMenu(UINT nIDResource) { return LoadMenu(MAKEINTRESOURCE(nIDResource)); }
    BOOL LoadMenuIndirect(const void* lpMenuTemplate) {
        return m_hMenu ? FALSE : Attach(::LoadMenuIndirect(lpMenuTemplate));
    }
    BOOL DestroyMenu();

    // ---- items --------------------------------------------------------------------
    BOOL AppendMenu(UINT nFlags, UINT_PTR nIDNewItem = 0, LPCTSTR lpszNewItem = nullptr) {
        return ::AppendMenu(m_hMenu, nFlags, nIDNewItem, lpszNewItem);
    }
    BOOL AppendMenu(UINT nFlags, UINT_PTR nIDNewItem, const CBitmap* pBmp);
    BOOL InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem = 0,
                    LPCTSTR lpszNewItem = nullptr) {
        return ::InsertMenu(m_hMenu, nPosition, nFlags, nIDNewItem, lpszNewItem);
    }
    BOOL InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, const CBitmap* pBmp);
    BOOL ModifyMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem = 0,
                    LPCTSTR lpszNewItem = nullptr) {
        return ::ModifyMenu(m_hMenu, nPosition, nFlags, nIDNewItem, lpszNewItem);
    }
    BOOL ModifyMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, const CBitmap* pBmp);
    BOOL RemoveMenu(UINT nPosition, UINT nFlags) {
        return ::RemoveMenu(m_hMenu, nPosition, nFlags);
    }
    BOOL DeleteMenu(UINT nPosition, UINT nFlags) {
        return ::DeleteMenu(m_hMenu, nPosition, nFlags);
    }
    BOOL InsertMenuItem(UINT uItem, LPMENUITEMINFO lpMenuItemInfo, BOOL fByPos = FALSE) {
        return ::InsertMenuItem(m_hMenu, uItem, fByPos, lpMenuItemInfo);
    }
    BOOL GetMenuItemInfo(UINT uItem, LPMENUITEMINFO lpMenuItemInfo, BOOL fByPos = FALSE) {
        return ::GetMenuItemInfo(m_hMenu, uItem, fByPos, lpMenuItemInfo);
    }
    BOOL SetMenuItemInfo(UINT uItem, LPMENUITEMINFO lpMenuItemInfo, BOOL fByPos = FALSE) {
        return ::SetMenuItemInfo(m_hMenu, uItem, fByPos, lpMenuItemInfo);
    }

    // ---- queries --------------------------------------------------------------------
    UINT GetMenuItemCount() const { return static_cast<UINT>(::GetMenuItemCount(m_hMenu)); }
    UINT GetMenuItemID(int nPos) const { return ::GetMenuItemID(m_hMenu, nPos); }
    UINT GetMenuState(UINT nID, UINT nFlags) const { return ::GetMenuState(m_hMenu, nID, nFlags); }
    int GetMenuString(UINT nIDItem, LPTSTR lpString, int nMaxCount, UINT nFlags) const {
        return ::GetMenuString(m_hMenu, nIDItem, lpString, nMaxCount, nFlags);
    }
    int GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const;
    // The submenu's object (a temporary one unless attached), or null.
    CMenu* GetSubMenu(int nPos) const { return FromHandle(::GetSubMenu(m_hMenu, nPos)); }

    // ---- states ---------------------------------------------------------------------
    UINT EnableMenuItem(UINT nIDEnableItem, UINT nEnable) {
        return static_cast<UINT>(::EnableMenuItem(m_hMenu, nIDEnableItem, nEnable));
    }
    UINT CheckMenuItem(UINT nIDCheckItem, UINT nCheck) {
        return static_cast<UINT>(::CheckMenuItem(m_hMenu, nIDCheckItem, nCheck));
    }
    BOOL CheckMenuRadioItem(UINT nIDFirst, UINT nIDLast, UINT nIDItem, UINT nFlags) {
        return ::CheckMenuRadioItem(m_hMenu, nIDFirst, nIDLast, nIDItem, nFlags);
    }
    BOOL SetDefaultItem(UINT uItem, BOOL fByPos = FALSE) {
        return ::SetMenuDefaultItem(m_hMenu, uItem, fByPos);
    }
    UINT GetDefaultItem(UINT gmdiFlags, BOOL fByPos = FALSE) {
        return ::GetMenuDefaultItem(m_hMenu, fByPos, gmdiFlags);
    }

    // ---- popups ---------------------------------------------------------------------
    // As ::TrackPopupMenu, with this object's owner-drawn items measured and drawn
    // by its MeasureItem and DrawItem.
    BOOL TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect = nullptr);
    BOOL TrackPopupMenuEx(UINT fuFlags, int x, int y, CWnd* pWnd, LPTPMPARAMS lptpm);

    // Owner-drawn items: called for the items of this menu (and of its submenus that
    // have no object of their own). The defaults do nothing.
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
    virtual void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct);
};

// The menu being tracked by CMenu::TrackPopupMenu(Ex) on this thread, or null.
AFX_API HMENU AFXAPI AfxGetTrackingMenu();
// WM_MEASUREITEM and WM_DRAWITEM of a menu item (CtlType ODT_MENU) to the object of
// the menu holding it; FALSE when the item is not a menu's or no object takes it.
AFX_API BOOL AFXAPI AfxMeasureMenuItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct);
AFX_API BOOL AFXAPI AfxDrawMenuItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
