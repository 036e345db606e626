// A printer's far end for the port monitor and runner tests: a listener (a Unix
// socket at <root>/devices/PORT.sock, or TCP on 127.0.0.1 with a free port) whose
// thread takes connections one after another, answers each with a fixed reply,
// and records what it receives until the connection ends.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "machine/Root.h"

// Plays the receiving printer in-process, so that a test can compare the bytes that left the
// spooler. The factories bind and listen before the thread starts, so a peer can connect as soon
// as one of them returns. Run then serves one connection at a time, and in Normal mode sends the
// reply and gathers bytes until the peer ends. Finished sessions go into `sessions_` under
// `mutex_`, where WaitSessions and Sessions read them. A byte in the wake pipe ends the thread's
// waits at destruction.
class FakeDevice {
public:
    enum class Mode {
        Normal,       // reply, then read until the peer ends
        CloseAtOnce,  // accept and close: a broken connection
        NoRead,       // accept and never read: the peer's buffers fill up
    };

    static std::unique_ptr<FakeDevice> Usb(const std::string& port, Mode mode = Mode::Normal) {
        std::string folder = plat::RootPath() + "/devices";
        std::filesystem::create_directories(folder);
        std::string path = folder + "/" + port + ".sock";
        // A socket file left by an earlier run would make bind fail with "address in use".
        unlink(path.c_str());
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::strncpy(a.sun_path, path.c_str(), sizeof a.sun_path - 1);
        if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 4) != 0) {
            close(fd);
            return nullptr;
        }
        return std::unique_ptr<FakeDevice>(new FakeDevice(fd, mode, path, 0));
    }

    static std::unique_ptr<FakeDevice> Tcp(Mode mode = Mode::Normal) {
        int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int one = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        // The port in `a` is still 0, which lets the system pick a free one; getsockname then
        // writes the chosen port back into `a`.
        if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 4) != 0 ||
            getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size) != 0) {
            close(fd);
            return nullptr;
        }
        return std::unique_ptr<FakeDevice>(new FakeDevice(fd, mode, {}, ntohs(a.sin_port)));
    }

    ~FakeDevice() {
        char c = 0;
        (void)!write(wake_[1], &c, 1);
        // The thread uses the listener and the pipe until it returns, so it is joined before they
        // are closed.
        thread_.join();
        close(listen_);
        close(wake_[0]);
        close(wake_[1]);
        if (!path_.empty()) unlink(path_.c_str());
    }

    unsigned short Port() const { return port_; }
    // The reply is copied when a Normal connection is accepted, so a change reaches later
    // connections and not the one being served.
    void SetReply(std::string reply) {
        std::lock_guard<std::mutex> guard(mutex_);
        reply_ = std::move(reply);
    }

    // Waits until `count` connections have ended; false after 20 s.
    bool WaitSessions(size_t count) {
        std::unique_lock<std::mutex> lock(mutex_);
        // Sessions are never removed, so `count` is the total since construction, not the number
        // of new ones.
        return changed_.wait_for(lock, std::chrono::seconds(20),
                                 [&] { return sessions_.size() >= count; });
    }
    // What each ended connection carried, in order.
    std::vector<std::string> Sessions() {
        std::lock_guard<std::mutex> guard(mutex_);
        return sessions_;
    }

private:
    FakeDevice(int fd, Mode mode, std::string path, unsigned short port)
        : listen_(fd), mode_(mode), path_(std::move(path)), port_(port) {
        if (pipe(wake_) != 0) wake_[0] = wake_[1] = -1;
        // Started last, once the pipe and the other members that Run uses are set up.
        thread_ = std::thread([this] { Run(); });
    }

    // False when the test is ending.
    bool WaitReadable(int fd) {
        pollfd p[2] = {{fd, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        while (poll(p, 2, -1) < 0) {
        }
        // Nobody reads the wake byte, so once written it stays visible to later calls. It also
        // wins over data waiting on `fd`.
        return !(p[1].revents & POLLIN);
    }

    void Run() {
        for (;;) {
            if (!WaitReadable(listen_)) return;
            int c = accept(listen_, nullptr, nullptr);
            if (c < 0) continue;
            std::string got;
            if (mode_ == Mode::CloseAtOnce) {
                // The connection still counts: an empty session is recorded below.
                close(c);
            } else if (mode_ == Mode::NoRead) {
                // Only the destructor ends this wait, so the mode serves a single connection and
                // records no session.
                WaitReadable(wake_[0]);
                close(c);
                return;
            } else {
                std::string reply;
                {
                    std::lock_guard<std::mutex> guard(mutex_);
                    reply = reply_;
                }
                // Without MSG_NOSIGNAL, a peer that has already closed could end the test process
                // with SIGPIPE.
                if (!reply.empty()) (void)!send(c, reply.data(), reply.size(), MSG_NOSIGNAL);
                char buf[65536];
                for (;;) {
                    if (!WaitReadable(c)) {
                        close(c);
                        return;
                    }
                    ssize_t n = recv(c, buf, sizeof buf, 0);
                    // An orderly end (0) and an error (negative) both finish the session, keeping
                    // what arrived before.
                    if (n <= 0) break;
                    got.append(buf, static_cast<size_t>(n));
                }
                close(c);
            }
            {
                std::lock_guard<std::mutex> guard(mutex_);
                sessions_.push_back(std::move(got));
            }
            changed_.notify_all();
        }
    }

    int listen_;
    Mode mode_;
    std::string path_;
    unsigned short port_;
    int wake_[2] = {-1, -1};
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string reply_;
    std::vector<std::string> sessions_;
    std::thread thread_;
};
