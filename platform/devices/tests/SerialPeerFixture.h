// A virtual serial port and the device's end of its pseudo-terminal, closed
// after each test with the clock back at its own speed.
#pragma once

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "machine/Clock.h"
#include "machine/Devices.h"

namespace serialtest {

using Bytes = std::vector<uint8_t>;

class SerialPeerFixture : public ::testing::Test {
protected:
    void TearDown() override {
        if (port_ != INVALID_HANDLE_VALUE) CloseHandle(port_);
        plat::SetClockSpeed(1);
    }
    void DeviceSends(const Bytes& bytes) {
        ASSERT_EQ(write(peer_.Fd(), bytes.data(), bytes.size()), ssize_t(bytes.size()));
    }
    // Up to `n` bytes, fewer if the port stays silent for ten seconds.
    Bytes DeviceReceives(size_t n) {
        Bytes out;
        while (out.size() < n) {
            pollfd p{peer_.Fd(), POLLIN, 0};
            if (poll(&p, 1, 10000) != 1) break;
            uint8_t buffer[256];
            ssize_t got = read(peer_.Fd(), buffer, std::min(sizeof buffer, n - out.size()));
            if (got <= 0) break;
            out.insert(out.end(), buffer, buffer + got);
        }
        return out;
    }

    plat::SerialPortPeer peer_;
    HANDLE port_ = INVALID_HANDLE_VALUE;
};

}  // namespace serialtest
