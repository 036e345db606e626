// Pivrel's driver-interface core: the model of a printer, the page data of the
// document sheet, the common property-sheet library while a sheet is open, and
// the seams where the property pages and their resources plug in.
#pragma once

#include <windows.h>
#include <prsht.h>

#include "DevMode.h"

// Model codes of the printers the driver serves; any other driver name is 0.
inline constexpr int kModelUnknown = 0;
inline constexpr int kModelAlpha = 1;
inline constexpr int kModelBeta = 2;
inline constexpr int kModelGamma = 4;

// The model code of the printer, from its driver's name (compared exactly).
int GetVeskModel(HANDLE hPrinter);
// The model code of a driver name.
int ModelOfDriverName(LPCWSTR driverName);

// The library's own module handle (kept when it is loaded).
HINSTANCE GetDriverModule();

// What the document page works on, from the sheet's INIT to its DESTROY.
struct DOCUMENTPAGEDATA {
    PIVDEVMODE devMode;  // the working device mode
    HANDLE hPrinter;
    WCHAR szPrinterName[CCHDEVICENAME];
    BOOL bApplied;
    HINSTANCE hModule;
    BOOL bNoPermission;
    PDEVMODEW pdmOut;  // the caller's output, or null
    DWORD cbOut;       // its size in bytes: nothing is written beyond it
};

// The working device mode to the caller's output, when there is one that holds it.
BOOL CopyPageDevModeOut(const DOCUMENTPAGEDATA& data);

// The common property-sheet library with the three entry points the driver uses,
// loaded while a document sheet is open.
struct CommonPropertySheetLibrary {
    HMODULE hModule = nullptr;
    PFN_CommonPropertySheetUIW pfnCommonPropertySheetUIW = nullptr;
    PFN_GetCPSUIUserData pfnGetCPSUIUserData = nullptr;
    PFN_SetCPSUIUserData pfnSetCPSUIUserData = nullptr;
};
CommonPropertySheetLibrary& CpsuiLibrary();
// Loads the library once and looks up each entry point not yet known; TRUE when
// all of them are there.
BOOL LoadCpsuiLibrary();
// Frees the library and forgets its entry points.
void UnloadCpsuiLibrary();

// The printer data that the language monitor stores as 8-bit text, as terminated
// wide text in `out` (of `cchOut` characters, at least 1). The stored bytes are
// read up to their first NUL or their end and converted through the ANSI code
// page; text that does not fit is cut. The GetPrinterData error code, 0 on success.
DWORD ReadPrinterDataText(HANDLE hPrinter, LPCWSTR valueName, DWORD cbStored, LPWSTR out,
                          DWORD cchOut);

// ---- provided by the property pages ---------------------------------------------
// Resource rows of the texts the core answers with.
inline constexpr UINT kRowFirstPrintModeName = 3;  // rows 3 to 8: paper codes 257 to 262
inline constexpr UINT kRowBinName = 9;

// The pages define these; while they are not linked in, the core answers with
// the English texts and cannot make a document page.
// The row's text in the UI language (rows 3 to 9).
LPCWSTR GetResourceText(UINT row) __attribute__((weak));
// Chooses the UI language when the library is loaded.
void SelectUiLanguage(HINSTANCE hModule) __attribute__((weak));
// Makes the document page for the data (which stays the caller's).
HPROPSHEETPAGE CreateDocumentPage(DOCUMENTPAGEDATA* pData) __attribute__((weak));

// A row's text: the pages' when present, else the English form.
LPCWSTR ResourceText(UINT row);
