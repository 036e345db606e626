// The firmware-update device: a handle opened on its interface path is one
// connection to the emulated device's socket, carrying framed transfers (see
// machine/Devices.h). Requests on an overlapped handle are real overlapped
// requests: each direction has a worker that takes them in order, so a read can
// wait for the device's answer while the request is written.
#include "UpdateDevice.h"

#include "SerialPort.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "plat/Handles.h"
#include "win32/files.h"
#include "win32/sync.h"

namespace plat {
namespace {

BOOL Fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

ULONG_PTR LoadStatus(OVERLAPPED* ov) {
    return std::atomic_ref<ULONG_PTR>(ov->Internal).load(std::memory_order_acquire);
}

// How often a waiting worker looks whether its device is still plugged.
constexpr int kPresencePollMs = 100;

// A frame's body length: the little-endian count in front of it.
uint32_t FrameLength(const uint8_t* header) {
    return header[0] | header[1] << 8 | header[2] << 16 | uint32_t(header[3]) << 24;
}

int ConnectSocket(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return -1;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    int rc;
    do {
        rc = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        close(fd);
        return -1;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    return fd;
}

// One request: its caller's buffer and OVERLAPPED (or null for a synchronous
// handle), and how it ended.
struct Request {
    uint8_t* buffer = nullptr;
    DWORD size = 0;
    OVERLAPPED* overlapped = nullptr;
    std::thread::id thread;
    bool cancelled = false;
    bool ended = false;
    DWORD error = 0;
    DWORD bytes = 0;
};

class UpdateDevice final : public IoObject {
public:
    UpdateDevice(std::string instanceId, uint64_t generation, int fd, DWORD access, DWORD flags)
        : instanceId_(std::move(instanceId)),
          generation_(generation),
          fd_(fd),
          wakeReader_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
          wakeWriter_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
          access_(access),
          overlapped_((flags & FILE_FLAG_OVERLAPPED) != 0) {}

    ~UpdateDevice() override {
        {
            std::unique_lock lock(mutex_);
            closing_ = true;
            for (auto* queue : {&reads_, &writes_})
                for (auto& r : *queue) r->cancelled = true;
        }
        Wake();
        changed_.notify_all();
        if (reader_.joinable()) reader_.join();
        if (writer_.joinable()) writer_.join();
        close(fd_);
        for (int fd : {wakeReader_, wakeWriter_})
            if (fd >= 0) close(fd);
    }
    UpdateDevice(const UpdateDevice&) = delete;
    UpdateDevice& operator=(const UpdateDevice&) = delete;

    const char* TypeName() const override { return "UpdateDevice"; }
    DWORD FileType() const override { return FILE_TYPE_UNKNOWN; }

    BOOL Read(void* buffer, DWORD size, DWORD* done, OVERLAPPED* overlapped) override {
        if (!(access_ & (GENERIC_READ | GENERIC_ALL | FILE_READ_DATA)))
            return Fail(ERROR_ACCESS_DENIED);
        return Start(true, static_cast<uint8_t*>(buffer), size, done, overlapped);
    }

    BOOL Write(const void* buffer, DWORD size, DWORD* done, OVERLAPPED* overlapped) override {
        if (!(access_ & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA)))
            return Fail(ERROR_ACCESS_DENIED);
        return Start(false, const_cast<uint8_t*>(static_cast<const uint8_t*>(buffer)), size, done,
                     overlapped);
    }

    // Cancels the requests that `which` picks and waits until each has ended;
    // false when it picked none. A request still waiting behind another ends at
    // once; the one a worker is carrying out ends when the worker lets it go.
    template <class Pick>
    bool Cancel(Pick which) {
        std::unique_lock lock(mutex_);
        std::vector<std::shared_ptr<Request>> cancelled;
        for (auto* queue : {&reads_, &writes_})
            for (auto it = queue->begin(); it != queue->end();) {
                std::shared_ptr<Request> r = *it;
                if (!which(*r)) {
                    ++it;
                    continue;
                }
                r->cancelled = true;
                cancelled.push_back(r);
                if (it == queue->begin()) {
                    ++it;
                    continue;
                }
                it = queue->erase(it);
                End(r.get(), ERROR_OPERATION_ABORTED, 0);
            }
        if (cancelled.empty()) return false;
        Wake();
        changed_.wait(lock, [&] {
            return std::all_of(cancelled.begin(), cancelled.end(),
                               [](const auto& r) { return r->ended; });
        });
        return true;
    }

private:
    BOOL Start(bool read, uint8_t* buffer, DWORD size, DWORD* done, OVERLAPPED* overlapped) {
        if (done) *done = 0;
        if (overlapped_ && !overlapped) return Fail(ERROR_INVALID_PARAMETER);
        if (!buffer && size) return Fail(ERROR_INVALID_USER_BUFFER);
        if (!Present()) return Fail(ERROR_DEVICE_NOT_CONNECTED);
        auto request = std::make_shared<Request>();
        request->buffer = buffer;
        request->size = size;
        request->overlapped = overlapped_ ? overlapped : nullptr;
        request->thread = std::this_thread::get_id();
        std::unique_lock lock(mutex_);
        if (closing_) return Fail(ERROR_OPERATION_ABORTED);
        if (broken_) return Fail(ERROR_GEN_FAILURE);
        if (request->overlapped) {
            std::atomic_ref<ULONG_PTR>(overlapped->Internal)
                .store(STATUS_PENDING, std::memory_order_release);
            overlapped->InternalHigh = 0;
            if (overlapped->hEvent) ResetEvent(overlapped->hEvent);
        }
        auto& queue = read ? reads_ : writes_;
        // A frame that is already there completes the read at once.
        if (read && queue.empty() && !broken_ && TakeWaitingFrame(request.get())) {
            lock.unlock();
            return Finish(request.get(), done);
        }
        queue.push_back(request);
        EnsureWorker(read);
        Wake();
        changed_.notify_all();
        if (request->overlapped) return Fail(ERROR_IO_PENDING);
        changed_.wait(lock, [&] { return request->ended; });
        lock.unlock();
        return Finish(request.get(), done);
    }

    // The caller's view of an ended request.
    static BOOL Finish(const Request* r, DWORD* done) {
        if (done) *done = r->bytes;
        if (r->error) return Fail(r->error);
        SetLastError(ERROR_SUCCESS);
        return TRUE;
    }

    // Under the lock: the result goes into the OVERLAPPED and its event is set.
    void End(Request* r, DWORD error, DWORD bytes) {
        r->error = error;
        r->bytes = bytes;
        r->ended = true;
        if (r->overlapped) EndOverlapped(r->overlapped, error, bytes);
        changed_.notify_all();
    }

    bool Present() const {
        std::shared_ptr<const std::vector<DeviceNode>> tree;
        if (LoadDeviceTree(&tree)) return false;
        for (const DeviceNode& n : *tree)
            if (EqualIdNoCase(n.instanceId, instanceId_))
                return n.present && n.generation == generation_;
        return false;
    }

    // Both workers look again at their requests.
    void Wake() {
        uint64_t one = 1;
        for (int fd : {wakeReader_, wakeWriter_})
            if (write(fd, &one, sizeof one) < 0) {
                // A full counter wakes its worker as well.
            }
    }

    void EnsureWorker(bool read) {
        std::thread& worker = read ? reader_ : writer_;
        if (!worker.joinable()) worker = std::thread([this, read] { Work(read); });
    }

    void Work(bool read) {
        std::unique_lock lock(mutex_);
        auto& queue = read ? reads_ : writes_;
        for (;;) {
            changed_.wait(lock, [&] { return closing_ || !queue.empty(); });
            if (queue.empty()) return;
            std::shared_ptr<Request> r = queue.front();
            if (r->cancelled || closing_) {
                queue.pop_front();
                End(r.get(), ERROR_OPERATION_ABORTED, 0);
                continue;
            }
            DWORD bytes = 0;
            lock.unlock();
            DWORD error = read ? Receive(r.get(), &bytes) : Send(r.get(), &bytes);
            lock.lock();
            queue.pop_front();
            End(r.get(), error, bytes);
        }
    }

    bool Cancelled(const Request* r) {
        std::lock_guard guard(mutex_);
        return r->cancelled || closing_;
    }

    // Waits until fd is ready for events, the request is cancelled (false,
    // *error ERROR_OPERATION_ABORTED) or the device goes (ERROR_DEVICE_NOT_CONNECTED).
    bool WaitReady(const Request* r, short events, DWORD* error) {
        const int wake = events == POLLIN ? wakeReader_ : wakeWriter_;
        for (;;) {
            if (Cancelled(r)) {
                *error = ERROR_OPERATION_ABORTED;
                return false;
            }
            pollfd p[2] = {{fd_, events, 0}, {wake, POLLIN, 0}};
            int n = poll(p, 2, kPresencePollMs);
            if (n < 0 && errno != EINTR) {
                *error = ERROR_GEN_FAILURE;
                return false;
            }
            if (n > 0 && (p[1].revents & POLLIN)) {
                uint64_t count;
                if (read(wake, &count, sizeof count) < 0) {
                    // Nothing to drain.
                }
            }
            if (n > 0 && p[0].revents) return true;
            if (n == 0 && !Present()) {
                *error = ERROR_DEVICE_NOT_CONNECTED;
                return false;
            }
        }
    }

    // Under the lock: takes a whole frame that already waits in the connection.
    bool TakeWaitingFrame(Request* r) {
        if (partialHeader_ || bodyStarted_) return false;
        int available = 0;
        if (ioctl(fd_, FIONREAD, &available) != 0 || available < 4) return false;
        uint8_t header[4];
        if (recv(fd_, header, 4, MSG_PEEK) != 4) return false;
        uint32_t length = FrameLength(header);
        if (uint64_t(available) < 4ull + length) return false;
        recv(fd_, header, 4, 0);
        DWORD bytes = 0;
        ReadBody(r, length, &bytes);
        End(r, ERROR_SUCCESS, bytes);
        return true;
    }

    // Reads a body of length bytes that is all in the connection: the request's
    // part into its buffer, the rest dropped.
    void ReadBody(Request* r, uint32_t length, DWORD* bytes) {
        uint32_t take = std::min<uint32_t>(length, r->size);
        size_t have = 0;
        while (have < take) {
            ssize_t n = recv(fd_, r->buffer + have, take - have, 0);
            if (n <= 0) break;
            have += static_cast<size_t>(n);
        }
        *bytes = static_cast<DWORD>(have);
        uint8_t scratch[4096];
        size_t left = length - have;
        while (left > 0) {
            ssize_t n = recv(fd_, scratch, std::min(left, sizeof scratch), 0);
            if (n <= 0) break;
            left -= static_cast<size_t>(n);
        }
    }

    // The reader's side of the connection: the next frame into the request.
    // A frame begun for a cancelled read is finished (and dropped) by the next one,
    // so the connection stays in step with the device.
    DWORD Receive(Request* r, DWORD* bytes) {
        if (broken_) return ERROR_GEN_FAILURE;
        DWORD error = 0;
        while (partialHeader_ < 4 || bodyLeft_ > 0 || !bodyStarted_) {
            if (partialHeader_ == 4 && !bodyStarted_) {
                bodyLeft_ = FrameLength(header_);
                bodyStarted_ = true;
                delivered_ = 0;
                dropping_ = false;
                continue;
            }
            if (!WaitReady(r, POLLIN, &error)) {
                if (bodyStarted_) dropping_ = true;
                return error;
            }
            ssize_t n;
            if (partialHeader_ < 4) {
                n = recv(fd_, header_ + partialHeader_, 4 - partialHeader_, 0);
            } else if (!dropping_ && delivered_ < r->size) {
                size_t want = std::min<size_t>(bodyLeft_, r->size - delivered_);
                n = recv(fd_, r->buffer + delivered_, want, 0);
            } else {
                uint8_t scratch[4096];
                n = recv(fd_, scratch, std::min<size_t>(bodyLeft_, sizeof scratch), 0);
            }
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
            if (n <= 0) {
                broken_ = true;
                return ERROR_GEN_FAILURE;
            }
            if (partialHeader_ < 4) {
                partialHeader_ += static_cast<size_t>(n);
            } else {
                if (!dropping_ && delivered_ < r->size) delivered_ += static_cast<size_t>(n);
                bodyLeft_ -= static_cast<size_t>(n);
            }
        }
        *bytes = dropping_ ? 0 : static_cast<DWORD>(delivered_);
        bool dropped = dropping_;
        partialHeader_ = 0;
        bodyStarted_ = false;
        dropping_ = false;
        // The rest of a frame that a cancelled read began: this read takes the next.
        if (dropped) return Receive(r, bytes);
        return ERROR_SUCCESS;
    }

    // The writer's side: the request's bytes as one frame. A frame cancelled after
    // part of it went out leaves the device out of step: the connection ends.
    DWORD Send(Request* r, DWORD* bytes) {
        if (broken_) return ERROR_GEN_FAILURE;
        uint8_t header[4] = {static_cast<uint8_t>(r->size), static_cast<uint8_t>(r->size >> 8),
                             static_cast<uint8_t>(r->size >> 16),
                             static_cast<uint8_t>(r->size >> 24)};
        size_t sent = 0, total = 4 + size_t(r->size);
        while (sent < total) {
            iovec parts[2];
            int count = 0;
            if (sent < 4) parts[count++] = {header + sent, 4 - sent};
            size_t bodyAt = sent < 4 ? 0 : sent - 4;
            if (bodyAt < r->size) parts[count++] = {r->buffer + bodyAt, r->size - bodyAt};
            msghdr message{};
            message.msg_iov = parts;
            message.msg_iovlen = static_cast<size_t>(count);
            ssize_t n = sendmsg(fd_, &message, MSG_NOSIGNAL);
            if (n > 0) {
                sent += static_cast<size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno == EAGAIN) {
                DWORD error = 0;
                if (WaitReady(r, POLLOUT, &error)) continue;
                if (sent > 0) Break();
                return error;
            }
            Break();
            return ERROR_GEN_FAILURE;
        }
        *bytes = r->size;
        return ERROR_SUCCESS;
    }

    void Break() {
        broken_ = true;
        shutdown(fd_, SHUT_RDWR);
    }

    const std::string instanceId_;
    const uint64_t generation_;
    const int fd_;
    const int wakeReader_;
    const int wakeWriter_;
    const DWORD access_;
    const bool overlapped_;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::shared_ptr<Request>> reads_, writes_;
    bool closing_ = false;
    std::thread reader_, writer_;

    // The reader's place in the device's frames (the reader's alone, or under the
    // lock while no read is queued).
    uint8_t header_[4] = {};
    size_t partialHeader_ = 0;
    bool bodyStarted_ = false;
    size_t bodyLeft_ = 0;
    size_t delivered_ = 0;
    bool dropping_ = false;
    std::atomic<bool> broken_{false};
};

}  // namespace

HANDLE OpenUpdateDevice(const DeviceNode& node, DWORD access, DWORD flags) {
    int fd = node.usbPort.empty() ? -1 : ConnectSocket(UpdateDeviceSocketPath(node.usbPort));
    if (fd < 0) {
        SetLastError(ERROR_GEN_FAILURE);
        return INVALID_HANDLE_VALUE;
    }
    return InsertHandle(
        std::make_shared<UpdateDevice>(node.instanceId, node.generation, fd, access, flags));
}

bool CancelUpdateDeviceIo(const std::shared_ptr<KernelObject>& object, const OVERLAPPED* overlapped,
                          bool* found) {
    auto device = std::dynamic_pointer_cast<UpdateDevice>(object);
    if (!device) return false;
    auto mine = std::this_thread::get_id();
    *found = device->Cancel([&](const Request& r) {
        return overlapped ? r.overlapped == overlapped : r.thread == mine;
    });
    return true;
}

}  // namespace plat

