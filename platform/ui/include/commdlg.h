// The common dialogs: choosing a file to open or save, a colour, and a printer.
//
// Where this layer departs from Windows:
// - No dialog is shown and nothing waits for a user. Each call takes the next
//   answer queued for its kind of dialog by a test or the demo (machine/CommonDialogs.h)
//   and records the request (title, filters, initial folder and file, flags).
//   Without a queued answer the dialog is cancelled: FALSE with
//   CommDlgExtendedError 0, and a line goes to the debugger output.
// - Hooks, templates, OFN_ALLOWMULTISELECT lists and OFN_FILEMUSTEXIST,
//   OFN_OVERWRITEPROMPT checks are not run: the scripted path is taken as it is.
// - PrintDlg makes fresh DEVMODE and DEVNAMES blocks from the answer (freeing the
//   caller's), whatever the caller passed in; PD_RETURNDEFAULT is answered from
//   the script too. PD_RETURNDC and PD_RETURNIC ask the drawing layer for a DC of
//   the chosen printer, which it may not have (hDC stays null then).
// - CommDlgExtendedError is kept per thread.
#pragma once

#include <stddef.h>

#include "windows.h"

// DEVMODE comes with win32/gdi.h.

typedef UINT_PTR(CALLBACK* LPOFNHOOKPROC)(HWND, UINT, WPARAM, LPARAM);
typedef UINT_PTR(CALLBACK* LPCCHOOKPROC)(HWND, UINT, WPARAM, LPARAM);
typedef UINT_PTR(CALLBACK* LPPRINTHOOKPROC)(HWND, UINT, WPARAM, LPARAM);
typedef UINT_PTR(CALLBACK* LPSETUPHOOKPROC)(HWND, UINT, WPARAM, LPARAM);

// ---- Files ----------------------------------------------------------------------

#define PLATFORM_OPENFILENAME_FIELDS(STR, CSTR) \
    DWORD lStructSize;                          \
    HWND hwndOwner;                             \
    HINSTANCE hInstance;                        \
    CSTR lpstrFilter;                           \
    STR lpstrCustomFilter;                      \
    DWORD nMaxCustFilter;                       \
    DWORD nFilterIndex;                         \
    STR lpstrFile;                              \
    DWORD nMaxFile;                             \
    STR lpstrFileTitle;                         \
    DWORD nMaxFileTitle;                        \
    CSTR lpstrInitialDir;                       \
    CSTR lpstrTitle;                            \
    DWORD Flags;                                \
    WORD nFileOffset;                           \
    WORD nFileExtension;                        \
    CSTR lpstrDefExt;                           \
    LPARAM lCustData;                           \
    LPOFNHOOKPROC lpfnHook;                     \
    CSTR lpTemplateName;                        \
    void* pvReserved;                           \
    DWORD dwReserved;                           \
    DWORD FlagsEx;

typedef struct tagOFNA {
    PLATFORM_OPENFILENAME_FIELDS(LPSTR, LPCSTR)
} OPENFILENAMEA, *LPOPENFILENAMEA;
typedef struct tagOFNW {
    PLATFORM_OPENFILENAME_FIELDS(LPWSTR, LPCWSTR)
} OPENFILENAMEW, *LPOPENFILENAMEW;
#undef PLATFORM_OPENFILENAME_FIELDS

// The size before pvReserved (programs written for older systems pass it).
#define OPENFILENAME_SIZE_VERSION_400A offsetof(OPENFILENAMEA, pvReserved)
#define OPENFILENAME_SIZE_VERSION_400W offsetof(OPENFILENAMEW, pvReserved)
static_assert(sizeof(void*) != 8 || (sizeof(OPENFILENAMEA) == 152 && sizeof(OPENFILENAMEW) == 152));

#define OFN_READONLY 0x00000001
#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_HIDEREADONLY 0x00000004
#define OFN_NOCHANGEDIR 0x00000008
#define OFN_SHOWHELP 0x00000010
#define OFN_ENABLEHOOK 0x00000020
#define OFN_ENABLETEMPLATE 0x00000040
#define OFN_ENABLETEMPLATEHANDLE 0x00000080
#define OFN_NOVALIDATE 0x00000100
#define OFN_ALLOWMULTISELECT 0x00000200
#define OFN_EXTENSIONDIFFERENT 0x00000400
#define OFN_PATHMUSTEXIST 0x00000800
#define OFN_FILEMUSTEXIST 0x00001000
#define OFN_CREATEPROMPT 0x00002000
#define OFN_SHAREAWARE 0x00004000
#define OFN_NOREADONLYRETURN 0x00008000
#define OFN_NOTESTFILECREATE 0x00010000
#define OFN_NONETWORKBUTTON 0x00020000
#define OFN_NOLONGNAMES 0x00040000
#define OFN_EXPLORER 0x00080000
#define OFN_NODEREFERENCELINKS 0x00100000
#define OFN_LONGNAMES 0x00200000
#define OFN_ENABLEINCLUDENOTIFY 0x00400000
#define OFN_ENABLESIZING 0x00800000
#define OFN_DONTADDTORECENT 0x02000000
#define OFN_FORCESHOWHIDDEN 0x10000000

