// The emulated LAN device's mail: it mails its reports by SMTP from its own
// loopback address to its host's mail server, and takes mail pushed to it on an
// SMTP port of its own, where it can be scripted to answer as a busy device, to
// refuse the mail, or to say nothing at all.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace emu {

// The host's mail port: "SMTPPort" under HKLM\keyPath in the machine root, or
// fallback when the value is missing.
int HostMailPort(const std::string& keyPath, int fallback);

struct DeviceReport {
    std::string from = "device@lan";  // the envelope's sender and recipient
    std::string to = "pc@lan";
    std::string mail;  // header lines, an empty line and the body
};

// Mails report from the device's address to port on the host (127.0.0.1 unless
// given). Gives the code
// of the server's answer to the mail's end, or of the first answer that is not
// the one awaited; -1 with the reason when the exchange breaks off or a reply
// takes longer than timeoutMs.
int MailReport(const std::string& deviceAddress, int port, const DeviceReport& report,
               int timeoutMs, std::string* error, const std::string& host = "127.0.0.1");

// How the device answers a mail pushed to it.
enum class MailboxMode {
    kAccept,     // takes the mail
    kSaturated,  // answers the sender with "421 saturation"
    kRefuse,     // refuses the recipient with 550
    kSilent,     // takes the connection and never says a word
};

struct ReceivedMail {
    std::string peer;  // the sender's IPv4 address
    std::string from;  // the envelope, as given in MAIL FROM and RCPT TO
    std::string to;
    std::string mail;  // with its dots unstuffed, lines ending in CR LF
};

class DeviceMailbox {
public:
    DeviceMailbox() = default;
    DeviceMailbox(const DeviceMailbox&) = delete;
    DeviceMailbox& operator=(const DeviceMailbox&) = delete;
    ~DeviceMailbox();

    // Listens on address:port (0 takes a free one) and answers on a thread of its
    // own, one connection at a time; false with the reason otherwise.
    bool Start(const std::string& address, int port, std::string* error);
    void Stop();
    int Port() const { return port_; }
    void SetMode(MailboxMode mode);

    // Waits until count mails have arrived or timeoutMs has passed; the mails
    // taken so far.
    std::vector<ReceivedMail> WaitForMails(size_t count, int timeoutMs);

    // The longest line the device takes, and the most it keeps of one mail: a
    // sender going past either is answered with an error and let go.
    static constexpr size_t kMaxLine = 1000;
    static constexpr size_t kMaxMail = 4 * 1024 * 1024;

private:
    void Run();
    void Serve(int fd, const std::string& peer);

    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable arrived_;
    int current_ = -1;  // the connection being served
    bool stopping_ = false;
    MailboxMode mode_ = MailboxMode::kAccept;
    std::vector<ReceivedMail> mails_;
};

}  // namespace emu
