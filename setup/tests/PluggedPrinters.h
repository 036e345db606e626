// Emulated photo printers plugged into the device tree over USB, as the wizard
// finds them; a test stops them when it ends.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PhotoPrinter.h"

namespace wizmora_test {

class PluggedPrinters {
public:
    // With a Wi-Fi address the printer has its Wi-Fi module and answers there once
    // it has joined the network its record names.
    emu::PhotoPrinter& Plug(const char* port, const char* serial,
                            const std::string& wifiAddress = {}) {
        emu::PrinterConfig config;
        config.usbPort = port;
        config.productId = 0x3C;
        config.serial = serial;
        config.wifi = !wifiAddress.empty();
        config.wifiAddress = wifiAddress;
        printers_.push_back(std::make_unique<emu::PhotoPrinter>(config));
        std::string error;
        EXPECT_TRUE(printers_.back()->Start(&error)) << error;
        EXPECT_EQ(printers_.back()->PlugIntoDeviceTree(), static_cast<DWORD>(ERROR_SUCCESS));
        return *printers_.back();
    }
    void StopAll() {
        for (auto& printer : printers_) printer->Stop();
    }
    auto begin() { return printers_.begin(); }
    auto end() { return printers_.end(); }

private:
    std::vector<std::unique_ptr<emu::PhotoPrinter>> printers_;
};

}  // namespace wizmora_test
