/*
 * Wraps one Winsock stream socket so that replies arriving during a send are not lost. Send polls
 * the input after writing and stores what it finds twice: in m_sPending, which Receive empties
 * before touching the socket, and in m_sReadDuringSend, a text record that lasts until
 * RazReadDuringSend. Create must come before Connect, and Winsock must already be started.
 */
#include "SMTPSocket.h"

#include <algorithm>
#include <cstring>

#include <Strovel/StringA.h>

CSMTPSocket::CSMTPSocket() : m_hSocket(INVALID_SOCKET), m_dwTimeout(10000) {}

CSMTPSocket::~CSMTPSocket() { Close(); }

BOOL CSMTPSocket::Create() {
    // Releases an earlier socket and its pending bytes, which would otherwise be read as replies
    // on the new connection.
    Close();
    m_hSocket = socket(AF_INET, SOCK_STREAM, 0);
    return m_hSocket != INVALID_SOCKET;
}

BOOL CSMTPSocket::Connect(LPCTSTR pszHostAddress, int nPort) {
#ifdef UNICODE
    Strovel::CStringA sHost(pszHostAddress);
#else
    Strovel::CStringA sHost(pszHostAddress ? pszHostAddress : "");
#endif
    SOCKADDR_IN sockAddr{};
    sockAddr.sin_family = AF_INET;
    // Network order puts the high byte first: port 25 (0x0019) is stored as the bytes 00 19.
    sockAddr.sin_port = htons(static_cast<USHORT>(nPort));
    sockAddr.sin_addr.s_addr = inet_addr(sHost);
    // INADDR_NONE means the text is not a dotted number, so it is looked up as a host name. Only
    // the first address found is tried.
    if (sockAddr.sin_addr.s_addr == INADDR_NONE) {
        LPHOSTENT lphost = gethostbyname(sHost);
        if (lphost == nullptr || lphost->h_addr_list[0] == nullptr) {
            WSASetLastError(WSAEINVAL);
            return FALSE;
        }
        std::memcpy(&sockAddr.sin_addr.s_addr, lphost->h_addr_list[0],
                    sizeof sockAddr.sin_addr.s_addr);
    }
    return Connect(reinterpret_cast<const SOCKADDR*>(&sockAddr), sizeof sockAddr);
}

BOOL CSMTPSocket::Connect(const SOCKADDR* lpSockAddr, int nSockAddrLen) {
    return connect(m_hSocket, lpSockAddr, nSockAddrLen) != SOCKET_ERROR;
}

BOOL CSMTPSocket::Send(const char* pszBuf, int nBuf) {
    // A blocking send may still hand over fewer bytes than asked (a signal, a
    // time-out): the rest goes after it.
    int nSent = 0;
    BOOL bSent = TRUE;
    while (nSent < nBuf) {
        int n = send(m_hSocket, pszBuf + nSent, nBuf - nSent, 0);
        if (n == SOCKET_ERROR || n == 0) {
            bSent = FALSE;
            break;
        }
        nSent += n;
    }
    // Saved now because the select, recv and Sleep calls below can replace the thread's last
    // error.
    DWORD dwError = bSent ? 0 : GetLastError();
    // The wait for the socket to take more ends with the time-out too: a server
    // that stops reading must not hold the sender for ever.
    const DWORD dwStart = GetTickCount();
    // Runs at least once even after a failed send, since the server may have said why it stopped.
    // Reaching the time-out does not turn a finished send into a failure: its bytes have already
    // been handed over.
    for (;;) {
        int bSendible = 0;
        if (!IsSendible(bSendible)) return FALSE;
        int bReadible = 0;
        // The socket itself is asked, not IsReadible: that one answers 1 while m_sPending holds
        // bytes, and recv would then block on a quiet socket.
        if (!SocketReadible(bReadible)) return FALSE;
        if (bReadible) {
            char buffer[250];
            std::memset(buffer, 0, sizeof buffer);
            // At most 249 bytes, which leaves room for the terminator that the CString conversion
            // needs.
            int n = recv(m_hSocket, buffer, sizeof buffer - 1, 0);
            if (n > 0) {
                buffer[n] = 0;
                m_sReadDuringSend += CString(buffer);
                m_sPending.append(buffer, n);
            }
        } else {
            Sleep(200);
        }
        // The unsigned difference survives the tick counter's wrap: from 0xFFFFFF00 to 0x00000100
        // it gives 0x200, or 512 ms.
        if (bSendible || !bSent || GetTickCount() - dwStart > m_dwTimeout) break;
    }
    if (!bSent) SetLastError(dwError);
    return bSent;
}

// Never mixes the two sources in one call: with 5 pending bytes and room for 3 it returns 3 and
// keeps 2. From the socket, 0 means the peer closed and SOCKET_ERROR a failure.
int CSMTPSocket::Receive(char* pszBuf, int nBuf) {
    if (!m_sPending.empty() && nBuf > 0) {
        int n = static_cast<int>(std::min<size_t>(m_sPending.size(), nBuf));
        std::memcpy(pszBuf, m_sPending.data(), n);
        m_sPending.erase(0, n);
        return n;
    }
    return recv(m_hSocket, pszBuf, nBuf, 0);
}

void CSMTPSocket::Unread(const char* pData, int nData) {
    if (nData <= 0) return;
    // In front, because these bytes arrived before those still pending.
    m_sPending.insert(0, pData, nData);
    // Nothing was asked for them: they are what the server said unasked (a busy
    // device's "421"), which the caller looks for here.
    m_sReadDuringSend += CString(std::string(pData, nData).c_str());
}

// May be called repeatedly. The text read during sending is kept, so it can still be inspected
// after closing.
void CSMTPSocket::Close() {
    if (m_hSocket != INVALID_SOCKET) {
        closesocket(m_hSocket);
        m_hSocket = INVALID_SOCKET;
    }
    m_sPending.clear();
}

BOOL CSMTPSocket::IsReadible(int& bReadible) {
    // Without this a caller that polls before Receive would overlook a reply already taken off the
    // socket.
    if (!m_sPending.empty()) {
        bReadible = 1;
        return TRUE;
    }
    return SocketReadible(bReadible);
}

BOOL CSMTPSocket::SocketReadible(int& bReadible) {
    // A zero time-out makes select a poll that returns at once. Winsock ignores its first
    // argument.
    TIMEVAL timeout = {0, 0};
    fd_set fds;
    FD_ZERO(&fds);
    FD_SET(m_hSocket, &fds);
    int nStatus = select(0, &fds, nullptr, nullptr, &timeout);
    if (nStatus == SOCKET_ERROR) return FALSE;
    bReadible = nStatus != 0;
    return TRUE;
}

BOOL CSMTPSocket::IsSendible(int& bSendible) {
    TIMEVAL timeout = {0, 0};
    fd_set fds;
    FD_ZERO(&fds);
    FD_SET(m_hSocket, &fds);
    int nStatus = select(0, nullptr, &fds, nullptr, &timeout);
    if (nStatus == SOCKET_ERROR) return FALSE;
    bSendible = nStatus != 0;
    return TRUE;
}

void CSMTPSocket::RazReadDuringSend() { m_sReadDuringSend.Empty(); }

CString CSMTPSocket::GetReadDuringSend() const { return m_sReadDuringSend; }
