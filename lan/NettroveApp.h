// Nettrove's application object: it makes the shared state when the library
// attaches (API lock, connection and device lists, the hidden power-event window
// on the loading thread) and tears it down when it detaches, in its own module
// state.
#pragma once

#include <afxsock.h>
#include <afxwin.h>

#include <memory>

#include "ConnectionList.h"
#include "DevicesList.h"
#include "PnpWnd.h"
#include "SemaphoreLock.h"

class CNettroveApp : public CWinApp {
public:
    CNettroveApp();

    // FALSE makes the library refuse to load.
    BOOL InitInstance() override;
    int ExitInstance() override;

    CConnectionList& Connections() { return *m_pConnectionList; }
    CSemaphoreLock& ApiLock() { return *m_pApiLock; }
    CDevicesList& Devices() { return *m_pDevicesList; }
    // Null once the window is gone.
    CPnpWnd* PnpWnd() const { return m_pPnpWnd; }

    // The socket the library keeps from its first device exchange to unload, on
    // systems other than Windows 98 and Me. A failure is traced and tried again
    // at the next call.
    void CreateDummySocket();
    BOOL IsDummySocketCreated() const { return m_bDummySocketCreated; }

    // A window of the calling thread, the last one of the desktop's z-order first;
    // null when the thread has none.
    static HWND FindThreadWindow();
    // The end of hWnd's parent (or owner) chain.
    static HWND TopLevelAncestor(HWND hWnd);

private:
    // Frees what loading made, the connections (and the threads they run) before
    // the devices those threads may add to.
    void FreeShared();
    BOOL CreatePnpWnd();
    void DestroyPnpWnd();

    std::unique_ptr<CConnectionList> m_pConnectionList;
    std::unique_ptr<CSemaphoreLock> m_pApiLock;
    std::unique_ptr<CDevicesList> m_pDevicesList;
    // Deletes itself when its window is destroyed.
    CPnpWnd* m_pPnpWnd = nullptr;
    std::unique_ptr<CAsyncSocket> m_pDummySocket;
    BOOL m_bDummySocketCreated = FALSE;
};

// The library's one application object.
CNettroveApp& NettroveApp();