WINBASEAPI BOOL WINAPI GetOpenFileNameA(LPOPENFILENAMEA lpofn);
WINBASEAPI BOOL WINAPI GetOpenFileNameW(LPOPENFILENAMEW lpofn);
WINBASEAPI BOOL WINAPI GetSaveFileNameA(LPOPENFILENAMEA lpofn);
WINBASEAPI BOOL WINAPI GetSaveFileNameW(LPOPENFILENAMEW lpofn);

// ---- Colours ----------------------------------------------------------------------

#define PLATFORM_CHOOSECOLOR_FIELDS(CSTR) \
    DWORD lStructSize;                    \
    HWND hwndOwner;                       \
    HWND hInstance;                       \
    COLORREF rgbResult;                   \
    COLORREF* lpCustColors;               \
    DWORD Flags;                          \
    LPARAM lCustData;                     \
    LPCCHOOKPROC lpfnHook;                \
    CSTR lpTemplateName;

typedef struct tagCHOOSECOLORA {
    PLATFORM_CHOOSECOLOR_FIELDS(LPCSTR)
} CHOOSECOLORA, *LPCHOOSECOLORA;
typedef struct tagCHOOSECOLORW {
    PLATFORM_CHOOSECOLOR_FIELDS(LPCWSTR)
} CHOOSECOLORW, *LPCHOOSECOLORW;
#undef PLATFORM_CHOOSECOLOR_FIELDS
static_assert(sizeof(void*) != 8 || sizeof(CHOOSECOLORA) == 72);

#define CC_RGBINIT 0x00000001
#define CC_FULLOPEN 0x00000002
#define CC_PREVENTFULLOPEN 0x00000004
#define CC_SHOWHELP 0x00000008
#define CC_ENABLEHOOK 0x00000010
#define CC_ENABLETEMPLATE 0x00000020
#define CC_ENABLETEMPLATEHANDLE 0x00000040
#define CC_SOLIDCOLOR 0x00000080
#define CC_ANYCOLOR 0x00000100

WINBASEAPI BOOL WINAPI ChooseColorA(LPCHOOSECOLORA lpcc);
WINBASEAPI BOOL WINAPI ChooseColorW(LPCHOOSECOLORW lpcc);

// ---- Printers -----------------------------------------------------------------------

#define PLATFORM_PRINTDLG_FIELDS(CSTR) \
    DWORD lStructSize;                 \
    HWND hwndOwner;                    \
    HGLOBAL hDevMode;                  \
    HGLOBAL hDevNames;                 \
    HDC hDC;                           \
    DWORD Flags;                       \
    WORD nFromPage;                    \
    WORD nToPage;                      \
    WORD nMinPage;                     \
    WORD nMaxPage;                     \
    WORD nCopies;                      \
    HINSTANCE hInstance;               \
    LPARAM lCustData;                  \
    LPPRINTHOOKPROC lpfnPrintHook;     \
    LPSETUPHOOKPROC lpfnSetupHook;     \
    CSTR lpPrintTemplateName;          \
    CSTR lpSetupTemplateName;          \
    HGLOBAL hPrintTemplate;            \
    HGLOBAL hSetupTemplate;

typedef struct tagPDA {
    PLATFORM_PRINTDLG_FIELDS(LPCSTR)
} PRINTDLGA, *LPPRINTDLGA;
typedef struct tagPDW {
    PLATFORM_PRINTDLG_FIELDS(LPCWSTR)
} PRINTDLGW, *LPPRINTDLGW;
#undef PLATFORM_PRINTDLG_FIELDS
static_assert(sizeof(void*) != 8 || sizeof(PRINTDLGA) == 120);

// The names of a printer in one movable block: each offset counts characters from
// the block's start.
typedef struct tagDEVNAMES {
    WORD wDriverOffset;
    WORD wDeviceOffset;
    WORD wOutputOffset;
    WORD wDefault;
} DEVNAMES, *LPDEVNAMES;
#define DN_DEFAULTPRN 0x0001

