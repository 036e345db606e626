// The "*.Log" export against an emulated printer on USB.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "InformationExport.h"
#include "PhotoPrinter.h"
#include "UsbDevice.h"
#include "machine/Clock.h"
#include "machine/Devices.h"
#include "machine/Paths.h"

namespace {

// Binary mode keeps the CR LF pairs that the comparisons spell out. A file that cannot be opened
// reads as an empty string.
std::string ReadHostFile(const char16_t* windowsPath) {
    std::ifstream in(plat::WindowsToHostPath(windowsPath), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class LogExport : public testing::Test {
protected:
    void SetUp() override {
        plat::SetClockSpeed(20.0);  // the device's 10 ms pause before each request
        // The period is a static shared by every CDevice, so it is set before the device is built
        // and TearDown puts 250 back.
        CDevice::s_dwStatusPeriod = INFINITE;
        plat::ClearDeviceTree();
        emu::PrinterConfig config;
        config.usbPort = "USB001";
        printer_ = std::make_unique<emu::PhotoPrinter>(config);
        std::string error;
        ASSERT_TRUE(printer_->Start(&error)) << error;
        plat::PluggedUsbPrinter plugged;
        ASSERT_EQ(printer_->PlugIntoDeviceTree(&plugged), static_cast<DWORD>(ERROR_SUCCESS));
        device_ = std::make_unique<CUsbDevice>(nullptr, "Printer", "USB001",
                                               plugged.interfacePath.c_str());
        // No connect call is made: construction with the interface path must already leave the
        // device connected.
        ASSERT_TRUE(device_->IsConnected());
    }
    void TearDown() override {
        // The device is released first, before the printer behind it stops and the tree is
        // cleared.
        device_.reset();
        printer_->Stop();
        plat::ClearDeviceTree();
        CDevice::s_dwStatusPeriod = 250;
        plat::SetClockSpeed(1.0);
    }

    std::unique_ptr<emu::PhotoPrinter> printer_;
    std::unique_ptr<CUsbDevice> device_;
};

// The header that kWhen must produce: hour 15 appears as 03 PM, and a rule of 78 equal signs
// follows.
const std::string kHeader =
    "VqAgent : Device Logs : Thursday, December 17, 2026 (03:04:05 PM)\r\n" + std::string(78, '=') +
    "\r\n\r\n";
const CTime kWhen(2026, 12, 17, 15, 4, 5);

TEST_F(LogExport, NoEntriesAndAFailingEntryAmongFive) {
    printer_->SetLog({});
    ASSERT_TRUE(ExportDeviceLogs("C:\\Empty.Log", device_.get(), kWhen));
    EXPECT_EQ(ReadHostFile(u"C:\\Empty.Log"), kHeader + "No Logs\r\n");

    // An entry here is pages, event, flash, while the file prints the event first: {40, 0x0304, 3}
    // becomes "Event : 0x0304, nbPages : 40, Flash : 0x0003".
    printer_->SetLog(
        {{1, 0x0001, 0}, {2, 0x0102, 1}, {3, 0x0203, 2}, {40, 0x0304, 3}, {500, 0xABCD, 0xFFFF}});
    // Entries count from 0, so this is the third one, with 3 pages. The export writes an error
    // line in its place, goes on with the fourth and still returns TRUE.
    printer_->FailLogEntry(2);
    ASSERT_TRUE(ExportDeviceLogs("C:\\Five.Log", device_.get(), kWhen));
    std::string text = ReadHostFile(u"C:\\Five.Log");
    ASSERT_EQ(text.compare(0, kHeader.size(), kHeader), 0) << text;
    std::string body = text.substr(kHeader.size());
    const std::string before =
        "Event : 0x0001, nbPages : 1, Flash : 0x0000\r\n"
        "Event : 0x0102, nbPages : 2, Flash : 0x0001\r\n"
        "Unable to retrieve logs #2. GetLastError() = ";
    const std::string after =
        "\r\nEvent : 0x0304, nbPages : 40, Flash : 0x0003\r\n"
        "Event : 0xabcd, nbPages : 500, Flash : 0xffff\r\n";
    // Must stop the test on failure: the sizes are unsigned, and the subtractions below would wrap
    // round on a shorter body.
    ASSERT_GT(body.size(), before.size() + after.size()) << body;
    EXPECT_EQ(body.substr(0, before.size()), before);
    EXPECT_EQ(body.substr(body.size() - after.size()), after);
    // The error code is not fixed here, so it is cut out from between the known texts and only has
    // to be a non-zero decimal number.
    std::string code = body.substr(before.size(), body.size() - before.size() - after.size());
    EXPECT_FALSE(code.empty());
    EXPECT_EQ(code.find_first_not_of("0123456789"), std::string::npos) << code;
    EXPECT_NE(code, "0");
}

TEST_F(LogExport, CountErrorAndUnwritableFile) {
    // A device that cannot count its entries: the error is the file's only line.
    device_->OnDisconnected();
    // TearDown stops the printer again, so Stop has to bear a second call.
    printer_->Stop();
    ASSERT_TRUE(ExportDeviceLogs("C:\\Lost.Log", device_.get(), kWhen));
    std::string text = ReadHostFile(u"C:\\Lost.Log");
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // that leaves the error code open.
    EXPECT_EQ(text.rfind(kHeader + "Unable to retrieve the number of logs. GetLastError() = ", 0),
              0u)
        << text;

    // The export does not create the missing folder, and the error from opening the file must
    // still be the last error on return.
    EXPECT_FALSE(ExportDeviceLogs("C:\\Missing\\x.Log", device_.get(), kWhen));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

}  // namespace
