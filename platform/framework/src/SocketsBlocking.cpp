// CSocket: blocking calls over the non-blocking socket. A call that would block
// takes the thread's socket events while it waits: its own socket's events end the
// wait, the other sockets' are delivered as usual. Its own events that the call
// does not wait for are posted again when it ends, so the socket's handlers still
// see them afterwards.
#include <vector>

#include "framework/Sockets.h"
#include "plat/MessageQueue.h"

namespace {

// The CSocket blocked on this thread, if any: Winsock's blocking calls do not nest.
thread_local CSocket* t_pBlocking = nullptr;
// Where that call keeps its own events that it does not wait for.
thread_local std::vector<MSG>* t_pDeferred = nullptr;

// Thread messages only: a window's messages in the same range are not ours.
const HWND kThreadOnly = reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1));

}  // namespace

class CSocket::BlockingScope {
public:
    explicit BlockingScope(CSocket* pSocket) : m_pSocket(pSocket) {
        if (t_pBlocking) {
            WSASetLastError(WSAEINPROGRESS);
            return;
        }
        t_pBlocking = pSocket;
        t_pDeferred = &m_deferred;
        pSocket->m_bCancelled = false;
        pSocket->m_dwBlockingThread = GetCurrentThreadId();
        pSocket->m_bBlocking = true;
        m_bEntered = true;
    }
    ~BlockingScope() {
        if (!m_bEntered) return;
        m_pSocket->m_bBlocking = false;
        m_pSocket->m_dwBlockingThread = 0;
        t_pBlocking = nullptr;
        t_pDeferred = nullptr;
        int error = WSAGetLastError();
        for (const MSG& msg : m_deferred) {
            if (static_cast<SOCKET>(msg.wParam) != m_pSocket->m_hSocket) continue;  // closed
            plat::PostToThread(GetCurrentThreadId(), nullptr, msg.message, msg.wParam, msg.lParam);
        }
        WSASetLastError(error);
    }
    BlockingScope(const BlockingScope&) = delete;
    BlockingScope& operator=(const BlockingScope&) = delete;

    bool Entered() const { return m_bEntered; }

private:
    CSocket* m_pSocket;
    bool m_bEntered = false;
    std::vector<MSG> m_deferred;
};

IMPLEMENT_DYNAMIC(CSocket, CAsyncSocket)

CSocket::CSocket() = default;

CSocket::~CSocket() {
    if (m_hSocket != INVALID_SOCKET) CSocket::Close();
}

BOOL CSocket::Create(UINT nSocketPort, int nSocketType, LPCTSTR lpszSocketAddress) {
    return CAsyncSocket::Create(nSocketPort, nSocketType, AFX_SOCKET_ALL_EVENTS, lpszSocketAddress);
}

BOOL CSocket::Attach(SOCKET hSocket) { return CAsyncSocket::Attach(hSocket); }

CSocket* PASCAL CSocket::FromHandle(SOCKET hSocket) {
    return dynamic_cast<CSocket*>(CAsyncSocket::FromHandle(hSocket));
}

BOOL CSocket::IsBlocking() { return m_bBlocking; }

void CSocket::CancelBlockingCall() {
    if (!m_bBlocking) return;
    m_bCancelled = true;
    DWORD thread = m_dwBlockingThread;
    if (thread)
        plat::PostToThread(thread, nullptr, WM_SOCKET_DEAD, static_cast<WPARAM>(m_hSocket), 0);
}

BOOL CSocket::OnMessagePending() { return FALSE; }

void CSocket::Close() {
    CancelBlockingCall();
    CAsyncSocket::Close();
}

BOOL CSocket::PumpMessages(UINT nEvents, int* pnError) {
    if (pnError) *pnError = 0;
    for (;;) {
        if (m_bCancelled) {
            WSASetLastError(WSAEINTR);
            return FALSE;
        }
        MSG msg;
        if (PeekMessage(&msg, kThreadOnly, WM_SOCKET_NOTIFY, WM_SOCKET_DEAD, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                // Leave it for the thread's own loop.
                PostQuitMessage(static_cast<int>(msg.wParam));
                WSASetLastError(WSAEINTR);
                return FALSE;
            }
            if (msg.message == WM_SOCKET_DEAD) continue;  // wakes the check above
            if (static_cast<SOCKET>(msg.wParam) != m_hSocket) {
                AfxDispatchSocketMessage(&msg);
                continue;
            }
            UINT event = WSAGETSELECTEVENT(msg.lParam);
            if ((event == FD_CLOSE || !(event & nEvents)) && t_pDeferred)
                t_pDeferred->push_back(msg);
            if ((event & nEvents) || event == FD_CLOSE) {
                if (pnError) *pnError = WSAGETSELECTERROR(msg.lParam);
                return TRUE;
            }
            continue;
        }
        if (OnMessagePending()) continue;
        // Only messages posted after the look above wake this.
        MsgWaitForMultipleObjectsEx(0, nullptr, INFINITE, QS_POSTMESSAGE | QS_ALLPOSTMESSAGE, 0);
    }
}

