/*
 * Searches for devices on the network: opening creates a datagram socket and a finder thread that
 * works on it, and each answer reaches OnFound. There the answer becomes a CDevice, which goes
 * into the device list and then to the caller's callback. Closing ends the thread before the base
 * connection is closed.
 */
#include "DevConnection.h"

#include <new>

#include "Device.h"
#include "Trace.h"

CDevConnection::CDevConnection(CConnectionList* pOwner, CDevicesList* pDevices,
                               TROVIX_DEV_FOUND_CALLBACK pOnFound, LPVOID pUserData,
                               WORD wSearchParam)
    : CLanDeviceConnection(pOwner),
      m_pDevices(pDevices),
      m_wSearchParam(wSearchParam),
      m_pOnFound(pOnFound),
      m_pUserData(pUserData) {
    const DWORD dwError = Open();
    if (dwError != 0) {
        NettroveTrace("CDevConnection::CDevConnection() : Open() failed. GetLastError() = %d\n",
                      static_cast<int>(dwError));
        // A constructor that throws gets no destructor call, so the cleanup is done here.
        Close();
        throw CExcep(dwError);
    }
}

CDevConnection::~CDevConnection() {
    // The order matters: the thread holds a pointer to m_Socket and must have ended before the
    // socket is closed.
    Close();
    m_Socket.Close();
}

DWORD CDevConnection::Open() {
    DWORD dwError = CLanDeviceConnection::Open();
    if (dwError != 0) return dwError;
    // Port 0 lets the system pick a free port.
    if (!m_Socket.Create(0, SOCK_DGRAM)) {
        dwError = static_cast<DWORD>(CAsyncSocket::GetLastError());
        NettroveTrace(
            "CDevConnection::Open() : CAsyncSocket::Create() failed. GetLastError() = %d\n",
            static_cast<int>(dwError));
        CLanDeviceConnection::Close();
        return dwError;
    }
    try {
        // Two failures are possible: nothrow new gives null when memory is short, while the
        // thread's constructor reports by exception. Both paths close the socket and then the
        // base, the reverse of opening.
        m_pThread.reset(new (std::nothrow)
                            CDeviceFinderThread(&m_Socket, m_wSearchParam, m_dwTimeSpanMs, this));
    } catch (const CThread::CExcept& e) {
        dwError = e.GetError();
        NettroveTrace(
            "CLanDeviceConnection::Open() : Unable to create CDeviceFinderThread object. "
            "GetLastError() = %d\n",
            static_cast<int>(dwError));
        m_Socket.Close();
        CLanDeviceConnection::Close();
        return dwError;
    }
    if (!m_pThread) {
        NettroveTrace(
            "CLanDeviceConnection::Open() : Unable to allocate CDeviceFinderThread object\n");
        m_Socket.Close();
        CLanDeviceConnection::Close();
        return ERROR_INVALID_PARAMETER;
    }
    // Comes last, when m_pThread already holds the object.
    m_pThread->Resume();
    return ERROR_SUCCESS;
}

void CDevConnection::Close() {
    // Deleting the thread stops it and waits for its end: no answer is taken
    // after this.
    m_pThread.reset();
    CLanDeviceConnection::Close();
}

void CDevConnection::OnFound(const MESSAGE_QZHELLO& answer, const BYTE sender[4]) {
    const CString strSender = DottedAddress(sender);
    NettroveTrace(
        "CDevConnection::OnFound() : IP = %s, NetBIOSName1 = %.16s, NetBIOSName2 = %.16s\n",
        static_cast<LPCSTR>(DottedAddress(answer.IP)), answer.NetBIOSName1, answer.NetBIOSName2);
    if (DottedAddress(answer.IP) != strSender)
        NettroveTrace("IP address from MESSAGE_QZHELLO does not match sender IP !!!\n");
    std::unique_ptr<CDevice> pDevice(new (std::nothrow) CDevice(strSender));
    if (!pDevice) return;
    MESSAGE_QZHELLO info = answer;
    // The sender's address replaces the one the answer claims, so the stored info agrees with the
    // link.
    std::memcpy(info.IP, sender, sizeof info.IP);
    const DWORD dwError = pDevice->SetInfo(info);
    if (dwError != ERROR_SUCCESS) {
        NettroveTrace("CDevConnection::OnFound() : SetInfo() failed. GetLastError() = %d\n",
                      static_cast<int>(dwError));
        return;
    }
    // Without a callback the device is not listed, and pDevice deletes it on return.
    if (!m_pOnFound) return;
    CDevice* pListed = pDevice.release();
    m_pDevices->Add(pListed);
    CString strLink = strSender;
    // strLink is a local, so the pointer to it is good only during the callback.
    m_pOnFound(&strLink, m_pUserData, pListed);
}
