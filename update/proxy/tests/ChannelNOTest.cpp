// The serial normal-mode channel against a device on the virtual serial port's
// pseudo-terminal: the driver's presence and keys, exchanges, silent and
// talkative devices, and device changes.
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <machine/Clock.h>
#include <machine/Root.h>

#include <memory>

#include "ChannelNO.h"
#include "DevicePeers.h"
#include "NoAnswerMessage.h"
#include "NoCommandMessage.h"
#include "NoWhoAreYouAnswer.h"
#include "WhoAreYouAnswer.h"
#include "WireBytes.h"

namespace {

using peers::TraceLog;

constexpr int kPort = 7;

CDeviceMessage* Command(const char* text) {
    auto* command = new CNoCommandMessage;
    command->SetBytes(text, kNoCommandLength);
    return command;
}

// Each test starts on a machine where the device's driver was never installed:
// no device, and none of the driver's keys that a plugged device leaves behind.
class ChannelNOTest : public testing::Test {
protected:
    void SetUp() override {
        plat::ClearDeviceTree();
        for (const char* key : {plat::kSerialDriverKeyNt, plat::kSerialDriverKey9x})
            RegDeleteTreeA(HKEY_LOCAL_MACHINE, key);
        plat::SetClockSpeed(50);
        ASSERT_EQ(peer_.Open(kPort), 0u);
    }
    void TearDown() override {
        plat::SetClockSpeed(1);
        plat::SetSetting("version", "");
        plat::ClearDeviceTree();
    }
    // The channel reads the port number when it is made: the device is plugged
    // (and the driver's keys written) before.
    void PlugAndOpen(std::unique_ptr<CChannelNO>* channel) {
        ASSERT_EQ(plat::PlugSerialDevice(kPort), 0u);
        *channel = std::make_unique<CChannelNO>();
        ASSERT_EQ((*channel)->Open(), DE_OK);
        ASSERT_TRUE((*channel)->IsOpen());
    }
    void DeviceSends(const Bytes& bytes) {
        ASSERT_EQ(write(peer_.Fd(), bytes.data(), bytes.size()), ssize_t(bytes.size()));
    }
    std::string DeviceReceives(size_t n) {
        std::string got;
        while (got.size() < n) {
            pollfd p{peer_.Fd(), POLLIN, 0};
            if (poll(&p, 1, peers::kPeerWaitMs) != 1) break;
            char buffer[64];
            ssize_t r = read(peer_.Fd(), buffer, std::min(sizeof buffer, n - got.size()));
            if (r <= 0) break;
            got.append(buffer, static_cast<size_t>(r));
        }
        return got;
    }
    std::string TextOf(const CNoAnswerMessage& answer) {
        DWORD length = 0;
        const char* text = answer.GetText(length);
        return text ? std::string(text, length) : std::string();
    }

    plat::SerialPortPeer peer_;
    TraceLog trace_;
};

TEST_F(ChannelNOTest, NoDeviceWithTheDriversDescriptionIsNoDevice) {
    // The port is there, but no device of the driver.
    CChannelNO channel;
    EXPECT_FALSE(CChannelNO::isUsbitfDriverPresent());
    EXPECT_EQ(channel.Open(), DE_NO_DEVICE);
    EXPECT_NE(trace_.Take().find("CChannelNO::isUsbitfDriverPresent() -> false"),
              std::string::npos);
    ASSERT_EQ(plat::PlugSerialDevice(kPort), 0u);
    EXPECT_TRUE(CChannelNO::isUsbitfDriverPresent());
}

TEST_F(ChannelNOTest, WithoutThePortNumberTheDeviceIsNotReachable) {
    // The device is there, but the driver's key was never written.
    plat::DeviceNode node;
    node.instanceId = "ROOT\\DQVNT\\0000";
    node.description = "Corvane Suite Pro LL F@X activities";
    ASSERT_EQ(plat::AddDeviceNode(node), 0u);
    CChannelNO channel;
    EXPECT_TRUE(channel.GetPortNameNT().IsEmpty());
    EXPECT_EQ(channel.Open(), DE_NOT_REACHABLE);
    EXPECT_NE(trace_.Take().find("error opening Chanel File ("), std::string::npos);
}

TEST_F(ChannelNOTest, ExchangesCommandsAndAnswers) {
    std::unique_ptr<CChannelNO> opened;
    PlugAndOpen(&opened);
    CChannelNO& channel = *opened;
    EXPECT_EQ(Narrow(channel.GetPortNameNT()), "\\\\.\\COM7");
    EXPECT_EQ(Narrow(channel.GetPortName9x()), "COM7");
    std::string lines = trace_.Take();
    EXPECT_NE(lines.find("ChannelNO : Detected WinNT-like OS"), std::string::npos);
    EXPECT_NE(lines.find("ChannelNO : connected to device"), std::string::npos);

    ASSERT_TRUE(channel.PrepareRead());
    ASSERT_TRUE(channel.Write(Command(kNoGetReadyCommand)));
    EXPECT_EQ(DeviceReceives(6), "l2tstU");
    DeviceSends({0x02, 0x00, 0x4F, 0x4B});
    CNoAnswerMessage ok;
    ASSERT_TRUE(channel.Read(&ok));
    EXPECT_EQ(TextOf(ok), "OK");
    lines = trace_.Take();
    EXPECT_NE(lines.find("ChannelNO wrote 6 bytes"), std::string::npos);
    EXPECT_NE(lines.find("ChannelNO read 4 bytes"), std::string::npos);

    // The identification comes as an update-mode message behind the count.
    ASSERT_TRUE(channel.Write(Command(kNoWhoAreYouCommand)));
    EXPECT_EQ(DeviceReceives(6), "l2tstW");
    CNoWhoAreYouAnswer identification;
    identification.SetType(WHO_ARE_YOU);
    identification.SetCode(ACK);
    static_cast<CWhoAreYouAnswer*>(identification.CreatePayload())->SetFirmwareVersion(0xA1403);
    Bytes wire = Encode(identification);
    wire[0] = static_cast<uint8_t>(wire.size() - 2);
    wire[1] = static_cast<uint8_t>((wire.size() - 2) >> 8);
    DeviceSends(wire);
    CNoWhoAreYouAnswer answer;
    ASSERT_TRUE(channel.Read(&answer));
    auto* record = dynamic_cast<CWhoAreYouAnswer*>(answer.GetPayload());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetFirmwareVersion(), 0xA1403u);
}

