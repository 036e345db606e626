/*
 * Connects the update engine, which only decides, to descriptors and plugged devices. One thread
 * reads the serial terminal and another the update socket; each hands its bytes to the engine
 * under mutex_, then carries out the returned steps with the lock released, since steps may send,
 * sleep or take mutex_ themselves. The same mutex_ guards the mode, the plugged instance ids and
 * the connection's descriptor, while sendMutex_ keeps output whole. Both threads also poll a wake
 * pipe, through which Stop ends them.
 */
#include "UpdateDevice.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <windows.h>

#include <cstring>
#include <utility>

#include "machine/Root.h"
#include "SocketClaim.h"

namespace emu {

namespace {

constexpr size_t kReadChunk = 64 * 1024;
// How long (real time) an answer may wait for room on a host that does not read.
constexpr int kSendTimeoutMs = 10000;

// Writes everything to a socket or the terminal's (non-blocking) master.
bool WriteAll(int fd, const uint8_t* data, size_t size) {
    // A short write moves data and size on and the loop tries again; false can therefore mean that
    // part of the bytes went out.
    while (size > 0) {
        // MSG_NOSIGNAL turns a vanished host into an error return; a SIGPIPE would end the
        // emulator.
        ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
        // The terminal's master is not a socket, so send refuses it and write takes over.
        if (n < 0 && errno == ENOTSOCK) n = write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
            pollfd p{fd, POLLOUT, 0};
            // The limit holds for each wait, not for the whole message: a host that reads slowly
            // but steadily is not given up.
            if (poll(&p, 1, kSendTimeoutMs) <= 0) return false;
            continue;
        }
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Reads errno, so nothing that could change it may run between the failed call and this one.
std::string ErrnoText(const std::string& what) { return what + ": " + std::strerror(errno); }

}  // namespace

UpdateDevice::UpdateDevice(UpdateSettings settings, UpdatePorts ports, UpdateHooks hooks)
    : ports_(std::move(ports)), hooks_(std::move(hooks)), engine_(std::move(settings)) {}

UpdateDevice::~UpdateDevice() { Stop(); }

bool UpdateDevice::Start(std::string* error) {
    // The caller builds the reason before this runs, so the calls in Stop cannot change the errno
    // it reports.
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        Stop();
        return false;
    };
    if (started_) return fail("already started");
    started_ = true;
    stopping_ = false;
    if (pipe2(wakePipe_, O_CLOEXEC) != 0) return fail(ErrnoText("pipe"));
    if (ports_.comPort != 0) {
        if (DWORD rc = serialPeer_.Open(ports_.comPort))
            return fail("serial port " + std::to_string(ports_.comPort) + ": error " +
                        std::to_string(rc));
    }
    if (!ports_.updatePort.empty()) {
        std::string path = plat::UpdateDeviceSocketPath(ports_.updatePort);
        plat::MakeOwnerFolder(plat::RootPath() + "/devices");
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        // A path of exactly sizeof(sun_path) characters is refused too, as the copy below needs
        // one more byte for the terminator.
        if (path.size() >= sizeof(addr.sun_path)) return fail("socket path too long: " + path);
        std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
        // The claim has to come before the unlink below, which would otherwise take away the
        // socket of an emulator still serving this port.
        claimFd_ = ClaimSocketPath(path);
        if (claimFd_ < 0) {
            return fail(errno == EWOULDBLOCK ? "update port " + ports_.updatePort +
                                                   " is in use by another emulated device"
                                             : ErrnoText("claim " + path));
        }
        listenFd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (listenFd_ < 0) return fail(ErrnoText("socket"));
        unlink(path.c_str());  // a stale socket of an earlier device on the port
        if (bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0)
            return fail(ErrnoText("bind " + path));
        // Set only after bind succeeded, so that Stop removes no path this device did not create.
        listenPath_ = path;
        // Done before listen: no host can connect while the socket still has its default
        // permissions.
        if (chmod(path.c_str(), 0600) != 0) return fail(ErrnoText("chmod " + path));
        if (listen(listenFd_, 4) != 0) return fail(ErrnoText("listen"));
    }
    // The threads start last, after everything that can fail, so they find every descriptor they
    // use already open.
    if (serialPeer_.Fd() >= 0) threads_.emplace_back([this] { ServeSerial(); });
    if (listenFd_ >= 0) threads_.emplace_back([this] { ServeUpdate(); });
    return true;
}

// The order matters. Setting stopping_ drops steps not yet begun, the wake byte and the shutdown
// end the waits, and only after the join are descriptors closed, so no thread uses a closed or
// reused number. The path is unlinked while the claim is still held; after the release it could be
// the socket of the next emulator. Must not run on a serving thread, which cannot join itself.
void UpdateDevice::Stop() {
    stopping_ = true;
    if (wakePipe_[1] >= 0) {
        char b = 1;
        // The byte is not read by anyone, so a single write keeps the pipe readable for both
        // threads and for later polls.
        ssize_t ignored = write(wakePipe_[1], &b, 1);
        (void)ignored;
    }
    DropUpdateConnection();
    for (auto& t : threads_) t.join();
    threads_.clear();
    for (int* fd : {&listenFd_, &wakePipe_[0], &wakePipe_[1]}) {
        if (*fd >= 0) close(*fd);
        *fd = -1;
    }
    if (!listenPath_.empty()) unlink(listenPath_.c_str());
    listenPath_.clear();
    ReleaseSocketClaim(&claimFd_);
    serialPeer_.Close();
    started_ = false;
}

void UpdateDevice::SetInTree(bool inTree) {
    std::lock_guard lock(mutex_);
    // Without this check a repeated call would plug the same devices twice.
    if (inTree_ == inTree) return;
    inTree_ = inTree;
    if (mode_ == UpdateMode::Update) {
        if (inTree)
            PlugUpdateDevicesLocked();
        else
            for (const std::string& id : std::exchange(pluggedUpdate_, {})) plat::UnplugDevice(id);
    } else if (ports_.comPort != 0) {
        if (inTree)
            plat::PlugSerialDevice(ports_.comPort, true);
        else
            plat::UnplugDevice(plat::SerialDeviceInstanceId());
    }
}

// The caller holds mutex_. Outside the tree it does nothing; SetInTree plugs the devices later if
// the mode is still Update.
void UpdateDevice::PlugUpdateDevicesLocked() {
    if (!inTree_ || ports_.updatePort.empty()) return;
    // All at once, so that the host never sees the first without the second.
    std::vector<plat::UpdateDevicePlug> plugs;
    // With the serial "A1" and a count of 3 the devices get the serials A1, A12 and A13, all on
    // one port.
    for (uint32_t i = 0; i < engine_.UpdateDevices(); ++i) {
        plat::UpdateDevicePlug plug;
        plug.vendorId = ports_.vendorId;
        plug.productId = ports_.productId;
        // A second device needs an instance of its own.
        plug.serial = i == 0 ? ports_.serial : ports_.serial + std::to_string(i + 1);
        plug.port = ports_.updatePort;
        // Gone with this process, however it ends: a host must not take a killed
        // device's boot loader for the next device's on the port.
        plug.heldByThisProcess = true;
        plugs.push_back(plug);
    }
    std::vector<plat::PluggedUpdateDevice> plugged;
    if (plat::PlugUpdateDevices(plugs, &plugged) == ERROR_SUCCESS)
        for (const plat::PluggedUpdateDevice& device : plugged)
            pluggedUpdate_.push_back(device.instanceId);
}

void UpdateDevice::UnplugUpdateDevices() {
    std::lock_guard lock(mutex_);
    // The exchange empties the list as it is walked, so a reboot after an unplug finds nothing
    // left to take out.
    for (const std::string& id : std::exchange(pluggedUpdate_, {})) plat::UnplugDevice(id);
}

// Only shuts the connection down, which makes the serving thread's recv return. Closing it here
// could let its number be reused while that thread still polls it. The thread clears updateFd_
// under the same lock as its close, so the number used here is still the connection's.
void UpdateDevice::DropUpdateConnection() {
    std::lock_guard lock(mutex_);
    // The serving thread sees the end and closes the descriptor itself.
    if (updateFd_ >= 0) shutdown(updateFd_, SHUT_RDWR);
}

std::optional<Bytes> UpdateDevice::Identify() {
    std::lock_guard lock(mutex_);
    return engine_.OnIdentifyRequest();
}

// On true the engine is already in update mode, but the devices change only when the caller runs
// the steps in `after`; until then Mode() still reports Normal.
bool UpdateDevice::GetReady(UpdateSteps* after) {
    std::lock_guard lock(mutex_);
    return engine_.OnGetReadyRequest(after);
}

bool UpdateDevice::Send(Sink sink, const Bytes& bytes) {
    if (sink.fd < 0) return false;
    // Not taken under mutex_, so a host that reads slowly holds up other senders but not the
    // engine or the observers.
    std::lock_guard lock(sendMutex_);
    if (sink.framed) {
        uint32_t n = static_cast<uint32_t>(bytes.size());
        // The length goes low byte first: 300 bytes are announced as 2C 01 00 00.
        uint8_t head[plat::kUpdateFrameHeaderSize] = {
            static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n >> 16),
            static_cast<uint8_t>(n >> 24)};
        if (!WriteAll(sink.fd, head, sizeof head)) return false;
    }
    return WriteAll(sink.fd, bytes.data(), bytes.size());
}

