#include "UpdateDevice.h"

#include <errno.h>
#include <sys/socket.h>
#include <unistd.h>
#include <windows.h>

#include <utility>

#include "machine/Clock.h"

namespace emu {

namespace {

bool SendAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == ENOTSOCK) n = write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

UpdateDevice::UpdateDevice(UpdateSettings settings, UpdateHooks hooks)
    : hooks_(std::move(hooks)), engine_(std::move(settings)) {}

UpdateDevice::~UpdateDevice() = default;

std::optional<Bytes> UpdateDevice::Identify() {
    std::lock_guard lock(mutex_);
    return engine_.OnIdentifyRequest();
}

bool UpdateDevice::GetReady(UpdateSteps* after) {
    std::lock_guard lock(mutex_);
    return engine_.OnGetReadyRequest(after);
}

void UpdateDevice::Run(const UpdateSteps& steps, int fd) {
    for (const UpdateStep& step : steps) {
        switch (step.kind) {
            case UpdateStep::Kind::Send:
                if (fd >= 0) SendAll(fd, step.bytes.data(), step.bytes.size());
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
                break;
        }
    }
}

void UpdateDevice::EnterUpdateMode() {
    if (hooks_.firmwareGone) hooks_.firmwareGone();
    std::lock_guard lock(mutex_);
    mode_ = UpdateMode::Update;
    changed_.notify_all();
}

void UpdateDevice::LeaveUpdateMode() {
    uint32_t version;
    {
        std::lock_guard lock(mutex_);
        version = engine_.FirmwareVersion();
    }
    if (hooks_.firmwareBack) hooks_.firmwareBack(VersionText(version));
    std::lock_guard lock(mutex_);
    mode_ = UpdateMode::Normal;
    changed_.notify_all();
}

#define UPDATE_SET(call)              \
    do {                              \
        std::lock_guard lock(mutex_); \
        engine_.call;                 \
    } while (0)

void UpdateDevice::SetBusy(bool busy) { UPDATE_SET(SetBusy(busy)); }
void UpdateDevice::SetSilent(bool silent) { UPDATE_SET(SetSilent(silent)); }
void UpdateDevice::SetPhaseTime(uint32_t ms) { UPDATE_SET(SetPhaseTime(ms)); }
void UpdateDevice::SetNextFirmware(uint32_t version) { UPDATE_SET(SetNextFirmware(version)); }
void UpdateDevice::SetUpdateDevices(uint32_t count) { UPDATE_SET(SetUpdateDevices(count)); }
void UpdateDevice::UnplugAfterImageBytes(uint64_t bytes) {
    UPDATE_SET(UnplugAfterImageBytes(bytes));
}

#undef UPDATE_SET

void UpdateDevice::PowerCycle() {
    UpdateSteps steps;
    {
        std::lock_guard lock(mutex_);
        steps = engine_.PowerCycle();
    }
    Run(steps, -1);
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

bool UpdateDevice::WaitForMode(UpdateMode mode, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return mode_ == mode; });
}

}  // namespace emu
