// Winsock's entry points: start-up, the address helpers and the conversion of
// Winsock's records; the socket calls themselves run in HostSockets.cpp.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "HostSockets.h"
#include "win32/errors.h"
#include "win32/winsock.h"

namespace {

using namespace plat::net;

// Puts the Winsock C calls on top of the Host* functions. Most calls only pass their arguments on;
// the work done here is reading dotted addresses, building gethostbyname's record and reshaping
// select's sets. select merges its three sets into parallel arrays of sockets and wanted bits,
// waits once in HostSelect, then rebuilds the sets from the bits that came back. inet_ntoa and
// gethostbyname answer from storage of the calling thread, which that thread's next such call
// overwrites.
constexpr WORD kHighVersion = MAKEWORD(2, 2);

// gethostbyname's record of the calling thread, with the storage it points into.
struct HostRecord {
    // The pointers in entry lead into the members below, so these must stay unchanged for as long
    // as the caller uses the record.
    hostent entry{};
    std::string name;
    std::vector<ULONG> addrs;
    std::vector<char*> addrList;
    char* aliases[1] = {nullptr};
};

// Collects a select set's sockets, once each, with what is asked of them.
void Gather(WSA_fd_set* set, unsigned bit, std::vector<uintptr_t>& socks,
            std::vector<unsigned>& want) {
    if (!set) return;
    // Clamped to the array's size, so that a larger fd_count does not read past fd_array.
    u_int count = set->fd_count < FD_SETSIZE ? set->fd_count : FD_SETSIZE;
    for (u_int i = 0; i < count; ++i) {
        // socks and want grow together and share the index k. A socket in both readfds and
        // writefds gets one entry with both bits.
        size_t k = 0;
        while (k < socks.size() && socks[k] != set->fd_array[i]) ++k;
        if (k == socks.size()) {
            socks.push_back(set->fd_array[i]);
            want.push_back(0);
        }
        want[k] |= bit;
    }
}

// Rewrites a set in place with the sockets whose bit came back. They stand in the order in which
// Gather first met them, and a socket listed twice comes back once.
void Scatter(WSA_fd_set* set, unsigned bit, const std::vector<uintptr_t>& socks,
             const std::vector<unsigned>& got) {
    if (!set) return;
    set->fd_count = 0;
    for (size_t k = 0; k < socks.size(); ++k) {
        if (got[k] & bit) set->fd_array[set->fd_count++] = socks[k];
    }
}

// One part of a dotted address: decimal, 0 octal or 0x hex. False on no digits or
// a value above 0xFFFFFFFF.
bool ParsePart(const char*& p, uint64_t& value) {
    int base = 10;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        base = 16;
        // Only the prefix is skipped, so "0x" with nothing after it ends with no digits and fails.
        p += 2;
    } else if (p[0] == '0') {
        // The leading 0 stays to be read as a digit: "0" alone is a valid zero, and "010" gives 8.
        base = 8;
    }
    value = 0;
    int digits = 0;
    for (;; ++p, ++digits) {
        int d;
        char c = *p;
        if (c >= '0' && c <= '9') {
            d = c - '0';
        } else if (base == 16 && c >= 'a' && c <= 'f') {
            d = c - 'a' + 10;
        } else if (base == 16 && c >= 'A' && c <= 'F') {
            d = c - 'A' + 10;
        } else {
            break;
        }
        // Refuses 8 and 9 in an octal part, so "08" is an error and not the end of the part.
        if (d >= base) return false;
        value = value * base + d;
        // Checked after each digit, so the 64-bit value cannot wrap however long the text is.
        if (value > 0xFFFFFFFFull) return false;
    }
    return digits > 0;
}

}  // namespace

int WINAPI WSAStartup(WORD wVersionRequested, LPWSADATA lpWSAData) {
    BYTE major = LOBYTE(wVersionRequested), minor = HIBYTE(wVersionRequested);
    // Failures are returned as the code itself and leave the last error alone.
    if (major < 1) return WSAVERNOTSUPPORTED;
    if (!lpWSAData) return WSAEFAULT;
    // The major version is the low byte. A request for 1.1 is granted as it is, while 2.3 or 3.0
    // comes down to 2.2.
    WORD version = (major > 2 || (major == 2 && minor > 2)) ? kHighVersion : wVersionRequested;
    memset(lpWSAData, 0, sizeof *lpWSAData);
    lpWSAData->wVersion = version;
    lpWSAData->wHighVersion = kHighVersion;
    lpWSAData->iMaxSockets = 0;  // no limit is announced since 2.0
    lpWSAData->iMaxUdpDg = 0;
    snprintf(lpWSAData->szDescription, sizeof lpWSAData->szDescription, "WinSock 2.0");
    snprintf(lpWSAData->szSystemStatus, sizeof lpWSAData->szSystemStatus, "Running");
    // Counted only once the checks have passed, so a refused start needs no WSACleanup.
    AdjustStartup(+1);
    return 0;
}

