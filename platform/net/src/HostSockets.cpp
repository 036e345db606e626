// Winsock's calls on the host's BSD sockets. The host socket is always
// non-blocking; a call on a socket in Windows' blocking mode waits for readiness in
// slices on the layer's clock, so that time-outs follow the clock and
// TerminateThread reaches the waiting thread.
#include "HostSockets.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <unordered_map>

#include "EmulatedLan.h"
#include "machine/EmulatedHosts.h"
#include "SocketTable.h"
#include "machine/Clock.h"
#include "plat/ThreadControl.h"
#include "win32/errors.h"
#include "win32/wsaerrors.h"

namespace plat::net {
namespace {

constexpr int kSocketError = -1;
constexpr uintptr_t kInvalidSocket = ~uintptr_t(0);
// Windows' values of what the callers pass.
constexpr int kWinAfInet = 2;
constexpr int kWinSolSocket = 0xffff;
constexpr int kWinIpprotoTcp = 6;
constexpr LONG kWinFionread = 0x4004667F;
constexpr LONG kWinFionbio = static_cast<LONG>(0x8004667EU);
// A blocking wait looks at termination requests and the clock's speed this often.
constexpr int kSliceMs = 200;

// Start-ups nest: Winsock counts as started until each successful one has been matched by a
// clean-up.
std::atomic<int> gStartCount{0};

// A socket's Windows handle is its host descriptor, which is also the key here. The shared
// pointers let a call that is still running keep its state after HostClose has removed the entry.
struct Table {
    std::mutex m;
    std::unordered_map<int, std::shared_ptr<SocketState>> sockets;
};

Table& TheTable() {
    static Table* t = new Table;  // never destroyed: the notifier runs until exit
    return *t;
}

// The calling thread's eventfd that TerminateThread writes to while it waits.
int ThreadWakeFd() {
    thread_local struct Wake {
        // Non-blocking, so that reading a counter that is already drained returns at once. If
        // eventfd fails, fd is -1 and the waits poll without it, in slices.
        int fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        ~Wake() {
            if (fd >= 0) close(fd);
        }
    } wake;
    return wake.fd;
}

// Waits until fd has one of events, or the deadline (0: none) passes. 1 ready,
// 0 time-out.
int WaitReady(int fd, short events, uint64_t deadline) {
    int wake = ThreadWakeFd();
    // The descriptor is fetched before the lambda and captured by value: fetched inside it, the
    // thread_local would be that of whichever thread runs the callback.
    TerminationWaker waker([wake] {
        uint64_t one = 1;
        if (write(wake, &one, sizeof one) < 0) {
            // The waiter still wakes at its next slice.
        }
    });
    for (;;) {
        // The eventfd only ends the poll early; the request itself is met here, at the start of
        // the next round.
        TerminationPoint();
        int slice = kSliceMs;
        if (deadline) {
            uint64_t now = ClockNowMs();
            if (now >= deadline) return 0;
            // The deadline is on the layer's clock while poll counts real time, so the remainder
            // is converted. The count drops fractions, and + 1 makes up for that: 0.4 ms left
            // gives 0 and then 1, not a busy loop of zero waits. A second left is cut to one slice
            // of 200.
            auto real =
                std::chrono::duration_cast<std::chrono::milliseconds>(ClockToReal(deadline - now));
            slice = static_cast<int>(std::clamp<int64_t>(real.count() + 1, 1, kSliceMs));
        }
        pollfd p[2] = {{fd, events, 0}, {wake, POLLIN, 0}};
        int r = poll(p, wake >= 0 ? 2 : 1, slice);
        if (r > 0 && (p[1].revents & POLLIN)) {
            // Empties the counter; left set, it would end each later poll at once.
            uint64_t v;
            if (read(wake, &v, sizeof v) < 0) {
                // Drained by an earlier read.
            }
        }
        // poll also reports errors and hang-ups that were not asked for. They count as ready, so
        // that the caller's next attempt meets the error itself.
        if (r > 0 && p[0].revents) return 1;
    }
}

// 0 stands for no limit, both in the sockets' time-out options and as a deadline.
uint64_t DeadlineFor(DWORD timeoutMs) { return timeoutMs ? ClockNowMs() + timeoutMs : 0; }

// Looks up a socket for a call: null (with the error set) when Winsock is not
// started or s is no socket of ours.
std::shared_ptr<SocketState> Lookup(uintptr_t s) {
    // The lock covers only the look-up. Callers then work on the shared state without it and take
    // it again for the fields that the notifier shares.
    if (!Started()) {
        Fail(WSANOTINITIALISED);
        return nullptr;
    }
    std::lock_guard<std::mutex> guard(TableMutex());
    auto st = FindLocked(s);
    if (!st) Fail(WSAENOTSOCK);
    return st;
}

// Reads Windows' 16-byte address: the family at offset 0, the port at 2, the IPv4 address at 4.
// Port and address are in network order on both sides and are copied as they are; memcpy spares
// the caller's buffer any alignment. On false the last error is set.
bool ToHost(const void* addr, int len, sockaddr_in& out) {
    if (!addr || len < 16) {
        Fail(WSAEFAULT);
        return false;
    }
    const auto* b = static_cast<const unsigned char*>(addr);
    uint16_t family;
    memcpy(&family, b, 2);
    if (family != kWinAfInet) {
        Fail(WSAEAFNOSUPPORT);
        return false;
    }
    out = sockaddr_in{};
    out.sin_family = AF_INET;
    memcpy(&out.sin_port, b + 2, 2);
    memcpy(&out.sin_addr, b + 4, 4);
    return true;
}

// Writes a host address back in Windows' layout; false (WSAEFAULT) when it does
// not fit.
bool FromHost(const sockaddr_storage& in, void* addr, int* len) {
    if (!addr || !len) return true;  // the caller did not ask
    // Checked before anything is written, so a short buffer stays unchanged.
    if (*len < 16) {
        Fail(WSAEFAULT);
        return false;
    }
    unsigned char b[16] = {};
    uint16_t family = kWinAfInet;
    const auto& sin = reinterpret_cast<const sockaddr_in&>(in);
    memcpy(b, &family, 2);
    memcpy(b + 2, &sin.sin_port, 2);
    memcpy(b + 4, &sin.sin_addr, 4);
    memcpy(addr, b, 16);
    *len = 16;
    return true;
}

std::shared_ptr<SocketState> Register(int fd, int type) {
    auto st = std::make_shared<SocketState>();
    st->fd = fd;
    st->type = type;
    std::lock_guard<std::mutex> guard(TableMutex());
    // The host gives descriptor numbers out again, so a number may have had an entry before;
    // HostClose removes that one before the number becomes free.
    TheTable().sockets[fd] = st;
    return st;
}

// Reading SO_ERROR also clears it on the host, so a caller that needs the error later must keep
// the result.
int SocketErrorOf(int fd) {
    int err = 0;
    socklen_t len = sizeof err;
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) return errno;
    return err;
}

// Runs op until it succeeds, fails for good, or (blocking mode) the socket becomes
// ready and the deadline passes (ETIMEDOUT). errno is set on -1.
template <class Op>
ssize_t Blocking(const SocketState& st, short events, DWORD timeoutMs, Op op) {
    // Taken once, before the loop: attempts that find nothing share one time-out and do not start
    // it anew.
    uint64_t deadline = DeadlineFor(timeoutMs);
    for (;;) {
        // Windows fails the calls that another thread's closesocket interrupts.
        if (st.closed) {
            errno = EINTR;
            return -1;
        }
        ssize_t r = op();
        if (r >= 0) return r;
        int e = errno;
        // A signal's interruption is not an error to Windows programs; the attempt is repeated,
        // after another look at closed.
        if (e == EINTR) continue;
        // In non-blocking mode EAGAIN goes back to the caller, whose mapping makes it
        // WSAEWOULDBLOCK.
        if ((e != EAGAIN && e != EWOULDBLOCK) || st.nonBlocking) return -1;
        // Readiness is only a hint: another thread may take the data or connection first, so the
        // loop runs op again rather than assume success.
        if (WaitReady(st.fd, events, deadline) == 0) {
            errno = ETIMEDOUT;
            return -1;
        }
    }
}

int MapBool(const char* value, int len, int& out) {
    // Copies the int as it is, which the time-outs and buffer sizes need; callers that want a yes
    // or no reduce it to 0 or 1 themselves.
    if (!value || len < static_cast<int>(sizeof(int))) return Fail(WSAEFAULT);
    memcpy(&out, value, sizeof(int));
    return 0;
}

int PutInt(char* value, int* len, int v) {
    if (!value || !len || *len < static_cast<int>(sizeof(int))) return Fail(WSAEFAULT);
    memcpy(value, &v, sizeof v);
    *len = sizeof v;
    return 0;
}

// The host's SOL_SOCKET option for Windows' plain ones (0: not one of them).
int HostOption(int name) {
    // Windows numbers these options differently from the host. Both HostSetOpt and HostGetOpt go
    // through this list, and answer WSAENOPROTOOPT for 0.
    switch (name) {
        case 0x0004:
            return SO_REUSEADDR;
        case 0x0008:
            return SO_KEEPALIVE;
        case 0x0010:
            return SO_DONTROUTE;
        case 0x0020:
            return SO_BROADCAST;
        case 0x0100:
            return SO_OOBINLINE;
        case 0x1001:
            return SO_SNDBUF;
        case 0x1002:
            return SO_RCVBUF;
        default:
            return 0;
    }
}

}  // namespace

