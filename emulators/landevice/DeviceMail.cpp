/*
 * Speaks both ends of a small SMTP exchange over IPv4: a function mails one report as a client,
 * and a mailbox takes mails in on a thread of its own. Both ends read CR LF lines through the same
 * buffered reader, and the leading dots doubled on sending are halved on receiving. The mailbox
 * serves one connection at a time, from accept to close, and appends each complete mail to a list
 * that waiting callers copy. One mutex guards that list, the mode, the stop flag and the
 * descriptor of the connection being served.
 */
#include "DeviceMail.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>

namespace emu {
namespace {

// The longest the device waits for a sender's next line before letting it go.
constexpr int kIdleMs = 60000;

sockaddr_in At(const std::string& address, int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    ::inet_pton(AF_INET, address.c_str(), &a.sin_addr);
    return a;
}

// Loops because send may take only part of the text. MSG_NOSIGNAL turns a closed peer into a plain
// false; without it SIGPIPE could end the process.
bool SendAll(int fd, const std::string& text) {
    for (size_t sent = 0; sent < text.size();) {
        const ssize_t n = ::send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

// Lines from a socket, each bounded, each awaited for at most a time-out.
class LineReader {
public:
    LineReader(int fd, int timeoutMs) : fd_(fd), timeoutMs_(timeoutMs) {}

    // false when the peer closes, falls silent or sends a line that is too long.
    bool Next(std::string* line) {
        for (;;) {
            const size_t end = input_.find("\r\n");
            if (end != std::string::npos) {
                // The bound also holds for a line that arrived whole, with its end, in one read.
                if (end > DeviceMailbox::kMaxLine) return false;
                line->assign(input_, 0, end);
                input_.erase(0, end + 2);
                return true;
            }
            // No line end yet: kMaxLine characters plus a CR whose LF is still on its way are the
            // most a permitted line can show here, hence the + 1.
            if (input_.size() > DeviceMailbox::kMaxLine + 1) return false;
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, timeoutMs_) <= 0) return false;
            char buffer[512];
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) return false;
            input_.append(buffer, static_cast<size_t>(n));
        }
    }

private:
    int fd_;
    int timeoutMs_;
    // Bytes received but not yet handed out. One read may bring several lines, so a connection
    // must keep the same reader to its end or lose them.
    std::string input_;
};

// The code of the next whole reply (its last line has no "-" after the code); -1
// when none comes or it has no code.
int Reply(LineReader& in) {
    std::string line;
    for (;;) {
        if (!in.Next(&line) || line.size() < 3) return -1;
        for (int i = 0; i < 3; ++i)
            if (line[i] < '0' || line[i] > '9') return -1;
        // A reply of "250-first" then "250 last" skips the first line and returns 250 from the
        // second.
        if (line.size() > 3 && line[3] == '-') continue;
        return std::stoi(line.substr(0, 3));
    }
}

// The mail's lines with CR LF ends and a doubled leading ".", then the end mark.
std::string Stuffed(const std::string& mail) {
    std::string out;
    size_t start = 0;
    while (start < mail.size()) {
        size_t end = mail.find('\n', start);
        // A last line without a line feed runs to the end of the text; start then passes the size
        // and the loop stops.
        if (end == std::string::npos) end = mail.size();
        std::string line = mail.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] == '.') out += '.';
        out += line + "\r\n";
        start = end + 1;
    }
    return out + ".\r\n";
}

// The address between "<" and ">" of an envelope command, or its argument as is.
std::string Envelope(const std::string& line) {
    const size_t colon = line.find(':');
    std::string value = colon == std::string::npos ? std::string() : line.substr(colon + 1);
    const size_t open = value.find('<');
    const size_t close = value.find('>', open == std::string::npos ? 0 : open);
    if (open != std::string::npos && close != std::string::npos)
        return value.substr(open + 1, close - open - 1);
    return value;
}

// Compares without regard to case by raising the line's letters only, so verb must be given in
// capitals.
bool Starts(const std::string& line, const char* verb) {
    const size_t n = std::char_traits<char>::length(verb);
    if (line.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::toupper(static_cast<unsigned char>(line[i])) != verb[i]) return false;
    return true;
}

