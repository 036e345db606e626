#include "VqSocket.h"

#include <cstring>
#include <new>

#include "LanThread.h"
#include "Trace.h"

namespace {

constexpr char kUel[] = "\x1B%-12345X";
constexpr int kUelSize = sizeof kUel - 1;
// The shortest reply that can carry an answer: a shorter one ending in a UEL is
// only the echo's frame, and more is on its way.
constexpr int kMinimumReply = 56;

}  // namespace

CVqSocket::CVqSocket()
    : m_hConnectEvent(nullptr),
      m_hReceiveEvent(nullptr),
      m_hCloseEvent(nullptr),
      m_dwError(0),
      m_nReceived(0) {}

CVqSocket::~CVqSocket() = default;

DWORD CVqSocket::Init(HANDLE connect, HANDLE receive, HANDLE close) {
    m_hConnectEvent = connect;
    m_hReceiveEvent = receive;
    m_hCloseEvent = close;
    m_nReceived = 0;
    m_dwError = 0;
    if (m_hCloseEvent) WaitForSingleObject(m_hCloseEvent, 0);
    if (!m_strOutput) {
        m_strOutput.reset(new (std::nothrow) char[kOutputSize]);
        if (!m_strOutput) {
            Trace("CVqSocket::Init() : Unable to allocate m_strOutput. Required size = %d\n",
                  kOutputSize);
            return ERROR_NOT_ENOUGH_MEMORY;
        }
    }
    std::memset(m_strOutput.get(), 0, kOutputSize);
    return ERROR_SUCCESS;
}

BOOL CVqSocket::IsComplete(const char* data, int size) {
    if (!data || size < kMinimumReply || size < kUelSize) return FALSE;
    const char* tail = data + size - kUelSize;
    for (int i = 0; i < kUelSize; ++i) {
        unsigned char a = static_cast<unsigned char>(tail[i]);
        unsigned char b = static_cast<unsigned char>(kUel[i]);
        if (a >= 'a' && a <= 'z') a = static_cast<unsigned char>(a - 'a' + 'A');
        if (a != b) return FALSE;
    }
    return TRUE;
}

void CVqSocket::OnConnect(int nErrorCode) {
    Trace("CVqSocket::OnConnect(%d)\n", nErrorCode);
    m_dwError = static_cast<DWORD>(nErrorCode);
    CAsyncSocket::OnConnect(nErrorCode);
    if (m_hConnectEvent) SetEvent(m_hConnectEvent);
}

void CVqSocket::OnReceive(int nErrorCode) {
    Trace("CVqSocket::OnReceive(nErrorCode = %d)\n", nErrorCode);
    m_dwError = static_cast<DWORD>(nErrorCode);
    if (nErrorCode == 0 && m_strOutput) {
        int room = kOutputSize - m_nReceived;
        // A full buffer still reads (nothing), so that a reply that overflows it ends
        // as one the printer closed rather than waiting for the time-out.
        int count = Receive(m_strOutput.get() + m_nReceived, room);
        if (count > 0) {
            m_nReceived += count;
            Trace("CVqSocket::OnReceive() : Receive() reads %d bytes (total %d)\n", count,
                  m_nReceived);
        } else if (count == 0) {
            Trace("CVqSocket::OnReceive() : Receive() returns 0\n");
            m_dwError = ERROR_EMPTY;
            Trace("CVqSocket::OnReceive() : Receive() failed. GetLastError() = %d\n", m_dwError);
        } else {
            int error = GetLastError();
            if (error == WSAEWOULDBLOCK) {
                Trace("CVqSocket::OnReceive() : Receive() returns WSAEWOULDBLOCK\n");
            } else {
                Trace("CVqSocket::OnReceive() : Receive() failed. GetLastError() = %d\n", error);
                m_dwError = static_cast<DWORD>(error);
            }
        }
    }
    CAsyncSocket::OnReceive(nErrorCode);
    if (m_dwError != 0 || IsComplete(m_strOutput.get(), m_nReceived)) {
        if (m_hReceiveEvent) SetEvent(m_hReceiveEvent);
    }
}

void CVqSocket::OnClose(int nErrorCode) {
    Trace("CVqSocket::OnClose(nErrorCode = %d)\n", nErrorCode);
    m_dwError = static_cast<DWORD>(nErrorCode);
    // The framework reports an end of the connection by this notice alone, without a
    // receive of nothing: take what is left, and a reply still incomplete then is one
    // the printer closed before it was done.
    BOOL complete = IsComplete(m_strOutput.get(), m_nReceived);
    if (nErrorCode == 0 && m_strOutput && !complete) {
        for (;;) {
            int count = Receive(m_strOutput.get() + m_nReceived, kOutputSize - m_nReceived);
            if (count <= 0) break;
            m_nReceived += count;
            Trace("CVqSocket::OnClose() : Receive() reads %d bytes (total %d)\n", count,
                  m_nReceived);
        }
        complete = IsComplete(m_strOutput.get(), m_nReceived);
        if (!complete) {
            m_dwError = ERROR_EMPTY;
            Trace("CVqSocket::OnClose() : reply incomplete. GetLastError() = %d\n", m_dwError);
        }
    }
    CAsyncSocket::OnClose(nErrorCode);
    if (m_hCloseEvent) SetEvent(m_hCloseEvent);
    if (m_hReceiveEvent && (m_dwError != 0 || complete)) SetEvent(m_hReceiveEvent);
}

void CVqSocket::OnSend(int nErrorCode) {
    Trace("CVqSocket::OnSend(nErrorCode = %d)\n", nErrorCode);
    CAsyncSocket::OnSend(nErrorCode);
}
