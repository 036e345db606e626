// The proxy against the emulated photo printer through the machine's devices: the
// virtual serial port or the USB printing class in normal mode, the firmware-update
// device in update mode, and the device changes between them.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

#include "GetReadyRecorder.h"
#include "PhotoPrinter.h"
#include "ProxyProbe.h"
#include "UploadRecorder.h"
#include "machine/Clock.h"
#include "machine/Devices.h"

namespace {

constexpr auto kWait = std::chrono::seconds(20);
constexpr int kComPort = 6;

// One parameter of the suite; the fixture passes its type to the proxy, so each test below runs
// once per entry of kRoads.
struct Road {
    const char* name;
    CDeviceProxy::CHANNEL_TYPE type;
};
const Road kRoads[] = {{"serial port", CDeviceProxy::CT_COM}, {"USB", CDeviceProxy::CT_USB}};

class ProxyOnPrinter : public testing::TestWithParam<Road> {
protected:
    // The printer is started and plugged in before a test makes the proxy look for it. A failed
    // ASSERT here skips the test body, but TearDown still runs. At speed 20 a 500 ms retry takes
    // about 25 ms and a 5 s wait about 250 ms.
    void SetUp() override {
        // The proxy retries every 500 ms and the serial port waits 5 s for an answer.
        plat::SetClockSpeed(20);
        plat::ClearDeviceTree();
        emu::PrinterConfig config;
        config.usbPort = "USB057";
        config.productId = 0x57;
        config.comPort = kComPort;
        printer_ = std::make_unique<emu::PhotoPrinter>(config);
        std::string error;
        ASSERT_TRUE(printer_->Start(&error)) << error;
        // Device() dereferences this pointer without a check, so it has to be proved non-null
        // before any test body runs.
        ASSERT_NE(nullptr, printer_->Update());
        ASSERT_EQ(0u, printer_->PlugIntoDeviceTree());
        proxy_.SetNOChannelType(GetParam().type);
    }
    // The order matters: a get-ready request that still waits is cancelled first, then the proxy
    // lets go of the device, and only then does the printer stop and the device tree empty.
    void TearDown() override {
        proxy_.CancelGetReadyForUpdate();
        proxy_.DisconnectFromDevice();
        printer_->Stop();
        plat::ClearDeviceTree();
        plat::SetClockSpeed(1);
    }
    // A device change seen well after the last one, as the system announces it.
    bool DeviceChange() {
        // The counter is static, so it keeps rising across tests and both roads: the first call
        // sets 20001000, the next 20002000. A per-fixture counter would start over and make time
        // run backwards between tests.
        static DWORD ticks = 20000000;
        ticks += 1000;
        plat::SetTickCountStart(ticks);
        return proxy_.OnDeviceChange();
    }
    emu::UpdateDevice& Device() { return *printer_->Update(); }

