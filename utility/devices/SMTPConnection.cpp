/*
 * Carries the client's side of an SMTP session: connecting, greeting, naming recipients and
 * quitting. Each command goes out on the socket and its answer comes back through
 * ReadCommandResponse, which lets ReadResponse collect a whole reply and compare its code with the
 * expected one. The connected flag decides whether Disconnect sends QUIT. The last reply code
 * stays readable after a mismatch, so callers can tell what the server answered.
 */
#include "SMTPConnection.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>

#include <Strovel/StringA.h>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The code of a reply line: its first three characters, all digits; -1 when the
// line has none.
int LineCode(std::string_view line) {
    if (line.size() < 3 || !IsDigit(line[0]) || !IsDigit(line[1]) || !IsDigit(line[2])) return -1;
    // A fourth character must be a space or '-': "250-SIZE" and a bare "250" give 250, "2500"
    // gives -1.
    if (line.size() > 3 && line[3] != ' ' && line[3] != '-') return -1;
    return (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
}

}  // namespace

// The flag is set only when Winsock 2.2 was obtained, since each successful WSAStartup needs
// exactly one WSACleanup.
CSMTPConnection::CSMTPConnection()
    : m_bConnected(FALSE), m_dwTimeout(10000), m_nLastCommandResponseCode(0), m_bWinsockStarted(0) {
    WSADATA wsaData;
    if (WSAStartup(MAKEWORD(2, 2), &wsaData) == 0) {
        if (LOBYTE(wsaData.wVersion) == 2 && HIBYTE(wsaData.wVersion) == 2)
            m_bWinsockStarted = 1;
        else
            WSACleanup();
    }
}

CSMTPConnection::~CSMTPConnection() {
    if (m_bConnected) Disconnect(true);
    // The socket must be closed before Winsock is shut down.
    m_SMTP.Close();
    if (m_bWinsockStarted) WSACleanup();
}

BOOL CSMTPConnection::Connect(LPCTSTR pszHostName, int nPort) {
    if (!m_SMTP.Create()) return FALSE;
    // Needs the socket just created, because the send timeout is an option on its handle.
    SetTimeout(m_dwTimeout);
    if (!m_SMTP.Connect(pszHostName, nPort)) return FALSE;
    // Set before the greeting is read, so that Disconnect on the failure paths still sends QUIT.
    m_bConnected = TRUE;
    if (!ReadCommandResponse(220)) {
        // Saved because the calls inside Disconnect may replace the error the caller should see.
        DWORD dwError = GetLastError();
        Disconnect(true);
        SetLastError(dwError);
        return FALSE;
    }
    char sHostName[100];
    if (gethostname(sHostName, sizeof sHostName) != 0) sHostName[0] = 0;
    // gethostname may leave a truncated name without its null.
    sHostName[sizeof sHostName - 1] = 0;
    Strovel::CStringA sBuf;
    sBuf.Format("EHLO %s\r\n", sHostName);
    if (!m_SMTP.Send(sBuf, static_cast<int>(std::strlen(sBuf))) || !ReadCommandResponse(250)) {
        DWORD dwError = GetLastError();
        Disconnect(true);
        SetLastError(dwError);
        return FALSE;
    }
    return TRUE;
}

// Without an open socket the value is only stored; Connect applies it to the next one.
void CSMTPConnection::SetTimeout(DWORD dwTimeout) {
    m_dwTimeout = dwTimeout;
    m_SMTP.m_dwTimeout = dwTimeout;
    // A server that stops taking the mail must not hold a send for ever either.
    if (m_SMTP.m_hSocket != INVALID_SOCKET)
        setsockopt(m_SMTP.m_hSocket, SOL_SOCKET, SO_SNDTIMEO,
                   reinterpret_cast<const char*>(&dwTimeout), sizeof dwTimeout);
}

// Answers TRUE only when the server confirmed QUIT with 221; with bNoWait, or when not connected,
// the answer is FALSE although the socket is closed.
BOOL CSMTPConnection::Disconnect(bool bNoWait) {
    BOOL bSuccess = FALSE;
    if (m_bConnected) {
        static const char kQuit[] = "QUIT\r\n";
        m_SMTP.Send(kQuit, sizeof kQuit - 1);
        if (!bNoWait) {
            bSuccess = ReadCommandResponse(221);
            if (!bSuccess) SetLastError(ERROR_BAD_COMMAND);
        }
        m_bConnected = FALSE;
    }
    m_SMTP.Close();
    return bSuccess;
}

BOOL CSMTPConnection::SendRCPTForRecipient(CSMTPAddress& recipient) {
    Strovel::CStringA sBuf;
    sBuf.Format("RCPT TO:<%s>\r\n", static_cast<const char*>(recipient.m_sEmailAddress));
    if (!m_SMTP.Send(sBuf, static_cast<int>(std::strlen(sBuf)))) return FALSE;
    if (!ReadCommandResponse(250)) {
        // Replaces the error left by the reader; the server's own code remains in
        // m_nLastCommandResponseCode if a reply arrived.
        SetLastError(ERROR_BAD_COMMAND);
        return FALSE;
    }
    return TRUE;
}

