// The framework's sockets: CAsyncSocket (non-blocking, with its events delivered as
// virtual calls) and CSocket (blocking calls that keep the thread's messages going).
//
// A socket's events come to the thread that created it (or last called Attach or
// AsyncSelect on it), through that thread's message queue: they are posted as
// WM_SOCKET_NOTIFY thread messages (no window), and whatever loop takes the
// thread's messages hands each one to AfxDispatchSocketMessage, which turns it into
// OnReceive, OnSend, OnOutOfBandData, OnAccept, OnConnect or OnClose of the socket
// object registered for it on that thread:
//
//     MSG msg;
//     while (GetMessage(&msg, NULL, 0, 0)) {
//         if (!AfxDispatchSocketMessage(&msg)) DispatchMessage(&msg);
//     }
#pragma once

#include <winsock2.h>

#include <atomic>

#include "framework/AfxDef.h"
#include "framework/Object.h"
#include "framework/String.h"

// The framework's private messages for socket events (wParam the socket, lParam
// WSAMAKESELECTREPLY(event, error)) and for waking a blocked CSocket.
#define WM_SOCKET_NOTIFY 0x0373
#define WM_SOCKET_DEAD 0x0374

// Starts Winsock (version 2.2) once per process; later calls only copy its data.
// FALSE when Winsock cannot start.
AFX_API BOOL AFXAPI AfxSocketInit(WSADATA* lpwsaData = NULL);

// Delivers a socket event taken from the calling thread's queue to its socket
// object. TRUE when the message was the framework's (delivered, or dropped because
// its socket is no longer registered on this thread or the notice is out of date);
// FALSE for any other message, which the caller dispatches as usual.
AFX_API BOOL AFXAPI AfxDispatchSocketMessage(const MSG* pMsg);

#define AFX_SOCKET_ALL_EVENTS (FD_READ | FD_WRITE | FD_OOB | FD_ACCEPT | FD_CONNECT | FD_CLOSE)

class AFX_API CAsyncSocket : public CObject {
    DECLARE_DYNAMIC(CAsyncSocket)

public:
    CAsyncSocket();
    // Closes a socket that is still open.
    ~CAsyncSocket() override;

    SOCKET m_hSocket;
    operator SOCKET() const { return m_hSocket; }

    // Makes the object own hSocket and asks for lEvent (when nonzero) on this thread.
    BOOL Attach(SOCKET hSocket, long lEvent = AFX_SOCKET_ALL_EVENTS);
    // Gives the handle up (its events stop); the object no longer closes it.
    SOCKET Detach();
    // The object registered for hSocket on the calling thread, or NULL.
    static CAsyncSocket* PASCAL FromHandle(SOCKET hSocket);

    // Creates the socket, asks for lEvent and binds it to the port (0: any) and the
    // dotted address (NULL: any). On failure nothing stays open and GetLastError
    // tells why (WSAEADDRINUSE for a port in use).
    BOOL Create(UINT nSocketPort = 0, int nSocketType = SOCK_STREAM,
                long lEvent = AFX_SOCKET_ALL_EVENTS, LPCTSTR lpszSocketAddress = NULL);
    // Creates the socket and asks for lEvent, without binding it.
    BOOL Socket(int nSocketType = SOCK_STREAM, long lEvent = AFX_SOCKET_ALL_EVENTS,
                int nProtocolType = 0, int nAddressFormat = PF_INET);

    BOOL Bind(UINT nSocketPort, LPCTSTR lpszSocketAddress = NULL);
    BOOL Bind(const SOCKADDR* lpSockAddr, int nSockAddrLen);
    BOOL Listen(int nConnectionBacklog = 5);
    // rConnectedSocket (which must not hold a socket) gets the new connection; it
    // has the events this socket asked for, on this thread.
    virtual BOOL Accept(CAsyncSocket& rConnectedSocket, SOCKADDR* lpSockAddr = NULL,
                        int* lpSockAddrLen = NULL);
    // A dotted address or a host name (looked up). A non-blocking connect fails with
    // WSAEWOULDBLOCK and ends with OnConnect.
    BOOL Connect(LPCTSTR lpszHostAddress, UINT nHostPort);
    BOOL Connect(const SOCKADDR* lpSockAddr, int nSockAddrLen);

    virtual int Receive(void* lpBuf, int nBufLen, int nFlags = 0);
    virtual int Send(const void* lpBuf, int nBufLen, int nFlags = 0);
    // A NULL address sends to the broadcast address.
    int SendTo(const void* lpBuf, int nBufLen, UINT nHostPort, LPCTSTR lpszHostAddress = NULL,
               int nFlags = 0);
    int SendTo(const void* lpBuf, int nBufLen, const SOCKADDR* lpSockAddr, int nSockAddrLen,
               int nFlags = 0);
    int ReceiveFrom(void* lpBuf, int nBufLen, CString& rSocketAddress, UINT& rSocketPort,
                    int nFlags = 0);
    int ReceiveFrom(void* lpBuf, int nBufLen, SOCKADDR* lpSockAddr, int* lpSockAddrLen,
                    int nFlags = 0);

