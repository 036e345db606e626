// A device the library has found or reached; the device list owns those it
// holds. Its fields and exchanges come with device discovery.
#pragma once

#include <afx.h>

class CSMTPConnection;
class CSMTPMessage;

class CDevice {
public:
    // Sends a mail to a device's mail server on a connected SMTP connection: 0,
    // 170 for a device that says "421 saturation", 1235 for one that said QUIT,
    // else the failed step's code.
    static DWORD SendT37Message(CSMTPConnection& smtp, CSMTPMessage& message);

    CDevice() = default;
    virtual ~CDevice() = default;
    CDevice(const CDevice&) = delete;
    CDevice& operator=(const CDevice&) = delete;
};
