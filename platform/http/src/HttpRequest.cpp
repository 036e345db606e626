// One HTTP/1.0 request per object: the peer closes the connection after its
// answer, and an HTTP/1.0 answer is never sent in chunks, so the raw answer is the
// status line, the header lines, the blank line and the body as they came.
#include "webkell/HttpRequest.h"

#include "LanPortRecord.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Owns the descriptor, so each early return in RequestFile closes it. The socket is non-blocking:
// connect, send and recv return at once, and the waiting is done in WaitFor against a deadline.
class Socket {
public:
    Socket() : m_fd(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)) {}
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    ~Socket() {
        if (m_fd >= 0) ::close(m_fd);
    }
    int fd() const { return m_fd; }

private:
    int m_fd;
};

enum class Wait { Ready, TimedOut, Failed };

// Waits for events on fd until the deadline, resuming after signals.
Wait WaitFor(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        // Recomputed on each round, so signals cannot stretch the wait. The cast drops fractions,
        // so less than a whole millisecond left counts as timed out.
        if (left.count() <= 0) return Wait::TimedOut;
        pollfd p{fd, events, 0};
        // The cap keeps a long time-out within poll's int; when a capped wait runs out, the loop
        // simply waits again.
        int n = ::poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 1 << 30)));
        // Also reached when poll reports an error or a hang-up; the caller learns which from
        // SO_ERROR, send or recv.
        if (n > 0) return Wait::Ready;
        if (n == 0) continue;  // the deadline is checked again above
        if (errno != EINTR) return Wait::Failed;
    }
}

// Host and path go unescaped into the request head, where a blank, CR or LF would end the field
// early or start another header line. The unsigned type matters: as negative chars, bytes from
// 0x80 up would fail the test.
bool IsPlainText(std::string_view text) {
    for (unsigned char c : text) {
        if (c <= 0x20 || c == 0x7F) return false;
    }
    return !text.empty();
}

std::optional<in_addr> Resolve(const std::string& host) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) {
        return std::nullopt;
    }
    // The AF_INET hint is what makes this cast valid. The address is copied out before the list is
    // freed.
    in_addr address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
    ::freeaddrinfo(found);
    return address;
}

// Emulated devices live on loopback addresses written as numbers.
bool IsLoopbackLiteral(const std::string& host) {
    if (host.rfind("127.", 0) != 0) return false;
    for (char c : host) {
        // The host becomes part of a file name in ReadLanPortRecord, so this also keeps slashes
        // out of that path.
        if (c != '.' && (c < '0' || c > '9')) return false;
    }
    return true;
}

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (Lower(text[i]) != Lower(prefix[i])) return false;
    }
    return true;
}

// The Content-Length header of the head (everything before the blank line): its
// value, kMaxAnswerSize + 1 for any value past the bound, or nothing when absent
// or unreadable.
std::optional<size_t> ContentLength(std::string_view head) {
    constexpr std::string_view kName = "content-length:";
    // Starting at the first line break skips the status line. pos always stands on the CRLF before
    // the line to be examined.
    size_t pos = head.find("\r\n");
    while (pos != std::string_view::npos) {
        std::string_view line = head.substr(pos + 2);
        size_t end = line.find("\r\n");
        // The last header line has no CRLF left in the head; end is then npos and substr keeps the
        // whole rest.
        line = line.substr(0, end);
        if (StartsWithNoCase(line, kName)) {
            std::string_view value = line.substr(kName.size());
            while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) {
                value.remove_prefix(1);
            }
            size_t length = 0;
            bool any = false;
            for (char c : value) {
                if (c < '0' || c > '9') break;
                any = true;
                length = length * 10 + static_cast<size_t>(c - '0');
                // Stopping here keeps length from overflowing on a long run of digits. The caller
                // turns the returned value into errAnswerTooLarge.
                if (length > CHttpRequest::kMaxAnswerSize) return CHttpRequest::kMaxAnswerSize + 1;
            }
            if (!any) return std::nullopt;
            return length;
        }
        // end counts from the start of line, hence the sum: with the CRLF at 1 and a line of 4
        // characters from 3, the next CRLF is at 1 + 2 + 4 = 7.
        pos = end == std::string_view::npos ? end : pos + 2 + end;
    }
    return std::nullopt;
}

