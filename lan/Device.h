// A device the library has found or reached; the device list owns those it
// holds. Its fields and exchanges come with device discovery.
#pragma once

class CDevice {
public:
    CDevice() = default;
    virtual ~CDevice() = default;
    CDevice(const CDevice&) = delete;
    CDevice& operator=(const CDevice&) = delete;
};
