// The shell's notification area (Shell_NotifyIcon) and opening documents
// (ShellExecute). The icons shown are kept per machine root so that other
// processes (the demo, a test) can see them; see machine/Tray.h.
//
// Where this layer departs from Windows:
// - NOTIFYICONDATA's cbSize must be one of the documented sizes of its form (the
//   first form, V2, V3 or the current one) or the first form of a 32-bit caller
//   (88 bytes narrow, 152 wide, read with the 32-bit layout); other sizes fail
//   with ERROR_INVALID_PARAMETER instead of being read as the first form.
// - Nothing is clicked by a user: plat::RaiseTrayClick delivers a mouse message
//   as the shell would. Balloons stay until replaced or removed; no NIN_BALLOON*
//   notification is sent. NIM_SETFOCUS only checks that the icon exists.
// - An icon whose window is gone stays listed until its next click, which removes
//   it instead of delivering anything (as the real area does when the mouse
//   passes over it).
// - ShellExecute records what would be opened and answers success (42) for
//   URLs, existing folders and programs of the emulated drives, and existing
//   documents whose type has a program for the verb ("open" by default) in the
//   registry (HKEY_CLASSES_ROOT\<extension>, or the class it names, with
//   shell\<verb>\command; a new machine has a viewer for the common types, see
//   win32/registry.h); it starts no program. A file that does not exist answers
//   SE_ERR_FNF, a document of a type without a program SE_ERR_NOASSOC.
#pragma once

#include "win32/errors.h"
#include "win32/messages.h"
#include "win32/types.h"

// NOTIFYICONDATA's uFlags.
#define NIF_MESSAGE 0x00000001
#define NIF_ICON 0x00000002
#define NIF_TIP 0x00000004
#define NIF_STATE 0x00000008
#define NIF_INFO 0x00000010
#define NIF_GUID 0x00000020
#define NIF_REALTIME 0x00000040
#define NIF_SHOWTIP 0x00000080

// Shell_NotifyIcon's messages.
#define NIM_ADD 0x00000000
#define NIM_MODIFY 0x00000001
#define NIM_DELETE 0x00000002
#define NIM_SETFOCUS 0x00000003
#define NIM_SETVERSION 0x00000004

#define NOTIFYICON_VERSION 3
#define NOTIFYICON_VERSION_4 4

#define NIS_HIDDEN 0x00000001
#define NIS_SHAREDICON 0x00000002

// Balloons (dwInfoFlags).
#define NIIF_NONE 0x00000000
#define NIIF_INFO 0x00000001
#define NIIF_WARNING 0x00000002
#define NIIF_ERROR 0x00000003
#define NIIF_USER 0x00000004
#define NIIF_ICON_MASK 0x0000000F
#define NIIF_NOSOUND 0x00000010
#define NIIF_LARGE_ICON 0x00000020
#define NIIF_RESPECT_QUIET_TIME 0x00000080

// Notifications to the callback message (versions 3 and 4).
#define NIN_SELECT (WM_USER + 0)
#define NINF_KEY 0x1
#define NIN_KEYSELECT (NIN_SELECT | NINF_KEY)
#define NIN_BALLOONSHOW (WM_USER + 2)
#define NIN_BALLOONHIDE (WM_USER + 3)
#define NIN_BALLOONTIMEOUT (WM_USER + 4)
#define NIN_BALLOONUSERCLICK (WM_USER + 5)
#define NIN_POPUPOPEN (WM_USER + 6)
#define NIN_POPUPCLOSE (WM_USER + 7)

typedef struct _NOTIFYICONDATAA {
    DWORD cbSize;
    HWND hWnd;
    UINT uID;
    UINT uFlags;
    UINT uCallbackMessage;
    HICON hIcon;
    CHAR szTip[128];
    DWORD dwState;
    DWORD dwStateMask;
    CHAR szInfo[256];
    union {
        UINT uTimeout;
        UINT uVersion;
    };
    CHAR szInfoTitle[64];
    DWORD dwInfoFlags;
    GUID guidItem;
    HICON hBalloonIcon;
} NOTIFYICONDATAA, *PNOTIFYICONDATAA;

typedef struct _NOTIFYICONDATAW {
    DWORD cbSize;
    HWND hWnd;
    UINT uID;
    UINT uFlags;
    UINT uCallbackMessage;
    HICON hIcon;
    WCHAR szTip[128];
    DWORD dwState;
    DWORD dwStateMask;
    WCHAR szInfo[256];
    union {
        UINT uTimeout;
        UINT uVersion;
    };
    WCHAR szInfoTitle[64];
    DWORD dwInfoFlags;
    GUID guidItem;
    HICON hBalloonIcon;
} NOTIFYICONDATAW, *PNOTIFYICONDATAW;

