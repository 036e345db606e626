// CAsyncSocket: the handle, its calls and the delivery of its events.
//
// Events come from the layer's socket notifier as WM_SOCKET_NOTIFY messages posted
// to the registered thread. Which object a message belongs to is looked up in one
// table keyed by (thread, socket), so that the same handle value reused on another
// thread never reaches the wrong object.
#include <cstring>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "framework/Sockets.h"
#include "plat/MessageQueue.h"
#include "plat/SocketNotify.h"

namespace {

std::mutex& TableMutex() {
    static std::mutex m;
    return m;
}

std::map<std::pair<DWORD, SOCKET>, CAsyncSocket*>& Table() {
    static std::map<std::pair<DWORD, SOCKET>, CAsyncSocket*> table;
    return table;
}

// Takes the events of hSocket still waiting in the calling thread's queue, so that
// a later socket given the same handle value does not receive them. The other
// sockets' events go back in their order.
void DropQueuedEvents(DWORD thread, SOCKET hSocket) {
    const HWND threadOnly = reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1));
    std::vector<MSG> others;
    MSG msg;
    while (PeekMessageA(&msg, threadOnly, WM_SOCKET_NOTIFY, WM_SOCKET_NOTIFY,
                        PM_REMOVE | PM_NOYIELD)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (static_cast<SOCKET>(msg.wParam) != hSocket) others.push_back(msg);
    }
    for (const MSG& m : others) plat::PostToThread(thread, nullptr, m.message, m.wParam, m.lParam);
}

// The IPv4 address of a dotted text or a host name; INADDR_NONE with
// WSAEINVAL when it has none.
ULONG ResolveHost(LPCTSTR lpszHost) {
    CStringA host(lpszHost);
    ULONG addr = inet_addr(host.GetString());
    if (addr != INADDR_NONE) return addr;
    hostent* h = gethostbyname(host.GetString());
    if (h && h->h_addrtype == AF_INET && h->h_length == 4 && h->h_addr_list[0]) {
        in_addr a;
        memcpy(&a, h->h_addr_list[0], sizeof a);
        return a.s_addr;
    }
    WSASetLastError(WSAEINVAL);
    return INADDR_NONE;
}

void TextAndPort(const SOCKADDR_IN& a, CString& rAddress, UINT& rPort) {
    rAddress = CString(inet_ntoa(a.sin_addr));
    rPort = ntohs(a.sin_port);
}

// Errors that a non-blocking connect reports through FD_CONNECT on Windows
// rather than at once.
bool IsDeferredConnectError(int error) {
    return error == WSAECONNREFUSED || error == WSAENETUNREACH || error == WSAEHOSTUNREACH ||
           error == WSAETIMEDOUT;
}

bool IsStream(SOCKET h) {
    int type = 0;
    int len = sizeof type;
    return getsockopt(h, SOL_SOCKET, SO_TYPE, reinterpret_cast<char*>(&type), &len) == 0 &&
           type == SOCK_STREAM;
}

bool HasPeer(SOCKET h) {
    SOCKADDR_IN peer{};
    int len = sizeof peer;
    return getpeername(h, reinterpret_cast<SOCKADDR*>(&peer), &len) == 0;
}

// Whether a connect has completed: the socket is writable at once.
bool IsConnectedNow(SOCKET h) {
    WSA_fd_set writable;
    FD_ZERO(&writable);
    FD_SET(h, &writable);
    TIMEVAL now{0, 0};
    return select(0, nullptr, &writable, nullptr, &now) > 0 && HasPeer(h);
}

}  // namespace

BOOL AFXAPI AfxSocketInit(WSADATA* lpwsaData) {
    static std::once_flag once;
    static int result = 0;
    static WSADATA data{};
    std::call_once(once, [] { result = WSAStartup(MAKEWORD(2, 2), &data); });
    if (result != 0) {
        WSASetLastError(result);
        return FALSE;
    }
    if (lpwsaData) *lpwsaData = data;
    return TRUE;
}

