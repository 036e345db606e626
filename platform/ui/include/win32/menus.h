// Menus without a screen: menu objects with items (texts, ids, states, submenus,
// owner-drawn items), menu bars kept per window, the system menu, menus loaded from
// RT_MENU templates, and popup menus whose tracking answers from a script (see
// machine/Menus.h) instead of waiting for a user.
//
// Where this layer departs from Windows:
// - Menus belong to the process, not to a thread or a desktop; any thread may use
//   any menu.
// - TrackPopupMenu(Ex) never waits: the choice comes from the script, each tracking
//   is recorded, and without a script nothing is chosen (a line goes to the
//   debugger output). Only the popup's own items are measured and drawn (submenus
//   opened to reach a scripted choice get WM_INITMENUPOPUP only). Keyboard and
//   mouse navigation, WM_MENUSELECT and WM_MENUCHAR do not exist.
// - Owner-drawn items are measured (WM_MEASUREITEM, starting from 0 x 0) and drawn
//   (WM_DRAWITEM, ODA_DRAWENTIRE, the chosen item with ODS_SELECTED) once per
//   tracking; their rectangles are stacked from (0, 0) in the order of the items,
//   with other items 19 pixels high and separators 9.
// - A window's menu bar and its copy of the system menu are kept by this layer per
//   window; they are destroyed when the layer next looks at the window's menus
//   after the window is gone (GetMenu, SetMenu, GetSystemMenu), not by
//   DestroyWindow itself.
// - Help ids of extended templates (MENUEX_TEMPLATE_*) are read and dropped.
// - MENUITEMINFO: cbSize must be the current size or the size without hbmpItem
//   (which then refuses MIIM_BITMAP, MIIM_STRING and MIIM_FTYPE); others fail with
//   ERROR_INVALID_PARAMETER. MENUINFO (SetMenuInfo) does not exist.
#pragma once

#include "win32/messages.h"
#include "win32/types.h"
#include "win32/windows_ui.h"

#ifndef ERROR_INVALID_MENU_HANDLE
#define ERROR_INVALID_MENU_HANDLE 1401L
#endif
#ifndef ERROR_MENU_ITEM_NOT_FOUND
#define ERROR_MENU_ITEM_NOT_FOUND 1456L
#endif
#ifndef ERROR_CHILD_WINDOW_MENU
#define ERROR_CHILD_WINDOW_MENU 1436L
#endif
#ifndef ERROR_POPUP_ALREADY_ACTIVE
#define ERROR_POPUP_ALREADY_ACTIVE 1446L
#endif


// Menu flags (AppendMenu, InsertMenu, ModifyMenu, GetMenuState, templates).
#define MF_INSERT 0x00000000L
#define MF_CHANGE 0x00000080L
#define MF_APPEND 0x00000100L
#define MF_DELETE 0x00000200L
#define MF_REMOVE 0x00001000L
#define MF_BYCOMMAND 0x00000000L
#define MF_BYPOSITION 0x00000400L
#define MF_SEPARATOR 0x00000800L
#define MF_ENABLED 0x00000000L
#define MF_GRAYED 0x00000001L
#define MF_DISABLED 0x00000002L
#define MF_UNCHECKED 0x00000000L
#define MF_CHECKED 0x00000008L
#define MF_USECHECKBITMAPS 0x00000200L
#define MF_STRING 0x00000000L
#define MF_BITMAP 0x00000004L
#define MF_OWNERDRAW 0x00000100L
#define MF_POPUP 0x00000010L
#define MF_MENUBARBREAK 0x00000020L
#define MF_MENUBREAK 0x00000040L
#define MF_UNHILITE 0x00000000L
#define MF_HILITE 0x00000080L
#define MF_DEFAULT 0x00001000L
#define MF_SYSMENU 0x00002000L
#define MF_HELP 0x00004000L
#define MF_RIGHTJUSTIFY 0x00004000L
#define MF_MOUSESELECT 0x00008000L
#define MF_END 0x00000080L

