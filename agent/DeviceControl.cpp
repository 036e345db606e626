/*
 * Joins one printer's device to its status window. The constructor picks the device class from the
 * port type and then creates the window, if a factory for it was given. Events travel from the
 * device through the On... methods, which post messages to the window. Queries go the other way,
 * through the control to the device. ReadDeviceInformation gathers a full snapshot and falls back
 * on the spooler's printer data when the device gives neither record.
 */
#include "DeviceControl.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "DefDevice.h"
#include "Device.h"
#include "DeviceInformation.h"
#include "Trace.h"
#include "UsbDevice.h"
#include "VirDevice.h"

namespace {

// What the status window is told (its handlers say what each one does).
constexpr UINT kRefresh = WM_USER + 22;
// These messages carry no parameters, so a handler that needs details has to read them from the
// control or its device.
constexpr UINT kErrorBegins = WM_USER + 23;
constexpr UINT kErrorEnds = WM_USER + 24;
constexpr UINT kStatusChanged = WM_USER + 25;
constexpr UINT kPrintingBegins = WM_USER + 26;
constexpr UINT kPrintingEnds = WM_USER + 27;
constexpr UINT kConnected = WM_USER + 28;
constexpr UINT kDisconnected = WM_USER + 29;

constexpr const char* kLanMonitors[] = {"Corvane TCP/IP Monitor", "Portquill.DLL",
                                        "Portquill9x.DLL"};

constexpr const char* kAgentKey = "Software\\Corvane\\Corvane Photo\\VqAgent";

// The agent's debugging setting that puts the monitor's shared record in place of
// the USB requests; a missing or unreadable value is off.
BOOL UseVqStatusMonitor() {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kAgentKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return FALSE;
    DWORD value = 0, size = sizeof value, type = 0;
    LONG rc = RegQueryValueExA(key, "UseVqStatusMonitor", nullptr, &type,
                               reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    // The size test rejects values shorter than four bytes. Longer ones already fail the query,
    // because they do not fit the buffer.
    return rc == ERROR_SUCCESS && size == sizeof value && value != 0;
}

}  // namespace

CDeviceControl::CDeviceControl(const CDeviceControlParts& parts, CWnd* owner, LPCSTR printer,
                               LPCSTR port, LPCSTR link)
    : m_pOwner(owner), m_identity(parts.identity) {
    Trace("ENTER CDeviceControl::CDeviceControl()\n");
    m_dwPortType = GetPortType(port);
    try {
        switch (m_dwPortType) {
            case PORT_USB:
                if (UseVqStatusMonitor()) {
                    Trace(
                        "CDeviceControl::CDeviceControl() : FOR DEBUG ONLY : USE "
                        "VQSATTUSMONITOR\n");
                    m_pDevice = std::make_unique<CVirDevice>(this, printer, port, link);
                } else {
                    m_pDevice = std::make_unique<CUsbDevice>(this, printer, port, link);
                }
                break;
            case PORT_LAN:
                // Without a LAN factory the port is served by the default device, which keeps
                // cancel and resume but has no status. A factory that returns null is treated like
                // a failed allocation.
                if (parts.makeLanDevice) {
                    m_pDevice = parts.makeLanDevice(this, printer, port, link);
                    if (m_pDevice == nullptr) throw std::bad_alloc();
                } else {
                    m_pDevice = std::make_unique<CDefDevice>(this, printer, port, link);
                }
                break;
            default:
                Trace("CDeviceControl::CDeviceControl() : Port = \"%s\", PortType = %d\n", port,
                      m_dwPortType);
                // The port name stands in for the link. As CDevice takes any non-null link as
                // connected, such a printer counts as connected from the start.
                m_pDevice = std::make_unique<CDefDevice>(this, printer, port, port);
                break;
        }
    } catch (const std::bad_alloc&) {
        Trace("CDeviceControl::CDeviceControl() : Unable to allocate CDevice object\n");
        throw CExcept(ERROR_NOT_ENOUGH_MEMORY);
    } catch (...) {
        Trace("CDeviceControl::CDeviceControl() : Unable to construct CDevice object\n");
        throw CExcept(ERROR_NOT_ENOUGH_MEMORY);
    }

    if (parts.makeStatusWindow) {
        Trace("CDeviceControl::CDeviceControl() : m_pDlg = new CVqAgentDlg\n");
        // Created after the device, because the window receives this control and may query it at
        // once. With no window the control still works, and Post drops its messages.
        m_pDlg = parts.makeStatusWindow(owner, this);
        if (m_pDlg == nullptr)
            Trace("CDeviceControl::CDeviceControl() : Unable to allocate CVqAgentDlg object\n");
        else
            m_hDlg = m_pDlg->GetSafeHwnd();
    }
    Trace("EXIT CDeviceControl::CDeviceControl()\n");
}

CDeviceControl::~CDeviceControl() {
    // The window goes first: it reads the device until it is destroyed.
    if (m_pDlg) {
        // Destroyed explicitly while the object is whole. Left to the CWnd destructor, the window
        // would go when the derived class's handlers no longer apply.
        m_pDlg->DestroyWindow();
        m_pDlg.reset();
    }
    m_pDevice.reset();
}

LPCSTR CDeviceControl::GetPrinterName() const {
    // The pointer leads into the device's own string and is valid only while the device lives.
    return m_pDevice ? static_cast<LPCSTR>(m_pDevice->GetPrinterName()) : "";
}

LPCSTR CDeviceControl::GetPortName() const {
    return m_pDevice ? static_cast<LPCSTR>(m_pDevice->GetPortName()) : "";
}

BOOL CDeviceControl::IsConnected() const { return m_pDevice && m_pDevice->IsConnected(); }
BOOL CDeviceControl::IsInError() const { return m_pDevice && m_pDevice->GetErrorClass(nullptr); }
BOOL CDeviceControl::IsPrinting() const { return m_pDevice && m_pDevice->IsPrinting(nullptr); }

// Posting instead of sending means that a device's status thread never waits for the window's
// thread.
void CDeviceControl::Post(UINT message) const {
    if (m_hDlg) ::PostMessageA(m_hDlg, message, 0, 0);
}

void CDeviceControl::OnConnected(LPCSTR link) {
    if (m_pDevice) m_pDevice->OnConnected(link);
    Post(kRefresh);
    Post(kConnected);
}

void CDeviceControl::OnDisconnected() {
    // The refresh is queued last, after the device has been told, so its handler finds the device
    // already disconnected.
    Post(kDisconnected);
    if (m_pDevice) m_pDevice->OnDisconnected();
    Post(kRefresh);
}

void CDeviceControl::OnErrorBegins() {
    // Posted messages keep their order, so the window handles the error before the refresh.
    // OnStatusChanged queues them the other way round.
    Post(kErrorBegins);
    Post(kRefresh);
}

void CDeviceControl::OnErrorEnds() {
    Post(kErrorEnds);
    Post(kRefresh);
}

void CDeviceControl::OnStatusChanged() {
    Post(kRefresh);
    Post(kStatusChanged);
}

void CDeviceControl::OnPrintingBegins() {
    Post(kRefresh);
    Post(kPrintingBegins);
}

void CDeviceControl::OnPrintingEnds() {
    Post(kPrintingEnds);
    Post(kRefresh);
}

void CDeviceControl::Refresh() { Post(kRefresh); }

void CDeviceControl::GetWindowPosition(POINT* pt) const {
    if (pt == nullptr) return;
    RECT rect{};
    if (m_pDlg && m_pDlg->GetSafeHwnd()) m_pDlg->GetWindowRect(&rect);
    pt->x = rect.left;
    pt->y = rect.top;
}

void CDeviceControl::ShowWindow(const POINT* near, int show) {
    if (m_pDlg == nullptr || m_pDlg->GetSafeHwnd() == nullptr) return;
    if (near) {
        RECT work{};
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
        // The window's corner goes 20 pixels from the point, towards the middle of the screen.
        // With a work area 1920 wide starting at 0, half is 960: a point at x 500 gives 520, and
        // one at 1800 gives 1780.
        LONG halfWidth = (work.right - work.left) / 2;
        LONG halfHeight = (work.bottom - work.top) / 2;
        int x = near->x - halfWidth <= 0 ? near->x + 20 : near->x - 20;
        int y = near->y - halfHeight <= 0 ? near->y + 20 : near->y - 20;
        m_pDlg->SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // Making the window topmost and then ordinary again raises it above the others without leaving
    // it permanently on top. Neither call moves or resizes it.
    m_pDlg->SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    m_pDlg->SetWindowPos(&CWnd::wndNoTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    m_pDlg->ShowWindow(show);
}

void CDeviceControl::ReadDeviceInformation(CDeviceInformation* info) {
    if (info == nullptr || m_pDevice == nullptr) return;
    // Cleared first so that each early return below leaves the parts not yet read marked invalid.
    info->m_bPrinterInfoValid = FALSE;
    info->m_bInfoRecordValid = FALSE;
    info->m_bStatusRecordValid = FALSE;
    info->m_strFirmwareVersion.Empty();
    info->m_strSerialNumber.Empty();

    if (m_pDevice->GetPrinterInfo(info->m_printerInfo) == ERROR_SUCCESS)
        info->m_bPrinterInfoValid = TRUE;
    else
        Trace("CDeviceControl::ReadDeviceInformation() : GetPrinterInfo() returns NULL\n");

    // An aborted request means this control went meanwhile: touch nothing more.
    DWORD rc = m_pDevice->ReadStatus(&info->m_statusRecord);
    if (rc == ERROR_OPERATION_ABORTED) return;
    if (rc == ERROR_SUCCESS)
        info->m_bStatusRecordValid = TRUE;
    else
        Trace("CDeviceControl::ReadDeviceInformation() : GetStatus() failed. GetLastError() = %d\n",
              rc);

    std::memset(&info->m_infoRecord, 0, sizeof info->m_infoRecord);
    rc = m_pDevice->ReadInfo(reinterpret_cast<BYTE*>(&info->m_infoRecord));
    if (rc == ERROR_OPERATION_ABORTED) return;
    if (rc == ERROR_SUCCESS)
        info->m_bInfoRecordValid = TRUE;
    else
        Trace("CDeviceControl::ReadDeviceInformation() : ReadInfo() failed. GetLastError() = %d\n",
              rc);

    // The printer data is a substitute used only when both records are invalid. One valid record
    // is enough to skip it.
    if (info->m_bInfoRecordValid || info->m_bStatusRecordValid) return;
    HANDLE printer = nullptr;
    if (!OpenPrinterA(const_cast<LPSTR>(GetPrinterName()), &printer, nullptr)) {
        Trace("CDeviceControl::OnInitDialog() : OpenPrinter() failed. GetLastError() = %d\n",
              GetLastError());
        return;
    }
    rc = m_pDevice->GetPrinterData(printer, "FirmwareVersion", info->m_strFirmwareVersion);
    if (rc != ERROR_SUCCESS)
        Trace(
            "CDeviceControl::OnInitDialog() : GetPrinterData(FirmwareVersion) failed. "
            "GetLastError() = %d\n",
            rc);
    rc = m_pDevice->GetPrinterData(printer, "SerialNumber", info->m_strSerialNumber);
    if (rc != ERROR_SUCCESS)
        Trace(
            "CDeviceControl::OnInitDialog() : GetPrinterData(SerialNumber) failed. "
            "GetLastError() = %d\n",
            rc);
    ClosePrinter(printer);
}

DWORD CDeviceControl::GetPortType(LPCSTR port) {
    if (port == nullptr) return PORT_NONE;
    int number = 0;
    // One converted number is enough, so "USB001" is a USB port while "LPT1:" goes on to the
    // spooler's list.
    if (std::sscanf(port, "USB%03d", &number) == 1) return PORT_USB;

    DWORD needed = 0, count = 0;
    // This call only asks for the size. It is expected to fail with ERROR_INSUFFICIENT_BUFFER and
    // leave the byte count in needed.
    if (!EnumPortsA(nullptr, 2, nullptr, 0, &needed, &count) &&
        GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
        Trace("CDeviceControl::GetPortType() : EnumPorts(0) failed. GetLastError() = %d\n",
              GetLastError());
        return PORT_NONE;
    }
    if (needed == 0) return PORT_NONE;
    std::vector<BYTE> buffer;
    try {
        buffer.assign(needed, 0);
    } catch (const std::bad_alloc&) {
        return PORT_NONE;
    }
    // Can still fail if the list grew since the size was asked. The port then counts as PORT_NONE
    // and gets the default device.
    if (!EnumPortsA(nullptr, 2, buffer.data(), needed, &needed, &count)) {
        Trace("CDeviceControl::GetPortType() : EnumPorts(%d) failed. GetLastError() = %d\n", needed,
              GetLastError());
        return PORT_NONE;
    }
    // The spooler cannot describe more ports than fit its own answer.
    count = std::min<DWORD>(count, needed / sizeof(PORT_INFO_2A));
    const auto* ports = reinterpret_cast<const PORT_INFO_2A*>(buffer.data());
    for (DWORD i = 0; i < count; ++i) {
        if (ports[i].pPortName == nullptr || ports[i].pMonitorName == nullptr) continue;
        // Port names must match exactly, but monitor names are compared without regard to case.
        // The strings lie in buffer too, so it must outlive this loop.
        if (std::strcmp(ports[i].pPortName, port) != 0) continue;
        for (const char* monitor : kLanMonitors) {
            if (lstrcmpiA(ports[i].pMonitorName, monitor) == 0) return PORT_LAN;
        }
    }
    return PORT_NONE;
}

void CDeviceControl::LoadStateIcons(CImageList& list) {
    list.Create(16, 16, 0, 0, 22);
    HINSTANCE module = AfxGetResourceHandle();
    // The 22 icons go in by rising id, so image index is id minus 150: 150 becomes 0 and 171
    // becomes 21. The list copies each image, and icons from LoadIconA are shared, so none is
    // destroyed here.
    for (UINT id = 150; id <= 171; ++id) {
        HICON icon = ::LoadIconA(module, MAKEINTRESOURCEA(id));
        list.Add(icon);
    }
}