std::mutex& TableMutex() { return TheTable().m; }

// The caller holds TableMutex(). Values beyond int are refused before the cast: 0x100000005 would
// otherwise be cut to 5 and find another socket. kInvalidSocket falls out the same way.
std::shared_ptr<SocketState> FindLocked(uintptr_t s) {
    if (s > static_cast<uintptr_t>(INT32_MAX)) return nullptr;
    auto& sockets = TheTable().sockets;
    auto it = sockets.find(static_cast<int>(s));
    return it == sockets.end() ? nullptr : it->second;
}

// The caller holds TableMutex(), and f must not add or remove sockets, which would disturb the
// iteration.
void ForEachLocked(const std::function<void(const std::shared_ptr<SocketState>&)>& f) {
    for (const auto& [fd, st] : TheTable().sockets) f(st);
}

bool Started() { return gStartCount.load() > 0; }

// Moves the count by one whatever the size of delta. False means there was no start-up left to
// undo.
bool AdjustStartup(int delta) {
    if (delta > 0) {
        gStartCount++;
        return true;
    }
    int n = gStartCount.load();
    // A failed exchange reloads n, so the count cannot pass below 0 when threads clean up
    // together. n keeps the value from before the step: a count of 1 becomes 0 and the result is
    // true, a count of 0 skips the loop and gives false.
    while (n > 0 && !gStartCount.compare_exchange_weak(n, n - 1)) {
    }
    return n > 0;
}

// Returns the socket error so that a call can fail in one statement; functions with another result
// type add theirs after a comma.
int Fail(DWORD code) {
    SetLastError(code);
    return kSocketError;
}