const char* VerbName(int verbType) {
    switch (verbType) {
        case CHttpRequest::verbGet:
            return "GET";
        case CHttpRequest::verbPut:
            return "PUT";
        case CHttpRequest::verbPost:
            return "POST";
        default:
            return nullptr;
    }
}

}  // namespace

CHttpRequest::CHttpRequest(int verbType, const CStringA& host, int port)
    : m_verbType(verbType), m_host(host), m_port(port) {}

CHttpRequest::~CHttpRequest() = default;

// Nothing is returned here, so a bad body is remembered and reported by the next RequestFile as
// errBody. A later valid call clears the mark.
void CHttpRequest::SetBody(const BYTE* pData, DWORD nSize) {
    m_bodyInvalid = pData == nullptr && nSize != 0;
    if (m_bodyInvalid || nSize == 0) {
        m_body = Strovel::CStringB();
    } else {
        m_body = Strovel::CStringB(pData, nSize);
    }
}

const Strovel::CStringB& CHttpRequest::GetAnswer() const { return m_answer; }

// Checks the caller's input before any network use, then resolves, connects, sends and receives in
// turn. The answer is gathered in a local buffer and reaches m_answer only on success. The HTTP
// status is not examined: a complete 404 answer also returns true.
bool CHttpRequest::RequestFile(const CStringA& url) {
    m_answer = Strovel::CStringB();
    auto fail = [this](DWORD kind) {
        m_dwError = kind;
        m_answer = Strovel::CStringB();
        return false;
    };
    const char* verb = VerbName(m_verbType);
    if (verb == nullptr) return fail(errVerb);
    std::string host(static_cast<const char*>(m_host), m_host.GetLength());
    if (!IsPlainText(host)) return fail(errHost);
    if (m_port < 1 || m_port > 65535) return fail(errPort);
    std::string path(static_cast<const char*>(url), url.GetLength());
    if (!IsPlainText(path)) return fail(errUrl);
    // front() needs a non-empty path, which IsPlainText has just ensured.
    if (path.front() != '/') path.insert(path.begin(), '/');
    if (m_dwReceiveTimeout == 0 || m_dwSendTimeout == 0) return fail(errTimeoutValue);
    DWORD bodySize = m_body.StrLen();
    if (m_bodyInvalid || (m_verbType == verbGet && bodySize != 0)) return fail(errBody);

    std::optional<in_addr> address = Resolve(host);
    if (!address) return fail(errHost);

    std::string request = std::string(verb) + " " + path + " HTTP/1.0\r\nHost: " + host;
    // Names the port the caller asked for, even when a recorded port is used for the connection
    // below.
    if (m_port != 80) request += ":" + std::to_string(m_port);
    request += "\r\nConnection: close\r\n";
    // A PUT or POST without a body still announces a length of 0.
    if (m_verbType != verbGet) {
        request += "Content-Type: text/xml\r\nContent-Length: " + std::to_string(bodySize) + "\r\n";
    }
    request += "\r\n";
    if (bodySize != 0) {
        request.append(reinterpret_cast<const char*>(static_cast<const BYTE*>(m_body)), bodySize);
    }

    Socket socket;
    if (socket.fd() < 0) return fail(errSocket);
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    // An emulated device that could not take port 80 of its address says where it is.
    int port = m_port;
    if (port == 80 && IsLoopbackLiteral(host)) {
        if (int recorded = plat::ReadLanPortRecord(host); recorded != 0) port = recorded;
    }
    peer.sin_port = htons(static_cast<uint16_t>(port));
    peer.sin_addr = *address;

    // One deadline for connecting and sending together: time spent on the connection is taken from
    // the sending.
    const auto sendDeadline = Clock::now() + std::chrono::milliseconds(m_dwSendTimeout);
    if (::connect(socket.fd(), reinterpret_cast<const sockaddr*>(&peer), sizeof peer) != 0) {
        if (errno != EINPROGRESS) return fail(errConnect);
        Wait wait = WaitFor(socket.fd(), POLLOUT, sendDeadline);
        if (wait == Wait::TimedOut) return fail(errSendTimeout);
        int error = 0;
        socklen_t size = sizeof error;
        // A writable socket only means that the connection attempt is over; SO_ERROR tells whether
        // it succeeded.
        if (wait == Wait::Failed ||
            ::getsockopt(socket.fd(), SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) {
            return fail(errConnect);
        }
    }

    size_t sent = 0;
    while (sent < request.size()) {
        // May take just part of the rest, so sent marks where to go on. Without MSG_NOSIGNAL, a
        // connection closed by the peer would raise SIGPIPE, which by default ends the process.
        ssize_t n = ::send(socket.fd(), request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            Wait wait = WaitFor(socket.fd(), POLLOUT, sendDeadline);
            if (wait == Wait::TimedOut) return fail(errSendTimeout);
            if (wait == Wait::Failed) return fail(errSend);
            continue;
        }
        return fail(errSend);
    }

    const auto receiveDeadline = Clock::now() + std::chrono::milliseconds(m_dwReceiveTimeout);
    std::vector<char> answer;
    std::optional<size_t> expected;  // the whole answer's size, once the head is known
    size_t headSearched = 0;
    bool headSeen = false;
    char chunk[64 * 1024];
    for (;;) {
        // Tested before recv, so an answer already complete does not wait for the peer to close.
        // Bytes past the announced length are cut off.
        if (expected && answer.size() >= *expected) {
            answer.resize(*expected);
            break;
        }
        ssize_t n = ::recv(socket.fd(), chunk, sizeof chunk, 0);
        if (n == 0) {
            // Without a known length, the peer's close marks the end of the answer. With one,
            // getting here means the body is short, since a complete answer has left the loop
            // above.
            if (answer.empty() || expected) return fail(errReceive);
            break;
        }
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK) return fail(errReceive);
            Wait wait = WaitFor(socket.fd(), POLLIN, receiveDeadline);
            if (wait == Wait::TimedOut) return fail(errReceiveTimeout);
            if (wait == Wait::Failed) return fail(errReceive);
            continue;
        }
        // Tested before the insert, so the buffer never grows past the bound.
        if (answer.size() + static_cast<size_t>(n) > kMaxAnswerSize) {
            return fail(errAnswerTooLarge);
        }
        answer.insert(answer.end(), chunk, chunk + n);
        if (!headSeen) {
            std::string_view seen(answer.data(), answer.size());
            size_t blank = seen.find("\r\n\r\n", headSearched);
            if (blank == std::string_view::npos) {
                // The blank line may be split between two reads, so the last three bytes are
                // searched again. If 50 bytes end in CR LF CR, the search resumes at 47 and finds
                // the match once the LF arrives.
                headSearched = answer.size() < 3 ? 0 : answer.size() - 3;
                continue;
            }
            headSeen = true;
            std::optional<size_t> length = ContentLength(seen.substr(0, blank));
            if (length) {
                if (*length > kMaxAnswerSize) return fail(errAnswerTooLarge);
                // The head counts too: a blank line at 60 and a length of 200 make 60 + 4 + 200 =
                // 264 bytes, and it is this sum that must stay within the bound.
                expected = blank + 4 + *length;
                if (*expected > kMaxAnswerSize) return fail(errAnswerTooLarge);
                // May move the buffer that seen points into, so seen must not be used after this.
                answer.reserve(*expected);
            }
        }
    }
    // Copied in place: a megabyte answer is not worth a second copy.
    m_answer.Copy(reinterpret_cast<const BYTE*>(answer.data()), static_cast<DWORD>(answer.size()));
    m_dwError = errNone;
    return true;
}
