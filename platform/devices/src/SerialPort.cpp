// The virtual serial port: "\\.\COM<n>" opens the terminal end of the
// pseudo-terminal that the emulated device published for the port, and reads and
// writes keep to the port's time-outs on the layer's clock.
#include "SerialPort.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <limits>
#include <mutex>

#include "machine/Clock.h"
#include "machine/Unicode.h"
#include "plat/FileObject.h"
#include "plat/Handles.h"
#include "win32/files.h"

namespace plat {
namespace {

constexpr uint64_t kForever = std::numeric_limits<uint64_t>::max();
// A wait without end still wakes this often (real milliseconds), so that a
// port whose device went away is noticed.
constexpr int kLongestPollMs = 200;

BOOL Fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

int PollMs(uint64_t deadline) {
    if (deadline == kForever) return kLongestPollMs;
    uint64_t now = ClockNowMs();
    if (now >= deadline) return 0;
    auto real = std::chrono::duration_cast<std::chrono::milliseconds>(ClockToReal(deadline - now));
    return static_cast<int>(std::clamp<int64_t>(real.count(), 1, kLongestPollMs));
}

uint64_t DeadlineAfter(uint64_t ms) { return ms == 0 ? kForever : ClockNowMs() + ms; }

class SerialPortDevice final : public IoObject {
public:
    SerialPortDevice(int fd, DWORD access) : fd_(fd), access_(access) {}
    ~SerialPortDevice() override { close(fd_); }
    SerialPortDevice(const SerialPortDevice&) = delete;
    SerialPortDevice& operator=(const SerialPortDevice&) = delete;

    const char* TypeName() const override { return "SerialPort"; }
    DWORD FileType() const override { return FILE_TYPE_CHAR; }

    void SetTimeouts(const COMMTIMEOUTS& timeouts) {
        std::lock_guard guard(lock_);
        timeouts_ = timeouts;
    }
    COMMTIMEOUTS Timeouts() {
        std::lock_guard guard(lock_);
        return timeouts_;
    }

    BOOL Read(void* buffer, DWORD size, DWORD* done, OVERLAPPED* overlapped) override {
        if (done) *done = 0;
        if (!(access_ & (GENERIC_READ | GENERIC_ALL | FILE_READ_DATA)))
            return Fail(ERROR_ACCESS_DENIED);
        if (!buffer && size) return Fail(ERROR_INVALID_USER_BUFFER);
        const COMMTIMEOUTS t = Timeouts();
        const bool atOnce = t.ReadIntervalTimeout == MAXDWORD &&
                            t.ReadTotalTimeoutMultiplier == 0 && t.ReadTotalTimeoutConstant == 0;
        const bool firstByte =
            t.ReadIntervalTimeout == MAXDWORD && t.ReadTotalTimeoutMultiplier == MAXDWORD &&
            t.ReadTotalTimeoutConstant != 0 && t.ReadTotalTimeoutConstant != MAXDWORD;
        const bool interval = t.ReadIntervalTimeout != 0 && t.ReadIntervalTimeout != MAXDWORD;
        uint64_t total =
            firstByte ? t.ReadTotalTimeoutConstant
                      : uint64_t(t.ReadTotalTimeoutMultiplier) * size + t.ReadTotalTimeoutConstant;
        const uint64_t deadline = atOnce ? ClockNowMs() : DeadlineAfter(total);
        auto* to = static_cast<uint8_t*>(buffer);
        DWORD got = 0;
        uint64_t lastByte = 0;
        while (got < size) {
            ssize_t n = read(fd_, to + got, size - got);
            if (n > 0) {
                got += static_cast<DWORD>(n);
                lastByte = ClockNowMs();
                if (firstByte) break;
                continue;
            }
            if (n == 0 || (errno != EAGAIN && errno != EINTR)) return Ended(got, done, overlapped);
            if (errno == EINTR) continue;
            uint64_t until = deadline;
            if (interval && got > 0) until = std::min(until, lastByte + t.ReadIntervalTimeout);
            if (until != kForever && ClockNowMs() >= until) break;
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, PollMs(until)) < 0 && errno != EINTR)
                return Ended(got, done, overlapped);
        }
        return Complete(got, done, overlapped);
    }

