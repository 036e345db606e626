#include "VerifIpPc.h"

#include <afxsock.h>
#include <afxwin.h>

#include "WizmoraLog.h"

BOOL CVerifIpPc::Verif(LPCSTR host) {
    CWaitCursor wait;
    // Winsock starts once per process; the wizard may reach here before anything
    // else has used a socket.
    AfxSocketInit();
    CAsyncSocket socket;
    // Every event asked for: the socket is non-blocking from here on.
    if (!socket.Create(0, SOCK_STREAM, AFX_SOCKET_ALL_EVENTS)) {
        const int error = CAsyncSocket::GetLastError();
        if (error != 0) Log("CVerifIpPc::Verif() : Create() failed. GetLastError() = %d\n", error);
        return FALSE;
    }
    BOOL connected = FALSE;
    if (socket.Connect(host, kPrinterPort)) {
        connected = TRUE;
    } else {
        const int error = CAsyncSocket::GetLastError();
        if (error == WSAEISCONN) {
            Log("CVerifIpPc::Verif() : Connect(%s:%d) returns WSAEISCONN -> Already Connected\n",
                host, kPrinterPort);
            connected = TRUE;
        } else if (error != WSAEWOULDBLOCK) {
            Log("CVerifIpPc::Verif() : Connect(%s:%d) failed. GetLastError() = %d\n", host,
                kPrinterPort, error);
        } else {
            Log("CVerifIpPc::Verif() : Connect(%s:%d) returns WSAEWOULDBLOCK\n", host,
                kPrinterPort);
            fd_set readable;
            fd_set writable;
            FD_ZERO(&readable);
            FD_ZERO(&writable);
            FD_SET(socket.m_hSocket, &readable);
            FD_SET(socket.m_hSocket, &writable);
            timeval timeout{static_cast<long>(kConnectWaitMs / 1000), 0};
            const int ready = select(0, &readable, &writable, nullptr, &timeout);
            if (ready == SOCKET_ERROR) {
                Log("CVerifIpPc::Verif() : select() failed. GetLastError() = %d\n",
                    CAsyncSocket::GetLastError());
            } else if (ready == 0) {
                Log("CVerifIpPc::Verif() : Unable to connect to %s\n", host);
            } else {
                // Readable and writable at once is no fresh connection to a printer
                // that waits for its job.
                connected = ready == 1;
            }
        }
    }
    socket.Close();
    return connected;
}
