// The emulated LAN device: a web service that serves XML pages over HTTP on a
// loopback address of its own, takes PUT and POST bodies, and can be scripted to
// answer a page with an error status, a redirection, late, or without end.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace emu {

struct LanDeviceConfig {
    std::string address = "127.0.0.2";
    // 0 takes a free port (the tests); the device's own is 80. A port other than 80
    // is recorded in the machine root for the address while the device serves.
    int port = 80;
};

// A PUT or POST as the device received it.
struct LanDeviceRequest {
    std::string method;
    std::string path;
    std::string body;
};

class LanDevice {
public:
    explicit LanDevice(LanDeviceConfig config);
    LanDevice(const LanDevice&) = delete;
    LanDevice& operator=(const LanDevice&) = delete;
    ~LanDevice();

    // Binds and serves on a thread of its own; false with the reason otherwise.
    bool Start(std::string* error);
    void Stop();
    int Port() const { return port_; }
    const std::string& Address() const { return config_.address; }

    // The page served at path; a PUT to a path replaces its page.
    void SetPage(const std::string& path, const std::string& xml);
    // path answers with the HTTP status (302 sends a Location to "/").
    void SetStatus(const std::string& path, int status);
    // path answers its page after delayMs (sooner when the device stops).
    void SetSlow(const std::string& path, int delayMs);
    // path answers with a body that never ends, until the peer goes away.
    void SetEndless(const std::string& path);

    std::vector<LanDeviceRequest> Received() const;

private:
    struct Script {
        int status = 0;
        int delayMs = 0;
        bool endless = false;
    };

    void Install();

    LanDeviceConfig config_;
    int port_ = 0;
    bool recorded_ = false;  // the port is in the machine root's record
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::condition_variable stopping_;
    bool stopped_ = false;
    std::map<std::string, std::string> pages_;
    std::map<std::string, Script> scripts_;
    std::vector<LanDeviceRequest> received_;
};

}  // namespace emu