// Call without mutex_ held: the mode changes and the unplugging lock it, and it is not recursive.
// A pause already begun runs to its end even when Stop is called.
void UpdateDevice::Run(const UpdateSteps& steps, Sink sink) {
    for (const UpdateStep& step : steps) {
        if (stopping_) return;
        switch (step.kind) {
            case UpdateStep::Kind::Send:
                // The result is ignored, so a host that has gone does not keep the later steps,
                // such as a mode change, from happening.
                Send(sink, step.bytes);
                break;
            case UpdateStep::Kind::Pause:
                Sleep(step.ms);
                break;
            case UpdateStep::Kind::EnterUpdateMode:
                EnterUpdateMode();
                break;
            case UpdateStep::Kind::Reboot:
                LeaveUpdateMode();
                break;
            case UpdateStep::Kind::Unplug:
                // The devices leave the tree first: a host whose connection ends finds them
                // already unplugged.
                UnplugUpdateDevices();
                DropUpdateConnection();
                break;
        }
    }
}

// The hook runs before the lock is taken, so it may call back into this object. Serial device out,
// mode changed and update devices in then happen under one lock, and nobody who asks for the mode
// sees a state in between.
void UpdateDevice::EnterUpdateMode() {
    if (hooks_.firmwareGone) hooks_.firmwareGone();
    std::lock_guard lock(mutex_);
    if (inTree_ && ports_.comPort != 0) plat::UnplugDevice(plat::SerialDeviceInstanceId());
    mode_ = UpdateMode::Update;
    PlugUpdateDevicesLocked();
    changed_.notify_all();
}