DWORD ErrnoToWsa(int err) {
    switch (err) {
        case 0:
            return 0;
        case EINTR:
            return WSAEINTR;
        case EBADF:
            return WSAENOTSOCK;
        case EACCES:
        case EPERM:
            return WSAEACCES;
        case EFAULT:
            return WSAEFAULT;
        case EINVAL:
            return WSAEINVAL;
        case EMFILE:
        case ENFILE:
            return WSAEMFILE;
        // EWOULDBLOCK is the same number on Linux, so a case of its own would not compile.
        case EAGAIN:
            return WSAEWOULDBLOCK;
        case EINPROGRESS:
            return WSAEINPROGRESS;
        case EALREADY:
            return WSAEALREADY;
        case ENOTSOCK:
            return WSAENOTSOCK;
        case EDESTADDRREQ:
            return WSAEDESTADDRREQ;
        case EMSGSIZE:
            return WSAEMSGSIZE;
        case EPROTOTYPE:
            return WSAEPROTOTYPE;
        case ENOPROTOOPT:
            return WSAENOPROTOOPT;
        case EPROTONOSUPPORT:
            return WSAEPROTONOSUPPORT;
        case ESOCKTNOSUPPORT:
            return WSAESOCKTNOSUPPORT;
        case EOPNOTSUPP:
            return WSAEOPNOTSUPP;
        case EPFNOSUPPORT:
            return WSAEPFNOSUPPORT;
        case EAFNOSUPPORT:
            return WSAEAFNOSUPPORT;
        case EADDRINUSE:
            return WSAEADDRINUSE;
        case EADDRNOTAVAIL:
            return WSAEADDRNOTAVAIL;
        case ENETDOWN:
            return WSAENETDOWN;
        case ENETUNREACH:
            return WSAENETUNREACH;
        case ENETRESET:
            return WSAENETRESET;
        case ECONNABORTED:
            return WSAECONNABORTED;
        case ECONNRESET:
        // A broken pipe means here that the connection is gone. HostSend first picks out the EPIPE
        // cases that have other causes.
        case EPIPE:
            return WSAECONNRESET;
        case ENOBUFS:
        case ENOMEM:
            return WSAENOBUFS;
        case EISCONN:
            return WSAEISCONN;
        case ENOTCONN:
            return WSAENOTCONN;
        case ESHUTDOWN:
            return WSAESHUTDOWN;
        case ETOOMANYREFS:
            return WSAETOOMANYREFS;
        case ETIMEDOUT:
            return WSAETIMEDOUT;
        case ECONNREFUSED:
            return WSAECONNREFUSED;
        case ELOOP:
            return WSAELOOP;
        case ENAMETOOLONG:
            return WSAENAMETOOLONG;
        case EHOSTDOWN:
            return WSAEHOSTDOWN;
        case EHOSTUNREACH:
            return WSAEHOSTUNREACH;
        case ENOTEMPTY:
            return WSAENOTEMPTY;
        default:
            return WSAEINVAL;
    }
}

uintptr_t HostSocket(int af, int type, int protocol) {
    if (!Started()) return Fail(WSANOTINITIALISED), kInvalidSocket;
    if (af != kWinAfInet) return Fail(WSAEAFNOSUPPORT), kInvalidSocket;
    int hostType = type == 1 ? SOCK_STREAM : type == 2 ? SOCK_DGRAM : -1;
    if (hostType < 0) return Fail(WSAESOCKTNOSUPPORT), kInvalidSocket;
    // 0 lets the type decide; otherwise the protocol has to match it, so a stream socket with UDP
    // is refused.
    if (protocol != 0 && protocol != (hostType == SOCK_STREAM ? IPPROTO_TCP : IPPROTO_UDP))
        return Fail(WSAEPROTONOSUPPORT), kInvalidSocket;
    // Non-blocking from the start, since blocking mode is made by Blocking and WaitReady.
    // Close-on-exec keeps programs started later from holding the socket open.
    int fd = ::socket(AF_INET, hostType | SOCK_NONBLOCK | SOCK_CLOEXEC, protocol);
    if (fd < 0) return Fail(ErrnoToWsa(errno)), kInvalidSocket;
    if (hostType == SOCK_STREAM) {
        // Windows lets a listener bind a port whose old connections linger in TIME_WAIT.
        int on = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    }
    Register(fd, hostType);
    return static_cast<uintptr_t>(fd);
}

int HostBind(uintptr_t s, const void* addr, int len) {
    auto st = Lookup(s);
    if (!st) return kSocketError;
    sockaddr_in sin;
    if (!ToHost(addr, len, sin)) return kSocketError;
    if (::bind(st->fd, reinterpret_cast<sockaddr*>(&sin), sizeof sin) != 0)
        return Fail(ErrnoToWsa(errno));
    return 0;
}

int HostListen(uintptr_t s, int backlog) {
    auto st = Lookup(s);
    if (!st) return kSocketError;
    if (st->type != SOCK_STREAM) return Fail(WSAEOPNOTSUPP);
    sockaddr_in sin{};
    socklen_t sl = sizeof sin;
    // The host binds an unbound listener to some port; Windows refuses.
    if (getsockname(st->fd, reinterpret_cast<sockaddr*>(&sin), &sl) != 0 || sin.sin_port == 0)
        return Fail(WSAEINVAL);
    // A backlog of 0 or less becomes 1, and Windows' SOMAXCONN, 0x7fffffff, becomes the host's own
    // maximum.
    if (::listen(st->fd, std::clamp(backlog, 1, SOMAXCONN)) != 0) return Fail(ErrnoToWsa(errno));
    std::lock_guard<std::mutex> guard(TableMutex());
    // Set only once the host is listening: HostAccept, HostConnect and HostSelect decide by this
    // flag.
    st->listening = true;
    NotifyChangedLocked();
    return 0;
}

