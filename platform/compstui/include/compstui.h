// The common property-sheet library ("compstui.dll"): a printer driver hands it a
// function that it calls with reasons (INIT, GET_INFO_HEADER, SET_RESULT,
// DESTROY); the function adds its pages through the callback it is given, and the
// library shows them as one modal property sheet. The library is loaded at run
// time by name (LoadLibrary("compstui.dll")), so a program that uses it links
// nothing: only these declarations.
//
// Where this layer departs from Windows:
// - Only the page calls drivers make are carried out: CPSFUNC_ADD_HPROPSHEETPAGE,
//   CPSFUNC_ADD_PROPSHEETPAGEW, CPSFUNC_ADD_PFNPROPSHEETUIW, CPSFUNC_GET_PAGECOUNT
//   and CPSFUNC_SET_RESULT. Every other function answers
//   ERR_CPSUI_FUNCTION_NOT_IMPLEMENTED; the library's own option pages
//   (CPSFUNC_ADD_PCOMPROPSHEETUI*, OPTITEM trees) are not built.
// - No icon is shown (the header's icon is accepted); the caption is the header's
//   title, with " Properties" after it for PSUIHDRF_PROPTITLE.
// - GetCPSUIUserData/SetCPSUIUserData work on any dialog window (a property of the
//   window), not only on pages the library created.
// - PROPSHEETUI_REASON_DESTROY's lParam is nonzero when the sheet ended with OK
//   (or an Apply that was not cancelled afterwards), zero otherwise; *pResult is
//   the top-level function's Result after DESTROY.
#pragma once

#include "prsht.h"
#include "win32/types.h"

#ifndef PLATFORM_COMPSTUI_DEFINED
#define PLATFORM_COMPSTUI_DEFINED

typedef LONG_PTR(CALLBACK* PFNCOMPROPSHEET)(HANDLE hComPropSheet, UINT Function, LPARAM lParam1,
                                            LPARAM lParam2);

typedef struct _PROPSHEETUI_INFO {
    WORD cbSize;
    WORD Version;
    WORD Flags;
    WORD Reason;
    HANDLE hComPropSheet;
    PFNCOMPROPSHEET pfnComPropSheet;
    LPARAM lParamInit;
    ULONG_PTR UserData;
    ULONG_PTR Result;
} PROPSHEETUI_INFO, *PPROPSHEETUI_INFO;

typedef LONG(CALLBACK* PFNPROPSHEETUI)(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam);

#define PROPSHEETUI_INFO_VERSION 0x0100

#define PROPSHEETUI_REASON_INIT 0
#define PROPSHEETUI_REASON_GET_INFO_HEADER 1
#define PROPSHEETUI_REASON_DESTROY 2
#define PROPSHEETUI_REASON_SET_RESULT 3
#define PROPSHEETUI_REASON_GET_ICON 4
#define PROPSHEETUI_REASON_BEFORE_INIT 5

// GET_INFO_HEADER's lParam. pTitle is read in the width of the function that
// showed the sheet (CommonPropertySheetUIW: UTF-16).
typedef struct _PROPSHEETUI_INFO_HEADER {
    WORD cbSize;
    WORD Flags;
#ifdef UNICODE
    LPWSTR pTitle;
#else
    LPSTR pTitle;
#endif
    HWND hWndParent;
    HINSTANCE hInst;
    union {
        HICON hIcon;
        ULONG_PTR IconID;
    };
} PROPSHEETUI_INFO_HEADER, *PPROPSHEETUI_INFO_HEADER;

// SET_RESULT's lParam: which group reports (hSetResult) and what.
typedef struct _SETRESULT_INFO {
    WORD cbSize;
    WORD wReserved;
    HANDLE hSetResult;
    LRESULT Result;
} SETRESULT_INFO, *PSETRESULT_INFO;

#define PSUIINFO_UNICODE 0x0001
#define MAX_PROPSHEETUI_REASON_INDEX 5

#define PSUIHDRF_OBSOLETE 0x0001
#define PSUIHDRF_NOAPPLYNOW 0x0002
#define PSUIHDRF_PROPTITLE 0x0004
#define PSUIHDRF_USEHICON 0x0008
#define PSUIHDRF_DEFTITLE 0x0010
#define PSUIHDRF_EXACT_PTITLE 0x0020

