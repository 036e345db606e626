/*
 * Runs one request to the printer on a thread of its own: connect, send, receive, close. The
 * constructor does the set-up of command, socket and events and throws if a part fails;
 * InitInstance then does the whole exchange and leaves its result in m_dwError, and derived
 * classes decode the reply with FindInReply, ReadHexBytes and ReadDecimal. The socket reports
 * through events, for which WaitForEvent waits while it pumps this thread's messages. The
 * requester must read results only after the thread has ended, as no lock guards them.
 */
#include "LanThread.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "LanDevice.h"
#include "Trace.h"

IMPLEMENT_DYNAMIC(CLanThread, CWinThread)

namespace {

constexpr char kUel[] = "\x1B%-12345X";

// strtoul as the printer's numbers were read on a system whose unsigned long has
// 32 bits: a value beyond it saturates.
DWORD ToDword(unsigned long value) {
    return value > 0xFFFFFFFFUL ? 0xFFFFFFFFUL : static_cast<DWORD>(value);
}

}  // namespace

CLanThread::CLanThread(CLanDevice* device, LPCSTR command, DWORD connectTimeout,
                       DWORD receiveTimeout)
    : m_pDevice(device), m_dwConnectTimeOut(connectTimeout), m_dwReceiveTimeOut(receiveTimeout) {
    // The requester joins and deletes the object itself.
    m_bAutoDelete = FALSE;
    DWORD error = ERROR_SUCCESS;
    if (!m_pDevice || !ParseLink(m_pDevice->GetLink(), m_strHost, m_dwPort)) {
        Trace("CLanThread::CLanThread() : ParseLink() returns FALSE\n");
        error = ERROR_GEN_FAILURE;
    }
    if (error == ERROR_SUCCESS) {
        size_t size = std::strlen(command ? command : "") + 1;
        m_strPjlCommand.reset(new (std::nothrow) char[size]);
        if (!m_strPjlCommand) {
            Trace(
                "CLanThread::CLanThread() : Unable to allocate m_strPjlCommand. Required size = "
                "%d\n",
                static_cast<int>(size));
            error = ERROR_NOT_ENOUGH_MEMORY;
        } else {
            std::memcpy(m_strPjlCommand.get(), command ? command : "", size);
        }
    }
    if (error == ERROR_SUCCESS) {
        m_pSocket.reset(new (std::nothrow) CVqSocket);
        if (!m_pSocket) {
            Trace("CLanThread::CLanThread() : Unable to allocate m_pSocket\n");
            error = ERROR_NOT_ENOUGH_MEMORY;
        }
    }
    struct {
        HANDLE* event;
        LPCSTR trace;
    } events[] = {
        {&m_hConnectEvent,
         "CLanThread::CLanThread() : CreateEvent(m_hConnectEvent) returns NULL. GetLastError() = "
         "%d\n"},
        {&m_hReceiveEvent,
         "CLanThread::CLanThread() : CreateEvent(m_hReceiveEvent) returns NULL. GetLastError() = "
         "%d\n"},
        {&m_hCloseEvent,
         "CLanThread::CLanThread() : CreateEvent(m_hCloseEvent) returns NULL. GetLastError() = "
         "%d\n"},
    };
    // The events reset themselves after a wait. The loop stops at the first failure and leaves the
    // rest null, which CloseEvents skips.
    for (auto& e : events) {
        if (error != ERROR_SUCCESS) break;
        *e.event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        if (!*e.event) {
            error = GetLastError();
            Trace(e.trace, error);
        }
    }
    if (error != ERROR_SUCCESS) {
        // A constructor that throws gets no destructor call, so the event handles must be closed
        // here.
        CloseEvents();
        m_strPjlCommand.reset();
        m_pSocket.reset();
        throw CExcep(error);
    }
}

CLanThread::~CLanThread() { CloseEvents(); }

void CLanThread::CloseEvents() {
    for (HANDLE* event : {&m_hConnectEvent, &m_hReceiveEvent, &m_hCloseEvent}) {
        if (*event) CloseHandle(*event);
        *event = nullptr;
    }
}

