#include "NettroveApp.h"
#include "NtfConnection.h"

#include <afxsock.h>

#include "Trace.h"

namespace {

CNettroveApp theNettroveApp;

}  // namespace

CNettroveApp& NettroveApp() { return theNettroveApp; }

CNettroveApp::CNettroveApp() : CWinApp("Nettrove") {}

BOOL CNettroveApp::InitInstance() {
    if (!AfxSocketInit()) {
        NettroveTrace("CNettroveApp::InitInstance() : AfxSocketInit() failed\n");
        return FALSE;
    }
    m_pApiLock = std::make_unique<CSemaphoreLock>();
    if (!m_pApiLock->IsValid()) {
        NettroveTrace(
            "CNettroveApp::InitInstance() : unable to create semaphore. GetLastError() = %d\n",
            static_cast<int>(::GetLastError()));
        FreeShared();
        return FALSE;
    }
    m_pConnectionList = std::make_unique<CConnectionList>();
    m_pDevicesList = std::make_unique<CDevicesList>();
    // A list without its lock would let the callers' and the library's threads
    // change it at once: the library does not load then.
    if (!m_pConnectionList->IsValid() || !m_pDevicesList->IsValid()) {
        FreeShared();
        return FALSE;
    }
    if (!CWinApp::InitInstance()) {
        FreeShared();
        return FALSE;
    }
    return TRUE;
}

int CNettroveApp::ExitInstance() {
    FreeShared();
    return CWinApp::ExitInstance();
}

void CNettroveApp::FreeShared() {
    if (m_pConnectionList) {
        m_pConnectionList->RemoveAll();
        // A mail server's callback may still be on its way through the list.
        CNtfConnection2::WaitForReceipts();
    }
    m_pConnectionList.reset();
    m_pDevicesList.reset();
    m_pApiLock.reset();
}
