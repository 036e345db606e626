// The USB printing-class device: a handle opened on the printing interface's path
// reaches the emulated printer behind the device through its two sockets in the
// machine root (control transfers and the print stream), and DeviceIoControl.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "DeviceCommon.h"
#include "SerialPort.h"
#include "UpdateDevice.h"
#include "plat/Paths.h"
#include "machine/Clock.h"
#include "plat/Handles.h"
#include "machine/Root.h"
#include "machine/Unicode.h"
#include "usbprint.h"
#include "win32/files.h"

namespace plat {
namespace {

// How long the device may take, on the layer clock.
constexpr DWORD kConnectTimeoutMs = 5000;
constexpr DWORD kControlTimeoutMs = 5000;
constexpr DWORD kWriteTimeoutMs = 5000;
// A read with nothing to read completes empty after this long.
constexpr DWORD kReadTimeoutMs = 100;

int PollMs(uint64_t deadline) {
    uint64_t now = ClockNowMs();
    if (now >= deadline) return 0;
    auto real = std::chrono::duration_cast<std::chrono::milliseconds>(ClockToReal(deadline - now));
    return static_cast<int>(std::clamp<int64_t>(real.count(), 1, 60000));
}

// Waits for `events` on fd until the deadline; false on time-out.
bool WaitFd(int fd, short events, uint64_t deadline) {
    for (;;) {
        pollfd p{fd, events, 0};
        int n = poll(&p, 1, PollMs(deadline));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return true;  // the next call reports the error
        if (n > 0) return true;
        if (ClockNowMs() >= deadline) return false;
    }
}

// A connected non-blocking socket to path, or -1 with *error set.
int ConnectUnix(const std::string& path, DWORD* error) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        *error = ERROR_GEN_FAILURE;
        return -1;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        *error = ERROR_NOT_ENOUGH_MEMORY;
        return -1;
    }
    // While the printer's backlog is full the connect waits, as long as a
    // transfer may take.
    auto real =
        std::chrono::duration_cast<std::chrono::microseconds>(ClockToReal(kConnectTimeoutMs));
    timeval limit{};
    limit.tv_sec = static_cast<time_t>(real.count() / 1000000);
    limit.tv_usec = static_cast<suseconds_t>(real.count() % 1000000);
    if (limit.tv_sec == 0 && limit.tv_usec == 0) limit.tv_usec = 1000;
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    int rc;
    do {
        rc = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        // Nobody listens behind the device: it does not respond on the bus.
        *error = (errno == EAGAIN || errno == ETIMEDOUT) ? ERROR_SEM_TIMEOUT : ERROR_GEN_FAILURE;
        close(fd);
        return -1;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    return fd;
}

// Sends all bytes before the deadline; an error code or 0.
DWORD SendAll(int fd, const uint8_t* data, size_t size, uint64_t deadline) {
    while (size > 0) {
        ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
        if (n > 0) {
            data += n;
            size -= static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
            if (!WaitFd(fd, POLLOUT, deadline)) return ERROR_SEM_TIMEOUT;
            continue;
        }
        return ERROR_GEN_FAILURE;
    }
    return ERROR_SUCCESS;
}

BOOL Fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

class UsbPrintDevice final : public ControlObject {
public:
    UsbPrintDevice(std::string instanceId, uint64_t generation, std::string port, DWORD access)
        : instanceId_(std::move(instanceId)),
          generation_(generation),
          port_(std::move(port)),
          access_(access) {}
    ~UsbPrintDevice() override {
        if (stream_ >= 0) close(stream_);
        if (control_ >= 0) close(control_);
    }
    UsbPrintDevice(const UsbPrintDevice&) = delete;
    UsbPrintDevice& operator=(const UsbPrintDevice&) = delete;

    const char* TypeName() const override { return "UsbPrintDevice"; }
    DWORD FileType() const override { return FILE_TYPE_UNKNOWN; }