BOOL CLanThread::ParseLink(LPCSTR link, CString& host, DWORD& port) {
    if (!link) return FALSE;
    const char* colon = std::strchr(link, ':');
    if (!colon) return FALSE;
    // The first colon splits: "printer:9100" gives host "printer" and port 9100. Without a colon
    // the outputs stay unchanged.
    host = CString(link, static_cast<int>(colon - link));
    port = ToDword(std::strtoul(colon + 1, nullptr, 10));
    return TRUE;
}

CString CLanThread::BuildRequest(LPCSTR echoLine, LPCSTR command) {
    CString request;
    // The exit sequence at both ends starts and leaves job language; the echo line comes before
    // the command, so the printer sends the stamp back with the reply.
    request.Format("%s@PJL\r\n%s\r\n%s\r\n%s", kUel, echoLine, command, kUel);
    return request;
}

BOOL CLanThread::InitInstance() {
    SYSTEMTIME now{};
    // The stamp marks this request: 9:05:07 gives "@PJL ECHO Status at 09:05:07.0", and the reply
    // must contain that line.
    GetLocalTime(&now);
    char echo[64];
    std::snprintf(echo, sizeof echo, "@PJL ECHO Status at %02d:%02d:%02d.0", now.wHour, now.wMinute,
                  now.wSecond);

    DWORD error = ERROR_SUCCESS;
    BOOL created = FALSE;
    if (!m_pSocket->Create(0, SOCK_STREAM, AFX_SOCKET_ALL_EVENTS)) {
        error = static_cast<DWORD>(CAsyncSocket::GetLastError());
        Trace("CLanThread::InitInstance() : Create() failed. GetLastError() = %d\n", error);
    } else {
        created = TRUE;
    }
    if (error == ERROR_SUCCESS) {
        ResetEvent(m_hConnectEvent);
        ResetEvent(m_hReceiveEvent);
        error = m_pSocket->Init(m_hConnectEvent, m_hReceiveEvent, m_hCloseEvent);
        if (error != ERROR_SUCCESS)
            Trace("CLanThread::InitInstance() : Init() failed. GetLastError() = %d\n", error);
    }
    if (error == ERROR_SUCCESS && !m_pSocket->Connect(m_strHost, m_dwPort)) {
        int code = CAsyncSocket::GetLastError();
        // Not a failure: the socket does not block, so the connection is still being made. The
        // event tells that the attempt is over, GetError whether it worked.
        if (code == WSAEWOULDBLOCK) {
            error = WaitForEvent(m_hConnectEvent, m_dwConnectTimeOut);
            if (error != ERROR_SUCCESS) {
                Trace(
                    "CLanThread::InitInstance() : WaitForEvent(m_hConnectEvent) failed. "
                    "GetLastError() = %d\n",
                    error);
            } else {
                error = m_pSocket->GetError();
                if (error != ERROR_SUCCESS)
                    Trace("CLanThread::InitInstance() : Connect() failed. GetLastError() %d\n",
                          error);
            }
        } else if (code == WSAEISCONN) {
            Trace(
                "CLanThread::InitInstance() : Connect(%s:%d) returns WSAEISCONN -> Already "
                "Connected\n",
                static_cast<LPCSTR>(m_strHost), m_dwPort);
        } else {
            error = static_cast<DWORD>(code);
            Trace("CLanThread::InitInstance() : Connect(%s:%d) failed. GetLastError() = %d\n",
                  static_cast<LPCSTR>(m_strHost), m_dwPort, error);
        }
    }
    if (error == ERROR_SUCCESS) {
        CString request = BuildRequest(echo, m_strPjlCommand.get());
        int sent = m_pSocket->Send(static_cast<LPCSTR>(request), request.GetLength());
        if (sent == SOCKET_ERROR) {
            error = static_cast<DWORD>(CAsyncSocket::GetLastError());
            Trace("CLanThread::InitInstance() : Send() failed. GetLastError() = %d\n", error);
        } else {
            Trace("CLanThread::InitInstance() : Send() write %d bytes\n", sent);
        }
    }
    if (error == ERROR_SUCCESS) {
        error = WaitForEvent(m_hReceiveEvent, m_dwReceiveTimeOut);
        if (error != ERROR_SUCCESS) {
            Trace(
                "CLanThread::InitInstance() : WaitForEvent(m_dwReceiveTimeOut) failed. "
                "GetLastError() = %d\n",
                error);
        } else {
            // The event alone does not prove a good receive, so the socket's own error is asked
            // before the reply is used.
            error = m_pSocket->GetError();
            if (error != ERROR_SUCCESS)
                Trace("CLanThread::InitInstance() : Receive() failed. GetLastError() %d\n", error);
        }
    }
    // Closed on the thread that created it, since MFC keeps its socket tables per thread.
    if (created) m_pSocket->Close();
    // A reply to an earlier request carries that request's time stamp.
    if (error == ERROR_SUCCESS && FindInReply(echo) < 0) {
        Trace("CLanThread::InitInstance() : Invalid Time Stamp\n");
        error = ERROR_INVALID_DATA;
    }
    m_dwError = error;
    // FALSE makes MFC skip the message loop and end the thread through ExitInstance.
    return FALSE;
}

