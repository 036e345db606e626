// The Winsock 2 socket call and the PC's interface list: the record layout, what
// the host's interfaces give, and the failures of the control call.
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "NetTestUtil.h"
#include "machine/Adapters.h"

namespace {

// Checks WSAIoctl's interface list against two sources: the host's own interfaces when no adapters
// are seeded, and the emulated adapters when there are some. ListOf fetches the records and Dotted
// makes their addresses readable, so that the seeded cases can compare whole lists. Further tests
// cover the call's errors and its use before start-up. The record's layout is fixed because
// callers read it as raw bytes: 4 bytes of flags and three addresses of 24 bytes make 76, with the
// addresses at 4, 28 and 52.
static_assert(sizeof(INTERFACE_INFO) == 76 && offsetof(INTERFACE_INFO, iiAddress) == 4 &&
              offsetof(INTERFACE_INFO, iiBroadcastAddress) == 28 &&
              offsetof(INTERFACE_INFO, iiNetmask) == 52);
// Callers hand over these numbers as compiled in, so the values themselves are part of the
// interface.
static_assert(SIO_GET_INTERFACE_LIST == 0x4004747F && IFF_LOOPBACK == 4);

// Each test starts on a machine without emulated adapters, so the host answers
// unless the test seeds some.
class InterfaceList : public nettest::Started {
protected:
    void SetUp() override {
        // A failure here ends SetUp, and the test body is then not run.
        ASSERT_TRUE(plat::net::SetAdapters({}));
        nettest::Started::SetUp();
    }
    void TearDown() override {
        nettest::Started::TearDown();
        // The adapters belong to the machine and not to the test, so seeded ones would otherwise
        // show up in later tests.
        plat::net::SetAdapters({});
    }
};

std::vector<INTERFACE_INFO> ListOf(SOCKET s) {
    // Room for 20 records, or 1520 bytes; the machine running the tests must not have more.
    std::vector<INTERFACE_INFO> records(20);
    DWORD returned = 0;
    EXPECT_EQ(WSAIoctl(s, SIO_GET_INTERFACE_LIST, nullptr, 0, records.data(),
                       static_cast<DWORD>(records.size() * sizeof(INTERFACE_INFO)), &returned,
                       nullptr, nullptr),
              0);
    EXPECT_EQ(returned % sizeof(INTERFACE_INFO), 0u);
    // The call reports bytes, so 152 would mean two records.
    records.resize(returned / sizeof(INTERFACE_INFO));
    return records;
}

// Returns a copy, because inet_ntoa reuses one buffer per thread and a record needs three of these
// texts at once.
std::string Dotted(const sockaddr_gen& field) { return inet_ntoa(field.AddressIn.sin_addr); }

TEST_F(InterfaceList, ReportsTheHostsInterfacesWithTheLoopbackAmongThem) {
    SOCKET s = WSASocket(AF_INET, SOCK_DGRAM, IPPROTO_UDP, nullptr, 0, 0);
    ASSERT_NE(s, INVALID_SOCKET);
    std::vector<INTERFACE_INFO> list = ListOf(s);
    ASSERT_FALSE(list.empty());
    int loopbacks = 0;
    for (const INTERFACE_INFO& info : list) {
        EXPECT_TRUE(info.iiFlags & IFF_UP);
        for (const sockaddr_gen* field :
             {&info.iiAddress, &info.iiBroadcastAddress, &info.iiNetmask}) {
            EXPECT_EQ(field->AddressIn.sin_family, AF_INET);
            EXPECT_EQ(field->AddressIn.sin_port, 0);
        }
        ULONG address = info.iiAddress.AddressIn.sin_addr.s_addr;
        ULONG mask = info.iiNetmask.AddressIn.sin_addr.s_addr;
        EXPECT_EQ(info.iiBroadcastAddress.AddressIn.sin_addr.s_addr, address | ~mask);
        // The fixed values below hold only for the loopback record; the other records depend on
        // the host.
        if (!(info.iiFlags & IFF_LOOPBACK)) continue;
        ++loopbacks;
        EXPECT_EQ(Dotted(info.iiAddress), "127.0.0.1");
        EXPECT_EQ(Dotted(info.iiNetmask), "255.0.0.0");
        EXPECT_EQ(Dotted(info.iiBroadcastAddress), "127.255.255.255");
    }
    EXPECT_EQ(loopbacks, 1);
    EXPECT_EQ(closesocket(s), 0);
}

// One expected record: dotted address, mask and broadcast, and the flags.
struct Listed {
    std::string address, mask, broadcast;
    ULONG flags;
    // Lets whole vectors of records be compared in one expectation.
    bool operator==(const Listed&) const = default;
};

// GoogleTest finds this by argument type, and prints readable records instead of raw bytes when a
// comparison fails.
std::ostream& operator<<(std::ostream& out, const Listed& l) {
    return out << l.address << "/" << l.mask << " bcast " << l.broadcast << " flags " << l.flags;
}

// The name doubles as the description. A released adapter keeps its addresses in the record, which
// lets a case show that they are not listed.
plat::net::Adapter Seeded(const char* name, bool wifi, std::vector<plat::net::IpAddress> addresses,
                          bool released = false) {
    plat::net::Adapter a;
    a.name = name;
    a.description = name;
    a.wifi = wifi;
    a.dhcp = true;
    a.addresses = std::move(addresses);
    a.released = released;
    return a;
}

TEST_F(InterfaceList, AnswersFromTheMachinesEmulatedAdapters) {
    const ULONG adapter = IFF_UP | IFF_BROADCAST | IFF_MULTICAST;
    const Listed loopback{"127.0.0.1", "255.0.0.0", "127.255.255.255",
                          IFF_UP | IFF_LOOPBACK | IFF_MULTICAST};
    struct Case {
        const char* what;
        std::vector<plat::net::Adapter> adapters;
        std::vector<Listed> listed;
    } cases[] = {
        {"one wired adapter",
         {Seeded("{A}", false, {{"192.168.10.5", "255.255.255.0"}})},
         {{"192.168.10.5", "255.255.255.0", "192.168.10.255", adapter}, loopback}},
        {"every address of every adapter, in order",
         {Seeded("{A}", false, {{"192.168.10.5", "255.255.255.0"}, {"10.1.2.3", "255.0.0.0"}}),
          Seeded("{B}", true, {{"169.254.7.9", "255.255.0.0"}})},
         {{"192.168.10.5", "255.255.255.0", "192.168.10.255", adapter},
          {"10.1.2.3", "255.0.0.0", "10.255.255.255", adapter},
          {"169.254.7.9", "255.255.0.0", "169.254.255.255", adapter},
          loopback}},
        {"a released lease and an adapter without address give none",
         {Seeded("{A}", false, {{"192.168.10.5", "255.255.255.0"}}, true), Seeded("{B}", true, {}),
          Seeded("{C}", false, {{"172.16.4.20", "255.255.240.0"}})},
         {{"172.16.4.20", "255.255.240.0", "172.16.15.255", adapter}, loopback}},
        {"unreadable address texts are left out",
         {Seeded("{A}", false,
                 {{"0.0.0.0", "255.0.0.0"},
                  {"10.0.0.256", "255.0.0.0"},
                  {"10.0.0", "255.0.0.0"},
                  {"10.0.0.7", "mask"},
                  {"10.0.0.8", "255.255.255.255"}})},
         {{"10.0.0.8", "255.255.255.255", "10.0.0.8", adapter}, loopback}},
    };
    // One socket serves all the cases, so the list has to follow the adapters set at the time of
    // the call and not those present when the socket was made.
    SOCKET s = WSASocket(AF_INET, SOCK_DGRAM, IPPROTO_UDP, nullptr, 0, 0);
    ASSERT_NE(s, INVALID_SOCKET);
    for (const Case& c : cases) {
        // Replaces the adapters of the case before.
        ASSERT_TRUE(plat::net::SetAdapters(c.adapters));
        std::vector<Listed> listed;
        for (const INTERFACE_INFO& info : ListOf(s)) {
            for (const sockaddr_gen* field :
                 {&info.iiAddress, &info.iiBroadcastAddress, &info.iiNetmask}) {
                EXPECT_EQ(field->AddressIn.sin_family, AF_INET) << c.what;
            }
            listed.push_back({Dotted(info.iiAddress), Dotted(info.iiNetmask),
                              Dotted(info.iiBroadcastAddress), info.iiFlags});
        }
        // Compares the order as well as the contents.
        EXPECT_EQ(listed, c.listed) << c.what;
    }
    // Room for every record but the last is refused as with the host's list.
    ASSERT_TRUE(plat::net::SetAdapters(cases[1].adapters));
    // The array could hold all four, but the call is told of three, so the refusal comes from the
    // size given.
    INTERFACE_INFO records[4];
    DWORD returned = 0;
    EXPECT_EQ(WSAIoctl(s, SIO_GET_INTERFACE_LIST, nullptr, 0, records, 3 * sizeof(INTERFACE_INFO),
                       &returned, nullptr, nullptr),
              SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEFAULT);
    EXPECT_EQ(closesocket(s), 0);
}

TEST_F(InterfaceList, ControlCallFailuresAsWinsockReportsThem) {
    // The overlapped flag and a protocol of 0 are accepted too.
    SOCKET s = WSASocket(AF_INET, SOCK_DGRAM, 0, nullptr, 0, WSA_FLAG_OVERLAPPED);
    ASSERT_NE(s, INVALID_SOCKET);
    // Has to be at least 1 for the count - 1 below; the loopback record sees to that.
    const size_t count = ListOf(s).size();
    INTERFACE_INFO records[20];
    DWORD returned = 99;
    // Each row spoils one part of a call that ListOf has just made with success on the same
    // socket.
    struct Case {
        const char* what;
        SOCKET socket;
        DWORD code;
        void* out;
        DWORD outSize;
        DWORD* returned;
        int error;
    } cases[] = {
        {"one record short", s, SIO_GET_INTERFACE_LIST, records,
         static_cast<DWORD>((count - 1) * sizeof(INTERFACE_INFO)), &returned, WSAEFAULT},
        {"no buffer", s, SIO_GET_INTERFACE_LIST, nullptr, 0, &returned, WSAEFAULT},
        {"no count", s, SIO_GET_INTERFACE_LIST, records, sizeof records, nullptr, WSAEFAULT},
        {"unknown code", s, 0x4004747E, records, sizeof records, &returned, WSAEINVAL},
        {"not a socket", 12345, SIO_GET_INTERFACE_LIST, records, sizeof records, &returned,
         WSAENOTSOCK},
    };
    for (const Case& c : cases) {
        // Cleared for each row, since the first three expect the same code and a leftover one
        // would hide a call that sets none.
        SetLastError(0);
        EXPECT_EQ(
            WSAIoctl(c.socket, c.code, nullptr, 0, c.out, c.outSize, c.returned, nullptr, nullptr),
            SOCKET_ERROR)
            << c.what;
        EXPECT_EQ(WSAGetLastError(), c.error) << c.what;
    }
    // A socket with protocol information or a group is not made here.
    SetLastError(0);
    // The group, 1 here, is the only argument out of the ordinary.
    EXPECT_EQ(WSASocketA(AF_INET, SOCK_DGRAM, 0, nullptr, 1, 0), INVALID_SOCKET);
    EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
    // The byte counter of the ordinary control codes.
    ULONG pending = 7;
    EXPECT_EQ(
        WSAIoctl(s, FIONREAD, nullptr, 0, &pending, sizeof pending, &returned, nullptr, nullptr),
        0);
    EXPECT_EQ(pending, 0u);
    EXPECT_EQ(returned, sizeof(ULONG));
    EXPECT_EQ(closesocket(s), 0);
}

// A plain TEST without the fixture, so it relies on no start-up being left over from another test.
TEST(InterfaceListStartup, NeedsWinsockStarted) {
    DWORD returned = 0;
    INTERFACE_INFO records[20];
    SetLastError(0);
    // No socket was opened, so 3 is only a number. The start-up check has to come before the
    // socket is looked up, or the error would be WSAENOTSOCK.
    EXPECT_EQ(WSAIoctl(3, SIO_GET_INTERFACE_LIST, nullptr, 0, records, sizeof records, &returned,
                       nullptr, nullptr),
              SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
}

}  // namespace
