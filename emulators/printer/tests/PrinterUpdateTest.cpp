// The firmware update of an emulated printer that takes one (product 0x56), over the
// machine's devices: the vendor requests through the USB printing-class device, the
// commands on the virtual serial port's terminal, the restart into the boot loader
// that takes the USB node and the serial device out of the tree and plugs the update
// device, overlapped requests on that device, and the reboot into the new version.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "PhotoPrinter.h"
#include "UpdateBytes.h"
#include "machine/Clock.h"
#include "machine/Devices.h"
#include "usbprint.h"
#include "winioctl.h"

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

// The identification of the boot loader: the same record with op-code 257.
Bytes BootLoaderIdentification() {
    Bytes message = kDefaultIdentification;
    message[4 + 6] = message[4 + 7] = 0x01;
    return message;
}
Bytes Prefixed(const Bytes& bytes) {
    return Cat(Bytes{static_cast<uint8_t>(bytes.size()), static_cast<uint8_t>(bytes.size() >> 8)},
               bytes);
}
Bytes UploadRequest(const Bytes& image) {
    Bytes r = Hex("03000000");
    uint32_t n = static_cast<uint32_t>(image.size());
    for (int i = 0; i < 4; ++i) r.push_back(static_cast<uint8_t>(n >> (8 * i)));
    return Cat(r, image);
}
Bytes Iak(uint8_t phase) { return Cat(Hex("03300000 04000000"), Bytes{phase, 0, 10, 0}); }

bool Present(const std::string& instanceId) {
    for (const plat::DeviceNode& node : plat::ReadDeviceTree())
        if (node.instanceId == instanceId) return node.present;
    return false;
}

// The device paths of the present update-device interfaces.
std::vector<std::string> UpdateInterfaces() {
    std::vector<std::string> paths;
    for (const plat::DeviceNode& node : plat::ReadDeviceTree())
        for (const plat::DeviceInterfaceEntry& itf : node.interfaces)
            if (node.present && itf.classGuid == plat::kUpdateDeviceInterfaceClass)
                paths.push_back(itf.path);
    return paths;
}

// A handle on the update device with overlapped requests, as the device proxy
// opens it; each request is awaited (at most ten seconds) before the next.
class UpdateHandle {
public:
    explicit UpdateHandle(const std::string& path) {
        handle_ = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_OVERLAPPED, nullptr);
        event_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    }
    ~UpdateHandle() {
        if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
        CloseHandle(event_);
    }
    bool Open() const { return handle_ != INVALID_HANDLE_VALUE; }
    // The bytes written, or the error.
    DWORD Write(const Bytes& bytes) {
        DWORD done = 0;
        OVERLAPPED ov{};
        ov.hEvent = event_;
        BOOL ok = WriteFile(handle_, bytes.data(), static_cast<DWORD>(bytes.size()), &done, &ov);
        return Finish(ok, &ov, &done);
    }
    // One answer of the device; empty with `error` set when the read failed.
    Bytes Read(DWORD* error = nullptr) {
        Bytes buffer(4096);
        DWORD done = 0;
        OVERLAPPED ov{};
        ov.hEvent = event_;
        BOOL ok = ReadFile(handle_, buffer.data(), 4096, &done, &ov);
        DWORD rc = Finish(ok, &ov, &done);
        if (error) *error = rc;
        buffer.resize(rc == 0 ? done : 0);
        return buffer;
    }

private:
    DWORD Finish(BOOL ok, OVERLAPPED* ov, DWORD* done) {
        if (!ok) {
            if (GetLastError() != ERROR_IO_PENDING) return GetLastError();
            if (WaitForSingleObject(event_, 10000) != WAIT_OBJECT_0) {
                CancelIo(handle_);
                return WAIT_TIMEOUT;
            }
            if (!GetOverlappedResult(handle_, ov, done, FALSE)) return GetLastError();
        }
        return 0;
    }
    HANDLE handle_ = INVALID_HANDLE_VALUE;
    HANDLE event_ = nullptr;
};

