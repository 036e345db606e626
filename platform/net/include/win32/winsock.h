// Winsock over the host's BSD sockets, with Windows' names, types, option layouts
// and error codes (the thread's last error, which WSAGetLastError reads). IPv4
// only. Every call but the byte-order and address helpers fails with
// WSANOTINITIALISED outside WSAStartup/WSACleanup.
//
// Blocking calls run on the layer's clock (SO_RCVTIMEO/SO_SNDTIMEO are DWORD
// milliseconds as on Windows; a time-out is WSAETIMEDOUT) and take part in
// TerminateThread. A TCP socket can bind a port still in TIME_WAIT, as on Windows.
//
// The socket functions have C++ linkage: their C names belong to the host's C
// library. This header never includes the host's socket headers; a source that
// uses those (the layer's own, emulators) must not include this one as well. The
// host's select() types are renamed away (fd_set, timeval and the FD_* macros are
// Winsock's from here on). u_char, u_short, u_int and u_long are the host's (u_long
// is 64 bits); wherever Windows lays out a 32-bit u_long, ULONG is used.
#pragma once

#include <sys/select.h>
#include <sys/time.h>
#include <sys/types.h>

#include "win32/types.h"
#include "win32/wsaerrors.h"

typedef UINT_PTR SOCKET;
#define INVALID_SOCKET (SOCKET)(~0)
#define SOCKET_ERROR (-1)

// ---- start-up ----------------------------------------------------------------
#define WSADESCRIPTION_LEN 256
#define WSASYS_STATUS_LEN 128

// The 64-bit layout.
typedef struct WSAData {
    WORD wVersion;
    WORD wHighVersion;
    unsigned short iMaxSockets;
    unsigned short iMaxUdpDg;
    char* lpVendorInfo;
    char szDescription[WSADESCRIPTION_LEN + 1];
    char szSystemStatus[WSASYS_STATUS_LEN + 1];
} WSADATA, *LPWSADATA;

// Versions 1.0 to 2.2; a higher request gets 2.2, a lower one WSAVERNOTSUPPORTED.
// Returns the error (0 on success) rather than setting it. Counted: each call
// needs its WSACleanup.
WINBASEAPI int WINAPI WSAStartup(WORD wVersionRequested, LPWSADATA lpWSAData);
WINBASEAPI int WINAPI WSACleanup(void);
// The calling thread's last error (shared with GetLastError, as on Windows).
WINBASEAPI int WINAPI WSAGetLastError(void);
WINBASEAPI void WINAPI WSASetLastError(int iError);

// ---- addresses ---------------------------------------------------------------
#define AF_UNSPEC 0
#define AF_INET 2
#define PF_UNSPEC AF_UNSPEC
#define PF_INET AF_INET

#define SOCK_STREAM 1
#define SOCK_DGRAM 2
#define SOCK_RAW 3

#define IPPROTO_IP 0
#define IPPROTO_ICMP 1
#define IPPROTO_TCP 6
#define IPPROTO_UDP 17

#define INADDR_ANY (ULONG)0x00000000
#define INADDR_LOOPBACK 0x7f000001
#define INADDR_BROADCAST (ULONG)0xffffffff
#define INADDR_NONE 0xffffffff

struct in_addr {
    union {
        struct {
            UCHAR s_b1, s_b2, s_b3, s_b4;
        } S_un_b;
        struct {
            USHORT s_w1, s_w2;
        } S_un_w;
        ULONG S_addr;
    } S_un;
};
#define s_addr S_un.S_addr
#define s_net S_un.S_un_b.s_b1
#define s_host S_un.S_un_b.s_b2
#define s_lh S_un.S_un_b.s_b3
#define s_impno S_un.S_un_b.s_b4
typedef struct in_addr IN_ADDR, *PIN_ADDR, *LPIN_ADDR;

struct sockaddr {
    USHORT sa_family;
    char sa_data[14];
};
typedef struct sockaddr SOCKADDR, *PSOCKADDR, *LPSOCKADDR;