BOOL AFXAPI AfxDispatchSocketMessage(const MSG* pMsg) {
    if (!pMsg || pMsg->hwnd) return FALSE;
    // A wake-up for a blocking call that has already ended.
    if (pMsg->message == WM_SOCKET_DEAD) return TRUE;
    if (pMsg->message != WM_SOCKET_NOTIFY) return FALSE;
    CAsyncSocket* pSocket = CAsyncSocket::FromHandle(static_cast<SOCKET>(pMsg->wParam));
    if (pSocket) CAsyncSocket::DoCallBack(pSocket, pMsg->lParam);
    return TRUE;
}

IMPLEMENT_DYNAMIC(CAsyncSocket, CObject)

CAsyncSocket::CAsyncSocket() : m_hSocket(INVALID_SOCKET) {}

CAsyncSocket::~CAsyncSocket() {
    if (m_hSocket != INVALID_SOCKET) CAsyncSocket::Close();
}

void CAsyncSocket::Register(DWORD threadId) {
    std::lock_guard<std::mutex> guard(TableMutex());
    if (m_dwThread) Table().erase({m_dwThread, m_hSocket});
    m_dwThread = threadId;
    if (threadId) Table()[{threadId, m_hSocket}] = this;
}

void CAsyncSocket::Unregister() {
    DWORD thread = 0;
    {
        std::lock_guard<std::mutex> guard(TableMutex());
        if (!m_dwThread) return;
        auto it = Table().find({m_dwThread, m_hSocket});
        if (it != Table().end() && it->second == this) Table().erase(it);
        thread = m_dwThread;
        m_dwThread = 0;
    }
    if (thread == GetCurrentThreadId()) DropQueuedEvents(thread, m_hSocket);
}

CAsyncSocket* PASCAL CAsyncSocket::FromHandle(SOCKET hSocket) {
    std::lock_guard<std::mutex> guard(TableMutex());
    auto it = Table().find({GetCurrentThreadId(), hSocket});
    return it == Table().end() ? nullptr : it->second;
}

BOOL CAsyncSocket::Attach(SOCKET hSocket, long lEvent) {
    if (hSocket == INVALID_SOCKET || m_hSocket != INVALID_SOCKET) {
        WSASetLastError(WSAEINVAL);
        return FALSE;
    }
    m_hSocket = hSocket;
    m_bConnectPending = false;
    m_bCloseReported = false;
    Register(GetCurrentThreadId());
    return lEvent ? AsyncSelect(lEvent) : TRUE;
}

SOCKET CAsyncSocket::Detach() {
    SOCKET h = m_hSocket;
    if (h == INVALID_SOCKET) return h;
    if (m_lEvent) plat::AsyncSelectSocket(h, 0, nullptr, 0, 0);
    Unregister();
    m_lEvent = 0;
    m_hSocket = INVALID_SOCKET;
    return h;
}

BOOL CAsyncSocket::Socket(int nSocketType, long lEvent, int nProtocolType, int nAddressFormat) {
    SOCKET h = socket(nAddressFormat, nSocketType, nProtocolType);
    if (h == INVALID_SOCKET) return FALSE;
    if (Attach(h, lEvent)) return TRUE;
    int error = WSAGetLastError();
    if (m_hSocket == h) {
        Unregister();
        m_hSocket = INVALID_SOCKET;
    }
    closesocket(h);
    WSASetLastError(error);
    return FALSE;
}

BOOL CAsyncSocket::Create(UINT nSocketPort, int nSocketType, long lEvent,
                          LPCTSTR lpszSocketAddress) {
    if (!Socket(nSocketType, lEvent)) return FALSE;
    if (Bind(nSocketPort, lpszSocketAddress)) return TRUE;
    int error = WSAGetLastError();
    Close();
    WSASetLastError(error);
    return FALSE;
}

BOOL CAsyncSocket::Bind(UINT nSocketPort, LPCTSTR lpszSocketAddress) {
    SOCKADDR_IN a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<USHORT>(nSocketPort));
    if (lpszSocketAddress) {
        a.sin_addr.s_addr = inet_addr(CStringA(lpszSocketAddress).GetString());
        if (a.sin_addr.s_addr == INADDR_NONE) {
            WSASetLastError(WSAEINVAL);
            return FALSE;
        }
    } else {
        a.sin_addr.s_addr = htonl(INADDR_ANY);
    }
    return Bind(reinterpret_cast<const SOCKADDR*>(&a), sizeof a);
}

