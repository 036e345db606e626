// The agent's view of the links that reach its printers: the USB printers found at
// the last search, and each port's link (USB device path, LAN address, or the port
// name itself).
#pragma once

#include <afx.h>

#include "UsbDevices.h"

class CDevices {
public:
    // The LAN port's printer address and TCP port as the port monitor tells them;
    // the LAN channel puts its own query here. Without one the port monitor's
    // stored settings are read.
    using PFN_GET_PORT_INFO = DWORD (*)(LPCSTR port, CString& address, DWORD& tcpPort);
    static PFN_GET_PORT_INFO s_pfnGetPortInfo;

    // Searches the USB printers again; the search's error code.
    DWORD Synchronise();
    // The port's link; FALSE when the port's printer cannot be reached now.
    BOOL GetLink(LPCSTR port, CString& link);

    CUsbDevices& GetUsbDevices() { return m_usbDevices; }

private:
    CUsbDevices m_usbDevices;
};