struct sockaddr_in {
    SHORT sin_family;
    USHORT sin_port;
    struct in_addr sin_addr;
    char sin_zero[8];
};
typedef struct sockaddr_in SOCKADDR_IN, *PSOCKADDR_IN, *LPSOCKADDR_IN;
static_assert(sizeof(struct sockaddr_in) == 16, "sockaddr_in is 16 bytes");
static_assert(sizeof(struct sockaddr) == 16, "sockaddr is 16 bytes");

// The calling thread's record, valid until its next gethostbyname.
struct hostent {
    char* h_name;
    char** h_aliases;
    short h_addrtype;
    short h_length;
    char** h_addr_list;
};
#define h_addr h_addr_list[0]
typedef struct hostent HOSTENT, *PHOSTENT, *LPHOSTENT;

inline USHORT htons(USHORT v) { return __builtin_bswap16(v); }
inline USHORT ntohs(USHORT v) { return __builtin_bswap16(v); }
inline ULONG htonl(ULONG v) { return __builtin_bswap32(v); }
inline ULONG ntohl(ULONG v) { return __builtin_bswap32(v); }

// Dotted forms a.b.c.d, a.b.c and a.b, or a; parts in decimal, octal (0...) or hex
// (0x...). INADDR_NONE when the text is not an address.
PLATFORM_API ULONG inet_addr(const char* cp);
// In a buffer of the calling thread, valid until its next inet_ntoa.
PLATFORM_API char* inet_ntoa(struct in_addr in);
// WSAEFAULT when the name (with its terminator) does not fit.
PLATFORM_API int gethostname(char* name, int namelen);
// Names and dotted addresses; WSAHOST_NOT_FOUND / WSATRY_AGAIN / WSANO_DATA.
PLATFORM_API struct hostent* gethostbyname(const char* name);

// ---- sockets -----------------------------------------------------------------
#define SOMAXCONN 0x7fffffff
#define MSG_OOB 0x1
#define MSG_PEEK 0x2
#define MSG_DONTROUTE 0x4
#define SD_RECEIVE 0x00
#define SD_SEND 0x01
#define SD_BOTH 0x02

PLATFORM_API SOCKET socket(int af, int type, int protocol);
PLATFORM_API int bind(SOCKET s, const struct sockaddr* name, int namelen);
PLATFORM_API int listen(SOCKET s, int backlog);
PLATFORM_API SOCKET accept(SOCKET s, struct sockaddr* addr, int* addrlen);
// A non-blocking socket's connect fails with WSAEWOULDBLOCK while it goes on;
// select then reports the socket writable (connected) or in error (refused, ...).
PLATFORM_API int connect(SOCKET s, const struct sockaddr* name, int namelen);
PLATFORM_API int send(SOCKET s, const char* buf, int len, int flags);
PLATFORM_API int recv(SOCKET s, char* buf, int len, int flags);
PLATFORM_API int sendto(SOCKET s, const char* buf, int len, int flags, const struct sockaddr* to,
                        int tolen);
PLATFORM_API int recvfrom(SOCKET s, char* buf, int len, int flags, struct sockaddr* from,
                          int* fromlen);
PLATFORM_API int shutdown(SOCKET s, int how);
PLATFORM_API int getsockname(SOCKET s, struct sockaddr* name, int* namelen);
PLATFORM_API int getpeername(SOCKET s, struct sockaddr* name, int* namelen);
WINBASEAPI int WINAPI closesocket(SOCKET s);

// ---- control and options -----------------------------------------------------
#define FIONREAD ((LONG)0x4004667F)
#define FIONBIO ((LONG)0x8004667E)
// FIONBIO: nonzero makes the socket non-blocking; FIONREAD: bytes ready to read.
PLATFORM_API int ioctlsocket(SOCKET s, LONG cmd, ULONG* argp);
PLATFORM_API int ioctlsocket(SOCKET s, LONG cmd, u_long* argp);