#define PD_ALLPAGES 0x00000000
#define PD_SELECTION 0x00000001
#define PD_PAGENUMS 0x00000002
#define PD_NOSELECTION 0x00000004
#define PD_NOPAGENUMS 0x00000008
#define PD_COLLATE 0x00000010
#define PD_PRINTTOFILE 0x00000020
#define PD_PRINTSETUP 0x00000040
#define PD_NOWARNING 0x00000080
#define PD_RETURNDC 0x00000100
#define PD_RETURNIC 0x00000200
#define PD_RETURNDEFAULT 0x00000400
#define PD_SHOWHELP 0x00000800
#define PD_ENABLEPRINTHOOK 0x00001000
#define PD_ENABLESETUPHOOK 0x00002000
#define PD_ENABLEPRINTTEMPLATE 0x00004000
#define PD_ENABLESETUPTEMPLATE 0x00008000
#define PD_ENABLEPRINTTEMPLATEHANDLE 0x00010000
#define PD_ENABLESETUPTEMPLATEHANDLE 0x00020000
#define PD_USEDEVMODECOPIES 0x00040000
#define PD_USEDEVMODECOPIESANDCOLLATE 0x00040000
#define PD_DISABLEPRINTTOFILE 0x00080000
#define PD_HIDEPRINTTOFILE 0x00100000
#define PD_NONETWORKBUTTON 0x00200000
#define PD_CURRENTPAGE 0x00400000
#define PD_NOCURRENTPAGE 0x00800000

WINBASEAPI BOOL WINAPI PrintDlgA(LPPRINTDLGA pPD);
WINBASEAPI BOOL WINAPI PrintDlgW(LPPRINTDLGW pPD);

// ---- Errors -------------------------------------------------------------------------

#define CDERR_DIALOGFAILURE 0xFFFF
#define CDERR_GENERALCODES 0x0000
#define CDERR_STRUCTSIZE 0x0001
#define CDERR_INITIALIZATION 0x0002
#define CDERR_NOTEMPLATE 0x0003
#define CDERR_NOHINSTANCE 0x0004
#define CDERR_LOADSTRFAILURE 0x0005
#define CDERR_FINDRESFAILURE 0x0006
#define CDERR_LOADRESFAILURE 0x0007
#define CDERR_LOCKRESFAILURE 0x0008
#define CDERR_MEMALLOCFAILURE 0x0009
#define CDERR_MEMLOCKFAILURE 0x000A
#define CDERR_NOHOOK 0x000B
#define PDERR_PRINTERCODES 0x1000
#define PDERR_SETUPFAILURE 0x1001
#define PDERR_PARSEFAILURE 0x1002
#define PDERR_RETDEFFAILURE 0x1003
#define PDERR_LOADDRVFAILURE 0x1004
#define PDERR_GETDEVMODEFAIL 0x1005
#define PDERR_INITFAILURE 0x1006
#define PDERR_NODEVICES 0x1007
#define PDERR_NODEFAULTPRN 0x1008
#define PDERR_DNDMMISMATCH 0x1009
#define PDERR_CREATEICFAILURE 0x100A
#define PDERR_PRINTERNOTFOUND 0x100B
#define PDERR_DEFAULTDIFFERENT 0x100C
#define CFERR_CHOOSEFONTCODES 0x2000
#define FNERR_FILENAMECODES 0x3000
#define FNERR_SUBCLASSFAILURE 0x3001
#define FNERR_INVALIDFILENAME 0x3002
#define FNERR_BUFFERTOOSMALL 0x3003
#define CCERR_CHOOSECOLORCODES 0x5000

// The error of the calling thread's last common dialog, 0 when it succeeded or was
// cancelled.
WINBASEAPI DWORD WINAPI CommDlgExtendedError(void);

#ifdef UNICODE
typedef OPENFILENAMEW OPENFILENAME;
typedef LPOPENFILENAMEW LPOPENFILENAME;
typedef CHOOSECOLORW CHOOSECOLOR;
typedef LPCHOOSECOLORW LPCHOOSECOLOR;
typedef PRINTDLGW PRINTDLG;
typedef LPPRINTDLGW LPPRINTDLG;
#define OPENFILENAME_SIZE_VERSION_400 OPENFILENAME_SIZE_VERSION_400W
#define GetOpenFileName GetOpenFileNameW
#define GetSaveFileName GetSaveFileNameW
#define ChooseColor ChooseColorW
#define PrintDlg PrintDlgW
#else
typedef OPENFILENAMEA OPENFILENAME;
typedef LPOPENFILENAMEA LPOPENFILENAME;
typedef CHOOSECOLORA CHOOSECOLOR;
typedef LPCHOOSECOLORA LPCHOOSECOLOR;
typedef PRINTDLGA PRINTDLG;
typedef LPPRINTDLGA LPPRINTDLG;
#define OPENFILENAME_SIZE_VERSION_400 OPENFILENAME_SIZE_VERSION_400A
#define GetOpenFileName GetOpenFileNameA
#define GetSaveFileName GetSaveFileNameA
#define ChooseColor ChooseColorA
#define PrintDlg PrintDlgA
#endif
