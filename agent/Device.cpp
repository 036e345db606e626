/*
 * Holds what the kinds of device have in common: the printer, port and link names, the connected
 * flag and the optional console. Derived classes read the records and hand two successive ones to
 * ReportChange, which turns the difference into calls on the control.
 */
#include "Device.h"

#include <new>

#include "Console.h"
#include "DeviceControl.h"
#include "Trace.h"

DWORD CDevice::s_dwStatusPeriod = 250;

CDevice::CDevice(CDeviceControl* control, LPCSTR printer, LPCSTR port, LPCSTR link,
                 BOOL withConsole)
    : m_pControl(control),
      m_strPort(port ? port : ""),
      m_strPrinter(printer ? printer : ""),
      m_strLink(link ? link : ""),
      m_bConnected(link != nullptr) {
    if (withConsole && !OpenConsole()) {
        Trace("CDevice::CDevice() : OpenConsole() returns FALSE\n");
        CloseConsole();
        throw CExcept();
    }
}

CDevice::~CDevice() { CloseConsole(); }

BOOL CDevice::IsConnected() { return m_bConnected; }

void CDevice::OnConnected(LPCSTR link) {
    m_bConnected = TRUE;
    m_strLink = link ? link : "";
    Trace("CDevice::OnConnected() : \"%s\" on port \"%s\"\n", static_cast<LPCSTR>(m_strPrinter),
          static_cast<LPCSTR>(m_strPort));
}

void CDevice::OnDisconnected() {
    // The link text is kept, so GetLink still gives the last one until OnConnected replaces it.
    m_bConnected = FALSE;
    Trace("CDevice::OnDisconnected() : \"%s\" on port \"%s\"\n", static_cast<LPCSTR>(m_strPrinter),
          static_cast<LPCSTR>(m_strPort));
}

BOOL CDevice::OpenConsole() {
    try {
        m_pConsole = std::make_unique<CConsole>(m_strPort);
    } catch (const std::bad_alloc&) {
        Trace("CDevice::OnNotification() : Unable to allocate CConsole object\n");
        // Also drops a console opened earlier, so after a FALSE result there is none.
        m_pConsole.reset();
        return FALSE;
    } catch (const CConsole::CExcept&) {
        Trace("CDevice::OnNotification() : Unable to construct CConsole object\n");
        m_pConsole.reset();
        return FALSE;
    }
    return TRUE;
}

void CDevice::CloseConsole() { m_pConsole.reset(); }

BOOL CDevice::IsTessaroModel() {
    switch (GetProductId()) {
        case 0x3C:
        case 0x3D:
        case 0x3F:
        case 0x56:
        case 0x57:
        case 0x58:
            return TRUE;
        default:
            return FALSE;
    }
}

void CDevice::ReportChange(const CStatusRecord& oldRecord, const CStatusRecord& newRecord) {
    // An invalid record reports nothing, not even the end of printing.
    if (!m_pControl || !newRecord.IsValid()) return;
    BOOL wasPrinting = oldRecord.IsPrinting(nullptr);
    BOOL isPrinting = newRecord.IsPrinting(nullptr);
    if (wasPrinting != isPrinting) {
        if (isPrinting)
            m_pControl->OnPrintingBegins();
        else
            m_pControl->OnPrintingEnds();
    }
    if (oldRecord.Equals(newRecord)) return;
    // Only crossing between no error and error counts as a beginning or an end. One error
    // replacing another leaves both flags true and ends in OnStatusChanged.
    bool oldError = (oldRecord.GetStatus() & VQ_STATUS_CATEGORY_MASK) != 0;
    bool newError = (newRecord.GetStatus() & VQ_STATUS_CATEGORY_MASK) != 0;
    if (!oldError && newError)
        m_pControl->OnErrorBegins();
    else if (oldError && !newError)
        m_pControl->OnErrorEnds();
    else
        m_pControl->OnStatusChanged();
}
