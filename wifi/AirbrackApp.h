// Airbrack's application object: made when the library loads, it holds the
// interface list that the exported functions answer from; its start-up and
// tear-down run in the library's attach and detach.
#pragma once

#include <afxwin.h>

#include <memory>

#include "NetworkInterfaceList.h"
#include "VistaNativeWifiApi.h"

class CAirbrackApp : public CWinApp {
public:
    CAirbrackApp();
    ~CAirbrackApp() override;

    BOOL InitInstance() override;
    int ExitInstance() override;

    CNetworkInterfaceList& Interfaces() { return *m_pInterfaces; }
    // The interface request of the exports: TRUE when the list answered 0.
    BOOL GetNetworkInterfaces(_INTERFACE_TYPE type, CPtrArray& result);
    // The support test's gate: the test runs only when the wireless configuration
    // service was running when the library loaded.
    BOOL IsWifiConfigurationSupported();
    BOOL WasWzcServiceRunningAtLoad() const { return m_bWzcRunningAtLoad; }

    // The application's native binding, only on the system that has one.
    CVistaNativeWifiApi* m_pNwapi;

private:
    BOOL m_bWzcRunningAtLoad;
    std::unique_ptr<CNetworkInterfaceList> m_pInterfaces;
};

CAirbrackApp& AirbrackApp();
