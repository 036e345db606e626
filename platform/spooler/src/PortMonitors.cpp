// The built-in port monitors: the USB printing class (a Unix socket to the
// emulated device) and the standard TCP/IP port (raw TCP), behind the MONITOR2 and
// 9x MONITOR tables a language monitor or the job runner calls.
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>

#include "MakerTcpMonitor.h"
#include "Pack.h"
#include "machine/Clock.h"
#include "machine/Devices.h"
#include "machine/EmulatedHosts.h"
#include "machine/MakerTcpMonitor.h"
#include "plat/Paths.h"
#include "machine/PrintRunner.h"
#include "machine/Root.h"

namespace plat::spool {
namespace {

// The USB monitor, the standard TCP/IP monitor and the maker's TCP/IP monitor,
// which prints as the standard one does to the address its port keeps.
enum class Kind { Usb, Tcp, MakerTcp };

// Carries print data to USB-class and TCP/IP printers over non-blocking sockets and lists the
// ports each monitor has. A monitor handle is the address of one of three identity objects, while
// a port handle is a key into a shared table of open ports. StartDocPort chooses a Unix socket or
// TCP by the port's kind; from then on both go through the same write, read and end code, with an
// extra check that a USB device is still plugged in. Each call copies shared pointers under short
// locks, so slow network work holds none. The functions at the end register monitors, create ports
// and hand out the tables.
struct MonitorIdentity {
    Kind kind;
    const WCHAR* name;
};
// The addresses of these three objects serve as monitor handles, so they must last as long as the
// process.
MonitorIdentity gUsb{Kind::Usb, kUsbMonitor};
MonitorIdentity gTcp{Kind::Tcp, kTcpMonitor};
MonitorIdentity gMakerTcp{Kind::MakerTcp, kMakerTcpMonitor};

// The last kind leaves the switch, so the function returns a name on every path.
const WCHAR* MonitorName(Kind kind) {
    switch (kind) {
        case Kind::Usb:
            return kUsbMonitor;
        case Kind::Tcp:
            return kTcpMonitor;
        case Kind::MakerTcp:
            break;
    }
    return kMakerTcpMonitor;
}

constexpr DWORD kDefaultWriteTimeoutMs = 5000;
constexpr DWORD kDefaultReadTimeoutMs = 100;
// Counted anew for each address tried; SetPortTimeOuts changes only the other two values.
constexpr DWORD kConnectTimeoutMs = 5000;

std::u16string MonitorsPath() { return std::u16string(kPrintKey) + u"\\Monitors"; }
// The one place that builds a port's key path, used alike for opening, listing, connecting and
// adding ports.
std::u16string PortKeyPath(const WCHAR* monitor, std::u16string_view port) {
    return MonitorsPath() + u"\\" + monitor + u"\\Ports\\" + std::u16string(port);
}

// A connected socket, closed with its last user: EndDocPort shuts it down so a
// ReadPort waiting on another thread wakes, then lets go.
struct Connection {
    // -1 means that no socket was made, and the destructor then has nothing to close.
    int fd = -1;
    ~Connection() {
        if (fd >= 0) close(fd);
    }
};

struct Port {
    Kind kind;
    std::u16string name;
    std::mutex mutex;  // guards the fields below
    std::shared_ptr<Connection> connection;
    // The USB printing device the connection reached, when the device tree has one
    // for the port: its instance id (empty: none) and its arrival.
    std::string device;
    uint64_t deviceGeneration = 0;
    DWORD writeTimeoutMs = kDefaultWriteTimeoutMs;
    DWORD readTimeoutMs = kDefaultReadTimeoutMs;
};

// Owns the open ports. Its mutex covers the map only; what is inside a port is guarded by that
// port's own mutex.
struct PortTable {
    std::mutex mutex;
    std::map<HANDLE, std::shared_ptr<Port>> ports;
};
PortTable& Ports() {
    // Never deleted, so calls from other threads at process exit still find a live table.
    static PortTable* table = new PortTable;
    return *table;
}

// A handle is searched for and never dereferenced, so a closed or made-up one yields null. The
// copy returned keeps the port alive through a ClosePort on another thread.
std::shared_ptr<Port> FindPort(HANDLE h) {
    std::lock_guard<std::mutex> guard(Ports().mutex);
    auto it = Ports().ports.find(h);
    return it == Ports().ports.end() ? nullptr : it->second;
}

// Callers use their own reference for the whole transfer, so the socket stays open even after
// EndDocPort has let go of it.
std::shared_ptr<Connection> CurrentConnection(Port& port) {
    std::lock_guard<std::mutex> guard(port.mutex);
    return port.connection;
}

// Milliseconds of the layer clock left before `deadline`, as a poll() time-out.
int RealPollMs(uint64_t deadline) {
    uint64_t now = ClockNowMs();
    // The difference below is unsigned, so a deadline already passed has to be caught here.
    if (now >= deadline) return 0;
    auto real = std::chrono::duration_cast<std::chrono::milliseconds>(ClockToReal(deadline - now));
    // At least 1, because a remainder rounded down to 0 would make the callers' loops spin; at
    // most 60000 for one poll, after which the loops look at the clock and wait again.
    return static_cast<int>(std::clamp<int64_t>(real.count(), 1, 60000));
}

// ENOENT and ENOTDIR come from a Unix socket whose path does not exist, so a missing device socket
// counts as unreachable, just like a refused TCP connection.
DWORD ConnectError(int error) {
    switch (error) {
        case ENOENT:
        case ECONNREFUSED:
        case ENETUNREACH:
        case EHOSTUNREACH:
        case ENOTDIR:
            return ERROR_PORT_UNREACHABLE;
        case ETIMEDOUT:
            return ERROR_TIMEOUT;
        default:
            return ERROR_NOT_READY;
    }
}

// Connects `fd` (non-blocking) to `address`, waiting at most the connect time-out.
DWORD Connect(int fd, const sockaddr* address, socklen_t length) {
    if (connect(fd, address, length) == 0) return ERROR_SUCCESS;
    // EINPROGRESS is the normal answer of a non-blocking connect that has to wait; any other error
    // is final.
    if (errno != EINPROGRESS) return ConnectError(errno);
    uint64_t deadline = ClockNowMs() + kConnectTimeoutMs;
    for (;;) {
        pollfd p{fd, POLLOUT, 0};
        int n = poll(&p, 1, RealPollMs(deadline));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return ERROR_NOT_READY;
        if (n == 0) {
            // The poll wait is rounded and capped, so its end alone does not prove that the 5000
            // ms are over.
            if (ClockNowMs() >= deadline) return ERROR_TIMEOUT;
            continue;
        }
        int error = 0;
        socklen_t size = sizeof error;
        // The socket turns writable on failure as well as on success, and the pending error tells
        // which it was.
        getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size);
        return error ? ConnectError(error) : ERROR_SUCCESS;
    }
}

// Non-blocking, so that the waiting is done in poll with a deadline; close-on-exec, so that
// programs started by this process do not inherit the socket.
int NewSocket(int family) { return socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0); }

