// A mail server that follows a script on a loopback socket: it accepts one
// connection, says and hears what the script tells it, then hears every line the
// client still sends until the client closes.
#pragma once

#include <winsock2.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace mailtest {

struct PeerStep {
    enum Kind { kSay, kHear, kStall, kClose };
    Kind kind;
    std::string text;  // what to say (kSay)
};

inline PeerStep Say(std::string text) { return {PeerStep::kSay, std::move(text)}; }
// Hears one line (up to its CR LF).
inline PeerStep Hear() { return {PeerStep::kHear, {}}; }
// Closes the connection at once, hearing nothing more.
inline PeerStep Close() { return {PeerStep::kClose, {}}; }
// Reads nothing more until Release.
inline PeerStep Stall() { return {PeerStep::kStall, {}}; }

class ScriptedMailPeer {
public:
    explicit ScriptedMailPeer(std::vector<PeerStep> script);
    ~ScriptedMailPeer();
    ScriptedMailPeer(const ScriptedMailPeer&) = delete;
    ScriptedMailPeer& operator=(const ScriptedMailPeer&) = delete;

    int Port() const { return port_; }
    // Ends a Stall step.
    void Release();
    // Waits for the client to close, then gives every line heard, without CR LF.
    const std::vector<std::string>& Heard();

private:
    void Run(std::vector<PeerStep> script);
    bool ReadLine(SOCKET s, std::string* line);

    SOCKET listener_ = INVALID_SOCKET;
    int port_ = 0;
    std::string input_;
    std::vector<std::string> heard_;
    std::thread thread_;
    std::mutex lock_;
    std::condition_variable released_;
    bool release_ = false;
};

}  // namespace mailtest
