// Socket events posted to a thread's message queue, with Windows' re-enabling.
#include <vector>

#include "NetTestUtil.h"
#include "plat/MessageQueue.h"
#include "plat/SocketNotify.h"

namespace {

using nettest::Bound;
using nettest::Connected;
using nettest::Listener;
using nettest::Loopback;
using nettest::PortOf;

constexpr UINT kSocketMessage = WM_USER + 7;

class SocketNotify : public nettest::Started {
protected:
    void SetUp() override {
        Started::SetUp();
        plat::EnsureThreadQueue();
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }

    // Takes messages until (s, event) comes; the others are kept in skipped.
    // The error of the event, or -1 when nothing came for 10 s.
    int Expect(SOCKET s, int event) {
        for (;;) {
            MSG msg;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
                EXPECT_EQ(msg.message, kSocketMessage);
                if (msg.wParam == s && WSAGETSELECTEVENT(msg.lParam) == event)
                    return WSAGETSELECTERROR(msg.lParam);
                skipped.push_back({msg.wParam, WSAGETSELECTEVENT(msg.lParam)});
            }
            if (MsgWaitForMultipleObjectsEx(0, nullptr, 10000, QS_POSTMESSAGE,
                                            MWMO_INPUTAVAILABLE) == WAIT_TIMEOUT)
                return -1;
        }
    }

    int Register(SOCKET s, LONG events) {
        return plat::AsyncSelectSocket(s, GetCurrentThreadId(), nullptr, kSocketMessage, events);
    }

    std::vector<std::pair<SOCKET, int>> skipped;
};

TEST_F(SocketNotify, AcceptReadWriteAndCloseArePostedOnceUntilReenabled) {
    SOCKET listener = Listener();
    ASSERT_EQ(Register(listener, FD_ACCEPT | FD_READ | FD_WRITE | FD_CLOSE), 0);
    SOCKET client = Connected(PortOf(listener));
    ASSERT_EQ(Expect(listener, FD_ACCEPT), 0);
    SOCKET server = accept(listener, nullptr, nullptr);
    ASSERT_NE(server, INVALID_SOCKET);
    // The accepted socket has its listener's registration: writable at once.
    ASSERT_EQ(Expect(server, FD_WRITE), 0);

    ASSERT_EQ(send(client, "one", 3, 0), 3);
    ASSERT_EQ(Expect(server, FD_READ), 0);
    // No recv yet: more data posts no second FD_READ before the close.
    ASSERT_EQ(send(client, "two", 3, 0), 3);
    ASSERT_EQ(shutdown(client, SD_SEND), 0);
    ASSERT_EQ(Expect(server, FD_CLOSE), 0);
    for (const auto& [s, event] : skipped) EXPECT_FALSE(s == server && event == FD_READ);
    char buf[8];
    EXPECT_EQ(recv(server, buf, sizeof buf, 0), 6);
    EXPECT_EQ(recv(server, buf, sizeof buf, 0), 0);

    // The registered socket is non-blocking.
    EXPECT_EQ(accept(listener, nullptr, nullptr), INVALID_SOCKET);
    EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
    for (SOCKET s : {client, server, listener}) closesocket(s);
}

TEST_F(SocketNotify, ConnectIsPostedWithItsResult) {
    SOCKET listener = Listener();
    SOCKET holder = Bound(SOCK_STREAM);  // bound, not listening: refuses
    struct Case {
        USHORT port;
        int error;
    } cases[] = {{PortOf(listener), 0}, {PortOf(holder), WSAECONNREFUSED}};
    for (const Case& c : cases) {
        SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
        ASSERT_EQ(Register(s, FD_CONNECT | FD_WRITE | FD_READ), 0);
        sockaddr_in a = Loopback(c.port);
        int r = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
        if (r == SOCKET_ERROR && WSAGetLastError() == WSAECONNREFUSED) {
            EXPECT_EQ(c.error, WSAECONNREFUSED);  // refused at once, nothing to post
        } else {
            ASSERT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
            EXPECT_EQ(Expect(s, FD_CONNECT), c.error) << c.port;
            if (c.error == 0) {
                EXPECT_EQ(Expect(s, FD_WRITE), 0);
            }
        }
        closesocket(s);
    }
    SOCKET server = accept(listener, nullptr, nullptr);
    if (server != INVALID_SOCKET) closesocket(server);
    closesocket(holder);
    closesocket(listener);
}

TEST_F(SocketNotify, UnknownSocketsAndEventsAreRefused) {
    EXPECT_EQ(Register(SOCKET(999999), FD_READ), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
    SOCKET s = socket(AF_INET, SOCK_DGRAM, 0);
    EXPECT_EQ(Register(s, 0x4000), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
    // A datagram socket is writable once it is registered; a datagram is readable.
    ASSERT_EQ(Register(s, FD_READ | FD_WRITE), 0);
    EXPECT_EQ(Expect(s, FD_WRITE), 0);
    SOCKET a = Bound(SOCK_DGRAM);
    sockaddr_in to{};
    int len = sizeof to;
    sockaddr_in bindAddr = Loopback(0);
    ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&bindAddr), sizeof bindAddr), 0);
    ASSERT_EQ(getsockname(s, reinterpret_cast<sockaddr*>(&to), &len), 0);
    ASSERT_EQ(sendto(a, "d", 1, 0, reinterpret_cast<sockaddr*>(&to), sizeof to), 1);
    EXPECT_EQ(Expect(s, FD_READ), 0);
    closesocket(a);
    closesocket(s);
}

}  // namespace

namespace {

// A registered socket is watched by the notifier; once closed, its address is free
// at once for the next socket, as on Windows.
TEST_F(SocketNotify, AClosedRegisteredSocketFreesItsPortAtOnce) {
    SOCKET first = Bound(SOCK_DGRAM);
    ASSERT_NE(first, INVALID_SOCKET);
    sockaddr_in at = Loopback(nettest::PortOf(first));
    closesocket(first);
    for (int round = 0; round < 200; ++round) {
        SOCKET s = socket(AF_INET, SOCK_DGRAM, 0);
        ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&at), sizeof at), 0)
            << "round " << round << ": " << WSAGetLastError();
        // Its first event shows the notifier watching it.
        ASSERT_EQ(Register(s, FD_READ | FD_WRITE), 0);
        ASSERT_EQ(Expect(s, FD_WRITE), 0);
        ASSERT_EQ(closesocket(s), 0);
    }
}

}  // namespace