// The port's name picks the socket file: USB001 leads to devices/USB001.sock under the root path.
DWORD ConnectUsb(const std::u16string& port, std::shared_ptr<Connection>* out) {
    std::string path = RootPath() + "/devices/" + Utf16ToUtf8(port) + ".sock";
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A path as long as the field is refused too, because the copy below needs one more byte for
    // the terminator.
    if (path.size() >= sizeof address.sun_path) return ERROR_PORT_UNREACHABLE;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    auto c = std::make_shared<Connection>();
    c->fd = NewSocket(AF_UNIX);
    if (c->fd < 0) return ERROR_NOT_READY;
    DWORD rc = Connect(c->fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    if (rc == ERROR_SUCCESS) *out = std::move(c);
    return rc;
}

// The settings are read at every connection, so an edited address takes effect with the next
// document. *out stays untouched unless a connection is made.
DWORD ConnectTcp(Kind kind, const std::u16string& port, std::shared_ptr<Connection>* out) {
    Key key;
    if (OpenKey(PortKeyPath(MonitorName(kind), port), KEY_READ, key) != ERROR_SUCCESS)
        return ERROR_UNKNOWN_PORT;
    // The two monitors keep the printer's address under names of their own.
    std::string host =
        Utf16ToUtf8(ReadString(key.get(), kind == Kind::MakerTcp ? u"IPAddress" : u"HostName"));
    DWORD number = ReadDword(key.get(), u"PortNumber", 9100);
    // Settings that cannot name a TCP endpoint are reported like a printer that does not answer.
    if (host.empty() || number == 0 || number > 65535) return ERROR_PORT_UNREACHABLE;
    // An emulated device's name is answered as the machine's name service would.
    if (std::string emulated = plat::net::EmulatedHostAddress(host); !emulated.empty())
        host = emulated;
    addrinfo hints{};
    // Lets the resolver return both IPv4 and IPv6 addresses; the socket is then made for the
    // family of each.
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(number).c_str(), &hints, &found) != 0 || !found)
        return ERROR_PORT_UNREACHABLE;
    // Remains the result if every socket() call fails, as those rounds are skipped without setting
    // an error.
    DWORD rc = ERROR_PORT_UNREACHABLE;
    // Stops at the first address that connects, otherwise the last error stands. With the time-out
    // applied to each, three silent addresses can take about 15 seconds.
    for (addrinfo* a = found; a; a = a->ai_next) {
        auto c = std::make_shared<Connection>();
        c->fd = NewSocket(a->ai_family);
        if (c->fd < 0) continue;
        rc = Connect(c->fd, a->ai_addr, a->ai_addrlen);
        if (rc == ERROR_SUCCESS) {
            // Status requests are small and wait for their reply: send them at once.
            int one = 1;
            setsockopt(c->fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            *out = std::move(c);
            break;
        }
    }
    // Reached after success as well, because the loop is left by break.
    freeaddrinfo(found);
    return rc;
}

