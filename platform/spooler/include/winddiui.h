// The printer-driver user-interface interface: what the spooler and applications
// ask of a driver's UI library (its "Configuration File"), the structures that
// cross it, and the calls of the spooler that reach that library.
//
// Where this layer departs from Windows:
// - DocumentPropertiesW, DeviceCapabilitiesW and GetPrinterDriverW are declared
//   here rather than with the rest of the spooler; their A forms are not provided.
// - DocumentPropertiesW calls the library's DrvDocumentProperties when it exports
//   one, and otherwise DrvDocumentPropertySheets without property-sheet
//   information (the prompt flag is then not honoured).
// - The printer's device mode is the one the spooler keeps (see win32/spooler.h):
//   the per-user one and the global one are the same.
#pragma once

#include "windows.h"

// The device mode (DEVMODE) comes with the drawing part of the layer (win32/gdi.h).

#ifndef DMBIN_CASSETTE
#define DMBIN_UPPER 1
#define DMBIN_ONLYONE 1
#define DMBIN_LOWER 2
#define DMBIN_MIDDLE 3
#define DMBIN_MANUAL 4
#define DMBIN_ENVELOPE 5
#define DMBIN_ENVMANUAL 6
#define DMBIN_AUTO 7
#define DMBIN_TRACTOR 8
#define DMBIN_SMALLFMT 9
#define DMBIN_LARGEFMT 10
#define DMBIN_LARGECAPACITY 11
#define DMBIN_CASSETTE 14
#define DMBIN_FORMSOURCE 15
#define DMBIN_USER 256

#define DMRES_DRAFT (-1)
#define DMRES_LOW (-2)
#define DMRES_MEDIUM (-3)
#define DMRES_HIGH (-4)

#define DMTT_BITMAP 1
#define DMTT_DOWNLOAD 2
#define DMTT_SUBDEV 3
#define DMTT_DOWNLOAD_OUTLINE 4

#define DMMEDIA_STANDARD 1
#define DMMEDIA_TRANSPARENCY 2
#define DMMEDIA_GLOSSY 3
#define DMMEDIA_USER 256

#define DMPAPER_LETTER 1
#define DMPAPER_A4 9
#define DMPAPER_USER 256
#endif

// DocumentProperties modes.
#ifndef DM_UPDATE
#define DM_UPDATE 1
#define DM_COPY 2
#define DM_PROMPT 4
#define DM_MODIFY 8
#define DM_IN_BUFFER DM_MODIFY
#define DM_IN_PROMPT DM_PROMPT
#define DM_OUT_BUFFER DM_COPY
#define DM_OUT_DEFAULT DM_UPDATE
#endif
// Further mode bits a driver's UI receives.
#define DM_ADVANCED 0x10
#define DM_NOPERMISSION 0x20
#define DM_USER_DEFAULT 0x40

// ---- device capabilities --------------------------------------------------------
#define DC_FIELDS 1
#define DC_PAPERS 2
#define DC_PAPERSIZE 3
#define DC_MINEXTENT 4
#define DC_MAXEXTENT 5
#define DC_BINS 6
#define DC_DUPLEX 7
#define DC_SIZE 8
#define DC_EXTRA 9
#define DC_VERSION 10
#define DC_DRIVER 11
#define DC_BINNAMES 12
#define DC_ENUMRESOLUTIONS 13
#define DC_FILEDEPENDENCIES 14
#define DC_TRUETYPE 15
#define DC_PAPERNAMES 16
#define DC_ORIENTATION 17
#define DC_COPIES 18
#define DC_BINADJUST 19
#define DC_EMF_COMPLIANT 20
#define DC_DATATYPE_PRODUCED 21
#define DC_COLLATE 22
#define DC_MANUFACTURER 23
#define DC_MODEL 24
#define DC_PERSONALITY 25
#define DC_PRINTRATE 26
#define DC_PRINTRATEUNIT 27
#define DC_PRINTERMEM 28
#define DC_MEDIAREADY 29
#define DC_STAPLE 30
#define DC_PRINTRATEPPM 31
#define DC_COLORDEVICE 32
#define DC_NUP 33
#define DC_MEDIATYPENAMES 34
#define DC_MEDIATYPES 35

// DrvConvertDevMode modes.
#define CDM_CONVERT 0x01
#define CDM_CONVERT351 0x02
#define CDM_DRIVER_DEFAULT 0x04

// DrvDocumentEvent answers.
#define DOCUMENTEVENT_FAILURE (-1)
#define DOCUMENTEVENT_UNSUPPORTED 0
#define DOCUMENTEVENT_SUCCESS 1

// ---- the common property-sheet interface ------------------------------------------
// The records, reasons and callback functions a driver's sheet function uses are
// the common property-sheet library's own.
#include <compstui.h>

// The library's entry points as a driver's UI loads them by name.
typedef LONG(WINAPI* PFN_CommonPropertySheetUIW)(HWND hWndOwner, PFNPROPSHEETUI pfnPropSheetUI,
                                                 LPARAM lParam, LPDWORD pResult);
