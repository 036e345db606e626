// One way of talking to the device in one of its two modes: the device
// controls send messages through it and read the answers back.
#pragma once

#include "DeviceError.h"

class CDeviceMessage;

class CChannel {
public:
    virtual ~CChannel() = default;

    // Sends one message. The channel owns the message from the call on and
    // frees it on every path.
    virtual bool Write(CDeviceMessage* message) = 0;
    // Gets ready for the next answer; called before the request is written.
    virtual bool PrepareRead() = 0;
    // Receives one answer and decodes it into the caller's message.
    virtual bool Read(CDeviceMessage* answer) = 0;
    // Finds the device and opens the channel to it.
    virtual DeviceError Open() = 0;
    virtual bool Close() = 0;
    virtual bool IsOpen() = 0;
    // Re-checks the device's presence after a device change and opens or
    // closes the channel to match; true when it did one of them.
    virtual bool OnDeviceChange() = 0;

protected:
    CChannel() = default;
    CChannel(const CChannel&) = delete;
    CChannel& operator=(const CChannel&) = delete;
};