// MENUITEMINFO's fType and fState.
#define MFT_STRING MF_STRING
#define MFT_BITMAP MF_BITMAP
#define MFT_MENUBARBREAK MF_MENUBARBREAK
#define MFT_MENUBREAK MF_MENUBREAK
#define MFT_OWNERDRAW MF_OWNERDRAW
#define MFT_RADIOCHECK 0x00000200L
#define MFT_SEPARATOR MF_SEPARATOR
#define MFT_RIGHTORDER 0x00002000L
#define MFT_RIGHTJUSTIFY MF_RIGHTJUSTIFY
#define MFS_GRAYED 0x00000003L
#define MFS_DISABLED MFS_GRAYED
#define MFS_CHECKED MF_CHECKED
#define MFS_HILITE MF_HILITE
#define MFS_ENABLED MF_ENABLED
#define MFS_UNCHECKED MF_UNCHECKED
#define MFS_UNHILITE MF_UNHILITE
#define MFS_DEFAULT MF_DEFAULT

// MENUITEMINFO's fMask.
#define MIIM_STATE 0x00000001
#define MIIM_ID 0x00000002
#define MIIM_SUBMENU 0x00000004
#define MIIM_CHECKMARKS 0x00000008
#define MIIM_TYPE 0x00000010
#define MIIM_DATA 0x00000020
#define MIIM_STRING 0x00000040
#define MIIM_BITMAP 0x00000080
#define MIIM_FTYPE 0x00000100

// GetMenuDefaultItem.
#define GMDI_USEDISABLED 0x0001L
#define GMDI_GOINTOPOPUPS 0x0002L

// TrackPopupMenu(Ex).
#define TPM_LEFTBUTTON 0x0000L
#define TPM_RIGHTBUTTON 0x0002L
#define TPM_LEFTALIGN 0x0000L
#define TPM_CENTERALIGN 0x0004L
#define TPM_RIGHTALIGN 0x0008L
#define TPM_TOPALIGN 0x0000L
#define TPM_VCENTERALIGN 0x0010L
#define TPM_BOTTOMALIGN 0x0020L
#define TPM_HORIZONTAL 0x0000L
#define TPM_VERTICAL 0x0040L
#define TPM_NONOTIFY 0x0080L
#define TPM_RETURNCMD 0x0100L
#define TPM_RECURSE 0x0001L
#define TPM_HORPOSANIMATION 0x0400L
#define TPM_HORNEGANIMATION 0x0800L
#define TPM_VERPOSANIMATION 0x1000L
#define TPM_VERNEGANIMATION 0x2000L
#define TPM_NOANIMATION 0x4000L
#define TPM_LAYOUTRTL 0x8000L

// System menu commands.
#define SC_SIZE 0xF000
#define SC_MOVE 0xF010
#define SC_MINIMIZE 0xF020
#define SC_MAXIMIZE 0xF030
#define SC_NEXTWINDOW 0xF040
#define SC_PREVWINDOW 0xF050
#define SC_CLOSE 0xF060
#define SC_RESTORE 0xF120

typedef struct tagMENUITEMINFOA {
    UINT cbSize;
    UINT fMask;
    UINT fType;
    UINT fState;
    UINT wID;
    HMENU hSubMenu;
    HBITMAP hbmpChecked;
    HBITMAP hbmpUnchecked;
    ULONG_PTR dwItemData;
    LPSTR dwTypeData;
    UINT cch;
    HBITMAP hbmpItem;
} MENUITEMINFOA, *LPMENUITEMINFOA;
typedef const MENUITEMINFOA* LPCMENUITEMINFOA;

typedef struct tagMENUITEMINFOW {
    UINT cbSize;
    UINT fMask;
    UINT fType;
    UINT fState;
    UINT wID;
    HMENU hSubMenu;
    HBITMAP hbmpChecked;
    HBITMAP hbmpUnchecked;
    ULONG_PTR dwItemData;
    LPWSTR dwTypeData;
    UINT cch;
    HBITMAP hbmpItem;
} MENUITEMINFOW, *LPMENUITEMINFOW;
typedef const MENUITEMINFOW* LPCMENUITEMINFOW;

// The standard RT_MENU template: a header, then the items. A popup item has no id
// and is followed by its own items; MF_END marks the last item of each level. The
// texts are UTF-16 with their terminator.
typedef struct {
    WORD versionNumber;
    WORD offset;
} MENUITEMTEMPLATEHEADER, *PMENUITEMTEMPLATEHEADER;

