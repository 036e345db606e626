// The emulated printer's Wi-Fi module: one thread that follows the record through
// the network and IP configurations on the layer's clock, then listens on the
// printing port of the printer's own loopback address and serves its connections
// as the TCP connection does, one at a time.
#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

#include "PhotoPrinter.h"
#include "WifiLink.h"
#include "machine/Clock.h"
#include "machine/EmulatedHosts.h"

namespace emu {
namespace {

constexpr size_t kKeptStatuses = 64;
// The longest real wait between two looks at the clock, so that a change of its
// speed is followed soon.
constexpr int kMaxRealWaitMs = 100;

// The printing port at address, listening; -1 when it cannot be had.
int ListenAt(const std::string& address) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(kWifiPrintPort);
    if (inet_pton(AF_INET, address.c_str(), &addr.sin_addr) != 1) return -1;
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || listen(fd, 4) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

int RealWaitMs(uint64_t emulatedMs) {
    auto real = std::chrono::ceil<std::chrono::milliseconds>(plat::ClockToReal(emulatedMs));
    return static_cast<int>(std::clamp<int64_t>(real.count(), 1, kMaxRealWaitMs));
}

}  // namespace

std::string PhotoPrinter::WifiAddress() const {
    if (!config_.wifi) return {};
    return config_.wifiAddress.empty() ? WifiAddressFor(config_.serial) : config_.wifiAddress;
}

std::vector<uint8_t> PhotoPrinter::WifiStatuses(uint32_t* changes) const {
    std::lock_guard lock(mutex_);
    if (changes) *changes = counters_.wifiChanges;
    return {wifiStatuses_.begin(), wifiStatuses_.end()};
}

bool PhotoPrinter::WaitForWifiStatus(uint8_t status, std::chrono::milliseconds timeout) {
    return WaitFor(timeout, [&] { return wifiStatus_ == status; });
}

bool PhotoPrinter::WaitForWifiChanges(uint32_t count, std::chrono::milliseconds timeout) {
    return WaitFor(timeout, [&] { return counters_.wifiChanges >= count; });
}

void PhotoPrinter::SetWifiStatusLocked(uint8_t status) {
    wifiStatus_ = status;
    counters_.wifiChanges++;
    wifiStatuses_.push_back(status);
    if (wifiStatuses_.size() > kKeptStatuses) wifiStatuses_.pop_front();
    changed_.notify_all();
}

void PhotoPrinter::RejoinLocked() {
    if (!config_.wifi) return;
    ++wifiGeneration_;
    wifiPhase_ = WifiPhase::Network;
    wifiSinceMs_ = plat::ClockNowMs();
    SetWifiStatusLocked(kWifiNetworkConfig);
    if (wifiPipe_[1] >= 0) {
        char b = 1;
        ssize_t ignored = write(wifiPipe_[1], &b, 1);  // a full pipe already wakes it
        (void)ignored;
    }
}

void PhotoPrinter::WifiLoop() {
    const std::string address = WifiAddress();
    int listenFd = -1;
    std::string name;       // the NetBIOS name given to the host table
    uint64_t joinedAs = 0;  // the record's generation the listener belongs to
    auto leave = [&] {
        if (listenFd >= 0) close(listenFd);
        listenFd = -1;
        if (!name.empty()) plat::net::RemoveEmulatedHost(name, address);
        name.clear();
    };
    for (;;) {
        WifiPhase phase;
        uint64_t generation = 0;
        NetworkRecordBytes record{};
        int timeoutMs = -1;
        bool due = false;
        {
            std::lock_guard lock(mutex_);
            if (stopping_) break;
            generation = wifiGeneration_;
            phase = wifiPhase_;
            record = networkRecord_;
            uint64_t now = plat::ClockNowMs();
            uint64_t length = phase == WifiPhase::Network ? kWifiNetworkConfigMs : kWifiIpConfigMs;
            uint64_t elapsed = now > wifiSinceMs_ ? now - wifiSinceMs_ : 0;
            if (phase != WifiPhase::Idle) {
                due = elapsed >= length;
                if (!due) timeoutMs = RealWaitMs(length - elapsed);
            }
        }
        // A listener of an earlier record goes before anything else.
        if (listenFd >= 0 && joinedAs != generation) leave();
        if (due) {
            uint8_t status = kWifiReady;
            if (phase == WifiPhase::Network) {
                status = JoinStatus(record, plat::wlan::AccessPoints());
            } else {
                leave();
                listenFd = ListenAt(address);
                if (listenFd < 0) {
                    status = kWifiSystemError;
                } else {
                    joinedAs = generation;
                    std::string wanted = RecordNetbiosName2(record);
                    // A name the table refuses leaves the printer reachable by address.
                    if (plat::net::AddEmulatedHost(wanted, address)) name = wanted;
                }
            }
            std::lock_guard lock(mutex_);
            if (wifiGeneration_ != generation) continue;  // the record changed meanwhile
            wifiPhase_ = status == kWifiIpConfig ? WifiPhase::Ip : WifiPhase::Idle;
            wifiSinceMs_ = plat::ClockNowMs();
            SetWifiStatusLocked(status);
            continue;
        }
        pollfd fds[3] = {
            {wakePipe_[0], POLLIN, 0}, {wifiPipe_[0], POLLIN, 0}, {listenFd, POLLIN, 0}};
        if (poll(fds, listenFd >= 0 ? 3 : 2, timeoutMs) < 0 && errno != EINTR) break;
        if (fds[0].revents != 0) break;
        if (fds[1].revents & POLLIN) {
            char drain[64];
            while (read(wifiPipe_[0], drain, sizeof drain) > 0) {
            }
        }
        if (listenFd >= 0 && (fds[2].revents & POLLIN)) {
            int fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) ServeConnection(fd, "tcp");
        }
    }
    leave();
}

}  // namespace emu
