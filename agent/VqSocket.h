// The asynchronous socket of one LAN request: it collects the printer's reply in a
// buffer of its own and tells the request thread, through its events, when the
// connection is made, when the reply is complete (or failed) and when it closed.
#pragma once

#include <afxsock.h>

#include <memory>

class CVqSocket : public CAsyncSocket {
public:
    // The reply buffer's size: a longer reply is cut there.
    static constexpr int kOutputSize = 4096;

    CVqSocket();
    ~CVqSocket() override;
    CVqSocket(const CVqSocket&) = delete;
    CVqSocket& operator=(const CVqSocket&) = delete;

    // Keeps the request thread's events and makes the buffer empty; an error code.
    DWORD Init(HANDLE connect, HANDLE receive, HANDLE close);

    // The last error a notification gave (Winsock code, or ERROR_GRACEFUL_DISCONNECT
    // when the printer closed before the reply was complete).
    DWORD GetError() const { return m_dwError; }
    const char* GetOutput() const { return m_strOutput.get(); }
    int GetReceived() const { return m_nReceived; }

    void OnConnect(int nErrorCode) override;
    void OnReceive(int nErrorCode) override;
    void OnClose(int nErrorCode) override;
    void OnSend(int nErrorCode) override;

    // A reply is complete once it holds at least the shortest reply's length and
    // ends with the universal exit sequence (in any letter case).
    static BOOL IsComplete(const char* data, int size);

private:
    HANDLE m_hConnectEvent;
    HANDLE m_hReceiveEvent;
    HANDLE m_hCloseEvent;
    DWORD m_dwError;
    std::unique_ptr<char[]> m_strOutput;
    int m_nReceived;
};
