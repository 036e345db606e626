// A source of the suite's kind: <windows.h> alone brings Winsock, next to the
// standard library (whose host headers declare the host's select types).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include <windows.h>

namespace {

TEST(WindowsHeader, BringsWinsockWithWindowsTypes) {
    WSADATA data;
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
    SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    ASSERT_NE(s, INVALID_SOCKET);
    fd_set set;
    FD_ZERO(&set);
    FD_SET(s, &set);
    struct timeval tv = {0, 0};
    EXPECT_EQ(select(0, nullptr, &set, nullptr, &tv), 1);
    SOCKADDR_IN any{};
    any.sin_family = AF_INET;
    any.sin_addr.s_addr = inet_addr("127.0.0.1");
    EXPECT_EQ(bind(s, (SOCKADDR*)&any, sizeof any), 0);
    EXPECT_EQ(closesocket(s), 0);
    EXPECT_EQ(WSACleanup(), 0);
    MSG msg;
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
}

}  // namespace
