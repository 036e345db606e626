// CSetup: the order of the steps, the steps both families share, and the lists of
// the local printers.
#include "Setup.h"

#include <afxwin.h>

#include <algorithm>

#include "OSVersionInfo.h"

namespace {

// The command ended without error, yet the printer is not there.
constexpr DWORD kPrinterInstallationFailed = 1067;

// The null server name selects the local machine's spooler. LPTSTR is wide or 8-bit with the
// build, so each branch calls the function of the matching width.
BOOL SpoolerAddPort(HWND window, LPTSTR monitor) {
#ifdef UNICODE
    return AddPortW(nullptr, window, monitor);
#else
    return AddPortA(nullptr, window, monitor);
#endif
}

}  // namespace

#ifdef PRINTER_DESC_WIZARD_FORM
namespace {
// One function for all step objects of the process; while it is null, WriteLog drops the lines.
SetupLogFunction g_log = nullptr;
}  // namespace

CSetup::CSetup(CSetupSource* descriptions)
    : m_pDescriptions(descriptions), m_pNone(std::make_unique<CPrinterDesc>()) {}

void CSetup::SetLogFunction(SetupLogFunction log) { g_log = log; }

void CSetup::WriteLog(const CString& line) {
    if (g_log) g_log(line.GetString());
}

// Asks the list anew on each call, so a changed selection takes effect at the next step. The empty
// description replaces a null list or a null current entry, so callers may use the result without
// a null check.
CPrinterDesc* CSetup::Desc() const {
    CPrinterDesc* current = m_pDescriptions ? m_pDescriptions->GetCurrent() : nullptr;
    return current ? current : m_pNone.get();
}

CString CSetup::PortAddress() const {
    if (!m_pDescriptions) return {};
    CString host = m_pDescriptions->GetExtraText2();
    return host.IsEmpty() ? m_pDescriptions->GetAddress() : host;
}
#else
// The pointer is kept as it is and PortAddress dereferences it unchecked, so it must not be null.
CSetup::CSetup(CPrinterDesc* desc) : m_pDesc(desc) {}

CPrinterDesc* CSetup::Desc() const { return m_pDesc; }

CString CSetup::PortAddress() const {
    CString second = m_pDesc->GetExtraText2();
    return second.IsEmpty() ? m_pDesc->GetAddress() : second;
}
#endif

CSetup::~CSetup() = default;

HWND CSetup::MainWindow() {
    CWnd* main = AfxGetMainWnd();
    return main ? main->GetSafeHwnd() : nullptr;
}

void CSetup::LogStep(LPCTSTR step, DWORD r) {
    if (r == ERROR_SUCCESS)
        Log(_T("CSetup::Run() : %s SUCCEED\n"), step);
    else
        Log(_T("CSetup::Run() : %s failed. GetLastError() = %d\n"), step, static_cast<int>(r));
}

// Each step runs only while r is still ERROR_SUCCESS, so the first failure falls through to the
// end and its code is returned. The monitor comes before the port because LsAddPort names that
// monitor to the spooler. From Windows 2000 on, the INF step installs driver and printer together
// and the result is checked; earlier systems add the driver and then the printer that uses it.
DWORD CSetup::Run(CSetupError& error) {
    DWORD r = LsAddMonitor(error);
    LogStep(_T("LsAddMonitor()"), r);
    if (r == ERROR_SUCCESS) {
        r = LsAddPort(error);
        LogStep(_T("LsAddPort()"), r);
    }
    if (IsWin2000OrLater()) {
        if (r == ERROR_SUCCESS) r = LsLaunchInf(error);
        if (r == ERROR_SUCCESS) {
            std::vector<CString> names;
            // The list is filtered by the model name as driver name, so a printer with the right
            // name but another driver still counts as not installed.
            r = LsEnumPrinters(error, names, Desc()->GetPrinterModelName());
            const CString printer = Desc()->GetPrinterName();
            if (r != ERROR_SUCCESS) {
                Log(_T("CSetup::Run() : LsEnumPrinters() failed. GetLastError() = %d\n"),
                    static_cast<int>(r));
            } else if (std::find(names.begin(), names.end(), printer) == names.end()) {
                error.Set(_T("Run()"), kPrinterInstallationFailed,
                          _T("Printer installation failed"));
                r = kPrinterInstallationFailed;
                Log(_T("CSetup::Run() : %s. GetLastError() = %d\n"),
                    error.GetMessageText().GetString(), static_cast<int>(r));
            }
        }
    } else {
        if (r == ERROR_SUCCESS) {
            r = LsAddPrinterDriver(error);
            LogStep(_T("LsAddPrinterDriver()"), r);
        }
        if (r == ERROR_SUCCESS) {
            r = LsAddPrinter(error);
            LogStep(_T("LsAddPrinter()"), r);
        }
    }
    return r;
}