// Answers a sender that is let go, then hears out what it still sends (within
// bounds) before the connection closes, so that it reads the answer rather than
// a reset.
void LetGo(int fd, const std::string& answer) {
    SendAll(fd, answer);
    ::shutdown(fd, SHUT_WR);
    char buffer[4096];
    // The drain ends when the peer closes, stays silent for kIdleMs or has sent twice the largest
    // mail, so a sender that never stops cannot hold the thread.
    for (size_t drained = 0; drained < 2 * DeviceMailbox::kMaxMail;) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, kIdleMs) <= 0) return;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return;
        drained += static_cast<size_t>(n);
    }
}

}  // namespace

// Returns 250 once the mail is accepted, the server's own code when a step is answered otherwise,
// or -1 with *error filled when the connection fails. *error is left alone when a code is
// returned.
int MailReport(const std::string& deviceAddress, int port, const DeviceReport& report,
               int timeoutMs, std::string* error, const std::string& host) {
    struct Socket {
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ~Socket() {
            if (fd >= 0) ::close(fd);
        }
    } s;
    // Port 0 lets the system pick the local port; binding to the device's address makes the server
    // see that address as the peer.
    const sockaddr_in me = At(deviceAddress, 0);
    const sockaddr_in to = At(host, port);
    if (s.fd < 0 || ::bind(s.fd, reinterpret_cast<const sockaddr*>(&me), sizeof me) != 0 ||
        ::connect(s.fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) {
        *error = "cannot reach the mail server on port " + std::to_string(port);
        return -1;
    }
    LineReader in(s.fd, timeoutMs);
    struct Step {
        std::string say;
        int expect;
    };
    // The dialogue in order, each text with the code that allows the next. The first step says
    // nothing because the server speaks first, with its greeting.
    const Step steps[] = {{"", 220},
                          {"HELO device\r\n", 250},
                          {"MAIL FROM:<" + report.from + ">\r\n", 250},
                          {"RCPT TO:<" + report.to + ">\r\n", 250},
                          {"DATA\r\n", 354},
                          {Stuffed(report.mail), 250}};
    for (const Step& step : steps) {
        if (!step.say.empty() && !SendAll(s.fd, step.say)) {
            *error = "the mail server went away";
            return -1;
        }
        const int code = Reply(in);
        if (code < 0) {
            *error = "no answer from the mail server";
            return -1;
        }
        // An unexpected code ends the dialogue at once: a 550 to RCPT TO returns 550 and the
        // mail's text is never sent.
        if (code != step.expect) {
            SendAll(s.fd, "QUIT\r\n");
            return code;
        }
    }
    // The mail is already accepted, so a lost QUIT or a missing answer to it does not change the
    // result.
    if (SendAll(s.fd, "QUIT\r\n")) Reply(in);
    return 250;
}

DeviceMailbox::~DeviceMailbox() { Stop(); }

bool DeviceMailbox::Start(const std::string& address, int port, std::string* error) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in at = At(address, port);
    socklen_t length = sizeof at;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 ||
        ::listen(listener_, 4) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&at), &length) != 0) {
        *error = "cannot listen on " + address + ":" + std::to_string(port);
        if (listener_ >= 0) ::close(listener_);
        listener_ = -1;
        return false;
    }
    // Read back from the socket, so that asking for port 0 yields the port really given. It is set
    // before the thread starts.
    port_ = ntohs(at.sin_port);
    thread_ = std::thread([this] { Run(); });
    return true;
}

// The order matters: the flag is raised first, then the shutdowns wake the thread from its
// blocking calls, and the listener is closed only after the join, so the thread never uses a
// closed or reused descriptor. A second call finds nothing left to do.
void DeviceMailbox::Stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        if (current_ >= 0) ::shutdown(current_, SHUT_RDWR);
    }
    if (listener_ >= 0) ::shutdown(listener_, SHUT_RDWR);
    if (thread_.joinable()) thread_.join();
    if (listener_ >= 0) ::close(listener_);
    listener_ = -1;
}

void DeviceMailbox::SetMode(MailboxMode mode) {
    std::lock_guard<std::mutex> lock(mutex_);
    mode_ = mode;
}

