// Nettrove's application object: it makes the shared state when the library
// attaches (API lock, connection and device lists) and tears it down when it
// detaches, in its own module state.
#pragma once

#include <afxwin.h>

#include <memory>

#include "ConnectionList.h"
#include "DevicesList.h"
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

private:
    // Frees what loading made, the connections (and the threads they run) before
    // the devices those threads may add to.
    void FreeShared();

    std::unique_ptr<CConnectionList> m_pConnectionList;
    std::unique_ptr<CSemaphoreLock> m_pApiLock;
    std::unique_ptr<CDevicesList> m_pDevicesList;
};

// The library's one application object.
CNettroveApp& NettroveApp();