BOOL CSocket::ConnectHelper(const SOCKADDR* lpSockAddr, int nSockAddrLen) {
    BlockingScope scope(this);
    if (!scope.Entered()) return FALSE;
    if (connect(m_hSocket, lpSockAddr, nSockAddrLen) != SOCKET_ERROR) return TRUE;
    if (WSAGetLastError() != WSAEWOULDBLOCK) return FALSE;
    for (;;) {
        if (!PumpMessages(FD_CONNECT)) return FALSE;
        // The notice may be left over from an earlier socket with the same handle
        // value: the socket's own state decides.
        WSA_fd_set writable, failed;
        FD_ZERO(&writable);
        FD_ZERO(&failed);
        FD_SET(m_hSocket, &writable);
        FD_SET(m_hSocket, &failed);
        TIMEVAL now{0, 0};
        if (select(0, nullptr, &writable, &failed, &now) == SOCKET_ERROR) return FALSE;
        if (FD_ISSET(m_hSocket, &failed)) {
            int error = 0;
            int len = sizeof error;
            GetSockOpt(SO_ERROR, &error, &len);
            WSASetLastError(error ? error : WSAECONNREFUSED);
            return FALSE;
        }
        if (FD_ISSET(m_hSocket, &writable)) return TRUE;
    }
}

BOOL CSocket::Accept(CAsyncSocket& rConnectedSocket, SOCKADDR* lpSockAddr, int* lpSockAddrLen) {
    BlockingScope scope(this);
    if (!scope.Entered()) return FALSE;
    for (;;) {
        if (CAsyncSocket::Accept(rConnectedSocket, lpSockAddr, lpSockAddrLen)) return TRUE;
        if (WSAGetLastError() != WSAEWOULDBLOCK || !PumpMessages(FD_ACCEPT)) return FALSE;
    }
}

int CSocket::Receive(void* lpBuf, int nBufLen, int nFlags) {
    BlockingScope scope(this);
    if (!scope.Entered()) return SOCKET_ERROR;
    for (;;) {
        int n = CAsyncSocket::Receive(lpBuf, nBufLen, nFlags);
        if (n != SOCKET_ERROR) return n;
        if (WSAGetLastError() != WSAEWOULDBLOCK || !PumpMessages(FD_READ | FD_OOB))
            return SOCKET_ERROR;
    }
}

int CSocket::Send(const void* lpBuf, int nBufLen, int nFlags) {
    BlockingScope scope(this);
    if (!scope.Entered()) return SOCKET_ERROR;
    const char* p = static_cast<const char*>(lpBuf);
    int sent = 0;
    while (sent < nBufLen || nBufLen == 0) {
        int n = CAsyncSocket::Send(p + sent, nBufLen - sent, nFlags);
        if (n != SOCKET_ERROR) {
            sent += n;
            if (nBufLen == 0) break;
            continue;
        }
        if (WSAGetLastError() != WSAEWOULDBLOCK || !PumpMessages(FD_WRITE)) return SOCKET_ERROR;
    }
    return sent;
}

int CSocket::SendToHelper(const void* lpBuf, int nBufLen, const SOCKADDR* lpSockAddr,
                          int nSockAddrLen, int nFlags) {
    BlockingScope scope(this);
    if (!scope.Entered()) return SOCKET_ERROR;
    for (;;) {
        int n = CAsyncSocket::SendToHelper(lpBuf, nBufLen, lpSockAddr, nSockAddrLen, nFlags);
        if (n != SOCKET_ERROR) return n;
        if (WSAGetLastError() != WSAEWOULDBLOCK || !PumpMessages(FD_WRITE)) return SOCKET_ERROR;
    }
}

int CSocket::ReceiveFromHelper(void* lpBuf, int nBufLen, SOCKADDR* lpSockAddr, int* lpSockAddrLen,
                               int nFlags) {
    BlockingScope scope(this);
    if (!scope.Entered()) return SOCKET_ERROR;
    for (;;) {
        int n = CAsyncSocket::ReceiveFromHelper(lpBuf, nBufLen, lpSockAddr, lpSockAddrLen, nFlags);
        if (n != SOCKET_ERROR) return n;
        if (WSAGetLastError() != WSAEWOULDBLOCK || !PumpMessages(FD_READ)) return SOCKET_ERROR;
    }
}