#define CPSFUNC_ADD_HPROPSHEETPAGE 0
#define CPSFUNC_ADD_PROPSHEETPAGEW 1
#define CPSFUNC_ADD_PCOMPROPSHEETUIA 2
#define CPSFUNC_ADD_PCOMPROPSHEETUIW 3
#define CPSFUNC_ADD_PFNPROPSHEETUIA 4
#define CPSFUNC_ADD_PFNPROPSHEETUIW 5
#define CPSFUNC_DELETE_HCOMPROPSHEET 6
#define CPSFUNC_SET_HSTARTPAGE 7
#define CPSFUNC_GET_PAGECOUNT 8
#define CPSFUNC_SET_RESULT 9
#define CPSFUNC_GET_HPSUIPAGES 10
#define CPSFUNC_LOAD_CPSUI_STRINGA 11
#define CPSFUNC_LOAD_CPSUI_STRINGW 12
#define CPSFUNC_LOAD_CPSUI_ICON 13
#define CPSFUNC_GET_PFNPROPSHEETUI_ICON 14
#define CPSFUNC_ADD_PROPSHEETPAGEA 15
#define CPSFUNC_INSERT_PSUIPAGEA 16
#define CPSFUNC_INSERT_PSUIPAGEW 17
#define CPSFUNC_SET_PSUIPAGE_TITLEA 18
#define CPSFUNC_SET_PSUIPAGE_TITLEW 19
#define CPSFUNC_SET_PSUIPAGE_ICON 20
#define CPSFUNC_SET_DATABLOCK 21
#define CPSFUNC_QUERY_DATABLOCK 22
#define CPSFUNC_SET_DMPUB_HIDEBITS 23
#define CPSFUNC_IGNORE_CPSUI_PSN_APPLY 24
#define CPSFUNC_DO_APPLY_CPSUI 25
#define CPSFUNC_SET_FUSION_CONTEXT 26
#define MAX_CPSFUNC_INDEX 26

#ifdef UNICODE
#define CPSFUNC_ADD_PROPSHEETPAGE CPSFUNC_ADD_PROPSHEETPAGEW
#define CPSFUNC_ADD_PCOMPROPSHEETUI CPSFUNC_ADD_PCOMPROPSHEETUIW
#define CPSFUNC_ADD_PFNPROPSHEETUI CPSFUNC_ADD_PFNPROPSHEETUIW
#else
#define CPSFUNC_ADD_PROPSHEETPAGE CPSFUNC_ADD_PROPSHEETPAGEA
#define CPSFUNC_ADD_PCOMPROPSHEETUI CPSFUNC_ADD_PCOMPROPSHEETUIA
#define CPSFUNC_ADD_PFNPROPSHEETUI CPSFUNC_ADD_PFNPROPSHEETUIA
#endif

// The sheet's results.
#define CPSUI_CANCEL 0
#define CPSUI_OK 1
#define CPSUI_RESTARTWINDOWS 2
#define CPSUI_REBOOTSYSTEM 3

// Failures of CommonPropertySheetUI and of the callback's functions.
#define ERR_CPSUI_GETLASTERROR -1
#define ERR_CPSUI_ALLOCMEM_FAILED -2
#define ERR_CPSUI_INVALID_PDATA -3
#define ERR_CPSUI_INVALID_LPARAM -4
#define ERR_CPSUI_NULL_HINST -5
#define ERR_CPSUI_NULL_CALLERNAME -6
#define ERR_CPSUI_NULL_OPTITEMNAME -7
#define ERR_CPSUI_NO_PROPSHEETPAGE -8
#define ERR_CPSUI_TOO_MANY_PROPSHEETPAGES -9
#define ERR_CPSUI_CREATEPROPPAGE_FAILED -10
#define ERR_CPSUI_FUNCTION_NOT_IMPLEMENTED -9999
#define ERR_CPSUI_INTERNAL_ERROR -10000

// The library's icons by number (PROPSHEETUI_INFO_HEADER.IconID).
#define IDI_CPSUI_ICONID_FIRST 64000
#define IDI_CPSUI_PRINTER 64065

// The library's entry points, as a loader finds them with GetProcAddress.
typedef LONG(WINAPI* PFNCOMMONPROPERTYSHEETUIW)(HWND hWndOwner, PFNPROPSHEETUI pfnPropSheetUI,
                                                LPARAM lParam, LPDWORD pResult);
typedef ULONG_PTR(WINAPI* PFNGETCPSUIUSERDATA)(HWND hDlg);
typedef BOOL(WINAPI* PFNSETCPSUIUSERDATA)(HWND hDlg, ULONG_PTR CPSUIUserData);

#ifdef COMPSTUI_BUILDING
#define COMPSTUIAPI extern "C" __attribute__((visibility("default")))
#else
#define COMPSTUIAPI extern "C"
#endif

// Shows the sheet: runs pfnPropSheetUI with INIT (lParam as lParamInit), then
// GET_INFO_HEADER, shows the pages modally, and ends with DESTROY. Returns
// CPSUI_OK or CPSUI_CANCEL as the sheet ended, or an ERR_CPSUI_* value
// (ERR_CPSUI_GETLASTERROR when the function refused INIT,
// ERR_CPSUI_NO_PROPSHEETPAGE when it added none).
COMPSTUIAPI LONG WINAPI CommonPropertySheetUIW(HWND hWndOwner, PFNPROPSHEETUI pfnPropSheetUI,
                                               LPARAM lParam, LPDWORD pResult);
// The value kept for a page's dialog window (0 when none); FALSE/0 with
// ERROR_INVALID_WINDOW_HANDLE for a window that does not exist.
COMPSTUIAPI ULONG_PTR WINAPI GetCPSUIUserData(HWND hDlg);
COMPSTUIAPI BOOL WINAPI SetCPSUIUserData(HWND hDlg, ULONG_PTR CPSUIUserData);

#ifdef UNICODE
#define CommonPropertySheetUI CommonPropertySheetUIW
#endif

#endif  // PLATFORM_COMPSTUI_DEFINED