typedef struct {
    WORD mtOption;
    WORD mtID;
    WCHAR mtString[1];
} MENUITEMTEMPLATE, *PMENUITEMTEMPLATE;
typedef void MENUTEMPLATEA, MENUTEMPLATEW, *LPMENUTEMPLATEA, *LPMENUTEMPLATEW;

typedef struct tagTPMPARAMS {
    UINT cbSize;
    RECT rcExclude;
} TPMPARAMS, *LPTPMPARAMS;

// Creating and destroying. DestroyMenu destroys the submenus too.
WINBASEAPI HMENU WINAPI CreateMenu(void);
WINBASEAPI HMENU WINAPI CreatePopupMenu(void);
WINBASEAPI BOOL WINAPI DestroyMenu(HMENU hMenu);
WINBASEAPI BOOL WINAPI IsMenu(HMENU hMenu);

// Items by flags. With MF_POPUP the id is the submenu's handle; MF_BITMAP's
// "text" is the bitmap's handle, MF_OWNERDRAW's the item data.
WINBASEAPI BOOL WINAPI AppendMenuA(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem);
WINBASEAPI BOOL WINAPI AppendMenuW(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem,
                                   LPCWSTR lpNewItem);
WINBASEAPI BOOL WINAPI InsertMenuA(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem,
                                   LPCSTR lpNewItem);
WINBASEAPI BOOL WINAPI InsertMenuW(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem,
                                   LPCWSTR lpNewItem);
WINBASEAPI BOOL WINAPI ModifyMenuA(HMENU hMnu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem,
                                   LPCSTR lpNewItem);
WINBASEAPI BOOL WINAPI ModifyMenuW(HMENU hMnu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem,
                                   LPCWSTR lpNewItem);
// RemoveMenu keeps an item's submenu alive; DeleteMenu destroys it.
WINBASEAPI BOOL WINAPI RemoveMenu(HMENU hMenu, UINT uPosition, UINT uFlags);
WINBASEAPI BOOL WINAPI DeleteMenu(HMENU hMenu, UINT uPosition, UINT uFlags);

// Items by MENUITEMINFO.
WINBASEAPI BOOL WINAPI InsertMenuItemA(HMENU hmenu, UINT item, BOOL fByPosition,
                                       LPCMENUITEMINFOA lpmi);
WINBASEAPI BOOL WINAPI InsertMenuItemW(HMENU hmenu, UINT item, BOOL fByPosition,
                                       LPCMENUITEMINFOW lpmi);
// dwTypeData null: cch receives the text's length. Otherwise at most cch - 1
// characters and a terminator are copied and cch receives the number copied.
WINBASEAPI BOOL WINAPI GetMenuItemInfoA(HMENU hmenu, UINT item, BOOL fByPosition,
                                        LPMENUITEMINFOA lpmii);
WINBASEAPI BOOL WINAPI GetMenuItemInfoW(HMENU hmenu, UINT item, BOOL fByPosition,
                                        LPMENUITEMINFOW lpmii);
WINBASEAPI BOOL WINAPI SetMenuItemInfoA(HMENU hmenu, UINT item, BOOL fByPositon,
                                        LPCMENUITEMINFOA lpmii);
WINBASEAPI BOOL WINAPI SetMenuItemInfoW(HMENU hmenu, UINT item, BOOL fByPositon,
                                        LPCMENUITEMINFOW lpmii);

// Queries. MF_BYCOMMAND searches the submenus too, depth first.
WINBASEAPI int WINAPI GetMenuItemCount(HMENU hMenu);
// -1 for a popup item or a position beyond the last.
WINBASEAPI UINT WINAPI GetMenuItemID(HMENU hMenu, int nPos);
// The item's MF_ flags; a popup item has its submenu's item count in the high
// byte. -1 when there is no such item.
WINBASEAPI UINT WINAPI GetMenuState(HMENU hMenu, UINT uId, UINT uFlags);
WINBASEAPI int WINAPI GetMenuStringA(HMENU hMenu, UINT uIDItem, LPSTR lpString, int cchMax,
                                     UINT flags);