#define SOL_SOCKET 0xffff
#define SO_DEBUG 0x0001
#define SO_ACCEPTCONN 0x0002
#define SO_REUSEADDR 0x0004
#define SO_KEEPALIVE 0x0008
#define SO_DONTROUTE 0x0010
#define SO_BROADCAST 0x0020
#define SO_LINGER 0x0080
#define SO_OOBINLINE 0x0100
#define SO_DONTLINGER ((int)(~SO_LINGER))
#define SO_SNDBUF 0x1001
#define SO_RCVBUF 0x1002
#define SO_SNDTIMEO 0x1005
#define SO_RCVTIMEO 0x1006
#define SO_ERROR 0x1007
#define SO_TYPE 0x1008
#define TCP_NODELAY 0x0001

struct linger {
    USHORT l_onoff;
    USHORT l_linger;
};
typedef struct linger LINGER, *PLINGER, *LPLINGER;

// Flags and numbers are BOOL/int (4 bytes; a shorter buffer is WSAEFAULT), time-outs
// DWORD milliseconds (0: none), SO_LINGER a 4-byte struct linger.
PLATFORM_API int setsockopt(SOCKET s, int level, int optname, const char* optval, int optlen);
PLATFORM_API int getsockopt(SOCKET s, int level, int optname, char* optval, int* optlen);

// ---- select ------------------------------------------------------------------
#undef FD_SETSIZE
#undef FD_SET
#undef FD_CLR
#undef FD_ISSET
#undef FD_ZERO
#define fd_set WSA_fd_set
#define timeval WSA_timeval
#define FD_SETSIZE 64

typedef struct WSA_fd_set {
    u_int fd_count;
    SOCKET fd_array[FD_SETSIZE];
} WSA_fd_set, FD_SET, *PFD_SET, *LPFD_SET;

struct WSA_timeval {
    LONG tv_sec;
    LONG tv_usec;
};
typedef struct WSA_timeval TIMEVAL, *PTIMEVAL, *LPTIMEVAL;

PLATFORM_API int __WSAFDIsSet(SOCKET s, WSA_fd_set* set);

inline void WSA_FdClear(SOCKET s, WSA_fd_set* set) {
    for (u_int i = 0; i < set->fd_count; ++i) {
        if (set->fd_array[i] != s) continue;
        for (; i + 1 < set->fd_count; ++i) set->fd_array[i] = set->fd_array[i + 1];
        set->fd_count--;
        return;
    }
}
inline void WSA_FdSet(SOCKET s, WSA_fd_set* set) {
    for (u_int i = 0; i < set->fd_count; ++i) {
        if (set->fd_array[i] == s) return;
    }
    if (set->fd_count < FD_SETSIZE) set->fd_array[set->fd_count++] = s;
}

#define FD_CLR(fd, set) WSA_FdClear((SOCKET)(fd), (WSA_fd_set*)(set))
#define FD_SET(fd, set) WSA_FdSet((SOCKET)(fd), (WSA_fd_set*)(set))
#define FD_ZERO(set) (((WSA_fd_set*)(set))->fd_count = 0)
#define FD_ISSET(fd, set) __WSAFDIsSet((SOCKET)(fd), (WSA_fd_set*)(set))

// nfds is ignored. Readable: data, a closed or reset connection, or a connection to
// accept; writable: sending possible, or a non-blocking connect that succeeded;
// exception: a non-blocking connect that failed, or out-of-band data. All three
// sets empty is WSAEINVAL; a null timeout waits for ever.
PLATFORM_API int select(int nfds, WSA_fd_set* readfds, WSA_fd_set* writefds, WSA_fd_set* exceptfds,
                        const struct WSA_timeval* timeout);

