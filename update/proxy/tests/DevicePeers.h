// The device's side of the emulated drivers in channel tests: a firmware-update
// device on its framed socket, a USB printer's control requests, and the trace
// log the channels write to.
#pragma once

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <machine/Devices.h>
#include <machine/Trace.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace peers {

using Bytes = std::vector<uint8_t>;
// A host that stays silent for this long fails the call that waits for it, where a blocking read
// or accept would hang the test.
constexpr int kPeerWaitMs = 10000;

// A socket file left at the path would make bind fail, so it is unlinked first. Zeroing the
// address and copying at most one byte less than sun_path holds keeps the path terminated. A
// failed bind or listen gives -1, which the peers report through Listening().
inline int Listen(const std::string& path) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    unlink(path.c_str());
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(fd, 8) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// A stream socket may hand over fewer bytes than asked for, so the loop advances until n is used
// up. The time limit covers each wait, not the whole transfer. A closed connection or an error
// gives false; n of zero succeeds without touching the socket.
inline bool ReadExactly(int fd, uint8_t* to, size_t n) {
    while (n > 0) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, kPeerWaitMs) != 1) return false;
        ssize_t got = read(fd, to, n);
        if (got <= 0) return false;
        to += got;
        n -= static_cast<size_t>(got);
    }
    return true;
}

// A firmware-update device: takes the host's connection and speaks frames.
class UpdateDevicePeer {
public:
    explicit UpdateDevicePeer(std::string port) : path_(plat::UpdateDeviceSocketPath(port)) {
        listener_ = Listen(path_);
    }
    ~UpdateDevicePeer() {
        Hangup();
        if (listener_ >= 0) close(listener_);
        unlink(path_.c_str());
    }
    UpdateDevicePeer(const UpdateDevicePeer&) = delete;
    UpdateDevicePeer& operator=(const UpdateDevicePeer&) = delete;

    bool Listening() const { return listener_ >= 0; }
    // Takes the host's next connection (made when the channel opens).
    bool Accept() {
        // The peer holds one connection at a time; closing the old one first keeps its descriptor
        // from being lost when fd_ is overwritten.
        Hangup();
        pollfd p{listener_, POLLIN, 0};
        if (poll(&p, 1, kPeerWaitMs) != 1) return false;
        fd_ = accept(listener_, nullptr, nullptr);
        return fd_ >= 0;
    }
    void Hangup() {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }
    // A frame is a four-byte length, low byte first, followed by the bytes: 300 bytes (0x12C) get
    // the header 2C 01 00 00.
    bool Send(const Bytes& bytes) {
        auto n = static_cast<uint32_t>(bytes.size());
        Bytes frame = {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)};
        frame.insert(frame.end(), bytes.begin(), bytes.end());
        return write(fd_, frame.data(), frame.size()) == static_cast<ssize_t>(frame.size());
    }
    // The next frame the host wrote; false when none came in time.
    bool Receive(Bytes* frame) {
        uint8_t header[4];
        if (!ReadExactly(fd_, header, 4)) return false;
        uint32_t n = header[0] | header[1] << 8 | header[2] << 16 | uint32_t(header[3]) << 24;
        frame->assign(n, 0);
        return ReadExactly(fd_, frame->data(), n);
    }

private:
    std::string path_;
    int listener_ = -1;
    int fd_ = -1;
};

// A USB printer's control requests: each request's setup packet (and data) goes
// to the handler, whose answer (taken or stalled, and the bytes) goes back.
class UsbControlPeer {
public:
    struct Answer {
        bool stall = false;
        Bytes bytes;
    };
    using Handler = std::function<Answer(const uint8_t* setup, const Bytes& data)>;

    // The thread starts in the body, when the members Serve uses are already built. The handler
    // runs on that thread, so state it shares with the test needs synchronisation.
    UsbControlPeer(std::string port, Handler handler)
        : path_(plat::UsbControlSocketPath(port)), handler_(std::move(handler)) {
        listener_ = Listen(path_);
        if (listener_ >= 0) server_ = std::thread([this] { Serve(); });
    }
    ~UsbControlPeer() {
        // The flag ends Serve at the top of its next pass. The join comes before the close because
        // the thread still polls the listener until then.
        stop_ = true;
        if (server_.joinable()) server_.join();
        if (listener_ >= 0) close(listener_);
        unlink(path_.c_str());
    }
    UsbControlPeer(const UsbControlPeer&) = delete;
    UsbControlPeer& operator=(const UsbControlPeer&) = delete;
    bool Listening() const { return listener_ >= 0; }

private:
    void Serve() {
        std::vector<int> clients;
        while (!stop_) {
            std::vector<pollfd> p{{listener_, POLLIN, 0}};
            for (int c : clients) p.push_back({c, POLLIN, 0});
            if (poll(p.data(), p.size(), 50) <= 0) continue;
            if (p[0].revents & POLLIN) {
                int c = accept(listener_, nullptr, nullptr);
                if (c >= 0) clients.push_back(c);
            }
            // This walks the poll snapshot and not clients, because a failed ServeOne removes an
            // entry from clients. A connection accepted in this pass is first polled in the next
            // one.
            for (size_t i = 1; i < p.size(); ++i) {
                if (!p[i].revents) continue;
                int c = p[i].fd;
                if (!ServeOne(c)) {
                    close(c);
                    clients.erase(std::find(clients.begin(), clients.end(), c));
                }
            }
        }
        for (int c : clients) close(c);
    }
    bool ServeOne(int c) {
        uint8_t setup[plat::kUsbSetupSize];
        if (!ReadExactly(c, setup, sizeof setup)) return false;
        // In a USB setup packet bytes 6 and 7 hold the data length, low byte first, and the top
        // bit of byte 0 means device to host. Data follows the packet only in the other direction.
        size_t length = setup[6] | setup[7] << 8;
        Bytes data;
        if (!(setup[0] & 0x80) && length) {
            data.resize(length);
            if (!ReadExactly(c, data.data(), length)) return false;
        }
        Answer answer = handler_(setup, data);
        // A device may not return more than the host asked for, so 64 bytes for a request of 8 are
        // cut to 8. Host-to-device requests get a status without bytes.
        if (setup[0] & 0x80 && answer.bytes.size() > length) answer.bytes.resize(length);
        if (!(setup[0] & 0x80)) answer.bytes.clear();
        auto n = static_cast<uint16_t>(answer.bytes.size());
        Bytes reply = {answer.stall ? plat::kUsbAnswerStall : plat::kUsbAnswerOk, uint8_t(n),
                       uint8_t(n >> 8)};
        if (!answer.stall)
            reply.insert(reply.end(), answer.bytes.begin(), answer.bytes.end());
        else
            reply[1] = reply[2] = 0;
        return write(c, reply.data(), reply.size()) == static_cast<ssize_t>(reply.size());
    }

    std::string path_;
    Handler handler_;
    int listener_ = -1;
    std::atomic<bool> stop_{false};
    std::thread server_;
};

// The lines of the machine's trace log written since the last call.
class TraceLog {
public:
    TraceLog() { Take(); }
    // Reads the whole log and returns what lies behind seen_: after 100 bytes, a log of 130 yields
    // the last 30. The constructor calls it to skip earlier lines. A log that did not grow yields
    // an empty string.
    std::string Take() {
        std::ifstream in(plat::TraceLogPath());
        std::stringstream all;
        all << in.rdbuf();
        std::string text = all.str();
        std::string fresh = text.size() > seen_ ? text.substr(seen_) : std::string();
        seen_ = text.size();
        return fresh;
    }

private:
    size_t seen_ = 0;
};

}  // namespace peers
