/*
 * Plays the server side of a mail conversation on a thread of its own. The constructor binds and
 * listens before it starts that thread, so a client can connect as soon as the port is known. Run
 * then takes one connection and walks the steps in order, while ReadLine cuts lines out of the
 * bytes gathered in input_. The lines go into heard_ without a lock, so Heard joins the thread
 * before handing them out. A call made while the client is still connected can therefore wait
 * until a receive time-out ends the thread.
 */
#include "ScriptedMailPeer.h"

#include <chrono>

namespace mailtest {

ScriptedMailPeer::ScriptedMailPeer(std::vector<PeerStep> script) {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof address;
    // The port in address is still zero, so bind picks a free one and getsockname reads it back.
    // On failure Port stays 0 and no thread starts.
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener_, 1) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return;
    port_ = ntohs(address.sin_port);
    thread_ = std::thread(&ScriptedMailPeer::Run, this, std::move(script));
}

ScriptedMailPeer::~ScriptedMailPeer() {
    if (thread_.joinable()) thread_.join();
    if (listener_ != INVALID_SOCKET) closesocket(listener_);
    WSACleanup();
}

void ScriptedMailPeer::Release() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        release_ = true;
    }
    released_.notify_all();
}

const std::vector<std::string>& ScriptedMailPeer::Heard() {
    if (thread_.joinable()) thread_.join();
    return heard_;
}

bool ScriptedMailPeer::ReadLine(SOCKET s, std::string* line) {
    for (;;) {
        size_t end = input_.find("\r\n");
        if (end != std::string::npos) {
            *line = input_.substr(0, end);
            // Bytes after the CR LF stay for the next call: "A\r\nB" gives "A" and leaves "B".
            input_.erase(0, end + 2);
            return true;
        }
        char buffer[512];
        int n = recv(s, buffer, sizeof buffer, 0);
        if (n <= 0) return false;
        input_.append(buffer, n);
    }
}

void ScriptedMailPeer::Run(std::vector<PeerStep> script) {
    // A client that never comes (its test failed before) does not hold the peer.
    fd_set ready;
    FD_ZERO(&ready);
    FD_SET(listener_, &ready);
    TIMEVAL wait = {120, 0};
    if (select(0, &ready, nullptr, nullptr, &wait) != 1) return;
    SOCKET s = accept(listener_, nullptr, nullptr);
    if (s == INVALID_SOCKET) return;
    // Each thing said leaves in its own segment, and a client that stops talking
    // does not hold the peer for ever.
    BOOL noDelay = TRUE;
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay),
               sizeof noDelay);
    DWORD timeout = 120000;
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
    for (const PeerStep& step : script) {
        if (step.kind == PeerStep::kSay) {
            size_t sent = 0;
            // send may take only part of the text, so the rest is offered again.
            while (sent < step.text.size()) {
                int n =
                    send(s, step.text.data() + sent, static_cast<int>(step.text.size() - sent), 0);
                if (n <= 0) break;
                sent += n;
            }
        } else if (step.kind == PeerStep::kClose) {
            closesocket(s);
            return;
        } else if (step.kind == PeerStep::kStall) {
            std::unique_lock<std::mutex> hold(lock_);
            // The flag is tested before waiting, so a Release that came earlier still counts. It
            // is never reset, so later stalls pass at once.
            released_.wait_for(hold, std::chrono::seconds(120), [&] { return release_; });
        } else {
            std::string line;
            if (!ReadLine(s, &line)) break;
            heard_.push_back(line);
        }
    }
    for (std::string line; ReadLine(s, &line);) heard_.push_back(line);
    closesocket(s);
}

}  // namespace mailtest