int WINAPI WSACleanup(void) {
    if (!AdjustStartup(-1)) {
        SetLastError(WSANOTINITIALISED);
        return SOCKET_ERROR;
    }
    return 0;
}

// Winsock's error is the thread's ordinary last error, so it must be read before another call sets
// that value.
int WINAPI WSAGetLastError(void) { return static_cast<int>(GetLastError()); }

void WINAPI WSASetLastError(int iError) { SetLastError(static_cast<DWORD>(iError)); }

ULONG inet_addr(const char* cp) {
    if (!cp) return INADDR_NONE;
    uint64_t parts[4];
    int n = 0;
    const char* p = cp;
    for (;;) {
        // The count is tested first, so a fifth part fails before parts is overrun. A trailing dot
        // fails too, as ParsePart then finds no digits.
        if (n == 4 || !ParsePart(p, parts[n])) return INADDR_NONE;
        ++n;
        if (*p != '.') break;
        ++p;
    }
    // A blank or tab ends the address and what follows it is ignored.
    if (*p != '\0' && *p != ' ' && *p != '\t') return INADDR_NONE;
    // The last part fills the bytes the others leave.
    uint64_t value;
    switch (n) {
        case 1:
            // ParsePart has already held the value to 32 bits.
            value = parts[0];
            break;
        case 2:
            if (parts[0] > 0xFF || parts[1] > 0xFFFFFF) return INADDR_NONE;
            // "127.1" gives 0x7F000001, which is 127.0.0.1.
            value = (parts[0] << 24) | parts[1];
            break;
        case 3:
            if (parts[0] > 0xFF || parts[1] > 0xFF || parts[2] > 0xFFFF) return INADDR_NONE;
            // "10.1.2" gives 0x0A010002, which is 10.1.0.2.
            value = (parts[0] << 24) | (parts[1] << 16) | parts[2];
            break;
        default:
            for (int i = 0; i < 4; ++i) {
                if (parts[i] > 0xFF) return INADDR_NONE;
            }
            value = (parts[0] << 24) | (parts[1] << 16) | (parts[2] << 8) | parts[3];
            break;
    }
    return htonl(static_cast<ULONG>(value));
}

char* inet_ntoa(struct in_addr in) {
    thread_local char buffer[16];
    const auto& b = in.S_un.S_un_b;
    snprintf(buffer, sizeof buffer, "%u.%u.%u.%u", b.s_b1, b.s_b2, b.s_b3, b.s_b4);
    return buffer;
}

int gethostname(char* name, int namelen) { return HostGetHostName(name, namelen); }

struct hostent* gethostbyname(const char* name) {
    thread_local HostRecord record;
    HostEntry found;
    // A failed lookup returns before the record is touched, so the thread's previous answer stays
    // intact.
    if (!HostResolve(name, found)) return nullptr;
    record.name = found.name;
    record.addrs.assign(found.addrs.begin(), found.addrs.end());
    record.addrList.clear();
    // The pointers are taken only after addrs is filled, because assign may move its storage.
    for (ULONG& a : record.addrs) record.addrList.push_back(reinterpret_cast<char*>(&a));
    record.addrList.push_back(nullptr);
    record.entry.h_name = record.name.data();
    record.entry.h_aliases = record.aliases;
    record.entry.h_addrtype = AF_INET;
    record.entry.h_length = 4;
    record.entry.h_addr_list = record.addrList.data();
    return &record.entry;
}

SOCKET socket(int af, int type, int protocol) { return HostSocket(af, type, protocol); }

int bind(SOCKET s, const struct sockaddr* name, int namelen) { return HostBind(s, name, namelen); }

int listen(SOCKET s, int backlog) { return HostListen(s, backlog); }

SOCKET accept(SOCKET s, struct sockaddr* addr, int* addrlen) {
    return HostAccept(s, addr, addrlen);
}

