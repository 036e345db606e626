// The firmware-update device's overlapped requests against a device peer on the
// device's socket: pending reads and writes, results, events, cancelling,
// closing, unplugging and a device that goes away.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "machine/Devices.h"
#include "win32/devio.h"

namespace {

using Bytes = std::vector<uint8_t>;
constexpr int kPeerWaitMs = 10000;
constexpr DWORD kEventWaitMs = 10000;

// The device's side of the socket: listens, takes the host's one connection and
// speaks frames.
class DevicePeer {
public:
    explicit DevicePeer(const std::string& path) {
        listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        unlink(path.c_str());
        bound_ = bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                 listen(listener_, 4) == 0;
        path_ = path;
    }
    ~DevicePeer() {
        Hangup();
        close(listener_);
        unlink(path_.c_str());
    }
    bool Bound() const { return bound_; }
    bool Accept() {
        Hangup();
        pollfd p{listener_, POLLIN, 0};
        if (poll(&p, 1, kPeerWaitMs) != 1) return false;
        fd_ = accept(listener_, nullptr, nullptr);
        return fd_ >= 0;
    }
    void Hangup() {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }
    bool Send(const Bytes& bytes) { return SendRaw(Frame(bytes)); }
    bool SendRaw(const Bytes& bytes) {
        return write(fd_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    }
    static Bytes Frame(const Bytes& bytes) {
        auto n = static_cast<uint32_t>(bytes.size());
        Bytes out = {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)};
        out.insert(out.end(), bytes.begin(), bytes.end());
        return out;
    }
    // The next frame the host wrote; false when none came in time.
    bool Receive(Bytes* frame) {
        uint8_t header[4];
        if (!ReadExactly(header, 4)) return false;
        uint32_t n = header[0] | header[1] << 8 | header[2] << 16 | uint32_t(header[3]) << 24;
        frame->assign(n, 0);
        return ReadExactly(frame->data(), n);
    }

private:
    bool ReadExactly(uint8_t* to, size_t n) {
        while (n > 0) {
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, kPeerWaitMs) != 1) return false;
            ssize_t got = read(fd_, to, n);
            if (got <= 0) return false;
            to += got;
            n -= static_cast<size_t>(got);
        }
        return true;
    }
    int listener_ = -1;
    int fd_ = -1;
    bool bound_ = false;
    std::string path_;
};

// One overlapped request's record and its event.
struct Pending {
    Pending() {
        overlapped.hEvent = CreateEventA(nullptr, FALSE, TRUE, nullptr);  // signalled
    }
    ~Pending() { CloseHandle(overlapped.hEvent); }
    bool Ended() const { return WaitForSingleObject(overlapped.hEvent, kEventWaitMs) == 0; }
    OVERLAPPED overlapped{};
};

class UpdateDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::ClearDeviceTree();
        ASSERT_EQ(plat::PlugUpdateDevice(plug_, &plugged_), 0u);
        peer_ = std::make_unique<DevicePeer>(plat::UpdateDeviceSocketPath(plug_.port));
        ASSERT_TRUE(peer_->Bound());
        device_ = Open();
        ASSERT_NE(device_, INVALID_HANDLE_VALUE);
        ASSERT_TRUE(peer_->Accept());
    }
    void TearDown() override {
        if (device_ != INVALID_HANDLE_VALUE) CloseHandle(device_);
        peer_.reset();
        plat::ClearDeviceTree();
    }
    HANDLE Open() {
        return CreateFileA(plugged_.interfacePath.c_str(), GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED, nullptr);
    }
    // Starts a read that must stay pending.
    void StartPendingRead(Pending* p, uint8_t* buffer, DWORD size) {
        DWORD done = 0;
        ASSERT_FALSE(ReadFile(device_, buffer, size, &done, &p->overlapped));
        ASSERT_EQ(GetLastError(), DWORD(ERROR_IO_PENDING));
        EXPECT_EQ(p->overlapped.Internal, ULONG_PTR(STATUS_PENDING));
        // The request reset its event.
        EXPECT_EQ(WaitForSingleObject(p->overlapped.hEvent, 0), DWORD(WAIT_TIMEOUT));
        DWORD bytes = 7;
        EXPECT_FALSE(GetOverlappedResult(device_, &p->overlapped, &bytes, FALSE));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_IO_INCOMPLETE));
    }
    // The ended request's error (0 on success) and bytes.
    DWORD Result(Pending* p, DWORD* bytes) {
        return GetOverlappedResult(device_, &p->overlapped, bytes, FALSE) ? 0 : GetLastError();
    }

    plat::UpdateDevicePlug plug_;
    plat::PluggedUpdateDevice plugged_;
    std::unique_ptr<DevicePeer> peer_;
    HANDLE device_ = INVALID_HANDLE_VALUE;
};

