#include "PortMonitor.h"

#include <algorithm>

CPortMonitor::CPortMonitor(const MONITOR2& table) : m_Monitor2(table) {}

CPortMonitor::CPortMonitor(const MONITOR& table) : m_Monitor(table) {}

BOOL CPortMonitor::EnumPorts(HANDLE hMonitor, LPWSTR pName, DWORD Level, LPBYTE pPorts, DWORD cbBuf,
                             LPDWORD pcbNeeded, LPDWORD pcReturned) {
    if (m_Monitor2.pfnEnumPorts != nullptr)
        return m_Monitor2.pfnEnumPorts(hMonitor, pName, Level, pPorts, cbBuf, pcbNeeded,
                                       pcReturned);
    if (m_Monitor.pfnEnumPorts != nullptr)
        return m_Monitor.pfnEnumPorts(pName, Level, pPorts, cbBuf, pcbNeeded, pcReturned);
    return FALSE;
}

BOOL CPortMonitor::OpenPort(HANDLE hMonitor, LPWSTR pName, PHANDLE pHandle) {
    if (m_Monitor2.pfnOpenPort != nullptr) return m_Monitor2.pfnOpenPort(hMonitor, pName, pHandle);
    return FALSE;
}

BOOL CPortMonitor::OpenPort(LPWSTR pName, PHANDLE pHandle) {
    if (m_Monitor.pfnOpenPort != nullptr) return m_Monitor.pfnOpenPort(pName, pHandle);
    return FALSE;
}

BOOL CPortMonitor::StartDocPort(HANDLE hPort, LPWSTR pPrinterName, DWORD JobId, DWORD Level,
                                LPBYTE pDocInfo) {
    if (m_Monitor2.pfnStartDocPort != nullptr)
        return m_Monitor2.pfnStartDocPort(hPort, pPrinterName, JobId, Level, pDocInfo);
    if (m_Monitor.pfnStartDocPort != nullptr)
        return m_Monitor.pfnStartDocPort(hPort, pPrinterName, JobId, Level, pDocInfo);
    return FALSE;
}

BOOL CPortMonitor::WritePort(HANDLE hPort, LPBYTE pBuffer, DWORD cbBuf, LPDWORD pcbWritten) {
    DWORD ignored = 0;
    if (pcbWritten == nullptr) pcbWritten = &ignored;
    *pcbWritten = 0;
    auto write =
        m_Monitor2.pfnWritePort != nullptr ? m_Monitor2.pfnWritePort : m_Monitor.pfnWritePort;
    if (write == nullptr) return FALSE;
    // A printer that is busy with the previous page lets a write time out; it takes
    // the data once it has caught up. Any other failure will not mend by waiting.
    // What a timed-out attempt got through is at the printer already: the next
    // attempt goes on after it, as sending it again would put it twice into the
    // stream and throw the printer out of step with the job's records.
    DWORD done = 0;
    for (int attempt = 1;; ++attempt) {
        DWORD written = 0;
        BOOL ok = write(hPort, pBuffer + done, cbBuf - done, &written);
        DWORD error = GetLastError();
        done += std::min(written, cbBuf - done);
        *pcbWritten = done;
        if (ok || (done == cbBuf && cbBuf > 0)) return TRUE;
        if (error != ERROR_TIMEOUT || attempt >= WRITE_ATTEMPTS) {
            SetLastError(error);
            return FALSE;
        }
        Sleep(WRITE_RETRY_PAUSE);
    }
}

BOOL CPortMonitor::ReadPort(HANDLE hPort, LPBYTE pBuffer, DWORD cbBuffer, LPDWORD pcbRead) {
    if (m_Monitor2.pfnReadPort != nullptr)
        return m_Monitor2.pfnReadPort(hPort, pBuffer, cbBuffer, pcbRead);
    if (m_Monitor.pfnReadPort != nullptr)
        return m_Monitor.pfnReadPort(hPort, pBuffer, cbBuffer, pcbRead);
    return FALSE;
}

BOOL CPortMonitor::EndDocPort(HANDLE hPort) {
    if (m_Monitor2.pfnEndDocPort != nullptr) return m_Monitor2.pfnEndDocPort(hPort);
    if (m_Monitor.pfnEndDocPort != nullptr) return m_Monitor.pfnEndDocPort(hPort);
    return FALSE;
}

BOOL CPortMonitor::ClosePort(HANDLE hPort) {
    if (m_Monitor2.pfnClosePort != nullptr) return m_Monitor2.pfnClosePort(hPort);
    if (m_Monitor.pfnClosePort != nullptr) return m_Monitor.pfnClosePort(hPort);
    return FALSE;
}
