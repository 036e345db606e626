// The port monitor below one opened port, as the language monitor calls it: a copy
// of whichever of its two function tables it offered.
#pragma once

#include <windows.h>

class CPortMonitor {
public:
    // A write that times out is tried again, this many attempts in all.
    static constexpr int WRITE_ATTEMPTS = 21;
    static constexpr DWORD WRITE_RETRY_PAUSE = 200;

    explicit CPortMonitor(const MONITOR2& table);
    explicit CPortMonitor(const MONITOR& table);
    virtual ~CPortMonitor() = default;
    CPortMonitor(const CPortMonitor&) = delete;
    CPortMonitor& operator=(const CPortMonitor&) = delete;

    // Each calls the MONITOR2 entry when there is one, else the 9x entry, else
    // returns FALSE without an error of its own.
    BOOL EnumPorts(HANDLE hMonitor, LPWSTR pName, DWORD Level, LPBYTE pPorts, DWORD cbBuf,
                   LPDWORD pcbNeeded, LPDWORD pcReturned);
    BOOL OpenPort(HANDLE hMonitor, LPWSTR pName, PHANDLE pHandle);
    BOOL OpenPort(LPWSTR pName, PHANDLE pHandle);
    BOOL StartDocPort(HANDLE hPort, LPWSTR pPrinterName, DWORD JobId, DWORD Level, LPBYTE pDocInfo);
    // Retries a write that timed out (WRITE_ATTEMPTS in all, WRITE_RETRY_PAUSE apart),
    // each attempt after the bytes the earlier ones got through; any other failure is
    // final. *pcbWritten counts the bytes that went, whatever the result.
    BOOL WritePort(HANDLE hPort, LPBYTE pBuffer, DWORD cbBuf, LPDWORD pcbWritten);
    BOOL ReadPort(HANDLE hPort, LPBYTE pBuffer, DWORD cbBuffer, LPDWORD pcbRead);
    BOOL EndDocPort(HANDLE hPort);
    BOOL ClosePort(HANDLE hPort);

private:
    MONITOR m_Monitor = {};
    MONITOR2 m_Monitor2 = {};
};