BOOL CAsyncSocket::Bind(const SOCKADDR* lpSockAddr, int nSockAddrLen) {
    return bind(m_hSocket, lpSockAddr, nSockAddrLen) != SOCKET_ERROR;
}

BOOL CAsyncSocket::Listen(int nConnectionBacklog) {
    return listen(m_hSocket, nConnectionBacklog) != SOCKET_ERROR;
}

BOOL CAsyncSocket::Accept(CAsyncSocket& rConnectedSocket, SOCKADDR* lpSockAddr,
                          int* lpSockAddrLen) {
    if (rConnectedSocket.m_hSocket != INVALID_SOCKET) {
        WSASetLastError(WSAEINVAL);
        return FALSE;
    }
    SOCKET h = accept(m_hSocket, lpSockAddr, lpSockAddrLen);
    if (h == INVALID_SOCKET) return FALSE;
    // The new socket already has this one's registration (same events, same
    // thread): only the object joins the table.
    rConnectedSocket.m_hSocket = h;
    rConnectedSocket.m_bConnectPending = false;
    rConnectedSocket.m_bCloseReported = false;
    rConnectedSocket.m_lEvent = m_lEvent;
    rConnectedSocket.Register(m_lEvent ? m_dwThread : GetCurrentThreadId());
    return TRUE;
}

BOOL CAsyncSocket::Connect(LPCTSTR lpszHostAddress, UINT nHostPort) {
    if (!lpszHostAddress) {
        WSASetLastError(WSAEINVAL);
        return FALSE;
    }
    SOCKADDR_IN a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<USHORT>(nHostPort));
    a.sin_addr.s_addr = ResolveHost(lpszHostAddress);
    if (a.sin_addr.s_addr == INADDR_NONE) return FALSE;
    return Connect(reinterpret_cast<const SOCKADDR*>(&a), sizeof a);
}

BOOL CAsyncSocket::Connect(const SOCKADDR* lpSockAddr, int nSockAddrLen) {
    return ConnectHelper(lpSockAddr, nSockAddrLen);
}

BOOL CAsyncSocket::ConnectHelper(const SOCKADDR* lpSockAddr, int nSockAddrLen) {
    int error =
        connect(m_hSocket, lpSockAddr, nSockAddrLen) == SOCKET_ERROR ? WSAGetLastError() : 0;
    m_bConnectPending = error == 0 || error == WSAEWOULDBLOCK || IsDeferredConnectError(error);
    // On Windows a non-blocking connect never ends at once: it goes on and ends
    // with FD_CONNECT. The host may accept or refuse a loopback connection at once;
    // a program written for Windows expects that answer from OnConnect.
    if ((m_lEvent & FD_CONNECT) && m_dwThread && (error == 0 || IsDeferredConnectError(error))) {
        plat::PostToThread(m_dwThread, nullptr, WM_SOCKET_NOTIFY, static_cast<WPARAM>(m_hSocket),
                           WSAMAKESELECTREPLY(FD_CONNECT, error));
        error = WSAEWOULDBLOCK;
    }
    if (error == 0) return TRUE;
    WSASetLastError(error);
    return FALSE;
}

int CAsyncSocket::Receive(void* lpBuf, int nBufLen, int nFlags) {
    return recv(m_hSocket, static_cast<char*>(lpBuf), nBufLen, nFlags);
}

int CAsyncSocket::Send(const void* lpBuf, int nBufLen, int nFlags) {
    return send(m_hSocket, static_cast<const char*>(lpBuf), nBufLen, nFlags);
}

