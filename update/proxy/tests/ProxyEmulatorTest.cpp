// The proxy against the in-process emulated devices: the whole road of one
// firmware update, and the identification's reconnect.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>

#include "DeviceBytes.h"
#include "GetReadyRecorder.h"
#include "ProxyProbe.h"
#include "ScriptedChannel.h"
#include "UploadRecorder.h"
#include "machine/Clock.h"
#include "machine/Root.h"

namespace {

// The emulated boot loader paces its phase reports with the system's clock.
class ProxyOnEmulator : public testing::Test {
protected:
    // The speed is set through a free function and outlives the fixture, which is why TearDown has
    // to set it back to 1 for the tests that follow.
    void SetUp() override { plat::SetClockSpeed(50); }
    void TearDown() override { plat::SetClockSpeed(1); }
};

// Left returns the whole text when it is shorter than the prefix, so a short or empty text
// compares unequal.
bool StartsWith(const CString& text, const char* prefix) {
    return text.Left(static_cast<int>(strlen(prefix))) == CString(prefix);
}

TEST_F(ProxyOnEmulator, IdentifiesGetsReadyUploadsAndReboots) {
    CProxyProbe proxy;
    proxy.SetUseEmulator(true);
    ASSERT_EQ(DE_OK, proxy.CallWhoAreYou());
    EXPECT_TRUE(proxy.NormalMode());
    EXPECT_EQ(0x80506u, proxy.GetULDeviceType());
    EXPECT_EQ(0x10203u, proxy.GetULBootloaderVersion());
    EXPECT_EQ(0xA1403u, proxy.GetULMainFWVersion());
    EXPECT_EQ(0, proxy.GetOpCode());
    // The text matches the version number above byte by byte: 0xA1403 is 0x0A, 0x14, 0x03, which
    // reads 10.20.3. Only the start is compared, so whatever follows is left open.
    EXPECT_TRUE(StartsWith(proxy.GetFirmwareVersion(), "10.20.3"));

    CGetReadyRecorder ready;
    ASSERT_TRUE(proxy.CallGetReadyForUpdate(&ready));
    // A true return only means the request was started; the verdict reaches the recorder later, so
    // the counts must not be read before this wait.
    ready.WaitAnswer();
    EXPECT_EQ(1, ready.Ok());
    EXPECT_FALSE(proxy.NormalMode());
    ASSERT_EQ(DE_OK, proxy.CallWhoAreYou()) << "the boot loader identifies itself too";

    std::vector<BYTE> image(3000);
    // Since 7 is odd, the low byte runs through all 256 values before it repeats (index 37 gives
    // 259, stored as 3), so lost or shifted bytes show up in the comparison.
    for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<BYTE>(i * 7);
    CUploadRecorder upload;
    ASSERT_TRUE(proxy.StartFWUpload(image.data(), static_cast<long>(image.size()), &upload));
    upload.WaitFinished();
    std::vector<std::pair<WORD, WORD>> phases;
    for (WORD id = 0; id <= 10; ++id) phases.emplace_back(id, 10);
    EXPECT_EQ(phases, upload.Progress());
    EXPECT_EQ(1, upload.Finished());
    EXPECT_TRUE(proxy.UploadSucceded());
    // Binary mode and the stream buffer iterator keep line-end and blank bytes, which the pattern
    // contains. A missing file reads as empty and fails the comparison.
    std::ifstream saved(plat::RootPath() + "/c/image.txt", std::ios::binary);
    EXPECT_EQ(image, std::vector<BYTE>(std::istreambuf_iterator<char>(saved), {}));

    EXPECT_TRUE(proxy.CallReboot());
}

TEST_F(ProxyOnEmulator, IdentificationReconnectsOnceAfterAFailure) {
    CProxyProbe proxy;
    proxy.SetUseEmulator(true);
    ASSERT_EQ(DE_OK, proxy.ConnectToDevice());
    // The normal-mode device stops answering; the reconnect makes new channels.
    proxy.Install(
        std::make_unique<CScriptedChannel>(),
        std::make_unique<CScriptedChannel>(std::vector<CScriptedChannel::Answer>{}, false));
    // The installed channels have empty scripts and cannot answer, so DE_OK here proves that the
    // proxy replaced them.
    EXPECT_EQ(DE_OK, proxy.CallWhoAreYou());
    EXPECT_EQ(0x80506u, proxy.GetULDeviceType());
    EXPECT_TRUE(proxy.NormalMode());
}

TEST(DeviceProxyConnect, WithoutAChannelTypeThereIsNoDevice) {
    CDeviceProxy proxy;
    // The second round checks that a failed call leaves nothing behind that changes the next
    // result.
    for (int call = 0; call < 2; ++call) {
        EXPECT_EQ(DE_NO_DEVICE, proxy.CallWhoAreYou());
        EXPECT_EQ(0u, proxy.GetULDeviceType());
        EXPECT_TRUE(proxy.GetFirmwareVersion().IsEmpty());
    }
}

}  // namespace
