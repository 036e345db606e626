/*
 * Shows the printer's property sheet, a single page with the firmware version and serial number
 * that were stored for the printer. PrinterProperties hands DrvDevicePropertySheets to the common
 * property sheet UI in compstui.dll, which calls it once for each reason. The INIT call stores a
 * corrected device mode, allocates the page data and adds the page; DeviceDlgProc finds that data
 * through the page's lParam and marks it when the user applies. The DESTROY call turns the mark
 * into the result and frees the data. Without a parent window only the device mode is stored and
 * nothing is shown.
 */
#include "DevicePage.h"

#include <iterator>
#include <memory>

#include "AboutBox.h"
#include "DevMode.h"
#include "DriverUI.h"
#include "Language.h"
#include "ResourceIds.h"

namespace {

DEVICEPAGEDATA* PageData(HWND hDlg) {
    return reinterpret_cast<DEVICEPAGEDATA*>(GetWindowLongPtrW(hDlg, GWLP_USERDATA));
}

void ShowItem(HWND hDlg, int id, bool show) {
    if (HWND item = GetDlgItem(hDlg, id)) ShowWindow(item, show ? SW_SHOW : SW_HIDE);
}

void ShowDeviceInformation(HWND hDlg, HANDLE hPrinter) {
    // The monitor stores 8-bit text with its NUL; shown as wide text, cut to what
    // the stored sizes allow.
    WCHAR firmware[kFirmwareVersionBytes / sizeof(WCHAR)] = {};
    WCHAR serial[kSerialNumberBytes / sizeof(WCHAR)] = {};
    // Both texts must be readable: if either fails, neither is shown and the notice takes the
    // place of all four controls.
    const bool known =
        ReadPrinterDataText(hPrinter, u"FirmwareVersion", kFirmwareVersionBytes, firmware,
                            static_cast<DWORD>(std::size(firmware))) == ERROR_SUCCESS &&
        ReadPrinterDataText(hPrinter, u"SerialNumber", kSerialNumberBytes, serial,
                            static_cast<DWORD>(std::size(serial))) == ERROR_SUCCESS;
    ShowItem(hDlg, IDC_NO_INFORMATION, !known);
    for (int id : {IDC_FIRMWARE_LABEL, IDC_FIRMWARE_VALUE, IDC_SERIAL_LABEL, IDC_SERIAL_VALUE})
        ShowItem(hDlg, id, known);
    if (known) {
        SetDlgItemTextW(hDlg, IDC_FIRMWARE_VALUE, firmware);
        SetDlgItemTextW(hDlg, IDC_SERIAL_VALUE, serial);
    }
}

}  // namespace

INT_PTR CALLBACK DeviceDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    switch (uMsg) {
        case WM_INITDIALOG: {
            // A property page receives its PROPSHEETPAGEW here, and the lParam inside it is what
            // CreateDevicePage was given. The pointer is kept in the window's user data because
            // later messages do not bring it.
            const auto* page = reinterpret_cast<const PROPSHEETPAGEW*>(lParam);
            auto* data = page ? reinterpret_cast<DEVICEPAGEDATA*>(page->lParam) : nullptr;
            SetWindowLongPtrW(hDlg, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(data));
            ShowDeviceInformation(hDlg, data ? data->hPrinter : nullptr);
            return TRUE;
        }
        case WM_COMMAND:
            if (LOWORD(wParam) == IDC_ABOUT) ShowAboutBox(hDlg);
            return FALSE;
        case WM_NOTIFY: {
            const auto* header = reinterpret_cast<const NMHDR*>(lParam);
            if (!header) return FALSE;
            if (header->code == PSN_APPLY) {
                // A dialog procedure returns a notification's result through DWLP_MSGRESULT, and
                // TRUE tells the dialog manager to use it.
                SetWindowLongPtrW(hDlg, DWLP_MSGRESULT, PSNRET_NOERROR);
                if (DEVICEPAGEDATA* data = PageData(hDlg)) data->bApplied = TRUE;
                return TRUE;
            }
            // The only value this procedure writes to DWLP_MSGRESULT is PSNRET_NOERROR, which is
            // 0, and 0 lets the page lose the activation.
            return header->code == PSN_KILLACTIVE;
        }
        default:
            return FALSE;
    }
}

// The page only borrows `pData`, which must live as long as the page does. The local structure may
// go, since the system makes its own copy.
HPROPSHEETPAGE CreateDevicePage(DEVICEPAGEDATA* pData) {
    PROPSHEETPAGEW page{};
    page.dwSize = sizeof page;
    page.dwFlags = PSP_DEFAULT;
    page.hInstance = PivrelResourceModule();
    page.pszTemplate = MAKEINTRESOURCEW(GetRowResource(ROW_DEVICE_PAGE));
    page.pfnDlgProc = DeviceDlgProc;
    page.lParam = reinterpret_cast<LPARAM>(pData);
    return CreatePropertySheetPageW(&page);
}