int CAsyncSocket::SendTo(const void* lpBuf, int nBufLen, UINT nHostPort, LPCTSTR lpszHostAddress,
                         int nFlags) {
    SOCKADDR_IN a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<USHORT>(nHostPort));
    if (lpszHostAddress) {
        a.sin_addr.s_addr = ResolveHost(lpszHostAddress);
        if (a.sin_addr.s_addr == INADDR_NONE) return SOCKET_ERROR;
    } else {
        a.sin_addr.s_addr = htonl(INADDR_BROADCAST);
    }
    return SendTo(lpBuf, nBufLen, reinterpret_cast<const SOCKADDR*>(&a), sizeof a, nFlags);
}

int CAsyncSocket::SendTo(const void* lpBuf, int nBufLen, const SOCKADDR* lpSockAddr,
                         int nSockAddrLen, int nFlags) {
    return SendToHelper(lpBuf, nBufLen, lpSockAddr, nSockAddrLen, nFlags);
}

int CAsyncSocket::SendToHelper(const void* lpBuf, int nBufLen, const SOCKADDR* lpSockAddr,
                               int nSockAddrLen, int nFlags) {
    return sendto(m_hSocket, static_cast<const char*>(lpBuf), nBufLen, nFlags, lpSockAddr,
                  nSockAddrLen);
}

int CAsyncSocket::ReceiveFrom(void* lpBuf, int nBufLen, CString& rSocketAddress, UINT& rSocketPort,
                              int nFlags) {
    SOCKADDR_IN a{};
    int len = sizeof a;
    int n = ReceiveFrom(lpBuf, nBufLen, reinterpret_cast<SOCKADDR*>(&a), &len, nFlags);
    if (n != SOCKET_ERROR) TextAndPort(a, rSocketAddress, rSocketPort);
    return n;
}

int CAsyncSocket::ReceiveFrom(void* lpBuf, int nBufLen, SOCKADDR* lpSockAddr, int* lpSockAddrLen,
                              int nFlags) {
    return ReceiveFromHelper(lpBuf, nBufLen, lpSockAddr, lpSockAddrLen, nFlags);
}

int CAsyncSocket::ReceiveFromHelper(void* lpBuf, int nBufLen, SOCKADDR* lpSockAddr,
                                    int* lpSockAddrLen, int nFlags) {
    return recvfrom(m_hSocket, static_cast<char*>(lpBuf), nBufLen, nFlags, lpSockAddr,
                    lpSockAddrLen);
}

BOOL CAsyncSocket::ShutDown(int nHow) { return shutdown(m_hSocket, nHow) != SOCKET_ERROR; }

void CAsyncSocket::Close() {
    if (m_hSocket == INVALID_SOCKET) return;
    Unregister();
    closesocket(m_hSocket);
    m_hSocket = INVALID_SOCKET;
    m_lEvent = 0;
}

BOOL CAsyncSocket::GetSockName(CString& rSocketAddress, UINT& rSocketPort) {
    SOCKADDR_IN a{};
    int len = sizeof a;
    if (!GetSockName(reinterpret_cast<SOCKADDR*>(&a), &len)) return FALSE;
    TextAndPort(a, rSocketAddress, rSocketPort);
    return TRUE;
}

BOOL CAsyncSocket::GetSockName(SOCKADDR* lpSockAddr, int* lpSockAddrLen) {
    return getsockname(m_hSocket, lpSockAddr, lpSockAddrLen) != SOCKET_ERROR;
}

BOOL CAsyncSocket::GetPeerName(CString& rPeerAddress, UINT& rPeerPort) {
    SOCKADDR_IN a{};
    int len = sizeof a;
    if (!GetPeerName(reinterpret_cast<SOCKADDR*>(&a), &len)) return FALSE;
    TextAndPort(a, rPeerAddress, rPeerPort);
    return TRUE;
}

BOOL CAsyncSocket::GetPeerName(SOCKADDR* lpSockAddr, int* lpSockAddrLen) {
    return getpeername(m_hSocket, lpSockAddr, lpSockAddrLen) != SOCKET_ERROR;
}

BOOL CAsyncSocket::SetSockOpt(int nOptionName, const void* lpOptionValue, int nOptionLen,
                              int nLevel) {
    return setsockopt(m_hSocket, nLevel, nOptionName, static_cast<const char*>(lpOptionValue),
                      nOptionLen) != SOCKET_ERROR;
}

