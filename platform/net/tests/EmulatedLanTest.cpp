// The emulated LAN: broadcasts to an emulated adapter's network reach the devices
// that joined it on their own loopback addresses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NetTestUtil.h"
#include "machine/Adapters.h"
#include "machine/EmulatedLan.h"

namespace {

using plat::net::EmulatedLanMembers;
using plat::net::JoinEmulatedLan;
using plat::net::LeaveEmulatedLan;

// Checks that a datagram sent to the broadcast address of an emulated adapter's network arrives at
// the loopback addresses that joined this network. The fixture seeds one adapter with two networks
// and clears the memberships before and after each test. The first test looks at the membership
// list alone; the second binds one socket per device on a common port, joins them and sends. At
// builds the addresses, BoundAt the receiving sockets, and Waiting shows without blocking whether
// something arrived.
sockaddr_in At(const char* address, USHORT port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = inet_addr(address);
    return a;
}

// A datagram socket bound to address:port (port 0: a free one).
SOCKET BoundAt(const char* address, USHORT port) {
    SOCKET s = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a = At(address, port);
    // bind runs only on a valid socket, and a socket that cannot be bound is closed here, so the
    // caller has nothing to release on failure.
    if (s == INVALID_SOCKET || bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        if (s != INVALID_SOCKET) closesocket(s);
        return INVALID_SOCKET;
    }
    // Milliseconds, as Winsock takes this option. A datagram that never comes then fails the test
    // after five seconds instead of hanging it.
    DWORD wait = 5000;
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&wait), sizeof wait);
    return s;
}

// What s holds now: the datagram's text, or "" when nothing is waiting.
std::string Waiting(SOCKET s) {
    // Asking for the pending bytes first keeps recv from waiting out the time-out on an empty
    // socket.
    ULONG ready = 0;
    if (ioctlsocket(s, FIONREAD, &ready) != 0 || ready == 0) return "";
    char buf[64] = {};
    int n = recv(s, buf, sizeof buf, 0);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : "";
}

class EmulatedLan : public nettest::Started {
protected:
    void SetUp() override {
        nettest::Started::SetUp();
        plat::net::Adapter wired;
        wired.name = "{5A5A0000-0000-4000-8000-000000000001}";
        wired.description = "Emulated wired adapter";
        wired.addresses = {{"192.168.77.10", "255.255.255.0"}, {"10.9.0.1", "255.255.0.0"}};
        ASSERT_TRUE(plat::net::SetAdapters({wired}));
        for (const char* a : kAll) LeaveEmulatedLan(a);
    }
    void TearDown() override {
        for (const char* a : kAll) LeaveEmulatedLan(a);
        plat::net::SetAdapters({});
        nettest::Started::TearDown();
    }
    // An address that a test joins with success must be listed here, or its membership outlasts
    // the test.
    static constexpr const char* kAll[] = {"127.0.0.161", "127.0.0.162", "127.0.0.163"};
};

TEST_F(EmulatedLan, MembershipsAreKeptPerAddress) {
    // Joined out of order on purpose: the list below is expected as .161, .162.
    EXPECT_TRUE(JoinEmulatedLan("127.0.0.162", "192.168.77.0"));
    EXPECT_TRUE(JoinEmulatedLan("127.0.0.161", "192.168.77.0"));
    EXPECT_TRUE(JoinEmulatedLan("127.0.0.163", "192.168.77.0"));
    // A second join moves the device.
    EXPECT_TRUE(JoinEmulatedLan("127.0.0.163", "10.9.0.0"));
    EXPECT_FALSE(JoinEmulatedLan("not an address", "192.168.77.0"));
    // Three parts are refused here, although inet_addr would read them as 192.168.0.77.
    EXPECT_FALSE(JoinEmulatedLan("127.0.0.164", "192.168.77"));
    EXPECT_EQ(EmulatedLanMembers("192.168.77.0"),
              (std::vector<std::string>{"127.0.0.161", "127.0.0.162"}));
    EXPECT_EQ(EmulatedLanMembers("10.9.0.0"), (std::vector<std::string>{"127.0.0.163"}));
    LeaveEmulatedLan("127.0.0.161");
    EXPECT_EQ(EmulatedLanMembers("192.168.77.0"), (std::vector<std::string>{"127.0.0.162"}));
    // An unreadable network gives an empty list.
    EXPECT_TRUE(EmulatedLanMembers("bad").empty());
}

TEST_F(EmulatedLan, BroadcastsReachTheMembersOfTheAdaptersNetworkOnly) {
    SOCKET first = BoundAt("127.0.0.161", 0);
    ASSERT_NE(first, INVALID_SOCKET);
    // A broadcast goes to a single port, so the other two devices bind the port that the first one
    // was given.
    USHORT port = nettest::PortOf(first);
    SOCKET second = BoundAt("127.0.0.162", port);
    SOCKET other = BoundAt("127.0.0.163", port);
    ASSERT_NE(second, INVALID_SOCKET);
    ASSERT_NE(other, INVALID_SOCKET);
    ASSERT_TRUE(JoinEmulatedLan("127.0.0.161", "192.168.77.0"));
    ASSERT_TRUE(JoinEmulatedLan("127.0.0.162", "192.168.77.0"));
    // This device listens on the same port but in the adapter's other network, so only its
    // membership can keep the first broadcast from it.
    ASSERT_TRUE(JoinEmulatedLan("127.0.0.163", "10.9.0.0"));

    // Not bound, so it gets its port by sending; PortOf is asked for it only after that.
    SOCKET sender = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_NE(sender, INVALID_SOCKET);
    sockaddr_in broadcast = At("192.168.77.255", port);
    const char text[] = "hello";
    // Without SO_BROADCAST the send is refused and nobody hears it.
    EXPECT_EQ(sendto(sender, text, 5, 0, reinterpret_cast<sockaddr*>(&broadcast), sizeof broadcast),
              SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEACCES);
    BOOL on = TRUE;
    ASSERT_EQ(
        setsockopt(sender, SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char*>(&on), sizeof on),
        0);
    // Five bytes go out, without the terminator, which is why the receivers build their strings
    // with a length.
    EXPECT_EQ(sendto(sender, text, 5, 0, reinterpret_cast<sockaddr*>(&broadcast), sizeof broadcast),
              5);

    for (SOCKET member : {first, second}) {
        char buf[16] = {};
        sockaddr_in from{};
        int fromLen = sizeof from;
        ASSERT_EQ(
            recvfrom(member, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &fromLen), 5);
        EXPECT_EQ(std::string(buf, 5), "hello");
        // The sender answers to where the datagram came from.
        EXPECT_EQ(from.sin_port, htons(nettest::PortOf(sender)));
    }
    // Checked after both members have received theirs. Waiting does not block, so an earlier check
    // could pass merely because delivery was still going on.
    EXPECT_EQ(Waiting(other), "");

    // The other address of the adapter has its own network and broadcast.
    sockaddr_in second_net = At("10.9.255.255", port);
    EXPECT_EQ(
        sendto(sender, "x", 1, 0, reinterpret_cast<sockaddr*>(&second_net), sizeof second_net), 1);
    char buf[4] = {};
    // The buffer's time-out from BoundAt also bounds this wait.
    EXPECT_EQ(recv(other, buf, sizeof buf, 0), 1);
    // Both members have already read their "hello", so anything waiting now would come from the
    // second broadcast.
    EXPECT_EQ(Waiting(first), "");
    EXPECT_EQ(Waiting(second), "");

    for (SOCKET s : {first, second, other, sender}) closesocket(s);
}

}  // namespace
