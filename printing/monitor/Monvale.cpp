/*
 * Connects the spooler's C-style callbacks to CLanguageMonitor objects. A successful open creates
 * one object and hands its address out as the port handle; the later callbacks cast that handle
 * back, look up the object's port and forward the call, until the close deletes the object. Two
 * entry functions publish these callbacks: one returns the address of a static table, the other
 * fills a table the caller owns. The callbacks keep no state between calls outside the objects, so
 * a handle must come from an open here and must not be used after its close.
 */
#include "Monvale.h"

#include <tchar.h>

#include "LanguageMonitor.h"
#include "MonitorTrace.h"

namespace {

// The cast cannot check anything: it holds only for a CLanguageMonitor pointer stored by one of
// the open functions. A null handle stays null, which is what the callers test for.
CLanguageMonitor* MonitorOf(HANDLE hPort) { return static_cast<CLanguageMonitor*>(hPort); }

// Returns FALSE so that a caller can set the error and leave in one statement; the open functions
// use it for a null pHandle too.
BOOL BadHandle() {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

BOOL WINAPI MonvaleOpenPortEx(HANDLE hMonitor, HANDLE hMonitorPort, LPWSTR pPortName,
                              LPWSTR pPrinterName, PHANDLE pHandle, LPMONITOR2 pMonitor2) {
    MonitorTrace(_T("MonvaleOpenPortEx\n"));
    if (pHandle == nullptr) return BadHandle();
    auto* pMonitor = new CLanguageMonitor;
    BOOL result =
        pMonitor->OpenPortEx(hMonitor, hMonitorPort, pPortName, pPrinterName, pHandle, pMonitor2);
    if (!result) {
        // The spooler never closes a port whose open failed: nobody else would free it.
        DWORD error = GetLastError();
        // The destructor may make system calls that change the thread's last error, so the error
        // of the open is read before it and put back after it.
        delete pMonitor;
        *pHandle = nullptr;
        SetLastError(error);
        return FALSE;
    }
    *pHandle = pMonitor;
    return TRUE;
}

// This form has no monitor handles to pass, and its MONITOR table selects the other OpenPortEx
// overload. Ownership and failure handling match MonvaleOpenPortEx.
BOOL WINAPI MonvaleOpenPortExW9x(LPWSTR pPortName, LPWSTR pPrinterName, PHANDLE pHandle,
                                 LPMONITOR pMonitor9x) {
    MonitorTrace(_T("MonvaleOpenPortExW9x\n"));
    if (pHandle == nullptr) return BadHandle();
    auto* pMonitor = new CLanguageMonitor;
    BOOL result = pMonitor->OpenPortEx(pPortName, pPrinterName, pHandle, pMonitor9x);
    if (!result) {
        DWORD error = GetLastError();
        delete pMonitor;
        *pHandle = nullptr;
        SetLastError(error);
        return FALSE;
    }
    *pHandle = pMonitor;
    return TRUE;
}

BOOL WINAPI MonvaleStartDocPort(HANDLE hPort, LPWSTR pPrinterName, DWORD JobId, DWORD Level,
                                LPBYTE pDocInfo) {
    MonitorTrace(_T("MonvaleStartDocPort\n"));
    CLanguageMonitor* pMonitor = MonitorOf(hPort);
    if (pMonitor == nullptr) return BadHandle();
    return pMonitor->StartDocPort(pMonitor->GetPort(), pPrinterName, JobId, Level, pDocInfo);
}

// The monitor may take only part of the buffer when the printer is short of room, so the count in
// pcbWritten matters even on success: the caller offers the rest in its next call.
BOOL WINAPI MonvaleWritePort(HANDLE hPort, LPBYTE pBuffer, DWORD cbBuf, LPDWORD pcbWritten) {
    MonitorTrace(_T("MonvaleWritePort\n"));
    CLanguageMonitor* pMonitor = MonitorOf(hPort);
    if (pMonitor == nullptr) return BadHandle();
    return pMonitor->WritePort(pMonitor->GetPort(), pBuffer, cbBuf, pcbWritten);
}

BOOL WINAPI MonvaleReadPort(HANDLE hPort, LPBYTE pBuffer, DWORD cbBuffer, LPDWORD pcbRead) {
    MonitorTrace(_T("MonvaleReadPort\n"));
    CLanguageMonitor* pMonitor = MonitorOf(hPort);
    if (pMonitor == nullptr) return BadHandle();
    return pMonitor->ReadPort(pMonitor->GetPort(), pBuffer, cbBuffer, pcbRead);
}

// Ends the job but not the object, which lives on until MonvaleClosePort.
BOOL WINAPI MonvaleEndDocPort(HANDLE hPort) {
    MonitorTrace(_T("MonvaleEndDocPort\n"));
    CLanguageMonitor* pMonitor = MonitorOf(hPort);
    if (pMonitor == nullptr) return BadHandle();
    return pMonitor->EndDocPort(pMonitor->GetPort());
}

BOOL WINAPI MonvaleClosePort(HANDLE hPort) {
    MonitorTrace(_T("MonvaleClosePort\n"));
    CLanguageMonitor* pMonitor = MonitorOf(hPort);
    if (pMonitor == nullptr) return BadHandle();
    BOOL result = pMonitor->ClosePort(pMonitor->GetPort());
    // Deleted whatever the close returned: after FALSE the handle is just as dead, and the call
    // must not be repeated with it.
    delete pMonitor;
    return result;
}

BOOL WINAPI MonvaleGetPrinterDataFromPort(HANDLE hPort, DWORD ControlID, LPWSTR pValueName,
                                          LPWSTR lpInBuffer, DWORD cbInBuffer, LPWSTR lpOutBuffer,
                                          DWORD cbOutBuffer, LPDWORD lpcbReturned) {
    MonitorTrace(_T("MonvaleGetPrinterDataFromPort\n"));
    CLanguageMonitor* pMonitor = MonitorOf(hPort);
    if (pMonitor == nullptr) return BadHandle();
    return pMonitor->GetPrinterDataFromPort(pMonitor->GetPort(), ControlID, pValueName, lpInBuffer,
                                            cbInBuffer, lpOutBuffer, cbOutBuffer, lpcbReturned);
}

// There is nothing to free: the initialisation allocates nothing, and the port objects go with
// their own close.
VOID WINAPI MonvaleShutdown(HANDLE /*hMonitor*/) { MonitorTrace(_T("MonvaleShutdown\n")); }

// Constant from load on: the spooler may ask for it from any thread.
constinit MONITOR2 g_Monitor2 = {
    .cbSize = MONITOR2_SIZE_FULL_32,
    .pfnEnumPorts = nullptr,
    .pfnOpenPort = nullptr,
    .pfnOpenPortEx = MonvaleOpenPortEx,
    .pfnStartDocPort = MonvaleStartDocPort,
    .pfnWritePort = MonvaleWritePort,
    .pfnReadPort = MonvaleReadPort,
    .pfnEndDocPort = MonvaleEndDocPort,
    .pfnClosePort = MonvaleClosePort,
    .pfnAddPort = nullptr,
    .pfnAddPortEx = nullptr,
    .pfnConfigurePort = nullptr,
    .pfnDeletePort = nullptr,
    .pfnGetPrinterDataFromPort = MonvaleGetPrinterDataFromPort,
    .pfnSetPortTimeOuts = nullptr,
    .pfnXcvOpenPort = nullptr,
    .pfnXcvDataPort = nullptr,
    .pfnXcvClosePort = nullptr,
    .pfnShutdown = MonvaleShutdown,
    .pfnSendRecvBidiDataFromPort = nullptr,
};

}  // namespace

// The returned table is static, so the caller must not free it and may use it only while the
// library stays loaded. The value put in phMonitor comes back as hMonitor in the open and shutdown
// callbacks.
LPMONITOR2 WINAPI InitializePrintMonitor2(PMONITORINIT pMonitorInit, PHANDLE phMonitor) {
    MonitorTrace(_T("InitializePrintMonitor2\n"));
    MonitorTrace(_T("-->OS Windows XP\n"));
    if (phMonitor != nullptr) *phMonitor = static_cast<HANDLE>(pMonitorInit);
    return &g_Monitor2;
}

BOOL WINAPI InitializeMonitorEx(LPWSTR pRegistryRoot, LPMONITOR pMonitor) {
    MonitorTrace(_T("InitializeMonitorEx\n"));
    // Checked before the table is touched, so a failed call leaves the caller's table as it was.
    // The root is only tested here, not kept.
    if (pRegistryRoot == nullptr || pRegistryRoot[0] == 0 || pMonitor == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *pMonitor = MONITOR{};
    // The table was just cleared, so operations not assigned below stay null, which marks them as
    // not offered.
    pMonitor->pfnOpenPortEx = MonvaleOpenPortExW9x;
    pMonitor->pfnStartDocPort = MonvaleStartDocPort;
    pMonitor->pfnWritePort = MonvaleWritePort;
    pMonitor->pfnReadPort = MonvaleReadPort;
    pMonitor->pfnEndDocPort = MonvaleEndDocPort;
    pMonitor->pfnClosePort = MonvaleClosePort;
    pMonitor->pfnGetPrinterDataFromPort = MonvaleGetPrinterDataFromPort;
    return TRUE;
}

// Runs under the loader lock, so nothing here may wait for another thread or load a library.
BOOL WINAPI DllMain(HINSTANCE /*hInstance*/, DWORD dwReason, LPVOID /*pReserved*/) {
    switch (dwReason) {
        case DLL_PROCESS_ATTACH:
            MonitorTrace(_T("DllMain::DLL_PROCESS_ATTACH\n"));
            break;
        case DLL_PROCESS_DETACH:
            MonitorTrace(_T("DllMain::DLL_PROCESS_DETACH\n"));
            break;
        case DLL_THREAD_ATTACH:
            MonitorTrace(_T("DllMain::DLL_THREAD_ATTACH\n"));
            break;
        case DLL_THREAD_DETACH:
            MonitorTrace(_T("DllMain::DLL_THREAD_DETACH\n"));
            break;
        default:
            break;
    }
    return TRUE;
}
