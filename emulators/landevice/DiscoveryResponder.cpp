/*
 * Answers discovery requests over UDP with a fixed-layout record built from the configuration.
 * Start binds the socket, opens a wake pipe, joins the emulated network if one is named, and only
 * then starts the thread on which Serve records and answers requests. Stop wakes and joins that
 * thread before it releases the rest. The recorded requests are shared under the mutex; the
 * configuration stays as constructed, so it is read without it.
 */
#include "DiscoveryResponder.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "machine/EmulatedLan.h"

namespace emu {
namespace {

constexpr size_t kRecordSize = 84;

// Copies at most size bytes and adds no terminator: a 20-byte mnemo fills its field, a shorter one
// leaves the record's zeros behind it. The caller keeps offset plus size within the record; the
// last field ends at 68 + 16 = 84.
void Put(std::vector<uint8_t>& record, size_t offset, size_t size, const std::string& text) {
    std::memcpy(record.data() + offset, text.data(), std::min(size, text.size()));
}

sockaddr_in At(const std::string& address, int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    ::inet_pton(AF_INET, address.c_str(), &a.sin_addr);
    return a;
}

}  // namespace

std::vector<uint8_t> IdentityRecord(const LanDeviceIdentity& identity, const std::string& ip) {
    std::vector<uint8_t> record(kRecordSize, 0);
    record[0] = 2;  // header: what the devices send; never read by the PC
    record[1] = 3;
    // Low byte first, unlike the IP address below: type 0x0102 goes out as 02 01.
    record[4] = static_cast<uint8_t>(identity.deviceType & 0xff);
    record[5] = static_cast<uint8_t>(identity.deviceType >> 8);
    Put(record, 6, 15, identity.serialNumber);
    Put(record, 21, 6, identity.ieeeAddress);
    in_addr a{};
    ::inet_pton(AF_INET, (identity.ip.empty() ? ip : identity.ip).c_str(), &a);
    std::memcpy(record.data() + 27, &a, 4);  // network order: most significant first
    Put(record, 31, 20, identity.mnemo);
    record[51] = identity.registered ? 1 : 0;
    Put(record, 52, 16, identity.netBiosName1);
    Put(record, 68, 16, identity.netBiosName2);
    return record;
}

DiscoveryResponder::DiscoveryResponder(DiscoveryConfig config) : config_(std::move(config)) {}

DiscoveryResponder::~DiscoveryResponder() { Stop(); }

bool DiscoveryResponder::Start(std::string* error) {
    socket_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a = At(config_.address, config_.port);
    if (socket_ < 0 || ::bind(socket_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        *error = "cannot bind " + config_.address + ":" + std::to_string(config_.port);
        Stop();
        return false;
    }
    if (::pipe2(wake_, O_CLOEXEC) != 0) {
        *error = "no pipe";
        Stop();
        return false;
    }
    if (!config_.network.empty()) {
        if (!plat::net::JoinEmulatedLan(config_.address, config_.network)) {
            *error = "cannot join " + config_.network;
            Stop();
            return false;
        }
        joined_ = true;
    }
    thread_ = std::thread([this] { Serve(); });
    return true;
}

// Also cleans up after a Start that failed halfway, and may be called twice, as each step checks
// what there is to undo. The join comes before the closing because Serve polls these descriptors
// until the wake byte arrives.
void DiscoveryResponder::Stop() {
    if (wake_[1] >= 0) {
        char c = 0;
        (void)!::write(wake_[1], &c, 1);
    }
    if (thread_.joinable()) thread_.join();
    if (joined_) plat::net::LeaveEmulatedLan(config_.address);
    joined_ = false;
    for (int* fd : {&socket_, &wake_[0], &wake_[1]}) {
        if (*fd >= 0) ::close(*fd);
        *fd = -1;
    }
}

std::vector<uint8_t> DiscoveryResponder::Answer() const {
    std::vector<uint8_t> record = IdentityRecord(config_.identity, config_.address);
    // With an answerSize of 40 the record ends after the first 9 bytes of the mnemo.
    record.resize(config_.answerSize, 0);
    return record;
}

// Uses the bound socket, so the datagram leaves from the device's own address and port. Before
// Start and after Stop socket_ is -1 and the result is false.
bool DiscoveryResponder::Announce(const std::string& to, int port) {
    std::vector<uint8_t> record = Answer();
    sockaddr_in a = At(to, port);
    return ::sendto(socket_, record.data(), record.size(), 0, reinterpret_cast<sockaddr*>(&a),
                    sizeof a) == static_cast<ssize_t>(record.size());
}

std::vector<std::vector<uint8_t>> DiscoveryResponder::Requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

void DiscoveryResponder::Serve() {
    for (;;) {
        pollfd fds[2] = {{socket_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) continue;
        if (fds[1].revents) return;
        uint8_t buf[512];
        sockaddr_in from{};
        socklen_t fromLen = sizeof from;
        // MSG_DONTWAIT because a datagram can be gone although poll reported it; a thread blocked
        // here would not see the wake pipe.
        ssize_t n = ::recvfrom(socket_, buf, sizeof buf, MSG_DONTWAIT,
                               reinterpret_cast<sockaddr*>(&from), &fromLen);
        if (n <= 0) continue;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Kept before the filter below, so Requests also shows what goes unanswered.
            requests_.emplace_back(buf, buf + n);
        }
        // 1 then 1 (discovery) or 3 (hello); anything else is not for the device.
        if (config_.silent || n < 2 || buf[0] != 1 || (buf[1] != 1 && buf[1] != 3)) continue;
        std::vector<uint8_t> record = Answer();
        ::sendto(socket_, record.data(), record.size(), 0, reinterpret_cast<sockaddr*>(&from),
                 fromLen);
    }
}

}  // namespace emu