    BOOL Control(DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize,
                 DWORD* returned) override {
        *returned = 0;
        if ((!in && inSize) || (!out && outSize)) return Fail(ERROR_INVALID_PARAMETER);
        const auto* input = static_cast<const uint8_t*>(in);
        uint8_t setup[kUsbSetupSize] = {};
        const uint8_t* data = nullptr;
        size_t dataSize = 0;
        auto length = static_cast<uint16_t>(std::min<DWORD>(outSize, 0xFFFF));
        switch (code) {
            case IOCTL_USBPRINT_VENDOR_GET_COMMAND:
            case IOCTL_USBPRINT_VENDOR_SET_COMMAND: {
                if (inSize < 3) return Fail(ERROR_INVALID_PARAMETER);
                bool get = code == IOCTL_USBPRINT_VENDOR_GET_COMMAND;
                setup[0] = get ? kUsbVendorIn : kUsbVendorOut;
                setup[1] = input[0];
                setup[2] = input[2];  // wValue goes little-endian on the bus
                setup[3] = input[1];
                if (!get) {
                    if (inSize - 3 > 0xFFFF) return Fail(ERROR_INVALID_PARAMETER);
                    data = input + 3;
                    dataSize = inSize - 3;
                    length = static_cast<uint16_t>(dataSize);
                }
                break;
            }
            case IOCTL_USBPRINT_GET_1284_ID:
                setup[0] = kUsbClassIn;
                setup[1] = kUsbGetDeviceId;
                break;
            case IOCTL_USBPRINT_GET_LPT_STATUS:
                if (outSize < 1) return Fail(ERROR_INSUFFICIENT_BUFFER);
                setup[0] = kUsbClassIn;
                setup[1] = kUsbGetPortStatus;
                length = 1;
                break;
            case IOCTL_USBPRINT_SOFT_RESET:
                setup[0] = kUsbClassOut;
                setup[1] = kUsbSoftReset;
                length = 0;
                break;
            default:
                return Fail(ERROR_INVALID_FUNCTION);
        }
        setup[6] = static_cast<uint8_t>(length);
        setup[7] = static_cast<uint8_t>(length >> 8);
        if (DWORD rc = Connected()) return Fail(rc);
        std::vector<uint8_t> answer;
        if (DWORD rc = Transfer(setup, data, dataSize, &answer)) return Fail(rc);
        if (setup[0] & 0x80) {
            size_t n = std::min<size_t>(answer.size(), outSize);
            if (n) std::memcpy(out, answer.data(), n);
            *returned = static_cast<DWORD>(n);
        }
        SetLastError(ERROR_SUCCESS);
        return TRUE;
    }

    BOOL Write(const void* buffer, DWORD size, DWORD* done, OVERLAPPED* overlapped) override {
        if (done) *done = 0;
        if (!(access_ & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA)))
            return Fail(ERROR_ACCESS_DENIED);
        if (DWORD rc = Connected()) return Fail(rc);
        std::lock_guard<std::mutex> guard(streamLock_);
        if (DWORD rc = OpenStream()) return Fail(rc);
        DWORD rc = SendAll(stream_, static_cast<const uint8_t*>(buffer), size,
                           ClockNowMs() + kWriteTimeoutMs);
        if (rc == ERROR_GEN_FAILURE) DropStream();
        if (rc) return Fail(rc);
        if (done) *done = size;
        Complete(overlapped, size);
        return TRUE;
    }

    BOOL Read(void* buffer, DWORD size, DWORD* done, OVERLAPPED* overlapped) override {
        if (done) *done = 0;
        if (!(access_ & (GENERIC_READ | GENERIC_ALL | FILE_READ_DATA)))
            return Fail(ERROR_ACCESS_DENIED);
        if (DWORD rc = Connected()) return Fail(rc);
        std::lock_guard<std::mutex> guard(streamLock_);
        if (DWORD rc = OpenStream()) return Fail(rc);
        DWORD got = 0;
        if (size > 0 && WaitFd(stream_, POLLIN, ClockNowMs() + kReadTimeoutMs)) {
            ssize_t n = recv(stream_, buffer, size, 0);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
                DropStream();
                return Fail(ERROR_GEN_FAILURE);
            }
            if (n > 0) got = static_cast<DWORD>(n);
        }
        if (done) *done = got;
        Complete(overlapped, got);
        return TRUE;
    }