// The host's end of the virtual serial port, opened as the device proxy opens it,
// with a read time-out so that a missing answer ends the read.
class SerialHost {
public:
    explicit SerialHost(int port) {
        std::string name = "\\\\.\\COM" + std::to_string(port);
        handle_ = CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
        COMMTIMEOUTS timeouts{};
        timeouts.ReadTotalTimeoutConstant = 10000;
        if (handle_ != INVALID_HANDLE_VALUE) SetCommTimeouts(handle_, &timeouts);
    }
    ~SerialHost() {
        if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    }
    bool Open() const { return handle_ != INVALID_HANDLE_VALUE; }
    bool Send(const std::string& text) {
        DWORD done = 0;
        return WriteFile(handle_, text.data(), static_cast<DWORD>(text.size()), &done, nullptr) &&
               done == text.size();
    }
    // The u16 count and the bytes it counts; what came when a read ran short.
    Bytes ReadAnswer() {
        Bytes head = ReadExactly(2);
        if (head.size() < 2) return head;
        return Cat(head, ReadExactly(head[0] | head[1] << 8));
    }

private:
    Bytes ReadExactly(size_t size) {
        Bytes out(size);
        DWORD done = 0;
        if (size > 0 && !ReadFile(handle_, out.data(), static_cast<DWORD>(size), &done, nullptr))
            done = 0;
        out.resize(done);
        return out;
    }
    HANDLE handle_ = INVALID_HANDLE_VALUE;
};

class PrinterUpdateTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::ClearDeviceTree();
        PrinterConfig config;
        config.usbPort = "USB056";
        config.productId = 0x56;
        config.comPort = kComPort;
        // These hosts read every answer as it comes: no need to pace them.
        config.update.phaseTimeMs = 0;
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
        plat::SetClockSpeed(1);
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
    // Get-ready over USB, and the one update device it plugs.
    std::string EnterUpdateMode() {
        EXPECT_EQ(Set(kRequestGetReady), 0u);
        EXPECT_TRUE(printer_->Update()->WaitForMode(UpdateMode::Update, kWait));
        std::vector<std::string> paths = UpdateInterfaces();
        EXPECT_EQ(paths.size(), 1u);
        return paths.empty() ? std::string() : paths[0];
    }
    static constexpr int kComPort = 5;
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

TEST_F(PrinterUpdateTest, SerialPortIdentifiesAndGetsReadyUnlessBusy) {
    SerialHost host(kComPort);
    ASSERT_TRUE(host.Open());
    EXPECT_TRUE(Present(plat::SerialDeviceInstanceId()));
    ASSERT_TRUE(host.Send("l2tstW"));
    EXPECT_EQ(host.ReadAnswer(), Prefixed(kDefaultIdentification));

    printer_->SetBusy(true);
    ASSERT_TRUE(host.Send("l2tstU"));
    EXPECT_EQ(host.ReadAnswer(), Cat(Hex("0B00"), Text("GRU_DEVBUSY")));
    EXPECT_EQ(printer_->Update()->Mode(), UpdateMode::Normal);

    printer_->SetBusy(false);
    ASSERT_TRUE(host.Send("l2tstU"));
    EXPECT_EQ(host.ReadAnswer(), Hex("0200 4F4B"));
    ASSERT_TRUE(printer_->Update()->WaitForMode(UpdateMode::Update, kWait));
    EXPECT_FALSE(Present(plat::SerialDeviceInstanceId()));
    EXPECT_FALSE(Present(plugged_.usbInstanceId));
    EXPECT_EQ(UpdateInterfaces().size(), 1u);
}

TEST_F(PrinterUpdateTest, BootLoaderTakesAnImageAndRebootsIntoTheNewVersion) {
    printer_->Update()->SetPhaseTime(200);
    plat::SetClockSpeed(50);
    UpdateHandle update(EnterUpdateMode());
    ASSERT_TRUE(update.Open());
    ASSERT_EQ(update.Write(Hex("01000000 00000000")), 0u);
    EXPECT_EQ(update.Read(), BootLoaderIdentification());

    Bytes image(100000);
    for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 7);
    ASSERT_EQ(update.Write(UploadRequest(image)), 0u);
    for (uint8_t phase = 0; phase <= 10; ++phase) EXPECT_EQ(update.Read(), Iak(phase)) << +phase;
    EXPECT_EQ(update.Read(), Hex("03100000 00000000"));
    EXPECT_EQ(printer_->Update()->LastImage(), image);

    ASSERT_EQ(update.Write(Hex("04000000 00000000")), 0u);
    ASSERT_TRUE(printer_->Update()->WaitForMode(UpdateMode::Normal, kWait));
    plat::SetClockSpeed(1);
    EXPECT_TRUE(UpdateInterfaces().empty());
    EXPECT_TRUE(Present(plugged_.usbInstanceId));
    EXPECT_TRUE(Present(plat::SerialDeviceInstanceId()));
    EXPECT_EQ(printer_->Update()->FirmwareVersion(), 0x10001u);
    StatusRecordBytes record = printer_->CurrentRecord();
    EXPECT_EQ(std::string(record.begin() + 24, record.begin() + 29), "1.0.1");

    // The firmware that came back names its new version.
    SerialHost host(kComPort);
    ASSERT_TRUE(host.Open());
    ASSERT_TRUE(host.Send("l2tstW"));
    Bytes answer = host.ReadAnswer();
    // Two characters longer than "1.0" in the record and its counts.
    ASSERT_EQ(answer.size(), kDefaultIdentification.size() + 2 + 2);
    EXPECT_EQ(answer[0], kDefaultIdentification.size() + 2);
    EXPECT_EQ(answer[2 + 4 + 20], 0x01);  // firmware 0x10001
    Bytes text = Text(std::string("1.0.1\0F1C5", 10));
    EXPECT_NE(std::search(answer.begin(), answer.end(), text.begin(), text.end()), answer.end());
}

