// The maker's TCP/IP port monitor's printing side: raw TCP to the printer's
// "IPAddress":"PortNumber" kept under its port's key, behind a MONITOR2 and a 9x
// MONITOR table, with the same time-outs and error codes as the built-in
// standard TCP/IP monitor.
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <memory>
#include <mutex>

#include "MakerTcpMonitor.h"
#include "SpoolCore.h"
#include "plat/Clock.h"
#include "plat/MakerTcpMonitor.h"
#include "plat/Paths.h"

namespace plat::spool {
namespace {

// Sends print data over raw TCP to the address kept in a port's registry key and reads the
// printer's replies. A caller takes one of the two function tables, opens a port, starts a
// document to connect, writes and reads, ends the document and closes the port. Open ports live in
// one table keyed by handle, and each holds at most one connection, which exists only between
// StartDocPort and EndDocPort or ClosePort. Table and ports have a mutex each, and shared pointers
// keep both port and socket alive for calls still running on other threads.
constexpr DWORD kDefaultWriteTimeoutMs = 5000;
constexpr DWORD kDefaultReadTimeoutMs = 100;
// Applies to each address tried; unlike the two defaults above, SetPortTimeOuts does not change
// it.
constexpr DWORD kConnectTimeoutMs = 5000;

std::u16string PortPath(std::u16string_view port) {
    return std::u16string(kPrintKey) + u"\\Monitors\\" + kMakerTcpMonitor + u"\\Ports\\" +
           std::u16string(port);
}

// One open port; its connection is closed with the port's last user.
struct Connection {
    int fd = -1;
    // Runs when the last shared pointer goes, so a thread still inside send or recv never has its
    // descriptor closed and its number given to another socket.
    ~Connection() {
        if (fd >= 0) close(fd);
    }
};

// The mutex guards the connection and the time-outs. The name is set before the port enters the
// table and does not change afterwards, so it is read without the lock.
struct Port {
    std::u16string name;
    std::mutex mutex;
    std::shared_ptr<Connection> connection;
    DWORD writeTimeoutMs = kDefaultWriteTimeoutMs;
    DWORD readTimeoutMs = kDefaultReadTimeoutMs;
};

struct PortTable {
    std::mutex mutex;
    std::map<HANDLE, std::shared_ptr<Port>> ports;
};
PortTable& Ports() {
    // Allocated once and never deleted, so the table is still there for threads that call in while
    // static objects are being destroyed.
    static PortTable* table = new PortTable;
    return *table;
}

// The monitor handle its MONITOR2 entries take.
int gMonitorIdentity;
// Only the address counts, as a value unique in the process; the integer behind it is never read.
HANDLE MonitorHandle() { return reinterpret_cast<HANDLE>(&gMonitorIdentity); }

// Looks the handle up instead of casting it, so a stale or foreign value gives null and is not
// dereferenced. The returned copy keeps the port alive if another thread closes it meanwhile.
std::shared_ptr<Port> FindPort(HANDLE h) {
    std::lock_guard<std::mutex> guard(Ports().mutex);
    auto it = Ports().ports.find(h);
    return it == Ports().ports.end() ? nullptr : it->second;
}

// Null when no document is started. The caller's copy keeps the socket open even if EndDocPort
// drops the port's own.
std::shared_ptr<Connection> CurrentConnection(Port& port) {
    std::lock_guard<std::mutex> guard(port.mutex);
    return port.connection;
}

// Turns the layer clock's remaining time into real milliseconds for poll.
int RealPollMs(uint64_t deadline) {
    uint64_t now = ClockNowMs();
    // Has to come before the subtraction, which is unsigned and would wrap to a huge wait.
    if (now >= deadline) return 0;
    auto real = std::chrono::duration_cast<std::chrono::milliseconds>(ClockToReal(deadline - now));
    // A remainder under one millisecond counts as 0 and is raised to 1, so the callers' loops do
    // not spin; a wait of 90000 is cut to 60000 and the loops poll again.
    return static_cast<int>(std::clamp<int64_t>(real.count(), 1, 60000));
}

DWORD ConnectError(int error) {
    switch (error) {
        case ECONNREFUSED:
        case ENETUNREACH:
        case EHOSTUNREACH:
            return ERROR_PORT_UNREACHABLE;
        case ETIMEDOUT:
            return ERROR_TIMEOUT;
        default:
            return ERROR_NOT_READY;
    }
}

// Expects a non-blocking socket: connect returns at once with EINPROGRESS and the wait happens in
// poll, where the time-out can be kept.
DWORD ConnectTo(int fd, const sockaddr* address, socklen_t length) {
    if (connect(fd, address, length) == 0) return ERROR_SUCCESS;
    if (errno != EINPROGRESS) return ConnectError(errno);
    uint64_t deadline = ClockNowMs() + kConnectTimeoutMs;
    for (;;) {
        pollfd p{fd, POLLOUT, 0};
        int n = poll(&p, 1, RealPollMs(deadline));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return ERROR_NOT_READY;
        if (n == 0) {
            // poll may return before the deadline because its wait is rounded and capped, so only
            // the clock decides that time is up.
            if (ClockNowMs() >= deadline) return ERROR_TIMEOUT;
            continue;
        }
        // A socket also becomes writable when its connection attempt fails, so SO_ERROR has to
        // tell success from failure.
        int error = 0;
        socklen_t size = sizeof error;
        getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size);
        return error ? ConnectError(error) : ERROR_SUCCESS;
    }
}

// Reads the address afresh for each connection, so changed settings apply from the next document
// without reopening the port. *out is set only on success.
DWORD Connect(const std::u16string& port, std::shared_ptr<Connection>* out) {
    Key key;
    if (OpenKey(PortPath(port), KEY_READ, key) != ERROR_SUCCESS) return ERROR_UNKNOWN_PORT;
    std::string host = Utf16ToUtf8(ReadString(key.get(), u"IPAddress"));
    DWORD number = ReadDword(key.get(), u"PortNumber", 9100);
    if (host.empty() || number == 0 || number > 65535) return ERROR_PORT_UNREACHABLE;
    addrinfo hints{};
    // Takes IPv4 and IPv6 alike, so the value may be a host name as well as a numeric address.
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(number).c_str(), &hints, &found) != 0 || !found)
        return ERROR_PORT_UNREACHABLE;
    // This stands as the result when no socket can be created for any of the addresses.
    DWORD rc = ERROR_PORT_UNREACHABLE;
    // Tries the addresses in order until one connects, and otherwise reports the last attempt's
    // error. Each gets its own time-out, so two silent addresses can take about 10 seconds. A
    // failed attempt's socket closes at the end of its round.
    for (addrinfo* a = found; a; a = a->ai_next) {
        auto c = std::make_shared<Connection>();
        c->fd = socket(a->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (c->fd < 0) continue;
        rc = ConnectTo(c->fd, a->ai_addr, a->ai_addrlen);
        if (rc == ERROR_SUCCESS) {
            int one = 1;
            // Turns off the delay that gathers small packets, so short writes leave at once.
            setsockopt(c->fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            *out = std::move(c);
            break;
        }
    }
    // The loop leaves with break, not return, so that the address list is freed on success too.
    freeaddrinfo(found);
    return rc;
}

// Checks only that the port's key exists; the printer is not contacted until StartDocPort. Opening
// one name twice gives two handles with separate connections and time-outs.
BOOL OpenPortNamed(LPWSTR name, PHANDLE handle) {
    if (!name || !handle) return Fail(ERROR_INVALID_PARAMETER);
    std::u16string port = FromWidth(name);
    Key key;
    if (OpenKey(PortPath(port), KEY_READ, key) != ERROR_SUCCESS) return Fail(ERROR_UNKNOWN_PORT);
    auto p = std::make_shared<Port>();
    p->name = port;
    // Taken before the move below, which leaves p null.
    HANDLE h = reinterpret_cast<HANDLE>(p.get());
    std::lock_guard<std::mutex> guard(Ports().mutex);
    Ports().ports[h] = std::move(p);
    *handle = h;
    return TRUE;
}

BOOL WINAPI OpenPort2(HANDLE hMonitor, LPWSTR pName, PHANDLE pHandle) {
    if (hMonitor != MonitorHandle()) return Fail(ERROR_INVALID_HANDLE);
    return OpenPortNamed(pName, pHandle);
}

BOOL WINAPI OpenPort9x(LPWSTR pName, PHANDLE pHandle) { return OpenPortNamed(pName, pHandle); }

BOOL WINAPI StartDocPort(HANDLE hPort, LPWSTR, DWORD, DWORD, LPBYTE) {
    auto port = FindPort(hPort);
    if (!port) return Fail(ERROR_INVALID_HANDLE);
    // A second start on a connected port succeeds and keeps the connection.
    if (CurrentConnection(*port)) return TRUE;
    std::shared_ptr<Connection> c;
    // Runs without the port's lock, since connecting can take seconds and would hold up the other
    // calls on this port.
    if (DWORD rc = Connect(port->name, &c); rc != ERROR_SUCCESS) return Fail(rc);
    std::lock_guard<std::mutex> guard(port->mutex);
    port->connection = std::move(c);
    return TRUE;
}

// Sends the whole buffer or fails; after a failure *pcbWritten still tells how many bytes the
// socket took.
BOOL WINAPI WritePort(HANDLE hPort, LPBYTE pBuffer, DWORD cbBuf, LPDWORD pcbWritten) {
    if (pcbWritten) *pcbWritten = 0;
    auto port = FindPort(hPort);
    if (!port) return Fail(ERROR_INVALID_HANDLE);
    if (!pcbWritten || (cbBuf && !pBuffer)) return Fail(ERROR_INVALID_PARAMETER);
    auto c = CurrentConnection(*port);
    if (!c) return Fail(ERROR_NOT_READY);
    DWORD timeout;
    {
        std::lock_guard<std::mutex> guard(port->mutex);
        // Copied once, so a change made by SetPortTimeOuts during this call counts from the next
        // one.
        timeout = port->writeTimeoutMs;
    }
    // The time-out runs while the printer takes nothing; any progress restarts it.
    uint64_t deadline = ClockNowMs() + timeout;
    DWORD sent = 0;
    while (sent < cbBuf) {
        // MSG_NOSIGNAL makes a closed connection come back as EPIPE; otherwise SIGPIPE would end
        // the process by default.
        ssize_t n = send(c->fd, pBuffer + sent, cbBuf - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<DWORD>(n);
            *pcbWritten = sent;
            // With 5000 ms, bytes taken at 4000 ms move the deadline to 9000 ms, so a slow printer
            // may need far longer than the time-out in total.
            deadline = ClockNowMs() + timeout;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return Fail(errno == EPIPE || errno == ECONNRESET ? ERROR_BROKEN_PIPE
                                                              : ERROR_GEN_FAILURE);
        if (ClockNowMs() >= deadline) return Fail(ERROR_TIMEOUT);
        pollfd p{c->fd, POLLOUT, 0};
        if (poll(&p, 1, RealPollMs(deadline)) < 0 && errno != EINTR) return Fail(ERROR_GEN_FAILURE);
        // A broken socket that is not writable ends the call here; if it is writable as well, the
        // next send reports the error.
        if (p.revents & (POLLERR | POLLHUP) && !(p.revents & POLLOUT))
            return Fail(ERROR_BROKEN_PIPE);
    }
    return TRUE;
}

// Returns as soon as some bytes arrive and does not wait to fill the buffer, so callers must go by
// *pcbRead.
BOOL WINAPI ReadPort(HANDLE hPort, LPBYTE pBuffer, DWORD cbBuffer, LPDWORD pcbRead) {
    if (pcbRead) *pcbRead = 0;
    auto port = FindPort(hPort);
    if (!port) return Fail(ERROR_INVALID_HANDLE);
    if (!pcbRead || !pBuffer || !cbBuffer) return Fail(ERROR_INVALID_PARAMETER);
    auto c = CurrentConnection(*port);
    if (!c) return Fail(ERROR_NOT_READY);
    DWORD timeout;
    {
        std::lock_guard<std::mutex> guard(port->mutex);
        timeout = port->readTimeoutMs;
    }
    uint64_t deadline = ClockNowMs() + timeout;
    for (;;) {
        ssize_t n = recv(c->fd, pBuffer, cbBuffer, 0);
        if (n > 0) {
            *pcbRead = static_cast<DWORD>(n);
            return TRUE;
        }
        // Zero bytes mean the stream has ended, either because the printer closed it or because
        // EndDocPort shut it down.
        if (n == 0) return Fail(ERROR_BROKEN_PIPE);
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return Fail(errno == ECONNRESET || errno == EPIPE ? ERROR_BROKEN_PIPE
                                                              : ERROR_GEN_FAILURE);
        // Checked after recv, so data that has already arrived is returned even when the deadline
        // has passed.
        if (ClockNowMs() >= deadline) return Fail(ERROR_TIMEOUT);
        pollfd p{c->fd, POLLIN, 0};
        if (poll(&p, 1, RealPollMs(deadline)) < 0 && errno != EINTR) return Fail(ERROR_GEN_FAILURE);
    }
}

BOOL WINAPI EndDocPort(HANDLE hPort) {
    auto port = FindPort(hPort);
    if (!port) return Fail(ERROR_INVALID_HANDLE);
    std::shared_ptr<Connection> c;
    {
        std::lock_guard<std::mutex> guard(port->mutex);
        // Leaves the port without a connection, so later writes and reads fail with
        // ERROR_NOT_READY until the next StartDocPort.
        c = std::move(port->connection);
    }
    // A ReadPort waiting on another thread wakes.
    if (c) shutdown(c->fd, SHUT_RDWR);
    return TRUE;
}

BOOL WINAPI ClosePort(HANDLE hPort) {
    std::shared_ptr<Port> port;
    {
        std::lock_guard<std::mutex> guard(Ports().mutex);
        auto it = Ports().ports.find(hPort);
        if (it == Ports().ports.end()) return Fail(ERROR_INVALID_HANDLE);
        // Out of the table first, so no new call can find the port; calls already running hold
        // their own reference.
        port = std::move(it->second);
        Ports().ports.erase(it);
    }
    // Declared after the port pointer and so destroyed before it: the mutex is unlocked before the
    // port that contains it can be freed.
    std::lock_guard<std::mutex> guard(port->mutex);
    if (port->connection) shutdown(port->connection->fd, SHUT_RDWR);
    port->connection.reset();
    return TRUE;
}

BOOL WINAPI GetPrinterDataFromPort(HANDLE hPort, DWORD, LPWSTR, LPWSTR, DWORD, LPWSTR, DWORD,
                                   LPDWORD pcbReturned) {
    if (pcbReturned) *pcbReturned = 0;
    // Both paths fail; the lookup only lets a bad handle be told from an unsupported request.
    if (!FindPort(hPort)) return Fail(ERROR_INVALID_HANDLE);
    return Fail(ERROR_NOT_SUPPORTED);
}

BOOL WINAPI SetPortTimeOuts(HANDLE hPort, LPCOMMTIMEOUTS timeouts, DWORD) {
    auto port = FindPort(hPort);
    if (!port) return Fail(ERROR_INVALID_HANDLE);
    if (!timeouts) return Fail(ERROR_INVALID_PARAMETER);
    std::lock_guard<std::mutex> guard(port->mutex);
    // Zero keeps the present value: a write constant of 30000 with a read constant of 0 changes
    // only the write time-out. The other members are not used.
    if (timeouts->WriteTotalTimeoutConstant)
        port->writeTimeoutMs = timeouts->WriteTotalTimeoutConstant;
    if (timeouts->ReadTotalTimeoutConstant)
        port->readTimeoutMs = timeouts->ReadTotalTimeoutConstant;
    return TRUE;
}

VOID WINAPI Shutdown(HANDLE) {}

MONITOR2 Table2() {
    // Value initialization leaves the entries not set below null, pfnEnumPorts among them, so
    // callers must test an entry before using it.
    MONITOR2 t{};
    t.cbSize = sizeof(MONITOR2);
    t.pfnOpenPort = OpenPort2;
    t.pfnStartDocPort = StartDocPort;
    t.pfnWritePort = WritePort;
    t.pfnReadPort = ReadPort;
    t.pfnEndDocPort = EndDocPort;
    t.pfnClosePort = ClosePort;
    t.pfnGetPrinterDataFromPort = GetPrinterDataFromPort;
    t.pfnSetPortTimeOuts = SetPortTimeOuts;
    t.pfnShutdown = Shutdown;
    return t;
}

// The same entries as in Table2 except for opening, which takes no monitor handle here.
MONITOR Table9x() {
    MONITOR t{};
    t.pfnOpenPort = OpenPort9x;
    t.pfnStartDocPort = StartDocPort;
    t.pfnWritePort = WritePort;
    t.pfnReadPort = ReadPort;
    t.pfnEndDocPort = EndDocPort;
    t.pfnClosePort = ClosePort;
    t.pfnGetPrinterDataFromPort = GetPrinterDataFromPort;
    t.pfnSetPortTimeOuts = SetPortTimeOuts;
    return t;
}

MONITOR2 gTable2 = Table2();
MONITOR gTable9x = Table9x();

}  // namespace

// Null for any other monitor name. The handle given out here is the one value OpenPort2 accepts,
// and a caller that does not need it may pass null.
LPMONITOR2 MakerTcpPortMonitor2(std::u16string_view monitor, HANDLE* hMonitor) {
    if (!plat::NamesEqualNoCase(monitor, kMakerTcpMonitor)) return nullptr;
    if (hMonitor) *hMonitor = MonitorHandle();
    return &gTable2;
}

LPMONITOR MakerTcpPortMonitor(std::u16string_view monitor) {
    return plat::NamesEqualNoCase(monitor, kMakerTcpMonitor) ? &gTable9x : nullptr;
}

}  // namespace plat::spool
