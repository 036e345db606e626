// The emulated printer's firmware-update side on the machine: the update engine
// behind the vendor requests 0x23 and 0x24, and the device changes of a restart
// into the boot loader and back. The printer owns one for the products that take
// firmware updates.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "UpdateEngine.h"

namespace emu {

// The products that take firmware updates.
constexpr uint16_t kFirstUpdateProduct = 0x56;
constexpr uint16_t kLastUpdateProduct = 0x58;
inline bool TakesFirmwareUpdates(uint16_t productId) {
    return productId >= kFirstUpdateProduct && productId <= kLastUpdateProduct;
}

// What the printer does when its firmware leaves or comes back: its USB node goes
// out of the tree, or comes back with the firmware's version text.
struct UpdateHooks {
    std::function<void()> firmwareGone;
    std::function<void(const std::string& version)> firmwareBack;
};

class UpdateDevice {
public:
    UpdateDevice(UpdateSettings settings, UpdateHooks hooks);
    ~UpdateDevice();
    UpdateDevice(const UpdateDevice&) = delete;
    UpdateDevice& operator=(const UpdateDevice&) = delete;

    // Vendor get 0x23: the answer, or none when the request stalls.
    std::optional<Bytes> Identify();
    // Vendor set 0x24: false when the request stalls; `after` is carried out (Run)
    // once the request is answered.
    bool GetReady(UpdateSteps* after);
    // Carries the steps out; Send steps go to `fd` (ignored when it is -1).
    void Run(const UpdateSteps& steps, int fd);

    // ---- scripting (any time, from any thread) ----
    void SetBusy(bool busy);
    void SetSilent(bool silent);
    void SetPhaseTime(uint32_t ms);
    void SetNextFirmware(uint32_t version);
    void SetUpdateDevices(uint32_t count);
    void UnplugAfterImageBytes(uint64_t bytes);
    // The device is switched off and on: back in normal mode.
    void PowerCycle();

    // ---- observation ----
    // The mode whose devices are plugged (it changes once the devices did).
    UpdateMode Mode() const;
    uint32_t FirmwareVersion() const;
    Bytes LastImage() const;
    UpdateCounters Counters() const;
    // Waits (real time) until the device is in that mode.
    bool WaitForMode(UpdateMode mode, std::chrono::milliseconds timeout);

private:
    void EnterUpdateMode();
    void LeaveUpdateMode();

    UpdateHooks hooks_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    UpdateEngine engine_;
    UpdateMode mode_ = UpdateMode::Normal;
};

}  // namespace emu