    // Declared before the proxy, so it is destroyed after it and outlives the proxy's use of the
    // device.
    std::unique_ptr<emu::PhotoPrinter> printer_;
    CProxyProbe proxy_;
};

bool StartsWith(const CString& text, const char* prefix) {
    return text.Left(static_cast<int>(strlen(prefix))) == CString(prefix);
}

TEST_P(ProxyOnPrinter, UpdatesTheFirmwareAndFollowsTheReboot) {
    ASSERT_EQ(DE_OK, proxy_.CallWhoAreYou());
    EXPECT_TRUE(proxy_.NormalMode());
    EXPECT_EQ(0x80556u, proxy_.GetULDeviceType());
    EXPECT_EQ(0x10000u, proxy_.GetULMainFWVersion());
    EXPECT_EQ(0, proxy_.GetOpCode());
    // 0x10000 is the bytes 1, 0, 0, hence the start "1.0".
    EXPECT_TRUE(StartsWith(proxy_.GetFirmwareVersion(), "1.0"));

    CGetReadyRecorder ready;
    ASSERT_TRUE(proxy_.CallGetReadyForUpdate(&ready));
    ready.WaitAnswer();
    ASSERT_EQ(1, ready.Ok());
    EXPECT_FALSE(proxy_.NormalMode());
    ASSERT_EQ(DE_OK, proxy_.CallWhoAreYou());
    // The operation code tells the two answers apart: 0 came from normal mode above, 257 comes
    // from the boot loader.
    EXPECT_EQ(257, proxy_.GetOpCode()) << "the boot loader answers";

    // Sets the version reported after the reboot. It differs from the 0x10000 seen before, so the
    // last checks cannot pass on values kept from the first identification.
    Device().SetNextFirmware(0x20300);
    std::vector<BYTE> image(100000);
    for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<BYTE>(i * 13);
    CUploadRecorder upload;
    ASSERT_TRUE(proxy_.StartFWUpload(image.data(), static_cast<long>(image.size()), &upload));
    upload.WaitFinished();
    std::vector<std::pair<WORD, WORD>> phases;
    for (WORD id = 0; id <= 10; ++id) phases.emplace_back(id, 10);
    EXPECT_EQ(phases, upload.Progress());
    EXPECT_TRUE(proxy_.UploadSucceded());
    // Compares what the device received with what was sent, independent of the proxy's own
    // verdict.
    EXPECT_EQ(emu::Bytes(image.begin(), image.end()), Device().LastImage());

    ASSERT_TRUE(proxy_.CallReboot());
    // The device must be back in normal mode before the change is announced, since the proxy takes
    // up its new mode in OnDeviceChange.
    ASSERT_TRUE(Device().WaitForMode(emu::UpdateMode::Normal, kWait));
    EXPECT_TRUE(DeviceChange());
    EXPECT_TRUE(proxy_.NormalMode());
    ASSERT_EQ(DE_OK, proxy_.CallWhoAreYou());
    EXPECT_EQ(0x20300u, proxy_.GetULMainFWVersion());
    // 0x20300 is the bytes 2, 3, 0, hence "2.3".
    EXPECT_TRUE(StartsWith(proxy_.GetFirmwareVersion(), "2.3"));
}

TEST_P(ProxyOnPrinter, BusyPrinterRefusesToGetReady) {
    ASSERT_EQ(DE_OK, proxy_.CallWhoAreYou());
    Device().SetBusy(true);
    CGetReadyRecorder ready;
    // The request itself is accepted even though the printer is busy; the refusal arrives through
    // the observer as Nok, and neither the proxy nor the device changes mode.
    ASSERT_TRUE(proxy_.CallGetReadyForUpdate(&ready));
    ready.WaitAnswer();
    EXPECT_EQ(1, ready.Nok());
    EXPECT_EQ(0, ready.Ok());
    EXPECT_TRUE(proxy_.NormalMode());
    EXPECT_EQ(emu::UpdateMode::Normal, Device().Mode());
}

TEST_P(ProxyOnPrinter, DisconnectedProxyReconnectsForTheNextIdentification) {
    ASSERT_EQ(DE_OK, proxy_.CallWhoAreYou());
    proxy_.DisconnectFromDevice();
    // No explicit connect is needed: the identification opens the connection again by itself.
    EXPECT_EQ(DE_OK, proxy_.CallWhoAreYou());
    EXPECT_EQ(0x10000u, proxy_.GetULMainFWVersion());
}

TEST_P(ProxyOnPrinter, SilentPrinterIsNotReachable) {
    // Connecting while the printer still answers makes the later failure one of the
    // identification, not of the first connect.
    ASSERT_EQ(DE_OK, proxy_.ConnectToDevice());
    Device().SetSilent(true);
    EXPECT_EQ(DE_NOT_REACHABLE, proxy_.CallWhoAreYou());
    EXPECT_EQ(0u, proxy_.GetULDeviceType());
    EXPECT_TRUE(proxy_.GetFirmwareVersion().IsEmpty());
}

TEST_P(ProxyOnPrinter, UploadFailsWhenTheDeviceLeavesMidway) {
    ASSERT_EQ(DE_OK, proxy_.CallWhoAreYou());
    CGetReadyRecorder ready;
    ASSERT_TRUE(proxy_.CallGetReadyForUpdate(&ready));
    ready.WaitAnswer();
    ASSERT_EQ(1, ready.Ok());
    // 1000 of the 50000 bytes get through, so the loss falls inside the image transfer.
    Device().UnplugAfterImageBytes(1000);
    std::vector<BYTE> image(50000, 0x5A);
    CUploadRecorder upload;
    ASSERT_TRUE(proxy_.StartFWUpload(image.data(), static_cast<long>(image.size()), &upload));
    upload.WaitFinished();
    // The finished call comes after a failure too, so it only says that the upload has ended; the
    // result has to be taken from UploadSucceded.
    EXPECT_EQ(1, upload.Finished());
    EXPECT_FALSE(proxy_.UploadSucceded());
}

TEST_P(ProxyOnPrinter, StaleAnswersOfTheBootLoaderAreFlushed) {
    ASSERT_EQ(DE_OK, proxy_.CallWhoAreYou());
    // Old answers wait on the update device for whoever opens it next.
    Device().SetStaleAnswers(3);
    CGetReadyRecorder ready;
    ASSERT_TRUE(proxy_.CallGetReadyForUpdate(&ready));
    ready.WaitAnswer();
    ASSERT_EQ(1, ready.Ok());
    ASSERT_EQ(DE_OK, proxy_.CallWhoAreYou());
    // 257 shows that the boot loader's real reply was read, not one of the three stale answers
    // queued before it.
    EXPECT_EQ(257, proxy_.GetOpCode());
    std::vector<BYTE> image(4000, 0xA5);
    CUploadRecorder upload;
    ASSERT_TRUE(proxy_.StartFWUpload(image.data(), static_cast<long>(image.size()), &upload));
    upload.WaitFinished();
    // Phases 0 to 10 make eleven reports.
    EXPECT_EQ(11u, upload.Progress().size());
    EXPECT_TRUE(proxy_.UploadSucceded());
}

TEST_P(ProxyOnPrinter, TwoUpdateDevicesKeepTheProxyWaitingUntilCancelled) {
    ASSERT_EQ(DE_OK, proxy_.CallWhoAreYou());
    Device().SetUpdateDevices(2);
    CGetReadyRecorder ready;
    ASSERT_TRUE(proxy_.CallGetReadyForUpdate(&ready));
    // Once the device is in update mode, the request is held up by the choice between two devices
    // and no longer by the mode switch.
    ASSERT_TRUE(Device().WaitForMode(emu::UpdateMode::Update, kWait));
    EXPECT_FALSE(proxy_.CallGetReadyForUpdate(&ready)) << "the first request still waits";
    EXPECT_TRUE(proxy_.CancelGetReadyForUpdate());
    // A cancelled request reports neither success nor refusal, and the proxy stays in normal mode
    // although the device has already switched.
    EXPECT_EQ(0, ready.Ok() + ready.Nok());
    EXPECT_TRUE(proxy_.NormalMode());
}

// The suffix is built from the type because test names may hold only letters, digits and
// underscores, and "serial port" has a space.
INSTANTIATE_TEST_SUITE_P(Roads, ProxyOnPrinter, testing::ValuesIn(kRoads),
                         [](const testing::TestParamInfo<Road>& info) {
                             return info.param.type == CDeviceProxy::CT_COM ? "Serial" : "Usb";
                         });

}  // namespace
