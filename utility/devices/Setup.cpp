// CSetup: the order of the steps, the steps both families share, and the lists of
// the local printers.
#include "Setup.h"

#include <afxwin.h>

#include <algorithm>

#include "OSVersionInfo.h"

namespace {

// The command ended without error, yet the printer is not there.
constexpr DWORD kPrinterInstallationFailed = 1067;

BOOL SpoolerAddPort(HWND window, LPTSTR monitor) {
#ifdef UNICODE
    return AddPortW(nullptr, window, monitor);
#else
    return AddPortA(nullptr, window, monitor);
#endif
}

}  // namespace

CSetup::CSetup(CPrinterDesc* desc) : m_pDesc(desc) {}

CSetup::~CSetup() = default;

HWND CSetup::MainWindow() {
    CWnd* main = AfxGetMainWnd();
    return main ? main->GetSafeHwnd() : nullptr;
}

CString CSetup::PortAddress() const {
    CString second = m_pDesc->GetExtraText2();
    return second.IsEmpty() ? m_pDesc->GetAddress() : second;
}

DWORD CSetup::Run(CSetupError& error) {
    DWORD r = LsAddMonitor(error);
    if (r == ERROR_SUCCESS) r = LsAddPort(error);
    if (IsWin2000OrLater()) {
        if (r == ERROR_SUCCESS) r = LsLaunchInf(error);
        if (r == ERROR_SUCCESS) {
            std::vector<CString> names;
            r = LsEnumPrinters(error, names, m_pDesc->GetPrinterModelName());
            const CString printer = m_pDesc->GetPrinterName();
            if (r == ERROR_SUCCESS &&
                std::find(names.begin(), names.end(), printer) == names.end()) {
                error.Set(_T("Run()"), kPrinterInstallationFailed,
                          _T("Printer installation failed"));
                r = kPrinterInstallationFailed;
            }
        }
    } else {
        if (r == ERROR_SUCCESS) r = LsAddPrinterDriver(error);
        if (r == ERROR_SUCCESS) r = LsAddPrinter(error);
    }
    return r;
}

DWORD CSetup::LsEnumPrinters(CSetupError& error, std::vector<CString>& names,
                             LPCTSTR driverFilter) {
    names.clear();
    DWORD needed = 0, returned = 0;
    if (!EnumPrinters(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &returned)) {
        DWORD code = GetLastError();
        if (code != ERROR_INSUFFICIENT_BUFFER) {
            error.Set(_T("CSetup::LsEnumPrinters()"), code, _T("EnumPrinters() failed"));
            return code;
        }
    }
    if (needed == 0) return ERROR_SUCCESS;
    std::vector<BYTE> buffer;
    try {
        buffer.assign(needed, 0);
    } catch (const std::bad_alloc&) {
        error.Set(_T("CSetup::LsEnumPrinters()"), ERROR_NOT_ENOUGH_MEMORY,
                  _T("Unable to allocate pBuffer. Required size = %d"), static_cast<int>(needed));
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    if (!EnumPrinters(PRINTER_ENUM_LOCAL, nullptr, 2, buffer.data(), needed, &needed, &returned)) {
        DWORD code = GetLastError();
        error.Set(_T("CSetup::LsEnumPrinters()"), code, _T("EnumPrinters() failed"));
        return code;
    }
    const auto* printers = reinterpret_cast<const PRINTER_INFO_2*>(buffer.data());
    for (DWORD i = 0; i < returned; ++i) {
        const PRINTER_INFO_2& p = printers[i];
        if (!p.pPrinterName) continue;
        if (driverFilter && (!p.pDriverName || CString(p.pDriverName) != CString(driverFilter)))
            continue;
        names.emplace_back(p.pPrinterName);
    }
    return ERROR_SUCCESS;
}

bool CSetup::LsPrinterExists(LPCTSTR printerName) {
    CSetupError ignored;
    std::vector<CString> names;
    if (!printerName || LsEnumPrinters(ignored, names) != ERROR_SUCCESS) return false;
    return std::find(names.begin(), names.end(), CString(printerName)) != names.end();
}

DWORD CSetup::FindName(CSetupError& error, CString& name, LPCTSTR baseName, bool copySuffix) {
    std::vector<CString> names;
    if (DWORD r = LsEnumPrinters(error, names); r != ERROR_SUCCESS) {
        error.Set(_T("CSetup::LsFindANameForThePrinter()"), r, _T("LsEnumPrinters() failed"));
        return r;
    }
    CString candidate = baseName;
    // Among n + 1 candidates one is free when n printers are listed.
    for (int n = 1; std::find(names.begin(), names.end(), candidate) != names.end(); ++n) {
        if (copySuffix)
            candidate.Format(_T("%s (%s %d)"), baseName, _T("Copy"), n);
        else
            candidate.Format(_T("%s (%d)"), baseName, n);
    }
    name = candidate;
    return ERROR_SUCCESS;
}

DWORD CSetup::LsFindANameForThePrinter(CSetupError& error, CString& name, LPCTSTR baseName) {
    return FindName(error, name, baseName, true);
}

DWORD CSetup::LsAddMonitor(CSetupError& error) {
    CString name = m_pDesc->GetMonitorName();
    CString environment = GetEnvironment();
    CString library = GetMonitorDllName();
    MONITOR_INFO_2 info{name.GetBuffer(), environment.GetBuffer(), library.GetBuffer()};
    BOOL added = AddMonitor(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
    DWORD code = added ? ERROR_SUCCESS : GetLastError();
    name.ReleaseBuffer();
    environment.ReleaseBuffer();
    library.ReleaseBuffer();
    if (code == ERROR_SUCCESS || code == ERROR_ALREADY_EXISTS ||
        code == ERROR_PRINT_MONITOR_ALREADY_INSTALLED)
        return ERROR_SUCCESS;
    error.Set(_T("LsAddMonitor()"), code, _T("AddMonitor(%s, %s, %s)"), library.GetString(),
              environment.GetString(), name.GetString());
    return code;
}

DWORD CSetup::LsAddPort(CSetupError& error) {
    CString monitor = m_pDesc->GetMonitorName();
    HWND window = MainWindow();
    BOOL added = SpoolerAddPort(window, monitor.GetBuffer());
    DWORD code = added ? ERROR_SUCCESS : GetLastError();
    monitor.ReleaseBuffer();
    if (code == ERROR_SUCCESS || code == ERROR_PRINT_MONITOR_ALREADY_INSTALLED)
        return ERROR_SUCCESS;
    error.Set(_T("LsAddPort()"), code, _T("AddPort(NULL, 0x%08x, %s)"),
              static_cast<unsigned>(reinterpret_cast<uintptr_t>(window)), monitor.GetString());
    return code;
}
