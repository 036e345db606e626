/*
 * Counts the open connections of the whole process and keeps each object's open flag in step with
 * that count. Open and Close change both under one mutex, and the step from or to zero runs
 * FirstOpen or LastClose. The power and device hooks here are defaults that agree to everything.
 */
#include "Connection.h"

#include <mutex>

#include "Trace.h"

LPCSTR const kNoNameLink = "<NoName>";

namespace {

// Connections open and close on the callers' threads and on the library's own.
std::mutex g_openLock;
LONG g_openCount = 0;

}  // namespace

CConnection::CConnection(CConnectionList* pOwner, LPCSTR lpszLink)
    : m_pOwner(pOwner), m_bOpen(FALSE), m_strLink(lpszLink ? lpszLink : kNoNameLink) {}

CConnection::~CConnection() = default;

BOOL CConnection::IsOpen() const { return m_bOpen; }

DWORD CConnection::Open() {
    std::lock_guard<std::mutex> hold(g_openLock);
    if (m_bOpen) {
        NettroveTrace("CConnection::Open() :  Connection already open. GetLastError() = %d\n",
                      static_cast<int>(ERROR_INVALID_STATE));
        return ERROR_INVALID_STATE;
    }
    if (g_openCount == 0) {
        // Runs with g_openLock held, as LastClose does, so neither may call GetOpenCount, which
        // takes the same non-recursive mutex. On an error, count and flag stay unchanged.
        const DWORD dwError = FirstOpen();
        if (dwError != 0) return dwError;
    }
    ++g_openCount;
    m_bOpen = TRUE;
    return 0;
}

void CConnection::Close() {
    std::lock_guard<std::mutex> hold(g_openLock);
    // Makes a second Close harmless: the count drops once per successful Open.
    if (!m_bOpen) return;
    if (--g_openCount == 0) LastClose();
    m_bOpen = FALSE;
}

void CConnection::OnDeviceChange() {}

BOOL CConnection::OnQuerySuspend() { return TRUE; }

DWORD CConnection::OnQuerySuspendFailed() { return 0; }

void CConnection::OnSuspend() {}

DWORD CConnection::OnResumeSuspend() { return 0; }

LONG CConnection::GetOpenCount() {
    std::lock_guard<std::mutex> hold(g_openLock);
    return g_openCount;
}

DWORD CConnection::FirstOpen() { return 0; }

void CConnection::LastClose() {}