TEST_F(ChannelNOTest, SilentShortAndOverlongAnswersFail) {
    std::unique_ptr<CChannelNO> opened;
    PlugAndOpen(&opened);
    CChannelNO& channel = *opened;
    CNoAnswerMessage answer;
    // Nothing comes: the read ends after its time-out.
    EXPECT_FALSE(channel.Read(&answer));
    EXPECT_NE(trace_.Take().find("Channel error : Reading from a ChannelNO failed: "),
              std::string::npos);
    // Half a count, then a count promising more than comes.
    DeviceSends({0x02});
    EXPECT_FALSE(channel.Read(&answer));
    DeviceSends({0x05, 0x00, 'G', 'R'});
    EXPECT_FALSE(channel.Read(&answer));
    // An answer longer than the receive buffer fails, and its rest does not
    // spoil the next answer.
    Bytes overlong = {0x88, 0x13};  // 5000
    overlong.resize(2 + 5000, 'x');
    DeviceSends(overlong);
    EXPECT_FALSE(channel.Read(&answer));
    DeviceSends({0x0B, 0x00, 'G', 'R', 'U', '_', 'D', 'E', 'V', 'B', 'U', 'S', 'Y'});
    ASSERT_TRUE(channel.Read(&answer));
    EXPECT_EQ(TextOf(answer), "GRU_DEVBUSY");
}

TEST_F(ChannelNOTest, OlderSystemsUseThe9xPortName) {
    ASSERT_TRUE(plat::SetSetting("version", "98"));
    std::unique_ptr<CChannelNO> channel;
    PlugAndOpen(&channel);
    EXPECT_NE(trace_.Take().find("ChannelNO : Detected Win95-like OS"), std::string::npos);
}

TEST_F(ChannelNOTest, ClosedChannelsRefuseAndDeviceChangesFollowThePlug) {
    ASSERT_EQ(plat::PlugSerialDevice(kPort), 0u);
    ASSERT_EQ(plat::UnplugDevice(plat::SerialDeviceInstanceId()), 0u);
    CChannelNO channel;
    EXPECT_FALSE(channel.Write(Command(kNoWhoAreYouCommand)));
    CNoAnswerMessage answer;
    EXPECT_FALSE(channel.Read(&answer));
    std::string lines = trace_.Take();
    EXPECT_NE(lines.find("Channel error : Writing to a Channel that was not open"),
              std::string::npos);
    EXPECT_NE(lines.find("Channel error : Tried to read from a closed Channel"), std::string::npos);

    EXPECT_FALSE(channel.OnDeviceChange());
    ASSERT_EQ(plat::PlugSerialDevice(kPort), 0u);
    EXPECT_TRUE(channel.OnDeviceChange());
    EXPECT_TRUE(channel.IsOpen());
    EXPECT_FALSE(channel.OnDeviceChange());
    ASSERT_EQ(plat::UnplugDevice(plat::SerialDeviceInstanceId()), 0u);
    EXPECT_TRUE(channel.OnDeviceChange());
    EXPECT_FALSE(channel.IsOpen());
    EXPECT_TRUE(channel.Close());
    EXPECT_NE(trace_.Take().find("CChannelNO::OnDeviceChange. end ->true"), std::string::npos);
}

}  // namespace
