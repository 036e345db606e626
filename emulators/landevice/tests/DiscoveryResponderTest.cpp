// The emulated device's discovery side against a plain UDP peer on loopback.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DiscoveryResponder.h"

namespace {

using Bytes = std::vector<uint8_t>;

sockaddr_in At(const char* address, int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, address, &a.sin_addr);
    return a;
}

// A UDP peer on 127.0.0.1 that waits at most 10 s for a datagram.
class Peer {
public:
    Peer() {
        fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in a = At("127.0.0.1", 0);
        // Binding at once fixes the port before anything is sent, so Port() can be given to a
        // device that is to send first.
        bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
    ~Peer() { close(fd_); }
    int Port() const {
        sockaddr_in a{};
        socklen_t len = sizeof a;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        return ntohs(a.sin_port);
    }
    void Send(const Bytes& b, const char* to, int port) {
        sockaddr_in a = At(to, port);
        sendto(fd_, b.data(), b.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
    // Empty bytes stand for a timeout, an error or an empty datagram alike. The sender's address
    // is written only once a datagram was waited for successfully.
    Bytes Receive(std::string* from = nullptr) {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, 10000) != 1) return {};
        // Far larger than the 84-byte record, so an answer that is somewhat too long shows up as a
        // difference instead of being cut to the right length.
        uint8_t buf[256];
        sockaddr_in a{};
        socklen_t len = sizeof a;
        ssize_t n = recvfrom(fd_, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&a), &len);
        if (from) *from = inet_ntoa(a.sin_addr);
        return n > 0 ? Bytes(buf, buf + n) : Bytes();
    }
    // Sees only what has already arrived, and takes a waiting datagram off the queue, so it means
    // something only after an answer that would have come later.
    bool Idle() {
        uint8_t b;
        return recv(fd_, &b, 1, MSG_DONTWAIT) < 0;
    }

private:
    int fd_ = -1;
};

emu::LanDeviceIdentity Identity() {
    emu::LanDeviceIdentity id;
    id.deviceType = 0x0203;
    id.serialNumber = "SN-0042";
    // The explicit length is needed because the first byte is zero: built from the bare literal,
    // the string would be empty.
    id.ieeeAddress = std::string("\x00\x80\x92\x11\x22\x33", 6);
    id.mnemo = "Lobby";
    id.registered = true;
    id.netBiosName1 = "LOBBYDEV";
    id.netBiosName2 = "WORKGROUP";
    return id;
}

TEST(DiscoveryResponder, TheIdentityRecordLaysOutEveryField) {
    Bytes r = emu::IdentityRecord(Identity(), "127.0.0.71");
    // Starting from zeros also checks the padding. The serial number, for example, fills bytes 6
    // to 12, and 13 to 20 must stay zero up to the hardware address at 21.
    Bytes expected(84, 0);
    expected[0] = 2;
    expected[1] = 3;
    // The type 0x0203 is laid out low byte first: 0x03, then 0x02. Its two bytes differ, so a
    // swapped order would show.
    expected[4] = 0x03;
    expected[5] = 0x02;
    std::string serial = "SN-0042";
    std::copy(serial.begin(), serial.end(), expected.begin() + 6);
    Bytes mac = {0x00, 0x80, 0x92, 0x11, 0x22, 0x33};
    std::copy(mac.begin(), mac.end(), expected.begin() + 21);
    Bytes ip = {127, 0, 0, 71};
    std::copy(ip.begin(), ip.end(), expected.begin() + 27);
    std::string mnemo = "Lobby", nb1 = "LOBBYDEV", nb2 = "WORKGROUP";
    std::copy(mnemo.begin(), mnemo.end(), expected.begin() + 31);
    expected[51] = 1;
    std::copy(nb1.begin(), nb1.end(), expected.begin() + 52);
    // The second name starts 16 bytes after the first, and its own 16 bytes end the record at 84.
    std::copy(nb2.begin(), nb2.end(), expected.begin() + 68);
    EXPECT_EQ(r, expected);
}

TEST(DiscoveryResponder, AnswersDiscoveryAndHelloAndAnnounces) {
    emu::DiscoveryConfig config;
    config.address = "127.0.0.71";
    config.identity = Identity();
    emu::DiscoveryResponder device(config);
    std::string error;
    ASSERT_TRUE(device.Start(&error)) << error;
    Peer peer;
    const Bytes expected = emu::IdentityRecord(Identity(), "127.0.0.71");
    struct Case {
        Bytes request;
        bool answered;
    } cases[] = {
        {Bytes(24, ' '), false},                            // not a request of the device's
        {Bytes{1, 2, ' ', ' '}, false},                     // an unknown type
        {Bytes{1, 1, ' ', ' ', 'P', 'C', 0, 0}, true},      // discovery
        {Bytes{1, 3, ' ', ' ', 'P', 'C', ' ', ' '}, true},  // hello
    };
    for (const Case& c : cases) {
        // The config names no port; requests go to 1001, where the device listens.
        peer.Send(c.request, "127.0.0.71", 1001);
        // Waiting here would cost Receive's full 10 seconds. A wrong answer would instead queue up
        // ahead of the next right one and leave an extra datagram for Idle().
        if (!c.answered) continue;
        std::string from;
        EXPECT_EQ(peer.Receive(&from), expected);
        // The answer must leave from the device's own address, not from the default loopback one.
        EXPECT_EQ(from, "127.0.0.71");
        // Requests are answered in turn: the ignored ones before have been seen.
        EXPECT_TRUE(peer.Idle());
    }
    // The device records the two requests it ignored as well as the two it answered.
    ASSERT_EQ(device.Requests().size(), 4u);
    EXPECT_EQ(device.Requests()[3], cases[3].request);

    // The announcement is the same record sent unasked, to an address and port the caller picks.
    ASSERT_TRUE(device.Announce("127.0.0.1", peer.Port()));
    EXPECT_EQ(peer.Receive(), expected);
}

}  // namespace