typedef ULONG_PTR(WINAPI* PFN_GetCPSUIUserData)(HWND hDlg);
typedef BOOL(WINAPI* PFN_SetCPSUIUserData)(HWND hDlg, ULONG_PTR CPSUIUserData);

// ---- what the spooler hands a driver's UI -------------------------------------------
typedef struct _DOCUMENTPROPERTYHEADER {
    WORD cbSize;
    WORD Reserved;
    HANDLE hPrinter;
    LPWSTR pszPrinterName;
    PDEVMODEW pdmIn;
    PDEVMODEW pdmOut;
    DWORD cbOut;
    DWORD fMode;
} DOCUMENTPROPERTYHEADER, *PDOCUMENTPROPERTYHEADER;

#define DPS_NOPERMISSION 0x0001

typedef struct _DEVICEPROPERTYHEADER {
    WORD cbSize;
    WORD Flags;
    HANDLE hPrinter;
    LPWSTR pszPrinterName;
} DEVICEPROPERTYHEADER, *PDEVICEPROPERTYHEADER;

typedef struct _DEVQUERYPRINT_INFO {
    WORD cbSize;
    WORD Level;
    HANDLE hPrinter;
    DEVMODEW* pDevMode;
    LPWSTR pszErrorStr;
    DWORD cchErrorStr;
    DWORD cchNeeded;
} DEVQUERYPRINT_INFO, *PDEVQUERYPRINT_INFO;

// ---- the entry points a driver's UI library exports ----------------------------------
// Declared for the library that defines them (exported from it) and as the
// types the spooler looks them up by.
#define DRVUIAPI extern "C" PLATFORM_API

DRVUIAPI LONG WINAPI DrvDocumentPropertySheets(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam);
DRVUIAPI LONG WINAPI DrvDevicePropertySheets(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam);
DRVUIAPI LONG WINAPI DrvDocumentProperties(HWND hWnd, HANDLE hPrinter, LPWSTR pszPrinterName,
                                           PDEVMODEW pdmOutput, PDEVMODEW pdmInput, DWORD fMode);
DRVUIAPI DWORD WINAPI DrvDeviceCapabilities(HANDLE hPrinter, LPWSTR pDeviceName, WORD iDevCap,
                                            VOID* pvOutput, PDEVMODEW pDevMode);
DRVUIAPI BOOL WINAPI DrvConvertDevMode(LPWSTR pPrinterName, PDEVMODEW pdmIn, PDEVMODEW pdmOut,
                                       PLONG pcbNeeded, DWORD fMode);
DRVUIAPI BOOL WINAPI DevQueryPrintEx(PDEVQUERYPRINT_INFO pDQPInfo);
DRVUIAPI INT WINAPI DrvDocumentEvent(HANDLE hPrinter, HDC hdc, INT iEsc, ULONG cbIn, PVOID pvIn,
                                     ULONG cbOut, PVOID pvOut);
DRVUIAPI BOOL WINAPI DrvUpgradePrinter(DWORD Level, LPBYTE pDriverUpgradeInfo);

typedef LONG(WINAPI* PFN_DrvDocumentPropertySheets)(PPROPSHEETUI_INFO, LPARAM);
typedef LONG(WINAPI* PFN_DrvDocumentProperties)(HWND, HANDLE, LPWSTR, PDEVMODEW, PDEVMODEW, DWORD);
typedef DWORD(WINAPI* PFN_DrvDeviceCapabilities)(HANDLE, LPWSTR, WORD, VOID*, PDEVMODEW);
typedef BOOL(WINAPI* PFN_DrvConvertDevMode)(LPWSTR, PDEVMODEW, PDEVMODEW, PLONG, DWORD);
typedef BOOL(WINAPI* PFN_DevQueryPrintEx)(PDEVQUERYPRINT_INFO);

// ---- the spooler's calls that reach the driver's UI -----------------------------------
// The printer's driver (levels 1 and 3). pEnvironment null or "Windows NT x86".
WINBASEAPI BOOL WINAPI GetPrinterDriverW(HANDLE hPrinter, LPWSTR pEnvironment, DWORD Level,
                                         LPBYTE pDriverInfo, DWORD cbBuf, LPDWORD pcbNeeded);
// Opens pDeviceName and asks its driver's UI (DrvDeviceCapabilities). A printer
// that does not open, or a driver UI that does not load: -1 with the last error.
WINBASEAPI int WINAPI DeviceCapabilitiesW(LPCWSTR pDevice, LPCWSTR pPort, WORD fwCapability,
                                          LPWSTR pOutput, const DEVMODEW* pDevMode);
// Asks hPrinter's driver UI. A driver UI that does not load: -1 with the last error.
WINBASEAPI LONG WINAPI DocumentPropertiesW(HWND hWnd, HANDLE hPrinter, LPWSTR pDeviceName,
                                           PDEVMODEW pDevModeOutput, PDEVMODEW pDevModeInput,
                                           DWORD fMode);

#ifdef UNICODE
#define GetPrinterDriver GetPrinterDriverW
#define DeviceCapabilities DeviceCapabilitiesW
#define DocumentProperties DocumentPropertiesW
#endif