TEST_F(UpdateDeviceTest, AWriteGoesOutAsOneFrameAndAReadWaitsForTheAnswer) {
    uint8_t answer[4096];
    Pending read;
    StartPendingRead(&read, answer, sizeof answer);

    const Bytes request = {1, 0, 0, 0, 0, 0, 0, 0};
    Pending write;
    DWORD done = 0;
    if (!WriteFile(device_, request.data(), DWORD(request.size()), &done, &write.overlapped)) {
        ASSERT_EQ(GetLastError(), DWORD(ERROR_IO_PENDING));
    }
    ASSERT_TRUE(write.Ended());
    DWORD bytes = 0;
    EXPECT_EQ(Result(&write, &bytes), 0u);
    EXPECT_EQ(bytes, request.size());
    Bytes frame;
    ASSERT_TRUE(peer_->Receive(&frame));
    EXPECT_EQ(frame, request);

    // The answer arrives in two pieces; the read ends with the whole frame.
    Bytes reply = DevicePeer::Frame({1, 16, 0, 0, 0, 0, 0, 0, 9});
    ASSERT_TRUE(peer_->SendRaw(Bytes(reply.begin(), reply.begin() + 6)));
    ASSERT_TRUE(peer_->SendRaw(Bytes(reply.begin() + 6, reply.end())));
    ASSERT_TRUE(read.Ended());
    EXPECT_EQ(Result(&read, &bytes), 0u);
    EXPECT_EQ(Bytes(answer, answer + bytes), Bytes(reply.begin() + 4, reply.end()));
    // With bWait a finished request answers at once as well.
    EXPECT_TRUE(GetOverlappedResult(device_, &read.overlapped, &bytes, TRUE));
    EXPECT_EQ(bytes, 9u);
}

TEST_F(UpdateDeviceTest, AnAnswerThatWaitsCompletesTheNextReadAtOnce) {
    ASSERT_TRUE(peer_->Send({3, 48, 0, 0}));
    ASSERT_TRUE(peer_->Send({3, 16, 0, 0}));
    uint8_t answer[2];  // smaller than the frames: their rest is dropped
    // The frames are in the connection once the peer's writes returned, but the
    // host may see them a moment later: a pending read ends with the first.
    Pending p;
    DWORD done = 0;
    if (!ReadFile(device_, answer, sizeof answer, &done, &p.overlapped)) {
        ASSERT_EQ(GetLastError(), DWORD(ERROR_IO_PENDING));
    }
    ASSERT_TRUE(p.Ended());
    DWORD bytes = 0;
    EXPECT_EQ(Result(&p, &bytes), 0u);
    EXPECT_EQ(Bytes(answer, answer + bytes), (Bytes{3, 48}));
    // The second frame is whole in the connection now: the read completes at once.
    ASSERT_TRUE(ReadFile(device_, answer, sizeof answer, &done, &p.overlapped));
    EXPECT_EQ(done, 2u);
    EXPECT_EQ(Bytes(answer, answer + 2), (Bytes{3, 16}));
    EXPECT_EQ(WaitForSingleObject(p.overlapped.hEvent, 0), 0u);
}

TEST_F(UpdateDeviceTest, CancelIoEndsThePendingReadAndTheNextReadGetsTheNextFrame) {
    uint8_t answer[16];
    Pending p;
    StartPendingRead(&p, answer, sizeof answer);
    ASSERT_TRUE(CancelIo(device_));
    // CancelIo returns once the request has ended.
    EXPECT_EQ(WaitForSingleObject(p.overlapped.hEvent, 0), 0u);
    DWORD bytes = 5;
    EXPECT_EQ(Result(&p, &bytes), DWORD(ERROR_OPERATION_ABORTED));
    EXPECT_EQ(bytes, 0u);

    StartPendingRead(&p, answer, sizeof answer);
    ASSERT_TRUE(peer_->Send({4, 16, 0, 0}));
    ASSERT_TRUE(p.Ended());
    EXPECT_EQ(Result(&p, &bytes), 0u);
    EXPECT_EQ(bytes, 4u);
}

TEST_F(UpdateDeviceTest, AWriteTheDeviceDoesNotTakeStaysPendingUntilCancelled) {
    // More than the connection holds while the device reads nothing.
    Bytes image(8u << 20, 0x5A);
    Pending p;
    DWORD done = 0;
    ASSERT_FALSE(WriteFile(device_, image.data(), DWORD(image.size()), &done, &p.overlapped));
    ASSERT_EQ(GetLastError(), DWORD(ERROR_IO_PENDING));
    EXPECT_EQ(WaitForSingleObject(p.overlapped.hEvent, 200), DWORD(WAIT_TIMEOUT));
    ASSERT_TRUE(CancelIo(device_));
    DWORD bytes = 0;
    EXPECT_EQ(Result(&p, &bytes), DWORD(ERROR_OPERATION_ABORTED));
    // Part of the frame went out: the device is out of step and the handle done.
    uint8_t answer[4];
    EXPECT_FALSE(ReadFile(device_, answer, sizeof answer, &done, &p.overlapped));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_GEN_FAILURE));
}