// The USB printing device of the port in the device tree: the present one, or
// ERROR_DEVICE_NOT_CONNECTED when every device of the port is unplugged. A port no
// device names (its emulated printer was never plugged in) is reached through its
// socket alone: empty id.
DWORD FindUsbDevice(std::u16string_view port, std::string* instanceId, uint64_t* generation) {
    instanceId->clear();
    *generation = 0;
    bool named = false;
    for (const DeviceNode& n : ReadDeviceTree()) {
        // Only nodes served by the USB printing class count, and port names are compared without
        // regard to case.
        if (n.service != "usbprint" || !NamesEqualNoCase(Utf8ToUtf16(n.usbPort), port)) continue;
        if (n.present) {
            *instanceId = n.instanceId;
            *generation = n.generation;
            return ERROR_SUCCESS;
        }
        // An absent device does not end the search, since another node with the same port may be
        // present.
        named = true;
    }
    return named ? ERROR_DEVICE_NOT_CONNECTED : ERROR_SUCCESS;
}

// A USB port whose device was unplugged (or unplugged and plugged again) since the
// connection was made has lost its printer, as when its cable is pulled: the
// connection is shut down, so the printer hears the job break off, and every later
// call fails with ERROR_DEVICE_NOT_CONNECTED until the job ends.
DWORD CheckUsbDevice(Port& port, Connection& c) {
    std::string device;
    uint64_t generation = 0;
    {
        std::lock_guard<std::mutex> guard(port.mutex);
        // TCP ports and USB ports without a device in the tree have nothing to compare, so they
        // pass.
        if (port.kind != Kind::Usb || port.device.empty()) return ERROR_SUCCESS;
        // Copied so that the device tree is read without holding the port's lock.
        device = port.device;
        generation = port.deviceGeneration;
    }
    for (const DeviceNode& n : ReadDeviceTree()) {
        if (n.instanceId != device) continue;
        // The same instance id with another generation is a new arrival: a connection made at
        // generation 3 is lost once the tree says 4, even though the device is present again.
        if (n.present && n.generation == generation) return ERROR_SUCCESS;
        break;
    }
    // Only shut down, not closed, because other threads may still be using the descriptor; the
    // last reference closes it.
    shutdown(c.fd, SHUT_RDWR);
    return ERROR_DEVICE_NOT_CONNECTED;
}

