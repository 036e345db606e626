// A listener on port 9100 of one loopback address, where the printer answers its
// raw print jobs: the peer of the wizard's TCP check.
#pragma once

#include <afxsock.h>

#include <string>

#include "VerifIpPc.h"

namespace wizmora_test {

// A loopback address of the process `id` alone: 127.(77 + n).x.y, x and y from the
// id. Each n has its own range, so that address n of one process is never address
// m of another (processes started one after the other have neighbouring ids).
inline std::string LoopbackOf(unsigned id, unsigned n) {
    return "127." + std::to_string(77 + n % 50) + "." + std::to_string(id / 200 % 250 + 1) + "." +
           std::to_string(id % 200 + 1);
}
// Address n of this test process (0: where its printer answers; another n: where
// nothing does), so that test processes running side by side each have their own
// port 9100.
inline std::string ProcessLoopback(unsigned n = 0) {
    return LoopbackOf(static_cast<unsigned>(::GetCurrentProcessId()), n);
}

class PrinterPort {
public:
    explicit PrinterPort(const char* address) {
        AfxSocketInit();
        socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(CVerifIpPc::kPrinterPort);
        a.sin_addr.s_addr = inet_addr(address);
        listening_ = socket_ != INVALID_SOCKET &&
                     bind(socket_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
                     listen(socket_, SOMAXCONN) == 0;
    }
    ~PrinterPort() {
        if (socket_ != INVALID_SOCKET) closesocket(socket_);
    }
    PrinterPort(const PrinterPort&) = delete;
    PrinterPort& operator=(const PrinterPort&) = delete;

    bool Listening() const { return listening_; }
    // Whether a connection came in (it waits in the backlog after its peer closed).
    bool Accepted() {
        SOCKET peer = accept(socket_, nullptr, nullptr);
        if (peer == INVALID_SOCKET) return false;
        closesocket(peer);
        return true;
    }

private:
    SOCKET socket_ = INVALID_SOCKET;
    bool listening_ = false;
};

}  // namespace wizmora_test