TEST_F(PrinterUpdateTest, StaleAnswersAreThereBeforeTheNextRequest) {
    UpdateHandle update(EnterUpdateMode());
    ASSERT_TRUE(update.Open());
    ASSERT_EQ(update.Write(Hex("02000000 00000000")), 0u);
    EXPECT_EQ(update.Read(), Hex("02100000 00000000"));
    printer_->Update()->SetStaleAnswers(2);
    // Nothing was asked, and yet two old answers are waiting.
    EXPECT_EQ(update.Read(), Hex("02100000 00000000"));
    EXPECT_EQ(update.Read(), Hex("02100000 00000000"));
    ASSERT_EQ(update.Write(Hex("01000000 00000000")), 0u);
    EXPECT_EQ(update.Read(), BootLoaderIdentification());
}

// A host may write one request in several writes, and several requests in one.
TEST_F(PrinterUpdateTest, RequestsAreJoinedAndSplitWhateverTheWrites) {
    UpdateHandle update(EnterUpdateMode());
    ASSERT_TRUE(update.Open());
    Bytes request = UploadRequest(Bytes(5000, 0xA5));
    for (size_t at = 0; at < request.size(); at += 1777)
        ASSERT_EQ(update.Write(Bytes(request.begin() + static_cast<ptrdiff_t>(at),
                                     request.begin() + static_cast<ptrdiff_t>(
                                                           std::min(request.size(), at + 1777)))),
                  0u);
    for (uint8_t phase = 0; phase <= 10; ++phase) EXPECT_EQ(update.Read(), Iak(phase)) << +phase;
    EXPECT_EQ(update.Read(), Hex("03100000 00000000"));
    EXPECT_EQ(printer_->Update()->LastImage(), Bytes(5000, 0xA5));

    ASSERT_EQ(update.Write(Cat(Hex("02000000 00000000"), Hex("01000000 00000000"))), 0u);
    EXPECT_EQ(update.Read(), Hex("02100000 00000000"));
    EXPECT_EQ(update.Read(), BootLoaderIdentification());
}

TEST_F(PrinterUpdateTest, UnpluggedMidUploadFailsTheHostsRequests) {
    printer_->Update()->UnplugAfterImageBytes(1000);
    UpdateHandle update(EnterUpdateMode());
    ASSERT_TRUE(update.Open());
    update.Write(UploadRequest(Bytes(4000, 0x5A)));
    DWORD error = 0;
    EXPECT_TRUE(update.Read(&error).empty());
    EXPECT_TRUE(error == ERROR_GEN_FAILURE || error == ERROR_DEVICE_NOT_CONNECTED) << error;
    EXPECT_TRUE(UpdateInterfaces().empty());
    EXPECT_EQ(printer_->Update()->Counters().imagesAccepted, 0u);

    printer_->Update()->PowerCycle();
    EXPECT_TRUE(Present(plugged_.usbInstanceId));
    EXPECT_EQ(printer_->Update()->FirmwareVersion(), 0x10000u);
}

TEST_F(PrinterUpdateTest, TwoUpdateDevicesCanBeScripted) {
    printer_->Update()->SetUpdateDevices(2);
    ASSERT_EQ(Set(kRequestGetReady), 0u);
    ASSERT_TRUE(printer_->Update()->WaitForMode(UpdateMode::Update, kWait));
    EXPECT_EQ(UpdateInterfaces().size(), 2u);
    printer_->Update()->PowerCycle();
    EXPECT_TRUE(UpdateInterfaces().empty());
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
