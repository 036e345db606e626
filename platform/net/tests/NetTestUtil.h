// Loopback helpers shared by the Winsock tests.
#pragma once

#include <gtest/gtest.h>

#include <winsock2.h>

namespace nettest {

// Winsock started for the length of a test.
class Started : public testing::Test {
protected:
    // A derived fixture that overrides SetUp has to call this one before using any socket.
    void SetUp() override {
        WSADATA data;
        ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
    }
    void TearDown() override { WSACleanup(); }
};

// Takes the port in host order. Port 0 lets bind choose a free one, which PortOf then reads back.
inline sockaddr_in Loopback(USHORT port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// Returns the port in host order, or 0 when the socket has no readable address.
inline USHORT PortOf(SOCKET s) {
    sockaddr_in a{};
    int len = sizeof a;
    if (getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) != 0) return 0;
    return ntohs(a.sin_port);
}

// A socket bound to 127.0.0.1 on a free port.
inline SOCKET Bound(int type) {
    SOCKET s = socket(AF_INET, type, 0);
    sockaddr_in a = Loopback(0);
    if (s == INVALID_SOCKET || bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
        return INVALID_SOCKET;
    return s;
}

// Pending connections are queued, so a test can call Connected and then accept on the same thread
// without deadlock.
inline SOCKET Listener() {
    SOCKET s = Bound(SOCK_STREAM);
    if (s != INVALID_SOCKET && listen(s, SOMAXCONN) != 0) return INVALID_SOCKET;
    return s;
}

inline SOCKET Connected(USHORT port) {
    SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = Loopback(port);
    if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return INVALID_SOCKET;
    return s;
}

}  // namespace nettest