// Returns on the count or the time-out, so the result may hold fewer mails than asked. The mails
// are copied, not taken out: count is a total, not a number of new ones.
std::vector<ReceivedMail> DeviceMailbox::WaitForMails(size_t count, int timeoutMs) {
    std::unique_lock<std::mutex> lock(mutex_);
    arrived_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                      [&] { return mails_.size() >= count; });
    return mails_;
}

void DeviceMailbox::Run() {
    for (;;) {
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const int fd =
            ::accept4(listener_, reinterpret_cast<sockaddr*>(&from), &length, SOCK_CLOEXEC);
        if (fd < 0) {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopping_) return;
            continue;
        }
        char peer[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &from.sin_addr, peer, sizeof peer);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Checked under the same lock that publishes current_: either Stop sees this
            // connection and shuts it down, or the stop is seen here.
            if (stopping_) {
                ::close(fd);
                return;
            }
            current_ = fd;
        }
        Serve(fd, peer);
        // current_ is cleared and the descriptor closed under one lock, so Stop cannot shut down a
        // number the system has since given to something else.
        std::lock_guard<std::mutex> lock(mutex_);
        current_ = -1;
        ::close(fd);
    }
}

void DeviceMailbox::Serve(int fd, const std::string& peer) {
    MailboxMode mode;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Read once per connection: a SetMode during a dialogue takes effect from the next sender.
        mode = mode_;
    }
    LineReader in(fd, kIdleMs);
    std::string line;
    if (mode == MailboxMode::kSilent) {
        // Hears the sender out without a word, until it gives up or the device stops.
        while (in.Next(&line)) {
        }
        return;
    }
    if (!SendAll(fd, "220 device ready\r\n")) return;
    ReceivedMail mail;
    mail.peer = peer;
    while (in.Next(&line)) {
        std::string answer;
        if (Starts(line, "HELO") || Starts(line, "EHLO")) {
            answer = "250 device\r\n";
        } else if (Starts(line, "MAIL FROM:")) {
            if (mode == MailboxMode::kSaturated) {
                answer = "421 saturation\r\n";
            } else {
                mail.from = Envelope(line);
                answer = "250 ok\r\n";
            }
        } else if (Starts(line, "RCPT TO:")) {
            if (mode == MailboxMode::kRefuse) {
                answer = "550 refused\r\n";
            } else {
                mail.to = Envelope(line);
                answer = "250 ok\r\n";
            }
        } else if (Starts(line, "DATA")) {
            // A refused MAIL FROM or RCPT TO leaves its field empty, so DATA is then answered 503
            // as well.
            if (mail.from.empty() || mail.to.empty()) {
                answer = "503 sender and recipient first\r\n";
            } else {
                if (!SendAll(fd, "354 end with a lone dot\r\n")) return;
                std::string text;
                bool ended = false;
                while (in.Next(&line)) {
                    if (line == ".") {
                        ended = true;
                        break;
                    }
                    // Takes off the dot the sender doubled: "..a" is stored as ".a". The lone dot
                    // was caught above.
                    text += (!line.empty() && line[0] == '.' ? line.substr(1) : line) + "\r\n";
                    if (text.size() > kMaxMail) {
                        LetGo(fd, "552 mail too large\r\n");
                        return;
                    }
                }
                // The connection broke off before the end mark, so the partial mail is dropped.
                if (!ended) return;
                mail.mail = std::move(text);
                {
                    // Stored before the 250 goes out: a sender that has read the answer can count
                    // on the mail being in the list.
                    std::lock_guard<std::mutex> lock(mutex_);
                    mails_.push_back(mail);
                }
                arrived_.notify_all();
                // A fresh record lets the same connection send another mail, which needs its own
                // sender and recipient.
                mail = ReceivedMail{};
                mail.peer = peer;
                answer = "250 stored\r\n";
            }
        } else if (Starts(line, "RSET")) {
            mail = ReceivedMail{};
            mail.peer = peer;
            answer = "250 ok\r\n";
        } else if (Starts(line, "NOOP")) {
            answer = "250 ok\r\n";
        } else if (Starts(line, "QUIT")) {
            SendAll(fd, "221 bye\r\n");
            return;
        } else {
            answer = "500 unknown command\r\n";
        }
        if (!SendAll(fd, answer)) return;
    }
    // A line past the bound, a sender gone quiet or gone away: it is let go.
    LetGo(fd, "500 line too long or idle\r\n");
}

}  // namespace emu
