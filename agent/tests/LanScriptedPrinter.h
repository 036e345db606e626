// A scripted LAN printer for the tests: a real TCP listener on loopback that
// reads one job-language request (up to its second UEL) and answers with the bytes
// a case builds from the request's echo line (then closes or holds the
// connection), closes at once, or stays silent until the client goes. Kept apart from the Windows
// headers (POSIX sockets).
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace agent_test {

// Reply closes after the reply; Hold keeps the connection open after it.
enum class Act { Reply, Hold, Close, Silent };

class ScriptedPrinter {
public:
    using MakeReply = std::function<std::string(const std::string& echoLine)>;

    ScriptedPrinter(Act act, MakeReply reply);
    ~ScriptedPrinter();
    ScriptedPrinter(const ScriptedPrinter&) = delete;
    ScriptedPrinter& operator=(const ScriptedPrinter&) = delete;

    int Port() const;
    // The request's bytes, once the exchange is over.
    std::string Request() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// A loopback port that is bound but not listening: connections to it are refused.
class RefusingPort {
public:
    RefusingPort();
    ~RefusingPort();
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;
    int Port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

}  // namespace agent_test
