// The emulated printer's firmware-update side on the machine: the update engine
// behind the vendor requests 0x23 and 0x24, the virtual serial port (a
// pseudo-terminal), the firmware-update device (framed messages on its socket,
// machine/Devices.h), and the device changes of a restart into the boot loader and
// back. The printer owns one for the products that take firmware updates.
//
// While the boot loader runs, the serial device is out of the tree and the
// terminal stays open but answers nothing; the update device takes one host
// connection at a time.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "UpdateEngine.h"
#include "machine/Devices.h"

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

struct UpdatePorts {
    int comPort = 0;         // the virtual serial port's number; 0: none
    std::string updatePort;  // the update device's socket port; empty: none
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    std::string serial;
};

class UpdateDevice {
public:
    UpdateDevice(UpdateSettings settings, UpdatePorts ports, UpdateHooks hooks);
    ~UpdateDevice();
    UpdateDevice(const UpdateDevice&) = delete;
    UpdateDevice& operator=(const UpdateDevice&) = delete;

    // Opens the serial terminal and the update device's socket and starts serving;
    // false (with a reason) when one cannot be made, leaving nothing open.
    bool Start(std::string* error);
    void Stop();
    // The printer went into the tree or out of it: the devices of the current mode
    // follow (the serial device in normal mode, the update devices in update mode).
    void SetInTree(bool inTree);

    // Vendor get 0x23: the answer, or none when the request stalls.
    std::optional<Bytes> Identify();
    // Vendor set 0x24: false when the request stalls; `after` is carried out (Run)
    // once the request is answered.
    bool GetReady(UpdateSteps* after);
    // Where Send steps go: a connection's descriptor (-1: nowhere), framed for the
    // update device.
    struct Sink {
        int fd = -1;
        bool framed = false;
    };
    // Carries the steps out in order.
    void Run(const UpdateSteps& steps, Sink sink);

    // ---- scripting (any time, from any thread) ----
    void SetBusy(bool busy);
    void SetSilent(bool silent);
    void SetPhaseTime(uint32_t ms);
    void SetNextFirmware(uint32_t version);
    void SetUpdateDevices(uint32_t count);
    void UnplugAfterImageBytes(uint64_t bytes);
    // These many copies of an old answer wait for the next host on the update device.
    void SetStaleAnswers(uint32_t count);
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
    // Waits until `count` host connections to the update device have ended.
    bool WaitForUpdateConnectionsClosed(uint32_t count, std::chrono::milliseconds timeout);
    // The instance ids of the update devices plugged now.
    std::vector<std::string> PluggedUpdateDevices() const;

private:
    void EnterUpdateMode();
    void LeaveUpdateMode();
    void UnplugUpdateDevices();
    void PlugUpdateDevicesLocked();
    void DropUpdateConnection();
    void ServeSerial();
    void ServeUpdate();
    void ServeUpdateConnection(int fd);
    bool Send(Sink sink, const Bytes& bytes);

    UpdatePorts ports_;
    UpdateHooks hooks_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::mutex sendMutex_;  // one frame or answer at a time on a connection
    UpdateEngine engine_;
    UpdateMode mode_ = UpdateMode::Normal;
    bool inTree_ = false;
    std::vector<std::string> pluggedUpdate_;
    plat::SerialPortPeer serialPeer_;
    int listenFd_ = -1;
    int claimFd_ = -1;  // the claim on the update socket (SocketClaim.h)
    std::string listenPath_;
    int updateFd_ = -1;  // the host connection being served
    uint32_t updateClosed_ = 0;
    int wakePipe_[2] = {-1, -1};
    bool started_ = false;
    std::atomic<bool> stopping_{false};  // the steps still to run are dropped
    std::vector<std::thread> threads_;
};

}  // namespace emu
