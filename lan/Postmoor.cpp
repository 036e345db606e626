/*
 * Ties the SMTP server to the lifetime of one object: the constructor reads the port from the
 * registry and starts the server, and the destructor stops it. m_hServer links the two and is zero
 * while no server runs.
 */
#include "Postmoor.h"

#include "Registry.h"
#include "Trace.h"

namespace {

const DWORD kDefaultLocalPort = 26;

}  // namespace

CPostmoor::CPostmoor(LPCSTR lpszMailFolder, SMTP_RECEIVE_CALLBACK pfnCallback, void* pContext)
    : m_pfnCallback(pfnCallback) {
    const DWORD dwPort = CRegistry::GetSMTPPort(kDefaultLocalPort);
    NettroveTrace("CPostmoor::CPostmoor() : Use Local Port %d\n", static_cast<int>(dwPort));
    m_wPort = 0xFFFF;
    m_hServer = SmptStartServer(lpszMailFolder, m_pfnCallback, pContext, &m_wPort,
                                static_cast<int>(dwPort));
    if (m_hServer == 0) {
        const DWORD dwError = GetLastError();
        // The error code is fetched before the trace call, which could change it. With a zero code
        // nothing is thrown: the object exists and IsRunning() is FALSE.
        if (dwError != 0) {
            NettroveTrace(
                "CPostmoor::CPostmoor() : SmptStartServer() failed. GetLastError() = %d\n",
                static_cast<int>(dwError));
            throw CExcept(dwError);
        }
    }
}

CPostmoor::~CPostmoor() {
    if (m_hServer == 0) return;
    // A failed stop is only traced, since a destructor must not throw.
    const DWORD dwError = SmtpStopServer(m_hServer);
    if (dwError != 0)
        NettroveTrace("CPostmoor::~CPostmoor() : SmtpStopServer() failed. GetLastError() = %d\n",
                      static_cast<int>(dwError));
}

BOOL CPostmoor::GetSockName(CString& strAddress, int& nPort) const {
    return SmtpGetSockName(m_hServer, strAddress, nPort);
}