// The reverse way, in more than one locked part because the hook must run unlocked. mode_ becomes
// Normal last, so WaitForMode(Normal) returns only after the hook has brought the printer back
// with its new version.
void UpdateDevice::LeaveUpdateMode() {
    UnplugUpdateDevices();
    DropUpdateConnection();
    uint32_t version;
    {
        std::lock_guard lock(mutex_);
        version = engine_.FirmwareVersion();
        if (inTree_ && ports_.comPort != 0) plat::PlugSerialDevice(ports_.comPort, true);
    }
    if (hooks_.firmwareBack) hooks_.firmwareBack(VersionText(version));
    std::lock_guard lock(mutex_);
    mode_ = UpdateMode::Normal;
    changed_.notify_all();
}

void UpdateDevice::ServeSerial() {
    int fd = serialPeer_.Fd();
    uint8_t buffer[512];
    for (;;) {
        // Rebuilt every round, so an interrupted poll leaves revents at 0 and the loop just waits
        // again.
        pollfd fds[2] = {{fd, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0 && errno != EINTR) return;
        if (fds[1].revents != 0) return;
        // A terminal without a host reports the hang-up at once on every poll. The 20 ms wait on
        // the wake pipe alone keeps the loop from spinning and still reacts to Stop.
        if (!(fds[0].revents & POLLIN)) {
            // No host has the terminal open: nothing to read until one does.
            if (fds[0].revents & (POLLHUP | POLLERR)) poll(&fds[1], 1, 20);
            continue;
        }
        ssize_t n = read(fd, buffer, sizeof buffer);
        // A failed or empty read does not end the thread, as another host may open the terminal
        // later.
        if (n <= 0) continue;
        UpdateSteps steps;
        {
            std::lock_guard lock(mutex_);
            steps = engine_.OnSerialBytes(buffer, static_cast<size_t>(n));
        }
        Run(steps, {fd, false});
    }
}

// Serves a connection on this same thread, so a second host waits in the listen queue until the
// first has ended.
void UpdateDevice::ServeUpdate() {
    for (;;) {
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0 && errno != EINTR) return;
        if (fds[1].revents != 0) return;
        if (!(fds[0].revents & POLLIN)) continue;
        int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        ServeUpdateConnection(fd);
    }
}