private:
    static void Complete(OVERLAPPED* overlapped, DWORD bytes) {
        if (overlapped) {
            overlapped->Internal = 0;
            overlapped->InternalHigh = bytes;
        }
        SetLastError(ERROR_SUCCESS);
    }

    // The device is still the one this handle opened: present, not plugged again.
    DWORD Connected() const {
        std::shared_ptr<const std::vector<DeviceNode>> tree;
        if (DWORD rc = LoadDeviceTree(&tree)) return rc;
        for (const DeviceNode& n : *tree) {
            if (EqualIdNoCase(n.instanceId, instanceId_))
                return n.present && n.generation == generation_ ? ERROR_SUCCESS
                                                                : ERROR_DEVICE_NOT_CONNECTED;
        }
        return ERROR_DEVICE_NOT_CONNECTED;
    }

    DWORD OpenStream() {
        if (stream_ >= 0) return ERROR_SUCCESS;
        if (port_.empty()) return ERROR_GEN_FAILURE;
        DWORD error = 0;
        stream_ = ConnectUnix(UsbStreamSocketPath(port_), &error);
        return stream_ >= 0 ? ERROR_SUCCESS : error;
    }

    void DropStream() {
        if (stream_ >= 0) close(stream_);
        stream_ = -1;
    }

    // One control transfer. The handle keeps its connection to the device for
    // the next one (pollers ask several times a second); a connection that
    // failed is dropped, so that a late answer is never taken for the next one.
    DWORD Transfer(const uint8_t* setup, const uint8_t* data, size_t dataSize,
                   std::vector<uint8_t>* answer) {
        if (port_.empty()) return ERROR_GEN_FAILURE;
        std::lock_guard<std::mutex> guard(controlLock_);
        std::vector<uint8_t> request(setup, setup + kUsbSetupSize);
        if (dataSize) request.insert(request.end(), data, data + dataSize);
        for (;;) {
            bool kept = control_ >= 0;
            if (!kept) {
                DWORD error = 0;
                control_ = ConnectUnix(UsbControlSocketPath(port_), &error);
                if (control_ < 0) return error;
            }
            bool unheard = false;
            DWORD rc = Exchange(request, answer, &unheard);
            if (rc == ERROR_SUCCESS) return rc;
            close(control_);
            control_ = -1;
            // The device closed a kept connection before taking this request
            // (it went away and came back): the request goes once more on a new one.
            if (!kept || !unheard) return rc;
        }
    }

    // The request and its answer on the open connection. *unheard: the
    // connection was found closed before the request went out.
    DWORD Exchange(const std::vector<uint8_t>& request, std::vector<uint8_t>* answer,
                   bool* unheard) {
        uint64_t deadline = ClockNowMs() + kControlTimeoutMs;
        ssize_t sent = send(control_, request.data(), request.size(), MSG_NOSIGNAL);
        if (sent < 0 && (errno == EPIPE || errno == ECONNRESET)) {
            *unheard = true;
            return ERROR_GEN_FAILURE;
        }
        size_t at = sent > 0 ? static_cast<size_t>(sent) : 0;
        DWORD rc = SendAll(control_, request.data() + at, request.size() - at, deadline);
        if (rc) return rc;
        // The answer: a status byte, its length, then that many bytes, no more than
        // asked for. It comes as a whole, mostly: one wait and one read.
        const size_t asked = request[6] | request[7] << 8;
        std::vector<uint8_t> reply(3 + asked);
        size_t have = 0, need = 3;
        while (have < need) {
            if (!WaitFd(control_, POLLIN, deadline)) return ERROR_SEM_TIMEOUT;
            ssize_t n = recv(control_, reply.data() + have, reply.size() - have, 0);
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (n <= 0) return ERROR_GEN_FAILURE;
            have += static_cast<size_t>(n);
            if (need == 3 && have >= 3) {
                size_t length = reply[1] | reply[2] << 8;
                if (reply[0] != kUsbAnswerOk || length > asked) return ERROR_GEN_FAILURE;
                need = 3 + length;
            }
        }
        // More than the answer: the connection no longer keeps step with the device.
        if (have > need) return ERROR_GEN_FAILURE;
        answer->assign(reply.begin() + 3, reply.begin() + static_cast<std::ptrdiff_t>(need));
        return ERROR_SUCCESS;
    }

    const std::string instanceId_;
    const uint64_t generation_;
    const std::string port_;
    const DWORD access_;
    std::mutex streamLock_;
    int stream_ = -1;
    std::mutex controlLock_;
    int control_ = -1;
};

