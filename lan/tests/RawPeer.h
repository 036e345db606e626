// A listener on port 80 of its own loopback address that takes one connection,
// reads the request's head, sends the given bytes and closes: answers no web
// server sends. Where port 80 cannot be had (a normal user, or the port is
// taken), it listens on a free port of the same address and records it in the
// machine root, as the emulated LAN device does, so requests for port 80 reach it.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "LanPortRecord.h"

class RawPeer {
public:
    static constexpr int kAcceptWaitMs = 20000;

    explicit RawPeer(const std::string& address) : address_(address) {
        fd_ = Listen(80);
        if (fd_ < 0) {
            fd_ = Listen(0);
            sockaddr_in bound{};
            socklen_t size = sizeof bound;
            recorded_ = fd_ >= 0 &&
                        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&bound), &size) == 0 &&
                        plat::WriteLanPortRecord(address_, ntohs(bound.sin_port));
        }
        bound_ = fd_ >= 0 && (recorded_ || Port() == 80);
    }
    ~RawPeer() {
        if (thread_.joinable()) thread_.join();
        if (recorded_) plat::RemoveLanPortRecord(address_);
        if (fd_ >= 0) ::close(fd_);
    }
    RawPeer(const RawPeer&) = delete;
    RawPeer& operator=(const RawPeer&) = delete;

    bool Bound() const { return bound_; }
    int Port() const {
        sockaddr_in bound{};
        socklen_t size = sizeof bound;
        if (fd_ < 0 || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&bound), &size) != 0)
            return 0;
        return ntohs(bound.sin_port);
    }
    void Answer(std::string bytes) {
        thread_ = std::thread([this, bytes = std::move(bytes)] {
            // A request that never comes fails the test instead of hanging it.
            pollfd waiting{fd_, POLLIN, 0};
            if (::poll(&waiting, 1, kAcceptWaitMs) != 1) return;
            const int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0) return;
            std::string head;
            char ch;
            while (head.find("\r\n\r\n") == std::string::npos && ::recv(c, &ch, 1, 0) == 1)
                head += ch;
            ::send(c, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            ::close(c);
        });
    }

private:
    // A listening socket on port of the peer's address; -1 when it cannot be had.
    int Listen(int port) const {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (fd < 0) return -1;
        const int on = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        ::inet_pton(AF_INET, address_.c_str(), &a.sin_addr);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 4) != 0) {
            ::close(fd);
            return -1;
        }
        return fd;
    }

    std::string address_;
    int fd_ = -1;
    bool bound_ = false;
    bool recorded_ = false;  // the port is in the machine root's record
    std::thread thread_;
};