uintptr_t HostAccept(uintptr_t s, void* addr, int* len) {
    auto st = Lookup(s);
    if (!st) return kInvalidSocket;
    if (!st->listening) return Fail(WSAEINVAL), kInvalidSocket;
    // Checked before accepting: once a connection has been taken from the queue, a failure here
    // would lose it.
    if (addr && (!len || *len < 16)) return Fail(WSAEFAULT), kInvalidSocket;
    sockaddr_storage peer{};
    socklen_t pl = sizeof peer;
    // No time-out: a blocking accept waits without limit, whatever the receive time-out is.
    ssize_t fd = Blocking(*st, POLLIN, 0, [&] {
        // accept4 overwrites the length, so each attempt sets it again.
        pl = sizeof peer;
        return static_cast<ssize_t>(
            accept4(st->fd, reinterpret_cast<sockaddr*>(&peer), &pl, SOCK_NONBLOCK | SOCK_CLOEXEC));
    });
    std::lock_guard<std::mutex> guard(TableMutex());
    // Done for failed accepts too: the call itself re-enables the event, not its success.
    ReenableLocked(*st, 0x08 /* FD_ACCEPT */);
    if (fd < 0) return Fail(ErrnoToWsa(errno)), kInvalidSocket;
    auto n = std::make_shared<SocketState>();
    n->fd = static_cast<int>(fd);
    n->type = SOCK_STREAM;
    n->connected = true;
    // An accepted socket has its listener's properties.
    n->nonBlocking = st->nonBlocking.load();
    n->rcvTimeo = st->rcvTimeo.load();
    n->sndTimeo = st->sndTimeo.load();
    n->notifyThread = st->notifyThread;
    n->notifyHwnd = st->notifyHwnd;
    n->notifyMessage = st->notifyMessage;
    n->notifyMask = st->notifyMask;
    // All the events inherited start out enabled, as none has been posted for the new socket. This
    // and the entry in the table are made under one lock, so the notifier never sees half a
    // registration.
    n->notifyEnabled = st->notifyMask;
    TheTable().sockets[n->fd] = n;
    if (n->notifyMask) NotifyChangedLocked();
    FromHost(peer, addr, len);
    return static_cast<uintptr_t>(fd);
}

// A blocking connect waits here for its result. A non-blocking one returns WSAEWOULDBLOCK with
// connecting set, and HostSelect picks the result up later.
int HostConnect(uintptr_t s, const void* addr, int len) {
    auto st = Lookup(s);
    if (!st) return kSocketError;
    sockaddr_in sin;
    if (!ToHost(addr, len, sin)) return kSocketError;
    if (st->listening) return Fail(WSAEINVAL);
    int r = ::connect(st->fd, reinterpret_cast<sockaddr*>(&sin), sizeof sin);
    int e = r == 0 ? 0 : errno;
    if (e == EINPROGRESS) {
        if (st->nonBlocking) {
            std::lock_guard<std::mutex> guard(TableMutex());
            st->connecting = true;
            // A failure kept from an earlier attempt would otherwise make HostSelect report this
            // one as failed.
            st->pendingError = 0;
            NotifyChangedLocked();
            return Fail(WSAEWOULDBLOCK);
        }
        WaitReady(st->fd, POLLOUT, 0);
        // Writable only means that the attempt has ended; whether it succeeded is in SO_ERROR.
        e = SocketErrorOf(st->fd);
    }
    if (e != 0) return Fail(e == EALREADY ? WSAEALREADY : ErrnoToWsa(e));
    std::lock_guard<std::mutex> guard(TableMutex());
    st->connected = true;
    NotifyChangedLocked();
    return 0;
}

// A broadcast on the emulated LAN goes to each member as its own datagram, as a
// network delivers a broadcast: a member that is gone does not fail the send.
// Windows refuses a broadcast on a socket without SO_BROADCAST.
static int SendToEmulatedLan(const SocketState& st, const char* buf, int len, int flags,
                             sockaddr_in sin, const std::vector<uint32_t>& members) {
    int on = 0;
    socklen_t onLen = sizeof on;
    if (getsockopt(st.fd, SOL_SOCKET, SO_BROADCAST, &on, &onLen) != 0 || !on)
        return Fail(WSAEACCES);
    int hostFlags = (flags & 0x5) | MSG_NOSIGNAL;
    for (uint32_t member : members) {
        // Only the address changes; the port stays the one the program sent to.
        sin.sin_addr.s_addr = member;
        ::sendto(st.fd, buf, static_cast<size_t>(len), hostFlags, reinterpret_cast<sockaddr*>(&sin),
                 sizeof sin);
    }
    // The whole length counts as sent even when no device is on the network, as with a real
    // broadcast.
    return len;
}