bool IsInterfacePath(std::u16string_view path) {
    return path.size() > 4 && path[0] == u'\\' && path[1] == u'\\' &&
           (path[2] == u'?' || path[2] == u'.') && path[3] == u'\\' &&
           path.find(u"#{") != std::u16string_view::npos;
}

}  // namespace

std::string UsbStreamSocketPath(std::string_view port) {
    return RootPath() + "/devices/" + std::string(port) + ".sock";
}

std::string UsbControlSocketPath(std::string_view port) {
    return RootPath() + "/devices/" + std::string(port) + ".ctl.sock";
}

HANDLE OpenDeviceInterface(std::u16string_view path, DWORD access, DWORD, DWORD, DWORD flags) {
    if (!IsInterfacePath(path)) return nullptr;
    std::string wanted = Utf16ToUtf8(path);
    wanted[2] = '?';  // "\\.\" names the same interface
    GUID usbPrint = GUID_DEVINTERFACE_USBPRINT;
    std::vector<DeviceNode> tree;
    if (DWORD rc = LoadDeviceTree(&tree)) {
        SetLastError(rc);
        return INVALID_HANDLE_VALUE;
    }
    for (const DeviceNode& n : tree) {
        for (const auto& entry : n.interfaces) {
            GUID g;
            if (!EqualIdNoCase(entry.path, wanted) || !ParseGuid(entry.classGuid, &g)) continue;
            // A path of a device that is gone does not open, as on Windows.
            if (!n.present) return nullptr;
            if (EqualIdNoCase(entry.classGuid, kUpdateDeviceInterfaceClass))
                return OpenUpdateDevice(n, access, flags);
            if (!SameGuid(g, usbPrint)) return nullptr;
            return InsertHandle(
                std::make_shared<UsbPrintDevice>(n.instanceId, n.generation, n.usbPort, access));
        }
    }
    return nullptr;
}

// Called once when the library loads (see Attach.cpp).
void StartDevices() {
    SetInterfaceOpener([](std::u16string_view path, DWORD access, DWORD share, DWORD disposition,
                          DWORD flags) -> HANDLE {
        if (HANDLE h = OpenDeviceInterface(path, access, share, disposition, flags)) return h;
        return OpenSerialPort(path, access, flags);
    });
}

}  // namespace plat

BOOL WINAPI DeviceIoControl(HANDLE hDevice, DWORD dwIoControlCode, LPVOID lpInBuffer,
                            DWORD nInBufferSize, LPVOID lpOutBuffer, DWORD nOutBufferSize,
                            LPDWORD lpBytesReturned, LPOVERLAPPED lpOverlapped) {
    auto object = plat::ReferenceHandle(hDevice);
    if (!object) return plat::Fail(ERROR_INVALID_HANDLE);
    auto device = std::dynamic_pointer_cast<plat::ControlObject>(object);
    if (!device) return plat::Fail(ERROR_INVALID_FUNCTION);
    DWORD returned = 0;
    BOOL ok = device->Control(dwIoControlCode, lpInBuffer, nInBufferSize, lpOutBuffer,
                              nOutBufferSize, &returned);
    if (lpBytesReturned) *lpBytesReturned = returned;
    if (lpOverlapped) {
        lpOverlapped->Internal = ok ? 0 : GetLastError();
        lpOverlapped->InternalHigh = returned;
    }
    return ok;
}
