// The proxy's modes, threads and device changes, with channels that stand where
// the device would be.
#include <gtest/gtest.h>

#include <memory>

#include "DeviceBytes.h"
#include "GetReadyRecorder.h"
#include "ProxyProbe.h"
#include "ScriptedChannel.h"
#include "UploadRecorder.h"
#include "machine/Clock.h"

using namespace devbytes;
using Answer = CScriptedChannel::Answer;

namespace {

struct Proxy {
    CProxyProbe proxy;
    CScriptedChannel* normal = nullptr;
    CScriptedChannel* update = nullptr;

    // Normal mode open; the update channel closed until its device is present.
    explicit Proxy(std::vector<Answer> normalScript = {}, bool updatePresent = true) {
        auto no = std::make_unique<CScriptedChannel>(std::move(normalScript));
        auto fu = std::make_unique<CScriptedChannel>(std::vector<Answer>{}, false);
        fu->SetPresent(updatePresent);
        normal = no.get();
        update = fu.get();
        proxy.Install(std::move(no), std::move(fu));
    }
};

TEST(DeviceProxyGetReady, ReadyDeviceSwitchesToUpdateMode) {
    Proxy p({Answer{Text("OK")}});
    CGetReadyRecorder observer;
    ASSERT_TRUE(p.proxy.CallGetReadyForUpdate(&observer));
    observer.WaitAnswer();
    EXPECT_TRUE(p.proxy.CancelGetReadyForUpdate());  // the thread has ended
    EXPECT_EQ(1, observer.Ok());
    EXPECT_EQ(0, observer.Nok());
    EXPECT_FALSE(p.proxy.NormalMode());
    EXPECT_TRUE(p.update->IsOpen());
    EXPECT_FALSE(p.normal->IsOpen());
}

TEST(DeviceProxyGetReady, BusyDeviceRefusesAndStaysInNormalMode) {
    Proxy p({Answer{Text("GRU_DEVBUSY")}});
    CGetReadyRecorder observer;
    ASSERT_TRUE(p.proxy.CallGetReadyForUpdate(&observer));
    observer.WaitAnswer();
    EXPECT_TRUE(p.proxy.CancelGetReadyForUpdate());
    EXPECT_EQ(0, observer.Ok());
    EXPECT_EQ(1, observer.Nok());
    EXPECT_TRUE(p.proxy.NormalMode());
    EXPECT_TRUE(p.normal->IsOpen());
    EXPECT_FALSE(p.update->IsOpen());
}

TEST(DeviceProxyGetReady, SecondRequestWhileWaitingIsRefusedAndCancelStopsTheWait) {
    // The device restarts, but its boot loader never shows up.
    Proxy p({Answer{Text("OK")}, Answer{Text("OK")}}, false);
    CGetReadyRecorder observer;
    ASSERT_TRUE(p.proxy.CallGetReadyForUpdate(&observer));
    EXPECT_FALSE(p.proxy.CallGetReadyForUpdate(&observer));
    EXPECT_TRUE(p.proxy.CancelGetReadyForUpdate());
    EXPECT_EQ(0, observer.Ok() + observer.Nok());
    EXPECT_TRUE(p.proxy.NormalMode());

    // A new request starts a new thread, which finds the boot loader.
    p.update->SetPresent(true);
    p.normal->Open();
    ASSERT_TRUE(p.proxy.CallGetReadyForUpdate(&observer));
    observer.WaitAnswer();
    EXPECT_EQ(1, observer.Ok());
    EXPECT_FALSE(p.proxy.NormalMode());
}

TEST(DeviceProxyGetReady, WithoutAControlTheRequestIsRefused) {
    CProxyProbe proxy;
    CGetReadyRecorder observer;
    ASSERT_TRUE(proxy.CallGetReadyForUpdate(&observer));
    observer.WaitAnswer();
    EXPECT_EQ(1, observer.Nok());
    EXPECT_TRUE(proxy.CancelGetReadyForUpdate());
}

TEST(DeviceProxyDeviceChange, FollowsTheDeviceAndIgnoresRepeatsWithin500Ms) {
    Proxy p;
    // The running firmware leaves the bus: its channel closes, no mode is open yet.
    p.normal->SetPresent(false);
    p.update->SetPresent(false);
    plat::SetTickCountStart(5000000);
    EXPECT_TRUE(p.proxy.OnDeviceChange());
    EXPECT_FALSE(p.normal->IsOpen());
    EXPECT_TRUE(p.proxy.NormalMode());
    const int seen = p.normal->DeviceChanges() + p.update->DeviceChanges();

    // The boot loader arrives 100 ms later: the channels are not even asked.
    p.update->SetPresent(true);
    plat::SetTickCountStart(5000100);
    EXPECT_FALSE(p.proxy.OnDeviceChange());
    EXPECT_EQ(seen, p.normal->DeviceChanges() + p.update->DeviceChanges());
    EXPECT_FALSE(p.update->IsOpen());

    // Asked again later, the proxy opens it and follows the device.
    plat::SetTickCountStart(5000700);
    EXPECT_TRUE(p.proxy.OnDeviceChange());
    EXPECT_TRUE(p.update->IsOpen());
    EXPECT_FALSE(p.proxy.NormalMode());

    // Nothing changed: false, mode kept.
    plat::SetTickCountStart(5001400);
    EXPECT_FALSE(p.proxy.OnDeviceChange());
    EXPECT_FALSE(p.proxy.NormalMode());

    // The device reboots into its firmware: the update channel closes, then the
    // normal one opens.
    p.update->SetPresent(false);
    p.normal->SetPresent(true);
    plat::SetTickCountStart(5002100);
    EXPECT_TRUE(p.proxy.OnDeviceChange());
    EXPECT_FALSE(p.update->IsOpen());
    plat::SetTickCountStart(5002800);
    EXPECT_TRUE(p.proxy.OnDeviceChange());
    EXPECT_TRUE(p.normal->IsOpen());
    EXPECT_TRUE(p.proxy.NormalMode());
}

TEST(DeviceProxyDeviceChange, WithoutChannelsNothingChanges) {
    CProxyProbe proxy;
    plat::SetTickCountStart(7000000);
    EXPECT_FALSE(proxy.OnDeviceChange());
}

TEST(DeviceProxyModes, NormalModeNeitherUploadsNorSendsAReboot) {
    Proxy p;
    const Bytes image{1, 2, 3};
    CUploadRecorder recorder;
    EXPECT_FALSE(p.proxy.StartFWUpload(image.data(), 3, &recorder));
    EXPECT_FALSE(p.proxy.UploadSucceded());
    EXPECT_TRUE(p.proxy.CallReboot());
    EXPECT_TRUE(p.normal->Written().empty());
    EXPECT_EQ(0, recorder.Finished());
}

TEST(DeviceProxyModes, UpdateModeUploadsThenReboots) {
    CProxyProbe proxy;
    auto fu = std::make_unique<CScriptedChannel>(
        std::vector<Answer>{Answer{Iak(0, 1)}, Answer{Ack(kUpdateFw)}});
    CScriptedChannel* update = fu.get();
    proxy.Install(std::make_unique<CScriptedChannel>(std::vector<Answer>{}, false), std::move(fu),
                  false);
    const Bytes image{1, 2, 3};
    CUploadRecorder recorder;
    ASSERT_TRUE(proxy.StartFWUpload(image.data(), 3, &recorder));
    recorder.WaitFinished();
    EXPECT_EQ((std::vector<std::pair<WORD, WORD>>{{0, 1}}), recorder.Progress());
    EXPECT_TRUE(proxy.UploadSucceded());
    EXPECT_TRUE(proxy.CallReboot());
    EXPECT_EQ((std::vector<Bytes>{UploadRequest(image), Request(kReboot)}), update->Written());
    EXPECT_FALSE(update->IsOpen());
}

}  // namespace