int CLanThread::ExitInstance() {
    CWinThread::ExitInstance();
    // The exit code tells nothing of the outcome, which is in m_dwError.
    return 0;
}

DWORD CLanThread::WaitForEvent(HANDLE event, DWORD timeout) {
    DWORD start = GetTickCount();
    for (;;) {
        // Short waits of 10 ms alternate with pumping: the socket's notifications arrive as
        // messages, so one long wait would keep the event from being set.
        DWORD wait = WaitForSingleObject(event, 10);
        if (wait == WAIT_OBJECT_0) return ERROR_SUCCESS;
        if (wait != WAIT_TIMEOUT) {
            DWORD error = wait == WAIT_FAILED ? GetLastError() : wait;
            Trace(
                "CLanThread::WaitForEvent() : WaitForSingleObject() failed. GetLastError() = %d\n",
                error);
            return error;
        }
        // Unsigned subtraction holds across the tick counter's wrap: from 0xFFFFFFF0 to 0x10 is 32
        // ms.
        if (timeout != INFINITE && GetTickCount() - start >= timeout) {
            Trace("CLanThread::WaitForEvent() : TIMEOUT\n");
            return ERROR_TIMEOUT;
        }
        MSG msg;
        // Only the socket's range is looked for, but a quit passes every filter; it is posted
        // again and ends the wait with a nonzero code.
        if (PeekMessageA(&msg, nullptr, WM_SOCKET_NOTIFY, WM_SOCKET_DEAD, PM_NOREMOVE)) {
            if (!PumpMessage()) {
                PostQuitMessage(0);
                return WAIT_TIMEOUT;
            }
        }
        LONG idle = 0;
        while (OnIdle(idle++)) {
        }
    }
}

int CLanThread::FindInReply(LPCSTR key, int from) const {
    const char* data = GetReply();
    int size = GetReplySize();
    int length = key ? static_cast<int>(std::strlen(key)) : 0;
    if (!data || length == 0 || from < 0) return -1;
    // Bounded by the received size instead of a terminator: with 10 bytes and a key of 9, only
    // positions 0 and 1 are tried.
    for (int at = from; at + length <= size; ++at) {
        if (std::memcmp(data + at, key, static_cast<size_t>(length)) == 0) return at;
    }
    return -1;
}

void CLanThread::ReadHexBytes(int at, BYTE* out, int count) const {
    const char* data = GetReply();
    int size = GetReplySize();
    // Fills all count bytes whatever was received: "1AF" with a count of 3 gives 0x1A, 0x0F and 0.
    for (int i = 0; i < count; ++i) {
        // Past the received bytes the text counts as empty.
        char pair[3] = {};
        for (int k = 0; k < 2; ++k) {
            long pos = static_cast<long>(at) + 2L * i + k;
            if (!data || pos >= size || (k == 1 && pair[0] == '\0')) break;
            pair[k] = data[pos];
        }
        out[i] = static_cast<BYTE>(std::strtoul(pair, nullptr, 16));
    }
}

DWORD CLanThread::ReadDecimal(int at) const {
    const char* data = GetReply();
    int size = GetReplySize();
    char text[32] = {};
    // Copies at most 31 characters to give strtoul a terminator; it stops at the first character
    // that is no digit, so 12" gives 12.
    for (int i = 0; data && i < static_cast<int>(sizeof text) - 1 && at + i < size; ++i) {
        text[i] = data[at + i];
        if (text[i] == '\0') break;
    }
    return ToDword(std::strtoul(text, nullptr, 10));
}