LONG WINAPI DrvDevicePropertySheets(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam) {
    if (!pPSUIInfo) return -1;
    auto* header = reinterpret_cast<PDEVICEPROPERTYHEADER>(pPSUIInfo->lParamInit);
    if (!header) return -1;
    // UserData carries the page data from one call to the next; it is filled at the end of a
    // successful INIT.
    auto* data = reinterpret_cast<DEVICEPAGEDATA*>(pPSUIInfo->UserData);

    switch (pPSUIInfo->Reason) {
        case PROPSHEETUI_REASON_INIT: {
            PIVDEVMODE dm;
            // The printer's settings over the defaults are written back before the page appears,
            // so a printer without a device mode gets one. The outcome is not looked at: the page
            // is shown even if storing fails.
            LoadPrinterDevMode(header->hPrinter, &dm, FALSE);
            USaveDevMode(header->hPrinter, &dm);
            auto page = std::make_unique<DEVICEPAGEDATA>();
            page->bApplied = FALSE;
            page->hPrinter = header->hPrinter;
            page->hModule = PivrelResourceModule();
            HPROPSHEETPAGE hPage = CreateDevicePage(page.get());
            if (!hPage) return -1;
            if (!pPSUIInfo->pfnComPropSheet ||
                pPSUIInfo->pfnComPropSheet(pPSUIInfo->hComPropSheet, CPSFUNC_ADD_HPROPSHEETPAGE,
                                           reinterpret_cast<LPARAM>(hPage), 0) <= 0) {
                // A page that was not added still belongs to this code. Once added, it is the
                // sheet's to destroy.
                DestroyPropertySheetPage(hPage);
                return -1;
            }
            // Ownership passes to UserData only now; on the earlier returns the unique_ptr frees
            // the data. From here the DESTROY call has to do it.
            pPSUIInfo->UserData = reinterpret_cast<ULONG_PTR>(page.release());
            pPSUIInfo->Result = 0;
            return 1;
        }
        case PROPSHEETUI_REASON_GET_INFO_HEADER: {
            auto* info = reinterpret_cast<PPROPSHEETUI_INFO_HEADER>(lParam);
            if (!info) return -1;
            info->Flags = PSUIHDRF_PROPTITLE | PSUIHDRF_NOAPPLYNOW;
            info->pTitle = header->pszPrinterName;
            info->hInst = PivrelResourceModule();
            info->IconID = IDI_CPSUI_PRINTER;
            return 1;
        }
        case PROPSHEETUI_REASON_SET_RESULT: {
            auto* result = reinterpret_cast<PSETRESULT_INFO>(lParam);
            if (!result) return -1;
            pPSUIInfo->Result = static_cast<ULONG_PTR>(result->Result);
            return 1;
        }
        case PROPSHEETUI_REASON_DESTROY:
            // Replaces whatever SET_RESULT stored: 1 if the page received PSN_APPLY, else 0. The
            // mark has to be read before the data is deleted.
            pPSUIInfo->Result = data && data->bApplied ? 1 : 0;
            delete data;
            pPSUIInfo->UserData = 0;
            return 1;
        default:
            return -1;
    }
}

extern "C" PLATFORM_API BOOL WINAPI PrinterProperties(HWND hWnd, HANDLE hPrinter) {
    if (!hWnd) {
        PIVDEVMODE dm;
        LoadPrinterDevMode(hPrinter, &dm, FALSE);
        USaveDevMode(hPrinter, &dm);
        SetLastError(ERROR_SUCCESS);
        return TRUE;
    }
    HMODULE library = LoadLibraryW(u"compstui.dll");
    if (!library) return FALSE;
    auto show = reinterpret_cast<PFNCOMMONPROPERTYSHEETUIW>(
        reinterpret_cast<void*>(GetProcAddress(library, "CommonPropertySheetUIW")));
    // Stays 0, and the function returns FALSE, when the library lacks the entry point.
    DWORD result = 0;
    if (show) {
        DEVICEPROPERTYHEADER header{};
        header.cbSize = sizeof header;
        header.hPrinter = hPrinter;
        // The header can be a local because the call returns only after the sheet has closed; the
        // callback reads it through lParamInit each time. The library must stay loaded until then
        // too.
        show(hWnd, DrvDevicePropertySheets, reinterpret_cast<LPARAM>(&header), &result);
    }
    FreeLibrary(library);
    // Compared as signed, so that a negative code is not taken for success: 0xFFFFFFFF is -1 here,
    // but would be above 0 as a DWORD.
    return static_cast<LONG>(result) > 0;
}