// ---- asynchronous notification -----------------------------------------------
#define FD_READ 0x01
#define FD_WRITE 0x02
#define FD_OOB 0x04
#define FD_ACCEPT 0x08
#define FD_CONNECT 0x10
#define FD_CLOSE 0x20
#define WSAMAKESELECTREPLY(event, error) MAKELONG(event, error)
#define WSAGETSELECTEVENT(lParam) LOWORD(lParam)
#define WSAGETSELECTERROR(lParam) HIWORD(lParam)

// ---- Winsock 2 sockets and control -------------------------------------------
// Only null protocol information, group 0 and the flags below are taken; the
// socket is the one socket() makes (Windows' blocking mode).
typedef unsigned int GROUP;
struct _WSAPROTOCOL_INFOA;
struct _WSAPROTOCOL_INFOW;
typedef struct _WSAPROTOCOL_INFOA WSAPROTOCOL_INFOA, *LPWSAPROTOCOL_INFOA;
typedef struct _WSAPROTOCOL_INFOW WSAPROTOCOL_INFOW, *LPWSAPROTOCOL_INFOW;
#define WSA_FLAG_OVERLAPPED 0x01
PLATFORM_API SOCKET WSASocketA(int af, int type, int protocol, LPWSAPROTOCOL_INFOA lpProtocolInfo,
                               GROUP g, DWORD dwFlags);
PLATFORM_API SOCKET WSASocketW(int af, int type, int protocol, LPWSAPROTOCOL_INFOW lpProtocolInfo,
                               GROUP g, DWORD dwFlags);
#ifdef UNICODE
#define WSASocket WSASocketW
#else
#define WSASocket WSASocketA
#endif

// The PC's IPv4 interfaces (SIO_GET_INTERFACE_LIST): one 76-byte record each.
#define SIO_GET_INTERFACE_LIST 0x4004747F
#define IFF_UP 0x00000001
#define IFF_BROADCAST 0x00000002
#define IFF_LOOPBACK 0x00000004
#define IFF_POINTTOPOINT 0x00000008
#define IFF_MULTICAST 0x00000010

// The older 24-byte IPv6 address record, which sizes the address union.
struct sockaddr_in6_old {
    SHORT sin6_family;
    USHORT sin6_port;
    ULONG sin6_flowinfo;
    UCHAR sin6_addr[16];
};
static_assert(sizeof(struct sockaddr_in6_old) == 24, "sockaddr_in6_old is 24 bytes");

typedef union sockaddr_gen {
    struct sockaddr Address;
    struct sockaddr_in AddressIn;
    struct sockaddr_in6_old AddressIn6;
} sockaddr_gen;

typedef struct _INTERFACE_INFO {
    ULONG iiFlags;
    sockaddr_gen iiAddress;
    sockaddr_gen iiBroadcastAddress;
    sockaddr_gen iiNetmask;
} INTERFACE_INFO, *LPINTERFACE_INFO;
static_assert(sizeof(INTERFACE_INFO) == 76, "INTERFACE_INFO is 76 bytes");

typedef struct _OVERLAPPED* LPWSAOVERLAPPED;
typedef void(WINAPI* LPWSAOVERLAPPED_COMPLETION_ROUTINE)(DWORD dwError, DWORD cbTransferred,
                                                         LPWSAOVERLAPPED lpOverlapped,
                                                         DWORD dwFlags);
// SIO_GET_INTERFACE_LIST (no input; the records into lpvOutBuffer, their bytes in
// *lpcbBytesReturned; WSAEFAULT when they do not fit) and FIONBIO / FIONREAD (a
// 4-byte ULONG). Other codes: WSAEINVAL. Overlapped calls are not taken
// (WSAEINVAL).
PLATFORM_API int WSAIoctl(SOCKET s, DWORD dwIoControlCode, LPVOID lpvInBuffer, DWORD cbInBuffer,
                          LPVOID lpvOutBuffer, DWORD cbOutBuffer, LPDWORD lpcbBytesReturned,
                          LPWSAOVERLAPPED lpOverlapped,
                          LPWSAOVERLAPPED_COMPLETION_ROUTINE lpCompletionRoutine);