    enum { receives = 0, sends = 1, both = 2 };
    BOOL ShutDown(int nHow = sends);
    virtual void Close();

    BOOL GetSockName(CString& rSocketAddress, UINT& rSocketPort);
    BOOL GetSockName(SOCKADDR* lpSockAddr, int* lpSockAddrLen);
    BOOL GetPeerName(CString& rPeerAddress, UINT& rPeerPort);
    BOOL GetPeerName(SOCKADDR* lpSockAddr, int* lpSockAddrLen);

    BOOL SetSockOpt(int nOptionName, const void* lpOptionValue, int nOptionLen,
                    int nLevel = SOL_SOCKET);
    BOOL GetSockOpt(int nOptionName, void* lpOptionValue, int* lpOptionLen,
                    int nLevel = SOL_SOCKET);
    BOOL IOCtl(long lCommand, DWORD* lpArgument);

    // Asks for lEvent on the calling thread (0: none); the socket is non-blocking.
    BOOL AsyncSelect(long lEvent = AFX_SOCKET_ALL_EVENTS);

    static int PASCAL GetLastError() { return WSAGetLastError(); }

    // The events, on the socket's thread. nErrorCode is 0 or the Winsock error.
    virtual void OnReceive(int nErrorCode);
    virtual void OnSend(int nErrorCode);
    virtual void OnOutOfBandData(int nErrorCode);
    virtual void OnAccept(int nErrorCode);
    virtual void OnConnect(int nErrorCode);
    virtual void OnClose(int nErrorCode);

protected:
    virtual BOOL ConnectHelper(const SOCKADDR* lpSockAddr, int nSockAddrLen);
    virtual int ReceiveFromHelper(void* lpBuf, int nBufLen, SOCKADDR* lpSockAddr,
                                  int* lpSockAddrLen, int nFlags);
    virtual int SendToHelper(const void* lpBuf, int nBufLen, const SOCKADDR* lpSockAddr,
                             int nSockAddrLen, int nFlags);

    // Calls the handler of one event (lParam as posted).
    static void PASCAL DoCallBack(CAsyncSocket* pSocket, LPARAM lParam);

private:
    friend class CSocket;
    friend BOOL AFXAPI AfxDispatchSocketMessage(const MSG* pMsg);
    void Register(DWORD threadId);
    void Unregister();

    bool m_bConnectPending = false;  // a connect whose OnConnect is still to come
    bool m_bCloseReported = false;   // OnClose comes once per connection
    long m_lEvent = 0;               // the events asked for
    DWORD m_dwThread = 0;            // the thread the events go to (0: none)
};

class AFX_API CSocket : public CAsyncSocket {
    DECLARE_DYNAMIC(CSocket)

public:
    CSocket();
    ~CSocket() override;

    // Creates the socket with every event and binds it.
    BOOL Create(UINT nSocketPort = 0, int nSocketType = SOCK_STREAM,
                LPCTSTR lpszSocketAddress = NULL);
    BOOL Attach(SOCKET hSocket);
    static CSocket* PASCAL FromHandle(SOCKET hSocket);

    // Whether a call of this socket is blocked now.
    BOOL IsBlocking();
    // Ends the blocked call (from any thread); it fails with WSAEINTR.
    void CancelBlockingCall();

    // The blocking calls: each waits while the thread's socket events go on, and
    // ends when it can complete, the peer closes, or CancelBlockingCall is called.
    // Only one blocking call per thread at a time (WSAEINPROGRESS).
    BOOL Accept(CAsyncSocket& rConnectedSocket, SOCKADDR* lpSockAddr = NULL,
                int* lpSockAddrLen = NULL) override;
    int Receive(void* lpBuf, int nBufLen, int nFlags = 0) override;
    // Sends all of the buffer.
    int Send(const void* lpBuf, int nBufLen, int nFlags = 0) override;
    void Close() override;

protected:
    // Called while a call is blocked and messages other than socket events are
    // waiting; TRUE when it handled one. The default handles none.
    virtual BOOL OnMessagePending();

    BOOL ConnectHelper(const SOCKADDR* lpSockAddr, int nSockAddrLen) override;
    int ReceiveFromHelper(void* lpBuf, int nBufLen, SOCKADDR* lpSockAddr, int* lpSockAddrLen,
                          int nFlags) override;
    int SendToHelper(const void* lpBuf, int nBufLen, const SOCKADDR* lpSockAddr, int nSockAddrLen,
                     int nFlags) override;

    // Waits for one of nEvents (or FD_CLOSE) on this socket while the thread's
    // other socket events are delivered. FALSE (with the last error set) when the
    // wait was cancelled; *pnError gets the event's error.
    BOOL PumpMessages(UINT nEvents, int* pnError = NULL);

private:
    class BlockingScope;
    std::atomic<bool> m_bBlocking{false};
    std::atomic<bool> m_bCancelled{false};
    std::atomic<DWORD> m_dwBlockingThread{0};
};
