/*
 * Connects one stream socket to a printer and trades text commands for replies, waiting on events
 * through the owner's message pump. Connect has to succeed first, as Request answers false without
 * a socket. The getters send fixed queries through Request and leave the reading of the reply to
 * the PjlReply functions. Each wait uses an event that lives only as long as the call.
 */
#include "PjlClient.h"

#include <cstring>
#include <vector>

#include "LanguageThread.h"
#include "PjlReply.h"

namespace {

// The sequence ESC%-12345X before and after the command makes the printer enter its job language
// and leave it again.
constexpr char kManufacturerQuery[] = "\033%-12345X\r\n@PJL INFO MANUFACTURER\r\n\033%-12345X\r\n";
constexpr char kIdQuery[] = "\033%-12345X\r\n@PJL INFO ID\r\n\033%-12345X\r\n";
constexpr char kConfigQuery[] = "\033%-12345X\r\n@PJL INFO CONFIG\r\n\033%-12345X\r\n";

// An unnamed auto-reset event, closed with the scope.
class EventScope {
public:
    EventScope() : m_hEvent(CreateEvent(nullptr, FALSE, FALSE, nullptr)) {}
    ~EventScope() {
        if (m_hEvent) CloseHandle(m_hEvent);
    }
    EventScope(const EventScope&) = delete;
    EventScope& operator=(const EventScope&) = delete;
    HANDLE Get() const { return m_hEvent; }

private:
    HANDLE m_hEvent;
};

}  // namespace

CPjlClient::CPjlClient(CLanguageThread* owner) : m_pOwner(owner) { AfxSocketInit(); }

DWORD CPjlClient::Connect(LPCTSTR address, UINT port, DWORD timeoutMs) {
    EventScope connected;
    if (!connected.Get()) return GetLastError();
    CLanguageSocket* socket = nullptr;
    try {
        socket = new CLanguageSocket(connected.Get());
    } catch (const CLanguageSocket::CExcept& e) {
        // The exception came from the constructor, so there is no socket to delete.
        return e.GetCode();
    }
    DWORD result = 0;
    if (!socket->Create(0, SOCK_STREAM, nullptr)) {
        result = static_cast<DWORD>(WSAGetLastError());
        // A failure without an error code would read as success below, so it gets a code of its
        // own.
        if (result == 0) result = WSAENOTSOCK;
    } else if (!socket->Connect(address, port)) {
        result = static_cast<DWORD>(WSAGetLastError());
        if (result == 0) result = WSAECONNREFUSED;
    }
    // The connection is still under way: the outcome of the wait, 0 or an error, replaces this
    // code. A connection made at once leaves 0 and skips the wait.
    if (result == WSAEWOULDBLOCK)
        result = m_pOwner->WaitWithSocketMessages(connected.Get(), timeoutMs);
    if (result != 0) {
        socket->Close();
        delete socket;
        socket = nullptr;
    }
    m_pSocket = socket;
    return result;
}

void CPjlClient::Close() {
    if (!m_pSocket) return;
    m_pSocket->Close();
    delete m_pSocket;
    m_pSocket = nullptr;
}

bool CPjlClient::Request(const char* command, char* buffer, DWORD size, DWORD timeoutMs) {
    if (!m_pSocket || !buffer || size == 0) return false;
    EventScope reply;
    if (!reply.Get()) return false;
    // The event is handed over before the command is sent, so that a quick reply cannot be missed.
    m_pSocket->ResetReply(reply.Get());
    const int length = static_cast<int>(strlen(command));
    const int sent = m_pSocket->Send(command, length);
    if (sent == 0 || sent == SOCKET_ERROR) return false;
    if (m_pOwner->WaitWithSocketMessages(reply.Get(), timeoutMs) != 0) return false;
    memset(buffer, 0, size);
    // The last byte stays zero as terminator: a 256-byte buffer takes at most 255 bytes of reply.
    return m_pSocket->Read(buffer, size - 1) > 0;
}

bool CPjlClient::QuotedReply(const char* command, CString& out) {
    char reply[kIdentityReply];
    if (!Request(command, reply, sizeof reply, kQueryTimeout)) return false;
    return PjlQuotedText(reply, out);
}

bool CPjlClient::GetManufacturer(CString& out) { return QuotedReply(kManufacturerQuery, out); }

bool CPjlClient::GetModel(CString& out) { return QuotedReply(kIdQuery, out); }

bool CPjlClient::GetLanguages(CStringArray& out) {
    std::vector<char> reply(kConfigReply);
    if (!Request(kConfigQuery, reply.data(), kConfigReply, kQueryTimeout)) return false;
    PjlLanguageList(reply.data(), out);
    // Any reply counts as success, even one without a language list, which leaves out empty.
    return true;
}