// A port belongs to a monitor when its key opens under that monitor, so the same name under
// another monitor does not count.
bool PortOfMonitor(Kind kind, std::u16string_view port) {
    Key key;
    return OpenKey(PortKeyPath(MonitorName(kind), port), KEY_READ, key) == ERROR_SUCCESS;
}

// Opening contacts no printer. Each call makes a Port of its own, so two handles for one name have
// separate connections and time-outs.
BOOL OpenPortOf(Kind kind, LPWSTR name, PHANDLE handle) {
    if (!name || !handle) return Fail(ERROR_INVALID_PARAMETER);
    std::u16string port = FromWidth(name);
    if (!PortOfMonitor(kind, port)) return Fail(ERROR_UNKNOWN_PORT);
    auto p = std::make_shared<Port>();
    p->kind = kind;
    p->name = port;
    // The handle is the object's address and must be taken before the pointer is moved into the
    // table.
    HANDLE h = reinterpret_cast<HANDLE>(p.get());
    std::lock_guard<std::mutex> guard(Ports().mutex);
    Ports().ports[h] = std::move(p);
    *handle = h;
    return TRUE;
}

struct PortInfo {
    std::u16string name, description;
    DWORD type;
};

// Gathers the monitor's ports from the registry, sorts them and packs them at the level asked for.
// An unknown level fails without setting the size.
BOOL EnumPortsOf(Kind kind, LPWSTR server, DWORD level, LPBYTE buffer, DWORD cbBuf, LPDWORD needed,
                 LPDWORD returned) {
    if (server && *server) return Fail(ERROR_INVALID_NAME);
    if (!needed || !returned) return Fail(ERROR_INVALID_PARAMETER);
    const WCHAR* monitor = MonitorName(kind);
    std::vector<PortInfo> ports;
    Key list;
    // A monitor without a Ports key simply has no ports: the list stays empty and the call
    // succeeds with zero records.
    if (OpenKey(MonitorsPath() + u"\\" + monitor + u"\\Ports", KEY_READ, list) == ERROR_SUCCESS) {
        for (const auto& name : SubkeyNames(list.get())) {
            Key key;
            // A port whose key cannot be opened, for instance because it was just deleted, is left
            // out and the rest are still listed.
            if (OpenKey(PortKeyPath(monitor, name), KEY_READ, key) != ERROR_SUCCESS) continue;
            ports.push_back({name, ReadString(key.get(), u"Description"),
                             ReadDword(key.get(), u"Port Type", PORT_TYPE_WRITE)});
        }
    }
    // Sorted by name, so the result does not depend on the registry's enumeration order.
    std::sort(ports.begin(), ports.end(),
              [](const auto& a, const auto& b) { return CompareNamesNoCase(a.name, b.name) < 0; });
    if (level == 1) {
        // PackRecords calls the lambda twice per port, first to count and then to write, so it
        // must put the same strings both times. One port USB001 needs an 8-byte record on a 64-bit
        // build plus 7 * 2 bytes of text, 22 in all.
        return PackRecords<PORT_INFO_1W, WCHAR>(
            ports,
            [](auto& r, const PortInfo& p, StringSink<WCHAR>& s) { r.pName = s.Put(p.name); },
            buffer, cbBuf, needed, returned);
    }
    if (level == 2) {
        return PackRecords<PORT_INFO_2W, WCHAR>(
            ports,
            [monitor](auto& r, const PortInfo& p, StringSink<WCHAR>& s) {
                r.pPortName = s.Put(p.name);
                // The monitor's name is stored once per record, so each one adds its length to the
                // size needed.
                r.pMonitorName = s.Put(monitor);
                r.pDescription = s.Put(p.description);
                r.fPortType = p.type;
            },
            buffer, cbBuf, needed, returned);
    }
    return Fail(ERROR_INVALID_LEVEL);
}

