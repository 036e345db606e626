// The firmware update of an emulated printer that takes one (product 0x56), over the
// machine's devices: the vendor requests through the USB printing-class device, and
// the restart into the boot loader that takes the USB node out of the tree.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "PhotoPrinter.h"
#include "UpdateBytes.h"
#include "machine/Devices.h"
#include "usbprint.h"

namespace emu {
namespace {

using namespace emu::test;
constexpr auto kWait = std::chrono::seconds(10);

// The default identification of the running firmware: device type 0x80556 ("8.5.86"),
// boot loader 0x10200 ("1.2", "B00C"), firmware 0x10000 ("1.0", "F1C5"), flash 16,
// SDRAM 64, op-code 0.
const Bytes kDefaultIdentification =
    Hex("01100000"
        " 41000000 0000 0000 1000 4000 56050800 00020100 00000100"
        " 0E00 1300 1500 1800 1700 1900 1C00"
        " 382E352E383600 312E3200 4230304300 00 312E3000 4631433500 00");

bool Present(const std::string& instanceId) {
    for (const plat::DeviceNode& node : plat::ReadDeviceTree())
        if (node.instanceId == instanceId) return node.present;
    return false;
}

class PrinterUpdateTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::ClearDeviceTree();
        PrinterConfig config;
        config.usbPort = "USB056";
        config.productId = 0x56;
        printer_ = std::make_unique<PhotoPrinter>(config);
        std::string error;
        ASSERT_TRUE(printer_->Start(&error)) << error;
        ASSERT_NE(printer_->Update(), nullptr);
        ASSERT_EQ(printer_->PlugIntoDeviceTree(&plugged_), 0u);
        device_ =
            CreateFileA(plugged_.interfacePath.c_str(), GENERIC_READ | GENERIC_WRITE,
                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(device_, INVALID_HANDLE_VALUE);
    }
    void TearDown() override {
        if (device_ != INVALID_HANDLE_VALUE) CloseHandle(device_);
        printer_->Stop();
        plat::ClearDeviceTree();
    }
    // As the device proxy asks: the code, then the value 0 high byte first.
    DWORD Get(uint8_t code, Bytes* answer) {
        uint8_t header[3] = {code, 0, 0};
        answer->assign(1024, 0xEE);
        DWORD returned = 0;
        if (!DeviceIoControl(device_, IOCTL_USBPRINT_VENDOR_GET_COMMAND, header, sizeof header,
                             answer->data(), 1024, &returned, nullptr))
            return GetLastError();
        answer->resize(returned);
        return 0;
    }
    DWORD Set(uint8_t code) {
        uint8_t header[3] = {code, 0, 0};
        DWORD returned = 0;
        if (!DeviceIoControl(device_, IOCTL_USBPRINT_VENDOR_SET_COMMAND, header, sizeof header,
                             nullptr, 0, &returned, nullptr))
            return GetLastError();
        return 0;
    }
    std::unique_ptr<PhotoPrinter> printer_;
    plat::PluggedUsbPrinter plugged_;
    HANDLE device_ = INVALID_HANDLE_VALUE;
};

TEST_F(PrinterUpdateTest, IdentifiesOverUsbThenRestartsIntoTheBootLoader) {
    Bytes answer;
    ASSERT_EQ(Get(kRequestIdentify, &answer), 0u);
    EXPECT_EQ(answer, kDefaultIdentification);

    ASSERT_EQ(Set(kRequestGetReady), 0u);
    ASSERT_TRUE(printer_->Update()->WaitForMode(UpdateMode::Update, kWait));
    EXPECT_FALSE(Present(plugged_.usbInstanceId));
    // The node is gone, and with it what was opened on it.
    EXPECT_NE(Get(kRequestIdentify, &answer), 0u);

    printer_->Update()->PowerCycle();
    EXPECT_EQ(printer_->Update()->Mode(), UpdateMode::Normal);
    EXPECT_TRUE(Present(plugged_.usbInstanceId));
    EXPECT_EQ(printer_->Update()->FirmwareVersion(), 0x10000u);
}

TEST_F(PrinterUpdateTest, BusyOrSilentPrinterStallsTheGetReadyRequest) {
    struct Case {
        const char* what;
        void (PhotoPrinter::*script)(bool);
    } cases[] = {{"busy", &PhotoPrinter::SetBusy}, {"silent", &PhotoPrinter::SetSilent}};
    for (const Case& c : cases) {
        (printer_.get()->*c.script)(true);
        EXPECT_NE(Set(kRequestGetReady), 0u) << c.what;
        EXPECT_EQ(printer_->Update()->Mode(), UpdateMode::Normal) << c.what;
        EXPECT_TRUE(Present(plugged_.usbInstanceId)) << c.what;
        (printer_.get()->*c.script)(false);
    }
    // A printer that is neither takes it.
    EXPECT_EQ(Set(kRequestGetReady), 0u);
    EXPECT_TRUE(printer_->Update()->WaitForMode(UpdateMode::Update, kWait));
}

TEST(PrinterWithoutUpdatesTest, HasNoUpdateSide) {
    for (uint16_t product : {0x3C, 0x55, 0x59}) {
        PrinterConfig config;
        config.productId = product;
        EXPECT_EQ(PhotoPrinter(config).Update(), nullptr) << product;
    }
    for (uint16_t product : {0x56, 0x57, 0x58}) {
        PrinterConfig config;
        config.productId = product;
        EXPECT_NE(PhotoPrinter(config).Update(), nullptr) << product;
    }
}

}  // namespace
}  // namespace emu
