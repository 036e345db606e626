/*
 * Resolves a printer port to the link that reaches it, by the port's type. A USB port is looked up
 * among the printers of the last search, so Synchronise has to run first; a LAN port gets
 * "address:port" from the query given at construction or, without one, from the registry; any
 * other port name is its own link.
 */
#include "Devices.h"

#include "DeviceControl.h"
#include "Trace.h"

namespace {

// The settings the maker's TCP/IP port monitor keeps per port.
DWORD ReadPortSettings(LPCSTR port, CString& address, DWORD& tcpPort) {
    CString key;
    key.Format(
        "SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Corvane TCP/IP Monitor\\Ports\\%s",
        port);
    HKEY hKey = nullptr;
    LONG rc = RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, &hKey);
    if (rc != ERROR_SUCCESS) return static_cast<DWORD>(rc);
    char text[256] = {};
    // A registry string may be stored without its NUL, so one byte is kept back for it.
    DWORD size = sizeof text - 1, type = 0;
    rc = RegQueryValueExA(hKey, "IPAddress", nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
    if (rc == ERROR_SUCCESS && (type != REG_SZ || text[0] == '\0')) rc = ERROR_INVALID_DATA;
    // This number stays in use when PortNumber is missing or is not a DWORD; only a missing or
    // empty address makes the whole call fail.
    DWORD number = 9100;
    if (rc == ERROR_SUCCESS) {
        DWORD value = 0;
        size = sizeof value;
        if (RegQueryValueExA(hKey, "PortNumber", nullptr, &type, reinterpret_cast<BYTE*>(&value),
                             &size) == ERROR_SUCCESS &&
            type == REG_DWORD && size == sizeof value)
            number = value;
    }
    RegCloseKey(hKey);
    if (rc != ERROR_SUCCESS) return static_cast<DWORD>(rc);
    text[sizeof text - 1] = '\0';
    address = text;
    tcpPort = number;
    return ERROR_SUCCESS;
}

}  // namespace

DWORD CDevices::Synchronise() { return m_usbDevices.Synchronise(); }

BOOL CDevices::GetLink(LPCSTR port, CString& link) {
    switch (CDeviceControl::GetPortType(port)) {
        case CDeviceControl::PORT_USB:
            return m_usbDevices.GetLink(port, link);
        case CDeviceControl::PORT_LAN: {
            CString address;
            DWORD tcpPort = 0;
            DWORD rc = m_getPortInfo ? m_getPortInfo(port, address, tcpPort)
                                     : ReadPortSettings(port, address, tcpPort);
            if (rc != ERROR_SUCCESS) {
                Trace("CDevices::GetLink() : GetPortInfo2K() failed. GetLastError() = %d\n", rc);
                return FALSE;
            }
            link.Format("%s:%d", static_cast<LPCSTR>(address), static_cast<int>(tcpPort));
            return TRUE;
        }
        default:
            link = port;
            return TRUE;
    }
}