// The sizes of the earlier forms: the first (64-character tip, no state or
// balloon), V2 (up to dwInfoFlags) and V3 (up to guidItem).
#define NOTIFYICONDATAA_V1_SIZE ((DWORD) __builtin_offsetof(NOTIFYICONDATAA, szTip[64]))
#define NOTIFYICONDATAW_V1_SIZE ((DWORD) __builtin_offsetof(NOTIFYICONDATAW, szTip[64]))
#define NOTIFYICONDATAA_V2_SIZE ((DWORD) __builtin_offsetof(NOTIFYICONDATAA, guidItem))
#define NOTIFYICONDATAW_V2_SIZE ((DWORD) __builtin_offsetof(NOTIFYICONDATAW, guidItem))
#define NOTIFYICONDATAA_V3_SIZE ((DWORD) __builtin_offsetof(NOTIFYICONDATAA, hBalloonIcon))
#define NOTIFYICONDATAW_V3_SIZE ((DWORD) __builtin_offsetof(NOTIFYICONDATAW, hBalloonIcon))

WINBASEAPI BOOL WINAPI Shell_NotifyIconA(DWORD dwMessage, PNOTIFYICONDATAA lpData);
WINBASEAPI BOOL WINAPI Shell_NotifyIconW(DWORD dwMessage, PNOTIFYICONDATAW lpData);

// Files dropped on a window (WM_DROPFILES). A window takes drops once
// DragAcceptFiles has given it WS_EX_ACCEPTFILES; plat::DropFiles (machine/Drop.h)
// drops files as a user would. The receiver reads the names with DragQueryFile and
// frees the drop with DragFinish. A handle that is not a living drop reads as
// empty (0) instead of being dereferenced.
DECLARE_HANDLE(HDROP);
WINBASEAPI void WINAPI DragAcceptFiles(HWND hWnd, BOOL fAccept);
// iFile 0xFFFFFFFF: the number of files. A null buffer: the length of file iFile
// in characters, without the terminator. Otherwise copies at most cch - 1
// characters and a terminator, and answers the characters copied; 0 for an index
// past the last file.
WINBASEAPI UINT WINAPI DragQueryFileA(HDROP hDrop, UINT iFile, LPSTR lpszFile, UINT cch);
WINBASEAPI UINT WINAPI DragQueryFileW(HDROP hDrop, UINT iFile, LPWSTR lpszFile, UINT cch);
WINBASEAPI void WINAPI DragFinish(HDROP hDrop);

// ShellExecute's answers of 32 and below.
#define SE_ERR_FNF 2
#define SE_ERR_PNF 3
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_OOM 8
#define SE_ERR_DLLNOTFOUND 32
#define SE_ERR_SHARE 26
#define SE_ERR_ASSOCINCOMPLETE 27
#define SE_ERR_DDETIMEOUT 28
#define SE_ERR_DDEFAIL 29
#define SE_ERR_DDEBUSY 30
#define SE_ERR_NOASSOC 31

WINBASEAPI HINSTANCE WINAPI ShellExecuteA(HWND hwnd, LPCSTR lpOperation, LPCSTR lpFile,
                                          LPCSTR lpParameters, LPCSTR lpDirectory, INT nShowCmd);
WINBASEAPI HINSTANCE WINAPI ShellExecuteW(HWND hwnd, LPCWSTR lpOperation, LPCWSTR lpFile,
                                          LPCWSTR lpParameters, LPCWSTR lpDirectory, INT nShowCmd);

#ifdef UNICODE
#define NOTIFYICONDATA NOTIFYICONDATAW
#define PNOTIFYICONDATA PNOTIFYICONDATAW
#define NOTIFYICONDATA_V1_SIZE NOTIFYICONDATAW_V1_SIZE
#define NOTIFYICONDATA_V2_SIZE NOTIFYICONDATAW_V2_SIZE
#define NOTIFYICONDATA_V3_SIZE NOTIFYICONDATAW_V3_SIZE
#define Shell_NotifyIcon Shell_NotifyIconW
#define ShellExecute ShellExecuteW
#define DragQueryFile DragQueryFileW
#else
#define NOTIFYICONDATA NOTIFYICONDATAA
#define PNOTIFYICONDATA PNOTIFYICONDATAA
#define NOTIFYICONDATA_V1_SIZE NOTIFYICONDATAA_V1_SIZE
#define NOTIFYICONDATA_V2_SIZE NOTIFYICONDATAA_V2_SIZE
#define NOTIFYICONDATA_V3_SIZE NOTIFYICONDATAA_V3_SIZE
#define Shell_NotifyIcon Shell_NotifyIconA
#define ShellExecute ShellExecuteA
#define DragQueryFile DragQueryFileA
#endif