int HostSend(uintptr_t s, const char* buf, int len, int flags, const void* to, int tolen) {
    auto st = Lookup(s);
    if (!st) return kSocketError;
    // A null buffer is accepted with length 0, which on a datagram socket sends an empty datagram.
    if (len < 0 || (!buf && len > 0)) return Fail(WSAEFAULT);
    sockaddr_in sin;
    // A stream socket sends to its peer, so an address given for one is ignored.
    bool addressed = to != nullptr && st->type == SOCK_DGRAM;
    if (addressed && !ToHost(to, tolen, sin)) return kSocketError;
    if (addressed) {
        std::vector<uint32_t> members;
        if (EmulatedBroadcastTargets(sin.sin_addr.s_addr, members))
            return SendToEmulatedLan(*st, buf, len, flags, sin, members);
    }
    // 0x5 keeps MSG_OOB and MSG_DONTROUTE, whose values are the same on Windows and Linux. Without
    // MSG_NOSIGNAL, sending on a broken connection would raise SIGPIPE, which by default ends the
    // process.
    int hostFlags = (flags & 0x5) | MSG_NOSIGNAL;
    ssize_t r = Blocking(*st, POLLOUT, st->sndTimeo, [&] {
        return addressed ? ::sendto(st->fd, buf, static_cast<size_t>(len), hostFlags,
                                    reinterpret_cast<sockaddr*>(&sin), sizeof sin)
                         : ::send(st->fd, buf, static_cast<size_t>(len), hostFlags);
    });
    if (r >= 0) return static_cast<int>(r);
    // Saved at once, since the calls below may change errno.
    int e = errno;
    // Reached only in non-blocking mode; a blocking send that runs out of time ends with ETIMEDOUT
    // instead.
    if (e == EAGAIN || e == EWOULDBLOCK) {
        std::lock_guard<std::mutex> guard(TableMutex());
        ReenableLocked(*st, 0x02 /* FD_WRITE */);
    }
    // The host reports EPIPE for several cases that Windows tells apart: after the program's own
    // shutdown it is WSAESHUTDOWN, on a stream never connected WSAENOTCONN, and otherwise
    // ErrnoToWsa makes it WSAECONNRESET.
    if (e == EPIPE && st->sendShut) return Fail(WSAESHUTDOWN);
    if (e == EDESTADDRREQ || (e == EPIPE && st->type == SOCK_STREAM && !st->connected))
        return Fail(WSAENOTCONN);
    return Fail(ErrnoToWsa(e));
}

int HostRecv(uintptr_t s, char* buf, int len, int flags, void* from, int* fromlen) {
    auto st = Lookup(s);
    if (!st) return kSocketError;
    if (len < 0 || (!buf && len > 0)) return Fail(WSAEFAULT);
    if (from && (!fromlen || *fromlen < 16)) return Fail(WSAEFAULT);
    if (st->type == SOCK_STREAM && !st->connected) return Fail(WSAENOTCONN);
    bool datagram = st->type == SOCK_DGRAM;
    // 0x3 keeps MSG_OOB and MSG_PEEK. MSG_TRUNC makes recvfrom return a datagram's full length:
    // 1500 for one of 1500 bytes in a buffer of 512, which the comparison with len below turns
    // into WSAEMSGSIZE. On a TCP stream the flag would discard the data, so it is left out there.
    int hostFlags = (flags & 0x3) | (datagram ? MSG_TRUNC : 0);
    sockaddr_storage peer{};
    ssize_t r = Blocking(*st, POLLIN, st->rcvTimeo, [&] {
        socklen_t pl = sizeof peer;
        return ::recvfrom(st->fd, buf, static_cast<size_t>(len), hostFlags,
                          reinterpret_cast<sockaddr*>(&peer), &pl);
    });
    {
        std::lock_guard<std::mutex> guard(TableMutex());
        // Any receive re-enables the events, even one that failed or found nothing.
        ReenableLocked(*st, 0x01 | 0x04 /* FD_READ, FD_OOB */);
    }
    if (r < 0) return Fail(ErrnoToWsa(errno));
    // The sender is filled in before the length is compared, so a program learns it for a cut
    // datagram too. For a stream, from is left as it was.
    if (datagram && from && !FromHost(peer, from, fromlen)) return kSocketError;
    // A datagram longer than the buffer: the buffer holds its start, the rest is lost.
    if (datagram && r > len) return Fail(WSAEMSGSIZE);
    return static_cast<int>(r);
}

int HostShutdown(uintptr_t s, int how) {
    auto st = Lookup(s);
    if (!st) return kSocketError;
    if (how < 0 || how > 2) return Fail(WSAEINVAL);
    if (::shutdown(st->fd, how) != 0) return Fail(ErrnoToWsa(errno));
    // 1 ends sending and 2 ends both directions. The flag lets HostSend tell this from a
    // connection lost to the peer.
    if (how != 0) st->sendShut = true;
    return 0;
}

// peer chooses the remote end's address; otherwise the socket's own is returned.
int HostName(uintptr_t s, void* addr, int* len, bool peer) {
    auto st = Lookup(s);
    if (!st) return kSocketError;
    if (!addr || !len) return Fail(WSAEFAULT);
    sockaddr_storage ss{};
    socklen_t sl = sizeof ss;
    int r = peer ? getpeername(st->fd, reinterpret_cast<sockaddr*>(&ss), &sl)
                 : getsockname(st->fd, reinterpret_cast<sockaddr*>(&ss), &sl);
    if (r != 0) return Fail(ErrnoToWsa(errno));
    // Windows: a socket not bound yet has no name.
    if (!peer && reinterpret_cast<sockaddr_in&>(ss).sin_port == 0 &&
        reinterpret_cast<sockaddr_in&>(ss).sin_addr.s_addr == 0)
        return Fail(WSAEINVAL);
    return FromHost(ss, addr, len) ? 0 : kSocketError;
}