    BOOL Write(const void* buffer, DWORD size, DWORD* done, OVERLAPPED* overlapped) override {
        if (done) *done = 0;
        if (!(access_ & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA)))
            return Fail(ERROR_ACCESS_DENIED);
        if (!buffer && size) return Fail(ERROR_INVALID_USER_BUFFER);
        const COMMTIMEOUTS t = Timeouts();
        const uint64_t deadline = DeadlineAfter(uint64_t(t.WriteTotalTimeoutMultiplier) * size +
                                                t.WriteTotalTimeoutConstant);
        const auto* from = static_cast<const uint8_t*>(buffer);
        DWORD sent = 0;
        while (sent < size) {
            ssize_t n = write(fd_, from + sent, size - sent);
            if (n > 0) {
                sent += static_cast<DWORD>(n);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n == 0 || errno != EAGAIN) return Ended(sent, done, overlapped);
            if (deadline != kForever && ClockNowMs() >= deadline) break;
            pollfd p{fd_, POLLOUT, 0};
            if (poll(&p, 1, PollMs(deadline)) < 0 && errno != EINTR)
                return Ended(sent, done, overlapped);
        }
        return Complete(sent, done, overlapped);
    }

private:
    static BOOL Complete(DWORD bytes, DWORD* done, OVERLAPPED* overlapped) {
        if (done) *done = bytes;
        if (overlapped) {
            overlapped->Internal = 0;
            overlapped->InternalHigh = bytes;
        }
        SetLastError(ERROR_SUCCESS);
        return TRUE;
    }
    // The device's end is gone: the transfer fails with what it moved so far.
    static BOOL Ended(DWORD bytes, DWORD* done, OVERLAPPED* overlapped) {
        if (done) *done = bytes;
        if (overlapped) {
            overlapped->Internal = ERROR_GEN_FAILURE;
            overlapped->InternalHigh = bytes;
        }
        return Fail(ERROR_GEN_FAILURE);
    }

    const int fd_;
    const DWORD access_;
    std::mutex lock_;
    COMMTIMEOUTS timeouts_{};
};

// The port number of "\\.\COM<n>" (any case), or 0.
int PortNumberOf(std::u16string_view path) {
    std::string text = Utf16ToUtf8(path);
    if (text.size() < 8 || text.size() > 10 || text.compare(0, 4, "\\\\.\\") != 0) return 0;
    for (size_t i = 4; i < 7; ++i)
        if (toupper(static_cast<unsigned char>(text[i])) != "COM"[i - 4]) return 0;
    int number = 0;
    for (size_t i = 7; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return 0;
        number = number * 10 + (text[i] - '0');
    }
    return number >= 1 && number <= 255 ? number : 0;
}

}  // namespace

HANDLE OpenSerialPort(std::u16string_view path, DWORD access) {
    int port = PortNumberOf(path);
    if (port == 0) return nullptr;
    std::ifstream published(SerialPortPeerPath(port));
    std::string terminal;
    if (!published || !std::getline(published, terminal) || terminal.empty())
        return nullptr;  // no device behind the port: not this layer's port
    int fd = open(terminal.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    termios raw{};
    if (fd < 0 || !isatty(fd) || tcgetattr(fd, &raw) != 0) {
        if (fd >= 0) close(fd);
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    cfmakeraw(&raw);
    tcsetattr(fd, TCSANOW, &raw);
    return InsertHandle(std::make_shared<SerialPortDevice>(fd, access));
}

}  // namespace plat

BOOL WINAPI SetCommTimeouts(HANDLE hFile, LPCOMMTIMEOUTS lpCommTimeouts) {
    auto port = plat::ReferenceHandleAs<plat::SerialPortDevice>(hFile);
    if (!port) return plat::Fail(ERROR_INVALID_HANDLE);
    if (!lpCommTimeouts) return plat::Fail(ERROR_INVALID_PARAMETER);
    port->SetTimeouts(*lpCommTimeouts);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL WINAPI GetCommTimeouts(HANDLE hFile, LPCOMMTIMEOUTS lpCommTimeouts) {
    auto port = plat::ReferenceHandleAs<plat::SerialPortDevice>(hFile);
    if (!port) return plat::Fail(ERROR_INVALID_HANDLE);
    if (!lpCommTimeouts) return plat::Fail(ERROR_INVALID_PARAMETER);
    *lpCommTimeouts = port->Timeouts();
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}
