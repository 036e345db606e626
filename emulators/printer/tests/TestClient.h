// The PC's side of a connection to the emulated printer, for the tests: a real
// Unix or TCP socket, the job language's byte strings and a reply reader.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "JobStreamParser.h"

namespace emu::test {

inline const std::string kUelText(kUel, kUelSize);
inline const std::string kJobHeader = kUelText + "@PJL JOB\r\n@PJL ENTER LANGUAGE=VQGDI\r\n";
inline const std::string kEndOfJob = kUelText + "\r\n@PJL EOJ\r\n" + kUelText;

inline std::string EchoLine(const std::string& stamp) {
    return "@PJL ECHO Status at " + stamp + "\r\n";
}
inline std::string StatusRequest(const std::string& stamp = "12:34:56.7") {
    return kUelText + "@PJL\r\n" + EchoLine(stamp) + "@PJL INFO CURRENT_STATUS\r\n" + kUelText;
}
inline std::string CancelRequest(const std::string& stamp = "12:34:56.7") {
    return kUelText + EchoLine(stamp) + "@PJL CANCEL_JOB\r\n" + kUelText;
}
inline std::string ResumeRequest(const std::string& stamp = "12:34:56.7") {
    return kUelText + EchoLine(stamp) + "@PJL RESUME_JOB\r\n" + kUelText;
}
// The status reply as the printer must send it for a record's 88 digits.
inline std::string StatusReply(const std::string& hex, const std::string& stamp = "12:34:56.7") {
    return EchoLine(stamp) + kUelText + "@PJL INFO CURRENT_STATUS\r\nVQSTATUS=" + hex + "\r\n" +
           kUelText;
}

inline std::string Record(uint16_t type, uint32_t length, const std::string& content = {}) {
    std::string r(6, '\0');
    r[0] = static_cast<char>(type & 0xFF);
    r[1] = static_cast<char>(type >> 8);
    for (int i = 0; i < 4; ++i) r[2 + i] = static_cast<char>((length >> (8 * i)) & 0xFF);
    return r + content;
}

// The 44 record bytes of a status reply (empty when it has none).
inline std::string RecordOfReply(const std::string& reply) {
    size_t at = reply.find("VQSTATUS=");
    if (at == std::string::npos || reply.size() < at + 9 + 88) return {};
    std::string bytes;
    for (size_t i = 0; i < 44; ++i)
        bytes.push_back(static_cast<char>(std::stoi(reply.substr(at + 9 + 2 * i, 2), nullptr, 16)));
    return bytes;
}
inline uint32_t U32At(const std::string& record, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(record[at + i]);
    return v;
}

// A driver's record stream of `pages` pages with one DATA record each.
inline std::string PageRecords(int pages, size_t dataSize) {
    std::string s;
    for (int p = 0; p < pages; ++p) {
        std::string data(dataSize, '\0');
        // Content that looks like the start of a UEL must not confuse the reader.
        for (size_t i = 0; i < dataSize; ++i) data[i] = "\033%-1234\x12X"[(i + p) % 9];
        s += Record(kRecordDebPag, 4, "PAGE") + Record(kRecordData, dataSize, data) +
             Record(kRecordFinPag, 0);
    }
    return s;
}

class TestClient {
public:
    ~TestClient() {
        if (fd_ >= 0) close(fd_);
    }
    bool ConnectUnix(const std::string& path) {
        fd_ = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        if (path.size() >= sizeof(addr.sun_path)) return false;
        std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
        return connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0;
    }
    bool ConnectTcp(uint16_t port, const char* host = "127.0.0.1") {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(port);
        inet_pton(AF_INET, host, &addr.sin_addr);
        return connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0;
    }
    bool Send(const std::string& bytes) {
        size_t at = 0;
        while (at < bytes.size()) {
            ssize_t n = send(fd_, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
            if (n <= 0) return false;
            at += static_cast<size_t>(n);
        }
        return true;
    }
    // Reads until the bytes held contain `uels` UELs, the peer closes, or nothing
    // arrives for the (real) time-out.
    std::string ReadReply(int uels = 2, int timeoutMs = 10000) {
        std::string got;
        while (CountUels(got) < uels) {
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, timeoutMs) <= 0) break;
            char buffer[1024];
            ssize_t n = recv(fd_, buffer, sizeof(buffer), 0);
            if (n <= 0) {
                closed_ = true;
                break;
            }
            ++reads_;
            got.append(buffer, static_cast<size_t>(n));
        }
        return got;
    }
    // Reads exactly `size` bytes unless the peer closes or goes quiet first.
    std::string ReadExactly(size_t size, int timeoutMs = 10000) {
        std::string got;
        while (got.size() < size) {
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, timeoutMs) <= 0) break;
            char buffer[1024];
            ssize_t n = recv(fd_, buffer, std::min(sizeof(buffer), size - got.size()), 0);
            if (n <= 0) {
                closed_ = true;
                break;
            }
            ++reads_;
            got.append(buffer, static_cast<size_t>(n));
        }
        return got;
    }
    // True once the peer has closed (reading whatever is still pending).
    bool WaitClosed(int timeoutMs = 10000) {
        while (!closed_) {
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, timeoutMs) <= 0) return false;
            char buffer[1024];
            ssize_t n = recv(fd_, buffer, sizeof(buffer), 0);
            if (n <= 0) closed_ = true;
        }
        return true;
    }
    int Reads() const { return reads_; }
    void Close() {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }

    static int CountUels(const std::string& s) {
        int n = 0;
        for (size_t at = s.find(kUelText); at != std::string::npos;
             at = s.find(kUelText, at + kUelSize))
            ++n;
        return n;
    }

private:
    int fd_ = -1;
    bool closed_ = false;
    int reads_ = 0;
};

}  // namespace emu::test
