// The emulated LAN device's discovery side: on UDP port 1001 of its loopback
// address it answers a discovery request (type 1) and a hello request (type 3)
// with its 84-byte identity record, and it can announce itself by sending that
// record to port 999 of an address. Joined to an emulated adapter's network, it
// also hears the broadcasts a program sends there.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace emu {

// The identity fields the device answers with.
struct LanDeviceIdentity {
    uint16_t deviceType = 0;
    std::string serialNumber;  // at most 15 bytes are sent
    std::string ieeeAddress;   // the six address bytes (at most 6 are sent)
    // The address the record gives, dotted; empty: the device's loopback address.
    std::string ip;
    std::string mnemo;  // at most 20 bytes
    bool registered = false;
    std::string netBiosName1;  // at most 16 bytes each
    std::string netBiosName2;
};

struct DiscoveryConfig {
    std::string address = "127.0.0.2";
    int port = 1001;
    // The network number of the emulated adapter whose broadcasts the device hears
    // ("" for none).
    std::string network;
    LanDeviceIdentity identity;
    // Answers are sent with this many bytes: the record, cut or padded with zeros.
    size_t answerSize = 84;
    bool silent = false;  // requests are recorded but not answered
};

// The 84-byte record of an identity; ip is used when identity.ip is empty.
std::vector<uint8_t> IdentityRecord(const LanDeviceIdentity& identity, const std::string& ip);

class DiscoveryResponder {
public:
    explicit DiscoveryResponder(DiscoveryConfig config);
    DiscoveryResponder(const DiscoveryResponder&) = delete;
    DiscoveryResponder& operator=(const DiscoveryResponder&) = delete;
    ~DiscoveryResponder();

    // Binds address:port, joins the network and answers on a thread of its own;
    // false with the reason otherwise.
    bool Start(std::string* error);
    void Stop();

    // Sends the identity record from the device's address to to:port.
    bool Announce(const std::string& to, int port = 999);

    // The requests received so far, as their bytes.
    std::vector<std::vector<uint8_t>> Requests() const;
    const std::string& Address() const { return config_.address; }

private:
    void Serve();
    std::vector<uint8_t> Answer() const;

    DiscoveryConfig config_;
    int socket_ = -1;
    int wake_[2] = {-1, -1};
    bool joined_ = false;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<std::vector<uint8_t>> requests_;
};

}  // namespace emu
