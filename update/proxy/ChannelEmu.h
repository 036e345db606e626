// The channel to a device emulated inside the process: requests go to the
// emulated device's input queue and answers come from its output queue, each
// copied through its wire form as a driver would carry it.
#pragma once

#include <memory>

#include "Channel.h"
#include "DeviceEmulator.h"

class CChannelEmu : public CChannel {
public:
    // How long a read waits for the emulated device's answer: a request that
    // it does not answer fails the read instead of blocking the caller.
    static constexpr DWORD kReadTimeoutMs = 5000;

    // Takes the emulated device over (deleted with the channel).
    explicit CChannelEmu(CDeviceEmulator* device);
    ~CChannelEmu() override;

    bool Write(CDeviceMessage* message) override;
    bool PrepareRead() override { return true; }
    bool Read(CDeviceMessage* answer) override;
    DeviceError Open() override { return m_device ? DE_OK : DE_NO_DEVICE; }
    bool Close() override { return true; }
    bool IsOpen() override { return m_device != nullptr; }
    bool OnDeviceChange() override { return false; }

private:
    std::unique_ptr<CDeviceEmulator> m_device;
};
