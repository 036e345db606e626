// The emulated network's names: gethostbyname answers an emulated device's name
// from the machine root's table before the host's resolver.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "NetTestUtil.h"
#include "machine/EmulatedHosts.h"

namespace {

using plat::net::AddEmulatedHost;
using plat::net::EmulatedHostAddress;
using plat::net::RemoveEmulatedHost;

// Checks the table of emulated host names, first directly and then through gethostbyname and a
// real TCP connection over loopback. Names go in with AddEmulatedHost, and a lookup must prefer
// them to the host's resolver until they are removed. The table is shared by the tests, so each
// name added has to be taken out again. Resolved turns a lookup into the text of its first
// address, or "" when there is none.
std::string Resolved(const char* name) {
    hostent* h = gethostbyname(name);
    if (!h || !h->h_addr_list[0]) return "";
    in_addr a;
    std::memcpy(&a, h->h_addr_list[0], 4);
    return inet_ntoa(a);
}

class EmulatedHosts : public nettest::Started {
protected:
    void TearDown() override {
        // Also runs when a test stopped early, so its names do not reach the next test. Names that
        // are already gone are removed again here.
        for (const char* name : {"VQ12345678", "localhost", "PRN-2"}) RemoveEmulatedHost(name);
        nettest::Started::TearDown();
    }
};

TEST_F(EmulatedHosts, NamesAreCheckedAndComparedWithoutCase) {
    struct Case {
        std::string name;
        const char* address;
        bool added;
    };
    const Case cases[] = {
        {"VQ12345678", "127.0.0.171", true},
        {"prn-2", "127.0.0.172", true},
        {"ABCDEFGHIJKLMNO", "127.0.0.173", true},    // 15 characters
        {"ABCDEFGHIJKLMNOP", "127.0.0.173", false},  // 16
        {"", "127.0.0.173", false},
        {"TWO WORDS", "127.0.0.173", false},
        {"A/B", "127.0.0.173", false},
        {"..", "127.0.0.173", false},
        {"C:", "127.0.0.173", false},
        {std::string("TAB\t"), "127.0.0.173", false},
        {"10.1.2.3", "127.0.0.173", false},  // an address is no name
        {"REMOTE", "192.168.1.20", false},   // only loopback addresses
        {"NOADDRESS", "printer", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AddEmulatedHost(c.name, c.address), c.added);
        // A refused name must leave nothing behind in the table.
        EXPECT_EQ(EmulatedHostAddress(c.name), c.added ? c.address : "");
    }
    EXPECT_EQ(EmulatedHostAddress("vq12345678"), "127.0.0.171");
    // Added as "prn-2": the spelling may differ in case either way.
    EXPECT_EQ(EmulatedHostAddress("PRN-2"), "127.0.0.172");
    // A second add moves the name; a device leaving with another address keeps it.
    EXPECT_TRUE(AddEmulatedHost("Vq12345678", "127.0.0.174"));
    RemoveEmulatedHost("VQ12345678", "127.0.0.171");
    EXPECT_EQ(EmulatedHostAddress("VQ12345678"), "127.0.0.174");
    RemoveEmulatedHost("VQ12345678", "127.0.0.174");
    EXPECT_EQ(EmulatedHostAddress("VQ12345678"), "");
    // TearDown's list does not hold this name, so it is removed here.
    RemoveEmulatedHost("ABCDEFGHIJKLMNO");
}

TEST_F(EmulatedHosts, GetHostByNameAnswersTheTableFirstAndReachesTheDevice) {
    // A device listening on its own loopback address.
    SOCKET listener = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_NE(listener, INVALID_SOCKET);
    // sin_port stays 0, so bind picks a free port, which PortOf reads back below.
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = inet_addr("127.0.0.175");
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    ASSERT_EQ(listen(listener, 1), 0);
    USHORT port = nettest::PortOf(listener);
    ASSERT_TRUE(AddEmulatedHost("VQ12345678", "127.0.0.175"));

    hostent* h = gethostbyname("vq12345678");
    ASSERT_NE(h, nullptr);
    // The record carries the name as it was asked for, not the spelling it was added with.
    EXPECT_STREQ(h->h_name, "vq12345678");
    EXPECT_EQ(h->h_addrtype, AF_INET);
    EXPECT_EQ(h->h_length, 4);
    ASSERT_NE(h->h_addr_list[0], nullptr);
    // The null entry ends the list: an emulated name has a single address.
    EXPECT_EQ(h->h_addr_list[1], nullptr);
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(port);
    // The entry is four raw bytes in network order, so it goes into sin_addr without conversion.
    std::memcpy(&target.sin_addr, h->h_addr_list[0], 4);
    SOCKET client = socket(AF_INET, SOCK_STREAM, 0);
    // One thread can connect before it accepts, because the listener's backlog completes the
    // connection.
    ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&target), sizeof target), 0);
    SOCKET served = accept(listener, nullptr, nullptr);
    ASSERT_NE(served, INVALID_SOCKET);
    EXPECT_EQ(send(client, "ping", 4, 0), 4);
    // Zeroed, so that the four received bytes end as a string for the comparison.
    char buf[8] = {};
    EXPECT_EQ(recv(served, buf, sizeof buf, 0), 4);
    EXPECT_STREQ(buf, "ping");
    for (SOCKET s : {served, client, listener}) closesocket(s);

    // The table comes before the host's resolver, which answers again once the
    // name is gone.
    ASSERT_TRUE(AddEmulatedHost("localhost", "127.0.0.176"));
    EXPECT_EQ(Resolved("localhost"), "127.0.0.176");
    RemoveEmulatedHost("localhost");
    EXPECT_EQ(Resolved("localhost"), "127.0.0.1");
    // A dotted address as the name resolves to itself.
    EXPECT_EQ(Resolved("127.0.0.1"), "127.0.0.1");
}

}  // namespace