BOOL CAsyncSocket::GetSockOpt(int nOptionName, void* lpOptionValue, int* lpOptionLen, int nLevel) {
    return getsockopt(m_hSocket, nLevel, nOptionName, static_cast<char*>(lpOptionValue),
                      lpOptionLen) != SOCKET_ERROR;
}

BOOL CAsyncSocket::IOCtl(long lCommand, DWORD* lpArgument) {
    ULONG v = lpArgument ? *lpArgument : 0;
    if (ioctlsocket(m_hSocket, static_cast<LONG>(lCommand), lpArgument ? &v : nullptr) ==
        SOCKET_ERROR)
        return FALSE;
    if (lpArgument) *lpArgument = v;
    return TRUE;
}

BOOL CAsyncSocket::AsyncSelect(long lEvent) {
    if (m_hSocket == INVALID_SOCKET) {
        WSASetLastError(WSAENOTSOCK);
        return FALSE;
    }
    // Without a queue the notifier would have nowhere to post.
    plat::EnsureThreadQueue();
    DWORD thread = GetCurrentThreadId();
    if (plat::AsyncSelectSocket(m_hSocket, thread, nullptr, WM_SOCKET_NOTIFY,
                                static_cast<LONG>(lEvent)) == SOCKET_ERROR)
        return FALSE;
    m_lEvent = lEvent;
    Register(thread);
    return TRUE;
}

// Each notice is checked against the socket's state before it is delivered: a
// notice posted for an earlier socket that had the same handle value can still be
// queued when the value is reused.
void PASCAL CAsyncSocket::DoCallBack(CAsyncSocket* pSocket, LPARAM lParam) {
    SOCKET h = pSocket->m_hSocket;
    int error = WSAGETSELECTERROR(lParam);
    switch (WSAGETSELECTEVENT(lParam)) {
        case FD_READ: {
            // A notice that a receive already answered says nothing new.
            DWORD nBytes = 0;
            if (!pSocket->IOCtl(FIONREAD, &nBytes)) error = WSAGetLastError();
            if (nBytes || error || !IsStream(h)) pSocket->OnReceive(error);
            break;
        }
        case FD_WRITE:
            if (IsStream(h) && !HasPeer(h)) break;
            // A connect reported by the host at once has its FD_CONNECT posted by
            // us, which may come after the host's FD_WRITE: keep Windows' order.
            if (pSocket->m_bConnectPending) {
                pSocket->m_bConnectPending = false;
                pSocket->OnConnect(0);
            }
            pSocket->OnSend(error);
            break;
        case FD_OOB:
            pSocket->OnOutOfBandData(error);
            break;
        case FD_ACCEPT: {
            BOOL listening = FALSE;
            int len = sizeof listening;
            if (pSocket->GetSockOpt(SO_ACCEPTCONN, &listening, &len) && listening)
                pSocket->OnAccept(error);
            break;
        }
        case FD_CONNECT:
            // Success only once the socket is connected; a failure only while it
            // is not.
            if (pSocket->m_bConnectPending && (error == 0) == IsConnectedNow(h)) {
                pSocket->m_bConnectPending = false;
                pSocket->OnConnect(error);
            }
            break;
        case FD_CLOSE: {
            // Only a connection that has ended (or holds data still to read) closes;
            // a notice meant for an earlier socket with this handle value is dropped.
            if (pSocket->m_bCloseReported) break;
            if (!error) {
                char c;
                if (recv(h, &c, 1, MSG_PEEK) == SOCKET_ERROR) {
                    int now = WSAGetLastError();
                    if (now == WSAEWOULDBLOCK || now == WSAENOTCONN) break;
                    error = now;
                }
            }
            pSocket->m_bCloseReported = true;
            pSocket->OnClose(error);
            break;
        }
        default:
            break;
    }
}

void CAsyncSocket::OnReceive(int) {}
void CAsyncSocket::OnSend(int) {}
void CAsyncSocket::OnOutOfBandData(int) {}
void CAsyncSocket::OnAccept(int) {}
void CAsyncSocket::OnConnect(int) {}
void CAsyncSocket::OnClose(int) {}
