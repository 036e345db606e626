// One way of talking to the device in one of its two modes: the device
// controls send messages through it and read the answers back.
#pragma once

#include <afx.h>

#include <memory>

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

    // What the driver channels share. The texts are 8-bit, as the traces take them.
    //
    // A message's wire bytes, in the memory they were stored into.
    struct WireBytes {
        struct Free {
            void operator()(BYTE* p) const;
        };
        std::unique_ptr<BYTE, Free> data;
        size_t size = 0;
    };
    // The message's wire bytes into *bytes; the message is freed in every case.
    // false when storing threw: *error is the exception's text, or empty for an
    // exception of unknown type.
    static bool StoreMessage(CDeviceMessage* message, WireBytes* bytes, CStringA* error);
    // Decodes answer from exactly the bytes given; false when decoding threw
    // (*error as for StoreMessage).
    static bool LoadMessage(const BYTE* bytes, size_t count, CDeviceMessage* answer,
                            CStringA* error);
    // The system's message text for an error code.
    static CStringA SystemText(DWORD error);
    // A kernel-object name of this product that no other channel, queue or
    // process of the session shares: "<product>_<base>_<process>_<count>".
    static CString UniqueObjectName(LPCTSTR base);
};