int connect(SOCKET s, const struct sockaddr* name, int namelen) {
    return HostConnect(s, name, namelen);
}

int send(SOCKET s, const char* buf, int len, int flags) {
    // send and sendto share HostSend; a null address with length 0 marks the plain send.
    return HostSend(s, buf, len, flags, nullptr, 0);
}

int recv(SOCKET s, char* buf, int len, int flags) {
    return HostRecv(s, buf, len, flags, nullptr, nullptr);
}

int sendto(SOCKET s, const char* buf, int len, int flags, const struct sockaddr* to, int tolen) {
    return HostSend(s, buf, len, flags, to, tolen);
}

int recvfrom(SOCKET s, char* buf, int len, int flags, struct sockaddr* from, int* fromlen) {
    return HostRecv(s, buf, len, flags, from, fromlen);
}

int shutdown(SOCKET s, int how) { return HostShutdown(s, how); }

int getsockname(SOCKET s, struct sockaddr* name, int* namelen) {
    // The last argument picks the end: false for the socket's own address, true for the peer's.
    return HostName(s, name, namelen, false);
}

int getpeername(SOCKET s, struct sockaddr* name, int* namelen) {
    return HostName(s, name, namelen, true);
}

int WINAPI closesocket(SOCKET s) { return HostClose(s); }

int ioctlsocket(SOCKET s, LONG cmd, ULONG* argp) {
    // HostIoctl works on a 64-bit value, so the argument is widened here and narrowed back only on
    // success. A null argp is passed on as null.
    uint64_t v = argp ? *argp : 0;
    int r = HostIoctl(s, cmd, argp ? &v : nullptr);
    if (r == 0 && argp) *argp = static_cast<ULONG>(v);
    return r;
}

// The same call for callers whose argument is a u_long, which is a different type from ULONG here.
int ioctlsocket(SOCKET s, LONG cmd, u_long* argp) {
    uint64_t v = argp ? *argp : 0;
    int r = HostIoctl(s, cmd, argp ? &v : nullptr);
    if (r == 0 && argp) *argp = static_cast<u_long>(v);
    return r;
}

int setsockopt(SOCKET s, int level, int optname, const char* optval, int optlen) {
    return HostSetOpt(s, level, optname, optval, optlen);
}

int getsockopt(SOCKET s, int level, int optname, char* optval, int* optlen) {
    return HostGetOpt(s, level, optname, optval, optlen);
}

int __WSAFDIsSet(SOCKET s, WSA_fd_set* set) {
    if (!set) return 0;
    u_int count = set->fd_count < FD_SETSIZE ? set->fd_count : FD_SETSIZE;
    for (u_int i = 0; i < count; ++i) {
        if (set->fd_array[i] == s) return 1;
    }
    return 0;
}

// The first parameter is ignored, as Winsock does. A null timeout leaves ms at INFINITE.
int select(int, WSA_fd_set* readfds, WSA_fd_set* writefds, WSA_fd_set* exceptfds,
           const struct WSA_timeval* timeout) {
    std::vector<uintptr_t> socks;
    std::vector<unsigned> want;
    Gather(readfds, kRead, socks, want);
    Gather(writefds, kWrite, socks, want);
    Gather(exceptfds, kExcept, socks, want);
    DWORD ms = INFINITE;
    if (timeout) {
        if (timeout->tv_sec < 0 || timeout->tv_usec < 0) {
            SetLastError(WSAEINVAL);
            return SOCKET_ERROR;
        }
        // Microseconds round up, so a wait of 1 us becomes 1 ms and not a mere poll; 1 s and 500
        // us give 1001 ms.
        uint64_t total = static_cast<uint64_t>(timeout->tv_sec) * 1000 +
                         (static_cast<uint64_t>(timeout->tv_usec) + 999) / 1000;
        // A finite time-out stops one short of INFINITE, which would wait for ever.
        ms = total >= INFINITE ? INFINITE - 1 : static_cast<DWORD>(total);
    }
    std::vector<unsigned> got(socks.size());
    int r = HostSelect(socks.size(), socks.data(), want.data(), got.data(), ms);
    // On an error the caller's sets keep their contents.
    if (r == SOCKET_ERROR) return r;
    Scatter(readfds, kRead, socks, got);
    Scatter(writefds, kWrite, socks, got);
    Scatter(exceptfds, kExcept, socks, got);
    return r;
}
