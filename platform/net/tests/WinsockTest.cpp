// Winsock over real loopback sockets: exchanges, errors, options, select and the
// address helpers.
#include <cstddef>
#include <cstring>
#include <string>

#include "NetTestUtil.h"
#include "machine/Clock.h"

namespace {

using nettest::Bound;
using nettest::Connected;
using nettest::Listener;
using nettest::Loopback;
using nettest::PortOf;
using nettest::Started;

// The Windows layout is family in 2 bytes, port in 2, address in 4 and 8 bytes of padding, 16 in
// total.
static_assert(sizeof(sockaddr_in) == 16 && offsetof(sockaddr_in, sin_port) == 2 &&
              offsetof(sockaddr_in, sin_addr) == 4);
// linger holds two 16-bit fields and timeval two 32-bit ones; a 64-bit host's own timeval would
// usually be 16 bytes and fail here.
static_assert(sizeof(in_addr) == 4 && sizeof(linger) == 4 && sizeof(timeval) == 8);
// The count takes 4 bytes plus 4 of padding before the 8-byte sockets, so the size is 8 + 64 * 8 =
// 520.
static_assert(sizeof(fd_set) == 8 + FD_SETSIZE * sizeof(SOCKET) && FD_SETSIZE == 64);
static_assert(WSAEWOULDBLOCK == 10035 && WSAECONNREFUSED == 10061 && WSANOTINITIALISED == 10093);

// Uses no fixture because the first checks need Winsock not to be started. A test that leaves a
// startup without its cleanup would break them.
TEST(WinsockStartup, CallsOutsideStartupFailAndVersionsAreNegotiated) {
    // Clears the thread's error, so the code read below must come from the failed socket call.
    SetLastError(0);
    EXPECT_EQ(socket(AF_INET, SOCK_STREAM, 0), INVALID_SOCKET);
    EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
    char name[256];
    EXPECT_EQ(gethostname(name, int(sizeof name)), SOCKET_ERROR);
    EXPECT_EQ(gethostbyname("localhost"), nullptr);
    EXPECT_EQ(closesocket(5), SOCKET_ERROR);
    EXPECT_EQ(WSACleanup(), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);

    struct Case {
        WORD requested;
        int result;
        WORD version;
    } cases[] = {{MAKEWORD(2, 2), 0, MAKEWORD(2, 2)},
                 {MAKEWORD(1, 1), 0, MAKEWORD(1, 1)},
                 {MAKEWORD(3, 0), 0, MAKEWORD(2, 2)},
                 {MAKEWORD(0, 9), WSAVERNOTSUPPORTED, 0}};
    // A higher request is lowered to 2.2 and 1.1 is kept, while wHighVersion reports 2.2 in both
    // cases. The refused 0.9 starts nothing, so it skips the cleanup that would otherwise have no
    // startup to match.
    for (const Case& c : cases) {
        WSADATA data{};
        EXPECT_EQ(WSAStartup(c.requested, &data), c.result) << c.requested;
        if (c.result != 0) continue;
        EXPECT_EQ(data.wVersion, c.version);
        EXPECT_EQ(data.wHighVersion, MAKEWORD(2, 2));
        EXPECT_EQ(WSACleanup(), 0);
    }
    // Counted: the second cleanup ends it.
    WSADATA data;
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
    EXPECT_EQ(WSACleanup(), 0);
    // One of the two startups is still open, so sockets keep working until the next cleanup.
    SOCKET s = socket(AF_INET, SOCK_DGRAM, 0);
    EXPECT_NE(s, INVALID_SOCKET);
    EXPECT_EQ(closesocket(s), 0);
    EXPECT_EQ(WSACleanup(), 0);
    EXPECT_EQ(socket(AF_INET, SOCK_DGRAM, 0), INVALID_SOCKET);
    // Winsock errors and the Win32 last error share one slot, so any call that sets the latter can
    // overwrite a Winsock code not yet read.
    WSASetLastError(WSAEINTR);
    EXPECT_EQ(GetLastError(), DWORD(WSAEINTR));
}

// With fewer than four parts, the last one fills the remaining bytes: in 10.1.2 the 2 covers two
// bytes, giving 0x0A010002. A leading 0x means hexadecimal and a leading 0 octal, so 012 is 10 and
// 08 is refused. Text after a space is ignored.
TEST(WinsockAddresses, InetAddrAndNtoaFollowTheDottedForms) {
    struct Case {
        const char* text;
        ULONG hostOrder;
    } cases[] = {
        {"127.0.0.1", 0x7F000001},
        {"192.168.1.200", 0xC0A801C8},
        {"0x7f.1", 0x7F000001},
        {"10.1.2", 0x0A010002},
        {"012.0.0.1", 0x0A000001},
        {"4294967294", 0xFFFFFFFE},
        {"1.2.3.4 tail", 0x01020304},
        {"0.0.0.0", 0},
        {"256.1.1.1", INADDR_NONE},
        {"1.2.3.4.5", INADDR_NONE},
        {"", INADDR_NONE},
        {"abc", INADDR_NONE},
        {"1..2", INADDR_NONE},
        {"08.1.1.1", INADDR_NONE},
        {"1.2.3.", INADDR_NONE},
        {"99999999999", INADDR_NONE},
    };
    for (const Case& c : cases) {
        ULONG a = inet_addr(c.text);
        // INADDR_NONE is an error mark, not an address, so it is compared without changing the
        // byte order.
        EXPECT_EQ(c.hostOrder == INADDR_NONE ? a : ntohl(a), c.hostOrder) << c.text;
    }
    in_addr in;
    in.s_addr = inet_addr("10.20.30.40");
    EXPECT_STREQ(inet_ntoa(in), "10.20.30.40");
    // Built from a number because inet_addr cannot tell this address from its own failure value.
    in.s_addr = htonl(0xFFFFFFFF);
    EXPECT_STREQ(inet_ntoa(in), "255.255.255.255");
    // These values hold for a little-endian machine, where the conversion swaps the bytes.
    EXPECT_EQ(htons(0x1234), 0x3412);
    EXPECT_EQ(ntohl(htonl(0x01020304)), ULONG(0x01020304));
    EXPECT_EQ(htonl(0x01020304), ULONG(0x04030201));
}

using Winsock = Started;

TEST_F(Winsock, HostNamesResolveLocally) {
    char name[256] = {};
    ASSERT_EQ(gethostname(name, int(sizeof name)), 0);
    EXPECT_GT(strlen(name), 0u);
    // One byte leaves no room for a name and its terminator, since the name was just shown not to
    // be empty.
    char tiny[1];
    EXPECT_EQ(gethostname(tiny, 1), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEFAULT);
    for (const char* n : {"localhost", "127.0.0.1"}) {
        // The result belongs to Winsock: it must not be freed, and a later call on the thread may
        // overwrite it.
        hostent* h = gethostbyname(n);
        ASSERT_NE(h, nullptr) << n;
        EXPECT_EQ(h->h_addrtype, AF_INET);
        EXPECT_EQ(h->h_length, 4);
        ASSERT_NE(h->h_addr, nullptr);
        in_addr a;
        memcpy(&a, h->h_addr_list[0], 4);
        EXPECT_STREQ(inet_ntoa(a), "127.0.0.1") << n;
    }
}

TEST_F(Winsock, TcpClientAndServerExchange) {
    SOCKET listener = Listener();
    ASSERT_NE(listener, INVALID_SOCKET);
    USHORT port = PortOf(listener);
    ASSERT_NE(port, 0);
    // The connection completes in the listener's queue, so this returns before accept is called.
    SOCKET client = Connected(port);
    ASSERT_NE(client, INVALID_SOCKET);
    sockaddr_in peer{};
    int len = sizeof peer;
    SOCKET server = accept(listener, reinterpret_cast<sockaddr*>(&peer), &len);
    ASSERT_NE(server, INVALID_SOCKET);
    EXPECT_EQ(len, 16);
    EXPECT_EQ(peer.sin_family, AF_INET);
    EXPECT_STREQ(inet_ntoa(peer.sin_addr), "127.0.0.1");
    EXPECT_EQ(ntohs(peer.sin_port), PortOf(client));
    sockaddr_in other{};
    // The length is read as the buffer size and overwritten with the address size, so it is set
    // again before each use.
    len = sizeof other;
    ASSERT_EQ(getpeername(client, reinterpret_cast<sockaddr*>(&other), &len), 0);
    EXPECT_EQ(ntohs(other.sin_port), port);

    ASSERT_EQ(send(client, "hello", 5, 0), 5);
    u_long ready = 0;
    ASSERT_EQ(ioctlsocket(server, FIONREAD, &ready), 0);
    EXPECT_EQ(ready, 5u);
    char buf[16] = {};
    ASSERT_EQ(recv(server, buf, sizeof buf, 0), 5);
    EXPECT_EQ(std::string(buf, 5), "hello");
    ASSERT_EQ(send(server, "back", 4, 0), 4);
    ASSERT_EQ(recv(client, buf, sizeof buf, 0), 4);
    EXPECT_EQ(std::string(buf, 4), "back");

    // The client's half-close is the server's end of data.
    ASSERT_EQ(shutdown(client, SD_SEND), 0);
    // Zero means an orderly end of the stream. An empty queue on an open blocking connection would
    // wait instead.
    EXPECT_EQ(recv(server, buf, sizeof buf, 0), 0);
    EXPECT_EQ(send(client, "x", 1, 0), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAESHUTDOWN);

    for (SOCKET s : {client, server, listener}) EXPECT_EQ(closesocket(s), 0);
    // A closed handle must be forgotten: a second close fails instead of touching another socket.
    EXPECT_EQ(closesocket(client), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
    EXPECT_EQ(send(client, "x", 1, 0), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
}

TEST_F(Winsock, UdpDatagramsCarryTheirSender) {
    SOCKET a = Bound(SOCK_DGRAM), b = Bound(SOCK_DGRAM);
    ASSERT_NE(a, INVALID_SOCKET);
    ASSERT_NE(b, INVALID_SOCKET);
    sockaddr_in to = Loopback(PortOf(b));
    ASSERT_EQ(sendto(a, "datagram", 8, 0, reinterpret_cast<sockaddr*>(&to), sizeof to), 8);
    char buf[32] = {};
    sockaddr_in from{};
    int fromlen = sizeof from;
    ASSERT_EQ(recvfrom(b, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &fromlen), 8);
    EXPECT_EQ(std::string(buf, 8), "datagram");
    EXPECT_EQ(ntohs(from.sin_port), PortOf(a));
    // A datagram longer than the buffer: its start, and WSAEMSGSIZE.
    ASSERT_EQ(sendto(a, "0123456789", 10, 0, reinterpret_cast<sockaddr*>(&to), sizeof to), 10);
    // The buffer holds 4 of the 10 bytes. The call fails, yet those 4 are delivered, and the other
    // 6 are dropped with the datagram.
    EXPECT_EQ(recv(b, buf, 4, 0), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEMSGSIZE);
    EXPECT_EQ(std::string(buf, 4), "0123");
    // Same port twice without SO_REUSEADDR.
    SOCKET c = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in same = Loopback(PortOf(b));
    EXPECT_EQ(bind(c, reinterpret_cast<sockaddr*>(&same), sizeof same), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEADDRINUSE);
    for (SOCKET s : {a, b, c}) closesocket(s);
}

TEST_F(Winsock, NonBlockingConnectCompletesThroughSelect) {
    SOCKET listener = Listener();
    SOCKET client = socket(AF_INET, SOCK_STREAM, 0);
    u_long on = 1;
    ASSERT_EQ(ioctlsocket(client, FIONBIO, &on), 0);
    sockaddr_in a = Loopback(PortOf(listener));
    int r = connect(client, reinterpret_cast<sockaddr*>(&a), sizeof a);
    // A loopback connect may finish at once, so success is accepted as well as WSAEWOULDBLOCK.
    if (r == SOCKET_ERROR) {
        EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
    }
    fd_set writable;
    FD_ZERO(&writable);
    FD_SET(client, &writable);
    timeval tv{10, 0};
    // Becoming writable is how a pending connect reports success. Windows ignores the first
    // argument, so 0 will do.
    ASSERT_EQ(select(0, nullptr, &writable, nullptr, &tv), 1);
    EXPECT_TRUE(FD_ISSET(client, &writable));
    // Nothing to accept without blocking on a non-blocking socket: WSAEWOULDBLOCK.
    SOCKET server = accept(listener, nullptr, nullptr);
    // Accepted while the listener still blocks, so the queued connection is taken before the next
    // accept expects an empty queue.
    ASSERT_NE(server, INVALID_SOCKET);
    ASSERT_EQ(ioctlsocket(listener, FIONBIO, &on), 0);
    EXPECT_EQ(accept(listener, nullptr, nullptr), INVALID_SOCKET);
    EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
    char buf[4];
    // Connected but with nothing sent: this must be an error, because 0 would mean that the peer
    // had closed.
    EXPECT_EQ(recv(client, buf, sizeof buf, 0), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
    for (SOCKET s : {client, server, listener}) closesocket(s);
}

TEST_F(Winsock, RefusedConnectionsReportWSAECONNREFUSED) {
    // A bound socket that does not listen: connections to its port are refused.
    SOCKET holder = Bound(SOCK_STREAM);
    sockaddr_in a = Loopback(PortOf(holder));
    SOCKET blocking = socket(AF_INET, SOCK_STREAM, 0);
    EXPECT_EQ(connect(blocking, reinterpret_cast<sockaddr*>(&a), sizeof a), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAECONNREFUSED);

    SOCKET async = socket(AF_INET, SOCK_STREAM, 0);
    u_long on = 1;
    ASSERT_EQ(ioctlsocket(async, FIONBIO, &on), 0);
    // The refusal may arrive during connect or later. The pending case learns of it from select;
    // the other reads it straight from the error.
    if (connect(async, reinterpret_cast<sockaddr*>(&a), sizeof a) == SOCKET_ERROR &&
        WSAGetLastError() == WSAEWOULDBLOCK) {
        fd_set w, e;
        FD_ZERO(&w);
        FD_ZERO(&e);
        FD_SET(async, &w);
        FD_SET(async, &e);
        timeval tv{10, 0};
        ASSERT_EQ(select(0, nullptr, &w, &e, &tv), 1);
        // A failed connect is reported in the exception set and not as writable, which is why
        // select counts one socket although two sets hold it.
        EXPECT_FALSE(FD_ISSET(async, &w));
        EXPECT_TRUE(FD_ISSET(async, &e));
        int err = 0, len = sizeof err;
        // select tells that the connect failed; SO_ERROR tells why.
        ASSERT_EQ(getsockopt(async, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&err), &len), 0);
        EXPECT_EQ(err, WSAECONNREFUSED);
    } else {
        EXPECT_EQ(WSAGetLastError(), WSAECONNREFUSED);
    }
    for (SOCKET s : {holder, blocking, async}) closesocket(s);
}

TEST_F(Winsock, ReceiveTimeOutIsWSAETIMEDOUT) {
    SOCKET listener = Listener();
    SOCKET client = Connected(PortOf(listener));
    SOCKET server = accept(listener, nullptr, nullptr);
    ASSERT_NE(server, INVALID_SOCKET);
    // Windows takes this option as a DWORD of milliseconds, not as a timeval.
    DWORD timeout = 50;
    ASSERT_EQ(setsockopt(server, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<char*>(&timeout),
                         sizeof timeout),
              0);
    DWORD got = 0;
    int len = sizeof got;
    ASSERT_EQ(getsockopt(server, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<char*>(&got), &len), 0);
    EXPECT_EQ(got, 50u);
    char buf[4];
    EXPECT_EQ(recv(server, buf, sizeof buf, 0), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAETIMEDOUT);
    // The time-out runs on the layer's clock: sped up, a long one passes quickly.
    timeout = 60000;
    ASSERT_EQ(setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<char*>(&timeout),
                         sizeof timeout),
              0);
    double speed = plat::ClockSpeed();
    // At 10000 times the speed, 60000 ms pass in about 6 ms of real time.
    plat::SetClockSpeed(10000);
    EXPECT_EQ(recv(client, buf, sizeof buf, 0), SOCKET_ERROR);
    // The old speed is put back straight after recv so that later tests are unaffected. The error
    // is read after this call, so SetClockSpeed must leave the last error alone.
    plat::SetClockSpeed(speed);
    EXPECT_EQ(WSAGetLastError(), WSAETIMEDOUT);
    for (SOCKET s : {client, server, listener}) closesocket(s);
}

TEST_F(Winsock, SelectReportsEachReadySocket) {
    SOCKET listener = Listener();
    SOCKET clients[3], servers[3];
    for (int i = 0; i < 3; ++i) {
        clients[i] = Connected(PortOf(listener));
        servers[i] = accept(listener, nullptr, nullptr);
        ASSERT_NE(servers[i], INVALID_SOCKET);
    }
    fd_set r;
    FD_ZERO(&r);
    for (SOCKET s : servers) FD_SET(s, &r);
    FD_SET(servers[0], &r);  // once only
    EXPECT_EQ(r.fd_count, 3u);
    timeval zero{0, 0};
    // select rewrites the set to hold just the ready sockets. None is ready, so it comes back
    // empty and has to be filled again before the next call.
    EXPECT_EQ(select(0, &r, nullptr, nullptr, &zero), 0);
    EXPECT_EQ(r.fd_count, 0u);

    ASSERT_EQ(send(clients[0], "a", 1, 0), 1);
    ASSERT_EQ(send(clients[2], "c", 1, 0), 1);
    // A connection to accept makes the listener readable.
    SOCKET extra = Connected(PortOf(listener));
    FD_ZERO(&r);
    for (SOCKET s : servers) FD_SET(s, &r);
    FD_SET(listener, &r);
    fd_set w;
    FD_ZERO(&w);
    FD_SET(clients[1], &w);
    timeval tv{10, 0};
    // The result adds up the sets: servers 0 and 2 have data, the listener has a connection
    // waiting and clients[1] is writable, which makes 4.
    EXPECT_EQ(select(0, &r, &w, nullptr, &tv), 4);
    EXPECT_TRUE(FD_ISSET(servers[0], &r));
    EXPECT_FALSE(FD_ISSET(servers[1], &r));
    EXPECT_TRUE(FD_ISSET(servers[2], &r));
    EXPECT_TRUE(FD_ISSET(listener, &r));
    EXPECT_TRUE(FD_ISSET(clients[1], &w));
    // Removing an entry also lowers the count, here from 3 ready sockets to 2.
    FD_CLR(servers[0], &r);
    EXPECT_FALSE(FD_ISSET(servers[0], &r));
    EXPECT_EQ(r.fd_count, 2u);

    fd_set empty;
    FD_ZERO(&empty);
    // Windows refuses a select with no sockets in any set, so it cannot serve as a sleep.
    EXPECT_EQ(select(0, &empty, nullptr, nullptr, &zero), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
    fd_set bogus;
    FD_ZERO(&bogus);
    FD_SET(SOCKET(999999), &bogus);
    EXPECT_EQ(select(0, &bogus, nullptr, nullptr, &zero), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);

    closesocket(extra);
    for (int i = 0; i < 3; ++i) {
        closesocket(clients[i]);
        closesocket(servers[i]);
    }
    closesocket(listener);
}

TEST_F(Winsock, OptionsUseWindowsLayouts) {
    SOCKET tcp = socket(AF_INET, SOCK_STREAM, 0), udp = socket(AF_INET, SOCK_DGRAM, 0);
    struct Case {
        SOCKET s;
        int level, name;
    } flags[] = {{tcp, SOL_SOCKET, SO_KEEPALIVE},
                 {udp, SOL_SOCKET, SO_BROADCAST},
                 {tcp, SOL_SOCKET, SO_REUSEADDR},
                 {tcp, IPPROTO_TCP, TCP_NODELAY}};
    for (const Case& c : flags) {
        for (BOOL value : {TRUE, FALSE}) {
            EXPECT_EQ(
                setsockopt(c.s, c.level, c.name, reinterpret_cast<char*>(&value), sizeof value), 0)
                << c.name;
            // 7 is neither TRUE nor FALSE, so a getsockopt that leaves the value unwritten fails
            // the comparison.
            BOOL got = 7;
            int len = sizeof got;
            ASSERT_EQ(getsockopt(c.s, c.level, c.name, reinterpret_cast<char*>(&got), &len), 0);
            EXPECT_EQ(got, value) << c.name;
            EXPECT_EQ(len, 4);
        }
    }
    // Switched on with 5 seconds. Both fields are 16 bits wide, unlike the int fields of many
    // hosts.
    linger l{1, 5};
    ASSERT_EQ(setsockopt(tcp, SOL_SOCKET, SO_LINGER, reinterpret_cast<char*>(&l), sizeof l), 0);
    linger back{};
    int len = sizeof back;
    ASSERT_EQ(getsockopt(tcp, SOL_SOCKET, SO_LINGER, reinterpret_cast<char*>(&back), &len), 0);
    EXPECT_EQ(back.l_onoff, 1);
    EXPECT_EQ(back.l_linger, 5);
    int type = 0;
    len = sizeof type;
    ASSERT_EQ(getsockopt(udp, SOL_SOCKET, SO_TYPE, reinterpret_cast<char*>(&type), &len), 0);
    EXPECT_EQ(type, SOCK_DGRAM);

    char small = 1;
    // The option is a 4-byte BOOL, so a 1-byte value is refused with WSAEFAULT.
    EXPECT_EQ(setsockopt(tcp, SOL_SOCKET, SO_KEEPALIVE, &small, 1), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEFAULT);
    int v = 1;
    EXPECT_EQ(setsockopt(tcp, SOL_SOCKET, 0x7777, reinterpret_cast<char*>(&v), sizeof v),
              SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAENOPROTOOPT);
    u_long arg = 0;
    EXPECT_EQ(ioctlsocket(tcp, 0x1234, &arg), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
    // listen needs an address; sockets other than ours are not sockets.
    EXPECT_EQ(listen(tcp, 1), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
    EXPECT_EQ(getsockopt(SOCKET(999999), SOL_SOCKET, SO_TYPE, reinterpret_cast<char*>(&type), &len),
              SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
    closesocket(tcp);
    closesocket(udp);
}

// Lives on the test's stack and is used by the thread, so the test must not return before that
// thread has ended.
struct AcceptCall {
    SOCKET listener;
    HANDLE ready;
};

// The event is set just before accept, so it tells that the thread is running, not that it already
// blocks. Returning 1 would show that accept came back by itself.
DWORD WINAPI AcceptForEver(LPVOID p) {
    auto* call = static_cast<AcceptCall*>(p);
    SetEvent(call->ready);
    accept(call->listener, nullptr, nullptr);
    return 1;
}

TEST_F(Winsock, TerminateThreadEndsABlockedAccept) {
    AcceptCall call{Listener(), CreateEventA(nullptr, TRUE, FALSE, nullptr)};
    HANDLE thread = CreateThread(nullptr, 0, AcceptForEver, &call, 0, nullptr);
    ASSERT_EQ(WaitForSingleObject(call.ready, INFINITE), WAIT_OBJECT_0);
    // The exit code 9 differs from the thread's own return value, so the check below can tell
    // termination from a normal return.
    ASSERT_TRUE(TerminateThread(thread, 9));
    // TerminateThread may return before the thread is gone. Waiting makes the exit code final and
    // lets the event, the listener and call be released.
    ASSERT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeThread(thread, &code);
    EXPECT_EQ(code, 9u);
    CloseHandle(thread);
    CloseHandle(call.ready);
    closesocket(call.listener);
}

}  // namespace