// Dereferences the handle, so KnownMonitor must have accepted it first.
Kind KindOf(HANDLE hMonitor) { return static_cast<MonitorIdentity*>(hMonitor)->kind; }
// Compares addresses only, so any value at all can be passed in.
bool KnownMonitor(HANDLE hMonitor) {
    return hMonitor == reinterpret_cast<HANDLE>(&gUsb) ||
           hMonitor == reinterpret_cast<HANDLE>(&gTcp) ||
           hMonitor == reinterpret_cast<HANDLE>(&gMakerTcp);
}

// ---- the entries ----------------------------------------------------------------

BOOL WINAPI EnumPorts2(HANDLE hMonitor, LPWSTR pName, DWORD Level, LPBYTE pPorts, DWORD cbBuf,
                       LPDWORD pcbNeeded, LPDWORD pcReturned) {
    if (!KnownMonitor(hMonitor)) return Fail(ERROR_INVALID_HANDLE);
    return EnumPortsOf(KindOf(hMonitor), pName, Level, pPorts, cbBuf, pcbNeeded, pcReturned);
}

BOOL WINAPI OpenPort2(HANDLE hMonitor, LPWSTR pName, PHANDLE pHandle) {
    if (!KnownMonitor(hMonitor)) return Fail(ERROR_INVALID_HANDLE);
    return OpenPortOf(KindOf(hMonitor), pName, pHandle);
}

// Connects the port for a document. The lock is not held while connecting, which can take seconds;
// the result is stored afterwards.
BOOL WINAPI StartDocPort(HANDLE hPort, LPWSTR, DWORD, DWORD, LPBYTE) {
    auto port = FindPort(hPort);
    if (!port) return Fail(ERROR_INVALID_HANDLE);
    if (CurrentConnection(*port)) return TRUE;  // already connected
    std::shared_ptr<Connection> c;
    std::string device;
    uint64_t generation = 0;
    DWORD rc = ERROR_SUCCESS;
    if (port->kind == Kind::Usb) {
        // An unplugged printer is not reached, whether or not its socket answers.
        rc = FindUsbDevice(port->name, &device, &generation);
        // The device is looked up before the connection, so an unplug in between leaves a stored
        // generation that the next write or read finds outdated.
        if (rc == ERROR_SUCCESS) rc = ConnectUsb(port->name, &c);
    } else {
        rc = ConnectTcp(port->kind, port->name, &c);
    }
    if (rc != ERROR_SUCCESS) return Fail(rc);
    // The connection and the device it belongs to change under one lock. For TCP the id stays
    // empty, which turns the device check off.
    std::lock_guard<std::mutex> guard(port->mutex);
    port->connection = std::move(c);
    port->device = std::move(device);
    port->deviceGeneration = generation;
    return TRUE;
}

