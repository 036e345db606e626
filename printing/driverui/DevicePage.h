// The device page: the printer's serial number and firmware version as the
// language monitor stored them, and the sheet that shows the page.
#pragma once

#include <windows.h>
#include <winddiui.h>
#include <compstui.h>

// What the device page works on, from the sheet's INIT to its DESTROY.
struct DEVICEPAGEDATA {
    BOOL bApplied;
    HANDLE hPrinter;
    HINSTANCE hModule;
};

// The stored printer data are read into buffers of these sizes in bytes.
inline constexpr DWORD kFirmwareVersionBytes = 22;
inline constexpr DWORD kSerialNumberBytes = 34;

// The device page's dialog procedure.
INT_PTR CALLBACK DeviceDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);

// Makes the device page for the data (which stays the caller's).
HPROPSHEETPAGE CreateDevicePage(DEVICEPAGEDATA* pData);

// The printer's properties: with a window, the device sheet through the common
// property-sheet library (TRUE when it ended applied); without one, the printer's
// settings written back corrected.
extern "C" PLATFORM_API BOOL WINAPI PrinterProperties(HWND hWnd, HANDLE hPrinter);