DWORD CSetup::LsEnumPrinters(CSetupError& error, std::vector<CString>& names,
                             LPCTSTR driverFilter) {
    names.clear();
    DWORD needed = 0, returned = 0;
    // The first call passes no buffer and just asks for the size, so ERROR_INSUFFICIENT_BUFFER is
    // the expected answer and any other error is real.
    if (!EnumPrinters(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &returned)) {
        DWORD code = GetLastError();
        if (code != ERROR_INSUFFICIENT_BUFFER) {
            error.Set(_T("CSetup::LsEnumPrinters()"), code, _T("EnumPrinters() failed"));
            LogFailure(_T("CSetup::LsEnumPrinters()"), error);
            return code;
        }
    }
    // No bytes needed means no local printers: success with an empty list.
    if (needed == 0) return ERROR_SUCCESS;
    std::vector<BYTE> buffer;
    // The steps report failures by code, so a failed allocation of the buffer is turned into one
    // here instead of leaving as an exception.
    try {
        buffer.assign(needed, 0);
    } catch (const std::bad_alloc&) {
        error.Set(_T("CSetup::LsEnumPrinters()"), ERROR_NOT_ENOUGH_MEMORY,
                  _T("Unable to allocate pBuffer. Required size = %d"), static_cast<int>(needed));
        LogFailure(_T("CSetup::LsEnumPrinters()"), error);
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    if (!EnumPrinters(PRINTER_ENUM_LOCAL, nullptr, 2, buffer.data(), needed, &needed, &returned)) {
        DWORD code = GetLastError();
        error.Set(_T("CSetup::LsEnumPrinters()"), code, _T("EnumPrinters() failed"));
        LogFailure(_T("CSetup::LsEnumPrinters()"), error);
        return code;
    }
    // The records lie at the front of the buffer and their strings further on in it. The count
    // must therefore come from returned, not from the byte size, and the buffer must outlive the
    // loop; names takes copies.
    const auto* printers = reinterpret_cast<const PRINTER_INFO_2*>(buffer.data());
    for (DWORD i = 0; i < returned; ++i) {
        const PRINTER_INFO_2& p = printers[i];
        if (!p.pPrinterName) continue;
        Log(_T("CSetup::LsEnumPrinters() : %s (%s)\n"), p.pPrinterName,
            p.pDriverName ? p.pDriverName : _T(""));
        // The comparison is case-sensitive. A printer without a driver name is dropped when a
        // filter is given and kept when there is none; the line above logs it either way.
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
    // No driver filter here: a name is taken whichever driver its printer uses. On failure the
    // caller's name stays unchanged, and the error record is set again under this step's name with
    // the same code.
    if (DWORD r = LsEnumPrinters(error, names); r != ERROR_SUCCESS) {
        error.Set(_T("CSetup::LsFindANameForThePrinter()"), r, _T("LsEnumPrinters() failed"));
        LogFailure(_T("CSetup::LsFindANameForThePrinter()"), error);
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

// The strings come by value because MONITOR_INFO_2 wants writable pointers, and GetBuffer on own
// copies supplies them.
DWORD CSetup::AddOneMonitor(CSetupError& error, CString name, CString environment, CString library,
                            LPCTSTR where) {
    MONITOR_INFO_2 info{name.GetBuffer(), environment.GetBuffer(), library.GetBuffer()};
    BOOL added = AddMonitor(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
    // The code is fetched before the buffers are released, so that no later call can overwrite the
    // thread's last error.
    DWORD code = added ? ERROR_SUCCESS : GetLastError();
    name.ReleaseBuffer();
    environment.ReleaseBuffer();
    library.ReleaseBuffer();
    // Either code means an earlier set-up left the monitor in place. Returning success lets Run go
    // on to the port, and the error record stays untouched.
    if (code == ERROR_ALREADY_EXISTS || code == ERROR_PRINT_MONITOR_ALREADY_INSTALLED) {
        Log(_T("%s : AddMonitor() returns %d. This is only a Warning\n"), where,
            static_cast<int>(code));
        return ERROR_SUCCESS;
    }
    if (code == ERROR_SUCCESS) return ERROR_SUCCESS;
    // The message lists file, environment and name, the reverse of the order in the structure
    // above.
    error.Set(_T("LsAddMonitor()"), code, _T("AddMonitor(%s, %s, %s)"), library.GetString(),
              environment.GetString(), name.GetString());
    LogFailure(where, error);
    return code;
}

DWORD CSetup::LsAddMonitor(CSetupError& error) {
    return AddOneMonitor(error, Desc()->GetMonitorName(), GetEnvironment(), GetMonitorDllName(),
                         _T("CSetup::LsAddMonitor()"));
}

DWORD CSetup::LsAddPort(CSetupError& error) {
    CString monitor = Desc()->GetMonitorName();
    HWND window = MainWindow();
    BOOL added = SpoolerAddPort(window, monitor.GetBuffer());
    DWORD code = added ? ERROR_SUCCESS : GetLastError();
    monitor.ReleaseBuffer();
    if (code == ERROR_PRINT_MONITOR_ALREADY_INSTALLED)
        Log(_T("CSetup::LsAddPort() : AddPort() returns ERROR_PRINT_MONITOR_ALREADY_INSTALLED. ")
            _T("This is only a Warning\n"));
    if (code == ERROR_SUCCESS || code == ERROR_PRINT_MONITOR_ALREADY_INSTALLED)
        return ERROR_SUCCESS;
    // The handle is cut to 32 bits because %08x reads an unsigned int; a 64-bit argument would not
    // match the format.
    error.Set(_T("LsAddPort()"), code, _T("AddPort(NULL, 0x%08x, %s)"),
              static_cast<unsigned>(reinterpret_cast<uintptr_t>(window)), monitor.GetString());
    LogFailure(_T("CSetup::LsAddPort()"), error);
    return code;
}
