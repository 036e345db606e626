/*
 * Plays the printer's side of one TCP exchange on a thread of its own. The ScriptedPrinter
 * constructor opens the listening socket and a stop pipe before it starts the thread, so the port
 * is known at once. The thread accepts one client, gathers its request, stores it under the lock
 * for the test to read, sends what the case builds from the echo line, and closes or waits as the
 * Act says. The destructor writes to the pipe to end a wait, joins the thread, and only then
 * closes the descriptors.
 */
#include "LanScriptedPrinter.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <mutex>
#include <thread>
#include "TextPatterns.h"

namespace agent_test {

namespace {

const std::string kUel = "\x1B%-12345X";

// The port is left at 0 for bind, so the system picks a free one, and getsockname reads it back.
int LoopbackSocket(bool listening, int* port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    if (listening) listen(fd, 2);
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    *port = ntohs(addr.sin_port);
    return fd;
}

}  // namespace

struct ScriptedPrinter::State {
    Act act;
    MakeReply reply;
    int fd = -1;
    int stop[2] = {-1, -1};
    int port = 0;
    mutable std::mutex lock;
    std::string request;
    std::thread thread;

    // Whether fd became readable before the test ended.
    bool Wait(int fd) const {
        pollfd fds[2] = {{fd, POLLIN, 0}, {stop[0], POLLIN, 0}};
        return poll(fds, 2, -1) > 0 && fds[1].revents == 0;
    }

    void Serve() {
        if (!Wait(fd)) return;
        int peer = accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (peer < 0) return;
        std::string got;
        char buffer[512];
        while (got.size() < 4096 && Wait(peer)) {
            ssize_t n = recv(peer, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            got.append(buffer, static_cast<size_t>(n));
            size_t first = got.find(kUel);
            // The request also opens with a UEL, so only a second one marks its end.
            if (first != std::string::npos && got.find(kUel, first + 1) != std::string::npos) break;
        }
        {
            // Stored before the reply or the close, so a client that has seen either finds the
            // request in place.
            std::lock_guard<std::mutex> guard(lock);
            request = got;
        }
        std::string echo;
        plat::testing::RegexSearch(got, "@PJL ECHO [^\r]*", &echo);
        if ((act == Act::Reply || act == Act::Hold) && reply) {
            std::string bytes = reply(echo);
            send(peer, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        }
        // Returns when the client closes, since end of stream counts as readable, or when the
        // destructor writes to the pipe.
        if (act == Act::Silent || act == Act::Hold) Wait(peer);
        close(peer);
    }
};

ScriptedPrinter::ScriptedPrinter(Act act, MakeReply reply) : state_(std::make_unique<State>()) {
    state_->act = act;
    state_->reply = std::move(reply);
    state_->fd = LoopbackSocket(true, &state_->port);
    if (pipe2(state_->stop, O_CLOEXEC) != 0) state_->stop[0] = state_->stop[1] = -1;
    // The thread uses a bare pointer to the state, which stays valid because the destructor joins
    // before state_ is freed.
    state_->thread = std::thread([s = state_.get()] { s->Serve(); });
}

ScriptedPrinter::~ScriptedPrinter() {
    if (write(state_->stop[1], "x", 1) < 0) {
        // The thread ends with its peer anyway.
    }
    state_->thread.join();
    for (int fd : {state_->fd, state_->stop[0], state_->stop[1]}) close(fd);
}

int ScriptedPrinter::Port() const { return state_->port; }

std::string ScriptedPrinter::Request() const {
    std::lock_guard<std::mutex> guard(state_->lock);
    return state_->request;
}

RefusingPort::RefusingPort() { fd_ = LoopbackSocket(false, &port_); }
RefusingPort::~RefusingPort() { close(fd_); }

}  // namespace agent_test
