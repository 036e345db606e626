// A real mail server run as a second process for the length of a test: it stores
// every mail it accepts in a folder of its own, byte for byte.
#pragma once

#include <string>
#include <vector>

namespace mailtest {

class MailServerProcess {
public:
    // Starts the server on a free loopback port; Port() is 0 when it did not start.
    MailServerProcess();
    ~MailServerProcess();
    MailServerProcess(const MailServerProcess&) = delete;
    MailServerProcess& operator=(const MailServerProcess&) = delete;

    int Port() const { return port_; }
    // The text of the n-th mail received (from 1) and its envelope lines (sender,
    // then recipients); empty when there is none.
    std::string Mail(int n) const;
    std::vector<std::string> Envelope(int n) const;
    // How many mails were received.
    int Count() const;

private:
    int pid_ = -1;
    int port_ = 0;
    std::string folder_;
};

}  // namespace mailtest
