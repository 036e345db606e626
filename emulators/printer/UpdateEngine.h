// The emulated printer's side of a firmware update, as bytes in and steps out: in
// normal mode it answers the identification and get-ready commands (over the
// virtual serial port, or as the vendor requests 0x23 and 0x24); once ready it
// restarts into its boot loader, which answers update-mode messages, takes an image
// with a progress report per flash phase and reboots into the new firmware.
//
// The engine does no I/O and keeps no lock: its owner serialises the calls and
// carries out the steps in order (sending bytes, pausing on the layer clock,
// plugging and unplugging devices).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "UpdateProtocol.h"

namespace emu {

struct UpdateSettings {
    uint32_t deviceType = 0x00080556;
    uint32_t bootVersion = 0x00010200;      // "1.2"
    uint32_t firmwareVersion = 0x00010000;  // "1.0"
    uint16_t flashSize = 16;
    uint16_t sdramSize = 64;
    std::string bootCheck = "B00C";
    std::string firmwareCheck = "F1C5";
    // Flash phases reported while an image is written: ids 0 to phaseCount, each
    // after phaseTimeMs of the layer clock, and the final answer after one more.
    // A host reads an answer and only then asks for the next one, taking whatever
    // is already waiting for stale: the device must leave it that time.
    uint16_t phaseCount = 10;
    uint32_t phaseTimeMs = 200;
    // Images longer than this are refused (and never held in memory).
    size_t imageLimit = 64 * 1024 * 1024;
    // The version an accepted image installs; 0: the running one with its build
    // number raised by one.
    uint32_t nextFirmwareVersion = 0;
};

enum class UpdateMode { Normal, Update };

struct UpdateStep {
    enum class Kind {
        Send,             // the bytes go out on the connection the input came from
        Pause,            // wait `ms` of the layer clock before the next step
        EnterUpdateMode,  // the USB node and the serial port go, the update device comes
        Reboot,           // the update device goes, the USB node and serial port come back
        Unplug,           // the update device goes with no replacement
    };
    Kind kind = Kind::Send;
    Bytes bytes;
    uint32_t ms = 0;
};
using UpdateSteps = std::vector<UpdateStep>;

struct UpdateCounters {
    uint32_t serialCommands = 0;
    uint32_t updateRequests = 0;
    uint32_t imagesAccepted = 0;
    uint32_t imagesRefused = 0;
    uint32_t reboots = 0;
};

class UpdateEngine {
public:
    explicit UpdateEngine(UpdateSettings settings);

    // Bytes from the virtual serial port (normal mode).
    UpdateSteps OnSerialBytes(const uint8_t* data, size_t size);
    // Vendor get 0x23: the identification message, or none (the request stalls).
    std::optional<Bytes> OnIdentifyRequest();
    // Vendor set 0x24: false when the request stalls (busy); otherwise the steps to
    // carry out once the request is answered.
    bool OnGetReadyRequest(UpdateSteps* after);
    // A PC opened the update device: the stale answers waiting for it, if any.
    UpdateSteps OnUpdateConnected();
    // The PC closed the update device (or the device dropped it).
    void OnUpdateDisconnected();
    // Bytes from the update device.
    UpdateSteps OnUpdateBytes(const uint8_t* data, size_t size);
    // The device is switched off and on: normal mode, the running firmware.
    UpdateSteps PowerCycle();

    // ---- scripting ----
    void SetBusy(bool busy) { busy_ = busy; }
    void SetSilent(bool silent) { silent_ = silent; }
    void SetPhaseTime(uint32_t ms) { settings_.phaseTimeMs = ms; }
    void SetNextFirmware(uint32_t version) { settings_.nextFirmwareVersion = version; }
    // These many copies of an old answer wait on the update device for the next PC
    // that opens it (at once when one has it open).
    UpdateSteps SetStaleAnswers(uint32_t count);
    // The update device is unplugged once this many image bytes have arrived
    // (0: never).
    void UnplugAfterImageBytes(uint64_t bytes) { unplugAfter_ = bytes; }
    // How many update devices appear in update mode (2 to test the refusal of a
    // choice between them).
    void SetUpdateDevices(uint32_t count) { updateDevices_ = count; }

    // ---- observation ----
    UpdateMode Mode() const { return mode_; }
    bool Unplugged() const { return unplugged_; }
    bool Busy() const { return busy_; }
    uint32_t FirmwareVersion() const { return settings_.firmwareVersion; }
    uint32_t UpdateDevices() const { return updateDevices_; }
    const Bytes& LastImage() const { return lastImage_; }
    const UpdateCounters& Counters() const { return counters_; }
    Identification CurrentIdentification() const;

private:
    UpdateSteps Answer(const UpdateRequest& request);
    void Reply(UpdateSteps* steps, Bytes message);

    UpdateSettings settings_;
    UpdateMode mode_ = UpdateMode::Normal;
    bool busy_ = false;
    bool silent_ = false;
    bool unplugged_ = false;
    bool connected_ = false;
    uint32_t stale_ = 0;
    uint64_t unplugAfter_ = 0;
    uint32_t updateDevices_ = 1;
    std::string serialInput_;
    UpdateRequestReader reader_;
    Bytes lastAnswer_;
    Bytes lastImage_;
    std::optional<uint32_t> pendingVersion_;  // installed at the next reboot
    UpdateCounters counters_;
};

}  // namespace emu