int HostClose(uintptr_t s) {
    if (!Started()) return Fail(WSANOTINITIALISED);
    std::shared_ptr<SocketState> st;
    // A watched socket stays bound while the notifier waits on it: the close
    // returns once that wait has ended, so its address is free, as on Windows.
    bool watched = false;
    uint64_t round = 0;
    {
        std::lock_guard<std::mutex> guard(TableMutex());
        // Looked up under the same lock that removes the entry, so of two threads closing one
        // socket the second gets WSAENOTSOCK.
        st = FindLocked(s);
        if (!st) return Fail(WSAENOTSOCK);
        watched = st->notifyMask != 0;
        // Read before the descriptor closes and under the lock, so that the wait below covers a
        // poll that may still include this socket.
        if (watched) round = PollerRound();
        // The host may give the number out again as soon as it is closed. Register needs this same
        // lock, so the entry of a new socket cannot be the one erased here.
        TheTable().sockets.erase(st->fd);
        // Calls still running hold the state through their shared pointer; Blocking sees the flag
        // on its next round and fails with EINTR.
        st->closed = true;
        st->notifyMask = 0;
        // Linux has released the descriptor even when close reports EINTR, so that counts as
        // closed.
        if (close(st->fd) != 0 && errno != EINTR) return Fail(ErrnoToWsa(errno));
        NotifyChangedLocked();
    }
    // Waits with the lock released, so calls on other sockets go on meanwhile.
    if (watched) WaitPollerPassed(round);
    return 0;
}

int HostIoctl(uintptr_t s, LONG cmd, uint64_t* value) {
    auto st = Lookup(s);
    if (!st) return kSocketError;
    if (!value) return Fail(WSAEFAULT);
    if (cmd == kWinFionbio) {
        std::lock_guard<std::mutex> guard(TableMutex());
        // A socket with asynchronous notification stays non-blocking.
        if (*value == 0 && st->notifyMask) return Fail(WSAEINVAL);
        // Only the state changes; the host socket is non-blocking in either mode.
        st->nonBlocking = *value != 0;
        return 0;
    }
    if (cmd == kWinFionread) {
        int n = 0;
        // Linux refuses FIONREAD on a listening TCP socket, so the answer for one is given here.
        if (st->listening) {
            *value = 0;
            return 0;
        }
        if (ioctl(st->fd, FIONREAD, &n) != 0) return Fail(ErrnoToWsa(errno));
        *value = static_cast<uint64_t>(n);
        return 0;
    }
    return Fail(WSAEINVAL);
}

int HostSetOpt(uintptr_t s, int level, int name, const char* value, int len) {
    auto st = Lookup(s);
    if (!st) return kSocketError;
    int v = 0;
    if (level == kWinIpprotoTcp) {
        // TCP_NODELAY is the one option handled at this level, and only for streams.
        if (name != 0x0001 || st->type != SOCK_STREAM) return Fail(WSAENOPROTOOPT);
        if (MapBool(value, len, v) != 0) return kSocketError;
        v = v != 0;
        if (setsockopt(st->fd, IPPROTO_TCP, TCP_NODELAY, &v, sizeof v) != 0)
            return Fail(ErrnoToWsa(errno));
        return 0;
    }
    if (level != kWinSolSocket) return Fail(WSAEINVAL);
    switch (name) {
        case 0x1005:  // SO_SNDTIMEO
        case 0x1006:  // SO_RCVTIMEO
            // Milliseconds, kept in the state only: Blocking measures them on the layer's clock,
            // and the host's own time-outs have no effect on a non-blocking socket. 0 removes the
            // limit.
            if (MapBool(value, len, v) != 0) return kSocketError;
            (name == 0x1005 ? st->sndTimeo : st->rcvTimeo).store(static_cast<DWORD>(v));
            return 0;
        case 0x0080: {  // SO_LINGER: two 16-bit fields on Windows
            if (!value || len < 4) return Fail(WSAEFAULT);
            // The first field is the switch and the second the seconds: {1, 5} lingers for up to
            // five seconds. The host's structure has two ints, so the fields are carried over one
            // by one.
            uint16_t f[2];
            memcpy(f, value, 4);
            ::linger l{f[0] != 0, f[1]};
            if (setsockopt(st->fd, SOL_SOCKET, SO_LINGER, &l, sizeof l) != 0)
                return Fail(ErrnoToWsa(errno));
            return 0;
        }
        // Windows defines this option as the complement of SO_LINGER, and its sense is reversed
        // too: a non-zero value turns lingering off.
        case ~0x0080: {  // SO_DONTLINGER
            if (MapBool(value, len, v) != 0) return kSocketError;
            ::linger l{v == 0, 0};
            if (setsockopt(st->fd, SOL_SOCKET, SO_LINGER, &l, sizeof l) != 0)
                return Fail(ErrnoToWsa(errno));
            return 0;
        }
        default:
            break;
    }
    int host = HostOption(name);
    if (!host) return Fail(WSAENOPROTOOPT);
    if (MapBool(value, len, v) != 0) return kSocketError;
    if (host == SO_REUSEADDR) {
        // Kept so that HostGetOpt returns what the program set; for a stream the host's value is
        // on from HostSocket and would not show it.
        st->reuseAddr = v != 0;
        if (st->type == SOCK_STREAM) return 0;  // always on for TCP
    }
    // Buffer sizes pass as numbers; the other options are switches, where a value such as 5
    // becomes 1.
    if (host != SO_SNDBUF && host != SO_RCVBUF) v = v != 0;
    if (setsockopt(st->fd, SOL_SOCKET, host, &v, sizeof v) != 0) return Fail(ErrnoToWsa(errno));
    return 0;
}

