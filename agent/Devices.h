// The agent's view of the links that reach its printers: the USB printers found at
// the last search, and each port's link (USB device path, LAN address, or the port
// name itself).
#pragma once

#include <afx.h>

#include <functional>
#include <utility>

#include "UsbDevices.h"

class CDevices {
public:
    // The LAN port's printer address and TCP port as the port monitor tells them;
    // an error code.
    using PortQuery = std::function<DWORD(LPCSTR port, CString& address, DWORD& tcpPort)>;

    // Without a query the port monitor's stored settings are read.
    CDevices() = default;
    // The LAN channel gives its own query (CLanDevice::GetPortInfo2K).
    explicit CDevices(PortQuery getPortInfo) : m_getPortInfo(std::move(getPortInfo)) {}

    // Searches the USB printers again; the search's error code.
    DWORD Synchronise();
    // The port's link; FALSE when the port's printer cannot be reached now.
    BOOL GetLink(LPCSTR port, CString& link);

    CUsbDevices& GetUsbDevices() { return m_usbDevices; }

private:
    CUsbDevices m_usbDevices;
    PortQuery m_getPortInfo;
};
