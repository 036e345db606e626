#include "NettroveApp.h"
#include "NtfConnection.h"

#include "Trace.h"
#include "Utility.h"

namespace {

CNettroveApp theNettroveApp;

// A parent chain longer than this is a loop, not a window tree.
constexpr int kMaxAncestors = 1024;
// How long unloading waits for another thread to destroy the window.
constexpr UINT kDestroyWaitMs = 5000;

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
    if (!CreatePnpWnd()) {
        FreeShared();
        return FALSE;
    }
    if (!CWinApp::InitInstance()) {
        DestroyPnpWnd();
        FreeShared();
        return FALSE;
    }
    return TRUE;
}

int CNettroveApp::ExitInstance() {
    m_pDummySocket.reset();
    m_bDummySocketCreated = FALSE;
    DestroyPnpWnd();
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

BOOL CNettroveApp::CreatePnpWnd() {
    const HWND hAncestor = TopLevelAncestor(FindThreadWindow());
    m_pPnpWnd = new CPnpWnd(m_pConnectionList.get(), &m_pPnpWnd);
    if (!m_pPnpWnd->Create(hAncestor ? CWnd::FromHandle(hAncestor) : nullptr)) {
        NettroveTrace(
            "CNettroveApp::InitInstance() : unable to create CPnpWnd. GetLastError() = %d\n",
            static_cast<int>(::GetLastError()));
        // Never a window: it cannot delete itself.
        delete m_pPnpWnd;
        m_pPnpWnd = nullptr;
        return FALSE;
    }
    return TRUE;
}

void CNettroveApp::DestroyPnpWnd() {
    if (!m_pPnpWnd) return;
    // The window object forgets itself here as it goes.
    const HWND hWnd = m_pPnpWnd->GetSafeHwnd();
    const DWORD dwThread = m_pPnpWnd->GetCreatorThreadId();
    const BOOL bStanding =
        hWnd && ::IsWindow(hWnd) && ::GetWindowThreadProcessId(hWnd, nullptr) == dwThread;
    if (bStanding && dwThread == ::GetCurrentThreadId()) {
        m_pPnpWnd->DestroyWindow();
    } else if (bStanding) {
        // Unloaded on another thread: the window's own thread destroys it, when it
        // answers in time.
        DWORD_PTR dwResult = 0;
        ::SendMessageTimeoutA(hWnd, CPnpWnd::kDestroyMessage, 0, 0, SMTO_ABORTIFHUNG,
                              kDestroyWaitMs, &dwResult);
        if (m_pPnpWnd) {
            // Its object stays with the window, which may still call it.
            NettroveTrace(
                "CNettroveApp::ExitInstance() : unable to destroy CPnpWnd. GetLastError() = %d\n",
                static_cast<int>(::GetLastError()));
            m_pPnpWnd = nullptr;
        }
    } else {
        // The window went with the thread that made it, without its last
        // messages: its object is freed here.
        m_pPnpWnd->Detach();
        delete m_pPnpWnd;
        m_pPnpWnd = nullptr;
    }
}

void CNettroveApp::CreateDummySocket() {
    if (m_bDummySocketCreated) return;
    const TOSVersion version = CUtility::GetVersion();
    if (version == Win98 || version == WinMe) return;
    auto pSocket = std::make_unique<CAsyncSocket>();
    if (!pSocket->Create()) {
        NettroveTrace("CNettroveApp::CreateDummySocket() : Create() failed. GetLastError() = %d\n",
                      static_cast<int>(::GetLastError()));
        return;
    }
    m_pDummySocket = std::move(pSocket);
    m_bDummySocketCreated = TRUE;
}

HWND CNettroveApp::FindThreadWindow() {
    const HWND hFirst = ::GetTopWindow(nullptr);
    if (!hFirst) return nullptr;
    const DWORD dwProcess = ::GetCurrentProcessId();
    const DWORD dwThread = ::GetCurrentThreadId();
    for (HWND hWnd = ::GetWindow(hFirst, GW_HWNDLAST); hWnd;
         hWnd = ::GetWindow(hWnd, GW_HWNDPREV)) {
        DWORD dwOwnerProcess = 0;
        const DWORD dwOwnerThread = ::GetWindowThreadProcessId(hWnd, &dwOwnerProcess);
        if (dwOwnerProcess == dwProcess && dwOwnerThread == dwThread) return hWnd;
    }
    return nullptr;
}

HWND CNettroveApp::TopLevelAncestor(HWND hWnd) {
    for (int i = 0; hWnd && i < kMaxAncestors; ++i) {
        const HWND hUp = ::GetParent(hWnd);
        if (!hUp) break;
        hWnd = hUp;
    }
    return hWnd;
}