// Values that the layer keeps itself are answered from the state, the others by the host.
int HostGetOpt(uintptr_t s, int level, int name, char* value, int* len) {
    auto st = Lookup(s);
    if (!st) return kSocketError;
    int v = 0;
    socklen_t vl = sizeof v;
    if (level == kWinIpprotoTcp) {
        if (name != 0x0001 || st->type != SOCK_STREAM) return Fail(WSAENOPROTOOPT);
        if (getsockopt(st->fd, IPPROTO_TCP, TCP_NODELAY, &v, &vl) != 0)
            return Fail(ErrnoToWsa(errno));
        return PutInt(value, len, v != 0);
    }
    if (level != kWinSolSocket) return Fail(WSAEINVAL);
    switch (name) {
        case 0x1005:
            return PutInt(value, len, static_cast<int>(st->sndTimeo.load()));
        case 0x1006:
            return PutInt(value, len, static_cast<int>(st->rcvTimeo.load()));
        case 0x0004:
            return PutInt(value, len, st->reuseAddr);
        case 0x0002:
            return PutInt(value, len, st->listening);
        case 0x1008:
            return PutInt(value, len, st->type == SOCK_STREAM ? 1 : 2);
        case 0x1007: {  // SO_ERROR
            int err;
            {
                std::lock_guard<std::mutex> guard(TableMutex());
                // A failed connect found by HostSelect is kept here, because finding it already
                // cleared the host's own SO_ERROR. Reading it clears it, as the option does on the
                // host. It is a Windows code already, so only the host's value goes through
                // ErrnoToWsa.
                err = st->pendingError;
                st->pendingError = 0;
            }
            if (err == 0) err = static_cast<int>(ErrnoToWsa(SocketErrorOf(st->fd)));
            return PutInt(value, len, err);
        }
        case 0x0080: {  // SO_LINGER
            ::linger l{};
            socklen_t ll = sizeof l;
            if (getsockopt(st->fd, SOL_SOCKET, SO_LINGER, &l, &ll) != 0)
                return Fail(ErrnoToWsa(errno));
            if (!value || !len || *len < 4) return Fail(WSAEFAULT);
            uint16_t f[2] = {static_cast<uint16_t>(l.l_onoff != 0),
                             static_cast<uint16_t>(l.l_linger)};
            memcpy(value, f, 4);
            *len = 4;
            return 0;
        }
        default:
            break;
    }
    int host = HostOption(name);
    if (!host) return Fail(WSAENOPROTOOPT);
    if (getsockopt(st->fd, SOL_SOCKET, host, &v, &vl) != 0) return Fail(ErrnoToWsa(errno));
    if (host != SO_SNDBUF && host != SO_RCVBUF) v = v != 0;
    return PutInt(value, len, v);
}

// want and got hold kRead, kWrite and kExcept bits for the socket at the same index. Returns the
// number of bits set in got, 0 after the time-out, or the socket error.
int HostSelect(size_t n, const uintptr_t* socks, const unsigned* want, unsigned* got,
               DWORD timeoutMs) {
    if (!Started()) return Fail(WSANOTINITIALISED);
    if (n == 0) return Fail(WSAEINVAL);
    std::vector<std::shared_ptr<SocketState>> states(n);
    std::vector<pollfd> fds(n + 1);
    {
        std::lock_guard<std::mutex> guard(TableMutex());
        for (size_t i = 0; i < n; ++i) {
            // One bad handle fails the whole call before any wait. The shared pointers keep the
            // states valid if a socket is closed during it.
            states[i] = FindLocked(socks[i]);
            if (!states[i]) return Fail(WSAENOTSOCK);
        }
    }
    int wake = ThreadWakeFd();
    TerminationWaker waker([wake] {
        uint64_t one = 1;
        if (write(wake, &one, sizeof one) < 0) {
            // The waiter still wakes at its next slice.
        }
    });
    uint64_t deadline = timeoutMs == INFINITE ? 0 : ClockNowMs() + timeoutMs;
    for (;;) {
        TerminationPoint();
        int ready = 0;
        {
            std::lock_guard<std::mutex> guard(TableMutex());
            // Built anew each round, since a connect may have ended in the last one.
            for (size_t i = 0; i < n; ++i) {
                const SocketState& st = *states[i];
                short ev = 0;
                if (want[i] & kRead) ev |= POLLIN;
                if (want[i] & kWrite) ev |= POLLOUT;
                if (want[i] & kExcept) ev |= POLLPRI;
                // Writability shows that a connect has ended. It is watched even when the caller
                // asked only for kExcept, or a failure would go unnoticed.
                if (st.connecting) ev |= POLLOUT;
                fds[i] = {st.fd, ev, 0};
            }
        }
        fds[n] = {wake, POLLIN, 0};
        int slice = kSliceMs;
        if (deadline) {
            uint64_t now = ClockNowMs();
            // At or past the deadline the slice is 0: poll looks once without waiting, so a
            // time-out of 0 still reports what is ready now.
            auto real = std::chrono::duration_cast<std::chrono::milliseconds>(
                ClockToReal(now >= deadline ? 0 : deadline - now));
            slice = static_cast<int>(std::clamp<int64_t>(real.count(), 0, kSliceMs));
        }
        int r = poll(fds.data(), wake >= 0 ? n + 1 : n, slice);
        if (r < 0 && errno != EINTR) return Fail(ErrnoToWsa(errno));
        if (r > 0 && (fds[n].revents & POLLIN)) {
            uint64_t v;
            if (read(wake, &v, sizeof v) < 0) {
                // Drained by an earlier read.
            }
        }
        std::lock_guard<std::mutex> guard(TableMutex());
        for (size_t i = 0; i < n; ++i) {
            SocketState& st = *states[i];
            // After an interrupted poll the revents mean nothing and count as empty.
            short rev = r > 0 ? fds[i].revents : 0;
            unsigned g = 0;
            if (st.connecting && (rev & (POLLOUT | POLLERR | POLLHUP))) {
                // This read clears the host's error, so it is saved in pendingError for the
                // program's own SO_ERROR call.
                int err = SocketErrorOf(st.fd);
                st.connecting = false;
                if (err) {
                    st.pendingError = static_cast<int>(ErrnoToWsa(err));
                } else {
                    st.connected = true;
                }
                NotifyChangedLocked();
            }
            // Stays reported on each select until SO_ERROR is read or a new connect starts.
            if (st.pendingError && !st.connected) {
                g |= kExcept;  // a failed connect shows only here
            } else if (st.type == SOCK_DGRAM || st.connected || st.listening) {
                // A hang-up or error counts as readable because a receive would then return at
                // once, with the end of the stream or the error. A stream that is neither
                // connected nor listening gets no bits, though Linux reports a hang-up for it.
                if (rev & (POLLIN | POLLHUP | POLLERR)) g |= kRead;
                if ((rev & POLLOUT) && !st.listening) g |= kWrite;
                if (rev & POLLPRI) g |= kExcept;
            }
            // Drops what the caller did not ask for, such as the writability watched for a
            // connect.
            got[i] = g & want[i];
            // Counts bits, not sockets, as select does: one socket both readable and writable adds
            // 2.
            for (unsigned bit : {kRead, kWrite, kExcept}) ready += (got[i] & bit) != 0;
        }
        if (ready > 0) return ready;
        if (timeoutMs == 0 || (deadline && ClockNowMs() >= deadline)) return 0;
    }
}