// Returns TRUE only when every byte was taken by the socket; on failure *pcbWritten holds the part
// that was. An empty write still needs a started document.
BOOL WINAPI WritePort(HANDLE hPort, LPBYTE pBuffer, DWORD cbBuf, LPDWORD pcbWritten) {
    if (pcbWritten) *pcbWritten = 0;
    auto port = FindPort(hPort);
    if (!port) return Fail(ERROR_INVALID_HANDLE);
    if (!pcbWritten || (cbBuf && !pBuffer)) return Fail(ERROR_INVALID_PARAMETER);
    auto c = CurrentConnection(*port);
    if (!c) return Fail(ERROR_NOT_READY);
    // Looked at once per call: an unplug during a long write is noticed by the next call at the
    // latest.
    if (DWORD rc = CheckUsbDevice(*port, *c)) return Fail(rc);
    DWORD timeout;
    {
        std::lock_guard<std::mutex> guard(port->mutex);
        // A snapshot, so SetPortTimeOuts does not affect a write already under way.
        timeout = port->writeTimeoutMs;
    }
    // The time-out runs while the peer takes nothing; any progress restarts it.
    uint64_t deadline = ClockNowMs() + timeout;
    DWORD sent = 0;
    while (sent < cbBuf) {
        // Without MSG_NOSIGNAL a write to a closed connection would raise SIGPIPE, which ends the
        // process by default.
        ssize_t n = send(c->fd, pBuffer + sent, cbBuf - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<DWORD>(n);
            *pcbWritten = sent;
            // If the limit is 5000 ms and the printer takes bytes after 3000 ms, the write may now
            // wait until 8000 ms, so only a complete standstill times out.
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
        // Covers a socket that has failed and cannot be written; when it is also writable, the
        // next send returns the precise error.
        if (p.revents & (POLLERR | POLLHUP) && !(p.revents & POLLOUT))
            return Fail(ERROR_BROKEN_PIPE);
    }
    return TRUE;
}

// Hands back the first bytes that arrive, up to the buffer's size. TRUE with *pcbRead at 0 means
// the time-out passed without data.
BOOL WINAPI ReadPort(HANDLE hPort, LPBYTE pBuffer, DWORD cbBuffer, LPDWORD pcbRead) {
    if (pcbRead) *pcbRead = 0;
    auto port = FindPort(hPort);
    if (!port) return Fail(ERROR_INVALID_HANDLE);
    if (!pcbRead || !pBuffer || !cbBuffer) return Fail(ERROR_INVALID_PARAMETER);
    auto c = CurrentConnection(*port);
    if (!c) return Fail(ERROR_NOT_READY);
    // Comes before recv, so replies still buffered from a printer that is now unplugged are not
    // delivered.
    if (DWORD rc = CheckUsbDevice(*port, *c)) return Fail(rc);
    DWORD timeout;
    {
        std::lock_guard<std::mutex> guard(port->mutex);
        timeout = port->readTimeoutMs;
    }
    // A read whose time-out passes without data succeeds with nothing read, as a
    // port read with a time-out does: the printer had nothing to say yet. Only a
    // connection that broke or failed fails the read.
    uint64_t deadline = ClockNowMs() + timeout;
    for (;;) {
        ssize_t n = recv(c->fd, pBuffer, cbBuffer, 0);
        if (n > 0) {
            *pcbRead = static_cast<DWORD>(n);
            return TRUE;
        }
        // The end of the stream is an error here, which keeps it apart from the empty but
        // successful read of a time-out.
        if (n == 0) return Fail(ERROR_BROKEN_PIPE);
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return Fail(errno == ECONNRESET || errno == EPIPE ? ERROR_BROKEN_PIPE
                                                              : ERROR_GEN_FAILURE);
        // Tested only after recv has found nothing, so data that came in at the last moment is
        // still returned.
        if (ClockNowMs() >= deadline) return TRUE;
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
        // Moved out under the lock, so of two threads ending the document only one gets the
        // connection. The device id may stay, as it is consulted only while there is a connection
        // and StartDocPort replaces it.
        c = std::move(port->connection);
    }
    // Without a started document there is nothing to shut down, and the call still succeeds.
    if (c) shutdown(c->fd, SHUT_RDWR);
    return TRUE;
}

// Ends an open document as well, so EndDocPort need not come first.
BOOL WINAPI ClosePort(HANDLE hPort) {
    std::shared_ptr<Port> port;
    {
        std::lock_guard<std::mutex> guard(Ports().mutex);
        auto it = Ports().ports.find(hPort);
        if (it == Ports().ports.end()) return Fail(ERROR_INVALID_HANDLE);
        // Removed from the table under its lock, so a second close of the same handle fails with
        // ERROR_INVALID_HANDLE.
        port = std::move(it->second);
        Ports().ports.erase(it);
    }
    // The table's lock is already released, so the two are never held together here. This guard is
    // also destroyed before the port pointer, so the mutex is free when the port goes.
    std::lock_guard<std::mutex> guard(port->mutex);
    if (port->connection) shutdown(port->connection->fd, SHUT_RDWR);
    port->connection.reset();
    return TRUE;
}

BOOL WINAPI GetPrinterDataFromPort(HANDLE hPort, DWORD, LPWSTR, LPWSTR, DWORD, LPWSTR, DWORD,
                                   LPDWORD pcbReturned) {
    if (pcbReturned) *pcbReturned = 0;
    // No data is ever returned; a valid handle merely changes the error to ERROR_NOT_SUPPORTED.
    if (!FindPort(hPort)) return Fail(ERROR_INVALID_HANDLE);
    return Fail(ERROR_NOT_SUPPORTED);
}

BOOL WINAPI SetPortTimeOuts(HANDLE hPort, LPCOMMTIMEOUTS timeouts, DWORD) {
    auto port = FindPort(hPort);
    if (!port) return Fail(ERROR_INVALID_HANDLE);
    if (!timeouts) return Fail(ERROR_INVALID_PARAMETER);
    std::lock_guard<std::mutex> guard(port->mutex);
    // A zero constant means no change, so a time-out cannot be switched off this way. Reads and
    // writes already running keep the value they copied.
    if (timeouts->WriteTotalTimeoutConstant)
        port->writeTimeoutMs = timeouts->WriteTotalTimeoutConstant;
    if (timeouts->ReadTotalTimeoutConstant)
        port->readTimeoutMs = timeouts->ReadTotalTimeoutConstant;
    return TRUE;
}

// Does nothing: open ports remain in the table until ClosePort removes them.
VOID WINAPI Shutdown(HANDLE) {}

// The 9x table's entries have no monitor handle: one pair per monitor.
template <MonitorIdentity* M>
BOOL WINAPI EnumPorts9x(LPWSTR pName, DWORD Level, LPBYTE pPorts, DWORD cbBuf, LPDWORD pcbNeeded,
                        LPDWORD pcReturned) {
    return EnumPortsOf(M->kind, pName, Level, pPorts, cbBuf, pcbNeeded, pcReturned);
}
// The monitor is a template argument, so each instance has exactly the signature the 9x table
// wants and still knows its kind.
template <MonitorIdentity* M>
BOOL WINAPI OpenPort9x(LPWSTR pName, PHANDLE pHandle) {
    return OpenPortOf(M->kind, pName, pHandle);
}

// One table serves all three monitors, as the entries that need to know the monitor learn it from
// the handle. Entries not set here stay null.
MONITOR2 Table2() {
    MONITOR2 t{};
    t.cbSize = sizeof(MONITOR2);
    t.pfnEnumPorts = EnumPorts2;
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

// Only listing and opening differ between monitors; the remaining entries find the kind in the
// port itself.
template <MonitorIdentity* M>
MONITOR Table9x() {
    MONITOR t{};
    t.pfnEnumPorts = EnumPorts9x<M>;
    t.pfnOpenPort = OpenPort9x<M>;
    t.pfnStartDocPort = StartDocPort;
    t.pfnWritePort = WritePort;
    t.pfnReadPort = ReadPort;
    t.pfnEndDocPort = EndDocPort;
    t.pfnClosePort = ClosePort;
    t.pfnGetPrinterDataFromPort = GetPrinterDataFromPort;
    t.pfnSetPortTimeOuts = SetPortTimeOuts;
    return t;
}

// The tables are handed out as writable pointers (as the spooler does); each
// caller gets the same one, so they are never changed here after start.
MONITOR2 gTable2 = Table2();
MONITOR gUsb9x = Table9x<&gUsb>();
MONITOR gTcp9x = Table9x<&gTcp>();
MONITOR gMakerTcp9x = Table9x<&gMakerTcp>();

}  // namespace

// Can be repeated at will: an existing Driver value is kept. The maker's monitor is not among
// these and is registered by RegisterMakerTcpMonitor.
DWORD RegisterBuiltinMonitors() {
    for (auto [name, library] :
         {std::pair{kUsbMonitor, u"usbmon.dll"}, std::pair{kTcpMonitor, u"tcpmon.dll"}}) {
        Key key;
        LONG rc = CreateKey(MonitorsPath() + u"\\" + name, key);
        // Stops at the first key that cannot be created; a monitor registered before it stays.
        if (rc != ERROR_SUCCESS) return static_cast<DWORD>(rc);
        if (ReadString(key.get(), u"Driver").empty()) WriteString(key.get(), u"Driver", library);
    }
    return ERROR_SUCCESS;
}

DWORD AddUsbPort(std::u16string_view port) {
    // Makes sure the monitor's key is there before a port is added under it.
    if (DWORD rc = RegisterBuiltinMonitors(); rc != ERROR_SUCCESS) return rc;
    return AddPort(port, kUsbMonitor, u"Virtual printer port for USB",
                   PORT_TYPE_WRITE | PORT_TYPE_READ);
}

DWORD AddTcpIpPort(std::u16string_view port, std::u16string_view host, DWORD portNumber) {
    // Refused before the registry is touched; 1 to 65535 are the port numbers TCP allows.
    if (host.empty() || portNumber == 0 || portNumber > 65535) return ERROR_INVALID_PARAMETER;
    if (DWORD rc = RegisterBuiltinMonitors(); rc != ERROR_SUCCESS) return rc;
    DWORD rc =
        AddPort(port, kTcpMonitor, u"Standard TCP/IP Port", PORT_TYPE_WRITE | PORT_TYPE_READ);
    if (rc != ERROR_SUCCESS) return rc;
    Key key;
    // Opens the key that AddPort has just made, so this cannot come before it.
    if (LONG r = OpenKey(PortKeyPath(kTcpMonitor, port), KEY_ALL_ACCESS, key); r != ERROR_SUCCESS)
        return static_cast<DWORD>(r);
    // ConnectTcp reads the address under this very name for a standard port, so the two must stay
    // in step.
    WriteString(key.get(), u"HostName", host);
    WriteDword(key.get(), u"PortNumber", portNumber);
    return static_cast<DWORD>(WriteDword(key.get(), u"Protocol", 1));
}

// Gives null for a monitor that is not built in. The table is the same for all three, so the
// caller must keep the handle and pass it to the entries that list and open ports.
LPMONITOR2 BuiltinPortMonitor2(std::u16string_view monitor, HANDLE* hMonitor) {
    MonitorIdentity* m = NamesEqualNoCase(monitor, kUsbMonitor)        ? &gUsb
                         : NamesEqualNoCase(monitor, kTcpMonitor)      ? &gTcp
                         : NamesEqualNoCase(monitor, kMakerTcpMonitor) ? &gMakerTcp
                                                                       : nullptr;
    if (!m) return nullptr;
    if (hMonitor) *hMonitor = reinterpret_cast<HANDLE>(m);
    return &gTable2;
}

// Here each monitor has a table of its own, as 9x entries receive no monitor handle that could
// tell them apart.
LPMONITOR BuiltinPortMonitor(std::u16string_view monitor) {
    if (NamesEqualNoCase(monitor, kUsbMonitor)) return &gUsb9x;
    if (NamesEqualNoCase(monitor, kTcpMonitor)) return &gTcp9x;
    if (NamesEqualNoCase(monitor, kMakerTcpMonitor)) return &gMakerTcp9x;
    return nullptr;
}

}  // namespace plat::spool