TEST_F(UpdateDeviceTest, CancelIoExEndsOnlyTheRequestItNames) {
    // Two reads wait; cancelling the second leaves the first to take the next frame.
    uint8_t first[16], second[16];
    Pending older, newer;
    StartPendingRead(&older, first, sizeof first);
    StartPendingRead(&newer, second, sizeof second);
    DWORD done = 0;
    ASSERT_TRUE(CancelIoEx(device_, &newer.overlapped));
    EXPECT_EQ(Result(&newer, &done), DWORD(ERROR_OPERATION_ABORTED));
    EXPECT_FALSE(CancelIoEx(device_, &newer.overlapped));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_FOUND));
    EXPECT_EQ(Result(&older, &done), DWORD(ERROR_IO_INCOMPLETE));
    ASSERT_TRUE(peer_->Send({2, 16, 0, 0, 0, 0, 0, 0}));
    ASSERT_TRUE(older.Ended());
    EXPECT_EQ(Result(&older, &done), 0u);
    EXPECT_EQ(done, 8u);
    EXPECT_EQ(first[0], 2);
    // A null OVERLAPPED cancels whatever waits.
    Pending last;
    StartPendingRead(&last, first, sizeof first);
    ASSERT_TRUE(CancelIoEx(device_, nullptr));
    EXPECT_EQ(Result(&last, &done), DWORD(ERROR_OPERATION_ABORTED));
}

TEST_F(UpdateDeviceTest, GetOverlappedResultWaitsWithoutAnEvent) {
    uint8_t answer[16];
    OVERLAPPED plain{};
    DWORD done = 0;
    ASSERT_FALSE(ReadFile(device_, answer, sizeof answer, &done, &plain));
    ASSERT_EQ(GetLastError(), DWORD(ERROR_IO_PENDING));
    ASSERT_TRUE(peer_->Send({2, 16, 0, 0, 0, 0, 0, 0}));
    DWORD bytes = 0;
    ASSERT_TRUE(GetOverlappedResult(device_, &plain, &bytes, TRUE));
    EXPECT_EQ(bytes, 8u);
    EXPECT_EQ(answer[0], 2);
}

TEST_F(UpdateDeviceTest, ClosingTheHandleAbortsItsPendingRead) {
    uint8_t answer[16];
    Pending p;
    StartPendingRead(&p, answer, sizeof answer);
    ASSERT_TRUE(CloseHandle(device_));
    device_ = INVALID_HANDLE_VALUE;
    ASSERT_TRUE(p.Ended());
    EXPECT_EQ(p.overlapped.Internal, ULONG_PTR(ERROR_OPERATION_ABORTED));
}

TEST_F(UpdateDeviceTest, UnpluggingOrAHangupFailsTheRequests) {
    uint8_t answer[16];
    Pending p;
    StartPendingRead(&p, answer, sizeof answer);
    peer_->Hangup();
    ASSERT_TRUE(p.Ended());
    DWORD bytes = 0;
    EXPECT_EQ(Result(&p, &bytes), DWORD(ERROR_GEN_FAILURE));

    // A second handle, on a device that then goes from the tree.
    HANDLE second = Open();
    ASSERT_NE(second, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(peer_->Accept());
    DWORD done = 0;
    ASSERT_FALSE(ReadFile(second, answer, sizeof answer, &done, &p.overlapped));
    ASSERT_EQ(GetLastError(), DWORD(ERROR_IO_PENDING));
    ASSERT_EQ(plat::UnplugDevice(plugged_.instanceId), 0u);
    ASSERT_TRUE(p.Ended());
    EXPECT_EQ(p.overlapped.Internal, ULONG_PTR(ERROR_DEVICE_NOT_CONNECTED));
    EXPECT_FALSE(WriteFile(second, answer, 4, &done, &p.overlapped));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_DEVICE_NOT_CONNECTED));
    CloseHandle(second);
    // Gone from the tree, the path no longer opens.
    EXPECT_EQ(Open(), INVALID_HANDLE_VALUE);
}

TEST_F(UpdateDeviceTest, NobodyListeningFailsTheOpen) {
    peer_.reset();
    EXPECT_EQ(Open(), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_GEN_FAILURE));
}

TEST_F(UpdateDeviceTest, ASynchronousHandleWaitsForItsTransfers) {
    HANDLE sync = CreateFileA(plugged_.interfacePath.c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(sync, INVALID_HANDLE_VALUE);
    DevicePeer* peer = peer_.get();
    ASSERT_TRUE(peer->Accept());
    DWORD done = 0;
    ASSERT_TRUE(WriteFile(sync, "\x04\x00\x00\x00", 4, &done, nullptr));
    EXPECT_EQ(done, 4u);
    Bytes frame;
    ASSERT_TRUE(peer->Receive(&frame));
    ASSERT_TRUE(peer->Send({4, 16, 0, 0, 0}));
    uint8_t answer[8];
    ASSERT_TRUE(ReadFile(sync, answer, sizeof answer, &done, nullptr));
    EXPECT_EQ(done, 5u);
    CloseHandle(sync);
}

}  // namespace