int HostGetHostName(char* name, int len) {
    if (!Started()) return Fail(WSANOTINITIALISED);
    if (!name || len <= 0) return Fail(WSAEFAULT);
    // Zero-filled and one byte larger than what gethostname may use, so the name is terminated
    // even if it was cut.
    char buf[256] = {};
    if (::gethostname(buf, sizeof buf - 1) != 0) return Fail(ErrnoToWsa(errno));
    // Includes the terminating zero: "host" needs 5 bytes. A buffer too small is left untouched.
    size_t need = strlen(buf) + 1;
    if (need > static_cast<size_t>(len)) return Fail(WSAEFAULT);
    memcpy(name, buf, need);
    return 0;
}

// Resolves to IPv4 addresses in network order; a null name means this machine's own. On false the
// last error tells why.
bool HostResolve(const char* name, HostEntry& out) {
    if (!Started()) return Fail(WSANOTINITIALISED), false;
    char self[256] = {};
    if (!name) {
        if (::gethostname(self, sizeof self - 1) != 0) return Fail(WSANO_RECOVERY), false;
        name = self;
    }
    // strnlen stops at 256 characters, so a text without an end is not read further.
    if (strnlen(name, 256) > 255) return Fail(WSAEFAULT), false;
    // The emulated devices' names come first, as a name server on their network
    // would answer them.
    if (std::string emulated = EmulatedHostAddress(name); !emulated.empty()) {
        in_addr a{};
        if (inet_pton(AF_INET, emulated.c_str(), &a) == 1) {
            out = HostEntry{};
            out.name = name;
            out.addrs.push_back(a.s_addr);
            return true;
        }
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // With one socket type given, getaddrinfo does not repeat each address for every type.
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_CANONNAME;
    addrinfo* list = nullptr;
    int r = getaddrinfo(name, nullptr, &hints, &list);
    if (r != 0) {
        DWORD code = r == EAI_NONAME  ? WSAHOST_NOT_FOUND
                     : r == EAI_AGAIN ? WSATRY_AGAIN
#ifdef EAI_NODATA
                     : r == EAI_NODATA ? WSANO_DATA
#endif
                                       : WSANO_RECOVERY;
        return Fail(code), false;
    }
    out = HostEntry{};
    out.name = list->ai_canonname ? list->ai_canonname : name;
    for (addrinfo* a = list; a && out.addrs.size() < 35; a = a->ai_next) {
        if (a->ai_family != AF_INET) continue;
        uint32_t addr = reinterpret_cast<sockaddr_in*>(a->ai_addr)->sin_addr.s_addr;
        // Keeps the resolver's order and drops repeats.
        if (std::find(out.addrs.begin(), out.addrs.end(), addr) == out.addrs.end())
            out.addrs.push_back(addr);
    }
    freeaddrinfo(list);
    if (out.addrs.empty()) return Fail(WSANO_DATA), false;
    return true;
}

// Lookup sets the last error, so this tells both whether Winsock is started and whether s is an
// open socket.
int HostCheckSocket(uintptr_t s) { return Lookup(s) ? 0 : kSocketError; }

bool HostInterfaces(std::vector<HostInterface>& out) {
    out.clear();
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return Fail(ErrnoToWsa(errno)), false;
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        // One record per IPv4 address of an interface that is up; ifa_addr may be null for an
        // interface without an address.
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET || !(a->ifa_flags & IFF_UP)) continue;
        HostInterface item;
        // These are Windows' flag values, which differ from the host's: loopback is 0x4 there and
        // 0x8 on Linux. Up is set outright, as the others were passed over above.
        item.flags = 0x1;
        if (a->ifa_flags & IFF_BROADCAST) item.flags |= 0x2;
        if (a->ifa_flags & IFF_LOOPBACK) item.flags |= 0x4;
        if (a->ifa_flags & IFF_POINTOPOINT) item.flags |= 0x8;
        if (a->ifa_flags & IFF_MULTICAST) item.flags |= 0x10;
        item.address = reinterpret_cast<const sockaddr_in*>(a->ifa_addr)->sin_addr.s_addr;
        if (a->ifa_netmask && a->ifa_netmask->sa_family == AF_INET)
            item.netmask = reinterpret_cast<const sockaddr_in*>(a->ifa_netmask)->sin_addr.s_addr;
        // The directed broadcast of the interface's network, whatever the host
        // keeps for a link without one.
        item.broadcast = item.address | ~item.netmask;
        out.push_back(item);
    }
    freeifaddrs(list);
    return true;
}

}  // namespace plat::net