// Owns fd and closes it whether the host is taken or turned away.
void UpdateDevice::ServeUpdateConnection(int fd) {
    UpdateSteps steps;
    {
        std::lock_guard lock(mutex_);
        // Only a boot loader that is plugged in takes a host.
        bool serving = mode_ == UpdateMode::Update && !engine_.Unplugged();
        // Mode check and updateFd_ share one lock, so a drop that comes after the check finds this
        // connection.
        if (serving) {
            updateFd_ = fd;
            steps = engine_.OnUpdateConnected();
        }
        if (!serving) {
            close(fd);
            // Hosts turned away count as ended connections too.
            updateClosed_++;
            changed_.notify_all();
            return;
        }
    }
    Sink sink{fd, true};
    Run(steps, sink);
    // The host's frames: a u32 length, then that many bytes of the message stream,
    // taken as they come so that no frame is ever held whole.
    uint8_t head[plat::kUpdateFrameHeaderSize];
    // Header bytes collected so far; a header may arrive split over several reads. With 05 00 00
    // 00 and two more bytes in one read, frameLeft becomes 5, then 3, and the next read goes on
    // inside the same frame. A frame of length 0 leads straight to the next header.
    size_t headHave = 0;
    uint64_t frameLeft = 0;
    std::vector<uint8_t> buffer(kReadChunk);
    for (;;) {
        pollfd fds[2] = {{fd, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (fds[1].revents != 0) break;
        // The wait has no timeout and the pipe was ruled out above, so the connection is what woke
        // it and recv does not block. Zero means that the host closed or DropUpdateConnection shut
        // it down.
        ssize_t n = recv(fd, buffer.data(), buffer.size(), 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        const uint8_t* at = buffer.data();
        size_t left = static_cast<size_t>(n);
        while (left > 0) {
            if (frameLeft == 0) {
                size_t take = std::min(left, sizeof head - headHave);
                std::memcpy(head + headHave, at, take);
                headHave += take;
                at += take;
                left -= take;
                if (headHave < sizeof head) break;
                headHave = 0;
                // The top byte is widened before its shift; as an int, 0x80 << 24 would become
                // negative and spoil the length.
                frameLeft = static_cast<uint64_t>(head[0]) | head[1] << 8 | head[2] << 16 |
                            static_cast<uint64_t>(head[3]) << 24;
                continue;
            }
            size_t take = static_cast<size_t>(std::min<uint64_t>(frameLeft, left));
            {
                std::lock_guard lock(mutex_);
                steps = engine_.OnUpdateBytes(at, take);
            }
            at += take;
            left -= take;
            frameLeft -= take;
            // Runs on the reading thread, so nothing more is taken from the host during a flash
            // pause. A reboot step shuts down this very connection, and the outer loop then meets
            // its end.
            Run(steps, sink);
        }
    }
    std::lock_guard lock(mutex_);
    engine_.OnUpdateDisconnected();
    updateFd_ = -1;
    close(fd);
    // Counted after the close, so a waiter is woken only when the connection is really gone.
    updateClosed_++;
    changed_.notify_all();
}

// Changes the engine under the lock and runs no steps. Steps already handed out keep their values:
// a new phase time does not alter the pauses of an upload being answered.
#define UPDATE_SET(call)              \
    do {                              \
        std::lock_guard lock(mutex_); \
        engine_.call;                 \
    } while (0)

void UpdateDevice::SetBusy(bool busy) { UPDATE_SET(SetBusy(busy)); }
void UpdateDevice::SetSilent(bool silent) { UPDATE_SET(SetSilent(silent)); }
void UpdateDevice::SetPhaseTime(uint32_t ms) { UPDATE_SET(SetPhaseTime(ms)); }
void UpdateDevice::SetNextFirmware(uint32_t version) { UPDATE_SET(SetNextFirmware(version)); }
// The count is read when the update devices are plugged; those already in the tree stay as they
// are.
void UpdateDevice::SetUpdateDevices(uint32_t count) { UPDATE_SET(SetUpdateDevices(count)); }
void UpdateDevice::UnplugAfterImageBytes(uint64_t bytes) {
    UPDATE_SET(UnplugAfterImageBytes(bytes));
}

#undef UPDATE_SET

// Steps and descriptor are taken under one lock, so they belong to the same connection. Without a
// host the engine returns no steps and keeps the count for the next one.
void UpdateDevice::SetStaleAnswers(uint32_t count) {
    UpdateSteps steps;
    Sink sink{-1, true};
    {
        std::lock_guard lock(mutex_);
        steps = engine_.SetStaleAnswers(count);
        sink.fd = updateFd_;
    }
    Run(steps, sink);
}

void UpdateDevice::PowerCycle() {
    UpdateSteps steps;
    {
        std::lock_guard lock(mutex_);
        steps = engine_.PowerCycle();
    }
    // Runs on the caller's thread with no place to send to. In normal mode there are no steps, so
    // no device is replugged.
    Run(steps, {});
}

UpdateMode UpdateDevice::Mode() const {
    std::lock_guard lock(mutex_);
    return mode_;
}

uint32_t UpdateDevice::FirmwareVersion() const {
    std::lock_guard lock(mutex_);
    return engine_.FirmwareVersion();
}

Bytes UpdateDevice::LastImage() const {
    std::lock_guard lock(mutex_);
    return engine_.LastImage();
}

UpdateCounters UpdateDevice::Counters() const {
    std::lock_guard lock(mutex_);
    return engine_.Counters();
}

std::vector<std::string> UpdateDevice::PluggedUpdateDevices() const {
    std::lock_guard lock(mutex_);
    return pluggedUpdate_;
}

bool UpdateDevice::WaitForMode(UpdateMode mode, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // True at once when the mode already fits, false when the time runs out first.
    return changed_.wait_for(lock, timeout, [&] { return mode_ == mode; });
}

bool UpdateDevice::WaitForUpdateConnectionsClosed(uint32_t count,
                                                  std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // Compares with the total since construction, not since this call: to wait for a second
    // connection's end, pass 2.
    return changed_.wait_for(lock, timeout, [&] { return updateClosed_ >= count; });
}

}  // namespace emu