WINBASEAPI int WINAPI GetMenuStringW(HMENU hMenu, UINT uIDItem, LPWSTR lpString, int cchMax,
                                     UINT flags);
WINBASEAPI HMENU WINAPI GetSubMenu(HMENU hMenu, int nPos);

// States. Both answer the previous state (MF_GRAYED/MF_DISABLED, MF_CHECKED), or
// -1 when there is no such item.
WINBASEAPI BOOL WINAPI EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable);
WINBASEAPI DWORD WINAPI CheckMenuItem(HMENU hMenu, UINT uIDCheckItem, UINT uCheck);
WINBASEAPI BOOL WINAPI CheckMenuRadioItem(HMENU hmenu, UINT first, UINT last, UINT check,
                                          UINT flags);
// One default item per menu (uItem -1: none).
WINBASEAPI BOOL WINAPI SetMenuDefaultItem(HMENU hMenu, UINT uItem, UINT fByPos);
WINBASEAPI UINT WINAPI GetMenuDefaultItem(HMENU hMenu, UINT fByPos, UINT gmdiFlags);

// Windows' menus. A child window has no menu bar (ERROR_CHILD_WINDOW_MENU).
WINBASEAPI HMENU WINAPI GetSystemMenu(HWND hWnd, BOOL bRevert);
WINBASEAPI BOOL WINAPI SetMenu(HWND hWnd, HMENU hMenu);
WINBASEAPI HMENU WINAPI GetMenu(HWND hWnd);
WINBASEAPI BOOL WINAPI DrawMenuBar(HWND hWnd);

// Templates.
WINBASEAPI HMENU WINAPI LoadMenuA(HINSTANCE hInstance, LPCSTR lpMenuName);
WINBASEAPI HMENU WINAPI LoadMenuW(HINSTANCE hInstance, LPCWSTR lpMenuName);
WINBASEAPI HMENU WINAPI LoadMenuIndirectA(const MENUTEMPLATEA* lpMenuTemplate);
WINBASEAPI HMENU WINAPI LoadMenuIndirectW(const MENUTEMPLATEW* lpMenuTemplate);

// Popup menus: answered from the script of machine/Menus.h. With TPM_RETURNCMD the
// chosen id (0 for none) is returned; otherwise WM_COMMAND is posted to the owner
// and the result is TRUE.
WINBASEAPI BOOL WINAPI TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int nReserved,
                                      HWND hWnd, const RECT* prcRect);
WINBASEAPI BOOL WINAPI TrackPopupMenuEx(HMENU hMenu, UINT uFlags, int x, int y, HWND hwnd,
                                        LPTPMPARAMS lptpm);
WINBASEAPI BOOL WINAPI EndMenu(void);

// GetCursorPos and SetCursorPos (where a popup menu is usually tracked) are in
// win32/gdi.h.

#ifdef UNICODE
#define MENUITEMINFO MENUITEMINFOW
#define LPMENUITEMINFO LPMENUITEMINFOW
#define LPCMENUITEMINFO LPCMENUITEMINFOW
#define AppendMenu AppendMenuW
#define InsertMenu InsertMenuW
#define ModifyMenu ModifyMenuW
#define InsertMenuItem InsertMenuItemW
#define GetMenuItemInfo GetMenuItemInfoW
#define SetMenuItemInfo SetMenuItemInfoW
#define GetMenuString GetMenuStringW
#define LoadMenu LoadMenuW
#define LoadMenuIndirect LoadMenuIndirectW
#else
#define MENUITEMINFO MENUITEMINFOA
#define LPMENUITEMINFO LPMENUITEMINFOA
#define LPCMENUITEMINFO LPCMENUITEMINFOA
#define AppendMenu AppendMenuA
#define InsertMenu InsertMenuA
#define ModifyMenu ModifyMenuA
#define InsertMenuItem InsertMenuItemA
#define GetMenuItemInfo GetMenuItemInfoA
#define SetMenuItemInfo SetMenuItemInfoA
#define GetMenuString GetMenuStringA
#define LoadMenu LoadMenuA
#define LoadMenuIndirect LoadMenuIndirectA
#endif