// Short replies fit the stack buffer; for a longer one ReadResponse hands over a heap block, which
// is freed here on success and failure alike.
BOOL CSMTPConnection::ReadCommandResponse(int nExpectedCode) {
    char sBuf[256];
    LPSTR pszOverFlowBuffer = nullptr;
    BOOL bSuccess = ReadResponse(sBuf, sizeof sBuf, "\r\n", nExpectedCode, &pszOverFlowBuffer);
    delete[] pszOverFlowBuffer;
    return bSuccess;
}

// Keeps the text received so far for the caller. An error of 0 means the socket call has already
// set one.
BOOL CSMTPConnection::FailRead(LPCSTR pszText, DWORD dwError) {
    m_sLastCommandResponse = CString(pszText);
    if (dwError != 0) SetLastError(dwError);
    return FALSE;
}

// Polls the socket, appends what arrives and looks for the reply's last line. The caller owns any
// block returned through ppszOverFlowBuffer, even on failure, and must pass that pointer in as
// null.
BOOL CSMTPConnection::ReadResponse(LPSTR pszBuffer, int nInitialBufSize, LPCSTR pszTerminator,
                                   int nExpectedCode, LPSTR* ppszOverFlowBuffer, int nGrowBy) {
    if (pszBuffer == nullptr || nInitialBufSize < 1 || pszTerminator == nullptr ||
        *pszTerminator == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (nGrowBy < 1) nGrowBy = 4096;
    const std::string_view terminator(pszTerminator);
    LPSTR pszRecvBuffer = pszBuffer;
    int nBufSize = nInitialBufSize;
    int nReceived = 0;
    size_t nLineStart = 0;                      // the first line not yet seen whole
    size_t nReplyEnd = std::string_view::npos;  // past the terminator of the last line
    size_t nLastLine = 0;
    pszRecvBuffer[0] = 0;
    DWORD dwLastData = GetTickCount();
    while (nReplyEnd == std::string_view::npos) {
        // Measures silence since the last data, not the whole reply; the unsigned subtraction
        // stays right when the tick count wraps.
        if (GetTickCount() - dwLastData > m_dwTimeout) return FailRead(pszRecvBuffer, WSAETIMEDOUT);
        int bReadible = 0;
        if (!m_SMTP.IsReadible(bReadible)) return FailRead(pszRecvBuffer, 0);
        if (!bReadible) {
            Sleep(250);
            continue;
        }
        // One byte is reserved for the null. Starting at 256, the buffer grows to 4352 and
        // onwards, up to MAX_REPLY_SIZE + 1.
        if (nBufSize - nReceived - 1 <= 0) {
            if (nReceived >= MAX_REPLY_SIZE) return FailRead(pszRecvBuffer, WSAEMSGSIZE);
            int nNewSize = std::min(nBufSize + nGrowBy, MAX_REPLY_SIZE + 1);
            LPSTR pszNew = new char[nNewSize];
            std::memcpy(pszNew, pszRecvBuffer, nReceived + 1);
            // The first buffer belongs to the caller; only blocks made here are freed.
            if (pszRecvBuffer != pszBuffer) delete[] pszRecvBuffer;
            pszRecvBuffer = pszNew;
            *ppszOverFlowBuffer = pszNew;
            nBufSize = nNewSize;
        }
        int nData = m_SMTP.Receive(pszRecvBuffer + nReceived, nBufSize - nReceived - 1);
        if (nData == SOCKET_ERROR) return FailRead(pszRecvBuffer, 0);
        // A closed connection never brings the rest of the reply.
        if (nData == 0) return FailRead(pszRecvBuffer, WSAECONNRESET);
        dwLastData = GetTickCount();
        nReceived += nData;
        pszRecvBuffer[nReceived] = 0;

        // A reply is whole at its last line: the lines before it carry a '-' after
        // the code.
        const std::string_view text(pszRecvBuffer, nReceived);
        // Resumes at the first unfinished line, so a terminator split between two receives is
        // still found. For "250-A", "250 B", each ended by CR LF, the last line starts at 7 and
        // the reply ends at 14.
        for (;;) {
            size_t nEnd = text.find(terminator, nLineStart);
            if (nEnd == std::string_view::npos) break;
            std::string_view line = text.substr(nLineStart, nEnd - nLineStart);
            size_t nNext = nEnd + terminator.size();
            if (LineCode(line) >= 0 && line.size() > 3 && line[3] == '-') {
                nLineStart = nNext;
                continue;
            }
            nLastLine = nLineStart;
            nReplyEnd = nNext;
            break;
        }
    }

    // Bytes after the reply belong to the next one.
    m_SMTP.Unread(pszRecvBuffer + nReplyEnd, nReceived - static_cast<int>(nReplyEnd));
    // Cuts the last terminator off, so the text kept on a mismatch ends with the last line.
    pszRecvBuffer[nReplyEnd - terminator.size()] = 0;
    std::string_view lastLine(pszRecvBuffer + nLastLine, nReplyEnd - terminator.size() - nLastLine);
    int nCode = LineCode(lastLine);
    // A reply without a code answers nothing: it must not pass for the one before.
    m_nLastCommandResponseCode = nCode >= 0 ? nCode : 0;
    if (nCode < 0 || nCode != nExpectedCode) return FailRead(pszRecvBuffer, WSAEPROTONOSUPPORT);
    return TRUE;
}
