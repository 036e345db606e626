// Airbrack's application object: made when the library loads, it holds the
// interface list that the exported functions answer from; its start-up and
// tear-down run in the library's attach and detach.
#pragma once

#include <afxwin.h>

#include <memory>

#include "NetworkInterfaceList.h"

class CAirbrackApp : public CWinApp {
public:
    CAirbrackApp();
    ~CAirbrackApp() override;

    BOOL InitInstance() override;
    int ExitInstance() override;

    CNetworkInterfaceList& Interfaces() { return *m_pInterfaces; }
    // The interface request of the exports: TRUE when the list answered 0.
    BOOL GetNetworkInterfaces(_INTERFACE_TYPE type, CPtrArray& result);

private:
    std::unique_ptr<CNetworkInterfaceList> m_pInterfaces;
};

CAirbrackApp& AirbrackApp();