BOOL WINAPI GetOverlappedResult(HANDLE hFile, LPOVERLAPPED lpOverlapped,
                                LPDWORD lpNumberOfBytesTransferred, BOOL bWait) {
    if (lpNumberOfBytesTransferred) *lpNumberOfBytesTransferred = 0;
    if (!lpOverlapped) return plat::Fail(ERROR_INVALID_PARAMETER);
    if (!plat::ReferenceHandle(hFile)) return plat::Fail(ERROR_INVALID_HANDLE);
    ULONG_PTR status = plat::LoadStatus(lpOverlapped);
    if (status == STATUS_PENDING) {
        if (!bWait) return plat::Fail(ERROR_IO_INCOMPLETE);
        std::unique_lock lock(plat::OverlappedEndLock());
        plat::OverlappedEndSignal().wait(
            lock, [&] { return plat::LoadStatus(lpOverlapped) != STATUS_PENDING; });
        status = plat::LoadStatus(lpOverlapped);
    }
    if (lpNumberOfBytesTransferred)
        *lpNumberOfBytesTransferred = static_cast<DWORD>(lpOverlapped->InternalHigh);
    if (status != 0) return plat::Fail(static_cast<DWORD>(status));
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL WINAPI CancelIo(HANDLE hFile) {
    auto object = plat::ReferenceHandle(hFile);
    if (!object) return plat::Fail(ERROR_INVALID_HANDLE);
    // Other devices complete their requests at once: nothing is left to cancel.
    bool found = false;
    if (!plat::CancelUpdateDeviceIo(object, nullptr, &found))
        plat::CancelSerialPortIo(object, nullptr, false, &found);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL WINAPI CancelIoEx(HANDLE hFile, LPOVERLAPPED lpOverlapped) {
    auto object = plat::ReferenceHandle(hFile);
    if (!object) return plat::Fail(ERROR_INVALID_HANDLE);
    bool found = false;
    if (lpOverlapped) {
        if (!plat::CancelUpdateDeviceIo(object, lpOverlapped, &found))
            plat::CancelSerialPortIo(object, lpOverlapped, false, &found);
    } else if (auto device = std::dynamic_pointer_cast<plat::UpdateDevice>(object)) {
        found = device->Cancel([](const plat::Request&) { return true; });
    } else {
        plat::CancelSerialPortIo(object, nullptr, true, &found);
    }
    if (!found) return plat::Fail(ERROR_NOT_FOUND);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}
